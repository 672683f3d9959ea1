/*
 * Shows the active profile's stations with a group filter, a sort order and a toolbar, and leads
 * to the add page, the player page and the station check. What is visible is derived: actions
 * change a store or one of m_gruppe and m_sortierung, and aufbauen() reads them again and refills
 * column and list. The widgets are built once, while texteSetzen() supplies fixed texts and
 * repeats that on a language change. The first show loads the stations, and only then may the
 * empty view take the focus. Work that waits runs in coroutines that check a QPointer before they
 * touch the screen again.
 */
#include "features/radio/radio_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/radio/my_radio_stations.h"
#include "core/radio/radio_favoriten.h"
#include "core/radio/radio_upkeep.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/radio/radio_add_screen.h"
#include "features/shared/seiten_leiste.h"
#include "features/radio/radio_station_list.h"
#include "features/radio/radio_station_model.h"
#include "features/radio/radio_symbole.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/material_symbol.h"
#include "features/shared/ok_menue.h"
#include "features/shared/side_drawer.h"
#include "features/shared/text_label.h"
#include "features/shared/trenn_linie.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_reach_top_bar.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"

#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// The area key given to the sidebar, the content area, the top bar wrapper and the focus registry.
// It has to be the same everywhere, or a focus move by area would not find its target.
const QString kRadioBereich = QStringLiteral("radio");
// The answer the dialog's main button returns; pruefenFragen() compares against it.
const QString kPruefen = QStringLiteral("pruefen");
constexpr int kRadioSpalteBreite = 230;
constexpr qint64 kPruefHinweisMs = 3000;
constexpr int kLeerSymbol = 96;
constexpr int kLeerBreite = 560;

// Duplicate ids collapse and the order is lost, so this suits only marks looked up by id, not
// rows.
QSet<QString> alsMenge(const QStringList &ids)
{
    return QSet<QString>(ids.cbegin(), ids.cend());
}

} // namespace

RadioScreen::RadioScreen(QWidget *parent) : RadioScreen(Scheduler::system(), Clock::system(), parent) {}

// m_tv is read once and fixes the layout for the life of the screen. The divider is made only in
// television mode, the menu button and the drawer only in pointer mode, so later code must check
// the mode or the pointer before using them.
RadioScreen::RadioScreen(Scheduler &scheduler, Clock &clock, QWidget *parent, RadioSpielerFabrik spieler)
    : QWidget(parent), m_scheduler(scheduler), m_clock(clock), m_spieler(std::move(spieler)),
      m_tv(AppSettings::instance().tvMode)
{
    setObjectName(QStringLiteral("radio-screen"));
    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);

    // The toolbar: the drawer's button (pointer mode), the title, add, sorting and the check.
    const SeitenLeiste leiste = seitenLeiste(this, kRadioBereich, false);
    m_leiste = leiste.leiste;
    m_titel = leiste.titel;
    if (!m_tv) {
        m_menue = new QPushButton(leiste.leiste);
        m_menue->setObjectName(QStringLiteral("radio-menue"));
        m_menue->setIcon(materialIcon(MaterialSymbol::list, AppAccent::textColor()));
        m_menue->setFlat(true);
        m_menue->setProperty(kFocusRingProperty, true);
        // Index 0 puts the button ahead of the title already in the bar. The cast relies on the
        // bar's layout being a QHBoxLayout.
        static_cast<QHBoxLayout *>(leiste.leiste->layout())->insertWidget(0, new FocusRing(m_menue, leiste.leiste));
    }
    m_hinzufuegen = leistenKnopf(leiste, QStringLiteral("radio-appbar"), kSymbolAdd);
    connect(m_hinzufuegen, &QPushButton::clicked, this, [this] { startDetached(hinzufuegenOeffnen()); });
    m_sortieren = leistenKnopf(leiste, QStringLiteral("radio-sortieren"), kSymbolSort);
    m_sortMenue = new OkMenue(this);
    m_sortMenue->setObjectName(QStringLiteral("radio-sortier-menue"));
    // An action group is exclusive by default, so choosing one entry unchecks the others.
    auto *gruppe = new QActionGroup(m_sortMenue);
    for (const RadioSortierung sortierung :
         {RadioSortierung::eigene, RadioSortierung::alpha, RadioSortierung::qualitaet}) {
        QAction *eintrag = m_sortMenue->addAction(QString());
        // The object name is the key by which texteSetzen() finds the entry's text; the action is
        // created without one.
        eintrag->setObjectName(radioSortierungsName(sortierung));
        eintrag->setCheckable(true);
        eintrag->setChecked(sortierung == m_sortierung);
        gruppe->addAction(eintrag);
        // triggered() comes from the user's choice and not from the setChecked() above, so
        // building the menu causes no rebuild.
        connect(eintrag, &QAction::triggered, this, [this, sortierung] { setSortierung(sortierung); });
    }
    // popup() rather than the button's own menu handling, which runs a nested event loop until the menu closes.
    connect(m_sortieren, &QPushButton::clicked, m_sortMenue,
            [this] { m_sortMenue->popup(m_sortieren->mapToGlobal(QPoint(0, m_sortieren->height()))); });
    m_pruefen = leistenKnopf(leiste, QStringLiteral("radio-pruefen"), MaterialSymbol::shield);
    connect(m_pruefen, &QPushButton::clicked, this, [this] { startDetached(pruefenFragen()); });
    spalte->addWidget(leiste.leiste);

    // The body: the group column (beside the content on a television) and the list or the empty view.
    auto *koerper = new QWidget(this);
    auto *zeile = new QHBoxLayout(koerper);
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->setSpacing(0);
    // Only the area is known here; aufbauen() sends the full inputs with groups, label and
    // selection.
    CategorySidebarInputs eingaben;
    eingaben.area = kRadioBereich;
    m_spalte = new CategorySidebar(std::move(eingaben), koerper, &scheduler, &clock);
    if (m_tv) {
        m_spalte->setFixedWidth(kRadioSpalteBreite);
        zeile->addWidget(m_spalte);
        m_trenner = trennLinie(Qt::Vertical, koerper);
        zeile->addWidget(m_trenner);
    }

    m_stapel = new QStackedWidget(koerper);
    m_liste = new RadioStationList(RadioStationList::Art::eigene, m_stapel);
    auto *wrap = new FocusWrap(m_liste, nullptr, clock);
    wrap->setScrollArea(m_liste);
    wrap->setLeaveUpwards(true);
    wrap->setRightEdge([liste = m_liste] { liste->rechterRand(); });
    auto *listenRand = new QWidget(m_stapel);
    auto *listenLage = new QVBoxLayout(listenRand);
    listenLage->setContentsMargins(8, 8, 8, 0);
    listenLage->addWidget(wrap);
    // Added first and therefore index 0, which aufbauen() uses to show the list. Adding a page
    // ahead of it would break that.
    m_stapel->addWidget(listenRand);
    connect(m_liste, &RadioStationList::gewaehlt, this, [this](int row) { startDetached(abspielen(row)); });
    // The row counts within the filtered and sorted rows on screen, so it is looked up in the
    // list's model and not in the stored stations. The constructor connects no signal for
    // favourites, hence the direct rebuild after the toggle.
    connect(m_liste, &RadioStationList::sternGedrueckt, this, [this](int row) {
        const QList<RadioStation> &stations = m_liste->stations()->stations();
        if (row < 0 || row >= stations.size())
            return;
        ProfileManager::instance().toggleRadioFavorite(stations[row].stationuuid);
        aufbauen();
    });
    // No rebuild is needed here: the removal runs detached, and the change comes back through the
    // revision signal connected below.
    connect(m_liste, &RadioStationList::entfernenGedrueckt, this, [this](int row) {
        const QList<RadioStation> &stations = m_liste->stations()->stations();
        if (row < 0 || row >= stations.size())
            return;
        startDetached(
            MyRadioStations::instance().entfernen(ProfileManager::instance().activeId(), stations[row].stationuuid));
    });

    // The empty view: what the list is for, and the way to the add page.
    m_leer = new QWidget(m_stapel);
    m_leer->setObjectName(QStringLiteral("radio-leer"));
    auto *leerInnen = new QWidget(m_leer);
    auto *leerSpalte = new QVBoxLayout(leerInnen);
    leerSpalte->setSpacing(12);
    leerSpalte->addStretch(1);
    auto *symbol = new QLabel(leerInnen);
    symbol->setObjectName(QStringLiteral("radio-leer-symbol"));
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(materialPixmap(MaterialSymbol::radio, kLeerSymbol, AppAccent::textColor(), devicePixelRatioF()));
    leerSpalte->addWidget(symbol);
    // Made without text; texteSetzen() finds this label and the next by object name, so the names
    // must stay equal in both places.
    leerSpalte->addWidget(
        textLabel({}, QStringLiteral("radio-leer-titel"), TextStyle::title, leerInnen, Qt::AlignCenter));
    leerSpalte->addWidget(
        textLabel({}, QStringLiteral("radio-leer-text"), TextStyle::body, leerInnen, Qt::AlignCenter));
    m_leerHinzufuegen = new QPushButton(leerInnen);
    m_leerHinzufuegen->setObjectName(QStringLiteral("radio-leer-hinzufuegen"));
    m_leerHinzufuegen->setProperty(kFilledProperty, true);
    m_leerHinzufuegen->setIcon(
        materialIcon(kSymbolAdd, AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary()));
    connect(m_leerHinzufuegen, &QPushButton::clicked, this, [this] { startDetached(hinzufuegenOeffnen()); });
    leerSpalte->addWidget(m_leerHinzufuegen, 0, Qt::AlignHCenter);
    leerSpalte->addStretch(1);
    // Side by side with stretches: the column gets the page's height, so its wrapped texts are never cut.
    auto *leerLage = new QHBoxLayout(m_leer);
    leerLage->addStretch(1);
    leerInnen->setFixedWidth(kLeerBreite);
    leerLage->addWidget(leerInnen);
    leerLage->addStretch(1);
    m_stapel->addWidget(m_leer);
    zeile->addWidget(new TvContentArea(kRadioBereich, m_stapel, koerper), 1);
    spalte->addWidget(new TvReachTopBar(kRadioBereich, koerper, this), 1);

    // In pointer mode the column was given no place in the row above; the drawer takes it instead.
    if (!m_tv) {
        // The drawer lies over the whole screen, toolbar included.
        m_schublade = new SideDrawer(m_spalte, this);
        connect(m_menue, &QPushButton::clicked, m_schublade, &SideDrawer::oeffnen);
    }

    // The stored list and the result of the check both change what the rows show, so either one
    // leads to a full rebuild.
    connect(&MyRadioStations::instance().revision, &ObservableSignal::changed, this, &RadioScreen::aufbauen);
    connect(&RadioUpkeep::instance().befund, &ObservableSignal::changed, this, &RadioScreen::aufbauen);
    TvFocusRegistry::registerAppBar(kRadioBereich, m_hinzufuegen);
    // Both calls return without effect while no texts can be reached from this widget; a
    // LanguageChange event runs the pair again.
    texteSetzen();
    aufbauen();
}

RadioScreen::~RadioScreen()
{
    // Only this screen's own entry: a newer screen of the area may have registered its own meanwhile.
    TvFocusRegistry::unregisterAppBar(kRadioBereich, m_hinzufuegen);
}

// Show events repeat whenever the screen reappears; m_gezeigt limits loading and the takeover of
// favourites to the first.
void RadioScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_gezeigt)
        return;
    m_gezeigt = true;
    startDetached(erstesZeigen());
}

void RadioScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        texteSetzen();
        // The column's label for all stations holds a translated count and is set in aufbauen(),
        // so new fixed texts alone would leave it in the old language.
        aufbauen();
    }
}

// Loads, shows, takes over the favourites and shows again. Each wait can outlast the screen, so
// `self` is tested before every step that uses a member.
QCoro::Task<> RadioScreen::erstesZeigen()
{
    QPointer<RadioScreen> self(this);
    QCoro::Task<> loading = MyRadioStations::instance().init();
    co_await std::move(loading);
    if (!self)
        co_return;
    // Must be set before the rebuild: only with it may an empty list move the focus to the add
    // button. Until then an empty list may just mean that nothing has been read yet.
    m_geladen = true;
    aufbauen();
    // Once per screen: the stars of older versions become stations of a profile that has none.
    QCoro::Task<int> migrating = radioFavoritenUebernehmen();
    co_await std::move(migrating);
    if (!self)
        co_return;
    aufbauen();
}

// Receives keys that the focused child left unhandled. It acts only while the focus is inside the
// toolbar and passes all others on to the parent.
void RadioScreen::keyPressEvent(QKeyEvent *event)
{
    // The toolbar's arrows: along the row, and down into the groups or the list.
    QWidget *fokus = QApplication::focusWidget();
    if (!fokus || !m_leiste->isAncestorOf(fokus)) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Down:
        // The content area comes first; the group column is tried only when the content area takes
        // no focus.
        if (!TvFocusRegistry::enterContentArea(kRadioBereich))
            TvFocusRegistry::enterCategory(kRadioBereich);
        break;
    case Qt::Key_Left:
        moveFocusDirectional(m_leiste, FocusDirection::left);
        break;
    case Qt::Key_Right:
        moveFocusDirectional(m_leiste, FocusDirection::right);
        break;
    // Up moves nothing but is still accepted below, so it ends here and does not reach the parent.
    case Qt::Key_Up:
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

// The sort entries are told apart by the keys from radioSortierungsName(). The last branch takes
// every other key as quality, so a further sort mode needs its own branch here.
void RadioScreen::texteSetzen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const L &l = *texte;
    m_titel->setText(l.radioTitle());
    m_hinzufuegen->setToolTip(l.radioAddStation());
    m_sortieren->setToolTip(l.vsSort());
    m_pruefen->setToolTip(l.radioCheckStations());
    for (QAction *eintrag : m_sortMenue->actions()) {
        if (eintrag->objectName() == u"eigene")
            eintrag->setText(l.radioSortOwn());
        else if (eintrag->objectName() == u"alpha")
            eintrag->setText(l.radioSortAlpha());
        else
            eintrag->setText(l.radioSortQuality());
    }
    m_leer->findChild<QLabel *>(QStringLiteral("radio-leer-titel"))->setText(l.radioEmptyTitle());
    m_leer->findChild<QLabel *>(QStringLiteral("radio-leer-text"))->setText(l.radioEmptyBody());
    m_leerHinzufuegen->setText(l.radioAddStation());
}

// The order is kept in this member alone and written to no store here. The rebuild applies it to
// the rows.
void RadioScreen::setSortierung(RadioSortierung sortierung)
{
    m_sortierung = sortierung;
    aufbauen();
}

// Brings the whole screen in line with the stores, the group and the order. It is called after
// every kind of change and may run repeatedly; without texts it leaves everything as it stands.
void RadioScreen::aufbauen()
{
    const std::optional<L> texte = L::tryOf(this);
    if (!texte)
        return;
    const QString profil = ProfileManager::instance().activeId();
    MyRadioStations &eigene = MyRadioStations::instance();
    const QList<RadioStation> stations = eigene.fuerProfil(profil);
    const QStringList gruppen = eigene.gruppenFuerProfil(profil);
    // The chosen group can vanish, for instance when its last station is removed or the profile
    // changes. Falling back to all stations avoids a filter that matches no row and has no entry
    // in the column.
    if (m_gruppe != kRadioAlle && !gruppen.contains(m_gruppe))
        m_gruppe = kRadioAlle;

    // The group column, only with two groups or more.
    const bool mitSpalte = gruppen.size() >= 2;
    CategorySidebarInputs eingaben;
    eingaben.area = kRadioBereich;
    eingaben.allLabel = texte->radioAllWithCount(int(stations.size()));
    // The name serves as id and label alike, so the id handed to onSelect can go straight into
    // m_gruppe and from there to radioZeilen().
    for (const QString &name : gruppen)
        eingaben.categories.append(VodCategory{name, name});
    // "All" is sent as no selection, and onSelect turns a missing id back into kRadioAlle, so the
    // "__alle__" key itself never reaches the column.
    if (m_gruppe != kRadioAlle)
        eingaben.selectedId = m_gruppe;
    eingaben.onSelect = [this](const std::optional<QString> &id) {
        m_gruppe = id.value_or(kRadioAlle);
        // Without a drawer, as in television mode, the pointer test skips this. An open drawer is
        // closed before the rebuild refreshes the column inside it.
        if (m_schublade && m_schublade->isOpen())
            m_schublade->schliessen();
        aufbauen();
    };
    m_spalte->setInputs(std::move(eingaben));
    if (m_tv) {
        m_spalte->setVisible(mitSpalte);
        m_trenner->setVisible(mitSpalte);
    } else {
        // Hides the wrapper around the button, not just the button, so that no empty frame keeps
        // its place in the toolbar. The check button below is handled the same way.
        m_menue->parentWidget()->setVisible(mitSpalte);
    }
    m_pruefen->parentWidget()->setVisible(!stations.isEmpty());

    if (stations.isEmpty()) {
        m_stapel->setCurrentWidget(m_leer);
        // The empty view's button takes the focus each time the view appears once the lists are read.
        if (m_geladen && !m_leerFokussiert) {
            m_leerFokussiert = true;
            const QPointer<QPushButton> knopf(m_leerHinzufuegen);
            // The view may have changed by the time this runs, so the button must still exist and
            // be visible.
            afterFrame(this, [knopf] {
                if (knopf && knopf->isVisible())
                    knopf->setFocus(Qt::OtherFocusReason);
            });
        }
        return;
    }
    m_leerFokussiert = false;
    // The same row stays current across a rebuild, and the focus stays in the list.
    const QString aktuell =
        m_liste->currentIndex().isValid() ? m_liste->currentIndex().data(kRowKeyRole).toString() : QString();
    // Noted before setZeilen() replaces the rows, since the view may lose its current row or its
    // focus through that.
    const bool listeHatFokus = m_liste->hasFocus();
    const RadioBefund &befund = RadioUpkeep::instance().befund.value();
    // The group filter and the order are applied here, while the marks for dead stations and
    // favourites go along as sets of ids.
    m_liste->stations()->setZeilen(radioZeilen(stations, m_gruppe, m_sortierung), alsMenge(befund.tot),
                                   alsMenge(ProfileManager::instance().radioFavorites()), {});
    const QList<RadioStation> &zeilen = m_liste->stations()->stations();
    // Searches by station id because the row number does not survive a new order: a station at row
    // 4 of the stored order may be at row 0 by name. If the station is gone or filtered out, no
    // row is set here.
    for (int i = 0; i < zeilen.size(); ++i)
        if (zeilen[i].stationuuid == aktuell)
            m_liste->setCurrentIndex(m_liste->stations()->index(i));
    if (listeHatFokus && !m_liste->hasFocus())
        m_liste->setFocus(Qt::OtherFocusReason);
    m_stapel->setCurrentIndex(0);
}

QCoro::Task<> RadioScreen::hinzufuegenOeffnen()
{
    QPointer<RadioScreen> self(this);
    Scheduler *scheduler = &m_scheduler;
    Clock *clock = &m_clock;
    // Captures the scheduler and the clock but not `this`, so building the page does not depend on
    // this screen still existing. Both objects have to outlive the pages made from them.
    const Navigator::Route route = [scheduler, clock](QWidget *parent) {
        return static_cast<QWidget *>(new RadioAddScreen(*scheduler, *clock, parent));
    };
    // The push is made before the await: the compiler destroys temporaries of an await expression twice.
    QCoro::Task<bool> geschlossen = Navigator::instance().pushUndWarten(route);
    co_await std::move(geschlossen);
    if (!self)
        co_return;
    // The add page may have changed the list; the rebuild comes before the focus, so the focus
    // goes into the current rows.
    aufbauen();
    fokusZurueck();
}

QCoro::Task<> RadioScreen::abspielen(int row)
{
    // A copy of the rows as shown. Previous and next on the player page thus follow the filter and
    // order seen here, and a later rebuild of this list does not shift them. A row outside the
    // list opens nothing.
    const QList<RadioStation> zeilen = m_liste->stations()->stations();
    if (row < 0 || row >= zeilen.size())
        co_return;
    QPointer<RadioScreen> self(this);
    const Navigator::Route route = [zeilen, row, spieler = m_spieler](QWidget *parent) {
        return static_cast<QWidget *>(new RadioPlayerScreen(zeilen, row, parent, spieler));
    };
    QCoro::Task<bool> geschlossen = Navigator::instance().pushUndWarten(route);
    co_await std::move(geschlossen);
    if (!self)
        co_return;
    fokusZurueck();
}

// Only television mode needs this. After the next frame the content area is tried first; if it
// takes no focus, the navigation rail is shown and focused, provided a hook is registered for it.
void RadioScreen::fokusZurueck()
{
    if (!m_tv)
        return;
    afterFrame(this, [] {
        if (TvFocusRegistry::enterContentArea(kRadioBereich))
            return;
        if (const TvFocusRegistry::RailHook &rail = TvFocusRegistry::showAndFocusRail())
            rail(false);
    });
}

QCoro::Task<> RadioScreen::pruefenFragen()
{
    // Counts all stations of the profile regardless of the filter: with 3 of 20 shown, the dialog
    // still says 20.
    const int anzahl = int(MyRadioStations::instance().fuerProfil(ProfileManager::instance().activeId()).size());
    QPointer<RadioScreen> self(this);
    auto *dialog = new AntwortDialog(this, QStringLiteral("radio-pruefen-dialog"));
    const L l = L::of(dialog);
    dialog->setSymbol(MaterialSymbol::shield);
    dialog->setTitel(l.radioCheckTitle());
    dialog->inhalt()->addWidget(
        textLabel(l.radioCheckBody(anzahl), QStringLiteral("radio-pruefen-text"), TextStyle::body, dialog->tafel()));
    dialog->addTextButton(l.actionCancel(), QStringLiteral("radio-pruefen-abbrechen"));
    dialog->addMainButton(l.radioCheckNow(), QStringLiteral("radio-pruefen-los"), kPruefen);
    dialog->closeWith(this);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    // Cancelling, or closing without an answer, differs from kPruefen and ends here. `self` is
    // tested first because the screen may have gone while the dialog was open.
    if (!self || antwort != kPruefen)
        co_return;
    Messenger::instance().schliessen();
    // The hint stays for 3000 ms, however long the check takes. The findings reach the rows
    // through the `befund` signal and the rebuild after the wait.
    Messenger::instance().zeigen(L::of(this).radioCheckRunning(), kPruefHinweisMs);
    QCoro::Task<> checking = RadioUpkeep::instance().pruefe();
    co_await std::move(checking);
    if (!self)
        co_return;
    aufbauen();
}

} // namespace tolvek
