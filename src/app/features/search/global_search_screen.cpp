/*
 * Searches several areas from one text field and shows the hits as grouped rows, or a centred hint
 * in their place. Text goes from the field to GlobalSearchState, which delays typed input, runs
 * the searches and emits geaendert; auffrischen() then rebuilds the view from that state. Choosing
 * a hit runs oeffnen(), which turns its payload into a page builder, pushes the page, waits for it
 * to close and in TV mode puts the focus back. The field and the refresh button are registered for
 * focus handling under one key, from the constructor until the destructor.
 */
#include "features/search/global_search_screen.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/xtream_client.h"
#include "features/home/rail_order.h"
#include "features/library/file_player_screen.h"
#include "features/library/image_viewer_screen.h"
#include "features/live/live_player_screen.h"
#include "features/search/search_result_delegate.h"
#include "features/search/search_result_model.h"
#include "features/series/series_detail_screen.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/seiten_leiste.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_reach_top_bar.h"
#include "features/shared/tv_text_field.h"
#include "features/vod/vod_detail_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvek {

namespace {

// The key shared by the title bar, the content area and the focus registry; registering and
// unregistering must use the same one.
const QString kBereich = QStringLiteral("search");
constexpr int kRand = 16;

} // namespace

GlobalSearchScreen::GlobalSearchScreen(QWidget *parent) : GlobalSearchScreen(GlobalSearchUmgebung{}, parent) {}

GlobalSearchScreen::GlobalSearchScreen(GlobalSearchUmgebung umgebung, QWidget *parent)
    : QWidget(parent), m_umgebung(std::move(umgebung))
{
    // A caller may replace single members and leave the others empty. The defaults have to be in
    // place before m_state is built, because it receives the search function by value.
    if (!m_umgebung.suche)
        m_umgebung.suche = [](SearchArea bereich, QString text) {
            return GlobalSearch::instance().search(bereich, std::move(text));
        };
    if (!m_umgebung.alleSender)
        m_umgebung.alleSender = [] { return GlobalSearch::instance().allLiveChannels(); };
    if (!m_umgebung.vergessen)
        m_umgebung.vergessen = [] { GlobalSearch::instance().forget(); };
    // One scheduler serves both the typing delay in the state and the text field, so a caller that
    // passes its own controls the two together.
    Scheduler &uhr = m_umgebung.scheduler ? *m_umgebung.scheduler : Scheduler::system();
    m_state = new GlobalSearchState(m_umgebung.suche, uhr, this);
    setObjectName(QStringLiteral("search-screen"));

    auto *spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(0);
    const SeitenLeiste leiste = seitenLeiste(this, kBereich, false);
    m_nochmal = leistenKnopf(leiste, QStringLiteral("search-appbar"), MaterialSymbol::refresh);
    // starten() does not check the length of the query itself, so the button does it here.
    connect(m_nochmal, &QPushButton::clicked, this, [this] {
        if (m_state->genugZeichen())
            m_state->starten(m_state->query());
    });
    spalte->addWidget(leiste.leiste);
    leiste.titel->setObjectName(QStringLiteral("search-titel"));

    auto *koerper = new QWidget(this);
    auto *koerperSpalte = new QVBoxLayout(koerper);
    koerperSpalte->setContentsMargins(0, kRand, 0, 0);
    koerperSpalte->setSpacing(8);

    // The field with its search mark and, while it holds text, the clear button.
    auto *feldZeile = new QHBoxLayout;
    feldZeile->setContentsMargins(kRand, 0, kRand, 0);
    feldZeile->setSpacing(8);
    auto *lupe = new QLabel(koerper);
    lupe->setPixmap(materialPixmap(MaterialSymbol::search, 24, AppAccent::textColor(), devicePixelRatioF()));
    feldZeile->addWidget(lupe);
    TvTextField::Optionen optionen;
    optionen.outlineRadius = 12;
    optionen.textInputAction = TvTextField::TextInputAction::done;
    // The handler uses m_leeren, which is created after the field, so it must not run before that.
    // tippen() starts a search of a long enough text only after a pause; a shorter one drops the
    // hits at once.
    optionen.onChanged = [this](const QString &text) {
        m_leeren->setVisible(!text.isEmpty());
        m_state->tippen(text);
    };
    // Submitting skips the typing delay. A text that is too short just cancels the pending search
    // and leaves the shown results alone.
    optionen.onSubmitted = [this](const QString &text) { m_state->absenden(text); };
    m_feld = new TvTextField(std::move(optionen), koerper, Clock::system(), uhr);
    m_feld->setObjectName(QStringLiteral("search-feld"));
    feldZeile->addWidget(m_feld, 1);
    m_leeren = new QToolButton(koerper);
    m_leeren->setObjectName(QStringLiteral("search-leeren"));
    m_leeren->setAutoRaise(true);
    m_leeren->setIconSize({24, 24});
    m_leeren->setFocusPolicy(Qt::StrongFocus);
    setSymbol(m_leeren, MaterialSymbol::backspace);
    m_leeren->hide();
    // The button and the state are reset here directly, so clearing does not depend on setText()
    // reporting a change. The focus moves to the field because the button that was clicked is now
    // hidden.
    connect(m_leeren, &QToolButton::clicked, this, [this] {
        m_feld->setText(QString());
        m_leeren->hide();
        m_state->tippen(QString());
        m_feld->focusStop()->setFocus(Qt::OtherFocusReason);
    });
    feldZeile->addWidget(new FocusRing(m_leeren, koerper));
    koerperSpalte->addLayout(feldZeile);

    // The results: a centred hint, or the list of the areas' blocks.
    m_stapel = new QStackedWidget(koerper);
    m_hinweis = new TextLabel(m_stapel);
    m_hinweis->setObjectName(QStringLiteral("search-hinweis"));
    // The hint can contain the user's own query, which must appear as typed and not be read as
    // markup.
    m_hinweis->setTextFormat(Qt::PlainText);
    m_hinweis->setAlignment(Qt::AlignCenter);
    m_hinweis->setWordWrap(true);
    m_hinweis->setFont(textFont(TextStyle::body, m_hinweis->font()));
    m_hinweis->setContentsMargins(kRand * 2, 0, kRand * 2, 0);
    m_stapel->addWidget(m_hinweis);
    m_model = new SearchResultModel(this);
    m_plakate = new PlakatAbruf(this);
    m_liste = new QListView(m_stapel);
    m_liste->setObjectName(QStringLiteral("search-ergebnisse"));
    m_liste->setModel(m_model);
    m_liste->setItemDelegate(new SearchResultDelegate(*m_model, *m_plakate, m_liste));
    m_liste->setFrameShape(QFrame::NoFrame);
    m_liste->setUniformItemSizes(false);
    m_liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_liste->setSelectionMode(QAbstractItemView::NoSelection);
    m_liste->setFocusPolicy(Qt::StrongFocus);
    m_liste->installEventFilter(this);
    // Item views paint their rows on the viewport, so that is the widget to repaint when the
    // posters change.
    connect(m_plakate, &PlakatAbruf::geaendert, m_liste->viewport(), qOverload<>(&QWidget::update));
    // OK reaches the list as its activation; a tap is a click, unless the style activates on a single click already.
    const auto waehlen = [this](const QModelIndex &index) {
        // A header row carries no hit, so choosing it does nothing. oeffnen() takes the hit by
        // value and keeps its copy even if the rows are rebuilt while it waits.
        const SuchZeile &z = m_model->zeile(index.row());
        if (z.treffer)
            startDetached(oeffnen(*z.treffer));
    };
    connect(m_liste, &QListView::activated, this, waehlen);
    // Without the style check such a click would arrive through both signals and open the page
    // twice.
    connect(m_liste, &QListView::clicked, this, [this, waehlen](const QModelIndex &index) {
        if (!m_liste->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_liste))
            waehlen(index);
    });
    auto *wrap = new FocusWrap(m_liste, m_stapel);
    wrap->setScrollArea(m_liste);
    wrap->setLeaveUpwards(true);
    m_stapel->addWidget(wrap);
    koerperSpalte->addWidget(m_stapel, 1);
    // The field belongs to the content: the shell enters the area on it while there are no results.
    auto *inhalt = new TvContentArea(kBereich, koerper, this);
    spalte->addWidget(new TvReachTopBar(kBereich, inhalt, this), 1);

    TvFocusRegistry::registerAppBar(kBereich, m_nochmal);
    TvFocusRegistry::registerSearch(kBereich, m_feld->focusStop());
    m_feld->focusStop()->installEventFilter(this);
    // This also runs on a change between two other areas, so vergessen() must bear being called
    // again with nothing left to drop.
    connect(&activeSection(), &ObservableSignal::changed, this, [this] {
        // Away from the search, its lists are loaded anew the next time.
        if (activeSection().value() != Bereich::search)
            m_umgebung.vergessen();
    });
    // The state has emitted nothing yet, so the first auffrischen() is called by hand to bring up
    // the starting hint.
    connect(m_state, &GlobalSearchState::geaendert, this, &GlobalSearchScreen::auffrischen);
    texteSetzen();
    auffrischen();
}

GlobalSearchScreen::~GlobalSearchScreen()
{
    // The child widgets still exist here, since the QWidget destructor deletes them after this
    // body; the registry thus lets go of them first.
    TvFocusRegistry::unregisterAppBar(kBereich, m_nochmal);
    TvFocusRegistry::unregisterSearch(kBereich, m_feld->focusStop());
}

void GlobalSearchScreen::texteSetzen()
{
    const L l = L::of(this);
    // The title is not kept as a member but found by the object name set in the constructor; the
    // two names must match, or the title gets no text.
    if (auto *titel = findChild<QLabel *>(QStringLiteral("search-titel")))
        titel->setText(l.navSearch());
    m_nochmal->setToolTip(l.searchAgain());
    m_leeren->setToolTip(l.searchClear());
}

// Chooses between three views: the hint for a short query, the hint for a search without result,
// and the rows. nichtsGefunden() holds only when no area is still open and none has failed, so a
// running or failed search shows the rows instead of claiming that nothing was found.
void GlobalSearchScreen::auffrischen()
{
    const L l = L::of(this);
    m_nochmal->setEnabled(m_state->genugZeichen());
    if (!m_state->genugZeichen()) {
        QStringList namen;
        for (const SearchArea bereich : GlobalSearchState::kBereiche)
            if (bereich != SearchArea::mediathek)
                namen << suchBereichName(l, bereich);
        m_hinweis->setText(l.searchMinChars(GlobalSearchState::kMindestZeichen) + u'\n' +
                           l.searchWhere(namen.join(QStringLiteral(", "))));
        m_model->setZeilen({});
        // Page 0 of the stack is the hint and page 1 the wrapped list, in the order the
        // constructor added them.
        m_stapel->setCurrentIndex(0);
        return;
    }
    if (m_state->nichtsGefunden()) {
        m_hinweis->setText(l.searchNothingFound(m_state->query()));
        m_model->setZeilen({});
        m_stapel->setCurrentIndex(0);
        return;
    }
    // The current hit stays current while further areas answer.
    const QString schluessel = m_liste->currentIndex().data(kRowKeyRole).toString();
    // The key was read before the rows are replaced, since a row number may stand for another hit
    // afterwards. If three rows arrive above the hit at row 5, the loop finds it by its key at row
    // 8. With no current row the key is empty and the loop does not run.
    m_model->setZeilen(SearchResultModel::zeilen(*m_state, l));
    m_stapel->setCurrentIndex(1);
    for (int row = 0; row < m_model->rowCount() && !schluessel.isEmpty(); ++row)
        if (m_model->zeile(row).schluessel == schluessel)
            m_liste->setCurrentIndex(m_model->index(row));
}

XtreamClient &GlobalSearchScreen::serienZugang()
{
    // Created on first need and kept as long as the screen; the film page instead gets a client
    // made from the settings at the moment it is built.
    if (!m_serienZugang)
        m_serienZugang = std::make_unique<XtreamClient>(AppSettings::instance().xtreamConfig());
    return *m_serienZugang;
}

// Each branch stores a builder that holds copies of what the page needs, because the page is made
// later by the navigator. A payload of another type leaves `seite` empty: nothing is pushed, and
// only the focus step at the end remains.
QCoro::Task<> GlobalSearchScreen::oeffnen(SearchHit hit)
{
    QPointer<GlobalSearchScreen> self(this);
    std::optional<Navigator::Route> seite;
    if (const auto *film = std::get_if<VodItem>(&hit.payload)) {
        seite = [film = *film, umgebung = m_umgebung.filmUmgebung](QWidget *parent) -> QWidget * {
            XtreamClient client(AppSettings::instance().xtreamConfig());
            if (umgebung)
                return new VodDetailScreen(film, client, false, {}, umgebung(), parent);
            return new VodDetailScreen(film, client, false, {}, parent);
        };
    } else if (const auto *serie = std::get_if<SeriesItem>(&hit.payload)) {
        // The capture copies the client, so the builder does not refer back to the one owned by
        // this screen.
        seite = [serie = *serie, client = serienZugang()](QWidget *parent) -> QWidget * {
            return new SeriesDetailScreen(serie, client, false, false, parent);
        };
    } else if (const auto *sender = std::get_if<LiveChannel>(&hit.payload)) {
        // This branch waits before there is a page to push. If the screen goes away meanwhile, no
        // player is opened.
        QCoro::Task<std::function<QWidget *(QWidget *)>> live = senderSeite(*sender);
        seite = co_await std::move(live);
        if (!self)
            co_return;
    } else if (const auto *eintrag = std::get_if<MediaEntry>(&hit.payload)) {
        // An absent file or address is passed on as an empty string, to the image viewer as well
        // as to the player.
        const MediaEntry e = *eintrag;
        if (e.isImage)
            seite = [e](QWidget *parent) -> QWidget * {
                const LibImage bild{e.name, e.file.value_or(QString()), e.url.value_or(QString()), e.headers};
                return new ImageViewerScreen({bild}, 0, false, parent);
            };
        else
            seite = [e](QWidget *parent) -> QWidget * {
                return new FilePlayerScreen(e.file.value_or(QString()), e.url.value_or(QString()), e.name, e.headers,
                                            parent);
            };
    } else if (const auto *datei = std::get_if<QFileInfo>(&hit.payload)) {
        // The title is the file name up to its last dot: "Film.2.ts" becomes "Film.2".
        seite = [pfad = datei->absoluteFilePath(), name = datei->completeBaseName()](QWidget *parent) -> QWidget * {
            return new FilePlayerScreen(pfad, QString(), name, {}, parent);
        };
    }
    if (seite) {
        // The coroutine rests here while the page is open, which may outlast this screen; hence
        // the second test of `self` before a member is used.
        QCoro::Task<bool> warten = Navigator::instance().pushUndWarten(*seite);
        co_await std::move(warten);
    }
    if (!self || !AppSettings::instance().tvMode)
        co_return;
    // Back from the page: onto the hit in the results, else into the content, else to the rail.
    afterFrame(this, [this] {
        // The view is examined after the frame and not when the page was opened: if the hint has
        // replaced the results since then, the focus goes on to the content.
        if (m_stapel->currentWidget() != m_hinweis && m_liste->currentIndex().isValid()) {
            TvFocusRegistry::fokusAuf(m_liste, QStringLiteral("Suche/null"));
            return;
        }
        if (TvFocusRegistry::enterContentArea(kBereich))
            return;
        if (const TvFocusRegistry::RailHook &rail = TvFocusRegistry::showAndFocusRail())
            rail(false);
    });
}

QCoro::Task<std::function<QWidget *(QWidget *)>> GlobalSearchScreen::senderSeite(LiveChannel sender)
{
    // Taken before the wait, because a new search during it would empty the hits of the state. The
    // second value is the position of the chosen channel by its stream id: for hits 7, 9 and 12
    // with 9 chosen it is 1, and without a match it is 0.
    const std::pair<QList<LiveChannel>, int> liste = m_state->senderListe(sender);
    QList<LiveChannel> sender_ = liste.first;
    const int start = liste.second;
    QCoro::Task<QList<LiveChannel>> frage = m_umgebung.alleSender();
    const QList<LiveChannel> alle = co_await std::move(frage);
    // With no live hits left the player gets the chosen channel alone, and the start of 0 fits
    // that list of one.
    if (sender_.isEmpty())
        sender_ = {sender};
    // The whole list of the access, for the channel's quality variants; the hits when it failed.
    const QList<LiveChannel> varianten = alle.isEmpty() ? sender_ : alle;
    // The builder captures copies and not the screen. No member is used after the wait either, so
    // the test whether the screen still exists is left to oeffnen().
    co_return [sender_, start, varianten](QWidget *parent) -> QWidget * {
        return new LivePlayerScreen(sender_, start, varianten, parent);
    };
}

bool GlobalSearchScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Down from the field goes into the results.
    if (watched == m_feld->focusStop() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && QApplication::focusWidget() == watched &&
        m_stapel->currentWidget() != m_hinweis && m_model->ersterTreffer() >= 0) {
        // Reached only when there is a hit to land on; ersterTreffer() is negative otherwise, and
        // Down then takes its usual way. Returning true keeps the key from also reaching the
        // field.
        m_liste->setFocus(Qt::TabFocusReason);
        return true;
    }
    // The list takes the focus on a hit, never on a header.
    if (watched == m_liste && event->type() == QEvent::FocusIn) {
        // A current row that is a hit stays, so returning to the list lands where the user left
        // it. The filter runs before the view's own focus handling, which would pick the first
        // enabled row when none is current.
        const QModelIndex aktuell = m_liste->currentIndex();
        if ((!aktuell.isValid() || !m_model->zeile(aktuell.row()).treffer) && m_model->ersterTreffer() >= 0)
            m_liste->setCurrentIndex(m_model->index(m_model->ersterTreffer()));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvek
