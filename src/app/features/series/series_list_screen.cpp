#include "features/series/series_list_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/series/series_blaetter.h"
#include "features/series/series_detail_screen.h"
#include "features/series/series_raster.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/lade_ring.h"
#include "features/shared/load_error.h"
#include "features/shared/material_symbol.h"
#include "features/shared/ok_menue.h"
#include "features/shared/plakat_kachel.h"
#include "features/shared/side_drawer.h"
#include "features/shared/sort_knoten.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_reach_top_bar.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QAction>
#include <QApplication>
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

const QString kSerienScreenBereich = QStringLiteral("series");
constexpr int kSerienSpalte = 230;
constexpr int kStatusRing = 12;

QPushButton *serienLeistenKnopf(const QString &name, MaterialSymbol symbol, QWidget *parent)
{
    auto *knopf = new QPushButton(parent);
    knopf->setObjectName(name);
    knopf->setIcon(materialIcon(symbol, AppAccent::textColor()));
    knopf->setFlat(true);
    knopf->setProperty(kFocusRingProperty, true);
    return knopf;
}

} // namespace

SeriesListScreen::SeriesListScreen(QWidget *parent)
    : SeriesListScreen({}, Scheduler::system(), Clock::system(), parent)
{}

SeriesListScreen::SeriesListScreen(SeriesQuelle quelle, Scheduler &scheduler, Clock &clock, QWidget *parent)
    : QWidget(parent), m_state(new SeriesListState(std::move(quelle), &clock, this)),
      m_tv(AppSettings::instance().tvMode)
{
    setObjectName(QStringLiteral("series-screen"));
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);

    // The toolbar: the title, grid or list, the sort menu and the reload.
    auto *leiste = new QWidget(this);
    auto *leistenZeile = new QHBoxLayout(leiste);
    leistenZeile->setContentsMargins(16, 8, 8, 8);
    if (!m_tv) {
        m_menue = serienLeistenKnopf(QStringLiteral("series-menue"), MaterialSymbol::list, leiste);
        leistenZeile->addWidget(new FocusRing(m_menue, leiste));
    }
    m_titel = new TextLabel(leiste);
    m_titel->setFont(textFont(TextStyle::title, font()));
    leistenZeile->addWidget(m_titel, 1);
    m_ansicht = serienLeistenKnopf(QStringLiteral("series-ansicht"), MaterialSymbol::apps, leiste);
    connect(m_ansicht, &QPushButton::clicked, m_state, [this] { m_state->setGrid(!m_state->grid()); });
    leistenZeile->addWidget(new FocusRing(m_ansicht, leiste));
    m_sortKnopf = new QToolButton(leiste);
    m_sortKnopf->setObjectName(QStringLiteral("series-sort-knopf"));
    m_sortKnopf->setIcon(materialIcon(MaterialSymbol::filterAlt, AppAccent::textColor()));
    m_sortKnopf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sortKnopf->setAutoRaise(true);
    m_sortMenue = new OkMenue(m_sortKnopf);
    m_sortMenue->setObjectName(QStringLiteral("series-sort-menue"));
    for (int i = 0; i < SeriesSortLabel::kCount; ++i) {
        QAction *wahl = m_sortMenue->addAction(QString());
        wahl->setCheckable(true);
        connect(wahl, &QAction::triggered, m_state, [state = m_state, i] { state->setSort(SeriesSort(i)); });
    }
    connect(m_sortKnopf, &QToolButton::clicked, this, &SeriesListScreen::sortMenueOeffnen);
    m_sort = new SortKnoten(
        QStringLiteral("series-sort"), m_sortKnopf, [this] { sortMenueOeffnen(); },
        [this] {
            const FocusNode suche(m_suche->focusStop());
            if (!suche.canFocus())
                return false;
            suche.requestFocus();
            return true;
        },
        leiste);
    leistenZeile->addWidget(new FocusRing(m_sort, leiste));
    m_reload = serienLeistenKnopf(QStringLiteral("series-reload"), MaterialSymbol::refresh, leiste);
    connect(m_reload, &QPushButton::clicked, m_state, &SeriesListState::reload);
    leistenZeile->addWidget(new FocusRing(m_reload, leiste));
    spalte->addWidget(leiste);

    // The body: a progress ring, the error view, or the loaded page.
    m_koerper = new QStackedWidget;
    spalte->addWidget(new TvReachTopBar(kSerienScreenBereich, m_koerper, this), 1);
    m_laedt = new QWidget(m_koerper);
    auto *ringMitte = new QVBoxLayout(m_laedt);
    ringMitte->addWidget(new LadeRing(m_laedt), 0, Qt::AlignCenter);
    m_koerper->addWidget(m_laedt);

    m_seite = new QWidget(m_koerper);
    auto *seitenZeile = new QHBoxLayout(m_seite);
    seitenZeile->setContentsMargins(0, 0, 0, 0);
    seitenZeile->setSpacing(0);
    CategorySidebarInputs leer;
    leer.area = kSerienScreenBereich;
    m_sidebar = new CategorySidebar(std::move(leer), m_seite, &scheduler, &clock);
    if (m_tv) {
        m_sidebar->setFixedWidth(kSerienSpalte);
        seitenZeile->addWidget(m_sidebar);
        seitenZeile->addWidget(trennLinie(Qt::Vertical, m_seite));
    }

    auto *inhaltSpalte = new QWidget(m_seite);
    auto *inhaltLayout = new QVBoxLayout(inhaltSpalte);
    inhaltLayout->setContentsMargins(12, 8, 12, 0);
    inhaltLayout->setSpacing(6);
    TvTextField::Optionen such;
    such.outlineRadius = 12;
    m_suche = new TvTextField(std::move(such), inhaltSpalte, clock, scheduler);
    m_suche->focusStop()->setObjectName(QStringLiteral("series-suche"));
    m_suche->editor()->setClearButtonEnabled(true);
    m_suche->editor()->addAction(materialIcon(MaterialSymbol::search, AppAccent::textColor()),
                                 QLineEdit::LeadingPosition);
    connect(m_suche->editor(), &QLineEdit::textChanged, m_state, &SeriesListState::setSearch);
    inhaltLayout->addWidget(m_suche);

    m_zaehler = new TextLabel(inhaltSpalte);
    m_zaehler->setObjectName(QStringLiteral("series-anzahl"));
    m_zaehler->setFont(textFont(TextStyle::caption, font()));
    inhaltLayout->addWidget(m_zaehler);

    // The status row of a category or view request: loading, or its failure with a retry.
    m_status = new QWidget(inhaltSpalte);
    auto *statusZeile = new QHBoxLayout(m_status);
    statusZeile->setContentsMargins(0, 0, 0, 0);
    auto *ring = new LadeRing(m_status, 2);
    ring->setFixedSize(kStatusRing, kStatusRing);
    m_statusRing = ring;
    statusZeile->addWidget(m_statusRing);
    m_statusSymbol = new QLabel(m_status);
    m_statusSymbol->setPixmap(
        materialPixmap(MaterialSymbol::errorOutline, 16, QColor(0xEF, 0x53, 0x50), devicePixelRatioF()));
    statusZeile->addWidget(m_statusSymbol);
    m_statusText = new TextLabel(m_status);
    m_statusText->setObjectName(QStringLiteral("series-status"));
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setFont(textFont(TextStyle::caption, font()));
    statusZeile->addWidget(m_statusText, 1);
    m_statusRetry = new QPushButton(m_status);
    m_statusRetry->setObjectName(QStringLiteral("series-status-retry"));
    m_statusRetry->setFlat(true);
    connect(m_statusRetry, &QPushButton::clicked, m_state, &SeriesListState::retry);
    statusZeile->addWidget(new FocusRing(m_statusRetry, m_status));
    inhaltLayout->addWidget(m_status);

    m_inhalt = new QStackedWidget(inhaltSpalte);
    m_grid = new SeriesRaster;
    m_inhalt->addWidget(new TvContentArea(kSerienScreenBereich, m_grid, m_inhalt,
                                          [state = QPointer<SeriesListState>(m_state)] {
                                              if (state)
                                                  state->restNachladen();
                                          }));
    m_meldung = new TextLabel(m_inhalt);
    m_meldung->setObjectName(QStringLiteral("series-meldung"));
    m_meldung->setAlignment(Qt::AlignCenter);
    m_meldung->setWordWrap(true);
    m_meldung->setFont(textFont(TextStyle::body, font()));
    m_inhalt->addWidget(m_meldung);
    inhaltLayout->addWidget(m_inhalt, 1);
    seitenZeile->addWidget(inhaltSpalte, 1);
    m_koerper->addWidget(m_seite);

    if (!m_tv) {
        m_schublade = new SideDrawer(m_sidebar, this);
        connect(m_menue, &QPushButton::clicked, m_schublade, &SideDrawer::oeffnen);
    }

    connect(m_grid, &PlakatRaster::gewaehlt, this, &SeriesListScreen::tapItem);
    connect(m_grid, &PlakatRaster::menue, this, &SeriesListScreen::itemMenu);
    connect(m_grid, &PlakatRaster::gescrollt, m_state, &SeriesListState::onContentScroll);
    connect(m_state, &SeriesListState::geaendert, this, &SeriesListScreen::aufbauen);
    connect(m_state, &SeriesListState::nachOben, m_grid, &QAbstractItemView::scrollToTop);

    TvFocusRegistry::registerAppBar(kSerienScreenBereich, m_sort);
    TvFocusRegistry::registerSearch(kSerienScreenBereich, m_suche->focusStop());
    texteSetzen();
    aufbauen();
    m_state->start();
}

SeriesListScreen::~SeriesListScreen()
{
    // Only this screen's own entries: a newer screen of the area may have registered its own meanwhile.
    TvFocusRegistry::unregisterAppBar(kSerienScreenBereich, m_sort);
    TvFocusRegistry::unregisterSearch(kSerienScreenBereich, m_suche->focusStop());
    disconnect(m_state, nullptr, this, nullptr);
}

void SeriesListScreen::keyPressEvent(QKeyEvent *event)
{
    // Down from the search field enters the series, as up from their first row reaches the field.
    QWidget *fokus = QApplication::focusWidget();
    if (event->key() == Qt::Key_Down && !event->isAutoRepeat() && fokus && m_suche->isAncestorOf(fokus) &&
        TvFocusRegistry::enterContentArea(kSerienScreenBereich)) {
        event->accept();
        return;
    }
    event->ignore();
}

void SeriesListScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) {
        texteSetzen();
        aufbauen();
    }
}

void SeriesListScreen::texteSetzen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    m_titel->setText(texte->navSeries());
    m_sortKnopf->setToolTip(texte->vsSort());
    m_reload->setToolTip(texte->liveReload());
    m_suche->editor()->setPlaceholderText(texte->vsSearchSeriesHint());
    m_statusRetry->setText(texte->actionRetry());
}

void SeriesListScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    const bool grid = m_state->grid();
    m_ansicht->setIcon(materialIcon(grid ? MaterialSymbol::list : MaterialSymbol::apps, AppAccent::textColor()));
    const QList<QAction *> wahlen = m_sortMenue->actions();
    for (int i = 0; i < wahlen.size(); ++i) {
        wahlen[i]->setText(SeriesSortLabel::label(SeriesSort(i)));
        wahlen[i]->setChecked(SeriesSort(i) == m_state->sort());
    }
    m_sortKnopf->setText(SeriesSortLabel::label(m_state->sort()));
    if (texte)
        m_ansicht->setToolTip(grid ? texte->vsListView() : texte->vsGridView());
    spalteSetzen();
    switch (m_state->stand()) {
    case SeriesListState::Stand::laedt:
        m_koerper->setCurrentWidget(m_laedt);
        return;
    case SeriesListState::Stand::fehler:
        if (m_fehler)
            m_fehler->deleteLater();
        m_fehler = new LoadError(
            m_state->fehler(),
            [state = QPointer<SeriesListState>(m_state)] {
                if (state)
                    state->reload();
            },
            m_koerper);
        m_koerper->addWidget(m_fehler);
        m_koerper->setCurrentWidget(m_fehler);
        return;
    case SeriesListState::Stand::geladen:
        break;
    }
    if (m_fehler)
        m_fehler->deleteLater();
    m_koerper->setCurrentWidget(m_seite);
    zeilenSetzen();
    statusZeileSetzen();
}

void SeriesListScreen::spalteSetzen()
{
    SeriesListState *state = m_state;
    const SeriesListState::View view = state->view();
    const QPointer<SideDrawer> drawer(m_schublade);
    // Every choice in the drawer closes it first.
    const auto schliessend = [drawer](std::function<void()> fn) {
        return [drawer, fn = std::move(fn)] {
            if (drawer)
                drawer->schliessen();
            fn();
        };
    };
    CategorySidebarInputs in;
    in.area = kSerienScreenBereich;
    in.itemCount = state->total();
    if (state->stand() == SeriesListState::Stand::geladen)
        in.categories = state->categories();
    in.selectedId = view == SeriesListState::View::category ? state->categoryId() : std::nullopt;
    in.onSelect = [state, drawer](const std::optional<QString> &id) {
        if (drawer)
            drawer->schliessen();
        state->setCategory(id);
    };
    const QPointer<SeriesListState> zustand(state);
    in.neu = {schliessend([state] { state->openNew(); }),
              [zustand] { return zustand ? std::optional(zustand->newCount()) : std::nullopt; },
              view == SeriesListState::View::newest};
    in.resume = {schliessend([state] { state->openResume(); }),
                 [] { return std::optional(int(ProfileManager::instance().allSeriesResume().size())); },
                 view == SeriesListState::View::resume};
    in.gemerkt = {
        schliessend([state] { state->openGemerkt(); }),
        [] { return std::optional(int(ProfileManager::instance().gemerkteFor(kSerienScreenBereich).size())); },
        view == SeriesListState::View::gemerkt};
    m_sidebar->setInputs(std::move(in));
}

void SeriesListScreen::zeilenSetzen()
{
    const std::vector<int> &sichtbar = m_state->visibleItems();
    m_grid->setAnsicht(
        {m_state->grid(), m_state->view() == SeriesListState::View::resume, PlakatKachel::decodeBreite()});
    const bool hatteFokus = m_grid->hasFocus();
    const int aktuell = m_grid->currentIndex().row();
    m_grid->serien()->setSeries(m_state->sharedItems(), sichtbar, m_state->shown());
    if (!m_grid->currentIndex().isValid() && m_grid->serien()->rowCount() > 0)
        m_grid->setCurrentIndex(
            m_grid->serien()->index(std::clamp(aktuell, 0, m_grid->serien()->rowCount() - 1)));
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    m_zaehler->setText(texte->vsSeriesCount(m_state->total(), m_state->items().series.size()));
    if (sichtbar.empty()) {
        // While a request runs or after it failed the status row speaks; an empty list says so only when it is the
        // answer.
        QString text;
        if (!m_state->categoryLoading() && !m_state->categoryError())
            text = m_state->kidsAllowed() ? texte->vsNoFskSeries() : texte->liveNoMatches();
        m_meldung->setText(text);
        m_inhalt->setCurrentWidget(m_meldung);
        if (hatteFokus)
            TvFocusRegistry::fokusZurueck(kSerienScreenBereich);
    } else {
        m_inhalt->setCurrentIndex(0);
    }
}

void SeriesListScreen::statusZeileSetzen()
{
    const std::optional<L> texte = L::tryOf(this);
    const std::optional<ProviderError> &fehler = m_state->categoryError();
    const bool laedt = m_state->categoryLoading() && !fehler;
    m_status->setVisible(texte && (laedt || fehler));
    if (!texte)
        return;
    m_statusRing->setVisible(laedt);
    m_statusSymbol->setVisible(fehler.has_value());
    m_statusRetry->parentWidget()->setVisible(fehler.has_value());
    if (fehler)
        m_statusText->setText(texte->shLoadFailedTitle() + QStringLiteral(": ") + fehler->message);
    else if (laedt)
        m_statusText->setText(texte->vsLoadingShort());
}

void SeriesListScreen::sortMenueOeffnen()
{
    m_sortMenue->popup(m_sortKnopf->mapToGlobal(QPoint(0, m_sortKnopf->height())));
}

void SeriesListScreen::tapItem(int row)
{
    if (row < 0 || row >= m_grid->serien()->rowCount())
        return;
    const SeriesItem series = m_grid->serien()->series(row);
    if (m_state->view() == SeriesListState::View::resume)
        startDetached(resumeMenu(series));
    else
        startDetached(openDetail(series, false, false));
}

void SeriesListScreen::itemMenu(int row)
{
    if (row < 0 || row >= m_grid->serien()->rowCount())
        return;
    const SeriesItem series = m_grid->serien()->series(row);
    if (m_state->view() == SeriesListState::View::resume)
        startDetached(resumeMenu(series));
    else
        startDetached(merkenMenu(series));
}

QCoro::Task<> SeriesListScreen::openDetail(SeriesItem series, bool autoResume, bool vonVorne)
{
    QPointer<SeriesListScreen> self(this);
    const QModelIndex kachel = m_grid->currentIndex();
    const QString schluessel = kachel.isValid() ? rowKey(kachel) : QString();
    const Navigator::Route route = [series, client = m_state->client(), autoResume, vonVorne,
                                    umgebung = m_detailUmgebung](QWidget *parent) {
        if (umgebung)
            return static_cast<QWidget *>(
                new SeriesDetailScreen(series, client, autoResume, vonVorne, umgebung(), parent));
        return static_cast<QWidget *>(new SeriesDetailScreen(series, client, autoResume, vonVorne, parent));
    };
    // The push is made before the await: the compiler destroys temporaries of an await expression twice.
    QCoro::Task<bool> geschlossen = Navigator::instance().pushUndWarten(route);
    co_await std::move(geschlossen);
    if (!self)
        co_return;
    // Back on the tile the page was opened from, while it is still there; else into the series area.
    TvFocusRegistry::fokusZurueck(kSerienScreenBereich,
                                  schluessel.isEmpty() ? FocusNode() : FocusNode::row(m_grid, schluessel));
}

QCoro::Task<> SeriesListScreen::merkenMenu(SeriesItem series)
{
    QPointer<SeriesListScreen> self(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(SeriesBlatt::merken(this, series));
    const std::optional<QString> antwort = co_await std::move(warten);
    if (!self || antwort != SeriesBlatt::kMerken)
        co_return;
    ProfileManager::instance().toggleGemerkt(kSerienScreenBereich, series.seriesId());
    m_state->invalidateView();
    aufbauen();
}

QCoro::Task<> SeriesListScreen::resumeMenu(SeriesItem series)
{
    QPointer<SeriesListScreen> self(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(SeriesBlatt::resume(this, series));
    const std::optional<QString> antwort = co_await std::move(warten);
    if (!self || !antwort)
        co_return;
    if (*antwort == SeriesBlatt::kWeiter || *antwort == SeriesBlatt::kFolgen || *antwort == SeriesBlatt::kVonVorn) {
        co_await openDetail(series, *antwort == SeriesBlatt::kWeiter, *antwort == SeriesBlatt::kVonVorn);
        co_return;
    }
    if (*antwort == SeriesBlatt::kMerken) {
        ProfileManager::instance().toggleGemerkt(kSerienScreenBereich, series.seriesId());
    } else {
        QCoro::Task<> loeschen =
            ProfileManager::instance().clearSeriesResume(series.seriesId(), series.title(), series.year());
        co_await std::move(loeschen);
        if (!self)
            co_return;
    }
    m_state->invalidateView();
    aufbauen();
}

} // namespace tolvek
