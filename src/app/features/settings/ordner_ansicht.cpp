/*
 * Reads folders on a worker thread and shows them as rows, with chips as shortcuts to storage
 * places. A folder row or a chip leads to `oeffnen`, which stores the listing in the members and
 * calls `zeigen` to pass them to the labels and the model; taking a folder or choosing a file is
 * only signalled. The constructor's order matters: the page adds its own parts while the list does
 * not exist yet, and `einfuegen` allows for that.
 */
#include "features/settings/ordner_ansicht.h"

#include "core/config/app_theme.h"
#include "core/storage/ordner_inhalt.h"
#include "core/utils/detached_task.h"
#include "features/settings/ordner_modell.h"
#include "features/settings/ordner_zeile.h"
#include "features/settings/settings_page.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/text_label.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

namespace {

/// The folder above `ordner`; none at the top of the file system.
std::optional<QString> elternVon(const QString &ordner)
{
    // For "/home/a" this gives "/home"; for "/" it gives "/" again, which marks the top. It relies
    // on a cleaned path: with a trailing slash, "/home/a/" would yield "/home/a" as its own
    // parent.
    const QString eltern = QFileInfo(ordner).absolutePath();
    if (eltern == ordner)
        return std::nullopt;
    return eltern;
}

} // namespace

OrdnerAnsicht::OrdnerAnsicht(Optionen optionen, QWidget *parent)
    : TvFocusScope(parent), m_optionen(std::move(optionen)), m_modell(new OrdnerModell(this))
{
    const QString &name = m_optionen.name;
    // Stock widgets inside this scope leave the arrows to the page instead of moving the Tab focus.
    auto *spalte = new QWidget(this);
    spalte->setMaximumWidth(SettingsPage::kColumnMax);
    m_spalte = new QVBoxLayout(spalte);
    m_spalte->setContentsMargins(16, 12, 16, 12);
    m_spalte->setSpacing(8);
    auto *mitte = new QHBoxLayout(this);
    mitte->setContentsMargins(0, 0, 0, 0);
    mitte->addStretch(1);
    // With 1000 parts against 1 on either side the column takes nearly the whole width; once it
    // reaches its maximum, the two stretches share the rest and centre it.
    mitte->addWidget(spalte, 1000);
    mitte->addStretch(1);

    m_pfad = textLabel(QStringLiteral("…"), name + QStringLiteral("-path"), TextStyle::heading, spalte);
    QFont fett = m_pfad->font();
    fett.setBold(true);
    m_pfad->setFont(fett);
    // A long path breaks anywhere rather than widening the page.
    m_pfad->setWordWrap(true);
    m_pfad->setTextInteractionFlags(Qt::NoTextInteraction);
    m_spalte->addWidget(m_pfad);

    m_fehler = textLabel({}, name + QStringLiteral("-error"), TextStyle::body, spalte, Qt::AlignLeft | Qt::AlignVCenter,
                         AppAccent::errorColor());
    m_fehler->hide();
    m_spalte->addWidget(m_fehler);
    // The path and the error line are in the column by now, so the page's parts before the places
    // start at index 2.
    m_vorOrten = m_spalte->count();

    m_chips = new QWidget(spalte);
    m_chipReihe = new QHBoxLayout(m_chips);
    m_chipReihe->setContentsMargins(0, 0, 0, 0);
    m_chipReihe->setSpacing(4);
    m_chipReihe->addStretch(1);
    m_spalte->addWidget(m_chips);
    // `liste()` still returns null during this call, so the callback may add parts but must not
    // touch the list.
    if (m_optionen.teile)
        m_optionen.teile(*this);

    m_liste = new ZeilenListe(OrdnerZeile::kHoehe, spalte);
    m_liste->setObjectName(name + QStringLiteral("-list"));
    m_liste->setItemDelegate(new OrdnerZeile(m_liste));
    m_liste->setModel(m_modell);
    const auto waehle = [this](const QModelIndex &index) {
        switch (m_modell->art(index)) {
        case OrdnerModell::Art::nehmen:
            emit ordnerGenommen();
            break;
        case OrdnerModell::Art::eltern:
        case OrdnerModell::Art::ordner:
            startDetached(oeffnen(m_modell->pfad(index)));
            break;
        case OrdnerModell::Art::datei:
            if (m_optionen.dateienWaehlbar)
                emit dateiGewaehlt(m_modell->pfad(index));
            break;
        case OrdnerModell::Art::leer:
            break;
        }
    };
    connect(m_liste, &ZeilenListe::gedrueckt, this, waehle);
    // Connected only where the style does not itself activate on a single click, so that one click
    // does not run `waehle` twice.
    if (!m_liste->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_liste))
        connect(m_liste, &QListView::clicked, this, waehle);
    m_gruppe = new FocusWrap(m_liste, spalte);
    // Above the first row lie the places and the bar; below the last row the list starts again.
    m_gruppe->setLeaveUpwards(true);
    m_spalte->addWidget(m_gruppe, 1);
}

// The first part before the places goes to index 2 and moves `m_vorOrten` to 3, where the second
// one follows. For parts after the places, -1 appends as long as there is no list; later they go
// right above it.
void OrdnerAnsicht::einfuegen(QWidget *teil, Stelle stelle)
{
    // Before the places: after the error line and the parts added there before. After them: before the list.
    if (stelle == Stelle::vorOrten)
        m_spalte->insertWidget(m_vorOrten++, teil);
    else
        m_spalte->insertWidget(m_gruppe ? m_spalte->indexOf(m_gruppe) : -1, teil);
}

void OrdnerAnsicht::chipAnfuegen(QWidget *teil)
{
    // Before the stretch that keeps the chips left.
    m_chipReihe->insertWidget(m_chipReihe->count() - 1, teil);
}

void OrdnerAnsicht::setOrte(const QList<Ort> &orte, const QString &chipName)
{
    // A deleted widget leaves its layout by itself, so the new places can be counted from 0 again.
    // The guarded pointers turn null if a widget has already gone, and deleting null does nothing.
    for (const QPointer<QWidget> &chip : std::as_const(m_ortChips))
        delete chip.data();
    m_ortChips.clear();
    int stelle = 0;
    for (const Ort &ort : orte) {
        auto *chip = new AuswahlChip(
            ort.text, m_optionen.name + QLatin1Char('-') + chipName + QLatin1Char('-') + QString::number(stelle),
            m_chips, ort.symbol);
        connect(chip, &QAbstractButton::clicked, this, [this, pfad = ort.pfad] { startDetached(oeffnen(pfad)); });
        auto *ring = new FocusRing(chip, m_chips);
        // Inserting from index 0 upwards keeps the places in their order and ahead of the page's
        // own chips, which move to the right.
        m_chipReihe->insertWidget(stelle++, ring);
        m_ortChips << ring;
    }
}

// Takes the folder by value, since a reference could dangle once the coroutine is suspended.
QCoro::Task<> OrdnerAnsicht::oeffnen(QString ordner)
{
    const QPointer<OrdnerAnsicht> self(this);
    const quint64 nummer = ++m_listung;
    // "/a/b/../c/" becomes "/a/c". `elternVon` and the search for the previous folder's row
    // compare paths as text and need this one form.
    ordner = QDir::cleanPath(QFileInfo(ordner).absoluteFilePath());
    // The worker gets copies only, so it does not touch the view, which may be destroyed while the
    // listing runs.
    const QStringList endungen = m_optionen.endungen;
    QFuture<std::optional<OrdnerInhalt>> listung =
        QtConcurrent::run([ordner, endungen] { return ordnerInhalt(ordner, endungen); });
    const std::optional<OrdnerInhalt> inhalt = co_await listung;
    // `self` has to be tested first, as `m_listung` may be read only while the view exists. If
    // folder B is asked for while A is being read, A's number is outdated and its result is
    // dropped.
    if (!self || nummer != m_listung)
        co_return;
    const std::optional<QString> vorher = m_offen;
    m_offen = ordner;
    m_unterordner = inhalt ? inhalt->ordner : QStringList();
    m_dateien = inhalt ? inhalt->dateien : QStringList();
    m_nichtLesbar = !inhalt;
    // Noted before `zeigen` replaces the rows, so that the focus can be given back if the list
    // loses it on the way.
    const bool hatteFokus = m_liste->hasFocus();
    zeigen();
    // Back up one level, the row of the folder just left keeps the place; anywhere else the list starts on top.
    const int zurueck = vorher ? m_modell->zeileVon(*vorher) : -1;
    // Going from "/a/b" up to "/a" selects the row of "/a/b"; -1, as on the first listing, becomes
    // row 0.
    m_liste->setCurrentIndex(m_modell->index(std::max(zurueck, 0)));
    m_liste->scrollTo(m_liste->currentIndex());
    if (hatteFokus && !m_liste->hasFocus())
        m_liste->setFocus(Qt::OtherFocusReason);
}

void OrdnerAnsicht::zeigen()
{
    m_pfad->setText(m_offen.value_or(QStringLiteral("…")));
    m_fehler->setVisible(m_nichtLesbar);
    // Empty means read and found without entries. An unreadable folder has empty lists too, but
    // shows the error line instead.
    const bool leer = m_offen && m_unterordner.isEmpty() && m_dateien.isEmpty() && !m_nichtLesbar;
    // Before the first listing there is neither a row to take the folder nor a parent. An
    // unreadable folder still passes its parent on, so there is a way back up.
    m_modell->setInhalt(m_optionen.nehmenZeile && m_offen.has_value(), m_offen ? elternVon(*m_offen) : std::nullopt,
                        m_unterordner, leer, m_dateien, m_optionen.dateienWaehlbar);
    emit gezeigt();
}

void OrdnerAnsicht::setTexte(const QString &fehler, const QString &nehmen, const QString &eltern, const QString &leer)
{
    m_fehler->setText(fehler);
    m_modell->setTexte(nehmen, eltern, leer);
}

} // namespace tolvek
