/*
 * Checks the movement rules of a category list without any widget. Step and scroll targets are
 * static calculations checked on plain numbers, while the limit for held keys and the delayed
 * preview keep state in a CategoryRules object. That object takes its time from a FakeScheduler,
 * so a wait ends only when the test advances it.
 */
#include "features/shared/category_rules.h"
#include "support/fake_scheduler.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

TEST(CategoryRules, StepsClampAtTheEndsAndWrapOnlyWhenAsked)
{
    struct Case
    {
        int current, rows, direction, step;
        bool wrap;
        std::optional<int> target;
    };
    // From row 18 of 20 a step of 3 would reach 21 and is clamped to 19. From 19 the same step has
    // nowhere to go and gives no target, unless wrapping leads to 0. A single row wraps onto
    // itself, and an empty list has no target even with wrapping.
    const Case cases[] = {
        {0, 20, +1, 1, true, 1},          {1, 20, +1, 3, false, 4},  {18, 20, +1, 3, false, 19},
        {19, 20, +1, 3, false, std::nullopt}, {19, 20, +1, 1, true, 0}, {0, 20, -1, 1, true, 19},
        {0, 20, -1, 3, false, std::nullopt},  {2, 20, -1, 3, false, 0}, {0, 1, +1, 1, true, 0},
        {0, 0, +1, 1, true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CategoryRules::stepTarget(c.current, c.rows, c.direction, c.step, c.wrap), c.target)
            << c.current << " of " << c.rows << " by " << c.direction * c.step;
}

TEST(CategoryRules, ScrollOffsetShowsTheWholeRowAndIsClamped)
{
    // viewport 560 px = 10 rows; offsets in pixels of 56-px rows
    EXPECT_EQ(CategoryRules::scrollTarget(3, 0, 560, 10000), 0) << "visible: stays";
    // Row 10 covers 560 to 616 px, and 616 - 560 = 56.
    EXPECT_EQ(CategoryRules::scrollTarget(10, 0, 560, 10000), 56) << "below: bottom at the viewport's bottom";
    EXPECT_EQ(CategoryRules::scrollTarget(2, 560, 560, 10000), 112) << "above: its top";
    // The last row ends at 5,600,000 px, which asks for an offset of 5,599,440; the extent cuts it
    // to 5,599,384.
    EXPECT_EQ(CategoryRules::scrollTarget(99'999, 0, 560, 5'599'384), 5'599'384) << "last of 10^5 rows";
    EXPECT_EQ(CategoryRules::scrollTarget(50, 0, 560, 1000), 1000) << "clamped to the extent";
}

TEST(CategoryRules, HeldKeyStepsAtMostEvery200Ms)
{
    FakeScheduler scheduler;
    CategoryRules rules(scheduler, scheduler.clock);
    EXPECT_TRUE(rules.darfSchritt(true)) << "long after the epoch";
    scheduler.advanceMs(199);
    EXPECT_FALSE(rules.darfSchritt(true));
    // This press at 199 ms does not restart the interval, or the held step one millisecond later
    // would be refused.
    EXPECT_TRUE(rules.darfSchritt(false)) << "a press is always allowed";
    scheduler.advanceMs(1);
    EXPECT_TRUE(rules.darfSchritt(true));
    EXPECT_FALSE(rules.darfSchritt(true));
}

TEST(CategoryRules, PreviewWaitsForRestSkipsOnceAndStaysOffForLongLists)
{
    FakeScheduler scheduler;
    CategoryRules rules(scheduler, scheduler.clock);
    QStringList chosen;
    auto select = [&](const std::optional<QString> &id) { chosen << id.value_or("none"); };

    rules.previewRequest(QString("a"), false, 1000, select);
    scheduler.advanceMs(399);
    rules.previewRequest(QString("b"), false, 1000, select);
    scheduler.advanceMs(400);
    EXPECT_EQ(chosen, QStringList{"b"}) << "moving on within 400 ms cancels the first";

    rules.previewRequest(QString("c"), false, 1001, select);
    rules.previewRequest(QString("d"), true, 10, select);
    scheduler.advanceMs(1000);
    EXPECT_EQ(chosen, QStringList{"b"}) << "never above 1000 items, nor for what the content shows";

    rules.suppressPreview();
    rules.previewRequest(std::nullopt, false, 0, select);
    scheduler.advanceMs(1000);
    // The request before this one used up the suppression, so this one counts down its 400 ms as
    // usual.
    rules.previewRequest(std::nullopt, false, 0, select);
    scheduler.advanceMs(400);
    EXPECT_EQ(chosen, (QStringList{"b", "none"})) << "skipped once after entering";
}
