/*
 * Checks the registry that maps area names to focus targets and entry operations, and its two
 * retrying moves. fokusAuf keeps trying to reach one given node and logs a failure; fokusZurueck
 * brings a lost focus back into an area, or moves once to a given target, without logging. The
 * tests drive time through the harness's scheduler, so attempts can be counted to the millisecond.
 * Registrations are static and outlive a test unless they are withdrawn or their owner is
 * destroyed.
 */
#include "features/shared/tv_focus_registry.h"
#include "focus_test_widgets.h"
#include "support/screen_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class TvFocusRegistryTest : public ::testing::Test
{
protected:
    // The focus starts on "start", which is why the expected log lines end in "jetzt=start" and
    // why tests for a lost focus have to remove it first.
    void SetUp() override
    {
        screen = new QWidget;
        start = addButton(screen, "start", {0, 0, 100, 40});
        other = addButton(screen, "other", {120, 0, 100, 40});
        category = addButton(screen, "category-all", {0, 100, 100, 40});
        view = new QListView(screen);
        view->setGeometry(300, 100, 300, 300);
        model = new QStandardItemModel(view);
        fillRows(model, {"k1", "k2", "k3"});
        view->setModel(model);
        h.show(screen);
        start->setFocus();
    }

    // Runs while owner and the widgets still exist, so the withdrawals can name them. Tests that
    // registered none of these entries pass through here as well, so an absent entry has to be
    // accepted.
    void TearDown() override
    {
        TvFocusRegistry::unregisterCategory("live", category);
        TvFocusRegistry::unregisterCategoryEnter("live", &owner);
        TvFocusRegistry::unregisterContentEnter("series", &owner);
    }

    // A widget of the screen that is not shown yet.
    QPushButton *hiddenButton(const QString &name)
    {
        QPushButton *button = addButton(screen, name, {0, 300, 100, 40});
        button->hide();
        return button;
    }

    ScreenHarness h;
    QObject owner;
    QWidget *screen = nullptr;
    QPushButton *start = nullptr;
    QPushButton *other = nullptr;
    QPushButton *category = nullptr;
    QListView *view = nullptr;
    QStandardItemModel *model = nullptr;
};

TEST_F(TvFocusRegistryTest, AWithdrawalRemovesOnlyItsOwnEntry)
{
    using Register = FocusNode (*)(const QString &, const FocusNode &);
    using Unregister = void (*)(const QString &, const FocusNode &);
    using Lookup = FocusNode (*)(const QString &);
    // The toolbar and search registrations share their signatures, so one table runs both through
    // the same steps.
    const struct
    {
        Register reg;
        Unregister unreg;
        Lookup lookup;
    } kinds[] = {{TvFocusRegistry::registerAppBar, TvFocusRegistry::unregisterAppBar, TvFocusRegistry::appBarFor},
                 {TvFocusRegistry::registerSearch, TvFocusRegistry::unregisterSearch, TvFocusRegistry::searchFor}};
    for (const auto &kind : kinds) {
        EXPECT_EQ(kind.reg("live", start), FocusNode(start));
        // Replaces "start" under the same name. The following withdrawal of "start" then finds a
        // different node and must leave it alone; only withdrawing "other" empties the entry.
        kind.reg("live", other); // a newer screen of the same area
        kind.unreg("live", start);
        EXPECT_EQ(kind.lookup("live"), FocusNode(other)) << "another node keeps the entry";
        kind.unreg("live", other);
        EXPECT_TRUE(kind.lookup("live").isNull());
    }
}

TEST_F(TvFocusRegistryTest, OperationsBelongToTheirOwner)
{
    QObject newer;
    int olderCalls = 0, newerCalls = 0;
    // Each operation counts its call and answers true, so the counters show which owner's
    // operation ran.
    TvFocusRegistry::registerContentEnter("series", &owner, [&] { return ++olderCalls > 0; });
    TvFocusRegistry::registerContentEnter("series", &newer, [&] { return ++newerCalls > 0; });
    TvFocusRegistry::unregisterContentEnter("series", &owner);
    EXPECT_TRUE(TvFocusRegistry::enterContentArea("series"));
    EXPECT_EQ(newerCalls, 1);
    EXPECT_EQ(olderCalls, 0);
    TvFocusRegistry::unregisterContentEnter("series", &newer);
    EXPECT_FALSE(TvFocusRegistry::enterContentArea("series"));

    {
        // The owner is destroyed at the end of this block without withdrawing, so its operation
        // must not run afterwards and the count stays at 0.
        QObject gone;
        TvFocusRegistry::registerContentEnter("series", &gone, [&] { return ++olderCalls > 0; });
    }
    EXPECT_FALSE(TvFocusRegistry::enterContentArea("series")) << "an owner that is gone is never called";
    EXPECT_EQ(olderCalls, 0);
}

TEST_F(TvFocusRegistryTest, EnterCategoryFallsBackToTheFirstEntry)
{
    EXPECT_FALSE(TvFocusRegistry::enterCategory("live"));
    EXPECT_EQ(h.focusLabel(), "start");

    bool moves = false;
    // Captures moves by reference, so the test switches the operation's answer later without
    // registering it again.
    TvFocusRegistry::registerCategoryEnter("live", &owner, [&] {
        if (moves)
            other->setFocus();
        return moves;
    });
    // Now both ways exist: the operation is asked first, and the registered entry takes the focus
    // only because the answer was false.
    TvFocusRegistry::registerCategory("live", category);
    EXPECT_TRUE(TvFocusRegistry::enterCategory("live"));
    EXPECT_EQ(h.focusLabel(), "category-all") << "the operation answered false";

    moves = true;
    EXPECT_TRUE(TvFocusRegistry::enterCategory("live"));
    EXPECT_EQ(h.focusLabel(), "other");

    moves = false;
    category->hide();
    EXPECT_FALSE(TvFocusRegistry::enterCategory("live")) << "a hidden first entry cannot take the focus";
    EXPECT_EQ(h.focusLabel(), "other");
}

TEST_F(TvFocusRegistryTest, FokusAufReachesANodeThatAppearsLater)
{
    QPushButton *later = hiddenButton("later");
    TvFocusRegistry::fokusAuf(later, "later");
    // Attempts fall at 0, 120, 240, 360, 480 and 600 ms. The button appears at 300 ms, so the
    // attempt at 360 ms reaches it and no failure is logged.
    h.scheduler().nachMs(300, later, [later] { later->show(); });
    h.advanceMs(2000);
    EXPECT_EQ(h.focusLabel(), "later");
    EXPECT_THAT(h.logLines(), IsEmpty());
}

TEST_F(TvFocusRegistryTest, FokusAufLogsOnceAfterSixAttempts)
{
    // One target is in no window at all, the other is in the screen but disabled. Neither can take
    // the focus; the imBaum value in the log tells the two apart.
    QPushButton detached(QStringLiteral("detached"));
    QPushButton *disabled = addButton(screen, "disabled", {0, 300, 100, 40});
    disabled->setEnabled(false);
    // A child added to a parent that is already visible stays hidden until it is shown, so this
    // leaves being disabled as the one obstacle.
    disabled->show();
    const struct
    {
        QWidget *node;
        const char *line;
    } cases[] = {{&detached, "FOKUS: ziel nicht erreicht (imBaum=false, jetzt=start)"},
                 {disabled, "FOKUS: ziel nicht erreicht (imBaum=true, jetzt=start)"}};
    // Grows by one line per case, so each comparison also proves that the earlier target has not
    // logged again.
    QStringList expected;
    for (const auto &c : cases) {
        TvFocusRegistry::fokusAuf(c.node, "ziel");
        h.advanceMs(599); // 6 attempts: 5 waits of 120 ms
        EXPECT_EQ(h.logLines(), expected);
        h.advanceMs(1);
        expected << QString::fromUtf8(c.line);
        EXPECT_EQ(h.logLines(), expected);
    }
    h.advanceMs(5000);
    EXPECT_EQ(h.logLines(), expected);
    EXPECT_EQ(h.focusLabel(), "start");
}

TEST_F(TvFocusRegistryTest, ANewerFokusAufEndsTheOlderOneSilently)
{
    QPushButton first, second;
    // The second call replaces the first before its attempts run out, so the log names "zweite"
    // alone.
    TvFocusRegistry::fokusAuf(&first, "erste");
    TvFocusRegistry::fokusAuf(&second, "zweite");
    h.advanceMs(2000);
    EXPECT_THAT(h.logLines(), ElementsAre("FOKUS: zweite nicht erreicht (imBaum=false, jetzt=start)"));
}

TEST_F(TvFocusRegistryTest, AUserMoveEndsFokusAufQuietly)
{
    QPushButton *later = hiddenButton("later");
    TvFocusRegistry::fokusAuf(later, "later");
    // By 130 ms the attempts at 0 and 120 ms have failed. The focus then moves to "other", and
    // although the target is visible before the attempt at 240 ms, it must not take the focus
    // away.
    h.advanceMs(130);
    other->setFocus();
    later->show();
    h.advanceMs(2000);
    EXPECT_EQ(h.focusLabel(), "other");
    EXPECT_THAT(h.logLines(), IsEmpty());
}

TEST_F(TvFocusRegistryTest, FokusZurueckMovesOnceToAGivenTargetEvenWhenTheFocusIsAlive)
{
    // No area is given, just a row as the target, so the move happens even though "start" still
    // holds the focus.
    TvFocusRegistry::fokusZurueck(std::nullopt, FocusNode::row(view, "k2"));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "k2");
    // Moving away afterwards must not be undone: the order is used up and the scheduler holds no
    // further task.
    other->setFocus();
    h.advanceMs(3000);
    EXPECT_EQ(h.focusLabel(), "other");
    EXPECT_EQ(h.scheduler().pendingCount(), 0);
}

TEST_F(TvFocusRegistryTest, FokusZurueckIntoAnAreaActsOnlyWhenTheFocusIsLost)
{
    QPushButton *tile = addButton(screen, "series-tile", {700, 100, 100, 40});
    tile->show();
    QList<bool> railCalls;
    // Records the request without focusing anything, so the focus stays lost and the next attempt
    // still has a reason to run.
    TvFocusRegistry::setShowAndFocusRail([&](bool oben) { railCalls << oben; });
    bool contentReady = false;
    TvFocusRegistry::registerContentEnter("series", &owner, [&] {
        if (contentReady)
            tile->setFocus();
        return contentReady;
    });

    TvFocusRegistry::fokusZurueck(QStringLiteral("series"));
    h.advanceMs(2000);
    EXPECT_EQ(h.focusLabel(), "start") << "the focus was alive";
    EXPECT_THAT(railCalls, IsEmpty());

    // Deleting the focused widget leaves the application without a focus widget, the state in
    // which fokusZurueck into an area acts.
    delete start; // the route that held the focus closed
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    TvFocusRegistry::fokusZurueck(QStringLiteral("series"));
    h.waitForFrames();
    EXPECT_THAT(railCalls, ElementsAre(false)) << "no content yet: the rail";
    // The next attempt asks the content first and succeeds, so the rail is not asked a second
    // time.
    contentReady = true;
    h.advanceMs(150);
    EXPECT_EQ(h.focusLabel(), "series-tile");
    EXPECT_THAT(railCalls, ElementsAre(false));
}

TEST_F(TvFocusRegistryTest, FokusZurueckGivesUpSilentlyAfterTenAttempts)
{
    int railCalls = 0;
    // The callback counts but does not take the focus, so each of the ten attempts finds it still
    // lost and asks the rail once.
    TvFocusRegistry::setShowAndFocusRail([&](bool) { ++railCalls; });
    start->clearFocus();
    TvFocusRegistry::fokusZurueck(QStringLiteral("series"));
    h.advanceMs(10000);
    EXPECT_EQ(railCalls, 10);
    EXPECT_THAT(h.logLines(), IsEmpty());
}

} // namespace
