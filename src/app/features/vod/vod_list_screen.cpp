#include "features/vod/vod_list_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/category_order_store.h"
#include "core/metadata/new_items_tracker.h"
#include "core/metadata/release_date_worker.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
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
#include "features/vod/vod_detail_screen.h"
#include "features/vod/vod_film_blaetter.h"
#include "features/vod/vod_film_grid.h"
#include "features/vod/vod_film_model.h"
#include "features/vod/vod_source_list.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

const QString kBereich = QStringLiteral("vod");
constexpr int kSpalteBreite = 230;
constexpr int kKleinerRing = 12;

std::optional<L> katalog(const QWidget *widget)
{
    return L::tryOf(widget);
}

QPushButton *leistenKnopf(const QString &name, MaterialSymbol symbol, QWidget *parent)
{
    auto *knopf = new QPushButton(parent);
    knopf->setObjectName(name);
    knopf->setIcon(materialIcon(symbol, AppAccent::textColor()));
    knopf->setFlat(true);
    knopf->setProperty(kFocusRingProperty, true);
    return knopf;
}

QWidget *kleinerRing(QWidget *parent)
{
    auto *ring = new LadeRing(parent, 2);
    ring->setFixedSize(kKleinerRing, kKleinerRing);
    return ring;
}

} // namespace

VodListScreen::VodListScreen(QWidget *parent) : VodListScreen({}, Scheduler::system(), Clock::system(), parent) {}

VodListScreen::VodListScreen(VodQuelle quelle, Scheduler &scheduler, Clock &clock, QWidget *parent)
    : QWidget(parent), m_state(new VodListState(std::move(quelle), {&clock, &scheduler}, this)),
      m_tv(AppSettings::instance().tvMode)
{
    setObjectName(QStringLiteral("vod-screen"));
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);

    // The toolbar: the title, grid or list, the sort menu and the reload.
    auto *leiste = new QWidget(this);
    auto *leistenZeile = new QHBoxLayout(leiste);
    leistenZeile->setContentsMargins(16, 8, 8, 8);
    if (!m_tv) {
        m_menue = leistenKnopf(QStringLiteral("vod-menue"), MaterialSymbol::list, leiste);
        leistenZeile->addWidget(new FocusRing(m_menue, leiste));
    }
    m_titel = new TextLabel(leiste);
    m_titel->setFont(textFont(TextStyle::title, font()));
    leistenZeile->addWidget(m_titel, 1);
    m_ansicht = leistenKnopf(QStringLiteral("vod-ansicht"), MaterialSymbol::apps, leiste);
    connect(m_ansicht, &QPushButton::clicked, m_state, [this] { m_state->setGrid(!m_state->grid()); });
    leistenZeile->addWidget(new FocusRing(m_ansicht, leiste));
    m_sortKnopf = new QToolButton(leiste);
    m_sortKnopf->setObjectName(QStringLiteral("vod-sort-knopf"));
    m_sortKnopf->setIcon(materialIcon(MaterialSymbol::filterAlt, AppAccent::textColor()));
    m_sortKnopf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sortKnopf->setAutoRaise(true);
    m_sortMenue = new OkMenue(m_sortKnopf);
    m_sortMenue->setObjectName(QStringLiteral("vod-sort-menue"));
    for (int i = 0; i < VodSortLabel::kCount; ++i) {
        QAction *wahl = m_sortMenue->addAction(QString());
        wahl->setCheckable(true);
        connect(wahl, &QAction::triggered, m_state, [state = m_state, i] { state->setSort(VodSort(i)); });
    }
    connect(m_sortKnopf, &QToolButton::clicked, this, &VodListScreen::sortMenueOeffnen);
    m_sort = new SortKnoten(
        QStringLiteral("vod-sort"), m_sortKnopf, [this] { sortMenueOeffnen(); },
        [this] {
            const FocusNode suche(m_suche->focusStop());
            if (!suche.canFocus())
                return false;
            suche.requestFocus();
            return true;
        },
        leiste);
    leistenZeile->addWidget(new FocusRing(m_sort, leiste));
    m_reload = leistenKnopf(QStringLiteral("vod-reload"), MaterialSymbol::refresh, leiste);
    connect(m_reload, &QPushButton::clicked, m_state, &VodListState::reload);
    leistenZeile->addWidget(new FocusRing(m_reload, leiste));
    spalte->addWidget(leiste);

    // The body: a progress ring, the error view, or the loaded page.
    m_koerper = new QStackedWidget;
    spalte->addWidget(new TvReachTopBar(kBereich, m_koerper, this), 1);
    m_laedt = new QWidget(m_koerper);
    auto *ringMitte = new QVBoxLayout(m_laedt);
    ringMitte->addWidget(new LadeRing(m_laedt), 0, Qt::AlignCenter);
    m_koerper->addWidget(m_laedt);

    m_seite = new QWidget(m_koerper);
    auto *seitenZeile = new QHBoxLayout(m_seite);
    seitenZeile->setContentsMargins(0, 0, 0, 0);
    seitenZeile->setSpacing(0);
    CategorySidebarInputs leer;
    leer.area = kBereich;
    m_sidebar = new CategorySidebar(std::move(leer), m_seite, &scheduler, &clock);
    if (m_tv) {
        m_sidebar->setFixedWidth(kSpalteBreite);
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
    m_suche->focusStop()->setObjectName(QStringLiteral("vod-suche"));
    m_suche->editor()->setClearButtonEnabled(true);
    m_suche->editor()->addAction(materialIcon(MaterialSymbol::search, AppAccent::textColor()),
                                 QLineEdit::LeadingPosition);
    connect(m_suche->editor(), &QLineEdit::textChanged, m_state, &VodListState::setSearch);
    inhaltLayout->addWidget(m_suche);

    m_zaehler = new TextLabel(inhaltSpalte);
    m_zaehler->setObjectName(QStringLiteral("vod-anzahl"));
    m_zaehler->setFont(textFont(TextStyle::caption, font()));
    inhaltLayout->addWidget(m_zaehler);

    m_sammler = new QWidget(inhaltSpalte);
    auto *sammlerZeile = new QHBoxLayout(m_sammler);
    sammlerZeile->setContentsMargins(0, 0, 0, 0);
    sammlerZeile->addWidget(kleinerRing(m_sammler));
    m_sammlerText = new TextLabel(m_sammler);
    m_sammlerText->setObjectName(QStringLiteral("vod-sammler"));
    m_sammlerText->setFont(textFont(TextStyle::caption, font()));
    sammlerZeile->addWidget(m_sammlerText, 1);
    inhaltLayout->addWidget(m_sammler);

    m_kategorie = new QWidget(inhaltSpalte);
    auto *kategorieZeile = new QHBoxLayout(m_kategorie);
    kategorieZeile->setContentsMargins(0, 0, 0, 0);
    m_kategorieRing = kleinerRing(m_kategorie);
    kategorieZeile->addWidget(m_kategorieRing);
    m_kategorieSymbol = new QLabel(m_kategorie);
    m_kategorieSymbol->setPixmap(
        materialPixmap(MaterialSymbol::errorOutline, 16, QColor(0xEF, 0x53, 0x50), devicePixelRatioF()));
    kategorieZeile->addWidget(m_kategorieSymbol);
    m_kategorieText = new TextLabel(m_kategorie);
    m_kategorieText->setObjectName(QStringLiteral("vod-kategorie-zeile"));
    m_kategorieText->setTextFormat(Qt::PlainText);
    m_kategorieText->setFont(textFont(TextStyle::caption, font()));
    kategorieZeile->addWidget(m_kategorieText, 1);
    m_kategorieRetry = new QPushButton(m_kategorie);
    m_kategorieRetry->setObjectName(QStringLiteral("vod-kategorie-retry"));
    m_kategorieRetry->setFlat(true);
    connect(m_kategorieRetry, &QPushButton::clicked, m_state, &VodListState::retry);
    kategorieZeile->addWidget(new FocusRing(m_kategorieRetry, m_kategorie));
    inhaltLayout->addWidget(m_kategorie);

    m_inhalt = new QStackedWidget(inhaltSpalte);
    m_grid = new VodFilmGrid;
    m_inhalt->addWidget(new TvContentArea(kBereich, m_grid, m_inhalt, [state = QPointer<VodListState>(m_state)] {
        if (state)
            state->restNachladen();
    }));
    m_meldung = new TextLabel(m_inhalt);
    m_meldung->setObjectName(QStringLiteral("vod-meldung"));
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

    connect(m_grid, &VodFilmGrid::gewaehlt, this, &VodListScreen::tapItem);
    connect(m_grid, &VodFilmGrid::menue, this, &VodListScreen::itemMenu);
    connect(m_grid, &VodFilmGrid::gescrollt, m_state, &VodListState::onContentScroll);
    connect(m_state, &VodListState::geaendert, this, &VodListScreen::aufbauen);
    connect(m_state, &VodListState::nachOben, m_grid, &QAbstractItemView::scrollToTop);
    connect(&ReleaseDateWorker::instance().progress(), &ObservableSignal::changed, this,
            &VodListScreen::sammlerZeileSetzen);

    TvFocusRegistry::registerAppBar(kBereich, m_sort);
    TvFocusRegistry::registerSearch(kBereich, m_suche->focusStop());
    texteSetzen();
    aufbauen();
    m_state->start();
}

VodListScreen::~VodListScreen()
{
    // Only this screen's own entries: a newer screen of the area may have registered its own meanwhile.
    TvFocusRegistry::unregisterAppBar(kBereich, m_sort);
    TvFocusRegistry::unregisterSearch(kBereich, m_suche->focusStop());
    disconnect(m_state, nullptr, this, nullptr);
}

void VodListScreen::keyPressEvent(QKeyEvent *event)
{
    // Down from the search field enters the films, as up from their first row reaches the field.
    QWidget *fokus = QApplication::focusWidget();
    if (event->key() == Qt::Key_Down && !event->isAutoRepeat() && fokus && m_suche->isAncestorOf(fokus) &&
        TvFocusRegistry::enterContentArea(kBereich)) {
        event->accept();
        return;
    }
    event->ignore();
}

void VodListScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) {
        texteSetzen();
        aufbauen();
    }
}

void VodListScreen::texteSetzen()
{
    const std::optional<L> texte = katalog(this);
    if (!texte)
        return;
    m_titel->setText(texte->vsVodTitle());
    m_sortKnopf->setToolTip(texte->vsSort());
    m_reload->setToolTip(texte->liveReload());
    m_suche->editor()->setPlaceholderText(texte->vsSearchTitleHint());
    m_kategorieRetry->setText(texte->actionRetry());
}

void VodListScreen::aufbauen()
{
    const std::optional<L> texte = katalog(this);
    const bool grid = m_state->grid();
    m_ansicht->setIcon(materialIcon(grid ? MaterialSymbol::list : MaterialSymbol::apps, AppAccent::textColor()));
    const QList<QAction *> wahlen = m_sortMenue->actions();
    for (int i = 0; i < wahlen.size(); ++i) {
        wahlen[i]->setText(VodSortLabel::label(VodSort(i)));
        wahlen[i]->setChecked(VodSort(i) == m_state->sort());
    }
    m_sortKnopf->setText(VodSortLabel::label(m_state->sort()));
    if (texte)
        m_ansicht->setToolTip(grid ? texte->vsListView() : texte->vsGridView());
    spalteSetzen();
    switch (m_state->stand()) {
    case VodListState::Stand::laedt:
        m_koerper->setCurrentWidget(m_laedt);
        return;
    case VodListState::Stand::fehler:
        if (m_fehler)
            m_fehler->deleteLater();
        m_fehler = new LoadError(
            m_state->fehler(),
            [state = QPointer<VodListState>(m_state)] {
                if (state)
                    state->reload();
            },
            m_koerper);
        m_koerper->addWidget(m_fehler);
        m_koerper->setCurrentWidget(m_fehler);
        return;
    case VodListState::Stand::geladen:
        break;
    }
    if (m_fehler)
        m_fehler->deleteLater();
    m_koerper->setCurrentWidget(m_seite);
    zeilenSetzen();
    sammlerZeileSetzen();
    kategorieZeileSetzen();
}

void VodListScreen::spalteSetzen()
{
    VodListState *state = m_state;
    const VodFilterRules::View view = state->view();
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
    in.area = kBereich;
    in.itemCount = state->total();
    if (state->stand() == VodListState::Stand::geladen)
        in.categories = state->categories();
    in.selectedId = view == VodFilterRules::View::category ? state->categoryId() : std::nullopt;
    in.onSelect = [state, drawer](const std::optional<QString> &id) {
        if (drawer)
            drawer->schliessen();
        state->setCategory(id);
    };
    in.neu = {schliessend([state] { state->openNew(); }),
              [] { return std::optional(NewItemsTracker::instance().neuAufDemServer()); },
              view == VodFilterRules::View::newest};
    in.resume = {schliessend([state] { state->openResume(); }),
                 [] { return std::optional(int(ProfileManager::instance().unfinishedMovies().size())); },
                 view == VodFilterRules::View::resume};
    in.gemerkt = {schliessend([state] { state->openGemerkt(); }),
                  [] { return std::optional(int(ProfileManager::instance().gemerkteFor(kBereich).size())); },
                  view == VodFilterRules::View::gemerkt};
    m_sidebar->setInputs(std::move(in));
}

void VodListScreen::zeilenSetzen()
{
    const std::vector<int> &sichtbar = m_state->visibleItems();
    m_grid->setAnsicht(
        {m_state->grid(), m_state->sort(), m_state->view() == VodFilterRules::View::resume, PlakatKachel::decodeBreite()});
    const bool hatteFokus = m_grid->hasFocus();
    const int aktuell = m_grid->currentIndex().row();
    m_grid->films()->setFilms(m_state->items(), sichtbar, m_state->shown());
    if (!m_grid->currentIndex().isValid() && m_grid->films()->rowCount() > 0)
        m_grid->setCurrentIndex(m_grid->films()->index(std::clamp(aktuell, 0, m_grid->films()->rowCount() - 1)));
    const std::optional<L> texte = katalog(this);
    if (!texte)
        return;
    m_zaehler->setText(zaehlerText(*texte));
    if (sichtbar.empty()) {
        // While a category loads or after it failed the category line speaks; an empty list says so only when it is
        // the answer.
        QString text;
        if (!m_state->categoryLoading() && !m_state->categoryError())
            text = m_state->kidsAllowed() ? texte->vsNoFskMovies() : texte->liveNoMatches();
        m_meldung->setText(text);
        m_inhalt->setCurrentWidget(m_meldung);
        if (hatteFokus)
            TvFocusRegistry::fokusZurueck(kBereich);
    } else {
        m_inhalt->setCurrentIndex(0);
    }
}

QString VodListScreen::zaehlerText(const L &l) const
{
    const std::shared_ptr<const VodSourceList> &quelle = m_state->items();
    const int quellAnzahl = quelle ? int(quelle->size()) : 0;
    QString text = l.vsMovieCount(int(m_state->total()), quellAnzahl);
    const VodFilterRules::View view = m_state->view();
    const QSet<QString> versteckt = CategoryOrderStore::instance().hiddenFor(kBereich);
    if (!m_state->categoryId() && view != VodFilterRules::View::newest && view != VodFilterRules::View::resume &&
        !versteckt.isEmpty() && quelle) {
        int anzahl = 0;
        for (int i = 0; i < quellAnzahl; ++i)
            if (versteckt.contains(quelle->categoryId(i)))
                ++anzahl;
        if (anzahl > 0)
            text += QLatin1Char(' ') + l.vsHiddenCategoriesNote(anzahl);
    }
    return text + QStringLiteral(" • ") + VodSortLabel::label(m_state->sort());
}

void VodListScreen::sammlerZeileSetzen()
{
    const std::optional<ReleaseWorkerProgress> &stand = ReleaseDateWorker::instance().progress().value();
    const std::optional<L> texte = katalog(this);
    const bool laeuft = stand && stand->running && texte;
    m_sammler->setVisible(laeuft);
    if (laeuft)
        m_sammlerText->setText(texte->vsWorkerMetadata(stand->done, stand->total));
}

void VodListScreen::kategorieZeileSetzen()
{
    const std::optional<L> texte = katalog(this);
    const std::optional<ProviderError> &fehler = m_state->categoryError();
    const bool laedt = m_state->categoryLoading() && !fehler;
    m_kategorie->setVisible(texte && (laedt || fehler));
    if (!texte)
        return;
    m_kategorieRing->setVisible(laedt);
    m_kategorieSymbol->setVisible(fehler.has_value());
    m_kategorieRetry->parentWidget()->setVisible(fehler.has_value());
    if (fehler) {
        m_kategorieText->setText(texte->shLoadFailedTitle() + QStringLiteral(": ") + fehler->message);
    } else if (laedt) {
        const std::optional<QString> id = m_state->categoryId();
        const QString name =
            id && m_state->view() == VodFilterRules::View::category ? m_state->categoryNames().value(*id) : QString();
        m_kategorieText->setText(name.isEmpty() ? texte->vsLoadingShort() : name);
    }
}

void VodListScreen::sortMenueOeffnen()
{
    m_sortMenue->popup(m_sortKnopf->mapToGlobal(QPoint(0, m_sortKnopf->height())));
}

void VodListScreen::tapItem(int row)
{
    if (row < 0 || row >= m_grid->films()->rowCount())
        return;
    const VodItem film = m_grid->films()->film(row);
    if (m_state->view() == VodFilterRules::View::resume)
        startDetached(resumeMenu(film));
    else
        startDetached(openDetail(film, false));
}

void VodListScreen::itemMenu(int row)
{
    if (row < 0 || row >= m_grid->films()->rowCount())
        return;
    const VodItem film = m_grid->films()->film(row);
    if (m_state->view() == VodFilterRules::View::resume)
        startDetached(resumeMenu(film));
    else
        startDetached(merkenMenu(film));
}

QCoro::Task<> VodListScreen::openDetail(VodItem film, bool autoPlay)
{
    QPointer<VodListScreen> self(this);
    const QModelIndex kachel = m_grid->currentIndex();
    const QString schluessel = kachel.isValid() ? rowKey(kachel) : QString();
    const Navigator::Route route = [film, client = m_state->client(), autoPlay, namen = m_state->categoryNames(),
                                    umgebung = m_detailUmgebung](QWidget *parent) {
        if (umgebung)
            return static_cast<QWidget *>(new VodDetailScreen(film, client, autoPlay, namen, umgebung(), parent));
        return static_cast<QWidget *>(new VodDetailScreen(film, client, autoPlay, namen, parent));
    };
    // The push is made before the await: the compiler destroys temporaries of an await expression twice.
    QCoro::Task<bool> geschlossen = Navigator::instance().pushUndWarten(route);
    co_await std::move(geschlossen);
    if (!self)
        co_return;
    // Back on the tile the page was opened from, while it is still there; else into the films area.
    TvFocusRegistry::fokusZurueck(kBereich, schluessel.isEmpty() ? FocusNode() : FocusNode::row(m_grid, schluessel));
}

QCoro::Task<> VodListScreen::merkenMenu(VodItem film)
{
    QPointer<VodListScreen> self(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(VodFilmBlatt::merken(this, film));
    const std::optional<QString> antwort = co_await std::move(warten);
    if (!self || antwort != VodFilmBlatt::kMerken)
        co_return;
    ProfileManager::instance().toggleGemerkt(kBereich, film.streamId());
    m_state->invalidateView();
    aufbauen();
}

QCoro::Task<> VodListScreen::resumeMenu(VodItem film)
{
    QPointer<VodListScreen> self(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(VodFilmBlatt::resume(this, film));
    const std::optional<QString> antwort = co_await std::move(warten);
    if (!self || !antwort)
        co_return;
    if (*antwort == VodFilmBlatt::kWeiter) {
        co_await openDetail(film, true);
        co_return;
    }
    if (*antwort == VodFilmBlatt::kMerken) {
        ProfileManager::instance().toggleGemerkt(kBereich, film.streamId());
    } else {
        QCoro::Task<> loeschen =
            ProfileManager::instance().clearMovieProgress(film.streamId(), film.title(), film.year());
        co_await std::move(loeschen);
        if (!self)
            co_return;
    }
    m_state->invalidateView();
    aufbauen();
    if (*antwort == VodFilmBlatt::kVonVorn)
        co_await openDetail(film, true);
}

} // namespace tolvek
