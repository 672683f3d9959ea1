/*
 * Checks how the focus enters and leaves the content area of a TV screen. The LivePage fixture
 * builds a whole screen, registers its toolbar, search field and first category under the name
 * "live", then sends key presses through the harness and compares the label of the focused widget.
 * Entry goes through TvFocusRegistry by area name, and arrows at the content's edge reach the
 * neighbours registered under the same name. The registry is static, so the fixture withdraws its
 * entries after each test.
 */
#include "features/shared/focus_traversal.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_reach_top_bar.h"
#include "focus_test_widgets.h"
#include "support/screen_harness.h"

#include <QLineEdit>
#include <QScrollArea>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A live screen as the arrow keys see it: a rail outside, and inside the top-bar wrapper a toolbar, a search
// field, a category column and a scrolling grid of tiles as the content.
class LivePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *shell = new QWidget;
        auto *rail = new QWidget(shell);
        rail->setGeometry(0, 0, 100, 720);
        railStart = addButton(rail, "rail-start", {0, 0, 100, 50});
        railLive = addButton(rail, "rail-live", {0, 60, 100, 50});
        // Plays the shell's rail: true focuses rail-start, false focuses rail-live. Each request
        // is recorded, so a test can tell a visit to the rail from a move that went elsewhere.
        TvFocusRegistry::setShowAndFocusRail([this](bool oben) {
            railCalls << oben;
            (oben ? railStart : railLive)->setFocus();
        });

        auto *body = new QWidget;
        auto *page = new TvReachTopBar("live", body, shell);
        page->setGeometry(100, 0, 1180, 720);
        toolbar = addButton(body, "toolbar-live", {20, 10, 120, 40});
        search = new QLineEdit(body);
        search->setObjectName("search-live");
        search->setGeometry(200, 10, 300, 40);
        auto *column = new TvFocusScope(body);
        column->setGeometry(0, 80, 200, 600);
        category = addButton(column, "category-all", {10, 10, 180, 40});
        addButton(column, "category-news", {10, 60, 180, 40});

        // Tiles of 150 by 100 stand at steps of 170 by 120, so tile-1-1 lies at (170, 120), with
        // tile-1-0 to its left and tile-0-1 above it.
        auto *grid = new QWidget;
        grid->resize(880, 1200);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 2; ++col)
                addButton(grid, QStringLiteral("tile-%1-%2").arg(row).arg(col), {col * 170, row * 120, 150, 100});
        auto *scroll = new QScrollArea;
        scroll->setWidget(grid);
        content = new TvContentArea("live", scroll, body, [this] { ++entered; });
        content->setGeometry(220, 80, 900, 600);

        TvFocusRegistry::registerAppBar("live", toolbar);
        TvFocusRegistry::registerSearch("live", search);
        TvFocusRegistry::registerCategory("live", category);
        h.show(shell);
    }

    // Withdrawing an entry twice has to do no harm, because some tests have already withdrawn the
    // toolbar or the category themselves.
    void TearDown() override
    {
        TvFocusRegistry::unregisterAppBar("live", toolbar);
        TvFocusRegistry::unregisterSearch("live", search);
        TvFocusRegistry::unregisterCategory("live", category);
    }

    // Searches the descendants of the content alone, so the name has to be a tile's; for the
    // toolbar, search field or a category findChild returns null and the call would crash.
    void focus(const char *name) { content->findChild<QWidget *>(name)->setFocus(); }

    ScreenHarness h;
    QList<bool> railCalls;
    int entered = 0;
    QPushButton *railStart = nullptr;
    QPushButton *railLive = nullptr;
    QPushButton *toolbar = nullptr;
    QLineEdit *search = nullptr;
    QPushButton *category = nullptr;
    TvContentArea *content = nullptr;
};

TEST_F(LivePage, EnteringTheContentFocusesItsTopLeftTile)
{
    EXPECT_EQ(content->objectName(), "content-live");
    ASSERT_TRUE(TvFocusRegistry::enterContentArea("live"));
    EXPECT_EQ(h.focusLabel(), "tile-0-0");
    EXPECT_EQ(entered, 1);
}

TEST_F(LivePage, ArrowLeftAtTheLeftEdgeReachesTheColumnElseTheRail)
{
    focus("tile-1-1");
    EXPECT_TRUE(h.press(Qt::Key_Left));
    EXPECT_EQ(h.focusLabel(), "tile-1-0");
    // The second argument marks a held key: a repeat crosses from the grid into the column just as
    // a fresh press does.
    EXPECT_TRUE(h.press(Qt::Key_Left, true));
    EXPECT_EQ(h.focusLabel(), "category-all");
    EXPECT_THAT(railCalls, IsEmpty());

    // Without a registered category the same key falls through to the rail, which is asked with
    // false and so focuses rail-live.
    TvFocusRegistry::unregisterCategory("live", category);
    focus("tile-1-0");
    EXPECT_TRUE(h.press(Qt::Key_Left));
    EXPECT_EQ(h.focusLabel(), "rail-live");
    EXPECT_THAT(railCalls, ElementsAre(false));

    TvFocusRegistry::setShowAndFocusRail({}); // no TV shell
    focus("tile-1-0");
    EXPECT_FALSE(h.press(Qt::Key_Left)) << "passes on unhandled";
    EXPECT_EQ(h.focusLabel(), "tile-1-0");
    EXPECT_FALSE(h.release(Qt::Key_Left));
}

TEST_F(LivePage, ArrowUpFromTheTopRowReachesSearchThenTheToolbar)
{
    focus("tile-1-0");
    // The first press still moves inside the grid; from the top row the next two go to the
    // registered search field and from there to the toolbar.
    const char *path[] = {"tile-0-0", "search-live", "toolbar-live"};
    for (const char *next : path) {
        EXPECT_TRUE(h.press(Qt::Key_Up));
        EXPECT_EQ(h.focusLabel(), next);
    }

    TvFocusRegistry::unregisterAppBar("live", toolbar);
    search->setFocus();
    EXPECT_TRUE(h.press(Qt::Key_Up)) << "handled without a toolbar";
    EXPECT_EQ(h.focusLabel(), "search-live");
}

TEST_F(LivePage, AFokusAufThatNeverArrivesIsLoggedOnce)
{
    focus("tile-0-1");
    // A button that has no parent and is not shown cannot take the focus, so the attempts run out
    // within the 5000 ms and the tile keeps it.
    QPushButton detail(QStringLiteral("detail-play"));
    TvFocusRegistry::fokusAuf(&detail, "detail-play");
    h.advanceMs(5000);
    EXPECT_THAT(h.logLines(), ElementsAre("FOKUS: detail-play nicht erreicht (imBaum=false, jetzt=tile-0-1)"));
}

// The row is decided before the column: "lower" starts at x 0 but one pixel further down, so it
// loses to "left" at (100, 0). "skipped" at x 0 and "disabled" at x 50 lie further left in the top
// row, yet neither may be chosen.
TEST(TvContentAreaEntry, TakesTheLeftMostControlOfTheTopMostRowThatTheArrowsMayReach)
{
    ScreenHarness h;
    int entered = 0;
    auto *inner = new QWidget;
    addButton(inner, "right", {300, 0, 100, 40});
    addButton(inner, "lower", {0, 1, 100, 40});
    addButton(inner, "left", {100, 0, 100, 40});
    setSkipTraversal(addButton(inner, "skipped", {0, 0, 50, 40}));
    addButton(inner, "disabled", {50, 0, 50, 40})->setEnabled(false);
    auto *area = new TvContentArea("vod", inner, nullptr, [&] { ++entered; });
    h.show(area);

    ASSERT_TRUE(TvFocusRegistry::enterContentArea("vod"));
    EXPECT_EQ(h.focusLabel(), "left");
    EXPECT_EQ(entered, 1);

    // With no focusable control left, entry has to answer false and must not run the callback, so
    // the count stays at 1.
    for (QWidget *w : inner->findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);
    EXPECT_FALSE(TvFocusRegistry::enterContentArea("vod"));
    EXPECT_EQ(entered, 1) << "nothing entered, nothing loaded";
}

TEST(TvContentAreaEntry, AnOlderAreaGoingAwayKeepsTheNewerRegistration)
{
    ScreenHarness h;
    auto *screen = new QWidget;
    auto *older = new TvContentArea("vod", new QWidget, screen);
    auto *newer = new TvContentArea("vod", new QWidget, screen);
    newer->setGeometry(0, 0, 400, 300);
    addButton(newer, "newer-tile", {0, 0, 100, 40});
    h.show(screen);

    // Both areas registered under "vod" and the newer one holds the entry, so the older one's
    // destruction must not clear it.
    delete older;
    EXPECT_TRUE(TvFocusRegistry::enterContentArea("vod"));
    EXPECT_EQ(h.focusLabel(), "newer-tile");
    delete newer;
    EXPECT_FALSE(TvFocusRegistry::enterContentArea("vod"));
}

} // namespace
