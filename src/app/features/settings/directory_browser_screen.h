#pragma once

#include "core/storage/speicher_orte.h"
#include "features/settings/settings_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tolvek {

class FocusWrap;
class LadeRing;
class OrdnerModell;
class ZeilenListe;

/// The folder picker: walks the local folders from the storage places and closes with the chosen folder's path, or
/// with nothing when it is left by Back. It only reads folders.
class DirectoryBrowserScreen : public SettingsPage
{
    Q_OBJECT
public:
    /// Opens `start` when it is a folder, else the first storage place, else the working folder.
    explicit DirectoryBrowserScreen(std::optional<QString> start, QWidget *parent = nullptr);

    /// Pushes the picker at `start` and waits for it: the chosen folder, none when it was left without one.
    static QCoro::Task<std::optional<QString>> waehlen(std::optional<QString> start);

    /// The folder shown; none until the first one is open.
    std::optional<QString> offen() const { return m_offen; }

Q_SIGNALS:
    /// The user took `pfad`; the page closes right after.
    void gewaehlt(const QString &pfad);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> init(std::optional<QString> start);
    QCoro::Task<> rechtPruefen();
    QCoro::Task<> suchen();
    QCoro::Task<> oeffnen(QString ordner);
    QCoro::Task<> rechtErbitten();
    void nehmen();
    void chipsBauen();
    void zeigen();
    void retranslate();

    std::optional<QString> m_offen;
    QStringList m_unterordner;
    QList<SpeicherOrt> m_orte;
    bool m_nichtLesbar = false;
    bool m_recht = true;
    bool m_sucht = false;
    /// Counts listings, so that only the last one asked for is shown.
    quint64 m_listung = 0;

    QPushButton *m_dieser;
    QLabel *m_pfad;
    QLabel *m_fehler;
    QWidget *m_rechtKarte;
    QLabel *m_rechtText;
    QPushButton *m_rechtKnopf;
    QWidget *m_chips;
    QHBoxLayout *m_chipReihe;
    QList<QPointer<QWidget>> m_ortChips;
    QAbstractButton *m_neuSuchen = nullptr;
    LadeRing *m_ring = nullptr;
    OrdnerModell *m_modell;
    ZeilenListe *m_liste;
    FocusWrap *m_gruppe;
};

} // namespace tolvek
