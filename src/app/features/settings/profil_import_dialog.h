#pragma once

#include "core/sync/sync_service.h"
#include "features/shared/antwort_dialog.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tolvek {

/// The choice among the profiles found in the user's other vaults: one tick row per find, every one ticked at
/// first, each with a delete button that removes the profile on all devices. The finds and ticks live in
/// `Auswahl`, which the caller keeps, so that the choice outlives the dialog; the main button answers
/// `kImportieren`, also with nothing ticked.
class ProfilImportDialog final : public AntwortDialog
{
public:
    struct Auswahl
    {
        /// The rows, in the order the search answered; deleted ones leave.
        QList<FoundProfile> gefunden;
        /// Ticked or not, by profile id.
        QHash<QString, bool> haken;

        /// The ticked finds in the order of the rows.
        QList<FoundProfile> angehakt() const;
    };

    static constexpr int kBreite = 420;
    static inline const QString kImportieren = QStringLiteral("import");

    ProfilImportDialog(QWidget *requester, std::shared_ptr<Auswahl> auswahl);
    ~ProfilImportDialog() override;

private:
    /// Title and rows from the current finds; the focus stays on the row it was on, or moves to the one that took
    /// a deleted row's place; with `fokusHolen` also when it is elsewhere in the dialog now.
    void neuZeichnen(bool fokusHolen = false);
    QCoro::Task<> loeschen(FoundProfile fund);
    /// Notes where the focus is when it is on a row.
    void merkeFokus(QWidget *fokus);

    std::shared_ptr<Auswahl> m_auswahl;
    QWidget *m_zeilen;
    QVBoxLayout *m_zeilenSpalte;
    /// The row control that had the focus last: its profile, whether it was the delete button, the row's place.
    struct ZeilenFokus
    {
        QString id;
        bool loeschen = false;
        int zeile = 0;
    };
    std::optional<ZeilenFokus> m_fokus;
    QMetaObject::Connection m_fokusVerbindung;
};

} // namespace tolvek
