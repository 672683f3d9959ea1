/*
 * Starts three coroutines that want the same lock and records when each enters and leaves, to show
 * that they never overlap and enter in the order they asked.
 */
#include "core/utils/async_mutex.h"

#include <QCoro/QCoroTimer>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Holds the lock across a suspension so that the next caller really has to wait.
QCoro::Task<void> critical(AsyncMutex &mutex, QStringList &trace, QString name)
{
    const AsyncMutex::Guard guard = co_await mutex.lock();
    trace << name + QStringLiteral(" an");
    QTimer yield;
    yield.setSingleShot(true);
    yield.start(0);
    co_await yield;
    trace << name + QStringLiteral(" aus");
}

TEST(AsyncMutex, LetsWaitersInOneAtATimeInArrivalOrder)
{
    AsyncMutex mutex;
    QStringList trace;
    auto a = critical(mutex, trace, QStringLiteral("a"));
    auto b = critical(mutex, trace, QStringLiteral("b"));
    auto c = critical(mutex, trace, QStringLiteral("c"));
    // The last one is awaited first, so the order in the trace comes from the mutex and not from
    // the order of waiting; a and b have released the lock by then.
    QCoro::waitFor(c);
    QCoro::waitFor(a);
    QCoro::waitFor(b);
    EXPECT_EQ(trace, (QStringList{QStringLiteral("a an"), QStringLiteral("a aus"), QStringLiteral("b an"),
                                  QStringLiteral("b aus"), QStringLiteral("c an"), QStringLiteral("c aus")}));
    EXPECT_FALSE(mutex.isLocked());
}

} // namespace
