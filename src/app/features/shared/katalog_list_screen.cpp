#include "features/shared/katalog_list_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/katalog_list_state.h"
#include "features/shared/lade_ring.h"
#include "features/shared/lade_stapel.h"
#include "features/shared/material_symbol.h"
#include "features/shared/ok_menue.h"
#include "features/shared/plakat_raster.h"
#include "features/shared/side_drawer.h"
#include "features/shared/sort_knoten.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_reach_top_bar.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"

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

constexpr int kSpalteBreite = 230;
constexpr int kKleinerRing = 12;

QPushButton *leistenKnopf(const QString &name, MaterialSymbol symbol, QWidget *parent)
{
    auto *knopf = new QPushButton(parent);
    knopf->setObjectName(name);
    knopf->setIcon(materialIcon(symbol, AppAccent::textColor()));
    knopf->setFlat(true);
    knopf->setProperty(kFocusRingProperty, true);
    return knopf;
}

} // namespace

KatalogListScreen::KatalogListScreen(KatalogListState *state, PlakatRaster *raster, KatalogScreenArt art,
                                     Scheduler &scheduler, Clock &clock, QWidget *parent)
    : QWidget(parent), m_state(state), m_art(std::move(art)), m_bereich(state->bereich()),
      m_tv(AppSettings::instance().tvMode), m_raster(raster)
{
    m_state->setParent(this);
    const QString vorsilbe = m_bereich + QLatin1Char('-');
    setObjectName(vorsilbe + QStringLiteral("screen"));
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);

    // The toolbar: the title, grid or list, the sort menu and the reload.
    auto *leiste = new QWidget(this);
    auto *leistenZeile = new QHBoxLayout(leiste);
    leistenZeile->setContentsMargins(16, 8, 8, 8);
    if (!m_tv) {
        m_menue = leistenKnopf(vorsilbe + QStringLiteral("menue"), MaterialSymbol::list, leiste);
        leistenZeile->addWidget(new FocusRing(m_menue, leiste));
    }
    m_titel = new TextLabel(leiste);
    m_titel->setFont(textFont(TextStyle::title, font()));
    leistenZeile->addWidget(m_titel, 1);
    m_ansicht = leistenKnopf(vorsilbe + QStringLiteral("ansicht"), MaterialSymbol::apps, leiste);
    connect(m_ansicht, &QPushButton::clicked, m_state, [this] { m_state->setGrid(!m_state->grid()); });
    leistenZeile->addWidget(new FocusRing(m_ansicht, leiste));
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
        connect(wahl, &QAction::triggered, m_state, [state = m_state, i] { state->setSortNr(i); });
    }
    connect(m_sortKnopf, &QToolButton::clicked, this, &KatalogListScreen::sortMenueOeffnen);
    m_sort = new SortKnoten(
        vorsilbe + QStringLiteral("sort"), m_sortKnopf, [this] { sortMenueOeffnen(); },
        [this] {
            const FocusNode suche(m_suche->focusStop());
            if (!suche.canFocus())
                return false;
            suche.requestFocus();
            return true;
        },
        leiste);
    leistenZeile->addWidget(new FocusRing(m_sort, leiste));
    m_reload = leistenKnopf(vorsilbe + QStringLiteral("reload"), MaterialSymbol::refresh, leiste);
    connect(m_reload, &QPushButton::clicked, m_state, &KatalogListState::reload);
    leistenZeile->addWidget(new FocusRing(m_reload, leiste));
    spalte->addWidget(leiste);

    // The body: a progress ring, the error view, or the loaded page.
    m_koerper = new LadeStapel;
    spalte->addWidget(new TvReachTopBar(m_bereich, m_koerper, this), 1);

    m_seite = new QWidget(m_koerper);
    auto *seitenZeile = new QHBoxLayout(m_seite);
    seitenZeile->setContentsMargins(0, 0, 0, 0);
    seitenZeile->setSpacing(0);
    CategorySidebarInputs leer;
    leer.area = m_bereich;
    m_sidebar = new CategorySidebar(std::move(leer), m_seite, &scheduler, &clock);
    if (m_tv) {
        m_sidebar->setFixedWidth(kSpalteBreite);
        seitenZeile->addWidget(m_sidebar);
        seitenZeile->addWidget(trennLinie(Qt::Vertical, m_seite));
    }

    auto *inhaltSpalte = new QWidget(m_seite);
    m_inhaltLayout = new QVBoxLayout(inhaltSpalte);
    m_inhaltLayout->setContentsMargins(12, 8, 12, 0);
    m_inhaltLayout->setSpacing(6);
    TvTextField::Optionen such;
    such.outlineRadius = 12;
    m_suche = new TvTextField(std::move(such), inhaltSpalte, clock, scheduler);
    m_suche->focusStop()->setObjectName(vorsilbe + QStringLiteral("suche"));
    m_suche->editor()->setClearButtonEnabled(true);
    m_suche->editor()->addAction(materialIcon(MaterialSymbol::search, AppAccent::textColor()),
                                 QLineEdit::LeadingPosition);
    connect(m_suche->editor(), &QLineEdit::textChanged, m_state, &KatalogListState::setSearch);
    m_inhaltLayout->addWidget(m_suche);

    m_zaehler = new TextLabel(inhaltSpalte);
    m_zaehler->setObjectName(vorsilbe + QStringLiteral("anzahl"));
    m_zaehler->setFont(textFont(TextStyle::caption, font()));
    m_inhaltLayout->addWidget(m_zaehler);

    // The status row of a category or view request: loading, or its failure with a retry.
    m_status = new QWidget(inhaltSpalte);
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
    m_inhaltLayout->addWidget(m_status);

    m_inhalt = new QStackedWidget(inhaltSpalte);
    m_inhalt->addWidget(new TvContentArea(m_bereich, m_raster, m_inhalt,
                                          [state = QPointer<KatalogListState>(m_state)] {
                                              if (state)
                                                  state->restNachladen();
                                          }));
    m_meldung = new TextLabel(m_inhalt);
    m_meldung->setObjectName(vorsilbe + QStringLiteral("meldung"));
    m_meldung->setAlignment(Qt::AlignCenter);
    m_meldung->setWordWrap(true);
    m_meldung->setFont(textFont(TextStyle::body, font()));
    m_inhalt->addWidget(m_meldung);
    m_inhaltLayout->addWidget(m_inhalt, 1);
    seitenZeile->addWidget(inhaltSpalte, 1);
    m_koerper->seiteSetzen(m_seite);

    if (!m_tv) {
        m_schublade = new SideDrawer(m_sidebar, this);
        connect(m_menue, &QPushButton::clicked, m_schublade, &SideDrawer::oeffnen);
    }

    connect(m_raster, &PlakatRaster::gewaehlt, this, &KatalogListScreen::tapItem);
    connect(m_raster, &PlakatRaster::menue, this, &KatalogListScreen::itemMenu);
    connect(m_raster, &PlakatRaster::gescrollt, m_state, &KatalogListState::onContentScroll);
    connect(m_state, &KatalogListState::geaendert, this, &KatalogListScreen::aufbauen);
    connect(m_state, &KatalogListState::nachOben, m_raster, &QAbstractItemView::scrollToTop);
}

void KatalogListScreen::anzeigen()
{
    m_angezeigt = true;
    TvFocusRegistry::registerAppBar(m_bereich, m_sort);
    TvFocusRegistry::registerSearch(m_bereich, m_suche->focusStop());
    texteSetzen();
    aufbauen();
    m_state->start();
}

KatalogListScreen::~KatalogListScreen()
{
    // Only this screen's own entries: a newer screen of the area may have registered its own meanwhile.
    TvFocusRegistry::unregisterAppBar(m_bereich, m_sort);
    TvFocusRegistry::unregisterSearch(m_bereich, m_suche->focusStop());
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
    m_inhaltLayout->insertWidget(m_inhaltLayout->indexOf(m_zaehler) + 1, zeile);
}

void KatalogListScreen::keyPressEvent(QKeyEvent *event)
{
    // Down from the search field enters the items, as up from their first row reaches the field.
    QWidget *fokus = QApplication::focusWidget();
    if (event->key() == Qt::Key_Down && !event->isAutoRepeat() && fokus && m_suche->isAncestorOf(fokus) &&
        TvFocusRegistry::enterContentArea(m_bereich)) {
        event->accept();
        return;
    }
    event->ignore();
}

void KatalogListScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (m_angezeigt && (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange)) {
        if (event->type() == QEvent::LanguageChange)
            m_koerper->fehlerNeuBauen(); // in the new language
        texteSetzen();
        aufbauen();
    }
}

void KatalogListScreen::texteSetzen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    m_titel->setText(titelText(*texte));
    m_sortKnopf->setToolTip(texte->vsSort());
    m_reload->setToolTip(texte->liveReload());
    m_suche->editor()->setPlaceholderText(suchHinweis(*texte));
    m_statusRetry->setText(texte->actionRetry());
}

void KatalogListScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    const bool grid = m_state->grid();
    m_ansicht->setIcon(materialIcon(grid ? MaterialSymbol::list : MaterialSymbol::apps, AppAccent::textColor()));
    const QList<QAction *> wahlen = m_sortMenue->actions();
    for (int i = 0; i < wahlen.size(); ++i) {
        wahlen[i]->setText(m_art.sortLabel(i));
        wahlen[i]->setChecked(i == m_state->sortNr());
    }
    m_sortKnopf->setText(m_art.sortLabel(m_state->sortNr()));
    if (texte)
        m_ansicht->setToolTip(grid ? texte->vsListView() : texte->vsGridView());
    spalteSetzen();
    switch (m_state->stand()) {
    case KatalogListState::Stand::laedt:
        m_koerper->laedt();
        return;
    case KatalogListState::Stand::fehler:
        m_koerper->fehler(m_state->fehler(), [state = QPointer<KatalogListState>(m_state)] {
            if (state)
                state->reload();
        });
        return;
    case KatalogListState::Stand::geladen:
        break;
    }
    m_koerper->seite();
    zeilenSetzen();
    eigeneZeilenSetzen();
    statusZeileSetzen();
}

void KatalogListScreen::spalteSetzen()
{
    KatalogListState *state = m_state;
    const KatalogListState::View view = state->view();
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
    in.area = m_bereich;
    in.itemCount = state->total();
    if (state->stand() == KatalogListState::Stand::geladen)
        in.categories = state->categories();
    in.selectedId = view == KatalogListState::View::category ? state->categoryId() : std::nullopt;
    in.onSelect = [state, drawer](const std::optional<QString> &id) {
        if (drawer)
            drawer->schliessen();
        state->setCategory(id);
    };
    const QPointer<KatalogListState> zustand(state);
    in.neu = {schliessend([state] { state->openNew(); }),
              [zustand] { return zustand ? zustand->neuAnzahl() : std::nullopt; },
              view == KatalogListState::View::newest};
    in.resume = {schliessend([state] { state->openResume(); }),
                 [zustand] { return zustand ? std::optional(int(zustand->fortsetzZeiten().size())) : std::nullopt; },
                 view == KatalogListState::View::resume};
    in.gemerkt = {schliessend([state] { state->openGemerkt(); }),
                  [bereich = m_bereich] {
                      return std::optional(int(ProfileManager::instance().gemerkteFor(bereich).size()));
                  },
                  view == KatalogListState::View::gemerkt};
    m_sidebar->setInputs(std::move(in));
}

void KatalogListScreen::zeilenSetzen()
{
    const std::vector<int> &sichtbar = m_state->visibleItems();
    const bool hatteFokus = m_raster->hasFocus();
    const int aktuell = m_raster->currentIndex().row();
    rasterFuellen(sichtbar);
    const QAbstractItemModel *modell = m_raster->model();
    if (!m_raster->currentIndex().isValid() && modell->rowCount() > 0)
        m_raster->setCurrentIndex(modell->index(std::clamp(aktuell, 0, modell->rowCount() - 1), 0));
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    m_zaehler->setText(zaehlerText(*texte));
    if (sichtbar.empty()) {
        // While a request or a filter runs or after a request failed the status row speaks; an empty list says so
        // only when it is the answer.
        QString text;
        if (!m_state->categoryLoading() && !m_state->categoryError() && !m_state->filtert())
            text = m_state->kidsAllowed() ? keineFreigabeText(*texte) : texte->liveNoMatches();
        m_meldung->setText(text);
        m_inhalt->setCurrentWidget(m_meldung);
        if (hatteFokus)
            TvFocusRegistry::fokusZurueck(m_bereich);
    } else {
        m_inhalt->setCurrentIndex(0);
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
    const bool laedt = (m_state->categoryLoading() || m_state->filtert()) && !fehler;
    m_status->setVisible(texte && (laedt || fehler));
    if (!texte)
        return;
    m_statusRing->setVisible(laedt);
    m_statusSymbol->setVisible(fehler.has_value());
    m_statusRetry->parentWidget()->setVisible(fehler.has_value());
    if (fehler)
        m_statusText->setText(texte->shLoadFailedTitle() + QStringLiteral(": ") + fehler->message);
    else if (laedt)
        m_statusText->setText(ladeText(*texte));
}

void KatalogListScreen::sortMenueOeffnen()
{
    m_sortMenue->popup(m_sortKnopf->mapToGlobal(QPoint(0, m_sortKnopf->height())));
}

void KatalogListScreen::tapItem(int row)
{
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
    m_state->invalidateView();
    aufbauen();
}

QCoro::Task<> KatalogListScreen::seiteOeffnen(Navigator::Route route)
{
    QPointer<KatalogListScreen> self(this);
    const QModelIndex kachel = m_raster->currentIndex();
    const QString schluessel = kachel.isValid() ? rowKey(kachel) : QString();
    // The push is made before the await: the compiler destroys temporaries of an await expression twice.
    QCoro::Task<bool> geschlossen = Navigator::instance().pushUndWarten(std::move(route));
    co_await std::move(geschlossen);
    if (!self)
        co_return;
    // Back on the tile the page was opened from, while it is still there; else into the list's area.
    TvFocusRegistry::fokusZurueck(m_bereich, schluessel.isEmpty() ? FocusNode() : FocusNode::row(m_raster, schluessel));
}

QCoro::Task<> KatalogListScreen::merkenFragen(AntwortDialog *blatt, QString merken, qint64 id)
{
    QPointer<KatalogListScreen> self(this);
    QCoro::Task<std::optional<QString>> warten = AntwortDialog::oeffneUndWarte(blatt);
    const std::optional<QString> antwort = co_await std::move(warten);
    if (!self || antwort != merken)
        co_return;
    ProfileManager::instance().toggleGemerkt(m_bereich, id);
    nachAenderung();
}

} // namespace tolvek
