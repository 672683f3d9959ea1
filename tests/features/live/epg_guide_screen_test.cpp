/*
 * Tests of the programme guide, from the plain time-to-pixel layout and the programme search up to
 * the whole screen driven by keys and clicks on a television and on a desktop. The screen tests
 * build a harness, then a Store, then Routes, in that order: the guide points at the Store's clock
 * and repository, so it has to go, with Routes, before they do. A Store answers at once for stream
 * ids in its guides map and holds other requests in gated until the test answers them, which is
 * how a row is kept loading. showGuide pushes the guide onto the Navigator; the tests then read
 * the grid's cursor, blocks and scroll bars, the dialogs found by object name, or the pixels
 * drawn.
 */
#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/utils/capped_text.h"
#include "core/utils/detached_task.h"
#include "core/xtream/xtream_parsers.h"
#include "features/live/app_harness.h"
#include "features/live/epg_guide_grid.h"
#include "features/live/epg_guide_layout.h"
#include "features/live/epg_guide_screen.h"
#include "features/live/epg_programme_search.h"
#include "features/live/epg_programme_sheet.h"
#include "features/live/epg_search_dialogs.h"
#include "features/live/live_player_screen.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/arabic_interface.h"
#include "support/case_names.h"
#include "support/fake_player_controller.h"
#include "support/fake_recordings.h"
#include "support/gated_calls.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

using Guide = ProviderResult<QList<EpgEntry>>;

// The guides are opened on a Tuesday at 14:37 local time.
const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 37));

// A local time on the day of kNow, or dayOffset days after it: at(16, 0, 1) is 16:00 on 11 March,
// where the guide's window ends.
QDateTime at(int hour, int minute, int dayOffset = 0)
{
    return QDateTime(kNow.date().addDays(dayOffset), QTime(hour, minute));
}

// The local times become milliseconds since the epoch, the unit EpgEntry holds. A description left
// out stays nullopt rather than an empty text.
EpgEntry programme(const QString &title, const QDateTime &start, const QDateTime &end,
                   std::optional<QString> description = std::nullopt)
{
    return EpgEntry{title, start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), std::move(description)};
}

// A day of programmes for a channel, from 11:00 to the next afternoon, in lengths that differ from channel to
// channel so that the blocks do not line up.
QList<EpgEntry> day(int channel)
{
    static const QStringList titles = {u"Morning Magazine"_s,
                                       u"News"_s,
                                       u"Alpine Rivers"_s,
                                       u"Quiz Night"_s,
                                       u"Weather"_s,
                                       u"Crime Scene Berlin"_s,
                                       u"Football: Highlights"_s,
                                       u"The Long Way Home"_s,
                                       u"Evening News"_s,
                                       u"Late Show"_s,
                                       u"Cooking with Ana"_s,
                                       u"Documentary: Oceans"_s};
    // Minutes, taken in turn from a place that depends on the channel. Channel 1 starts at 11:10
    // with 45, 90, 15 and 60 minutes, so at 14:37 it shows 13:40 to 14:40; channel 3 starts at
    // 11:30 and shows 12:45 to 14:45.
    static const int lengths[] = {30, 45, 90, 15, 60, 120, 25, 50, 35};
    QList<EpgEntry> entries;
    QDateTime start = at(11, 0).addSecs(qint64(channel % 4) * 600);
    // It goes on to 18:00 of the next day, two hours past the window's end at 16:00, so no row
    // runs out of programmes inside the window.
    for (int i = 0; start < at(18, 0, 1); ++i) {
        const int length = lengths[(i + channel) % std::size(lengths)];
        // Steps of 5 through 12 titles meet each title once before one repeats, as 5 and 12 share
        // no factor. Channel 1 begins with the titles at 3, 8, 1 and 6.
        const QString title = titles.at((i * 5 + channel * 3) % titles.size());
        entries.append(programme(title, start, start.addSecs(qint64(length) * 60),
                                 u"%1 on channel %2: an hour of good television."_s.arg(title).arg(channel)));
        // A programme starts where the last one ended, so a row has no gaps and a cursor moving up
        // or down finds a block at any time of the window.
        start = start.addSecs(qint64(length) * 60);
    }
    return entries;
}

// Stream ids count from 1, so in a list that is not rotated the channel with id n stands in row n
// - 1. Past the twelve names, the name carries the id: index 29 is "Channel 30".
QList<LiveChannel> channels(int count)
{
    static const QStringList names = {
        u"Das Erste HD"_s, u"ZDF HD"_s,     u"arte"_s,   u"3sat"_s,         u"Phoenix"_s,
        u"KiKA"_s,         u"ONE HD"_s,     u"ZDFneo"_s, u"tagesschau24"_s, u"BR Fernsehen Süd HD"_s,
        u"WDR Köln"_s,     u"NDR Hamburg"_s};
    QList<LiveChannel> list;
    for (int i = 0; i < count; ++i)
        list.append(LiveChannel({.streamId = i + 1,
                                 .name = i < names.size() ? names.at(i) : u"Channel %1"_s.arg(i + 1),
                                 .url = u"http://127.0.0.1:9/live/u/p/%1.ts"_s.arg(i + 1)}));
    return list;
}

// The store of the guide with a provider scripted per stream id: a list answers at once, a missing id waits
// for the test (`gated`).
struct Store
{
    // The clock is the harness scheduler's own, bound by reference, so a test that moves it moves
    // the scheduler's time and the guide's together.
    explicit Store(test::ScreenHarness &h) : clock(h.scheduler().clock), vorrat(&clock, &h.scheduler())
    {
        // Milliseconds to microseconds.
        clock.setMicros(kNow.toMSecsSinceEpoch() * 1000);
    }
    ~Store()
    {
        // The store sends a few asks at a time: those queued go out as the open ones are answered, and every one is
        // answered before the store goes.
        for (qsizetype asked = -1; asked != gated.asked.size();) {
            // Counted before answering, so that requests sent because of the answers show up as
            // growth. With six asked and four more going out afterwards, 10 differs from 6 and
            // another pass runs; a pass that brings nothing new ends the loop. The -1 at the start
            // makes sure of a first pass.
            asked = gated.asked.size();
            gated.answerOpen(Guide{});
            // Turns of the event loop let the queued requests go out before the count is compared
            // again.
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
        }
    }

    test::FakeClock &clock;
    // Looked up at the moment of each request, so a test may fill or change it after the Store is
    // built. An empty list is a channel without programmes; an id that is not in the map is a
    // channel whose answer is outstanding.
    std::map<qint64, QList<EpgEntry>> guides;
    // Keeps the requests in the order they came. asked lists the stream ids, and answer takes a
    // position in that list, not an id, which is why tests look an id up with indexOf first.
    test::GatedCalls<qint64, Guide> gated;
    Observable<int> revision{0};
    // vorrat and revision stand before epg because epg is built from them: members are built in
    // this order and destroyed in reverse.
    EpgVorrat vorrat;
    EpgRepository epg{vorrat, revision, &clock, [this](qint64 id) -> QCoro::Task<Guide> {
                          // The list goes into the inner coroutine as a parameter, so the
                          // coroutine's frame holds its own copy. A capture would live in the
                          // lambda object, which is gone once this call returns.
                          if (const auto found = guides.find(id); found != guides.end())
                              return [](QList<EpgEntry> list) -> QCoro::Task<Guide> {
                                  co_return Guide{list};
                              }(found->second);
                          return gated.fn()(id);
                      }};
};

// The guide's dependencies, wired to the Store, with a fake in place of the player's controller.
// player, if given, is filled only when the factory runs, so it stays null until a player is
// opened, and the variable it points to has to outlive the guide.
EpgGuideUmgebung umgebung(Store &store, test::FakePlayerController **player = nullptr)
{
    EpgGuideUmgebung u;
    u.clock = &store.clock;
    u.epg = &store.epg;
    u.player.clock = &store.clock;
    u.player.imHintergrund = [] { return false; };
    u.player.kurzEpg = [](qint64, int) -> QCoro::Task<QList<EpgEntry>> { co_return QList<EpgEntry>{}; };
    u.player.controller = [player] {
        auto fake = std::make_unique<test::FakePlayerController>();
        // The raw pointer only looks on: the fake belongs to whoever takes the returned unique_ptr
        // and dies with it.
        if (player)
            *player = fake.get();
        return fake;
    };
    return u;
}

// The route stack of the window with the guide on top of a first page.
struct Routes
{
    explicit Routes(test::ScreenHarness &h) : stack(new QStackedWidget(h.window()))
    {
        // The navigator needs its stack before the first push.
        Navigator::instance().attach(stack);
        // The page Back returns to. With it at the bottom, a depth of 1 means that the guide has
        // gone.
        Navigator::instance().push([](QWidget *parent) { return new QWidget(parent); });
        Messenger::instance().attach(h.window(), &h.scheduler());
        // The service is reached through a global pointer, so the fake is a member here and stays
        // installed until the destructor takes it out.
        ScheduledRecordingService::install(&recordings);
    }
    ~Routes()
    {
        // What is global lets go of the fake, the window and the stack before they are destroyed.
        // Deleting the stack takes its pages along, the guide among them, while the Store the
        // guide reads from still exists.
        ScheduledRecordingService::install(nullptr);
        Messenger::instance().attach(nullptr);
        Navigator::instance().attach(nullptr);
        delete stack;
    }

    // Opens the guide in English whatever the system's language, as the tests compare texts such
    // as "Schedule recording (20:15)". start is the stream id that comes first; nullopt keeps the
    // list's order. The guide belongs to the stack, and the result is null if another page ended
    // up on top.
    EpgGuideScreen *showGuide(test::ScreenHarness &h, const QList<LiveChannel> &list, std::optional<qint64> start,
                              EpgGuideUmgebung u)
    {
        setLocalizationScope(h.window(), u"en"_s);
        // The builder refers to this method's parameters, so it has to run before showGuide
        // returns.
        Navigator::instance().push([&](QWidget *parent) { return new EpgGuideScreen(list, start, parent, u); });
        h.show(stack);
        h.waitForFrames();
        return qobject_cast<EpgGuideScreen *>(Navigator::instance().top());
    }

    QStackedWidget *stack;
    test::FakeScheduledRecordings recordings;
};

// The dialog of that name on screen, of the given kind.
template <typename T> T *openDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        QList<QDialog *> dialogs = w->findChildren<QDialog *>(name);
        // findChildren leaves out the widget it is called on, so the top-level widget is tested by
        // itself.
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name)
            dialogs.append(d);
        for (QDialog *d : std::as_const(dialogs)) {
            // A closed dialog can still exist until it is deleted, so only a visible one counts.
            // If the visible one is of another kind than T, the cast gives null and the caller's
            // check fails.
            if (d->isVisible())
                return dynamic_cast<T *>(d);
        }
    }
    return nullptr;
}

// The cursor stands on a programme of a row whose guide has arrived.
::testing::AssertionResult onArrivedBlock(const EpgGuideGrid &grid)
{
    const std::optional<EpgGuideGrid::Cell> at = grid.cursor();
    if (!at)
        return ::testing::AssertionFailure() << "no cursor";
    // Two levels: no value means that the row's guide is still awaited, an empty list that it came
    // without programmes. Neither has a block to stand on.
    const std::optional<QList<EpgBlock>> &blocks = grid.blocks(at->row);
    if (!blocks || at->index < 0 || at->index >= blocks->size())
        return ::testing::AssertionFailure()
               << "the cursor stands on row " << at->row << " at " << at->index << ", which is no programme";
    return ::testing::AssertionSuccess();
}

// Where the ring shows in the grid's viewport, read from what the screen shows: the box of its white border, empty
// where none shows.
QRect ringOnScreen(test::ScreenHarness &h, const EpgGuideGrid &grid)
{
    const QImage picture = h.picture();
    // Pixels of the picture to one pixel of the window, as a whole number: 2 on a screen of
    // doubled resolution.
    const int scale = picture.width() / h.window()->width();
    const QRect viewport(grid.viewport()->mapTo(h.window(), QPoint()), grid.viewport()->size());
    QRect ring;
    for (int y = viewport.top() * scale; y <= viewport.bottom() * scale; ++y) {
        for (int x = viewport.left() * scale; x <= viewport.right() * scale; ++x) {
            // Each pixel of exactly this white counts, so the result holds only while nothing else
            // in the viewport is drawn in pure white. Uniting the empty rectangle with the first
            // hit gives that hit alone.
            if (picture.pixel(x, y) == qRgb(255, 255, 255))
                ring |= QRect(x / scale, y / scale, 1, 1);
        }
    }
    // Back to the viewport's own coordinates, those of rowsArea and blockRect. With the viewport
    // at 0,80 and a scale of 2, a pixel at 200,160 becomes 100,0.
    return ring.translated(-viewport.topLeft());
}

// The ring shows, whole, among the programme rows: on a programme, or on a row whose programmes are awaited; never
// on a channel's name or nowhere.
::testing::AssertionResult ringAmongTheRows(test::ScreenHarness &h, const EpgGuideGrid &grid)
{
    const QRect ring = ringOnScreen(h, grid);
    if (ring.isEmpty())
        return ::testing::AssertionFailure() << "no ring shows";
    // contains asks for the whole ring, so one that slid partly under the names or the hours fails
    // too.
    if (!grid.rowsArea().contains(ring))
        return ::testing::AssertionFailure() << "the ring shows at " << ring.x() << "," << ring.y() << " "
                                             << ring.width() << "x" << ring.height() << ", beyond the rows";
    // Having no cursor is allowed: that is the state where no programme in view has arrived and
    // the ring marks a row instead.
    if (grid.cursor() && !onArrivedBlock(grid))
        return onArrivedBlock(grid);
    return ::testing::AssertionSuccess();
}

// The row of the grid at `y` of its viewport.
int rowAt(const EpgGuideGrid &grid, int y)
{
    // Undoes the placing of the rows, where row r starts at the header's height plus r rows less
    // the scroll position. With rows of 56 px scrolled by 560, a point 60 px below the header
    // gives 620 / 56, row 11. y has to lie below the header.
    return (y - EpgGuideWindow::kHeaderHeight + grid.verticalScrollBar()->value()) / EpgGuideWindow::kRowHeight;
}

// The cursor's row is shown whole.
bool inView(const EpgGuideGrid &grid)
{
    // The cursor has to exist, as it is dereferenced unchecked. Only top and bottom are compared,
    // since a long programme may well reach past the left or right edge.
    const QRect at = grid.blockRect(*grid.cursor());
    return at.top() >= grid.rowsArea().top() && at.bottom() <= grid.rowsArea().bottom();
}

QString labelText(QWidget *in, const QString &name)
{
    // A missing parent or label gives an empty text, so the comparison fails with a readable
    // message instead of a crash.
    auto *label = in ? in->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

// An hour is 300 px and a minute 5. The window opens on the full hour before the current one and
// spans 27 hours: 27 times 300 is the 8100, and there are 27 labels because the closing 16:00 gets
// none.
TEST(EpgGuideLayout, OpenedAt1437TheAxisRunsFrom13To15OfTheNextDayWith1413AtTheLeftEdge)
{
    const EpgGuideWindow window = EpgGuideWindow::at(kNow);
    EXPECT_EQ(window.start, at(13, 0));
    EXPECT_EQ(window.end, at(16, 0, 1));
    EXPECT_EQ(EpgGuideWindow::kWidth, 8100);

    const QList<EpgGuideWindow::Label> labels = window.headerLabels(u"en"_s);
    ASSERT_EQ(labels.size(), 27);
    EXPECT_EQ(labels.first().text, u"13:00"_s);
    EXPECT_EQ(labels.at(10).text, u"23:00"_s);
    // Eleven hours after 13:00 is midnight, the only one in the window, and its label names the
    // new day as well.
    EXPECT_EQ(labels.at(11).text, u"11 Mar 00:00"_s);
    EXPECT_EQ(window.headerLabels(u"de"_s).at(11).text, u"11.3. 00:00"_s) << "the day in the language's form";
    EXPECT_EQ(labels.at(12).text, u"01:00"_s);
    EXPECT_EQ(labels.last().text, u"15:00"_s);
    EXPECT_EQ(labels.at(11).x, 11 * 300);

    // 14:37 is 97 minutes in, 485 px; 120 px less is 365, or 73 minutes, which is 14:13. The view
    // thus starts 24 minutes before now.
    EXPECT_EQ(window.offsetFor(kNow) - 120, window.offsetFor(at(14, 13)));
    EXPECT_EQ(window.offsetFor(at(13, 0).addSecs(59)), 0) << "whole minutes, cut";
    // 59 seconds before the window starts. Rounding down would make this a whole minute, -5 px;
    // cutting towards zero gives 0.
    EXPECT_EQ(window.offsetFor(at(12, 59, 0).addSecs(1)), 0) << "cut towards zero";
}

TEST(EpgGuideLayout, RowsClipAtBothEdgesDropWhatIsShorterThanAMinuteAndPushOverlapsRight)
{
    const EpgGuideWindow window = EpgGuideWindow::at(kNow);
    struct Case
    {
        const char *what;
        QList<EpgEntry> entries;
        QList<std::pair<int, int>> blocks; // x, width
    };
    const Case cases[] = {
        {"started before the window: clipped at the left edge",
         {programme(u"A"_s, at(12, 30), at(13, 40))},
         {{0, 200}}},
        {"ends after the window: clipped at the right edge",
         {programme(u"B"_s, at(15, 30, 1), at(17, 0, 1))},
         {{8100 - 150, 150}}},
        {"a gap becomes space; a 40-s programme is dropped with the space before it, and the cursor stays",
         {programme(u"C"_s, at(13, 10), at(13, 10).addSecs(40)), programme(u"D"_s, at(13, 20), at(13, 50))},
         {{100, 150}}},
        {"unsorted input is sorted; outside the window is left out",
         {programme(u"F"_s, at(14, 0), at(14, 30)), programme(u"E"_s, at(13, 0), at(14, 0)),
          programme(u"old"_s, at(10, 0), at(13, 0)), programme(u"late"_s, at(16, 0, 1), at(17, 0, 1))},
         {{0, 300}, {300, 150}}},
        {"an overlap follows the block before, and the rest of the row shifts right",
         {programme(u"G"_s, at(13, 0), at(14, 0)), programme(u"H"_s, at(13, 30), at(14, 30)),
          programme(u"I"_s, at(15, 0), at(15, 30))},
         {{0, 300}, {300, 300}, {600 + 150, 150}}},
    };
    for (const Case &c : cases) {
        const QList<EpgBlock> blocks = layoutGuideRow(c.entries, window);
        QList<std::pair<int, int>> got;
        for (const EpgBlock &b : blocks)
            got.append({b.x, b.width});
        EXPECT_EQ(got, c.blocks) << c.what;
    }
}

// The id is looked up, not used as a position: id 3 stands at index 2, comes to the front, and
// what stood before it goes to the end.
TEST(EpgGuideLayout, TheStartChannelComesFirstAndTheListFollowsRound)
{
    const QList<LiveChannel> list = channels(5);
    const auto ids = [](const QList<LiveChannel> &l) {
        QList<qint64> out;
        for (const LiveChannel &c : l)
            out.append(c.streamId());
        return out;
    };
    EXPECT_EQ(ids(rotateToStart(list, 3)), (QList<qint64>{3, 4, 5, 1, 2}));
    EXPECT_EQ(ids(rotateToStart(list, 1)), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ids(rotateToStart(list, 99)), (QList<qint64>{1, 2, 3, 4, 5})) << "no such channel";
    EXPECT_EQ(ids(rotateToStart(list, std::nullopt)), (QList<qint64>{1, 2, 3, 4, 5}));
}

TEST(EpgProgrammeSearch, ATrimmedLowerCasedQueryFindsComingProgrammesBeyondTheWindowButNoneEnded)
{
    EXPECT_EQ(EpgProgrammeSearch::normalise(u"  NeWs "_s), u"news"_s);
    EXPECT_FALSE(EpgProgrammeSearch::normalise(u" n "_s)) << "one letter does nothing";
    EXPECT_FALSE(EpgProgrammeSearch::normalise(QString()));

    test::ScreenHarness h;
    Store store(h);
    const QList<LiveChannel> list = channels(20);
    // Every channel gets an entry, if only an empty one: a channel without one would wait in
    // gated, and waitFor below would not return.
    for (int i = 1; i <= 20; ++i)
        store.guides[i] = {};
    store.guides[3] = {programme(u"Morning News"_s, at(8, 0), at(8, 30)), // ended
                       programme(u"Evening NEWS"_s, at(19, 0), at(19, 30))};
    store.guides[17] = {programme(u"News"_s, at(14, 30), at(14, 45)),         // runs now
                        programme(u"Newsroom"_s, at(20, 0, 2), at(21, 0, 2)), // beyond the window
                        programme(u"Weather"_s, at(15, 0), at(15, 5))};

    // The 0 is the row the search starts around. Hits name rows, one less than the stream id here,
    // so id 17 is reported as row 16.
    EpgProgrammeSearch search(list, 0, store.epg, store.clock);
    QList<std::pair<int, int>> steps;
    QObject::connect(&search, &EpgProgrammeSearch::progress, [&](int done, int total) { steps.append({done, total}); });
    const std::optional<EpgSearchResult> result = QCoro::waitFor(search.run(u"news"_s));
    ASSERT_TRUE(result);
    QStringList found;
    for (const EpgSearchHit &hit : result->hits)
        found << u"%1@%2"_s.arg(hit.entry.title).arg(hit.row);
    // The starts are 14:30, 19:00 and, two days on, 20:00. The news of 8:00 was over by 14:37 and
    // is left out; the one running until 14:45 still counts.
    EXPECT_EQ(found, (QStringList{u"News@16"_s, u"Evening NEWS@2"_s, u"Newsroom@16"_s})) << "by start";
    // Channels are asked in batches of 8 with a progress step after each, so 20 channels make 8, 8
    // and 4.
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{8, 20}, {16, 20}, {20, 20}}));
    EXPECT_EQ(search.searched(), 20);
    EXPECT_EQ(search.nextRound(), 0);
}

TEST(EpgProgrammeSearch, ALongListIsSearchedARoundAtATimeNearestTheViewFirstAndTheHitsAreCapped)
{
    // The order goes outwards from the centre, the row below before the row above, and carries on
    // along one side once the other has run out.
    EXPECT_EQ(EpgProgrammeSearch::nearestFirst(6, 2), (QList<int>{2, 3, 1, 4, 0, 5}));
    // The centre is drawn back to the last row, 3, so only the rows above it are left.
    EXPECT_EQ(EpgProgrammeSearch::nearestFirst(4, 9), (QList<int>{3, 2, 1, 0})) << "a centre past the end";

    test::ScreenHarness h;
    Store store(h);
    constexpr int kChannels = 600;
    const QList<LiveChannel> list = channels(kChannels);
    // Starts one second apart tie the order in time to the order of the rows, so the rows in a
    // result show which hits the cap has kept.
    for (int i = 1; i <= kChannels; ++i) // one hit per channel, the later the further down the list
        store.guides[i] = {programme(u"News"_s, at(15, 0).addSecs(i), at(16, 0))};

    EpgProgrammeSearch search(list, 300, store.epg, store.clock);
    // nextRound says how many channels the next run will ask: a full round here, and 0 once all
    // have been asked.
    EXPECT_EQ(search.nextRound(), EpgProgrammeSearch::kRound);
    std::optional<EpgSearchResult> result = QCoro::waitFor(search.run(u"news"_s));
    ASSERT_TRUE(result);
    EXPECT_EQ(search.searched(), EpgProgrammeSearch::kRound);
    EXPECT_EQ(result->found, EpgProgrammeSearch::kRound) << "only one round of channels was asked";
    EXPECT_EQ(store.epg.heldCount(), EpgProgrammeSearch::kRound);
    QList<int> rows;
    for (const EpgSearchHit &hit : result->hits)
        rows.append(hit.row);
    // The centre takes one place of the round, so one side is a row shorter. With a round of 6 the
    // order would be 300, 301, 299, 302, 298, 303, from 300 - 3 + 1 to 300 + 3. Both ends can be
    // read off the hits only while a round's hits fit under the cap, which drops the latest ones.
    EXPECT_EQ(*std::min_element(rows.cbegin(), rows.cend()), 300 - EpgProgrammeSearch::kRound / 2 + 1)
        << "the rows around the centre";
    EXPECT_EQ(*std::max_element(rows.cbegin(), rows.cend()), 300 + EpgProgrammeSearch::kRound / 2);

    // Each further run asks the next round, and its result covers all rounds so far, so the last
    // result stands for the whole list.
    while (search.nextRound() > 0)
        result = QCoro::waitFor(search.run(u"news"_s));
    ASSERT_TRUE(result);
    EXPECT_EQ(search.searched(), kChannels);
    EXPECT_EQ(result->found, kChannels);
    ASSERT_EQ(result->hits.size(), EpgProgrammeSearch::kMaxHits) << "capped";
    EXPECT_EQ(result->hits.first().row, 0) << "the earliest programmes are kept";
    // With one hit to a row, in order of time, the hits kept are the rows from 0 to kMaxHits - 1.
    EXPECT_EQ(result->hits.last().row, EpgProgrammeSearch::kMaxHits - 1);
}

// Rotated to id 3, row r shows id r + 3 up to row 9, and ids 1 and 2 follow in rows 10 and 11. Row
// 4 is therefore channel 7, left unanswered throughout the test, and row 7 is channel 10 with its
// empty guide.
TEST(EpgGuideScreen, OnATelevisionTheCursorWalksTheBlocksAndUpFromTheTopReachesTheSearchButton)
{
    test::ScreenHarness h(test::ScreenHarness::kTv);
    h.useAppTheme();
    QCoro::waitFor(AppSettings::instance().load());
    AppSettings::instance().tvMode = true; // the harness's, which loading replaced
    Store store(h);
    const QList<LiveChannel> list = channels(12);
    for (int i = 1; i <= 12; ++i) {
        if (i != 7 && i != 10)
            store.guides[i] = day(i);
    }
    store.guides[10] = {}; // no programme guide; channel 7 is still loading
    Routes routes(h);
    EpgGuideScreen *guide = routes.showGuide(h, list, 3, umgebung(store));
    ASSERT_NE(guide, nullptr);
    EpgGuideGrid *grid = guide->grid();

    EXPECT_EQ(h.focusLabel(), u"epg-grid"_s);
    EXPECT_EQ(guide->channels().first().name(), u"arte"_s) << "the start channel comes first";
    EXPECT_EQ(grid->horizontalScrollBar()->value(), grid->window().offsetFor(at(14, 13)));
    ASSERT_TRUE(grid->cursor());
    // Gives a copy of the entry, which stays valid when the cursor moves on. It needs a cursor on
    // a row that has arrived, as nothing is checked here.
    const auto cursorEntry = [&] {
        const EpgGuideGrid::Cell c = *grid->cursor();
        return std::pair(c.row, grid->blocks(c.row)->at(c.index).entry);
    };
    EXPECT_EQ(cursorEntry().first, 0);
    EXPECT_TRUE(cursorEntry().second.isNow(store.clock)) << "the cursor starts on the running programme";
    EXPECT_FALSE(grid->blocks(4)) << "channel 7 is loading";
    EXPECT_TRUE(grid->blocks(7)->isEmpty()) << "channel 10 has no guide";

    // Channel 3 runs 12:45 to 14:45 now, so one step right is 14:45 to 15:10. Below it channel 4
    // has 14:25 to 15:15, which overlaps that time.
    h.press(Qt::Key_Right);
    const EpgEntry next = cursorEntry().second;
    EXPECT_GT(next.start(), kNow);
    h.press(Qt::Key_Down);
    EXPECT_EQ(cursorEntry().first, 1);
    const EpgEntry below = cursorEntry().second;
    // Two programmes overlap when each starts before the other ends; two that merely touch do not.
    EXPECT_TRUE(below.startMs < next.endMs && below.endMs > next.startMs) << "down lands on a block at the same time";
    h.savePicture(u"epg_guide_tv"_s);
    // On to rows 2 and 3, the last before the row of channel 7.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    const EpgGuideGrid::Cell above = *grid->cursor();
    h.press(Qt::Key_Down);
    EXPECT_EQ(*grid->cursor(), above) << "below lies a row still loading: the cursor waits on the block it had";
    // The press before was not lost: the keys had reached row 4 while the cursor stayed on row 3,
    // so this one goes on from row 4 to row 5.
    h.press(Qt::Key_Down);
    EXPECT_EQ(cursorEntry().first, 5);
    const EpgEntry &before = grid->blocks(above.row)->at(above.index).entry;
    EXPECT_TRUE(cursorEntry().second.startMs < before.endMs && cursorEntry().second.endMs > before.startMs)
        << "the time is kept across the row without blocks";

    // Five presses for rows 4 to 0, with the loading row counted as one, and a sixth off the top.
    for (int i = 0; i < 6; ++i)
        h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"epg-search-button"_s) << "above the first row lies the search button";
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"epg-grid"_s);
    EXPECT_EQ(cursorEntry().first, 0);

    h.press(Qt::Key_Return);
    auto *sheet = openDialog<EpgProgrammeSheet>(u"epg-programme"_s);
    ASSERT_NE(sheet, nullptr);
    // The reference is bound to a member of a temporary pair, which keeps the whole pair alive to
    // the end of the test.
    const EpgEntry &shown = cursorEntry().second;
    EXPECT_EQ(labelText(sheet, u"epg-programme-title"_s), shown.title);
    EXPECT_EQ(labelText(sheet, u"epg-programme-time"_s),
              u"arte • %1–%2"_s.arg(shown.start().toString(u"HH:mm"_s), shown.end().toString(u"HH:mm"_s)));
    EXPECT_EQ(labelText(sheet, u"epg-programme-text"_s), *shown.description);
    EXPECT_EQ(h.focusLabel(), u"epg-watch"_s);
    h.savePicture(u"epg_programme_sheet_tv"_s);
    // Escape takes away one layer at a time: the sheet first, and the guide with the next press.
    h.press(Qt::Key_Escape);
    EXPECT_EQ(openDialog<EpgProgrammeSheet>(u"epg-programme"_s), nullptr);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(Navigator::instance().depth(), 1) << "Back leaves the guide";
}

// Rows 0 to 2 have programmes and rows 20 to 59 have them again. Of the rows between, 16 and 17
// are still loading and the others have an empty guide.
TEST(EpgGuideScreen, OnATelevisionUpAndDownPassChannelsWithoutGuideAndReachTheLast)
{
    test::ScreenHarness h(test::ScreenHarness::kTv);
    h.useAppTheme();
    QCoro::waitFor(AppSettings::instance().load());
    AppSettings::instance().tvMode = true;
    Store store(h);
    const QList<LiveChannel> list = channels(60);
    for (int i = 1; i <= 60; ++i) {
        if (i < 4 || i > 20)
            store.guides[i] = day(i);
        else if (i != 17 && i != 18)
            store.guides[i] = {};
    } // channels 17 and 18 are still loading
    Routes routes(h);
    EpgGuideScreen *guide = routes.showGuide(h, list, std::nullopt, umgebung(store));
    ASSERT_NE(guide, nullptr);
    EpgGuideGrid *grid = guide->grid();
    const auto row = [&] { return grid->cursor() ? grid->cursor()->row : -1; };
    ASSERT_EQ(row(), 0);

    // Down goes on through the channels without a guide, asking for each as it comes into view, to the next
    // programme; the cursor never stands on a name.
    for (int i = 0; i < 30 && !(row() == 20 && inView(*grid)); ++i) {
        // How many presses the gap takes depends on what comes into view, so the loop ends on
        // reaching row 20; the bound of 30 only keeps a stuck cursor from looping for ever.
        h.press(Qt::Key_Down);
        ASSERT_TRUE(ringAmongTheRows(h, *grid)) << "press " << i;
    }
    EXPECT_EQ(row(), 20);
    EXPECT_TRUE(inView(*grid));
    // Both were asked for and neither was answered, so the cursor got past rows 16 and 17 while
    // their guides were still open.
    EXPECT_TRUE(store.gated.asked.contains(17));
    EXPECT_TRUE(store.gated.asked.contains(18));
    h.savePicture(u"epg_guide_row_cursor_tv"_s);

    // 39 presses from row 20 lead to row 59, the last, which is id 60 as the list is not rotated.
    for (int i = 0; i < 39; ++i)
        h.press(Qt::Key_Down);
    h.waitForFrames();
    EXPECT_EQ(row(), 59);
    EXPECT_EQ(guide->channels().at(row()).name(), u"Channel 60"_s);
    EXPECT_TRUE(inView(*grid));

    // A page up moves the cursor a page of rows, and the view with it.
    const int page = grid->rowsArea().height() / EpgGuideWindow::kRowHeight;
    const int top = grid->verticalScrollBar()->value();
    h.press(Qt::Key_PageUp);
    EXPECT_EQ(row(), 59 - page);
    // The view moves by as many rows as the cursor does, so the cursor keeps its place on the
    // screen.
    EXPECT_EQ(grid->verticalScrollBar()->value(), top - page * EpgGuideWindow::kRowHeight);
    EXPECT_TRUE(inView(*grid));
    while (row() > 20)
        h.press(Qt::Key_Up);
    // Above lie two channels without a guide, then channel 18, still loading: the cursor waits where it was and
    // goes there when its programmes come.
    h.press(Qt::Key_Up);
    // Row 17 is now the top row, while the cursor stays on row 20, three rows further down and
    // still shown.
    EXPECT_EQ(grid->verticalScrollBar()->value(), 17 * EpgGuideWindow::kRowHeight) << "channel 18 comes into view";
    EXPECT_EQ(row(), 20);
    EXPECT_TRUE(inView(*grid));
    store.gated.answer(store.gated.asked.indexOf(18), Guide{day(18)});
    // The answer needs some turns of the event loop to reach the grid, so frames are let pass
    // until the cursor has moved, ten at most.
    for (int i = 0; i < 10 && row() != 17; ++i)
        h.waitForFrames();
    EXPECT_EQ(row(), 17);
    EXPECT_TRUE(inView(*grid));
    h.press(Qt::Key_Up);
    EXPECT_EQ(row(), 17) << "channel 17 is still loading";
    // The keys had already reached row 16. Rows 15 to 3 above it have empty guides, so this press
    // ends on row 2.
    h.press(Qt::Key_Up);
    EXPECT_EQ(row(), 2) << "past the channels without a guide";
    // Row 1, row 0, and then off the top to the button.
    for (int i = 0; i < 3; ++i)
        h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"epg-search-button"_s);
}

// Pages turned faster than the provider answers: every third channel's guide is at hand, the others come late. The
// cursor never stands on a channel's name: it waits on the nearest programme that has arrived, one the view shows,
// and goes to the row the keys went to once that row's programmes come. "epg_guide_waiting_tv.png" and
// "epg_guide_waiting.png".
class GuideWhileRowsLoad : public ::testing::TestWithParam<bool>
{};

TEST_P(GuideWhileRowsLoad, TheCursorWaitsOnTheNearestArrivedProgrammeNeverOnAChannelName)
{
    const bool tv = GetParam();
    const std::unique_ptr<test::ScreenHarness> h = test::appHarness(tv);
    Store store(*h);
    // Rows 1, 4, 7, … are in the store when the guide opens.
    for (int id = 2; id <= 120; id += 3) {
        store.guides[id] = day(id);
        // Fetched before the guide opens, so that these rows are there from its first frame. The
        // ids between, 1, 3, 4, 6 and so on, have no entry and wait in gated.
        QCoro::waitFor(store.epg.get(id));
    }
    Routes routes(*h);
    EpgGuideScreen *guide = routes.showGuide(*h, channels(120), 1, umgebung(store));
    ASSERT_NE(guide, nullptr);
    EpgGuideGrid *grid = guide->grid();
    const int page = grid->rowsArea().height() / EpgGuideWindow::kRowHeight;
    const auto topRow = [&] { return grid->verticalScrollBar()->value() / EpgGuideWindow::kRowHeight; };
    const auto row = [&] { return grid->cursor() ? grid->cursor()->row : -1; };
    EXPECT_TRUE(onArrivedBlock(*grid));
    EXPECT_EQ(row(), 1) << "the first channel is still loading";

    for (int i = 1; i <= 6; ++i) {
        h->press(Qt::Key_PageDown);
        ASSERT_EQ(topRow(), i * page);
        ASSERT_TRUE(onArrivedBlock(*grid)) << "page " << i;
        EXPECT_TRUE(inView(*grid)) << "page " << i;
        // The rows at hand are those with row % 3 == 1, so the next one is at most two below the
        // top row: from 12 it is 13, from 13 the row itself, from 14 it is 16.
        EXPECT_LE(row() - topRow(), 2) << "page " << i;
    }
    // 6 * page divides by 3 whatever the height of the page, so the target row is still loading
    // and the one below it has arrived.
    const int target = 6 * page;
    ASSERT_FALSE(grid->blocks(target));
    EXPECT_EQ(row(), target + 1);
    h->savePicture(tv ? u"epg_guide_waiting_tv"_s : u"epg_guide_waiting"_s);

    // Up twice, a page up, a page down and down twice cancel out: the keys end on the row they
    // started from, and the cursor has to be back on target + 1.
    for (const int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_Down}) {
        h->press(key);
        ASSERT_TRUE(onArrivedBlock(*grid)) << QKeySequence(key).toString().toStdString();
        EXPECT_TRUE(inView(*grid)) << QKeySequence(key).toString().toStdString();
    }
    EXPECT_EQ(row(), target + 1);
    // From the target row the keys go to target + 1 and then to target + 2, which is still
    // loading.
    h->press(Qt::Key_Down);
    h->press(Qt::Key_Down);
    EXPECT_EQ(row(), target + 1) << "the row below is loading: the cursor waits where it was";

    // The provider answers, in the order it was asked.
    qsizetype answered = 0;
    // Answers can bring new requests, so the list may grow while it is worked through. answered
    // keeps its place from turn to turn, and no request is answered twice.
    for (int turn = 0; turn < 100 && !grid->blocks(target + 2); ++turn) {
        for (; answered < store.gated.asked.size(); ++answered)
            store.gated.answer(answered, Guide{day(int(store.gated.asked.at(answered)))});
        h->waitForFrames();
    }
    EXPECT_EQ(row(), target + 2) << "it goes to the row the keys went to";
    EXPECT_TRUE(inView(*grid));
}

// Pages turned where nothing has arrived: less than a page is at hand when the guide opens, and the provider answers
// nothing for a while. The ring stays on the screen all the time: on the row the keys went to while no programme in
// view has arrived, then on the nearest one that has, and on the programme at its time in that row once it comes.
// "epg_guide_loading_tv.png" and "epg_guide_loading.png".
TEST_P(GuideWhileRowsLoad, WhereNoProgrammeHasArrivedTheRingStandsOnTheRowTheKeysWentTo)
{
    const bool tv = GetParam();
    const std::unique_ptr<test::ScreenHarness> h = test::appHarness(tv);
    Store store(*h);
    // Rows 0 to 5 only. With more than six rows to a page, the first page down puts all of them
    // out of sight.
    for (int id = 1; id <= 6; ++id)
        store.guides[id] = day(id);
    Routes routes(*h);
    const QList<LiveChannel> list = channels(120);
    EpgGuideScreen *guide = routes.showGuide(*h, list, std::nullopt, umgebung(store));
    ASSERT_NE(guide, nullptr);
    EpgGuideGrid *grid = guide->grid();
    const int page = grid->rowsArea().height() / EpgGuideWindow::kRowHeight;
    ASSERT_GT(page, 6) << "every page after the first is still loading";
    // Read from the drawn picture, because the grid may have no cursor to ask while a whole view
    // is loading.
    const auto ringRow = [&] { return rowAt(*grid, ringOnScreen(*h, *grid).center().y()); };

    for (int i = 1; i <= 6; ++i) {
        h->press(Qt::Key_PageDown);
        ASSERT_TRUE(ringAmongTheRows(*h, *grid)) << "page " << i;
        EXPECT_EQ(ringRow(), i * page) << "page " << i << ": the ring stands on the row the keys went to";
    }
    const int target = 6 * page;
    ASSERT_FALSE(grid->blocks(target));
    h->savePicture(tv ? u"epg_guide_loading_tv"_s : u"epg_guide_loading"_s);

    // The provider answers in the order it was asked, the row the keys went to last.
    const qint64 targetId = list.at(target).streamId();
    qsizetype answered = 0;
    for (int turn = 0; turn < 100 && !grid->blocks(target + 1); ++turn) {
        // answered also steps over the target's request, which is left open for the single answer
        // further down.
        for (; answered < store.gated.asked.size(); ++answered) {
            if (const qint64 id = store.gated.asked.at(answered); id != targetId)
                store.gated.answer(answered, Guide{day(int(id))});
        }
        h->waitForFrames();
        ASSERT_TRUE(ringAmongTheRows(*h, *grid)) << "turn " << turn;
    }
    ASSERT_TRUE(grid->cursor());
    // After six pages the target is the top row, so the row above it is out of view and target + 1
    // is the nearest one shown.
    EXPECT_EQ(grid->cursor()->row, target + 1) << "the nearest programme that has arrived";
    EXPECT_EQ(ringRow(), target + 1);

    store.gated.answer(store.gated.asked.indexOf(targetId), Guide{day(int(targetId))});
    for (int i = 0; i < 10 && grid->cursor()->row != target; ++i)
        h->waitForFrames();
    EXPECT_EQ(grid->cursor()->row, target) << "it goes to the row the keys went to";
    EXPECT_TRUE(ringAmongTheRows(*h, *grid));
    EXPECT_EQ(ringRow(), target);
}

// Each test of the class runs twice, with false for a pointer and with true for a television.
INSTANTIATE_TEST_SUITE_P(TvAndPointer, GuideWhileRowsLoad, ::testing::Bool(), test::tvOrPointer);

// A provider's texts in the guide, on a television and on a desktop: a channel name and a programme title between
// direction overrides draw as the same name and title without them (their rows below each other draw alike), and a
// programme's description of 4 MiB shows its start in the sheet, which opens at once. "epg_guide_marked_names(_tv)"
// and "epg_programme_sheet_long(_tv)".
class GuideOfProviderTexts : public ::testing::TestWithParam<bool>
{};

TEST_P(GuideOfProviderTexts, MarkedNamesDrawAsPlainOnesAndAHugeDescriptionShowsItsStart)
{
    const bool tv = GetParam();
    const std::unique_ptr<test::ScreenHarness> h = test::appHarness(tv);
    Store store(*h);
    const QList<LiveChannel> list = parseLiveList(ParseJob{R"([{"stream_id":1,"name":"arte"},
        {"stream_id":2,"name":"\u202eKANAL1001\u202d"},{"stream_id":3,"name":"KANAL1001"}])",
                                                           u"http://127.0.0.1:9"_s, u"u"_s, u"p"_s})
                                        .value;
    ASSERT_EQ(list.size(), 3);
    QString beschreibung;
    // size counts UTF-16 units. The sentence is plain ASCII, so the text has as many bytes in
    // UTF-8, and base64 makes it a third longer.
    while (beschreibung.size() < 4 * 1024 * 1024)
        beschreibung += u"Eine Stunde Nachrichten aus aller Welt. "_s;
    // Title and description go in as base64 and the times in seconds, not in the milliseconds of
    // EpgEntry; readShortEpg has to turn both back.
    const QByteArray antwort = R"({"epg_listings":[{"title":")" + u"\u202eNachrichten\u202d"_s.toUtf8().toBase64() +
                               R"(","description":")" + beschreibung.toUtf8().toBase64() + R"(","start_timestamp":)" +
                               QByteArray::number(at(14, 0).toSecsSinceEpoch()) + R"(,"stop_timestamp":)" +
                               QByteArray::number(at(15, 0).toSecsSinceEpoch()) + "}]}";
    store.guides[1] = day(1);
    store.guides[2] = readShortEpg(antwort).value;
    // The same title and times as channel 2 without the marks, so that the two rows can be
    // compared pixel by pixel.
    store.guides[3] = {programme(u"Nachrichten"_s, at(14, 0), at(15, 0))};
    Routes routes(*h);
    EpgGuideScreen *guide = routes.showGuide(*h, list, std::nullopt, umgebung(store));
    ASSERT_NE(guide, nullptr);
    EpgGuideGrid *grid = guide->grid();
    ASSERT_TRUE(grid->blocks(1) && grid->blocks(2));
    const auto zeile = [grid](int row) {
        // The top of the row within the viewport, the reverse of what rowAt works out.
        const int y =
            EpgGuideWindow::kHeaderHeight + row * EpgGuideWindow::kRowHeight - grid->verticalScrollBar()->value();
        return grid->viewport()->grab(QRect(0, y, grid->viewport()->width(), EpgGuideWindow::kRowHeight)).toImage();
    };
    // On a television the ring is still on row 0 here, so it shows in neither strip.
    EXPECT_EQ(zeile(1), zeile(2)) << "the marked name and title draw as the plain ones";
    h->savePicture(tv ? u"epg_guide_marked_names_tv"_s : u"epg_guide_marked_names"_s);

    if (tv) {
        h->press(Qt::Key_Down);
        ASSERT_EQ(grid->cursor()->row, 1);
        h->press(Qt::Key_Return);
    } else {
        // The block is 300 px long from 14:00 and the view starts at 14:13, so its first 65 px lie
        // before the axis. Its middle, 150 px in, is still 85 px past the names and takes the
        // click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          (grid->blockRect({1, 0}) & grid->viewport()->rect()).center());
    }
    h->waitForFrames();
    auto *sheet = openDialog<EpgProgrammeSheet>(u"epg-programme"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(labelText(sheet, u"epg-programme-title"_s), u"Nachrichten"_s);
    const QString text = labelText(sheet, u"epg-programme-text"_s);
    EXPECT_TRUE(text.startsWith(u"Eine Stunde Nachrichten aus aller Welt."_s)) << text.left(80).toStdString();
    // The shown text may be one character longer than the cap.
    EXPECT_LE(text.size(), kBeschreibungHoechstens + 1);
    h->savePicture(tv ? u"epg_programme_sheet_long_tv"_s : u"epg_programme_sheet_long"_s);
    h->press(Qt::Key_Escape);
    EXPECT_EQ(openDialog<EpgProgrammeSheet>(u"epg-programme"_s), nullptr);
}

INSTANTIATE_TEST_SUITE_P(TvAndPointer, GuideOfProviderTexts, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Tv" : "Pointer"; });

// The hours along the top stand whole, whatever minute the guide opens at: the hour whose tick has scrolled under the
// channel names keeps its label just after the names while it fits before the next one, and every other label stands
// just after its tick. "epg_guide_hour_axis_tv.png" and "epg_guide_hour_axis.png" (opened at 14:29, as the view
// starts at 14:05).
class GuideHourAxis : public ::testing::TestWithParam<bool>
{};

TEST_P(GuideHourAxis, TheFirstHourStandsWholeAfterTheNamesAndTheOthersAtTheirTicks)
{
    const bool tv = GetParam();
    const std::unique_ptr<test::ScreenHarness> h = test::appHarness(tv);
    Store store(*h);
    const QList<LiveChannel> list = channels(6);
    for (int i = 1; i <= 6; ++i)
        store.guides[i] = day(i);
    Routes routes(*h);
    const int axisLeft = EpgGuideWindow::kNamesWidth + 1;
    // The view starts 24 minutes before the time of opening: at 14:05, 14:13, 14:00 and 14:59. In
    // the last case 15:00 lies only 5 px into the axis, which leaves 14:00 no room before it.
    const struct
    {
        QTime opened;
        const char *first; ///< the first label shown
        bool moved;        ///< it stands after the names, its tick under them
    } cases[] = {
        {QTime(14, 29), "14:00", true},  // its tick 25 px under the names: the label was cut to "0"
        {QTime(14, 37), "14:00", true},  // 65 px: the label was not shown at all
        {QTime(14, 24), "14:00", false}, // at the edge
        {QTime(15, 23), "15:00", false}, // the tick of 15:00 just after the names: no room for 14:00 before it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opened.toString().toStdString());
        // Set before the guide is built, as its window and the start of its view follow from the
        // time at which it opens.
        store.clock.setMicros(QDateTime(kNow.date(), c.opened).toMSecsSinceEpoch() * 1000);
        EpgGuideScreen *guide = routes.showGuide(*h, list, std::nullopt, umgebung(store));
        ASSERT_NE(guide, nullptr);
        EpgGuideGrid *grid = guide->grid();
        const QList<EpgGuideGrid::HourLabel> labels = grid->hourLabels();
        ASSERT_GE(labels.size(), 2);
        EXPECT_EQ(labels.first().text.toStdString(), c.first);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const EpgGuideGrid::HourLabel &label = labels[i];
            SCOPED_TRACE(label.text.toStdString());
            const bool moved = i == 0 && c.moved;
            // Only the first label may leave its tick, and only in the cases marked as moved.
            EXPECT_EQ(label.tick < axisLeft, moved);
            // Opened at 14:29, the tick of 14:00 lies at axisLeft - 25 while its label starts at
            // axisLeft + 4; the tick of 15:00 is at axisLeft + 275 and its label at axisLeft +
            // 279.
            EXPECT_EQ(label.rect.left(), (moved ? axisLeft : label.tick) + 4) << "just after the names, or its tick";
            EXPECT_GE(label.rect.top(), 0);
            EXPECT_LE(label.rect.bottom(), EpgGuideWindow::kHeaderHeight);
            if (i > 0) {
                EXPECT_GE(label.rect.left() - labels[i - 1].rect.right(), 8) << "apart from the one before";
            }
        }
        // What the screen shows: no part of a label at the axis's edge, where a cut one began.
        h->waitForFrames();
        const QImage picture = h->picture();
        const int scale = picture.width() / h->window()->width();
        const QPoint origin = grid->viewport()->mapTo(h->window(), QPoint());
        // The header's ground colour, taken 2 px from its top and so above the band searched
        // below.
        const QRgb ground = picture.pixel((origin.x() + axisLeft + 2) * scale, (origin.y() + 2) * scale);
        int marks = 0;
        // The band is 3 px wide, one less than the 4 px a label keeps from the axis, so a label
        // that stands whole leaves it empty. The 6 px at the top and bottom of the header are left
        // out.
        for (int y = 6 * scale; y < (EpgGuideWindow::kHeaderHeight - 6) * scale; ++y) {
            for (int x = 0; x < 3 * scale; ++x)
                marks += picture.pixel((origin.x() + axisLeft) * scale + x, origin.y() * scale + y) != ground;
        }
        EXPECT_EQ(marks, 0) << "the first label reaches the axis's edge";
        if (c.opened == QTime(14, 29))
            h->savePicture(tv ? u"epg_guide_hour_axis_tv"_s : u"epg_guide_hour_axis"_s);
        // Back to the first page, so that the next case builds a new guide at its own time on the
        // same stack.
        Navigator::instance().pop();
        h->waitForFrames();
    }
}

INSTANTIATE_TEST_SUITE_P(TvAndPointer, GuideHourAxis, ::testing::Bool(), test::tvOrPointer);

// The guide in Arabic, on a television and on a desktop: "epg_guide_ar_tv.png" and "epg_guide_ar_720p.png".
class ArabicGuide : public ::testing::TestWithParam<bool>
{};

TEST_P(ArabicGuide, TheGridRunsFromTheRightArrowLeftMovesOnInTimeAndAClickFindsTheBlockDrawnThere)
{
    const bool tv = GetParam();
    const std::unique_ptr<test::ScreenHarness> h = test::appHarness(tv);
    Store store(*h);
    const QList<LiveChannel> list = channels(8);
    for (int i = 1; i <= 8; ++i)
        store.guides[i] = day(i);
    Routes routes(*h);
    EpgGuideScreen *guide = routes.showGuide(*h, list, 3, umgebung(store));
    ASSERT_NE(guide, nullptr);
    // Switched after the guide is open: showGuide sets English, so the grid has to turn round
    // while it is on screen.
    test::ArabicInterface arabisch(h->window());
    h->waitForFrames();
    EpgGuideGrid *grid = guide->grid();
    ASSERT_EQ(grid->layoutDirection(), Qt::RightToLeft);
    ASSERT_TRUE(grid->cursor());
    const EpgGuideGrid::Cell start = *grid->cursor();
    // Mirrored, the names take the last kNamesWidth px of the viewport, and this is where they
    // begin.
    const int namesLeft = grid->viewport()->width() - EpgGuideWindow::kNamesWidth;

    // The keys follow the screen and the index follows time: as time runs leftwards here, index +
    // 1 lies to the left.
    h->press(Qt::Key_Left);
    ASSERT_TRUE(grid->cursor());
    EXPECT_EQ(*grid->cursor(), (EpgGuideGrid::Cell{start.row, start.index + 1})) << "arrow-left moves on in time";
    const QRect next = grid->blockRect(*grid->cursor());
    EXPECT_LT(next.center().x(), grid->blockRect(start).center().x()) << "the next programme lies to the left";
    EXPECT_LT(next.right(), namesLeft) << "the names column stands on the right";
    h->savePicture(tv ? u"epg_guide_ar_tv"_s : u"epg_guide_ar_720p"_s);
    h->press(Qt::Key_Right);
    EXPECT_EQ(*grid->cursor(), start) << "arrow-right goes back in time";

    // next was measured before arrow-right, so the click counts on the view not having scrolled
    // since. The cursor is back on the earlier programme, so details of index + 1 can come only
    // from the place clicked.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, (next & grid->viewport()->rect()).center());
    h->waitForFrames();
    auto *sheet = openDialog<EpgProgrammeSheet>(u"epg-programme"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(labelText(sheet, u"epg-programme-title"_s), grid->blocks(start.row)->at(start.index + 1).entry.title);
    h->press(Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(TvAndDesktop, ArabicGuide, ::testing::Bool(), test::tvOrPointer);

// Rotated to id 3 the list reads 3, 4, 5, 6, 1, 2. Row 1 is id 4, "3sat", and the player has to
// take over this order together with that index, so that changing channels there follows the
// guide.
TEST(EpgGuideScreen, WatchingAProgrammeOfRowFourStartsThePlayerAtIndexOneOfTheRotatedList)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    Store store(h);
    const QList<LiveChannel> list = channels(6);
    for (int i = 1; i <= 6; ++i)
        store.guides[i] = day(i);
    Routes routes(h);
    test::FakePlayerController *player = nullptr;
    EpgGuideScreen *guide = routes.showGuide(h, list, 3, umgebung(store, &player));
    ASSERT_NE(guide, nullptr);

    const EpgEntry entry = guide->grid()->blocks(1)->first().entry;
    // openProgramme carries on after the sheet closes, so waiting for it here would block the test
    // before it could press anything. It runs detached, and the sheet is looked up some frames
    // later.
    startDetached(guide->openProgramme(1, entry));
    h.waitForFrames();
    auto *sheet = openDialog<EpgProgrammeSheet>(u"epg-programme"_s);
    ASSERT_NE(sheet, nullptr);
    // The line holds the channel, a bullet and the times; section keeps what stands before the
    // first bullet.
    EXPECT_EQ(labelText(sheet, u"epg-programme-time"_s).section(u" • "_s, 0, 0), u"3sat"_s);
    sheet->findChild<QPushButton *>(u"epg-watch"_s)->click();
    h.waitForFrames();

    // The player lies above the guide now, so top gives the player.
    auto *screen = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->state().index(), 1);
    ASSERT_EQ(screen->state().channels().size(), 6);
    EXPECT_EQ(screen->state().channels().at(1).name(), u"3sat"_s);
    EXPECT_EQ(screen->state().channels().first().name(), u"arte"_s);
    EXPECT_EQ(openDialog<EpgProgrammeSheet>(u"epg-programme"_s), nullptr) << "the sheet closed";
}

TEST(EpgGuideScreen, TheRecordButtonSchedulesOrRecordsNowAndReportsOnlyWhileTheSheetIsOpen)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    const L t = AppTexte::texte();
    Store store(h);
    const QList<LiveChannel> list = channels(2);
    // Both guides stay empty, as openProgramme is handed the entry itself and needs no block in
    // the grid.
    store.guides[1] = {};
    store.guides[2] = {};
    Routes routes(h);
    EpgGuideScreen *guide = routes.showGuide(h, list, std::nullopt, umgebung(store));
    ASSERT_NE(guide, nullptr);

    struct Case
    {
        const char *what;
        EpgEntry entry;
        bool starts;
        bool available;
        // Empty where the sheet must not offer a recording at all.
        QString button;
        QString notice;
    };
    // Seen from 14:37, this one ended at 9:00, the next runs until 15:50 and the last starts at
    // 20:15.
    const EpgEntry ended = programme(u"Breakfast"_s, at(8, 0), at(9, 0));
    const EpgEntry running = programme(u"Afternoon Film"_s, at(14, 0), at(15, 50));
    const EpgEntry coming = programme(u"Quiz Night"_s, at(20, 15), at(21, 0));
    const Case cases[] = {
        {"ended: no button", ended, true, true, QString(), QString()},
        {"running: records until its end", running, true, true, u"Record now (until 15:50)"_s,
         t.liveRecordingStarted()},
        {"coming: armed for its start", coming, true, true, u"Schedule recording (20:15)"_s,
         t.liveRecordingScheduled(u"Quiz Night"_s, u"20:15"_s)},
        {"running, not started by the service: said so", running, false, true, u"Record now (until 15:50)"_s,
         t.liveRecordingStartFailed(t.liveRecordingNotStartedReason())},
        {"no recordings in this program: said so, nothing claimed", coming, true, false,
         u"Schedule recording (20:15)"_s, t.liveRecordingNotAvailable()},
    };
    // The fake gets the guide's clock, so both agree on what is running and what is still to come.
    routes.recordings.uhr = &store.clock;
    for (const Case &c : cases) {
        // Emptied for each case, so that a single job after the click is the job of that click.
        routes.recordings.auftraege.clear();
        routes.recordings.starten = c.starts;
        routes.recordings.verfuegbar = c.available;
        startDetached(guide->openProgramme(1, c.entry));
        h.waitForFrames();
        auto *sheet = openDialog<EpgProgrammeSheet>(u"epg-programme"_s);
        ASSERT_NE(sheet, nullptr) << c.what;
        QPushButton *record = sheet->recordButton();
        if (c.button.isEmpty()) {
            EXPECT_EQ(record, nullptr) << c.what;
            sheet->closeNow();
            h.waitForFrames();
            continue;
        }
        ASSERT_NE(record, nullptr) << c.what;
        EXPECT_EQ(record->text(), c.button) << c.what;
        record->click();
        h.waitForFrames();
        // The request reaches the service wherever there is a button, even where it is then
        // refused: starts and available change the notice, not the job.
        ASSERT_EQ(routes.recordings.auftraege.size(), 1) << c.what;
        const auto &job = routes.recordings.auftraege.first();
        // Row 1 is id 2, as the list is not rotated.
        EXPECT_EQ(job.channelName, u"ZDF HD"_s);
        EXPECT_EQ(job.streamId, 2);
        EXPECT_EQ(job.streamUrl, u"http://127.0.0.1:9/live/u/p/2.ts"_s);
        EXPECT_EQ(job.title, c.entry.title);
        EXPECT_EQ(job.start, c.entry.start());
        EXPECT_EQ(job.end, c.entry.end());
        EXPECT_EQ(openDialog<EpgProgrammeSheet>(u"epg-programme"_s), nullptr) << c.what;
        EXPECT_EQ(Messenger::instance().sichtbarerText(), c.notice) << c.what;
        // Lets the notice run out, so that neither the next case nor the check for an empty text
        // at the end can read this one.
        h.advanceMs(Messenger::kAnzeigeMs);
    }

    // A sheet closed while the service is asked shows nothing afterwards.
    struct Slow final : ScheduledRecordingService
    {
        test::GatedCalls<int, RecordingOutcome> gate;
        QCoro::Task<RecordingOutcome> schedule(QString, qint64, QString, QString, QDateTime, QDateTime) override
        {
            // The arguments play no part here; the request waits at position 0 until the test
            // answers it.
            return gate.fn()(0);
        }
    } slow;
    // slow is a local, so the fake of Routes has to be installed again below, before slow is
    // destroyed.
    ScheduledRecordingService::install(&slow);
    startDetached(guide->openProgramme(0, coming));
    h.waitForFrames();
    auto *sheet = openDialog<EpgProgrammeSheet>(u"epg-programme"_s);
    ASSERT_NE(sheet, nullptr);
    sheet->recordButton()->click();
    // Checked before any frame passes: the button has to go off within the click itself, or a
    // second press could get in.
    EXPECT_FALSE(sheet->recordButton()->isEnabled()) << "one press, one recording";
    // Escape comes before the answer on purpose; with the sheet still open the answer would bring
    // up its notice.
    h.press(Qt::Key_Escape);
    slow.gate.answer(0, RecordingOutcome::armed());
    h.waitForFrames();
    EXPECT_EQ(Messenger::instance().sichtbarerText(), QString());
    ScheduledRecordingService::install(&routes.recordings);
}

TEST(EpgGuideScreen, ASearchHitJumpsToItsRowGlidesToItsStartAndOpensItsDetails)
{
    test::ScreenHarness h;
    h.useAppTheme();
    QCoro::waitFor(AppSettings::instance().load());
    Store store(h);
    const QList<LiveChannel> list = channels(40);
    for (int i = 1; i <= 40; ++i)
        store.guides[i] = day(i);
    store.guides[2] = {};
    store.guides[30] = {programme(u"Breaking News Special"_s, at(22, 0), at(23, 0))};
    Routes routes(h);
    EpgGuideScreen *guide = routes.showGuide(h, list, std::nullopt, umgebung(store));
    ASSERT_NE(guide, nullptr);
    h.hoverSweep();
    h.savePicture(u"epg_guide"_s);

    guide->searchButton()->click();
    h.waitForFrames();
    auto *dialog = openDialog<EpgSearchDialog>(u"epg-search"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(h.focusLabel(), dialog->field()->focusStop()->objectName());
    // Spaces and capitals are dropped before comparing, so this becomes "breaking" and has to find
    // the title written "Breaking".
    dialog->field()->setText(u" BREAKING "_s);
    dialog->findChild<QPushButton *>(u"epg-search-go"_s)->click();
    // The hits are sorted in a worker thread.
    ASSERT_TRUE(QTest::qWaitFor([] { return openDialog<EpgSearchHitsSheet>(u"epg-search-hits"_s) != nullptr; }));
    h.waitForFrames();

    auto *hits = openDialog<EpgSearchHitsSheet>(u"epg-search-hits"_s);
    ASSERT_NE(hits, nullptr);
    ASSERT_NE(hits->list(), nullptr);
    ASSERT_EQ(hits->list()->model()->rowCount(), 1);
    EXPECT_EQ(hits->list()->model()->index(0, 0).data().toString(),
              u"Breaking News Special\nChannel 30 • 22:00–23:00"_s);
    EXPECT_EQ(hits->findChild<QPushButton *>(u"epg-search-more"_s), nullptr) << "every channel was searched";
    EXPECT_EQ(openDialog<EpgSearchProgress>(u"epg-search-progress"_s), nullptr) << "progress closed";
    EXPECT_EQ(h.focusLabel(), u"0"_s) << "the first hit is current";
    h.press(Qt::Key_Return);
    EXPECT_EQ(openDialog<EpgSearchHitsSheet>(u"epg-search-hits"_s), nullptr);

    EpgGuideGrid *grid = guide->grid();
    // Row 29 at 56 px a row would be 1624 px down, but 40 rows make only 2240 px, so in a tall
    // view the scroll bar ends earlier and the row stands below the top.
    EXPECT_EQ(grid->verticalScrollBar()->value(), std::min(29 * 56, grid->verticalScrollBar()->maximum()));
    auto *glide = grid->horizontalScrollBar()->findChild<QPropertyAnimation *>();
    ASSERT_NE(glide, nullptr);
    // 22:00 is nine hours in, 2700 px, and 60 px of space before it leave 2640. Only the end value
    // is read, so the test need not wait out the 400 ms of the glide.
    EXPECT_EQ(glide->endValue().toInt(), grid->window().offsetFor(at(22, 0)) - 60);
    EXPECT_EQ(glide->duration(), 400);
    EXPECT_EQ(glide->easingCurve().type(), QEasingCurve::OutCubic);
    auto *sheet = openDialog<EpgProgrammeSheet>(u"epg-programme"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(labelText(sheet, u"epg-programme-title"_s), u"Breaking News Special"_s);
    h.hoverSweep();
    h.savePicture(u"epg_programme_sheet"_s);
    sheet->closeNow();
    h.waitForFrames();

    // Nothing found: the sheet says so; too short a query asks nothing.
    const qsizetype asked = store.gated.asked.size();
    // Two characters are the least a query needs: "zzz" runs and reports that nothing matched,
    // while "z" brings up no result at all.
    for (const QString &query : {u"zzz"_s, u"z"_s}) {
        guide->searchButton()->click();
        h.waitForFrames();
        dialog = openDialog<EpgSearchDialog>(u"epg-search"_s);
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(query);
        dialog->findChild<QPushButton *>(u"epg-search-go"_s)->click();
        if (query.size() >= 2) {
            ASSERT_TRUE(
                QTest::qWaitFor([] { return openDialog<EpgSearchHitsSheet>(u"epg-search-hits"_s) != nullptr; }));
        }
        h.waitForFrames();
        hits = openDialog<EpgSearchHitsSheet>(u"epg-search-hits"_s);
        if (query.size() < 2) {
            EXPECT_EQ(hits, nullptr);
            continue;
        }
        ASSERT_NE(hits, nullptr);
        // Without hits the sheet has no list, only the line that says so.
        EXPECT_EQ(hits->list(), nullptr);
        EXPECT_EQ(labelText(hits, u"epg-search-none"_s), u"No matches."_s);
        hits->closeNow();
        h.waitForFrames();
    }
    EXPECT_EQ(store.gated.asked.size(), asked);
}

TEST(EpgGuideScreen, ACancelledSearchClosesAtOnceAndShowsNothingAndAClosedGuideStopsIt)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    Store store(h);
    const QList<LiveChannel> list = channels(20);
    for (int i = 1; i <= 12; ++i) // the rows in view
        store.guides[i] = {programme(u"News"_s, at(15, 0), at(15, 30))};
    Routes routes(h); // the other guides wait for the test
    EpgGuideScreen *guide = routes.showGuide(h, list, std::nullopt, umgebung(store));
    ASSERT_NE(guide, nullptr);
    // The search starts around the rows in view: its first batch answers at once, the second waits.
    const QList<int> order = EpgProgrammeSearch::nearestFirst(20, guide->grid()->centreRow());
    // Were the centre row 5, the first eight would be rows 5, 6, 4, 7, 3, 8, 2 and 9, all with
    // guides, and the next eight would reach row 15, where guides are held back from row 12 on.
    // The rest of the test depends on this split, so it is checked first.
    ASSERT_LT(*std::max_element(order.cbegin(), order.cbegin() + 8), 12);
    ASSERT_GE(*std::max_element(order.cbegin() + 8, order.cbegin() + 16), 12);

    // Starts a search and returns after a few frames, while it may still be running, so that the
    // caller can find its progress and break it off.
    const auto search = [&] {
        guide->searchButton()->click();
        h.waitForFrames();
        auto *dialog = openDialog<EpgSearchDialog>(u"epg-search"_s);
        dialog->field()->setText(u"news"_s);
        dialog->findChild<QPushButton *>(u"epg-search-go"_s)->click();
        h.waitForFrames();
    };
    search();
    auto *progress = openDialog<EpgSearchProgress>(u"epg-search-progress"_s);
    ASSERT_NE(progress, nullptr) << "the second batch waits";
    EXPECT_EQ(labelText(progress, u"epg-search-progress-text"_s), u"Loading guide: 8 / 20"_s);
    progress->findChild<QPushButton *>(u"epg-search-stop"_s)->click();
    h.waitForFrames();
    EXPECT_EQ(openDialog<EpgSearchProgress>(u"epg-search-progress"_s), nullptr) << "closed at once";
    const auto answerAll = [&] {
        // The store lets four requests run at once: each answer starts the next waiting one.
        for (int i = 0; i < 3; ++i) {
            store.gated.answerOpen(Guide{});
            h.waitForFrames();
        }
    };
    // Answered after the stop, so that a search still going on would give itself away by further
    // requests or by a sheet of hits.
    answerAll();
    EXPECT_EQ(openDialog<EpgSearchHitsSheet>(u"epg-search-hits"_s), nullptr);
    // order holds rows and asked holds stream ids, hence the + 1. Place 15 is the last of the
    // second batch and place 16 the first of the third.
    EXPECT_TRUE(store.gated.asked.contains(order.at(15) + 1)) << "the running batch ended";
    EXPECT_FALSE(store.gated.asked.contains(order.at(16) + 1)) << "no further batch started";

    // The guides answered so far are forgotten, so the second search has to ask for them again and
    // is held up like the first.
    store.epg.clear();
    search();
    ASSERT_NE(openDialog<EpgSearchProgress>(u"epg-search-progress"_s), nullptr);
    Navigator::instance().pop();
    // Processing events need not carry out a deleteLater while no event loop is running, so the
    // pending deletions are sent by hand; the guide has to be gone before the answers come.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    h.waitForFrames();
    EXPECT_EQ(openDialog<EpgSearchProgress>(u"epg-search-progress"_s), nullptr) << "it went with the guide";
    // These answers wake a search whose guide no longer exists; it has to end without opening a
    // sheet.
    answerAll();
    EXPECT_EQ(openDialog<EpgSearchHitsSheet>(u"epg-search-hits"_s), nullptr);
    EXPECT_EQ(Navigator::instance().depth(), 1);
}
