/*
 * Builds the live TV screen and keeps its widgets in step with `LiveScreenState`, which owns the
 * data. Input on the list, the column, the search field or the preview calls the state. The state
 * answers with `geaendert`, and `aufbauen` then hands its current values to the column, the
 * preview and the rows again, so the widgets are not patched one by one. Opening a channel full
 * screen runs as a coroutine that hands the preview's stream over or stops it, waits until the
 * player closes and then brings list and preview back. The first load needs the message catalogue
 * and is tried again on show and on a change of parent until it has started.
 */
#include "features/live/live_screen.h"

#include "core/config/app_settings.h"
#include "core/config/bild_rand_info.h"
#include "core/epg/epg_repository.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mit_frist.h"
#include "core/utils/scheduler.h"
#include "features/live/live_channel_list.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_preview_view.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/focus_node.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/material_symbol.h"
#include "features/shared/scroll_into_view.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvek {

namespace {

// Turns the plain future into a task with a value, the form `openPlayer` passes to `mitFrist`; the
// `true` says only that the future ended. The future is taken by value, so the coroutine's frame
// holds it across the await.
QCoro::Task<bool> startEndeAbwarten(QFuture<void> ende)
{
    co_await ende;
    co_return true;
}

// The one key under which the frame, the content area and the focus registry know this screen; a
// different spelling in one place would cut it off from the others.
const QString kBereich = QStringLiteral("live");
// The dialog's answer for emptying the favourites; `favoritenHinweisZeigen` compares the reply
// with it.
const QString kLeeren = QStringLiteral("leeren");

/// Holds the preview pane without taking the focus: arrow-left from the pane goes back to the list, and counts
/// as handled only when that moved the focus.
class VorschauTasten final : public QWidget
{
public:
    explicit VorschauTasten(QWidget *pane)
    {
        setObjectName(QStringLiteral("live-vorschau-tasten"));
        setFocusPolicy(Qt::NoFocus);
        setSkipTraversal(this);
        auto *lage = new QVBoxLayout(this);
        lage->setContentsMargins(0, 0, 0, 0);
        lage->addWidget(pane);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Left && TvFocusRegistry::enterContentArea(kBereich)) {
            event->accept();
            return;
        }
        // An ignored key event travels on to the parent widget, so keys this holder has no use for
        // can still be handled further up.
        event->ignore();
    }
};

// Empty as long as the widget finds no message catalogue. Callers then return early and rely on a
// later show or change event to come back.
std::optional<L> katalog(const QWidget *widget)
{
    return L::tryOf(widget);
}

} // namespace

LiveScreen::LiveScreen(QWidget *parent)
    : LiveScreen(LiveQuelle::vomAnbieter(), EpgRepository::instance(), Scheduler::system(), Clock::system(), parent)
{}

LiveScreen::LiveScreen(LiveQuelle quelle, EpgRepository &epg, Scheduler &scheduler, Clock &clock, QWidget *parent,
                       LivePreviewUmgebung vorschau, LivePlayerUmgebung spieler)
    : QWidget(parent), m_state(new LiveScreenState(std::move(quelle), this)), m_scheduler(scheduler),
      m_tv(AppSettings::instance().tvMode), m_spieler(std::move(spieler)), m_fokusVorschau(scheduler, this)
{
    // The gaps are filled before the `beside` callback below moves `vorschau` into the preview
    // view.
    if (!vorschau.epg)
        vorschau.epg = &epg;
    if (!vorschau.scheduler)
        vorschau.scheduler = &scheduler;
    if (!vorschau.clock)
        vorschau.clock = &clock;

    // The callbacks run while the frame is being constructed: `m_rahmen` is not set yet, so they
    // must use the `rahmen` they are given. `content` and `beside` capture this constructor's
    // parameters by reference and must not be called after it has returned. The lines after the
    // frame's creation count on `m_guide`, `m_list` and `m_inhalt` being set by them.
    ListScreenFrame::Parts teile;
    teile.area = kBereich;
    // The programme guide between the title and the reload.
    teile.toolbar = [this](ListScreenFrame &rahmen) {
        m_guide = rahmen.addToolbarButton(QStringLiteral("live-appbar"), MaterialSymbol::calendarViewWeek);
        connect(m_guide, &QPushButton::clicked, m_state, [state = m_state] { startDetached(state->openGuide()); });
    };
    teile.content = [&](QStackedWidget *stapel) {
        m_list = new LiveChannelList(epg, scheduler, clock);
        auto *wrap = new FocusWrap(m_list, nullptr, clock);
        wrap->setScrollArea(m_list);
        wrap->setLeaveUpwards(true);
        wrap->setRightEdge([list = m_list] { list->rechterRand(); });
        return new TvContentArea(kBereich, wrap, stapel);
    };
    // The list's column and the preview pane share the page by the layout class.
    teile.beside = [&](ListScreenFrame &rahmen, QWidget *listenSpalte) -> QWidget * {
        m_vorschauKnoten = new QWidget;
        m_vorschauKnoten->setObjectName(QStringLiteral("live-vorschau"));
        m_vorschau = new LivePreviewView(m_vorschauKnoten, nullptr, std::move(vorschau));
        m_inhalt = new LiveLayoutBox(listenSpalte, new VorschauTasten(m_vorschau), rahmen.page());
        return m_inhalt;
    };
    m_rahmen = std::make_unique<ListScreenFrame>(this, std::move(teile), scheduler, clock);
    connect(m_rahmen->reloadButton(), &QPushButton::clicked, m_state, &LiveScreenState::reload);
    // Every change, typed or from the on-screen keyboard, filters at once and stops the preview.
    connect(m_rahmen->search()->editor(), &QLineEdit::textChanged, m_state, &LiveScreenState::setQuery);

    m_list->setRechterRand([this] { zurVorschau(); });
    connect(m_list, &LiveChannelList::gewaehlt, this, [this](int row) {
        const LiveRowList &rows = m_state->rows();
        // The state's rows can be newer than those in the list, since `aufbauen` skips the list
        // while the body is not shown; a row number may then no longer exist.
        if (row < 0 || row >= rows.size())
            return;
        const LiveRow gewaehlt = rows[row];
        activate(gewaehlt.channel, gewaehlt.bundle, rows.channels(), row, m_state->allChannels());
    });
    connect(m_list, &LiveChannelList::zeileFokus, this, &LiveScreen::zeileFokus);
    connect(&activeSection(), &ObservableSignal::changed, this, &LiveScreen::onSectionChanged);
    connect(m_list, &LiveChannelList::favoritGeaendert, m_state, &LiveScreenState::favoritenGeaendert);
    connect(m_state, &LiveScreenState::favoritenHinweis, this, [this](int total, int present) {
        // The state emits this in the middle of `load`, before the rows are made; waiting for the
        // frame keeps the dialog from opening inside that load.
        afterFrame(this, [this, total, present] { startDetached(favoritenHinweisZeigen(total, present)); });
    });
    connect(m_state, &LiveScreenState::geaendert, this, &LiveScreen::aufbauen);
    connect(m_state, &LiveScreenState::nachOben, m_list, &QAbstractItemView::scrollToTop);

    m_rahmen->registerFocus(m_guide);
    texteSetzen();
    layoutPruefen();
    aufbauen();
    // Comes last because `load` emits `geaendert` before its first await, and the rebuild that
    // follows needs the widgets and connections made above.
    ersteLadung();
}

LiveScreen::~LiveScreen()
{
    m_rahmen->unregisterFocus(m_guide);
    // The state is a child object and is destroyed only after this class's members, the frame
    // among them. Without the disconnect a late signal could start a rebuild on widgets that are
    // going away.
    disconnect(m_state, nullptr, this, nullptr);
    delete m_vorschauKnoten;
}

// Called from the constructor, on show and on a change of parent; the flag lets just one of these
// calls start the load. Later loads go through the state's `reload`, which reuses the name passed
// here.
void LiveScreen::ersteLadung()
{
    // The load names the new channels' category in the screen's language, so it waits for the catalogue.
    const std::optional<L> texte = katalog(this);
    if (!m_ersteLadungOffen || !texte)
        return;
    m_ersteLadungOffen = false;
    startDetached(m_state->load(texte->liveNewChannels()));
}

void LiveScreen::keyPressEvent(QKeyEvent *event)
{
    // Qt delivers key events as accepted, so a key that `downFromSearch` does not take must be
    // ignored explicitly or it would end here.
    if (!m_rahmen->downFromSearch(event))
        event->ignore();
}

void LiveScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPruefen();
}

LiveLayout LiveScreen::layoutClass() const
{
    return m_inhalt->layoutClass();
}

// Leaves an unchanged layout class alone, so that a plain resize does not touch the preview. After
// a change the preview's inputs are set again, since both whether it plays and its video fraction
// depend on the class.
void LiveScreen::layoutPruefen()
{
    const LiveLayout neu = liveLayoutFuer(BildRandInfo::schirmVon(this));
    if (neu == m_inhalt->layoutClass())
        return;
    m_inhalt->setLayoutClass(neu);
    vorschauSetzen();
}

void LiveScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ersteLadung();
}

void LiveScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (m_rahmen->needsRebuild(event)) {
        texteSetzen();
        aufbauen();
        // A new parent may be the first to offer a message catalogue, which the first load has
        // been waiting for.
        if (event->type() == QEvent::ParentChange)
            ersteLadung();
    }
}

// Sets only the texts that do not depend on the data; the count line and the message for an empty
// list are renewed in `aufbauen`.
void LiveScreen::texteSetzen()
{
    const std::optional<L> texte = katalog(this);
    if (!texte)
        return;
    m_rahmen->setTexts(*texte, texte->navLive(), texte->liveSearchChannels());
    m_guide->setText(texte->liveTvGuide());
}

// Runs on every `geaendert`. Column and preview come before the early return because they must
// follow the loading and error states too: a reload empties the column and silences the preview.
void LiveScreen::aufbauen()
{
    spalteSetzen();
    vorschauSetzen();
    if (!m_rahmen->showBody(m_state))
        return;

    LiveScreenState *state = m_state;
    // Needs no texts, so the rows are set even when the catalogue is missing and the method ends
    // right after.
    zeilenSetzen();
    const std::optional<L> texte = katalog(this);
    if (!texte)
        return;
    m_rahmen->countLine()->setText(
        texte->liveChannelCount(int(state->rows().size()), int(state->allChannels().size())));
    if (state->rows().isEmpty()) {
        // No set at all means a profile without limits; an empty set means a kids profile with no
        // category allowed. A kids profile that has categories but no hits gets the ordinary text.
        const bool keineErlaubt = state->kidsAllowed() && state->kidsAllowed()->isEmpty();
        m_rahmen->showMessage(keineErlaubt ? texte->liveNoCategoriesAllowed() : texte->liveNoMatches());
    } else {
        m_rahmen->showMessage(std::nullopt);
    }
}

void LiveScreen::spalteSetzen()
{
    LiveScreenState *state = m_state;
    const bool geladen = state->stand() == LiveScreenState::Stand::geladen;
    const ListScreenFrame &rahmen = *m_rahmen;
    // The categories are passed only once loaded. The state keeps its category while favourites
    // are shown, so it is withheld here; otherwise a category and a favourites entry would both be
    // handed over as current.
    CategorySidebarInputs in = rahmen.columnInputs(
        int(state->rows().size()), geladen ? state->spalte() : QList<VodCategory>(),
        state->favArt() ? std::nullopt : state->kategorie(),
        [state](const std::optional<QString> &id) { state->setCategory(id); });
    in.onGuide = rahmen.closingDrawer([state] { startDetached(state->openGuide()); });
    in.onSport = rahmen.closingDrawer([state] { startDetached(state->openSport()); });
    // The number goes over as a function because `favoritenAnzahl` filters the whole channel list,
    // which building these inputs should not do each time.
    in.fav = {rahmen.closingDrawer([state] { state->waehleFavoriten(FavArt::normal); }),
              [state] { return std::optional(state->favoritenAnzahl(FavArt::normal)); },
              state->favArt() == FavArt::normal};
    // With a kids set in force this entry is left out; in the same way the state does not restore
    // this view for a kids profile.
    if (!state->kidsAllowed())
        in.fav18 = {rahmen.closingDrawer([state] { state->waehleFavoriten(FavArt::ab18); }),
                    [state] { return std::optional(state->favoritenAnzahl(FavArt::ab18)); },
                    state->favArt() == FavArt::ab18};
    rahmen.sidebar()->setInputs(std::move(in));
}

void LiveScreen::vorschauSetzen()
{
    // A narrow layout has no pane: whatever was picked for it stops playing.
    const LiveLayout layout = m_inhalt->layoutClass();
    const bool da = mitVorschau(layout);
    const std::optional<LiveChannel> kanal = m_state->vorschauKanal();
    // Without a pane or a channel the preview's focus stop has nothing to act on, so the focus is
    // moved to the content area before the inputs change.
    if ((!da || !kanal) && m_vorschauKnoten->hasFocus())
        TvFocusRegistry::enterContentArea(kBereich);
    LivePreviewInputs in;
    in.channel = kanal;
    // Empty when the channel itself is to be played rather than a variant of its bundle;
    // `openPlayer` reads it the same way.
    in.playChannel = m_state->vorschauVariante();
    // Unseen behind the spinner of a reload or the error view, the preview would still be heard.
    in.play = da && m_state->vorschauAktiv() && m_state->stand() == LiveScreenState::Stand::geladen;
    in.videoFraction = videoFractionFuer(layout);
    in.onOpen = [this] { vorschauOeffnen(); };
    // Only the playing ends: channel and variant stay. As `activate` counts a repeat only while
    // the preview is active, the next pick of this channel starts the preview again instead of the
    // player.
    in.onStop = [state = m_state] { state->setVorschau(state->vorschauKanal(), state->vorschauVariante(), false); };
    m_vorschau->setInputs(std::move(in));
}

void LiveScreen::zurVorschau()
{
    if (mitVorschau(m_inhalt->layoutClass()) && FocusNode(m_vorschauKnoten).canFocus())
        FocusNode(m_vorschauKnoten).requestFocus();
}

void LiveScreen::activate(LiveChannel channel, std::optional<ChannelBundle> bundle, QList<LiveChannel> rows,
                          int index, QList<LiveChannel> all)
{
    // Stored on both paths, preview and player; `openPlayer` reads this value after the player
    // closed to find the row to return to.
    startDetached(ProfileManager::instance().saveLastLiveChannel(channel.streamId()));
    const std::optional<LiveChannel> vorschau = m_state->vorschauKanal();
    // The picked channel is compared, not the variant that plays. Picking channel 7 starts its
    // preview; picking 7 again while that is active makes this true and opens the player.
    const bool wiederholt = m_state->vorschauAktiv() && vorschau && vorschau->streamId() == channel.streamId();
    if (mitVorschau(m_inhalt->layoutClass()) && !wiederholt) {
        std::optional<LiveChannel> variante = bundle ? std::optional(bundle->lowest()) : std::nullopt;
        m_state->setVorschau(std::move(channel), std::move(variante), true);
        return;
    }
    startDetached(openPlayer(std::move(rows), index, std::move(all)));
}

// Each focus change first drops the waiting start, also when the new row is invalid. With 2000 ms
// to wait, focus on one row at 0 ms and on the next at 1500 ms starts only the second, at 3500 ms.
void LiveScreen::zeileFokus(int row)
{
    m_fokusVorschau.cancel();
    if (row < 0 || row >= m_state->rows().size() || !mitVorschau(m_inhalt->layoutClass()))
        return;
    // The row is copied because the rows may be replaced before the time is up; its number could
    // then mean another channel.
    const LiveRow zeile = m_state->rows()[row];
    m_fokusVorschau.start(kFokusVorschauMs, [this, zeile] {
        const std::optional<LiveChannel> vorschau = m_state->vorschauKanal();
        // Asked again when the time is up: the layout may have become narrow meanwhile, or a pick
        // may already have started this very channel, which must not be set anew.
        if (!mitVorschau(m_inhalt->layoutClass()) ||
            (m_state->vorschauAktiv() && vorschau && vorschau->streamId() == zeile.channel.streamId()))
            return;
        m_state->setVorschau(zeile.channel, zeile.bundle ? std::optional(zeile.bundle->lowest()) : std::nullopt,
                             true);
    });
}

void LiveScreen::vorschauOeffnen()
{
    const std::optional<LiveChannel> kanal = m_state->vorschauKanal();
    if (!kanal)
        return;
    QList<LiveChannel> liste = m_state->rows().channels();
    const auto gefunden = std::find_if(liste.cbegin(), liste.cend(),
                                       [kanal](const LiveChannel &c) { return c.streamId() == kanal->streamId(); });
    // Worked out before `liste` is moved into the player call. -1 means the previewed channel is
    // not among the current rows, for instance after a reload without it; then nothing opens.
    const int index = gefunden == liste.cend() ? -1 : int(gefunden - liste.cbegin());
    if (index >= 0)
        startDetached(openPlayer(std::move(liste), index, m_state->allChannels()));
}

QCoro::Task<> LiveScreen::openPlayer(QList<LiveChannel> list, int index, QList<LiveChannel> all)
{
    // The lists are taken by value so that they outlive the caller, but nothing keeps the screen
    // alive: after each await `self` must be tested before a member is used.
    QPointer<LiveScreen> self(this);
    // Remembered now because stopping the preview below clears the flag; on return it decides
    // whether the preview plays again.
    const bool warAktiv = m_state->vorschauAktiv();
    // A copy for this one opening, so that the start variant and the stream taken over do not stay
    // in `m_spieler` for the next.
    LivePlayerUmgebung spieler = m_spieler;
    // The player goes on with what the preview of its channel played, not with a variant of its own choice.
    const std::optional<LiveChannel> vorschau = m_state->vorschauKanal();
    if (warAktiv && vorschau && index >= 0 && index < list.size() && list[index].streamId() == vorschau->streamId()) {
        spieler.startVariante = m_state->vorschauVariante().value_or(*vorschau);
        // On a busy machine the preview's open may still be on its way while its first picture shows already:
        // given a moment to end, its stream goes on in the player rather than being stopped and opened anew.
        if (m_vorschau->pane().starting()) {
            QCoro::Task<bool> ende = startEndeAbwarten(m_vorschau->pane().startEnde());
            (void)co_await mitFrist(m_scheduler, kVorDemPlayerMs, std::move(ende));
            if (!self)
                co_return;
        }
        // A stream that plays goes on in the player: no new connection, no new wait for its picture.
        spieler.uebernahme = m_vorschau->uebergeben();
        // The stream handed over decides: if variant 12 was noted but the stream belongs to 15,
        // the player starts with 15, so that channel and picture agree.
        if (spieler.uebernahme && spieler.uebernahme->kanal.streamId() != spieler.startVariante->streamId())
            spieler.startVariante = spieler.uebernahme->kanal;
    }
    if (warAktiv) {
        // Must follow `uebergeben`: this call reaches the preview through `geaendert` with `play`
        // off, which would end a stream that has not been handed over yet.
        m_state->setVorschau(m_state->vorschauKanal(), m_state->vorschauVariante(), false);
        // A stream the preview stops first has closed its connection before the player opens its own.
        if (!spieler.uebernahme) {
            co_await SchedulerPause{m_scheduler, kVorDemPlayerMs};
            if (!self)
                co_return;
        }
    }
    // The player goes to the screen with its stream: nothing here holds on to it.
    const Navigator::Route route = [list, index, all, spieler = std::move(spieler)](QWidget *parent) mutable {
        return static_cast<QWidget *>(new LivePlayerScreen(list, index, all, parent, std::exchange(spieler, {})));
    };
    // The push is made before the await: the compiler destroys temporaries of an await expression twice.
    QCoro::Task<bool> geschlossen = Navigator::instance().pushUndWarten(route);
    co_await std::move(geschlossen);
    if (!self)
        co_return;
    // The player stored every channel it changed to; 0 is none.
    const qint64 letzter = ProfileManager::instance().lastLiveChannel();
    int b = -1;
    // Finds the last watched channel in the list the player was given: with ids 10, 20, 30 and 20
    // stored, `b` is 1. It stays -1 when nothing is stored or the channel is not in that list.
    for (int i = 0; letzter != 0 && i < list.size(); ++i) {
        if (list[i].streamId() == letzter) {
            b = i;
            break;
        }
    }
    // With no row to jump to, the earlier channel and variant come back as they were. In TV mode
    // the focus also needs a new place, as the player page that held it is gone.
    if (b < 0) {
        m_state->setVorschau(m_state->vorschauKanal(), m_state->vorschauVariante(), warAktiv);
        if (m_tv)
            afterFrame(this, [this] { fokusErsatz(); });
        co_return;
    }
    m_sprungIndex = b;
    m_sprungErledigt = false;
    // The channel itself plays now, not a variant of its bundle: it is what was watched.
    m_state->setVorschau(list[b], std::nullopt, warAktiv);
    afterFrame(this, [this] { sprungAusfuehren(); });
}

void LiveScreen::sprungAusfuehren()
{
    if (!m_sprungIndex || m_sprungErledigt)
        return;
    // Set before the work, so a second callback for the same jump does nothing. The index itself
    // stays readable through `sprungIndex`.
    m_sprungErledigt = true;
    LiveChannelModel *model = m_list->channels();
    // The rows may have become fewer since the index was taken: with 12 rows the last valid index
    // is 11, so a jump to 12 is dropped.
    if (*m_sprungIndex >= model->rowCount()) {
        m_sprungIndex.reset();
        if (m_tv)
            fokusErsatz();
        return;
    }
    const QModelIndex index = model->index(*m_sprungIndex);
    // With a mouse too: the keyboard's Enter must act on the row that is highlighted, not on whatever took the
    // focus when the player page went.
    const FocusNode zeile = FocusNode::row(m_list, rowKey(index));
    if (zeile.canFocus())
        zeile.requestFocus();
    // Read after the focus request, which may itself scroll the list; row position and bar value
    // must belong to the same moment.
    const QRect rect = m_list->visualRect(index);
    QScrollBar *bar = m_list->verticalScrollBar();
    // The height left over beside the row, of which 40 % is to lie above it. With a viewport of
    // 800 and a row of 80 this is 720, so the row's top should end at 288. A bar at 1000 and a row
    // top at 500 give the target 1000 + 500 - 288 = 1212.
    const int frei = m_list->viewport()->height() - rect.height();
    moveScrollBar(bar, bar->value() + rect.top() - int(std::lround(kSprungLage * frei)), kSprungMs,
                  QEasingCurve::OutCubic);
}

void LiveScreen::fokusErsatz()
{
    if (TvFocusRegistry::enterContentArea(kBereich) || TvFocusRegistry::enterCategory(kBereich))
        return;
    // The hook can be empty; then there is nothing to call and the focus stays where it is.
    if (const TvFocusRegistry::RailHook &rail = TvFocusRegistry::showAndFocusRail())
        rail(false);
}

// Stops the playing but keeps channel and variant. Coming back to this section starts nothing by
// itself; a pick or a row that holds the focus does.
void LiveScreen::onSectionChanged()
{
    if (activeSection().value() != kLiveBereich && m_state->vorschauAktiv())
        m_state->setVorschau(m_state->vorschauKanal(), m_state->vorschauVariante(), false);
}

QCoro::Task<> LiveScreen::favoritenHinweisZeigen(int total, int present)
{
    // A reload while the question is open asks nothing twice.
    if (m_hinweisOffen)
        co_return;
    // Set before the first await, so a second hint finds it set while the dialog is open.
    m_hinweisOffen = true;
    QPointer<LiveScreen> self(this);
    auto *dialog = new AntwortDialog(this, QStringLiteral("fav-wechsel"));
    const L l = L::of(dialog);
    dialog->setTitel(l.favWechselTitel());
    dialog->inhalt()->addWidget(textLabel(l.favWechselText(total, present), QStringLiteral("fav-wechsel-text"),
                                          TextStyle::body, dialog->tafel()));
    dialog->addTextButton(l.favWechselBehalten(), QStringLiteral("fav-wechsel-behalten"));
    dialog->addMainButton(l.favWechselLeeren(), QStringLiteral("fav-wechsel-leeren"), kLeeren,
                          AntwortDialog::Folge::endgueltig);
    dialog->closeWith(this);
    const std::optional<QString> antwort = co_await AntwortDialog::oeffneUndWarte(dialog);
    if (!self)
        co_return;
    m_hinweisOffen = false;
    // A dialog closed without an answer gives an empty optional, which is unequal to `kLeeren` and
    // so counts as keeping the favourites. Either way the state marks the hint as settled.
    m_state->favoritenHinweisBeantwortet(antwort == kLeeren);
}

// Brings the state's rows into the model, replacing them only when they differ, and then updates
// the preview's mark in any case. `alt` refers to the model's own rows, so it is not to be read
// after `setRows`.
void LiveScreen::zeilenSetzen()
{
    LiveChannelModel *model = m_list->channels();
    const LiveRowList &neu = m_state->rows();
    const LiveRowList &alt = model->rows();
    // Used for rows of different loads: the same channel ids in the same order count as equal, so
    // a reload that brings the same list does not reset it.
    const auto gleicheKanaele = [&neu, &alt] {
        if (neu.size() != alt.size())
            return false;
        for (qsizetype i = 0; i < neu.size(); ++i)
            if (neu.channel(i).streamId() != alt.channel(i).streamId())
                return false;
        return true;
    };
    // Rows of the same load are compared by their positions, not row by row: a view may hold a million.
    const bool gleich = neu.all() && neu.all() == alt.all() ? neu.positions() == alt.positions() : gleicheKanaele();
    // The same rows keep the list's position and current row; a star only repaints.
    if (gleich)
        model->favoritenGeaendert();
    else
        model->setRows(neu);
    const std::optional<LiveChannel> vorschau = m_state->vorschauKanal();
    model->setVorschau(vorschau ? std::optional(vorschau->streamId()) : std::nullopt, m_state->vorschauAktiv());
}

} // namespace tolvek
