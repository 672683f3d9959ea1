/*
 * Lets the user tick categories and passes the whole selection to the save action after each
 * change. The list of chosen ids is the leading state; the model's ticks and the button for all
 * categories are derived from it after every change. The categories arrive once, through a
 * coroutine started at the end of the constructor, when the widgets it will fill exist. The
 * selection is known before that, so the ticks are in place as soon as the rows appear.
 */
#include "features/settings/kategorie_wahl.h"
#include "features/settings/kategorie_haken_modell.h"

#include "core/config/category_order_store.h"
#include "core/profiles/adult_filter.h"
#include "core/utils/detached_task.h"
#include "features/settings/haken_zeile.h"
#include "features/settings/kategorien_ansicht.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_node.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvek {

KategorieWahl::KategorieWahl(QString titel, QStringList auswahl, KategorienLader lader,
                             std::function<void(QStringList)> speichern, QWidget *parent)
    : SettingsPage(QStringLiteral("kategorie-wahl"), parent), m_speichern(std::move(speichern)),
      m_gewaehlt(std::move(auswahl)), m_modell(new KategorieHakenModell(this))
{
    setTitle(titel);
    setFocusPolicy(Qt::ClickFocus);

    m_alle = new QPushButton(this);
    m_alle->setObjectName(QStringLiteral("kategorie-wahl-alle"));
    m_alle->setFlat(true);
    connect(m_alle, &QPushButton::clicked, this, [this] { alleKategorien(); });
    barActions()->addWidget(m_alle);

    m_liste = new ZeilenListe(kZeilenHoehe, this);
    m_liste->setObjectName(QStringLiteral("kategorie-wahl-liste"));
    m_liste->setItemDelegate(new HakenZeile({kZeilenHoehe, 18, 58, TextStyle::heading, TextStyle::body}, m_liste));
    m_modell->setAngehakt(m_gewaehlt);
    m_liste->setModel(m_modell);
    m_ansicht = new KategorienAnsicht(QStringLiteral("kategorie-wahl"), m_liste, this);
    body()->addWidget(m_ansicht);

    const auto schalte = [this](const QModelIndex &index) {
        // The wanted state is the opposite of the tick the row shows now.
        if (index.isValid())
            umschalten(index.data(kRowKeyRole).toString(), index.data(Qt::CheckStateRole).toInt() != Qt::Checked);
    };
    connect(m_liste, &ZeilenListe::gedrueckt, this, schalte);
    // Clicks are connected only where the style does not already activate a row on a single click;
    // otherwise one click could switch the tick twice and leave it as it was.
    if (!m_liste->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_liste))
        connect(m_liste, &QListView::clicked, this, schalte);

    retranslate();
    auswahlGeaendert();
    focusWithFirstFrame(m_liste);
    startDetached(laden(std::move(lader)));
}

KategorieWahl::~KategorieWahl() = default;

QList<VodCategory> KategorieWahl::kategorien() const
{
    return m_modell->kategorien();
}

// The loader is taken by value, so it lives in this coroutine's frame. A loader that is itself a
// coroutine lambda reads its captures from that object for as long as it runs.
QCoro::Task<> KategorieWahl::laden(KategorienLader lader)
{
    const QPointer<KategorieWahl> self(this);
    ProviderResult<QList<VodCategory>> ergebnis = co_await lader();
    if (!self)
        co_return;
    if (ergebnis.error) {
        // The error is kept apart from the sentence around it, so that a change of language can
        // build the label anew.
        m_fehler = kategorienFehlerText(*ergebnis.error);
        retranslate();
        m_ansicht->zeigeFehler();
        co_return;
    }
    QList<VodCategory> kategorien = std::move(ergebnis.value);
    // Only the rows are filtered. An id in the selection that has no row stays selected and is
    // saved again with the next change.
    kategorien.removeIf([](const VodCategory &k) { return AdultFilter::isAdultCategory(k); });
    // Both pickers follow the film column's order: the start page lists films and series in one row order.
    m_modell->setKategorien(CategoryOrderStore::instance().applyOrderOnly(QStringLiteral("vod"), kategorien));
    m_ansicht->zeigeListe(this);
}

void KategorieWahl::umschalten(const QString &id, bool an)
{
    // Ticking an id that is already chosen ends in the last branch, without a save and without a
    // duplicate.
    if (an && !m_gewaehlt.contains(id))
        m_gewaehlt.append(id);
    else if (!an)
        m_gewaehlt.removeAll(id);
    else
        return;
    auswahlGeaendert();
    m_speichern(m_gewaehlt);
}

void KategorieWahl::alleKategorien()
{
    // Read before the selection is cleared, because that hides the button and a hidden widget
    // loses the focus. The focus then goes to the list, or to the page while the list is not
    // visible.
    const bool hatteFokus = m_alle->hasFocus();
    m_gewaehlt.clear();
    auswahlGeaendert();
    m_speichern(m_gewaehlt);
    if (hatteFokus)
        (m_liste->isVisible() ? static_cast<QWidget *>(m_liste) : this)->setFocus(Qt::OtherFocusReason);
}

void KategorieWahl::auswahlGeaendert()
{
    // An empty selection already means all categories, so the button has nothing to do then.
    m_alle->setVisible(!m_gewaehlt.isEmpty());
    m_modell->setAngehakt(m_gewaehlt);
}

void KategorieWahl::changeEvent(QEvent *event)
{
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void KategorieWahl::retranslate()
{
    const L t = L::of(this);
    m_alle->setText(t.setStartAllCategories());
    m_ansicht->hinweis()->setText(t.setStartCategoriesHint());
    m_ansicht->fehler()->setText(t.setbLoadError(m_fehler));
}

} // namespace tolvek
