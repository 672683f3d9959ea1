#pragma once

#include "features/shared/material_symbol.h"
#include "features/shared/tv_focus_scope.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tolvek {

class FocusWrap;
class OrdnerModell;
class ZeilenListe;

/// What the folder and file pickers share: a centred column with the open folder's path, the line saying it cannot
/// be read, a row of chips for the storage places, and the list of its rows (take this folder, the parent, the
/// subfolders, the files). It lists a folder off the interface thread and shows only the last listing asked for;
/// the row of the folder just left keeps the place when going up. Choosing a folder row opens it; the page decides
/// what taking the folder or a file means.
class OrdnerAnsicht : public TvFocusScope
{
    Q_OBJECT
public:
    struct Optionen
    {
        /// Leads the names of the parts ("<name>-path", "<name>-list", …).
        QString name;
        /// The files listed, by extension in lower case without the dot; none lists folders only.
        QStringList endungen;
        /// Whether the open folder's first row takes it.
        bool nehmenZeile = true;
        /// Whether the listed files can be chosen.
        bool dateienWaehlbar = false;
        /// Builds the page's own parts (`einfuegen`, `chipAnfuegen`) before the list is made, so that Tab reaches
        /// them in the order they are read.
        std::function<void(OrdnerAnsicht &)> teile = {};
    };

    /// A chip that opens a storage place.
    struct Ort
    {
        QString text;
        MaterialSymbol symbol;
        QString pfad;
    };

    /// Where a page's own part goes in the column.
    enum class Stelle { vorOrten, nachOrten };

    OrdnerAnsicht(Optionen optionen, QWidget *parent);

    /// Adds `teil` to the column at `stelle`, after those added there before.
    void einfuegen(QWidget *teil, Stelle stelle);
    /// The chips' row.
    QWidget *chips() const { return m_chips; }
    /// Adds the page's own `teil` to the chips' row, after the places and what was added before.
    void chipAnfuegen(QWidget *teil);
    /// Replaces the place chips by `orte`, named "<name>-<chipName>-<n>".
    void setOrte(const QList<Ort> &orte, const QString &chipName);

    ZeilenListe *liste() const { return m_liste; }
    /// The folder shown; none until the first listing ended.
    std::optional<QString> offen() const { return m_offen; }
    /// Lists `ordner` and shows it once listed, unless another listing was asked for meanwhile.
    QCoro::Task<> oeffnen(QString ordner);
    /// Shows the path, the error and the rows anew (the list starts again).
    void zeigen();
    void setTexte(const QString &fehler, const QString &nehmen, const QString &eltern, const QString &leer);

Q_SIGNALS:
    /// The row that takes the open folder was chosen.
    void ordnerGenommen();
    /// A file that can be chosen was chosen.
    void dateiGewaehlt(const QString &pfad);
    /// `zeigen` showed the current state.
    void gezeigt();

private:
    const Optionen m_optionen;
    std::optional<QString> m_offen;
    QStringList m_unterordner;
    QStringList m_dateien;
    bool m_nichtLesbar = false;
    /// Counts listings, so that only the last one asked for is shown.
    quint64 m_listung = 0;

    QVBoxLayout *m_spalte;
    int m_vorOrten = 0;
    FocusWrap *m_gruppe = nullptr;
    QLabel *m_pfad;
    QLabel *m_fehler;
    QWidget *m_chips;
    QHBoxLayout *m_chipReihe;
    QList<QPointer<QWidget>> m_ortChips;
    OrdnerModell *m_modell;
    ZeilenListe *m_liste = nullptr;
};

} // namespace tolvek
