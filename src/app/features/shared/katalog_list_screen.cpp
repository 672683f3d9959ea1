/*
 * Builds a catalogue screen around a state object and a poster grid and keeps the two in step.
 * Input goes to the state: the toolbar, the search field, the category column and scrolling call
 * it, and its `geaendert` signal runs `aufbauen`, which rewrites the toolbar, the column, the
 * items and the status row from it. Subclasses supply texts, the grid's filling and the sheets
 * through virtual methods, so their constructors have to end with `anzeigen`. Opening a page or
 * the watch-list sheet is a coroutine that checks after its wait whether the screen still exists.
 */
#include "features/shared/katalog_list_screen.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/katalog_list_state.h"
#include "features/shared/lade_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/ok_menue.h"
#include "features/shared/plakat_raster.h"
#include "features/shared/sort_knoten.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kKleinerRing = 12;

} // namespace

KatalogListScreen::KatalogListScreen(KatalogListState *state, PlakatRaster *raster, KatalogScreenArt art,
                                     Scheduler &scheduler, Clock &clock, QWidget *parent)
    : QWidget(parent), m_state(state), m_art(std::move(art)), m_bereich(state->bereich()), m_raster(raster)
{
    // As a child the state lives as long as the screen, which is why the plain pointer `m_state`
    // can be used throughout the class.
    m_state->setParent(this);
    const QString vorsilbe = m_bereich + QLatin1Char('-');
    ListScreenFrame::Parts teile;
    teile.area = m_bereich;
    teile.searchIcon = true;
    // Grid or list and the sort menu, between the title and the reload.
    teile.toolbar = [this, &vorsilbe](ListScreenFrame &rahmen) {
        // `vorsilbe` is captured by reference, so this callback may run only while the constructor
        // does. It works on `rahmen` because `m_rahmen` is not assigned until the frame is fully
        // constructed.
        QWidget *leiste = rahmen.toolbar();
        m_ansicht = rahmen.addToolbarButton(vorsilbe + QStringLiteral("ansicht"), MaterialSymbol::apps);
        connect(m_ansicht, &QPushButton::clicked, m_state, [this] { m_state->setGrid(!m_state->grid()); });
        m_sortKnopf = new QToolButton(leiste);
        m_sortKnopf->setObjectName(vorsilbe + QStringLiteral("sort-knopf"));
        m_sortKnopf->setIcon(materialIcon(MaterialSymbol::filterAlt, AppAccent::textColor()));
        m_sortKnopf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_sortKnopf->setAutoRaise(true);
        m_sortMenue = new OkMenue(m_sortKnopf);
        m_sortMenue->setObjectName(vorsilbe + QStringLiteral("sort-menue"));
        for (int i = 0; i < m_art.sortAnzahl; ++i) {
            QAction *wahl = m_sortMenue->addAction(QString());
            wahl->setCheckable(true);
            // The loop index is captured by value and is the sort number itself: the third entry
            // calls `setSortNr(2)`, and `aufbauen` labels it with `sortLabel(2)`.
            connect(wahl, &QAction::triggered, m_state, [state = m_state, i] { state->setSortNr(i); });
        }
        connect(m_sortKnopf, &QToolButton::clicked, this, &KatalogListScreen::sortMenueOeffnen);
        m_sort = new SortKnoten(
            vorsilbe + QStringLiteral("sort"), m_sortKnopf, [this] { sortMenueOeffnen(); },
            [this] {
                // Runs later, on a key, when `m_rahmen` is set. It answers false if the search
                // field cannot take the focus, so the caller learns that the focus did not move.
                const FocusNode suche(m_rahmen->search()->focusStop());
                if (!suche.canFocus())
                    return false;
                suche.requestFocus();
                return true;
            },
            leiste);
        rahmen.addToToolbar(m_sort);
    };
    // The status row of a category or view request: loading, or its failure with a retry.
    teile.underCount = [this](ListScreenFrame &rahmen) {
        m_status = new QWidget(rahmen.column());
        auto *statusZeile = new QHBoxLayout(m_status);
        statusZeile->setContentsMargins(0, 0, 0, 0);
        m_statusRing = kleinerRing(m_status);
        statusZeile->addWidget(m_statusRing);
        m_statusSymbol = new QLabel(m_status);
        m_statusSymbol->setPixmap(
            materialPixmap(MaterialSymbol::errorOutline, 16, QColor(0xEF, 0x53, 0x50), devicePixelRatioF()));
        statusZeile->addWidget(m_statusSymbol);
        m_statusText = new TextLabel(m_status);
        m_statusText->setObjectName(m_art.statusName);
        m_statusText->setTextFormat(Qt::PlainText);
        m_statusText->setFont(textFont(TextStyle::caption, font()));
        statusZeile->addWidget(m_statusText, 1);
        m_statusRetry = new QPushButton(m_status);
        m_statusRetry->setObjectName(m_art.retryName);
        m_statusRetry->setFlat(true);
        connect(m_statusRetry, &QPushButton::clicked, m_state, &KatalogListState::retry);
        statusZeile->addWidget(new FocusRing(m_statusRetry, m_status));
        rahmen.columnLayout()->addWidget(m_status);
    };
    teile.content = [this](QStackedWidget *stapel) {
        // The content area keeps this callback, so it holds a guarded pointer and does nothing
        // once the state is gone.
        return new TvContentArea(m_bereich, m_raster, stapel, [state = QPointer<KatalogListState>(m_state)] {
            if (state)
                state->restNachladen();
        });
    };
    m_rahmen = std::make_unique<ListScreenFrame>(this, std::move(teile), scheduler, clock);
    connect(m_rahmen->reloadButton(), &QPushButton::clicked, m_state, &KatalogListState::reload);
    connect(m_rahmen->search()->editor(), &QLineEdit::textChanged, m_state, &KatalogListState::setSearch);

    connect(m_raster, &PlakatRaster::gewaehlt, this, &KatalogListScreen::tapItem);
    connect(m_raster, &PlakatRaster::menue, this, &KatalogListScreen::itemMenu);
    connect(m_raster, &PlakatRaster::gescrollt, m_state, &KatalogListState::onContentScroll);
    // A signal from the state before `anzeigen` would build with a subclass that is not finished,
    // so the state is not started here.
    connect(m_state, &KatalogListState::geaendert, this, &KatalogListScreen::aufbauen);
    connect(m_state, &KatalogListState::nachOben, m_raster, &QAbstractItemView::scrollToTop);
}

// A step of its own because `texteSetzen` and `aufbauen` reach pure virtual methods, which cannot
// be called while this class's constructor runs. The state starts last, so the changes it reports
// meet a screen that already has its texts and a first build.
void KatalogListScreen::anzeigen()
{
    m_angezeigt = true;
    m_rahmen->registerFocus(m_sort);
    texteSetzen();
    aufbauen();
    m_state->start();
}

KatalogListScreen::~KatalogListScreen()
{
    m_rahmen->unregisterFocus(m_sort);
    // The state is a child and is deleted by the base class, after `m_rahmen` is gone. A signal it
    // sent then would otherwise run `aufbauen` without a frame.
    disconnect(m_state, nullptr, this, nullptr);
}

QWidget *KatalogListScreen::kleinerRing(QWidget *parent)
{
    auto *ring = new LadeRing(parent, 2);
    ring->setFixedSize(kKleinerRing, kKleinerRing);
    return ring;
}

void KatalogListScreen::unterZaehler(QWidget *zeile)
{
    QVBoxLayout *spalte = m_rahmen->columnLayout();
    // The place is looked up anew on each call, so a later row lands above an earlier one: with
    // the count line at index 2, the first row goes to 3, and a second also goes to 3 and pushes
    // the first to 4.
    spalte->insertWidget(spalte->indexOf(m_rahmen->countLine()) + 1, zeile);
}

void KatalogListScreen::keyPressEvent(QKeyEvent *event)
{
    // A held arrow stays in the search field.
    if (event->isAutoRepeat() || !m_rahmen->downFromSearch(event))
        event->ignore();
}

void KatalogListScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Change events can arrive before `anzeigen`, even before the frame exists. The flag is tested
    // first, so `m_rahmen` is not touched then.
    if (m_angezeigt && m_rahmen->needsRebuild(event)) {
        texteSetzen();
        aufbauen();
    }
}

void KatalogListScreen::texteSetzen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    m_rahmen->setTexts(*texte, titelText(*texte), suchHinweis(*texte));
    m_sortKnopf->setToolTip(texte->vsSort());
    m_statusRetry->setText(texte->actionRetry());
}

// Brings the widgets in line with the state and can be run again at any time after `anzeigen`. The
// toolbar and the column are set in any case; the rows and the status row follow only if
// `showBody` says the body is there.
void KatalogListScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    const bool grid = m_state->grid();
    // The icon shows what a click leads to, not the present look: a grid gets the list icon.
    m_ansicht->setIcon(materialIcon(grid ? MaterialSymbol::list : MaterialSymbol::apps, AppAccent::textColor()));
    const QList<QAction *> wahlen = m_sortMenue->actions();
    for (int i = 0; i < wahlen.size(); ++i) {
        wahlen[i]->setText(m_art.sortLabel(i));
        // The actions share no exclusive group, so this loop moves the check mark: with three
        // entries and sort number 1 they become unchecked, checked, unchecked.
        wahlen[i]->setChecked(i == m_state->sortNr());
    }
    m_sortKnopf->setText(m_art.sortLabel(m_state->sortNr()));
    if (texte)
        m_ansicht->setToolTip(grid ? texte->vsListView() : texte->vsGridView());
    spalteSetzen();
    if (!m_rahmen->showBody(m_state))
        return;
    zeilenSetzen();
    eigeneZeilenSetzen();
    statusZeileSetzen();
}

void KatalogListScreen::spalteSetzen()
{
    KatalogListState *state = m_state;
    const KatalogListState::View view = state->view();
    const ListScreenFrame &rahmen = *m_rahmen;
    // Categories are passed on only once the state is loaded. The category id counts as the
    // selection only in the category view, so a remembered id does not stay marked beside one of
    // the special views set below.
    CategorySidebarInputs in = rahmen.columnInputs(
        state->total(),
        state->stand() == KatalogListState::Stand::geladen ? state->categories() : QList<VodCategory>(),
        view == KatalogListState::View::category ? state->categoryId() : std::nullopt,
        [state](const std::optional<QString> &id) { state->setCategory(id); });
    const QPointer<KatalogListState> zustand(state);
    // Each special entry takes its action, a function for its count and whether it is selected.
    // The count functions are kept by the column and may be asked later, hence the guarded
    // pointer. The flags compare one `view` with different values, so at most one is true.
    in.neu = {rahmen.closingDrawer([state] { state->openNew(); }),
              [zustand] { return zustand ? zustand->neuAnzahl() : std::nullopt; },
              view == KatalogListState::View::newest};
    in.resume = {rahmen.closingDrawer([state] { state->openResume(); }),
                 [zustand] { return zustand ? std::optional(int(zustand->fortsetzZeiten().size())) : std::nullopt; },
                 view == KatalogListState::View::resume};
    in.gemerkt = {rahmen.closingDrawer([state] { state->openGemerkt(); }),
                  [bereich = m_bereich] {
                      return std::optional(int(ProfileManager::instance().gemerkteFor(bereich).size()));
                  },
                  view == KatalogListState::View::gemerkt};
    rahmen.sidebar()->setInputs(std::move(in));
}

void KatalogListScreen::zeilenSetzen()
{
    m_state->visibleItems();
    const std::shared_ptr<const std::vector<int>> sichtbar = m_state->visibleItemsShared();
    // Focus and current row are read before `rasterFuellen`, because the filling can reset the
    // model and lose both. The row is -1 if there was no current item.
    const bool hatteFokus = m_raster->hasFocus();
    const int aktuell = m_raster->currentIndex().row();
    rasterFuellen(sichtbar);
    const QAbstractItemModel *modell = m_raster->model();
    // Puts the current item back near its old place: old row 7 in a list of 5 becomes 4, and -1
    // becomes 0. The row count is tested first because `std::clamp` needs an upper bound that is
    // not below the lower one.
    if (!m_raster->currentIndex().isValid() && modell->rowCount() > 0)
        m_raster->setCurrentIndex(modell->index(std::clamp(aktuell, 0, modell->rowCount() - 1), 0));
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    m_rahmen->countLine()->setText(zaehlerText(*texte));
    if (sichtbar->empty()) {
        // While a request or a filter runs or after a request failed the status row speaks; an empty list says so
        // only when it is the answer.
        QString text;
        if (!m_state->categoryLoading() && !m_state->categoryError() && !m_state->filtert())
            text = m_state->kidsAllowed() ? keineFreigabeText(*texte) : texte->liveNoMatches();
        m_rahmen->showMessage(text);
        // A grid without items has no tile to hold the focus, so it goes back to the area; if the
        // focus was elsewhere, such as in the search field, it is left there.
        if (hatteFokus)
            TvFocusRegistry::fokusZurueck(m_bereich);
    } else {
        m_rahmen->showMessage(std::nullopt);
    }
}

QString KatalogListScreen::ladeText(const L &l) const
{
    return l.vsLoadingShort();
}

void KatalogListScreen::statusZeileSetzen()
{
    const std::optional<L> texte = L::tryOf(this);
    const std::optional<ProviderError> &fehler = m_state->categoryError();
    // A failure takes precedence over a running request: with both set, `laedt` is false, the ring
    // is hidden, and the message and the retry button show.
    const bool laedt = (m_state->categoryLoading() || m_state->filtert()) && !fehler;
    m_status->setVisible(texte && (laedt || fehler));
    if (!texte)
        return;
    m_statusRing->setVisible(laedt);
    m_statusSymbol->setVisible(fehler.has_value());
    // The button sits inside a `FocusRing`, so the wrapper is hidden and no empty frame remains in
    // the row.
    m_statusRetry->parentWidget()->setVisible(fehler.has_value());
    if (fehler)
        m_statusText->setText(texte->shLoadFailedTitle() + QStringLiteral(": ") + fehler->message);
    else if (laedt)
        m_statusText->setText(ladeText(*texte));
}

void KatalogListScreen::sortMenueOeffnen()
{
    // `popup` returns at once, unlike `exec`. The point is the button's lower left corner, so the
    // menu opens beneath it.
    m_sortMenue->popup(m_sortKnopf->mapToGlobal(QPoint(0, m_sortKnopf->height())));
}

void KatalogListScreen::tapItem(int row)
{
    // The subclasses' methods rely on a valid row, so the range is checked here; in an empty list
    // no row passes.
    if (row < 0 || row >= m_raster->model()->rowCount())
        return;
    if (m_state->view() == KatalogListState::View::resume)
        resumeBlatt(row);
    else
        detailZeigen(row);
}

void KatalogListScreen::itemMenu(int row)
{
    if (row < 0 || row >= m_raster->model()->rowCount())
        return;
    if (m_state->view() == KatalogListState::View::resume)
        resumeBlatt(row);
    else
        merkenBlatt(row);
}

void KatalogListScreen::nachAenderung()
{
    // Drops the state's view first, since `aufbauen` reads the visible items from it and would
    // otherwise show the ones from before the change.
    m_state->invalidateView();
    aufbauen();
}

QCoro::Task<> KatalogListScreen::seiteOeffnen(Navigator::Route route)
{
    QPointer<KatalogListScreen> self(this);
    const QModelIndex kachel = m_raster->currentIndex();
    // The tile is remembered by key, not by row, because the list can change while the page is
    // open: an item that moved from row 4 to row 6 is still found.
    const QString schluessel = kachel.isValid() ? rowKey(kachel) : QString();
    // The push is made before the await: the compiler destroys temporaries of an await expression twice.
    QCoro::Task<bool> geschlossen = Navigator::instance().pushUndWarten(std::move(route));
    co_await std::move(geschlossen);
    // The screen may have been destroyed during the wait, so this test has to come before any
    // member is used.
    if (!self)
        co_return;
    // Back on the tile the page was opened from, while it is still there; else into the list's area.
    TvFocusRegistry::fokusZurueck(m_bereich, schluessel.isEmpty() ? FocusNode() : FocusNode::row(m_raster, schluessel));
}

// `merken` is taken by value because the coroutine needs it after the wait, when a caller's string
// could be gone.
QCoro::Task<> KatalogListScreen::merkenFragen(AntwortDialog *blatt, QString merken, qint64 id)
{
    QPointer<KatalogListScreen> self(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(blatt);
    const std::optional<QString> antwort = co_await std::move(warten);
    // An empty optional differs from any string, so a sheet closed without an answer changes
    // nothing, just like a different answer.
    if (!self || antwort != merken)
        co_return;
    ProfileManager::instance().toggleGemerkt(m_bereich, id);
    nachAenderung();
}

} // namespace tolvek
