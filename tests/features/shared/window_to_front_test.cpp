#include "features/shared/window_to_front.h"

#include "core/utils/detached_task.h"
#include "support/fake_scheduler.h"

#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace tolvek;
using namespace tolvek::test;

namespace {

QCoro::Task<> answerInto(QPointer<QWidget> window, Scheduler &scheduler, std::optional<bool> &answer)
{
    answer = co_await bringWindowToFront(window, scheduler);
}

} // namespace

// Another start asks for the program's window: a minimised one comes back and is on the screen at once; one that the
// program shows while it starts is waited for; one that was closed (the program is ending) is not shown again, and
// the answer is no once the wait is over.
TEST(WindowToFront, AMinimisedWindowComesBackAStartingOneIsWaitedForAClosedOneStaysClosed)
{
    FakeScheduler scheduler;
    {
        QWidget window;
        window.showMinimized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        std::optional<bool> answer;
        startDetached(answerInto(&window, scheduler, answer));
        EXPECT_EQ(answer, true);
        EXPECT_FALSE(window.isMinimized());
    }
    {
        QWidget window;
        std::optional<bool> answer;
        startDetached(answerInto(&window, scheduler, answer));
        scheduler.advanceMs(1000);
        EXPECT_EQ(answer, std::nullopt) << "a window still to come is not given up at once";
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        scheduler.advanceMs(100);
        EXPECT_EQ(answer, true);
    }
    {
        QWidget window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.close();
        std::optional<bool> answer;
        startDetached(answerInto(&window, scheduler, answer));
        scheduler.advanceMs(2900);
        EXPECT_EQ(answer, std::nullopt);
        scheduler.advanceMs(200);
        EXPECT_EQ(answer, false);
        EXPECT_FALSE(window.isVisible()) << "a closed window is shown again";
    }
}
