#include "core/utils/pending_results.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tolvek;

namespace {

// A run that counts its starts and waits for the test to open the gate.
class GatedRuns
{
public:
    GatedRuns() { m_gate.start(); }

    PendingResults<QString, int>::Start value(int result, bool fail = false)
    {
        return [this, result, fail] { return run(this, m_gate.future(), result, fail); };
    }
    void open() { m_gate.finish(); }

    int starts = 0;

private:
    static QCoro::Task<int> run(GatedRuns *self, QFuture<void> gate, int result, bool fail)
    {
        ++self->starts;
        co_await gate;
        if (fail)
            throw std::runtime_error("kaputt");
        co_return result;
    }

    QPromise<void> m_gate;
};

// The message of the exception that the task ends with (waitFor cannot carry one out).
QCoro::Task<QString> failureOf(QCoro::Task<int> task)
{
    try {
        co_await std::move(task);
    } catch (const std::runtime_error &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

TEST(PendingResults, CallersOfOneKeyShareOneRunUntilItEnds)
{
    GatedRuns runs;
    PendingResults<QString, int> pending;
    auto a = pending.share(QStringLiteral("k"), runs.value(7));
    auto b = pending.share(QStringLiteral("k"), runs.value(8));
    auto other = pending.share(QStringLiteral("x"), runs.value(9));
    EXPECT_TRUE(pending.isRunning(QStringLiteral("k")));
    runs.open();

    EXPECT_EQ(QCoro::waitFor(std::move(b)), 7);
    EXPECT_EQ(QCoro::waitFor(std::move(a)), 7);
    EXPECT_EQ(QCoro::waitFor(std::move(other)), 9);
    EXPECT_EQ(runs.starts, 2);
    EXPECT_FALSE(pending.isRunning(QStringLiteral("k")));

    // After the end the next caller starts a new run.
    EXPECT_EQ(QCoro::waitFor(pending.share(QStringLiteral("k"), runs.value(10))), 10);
    EXPECT_EQ(runs.starts, 3);
}

TEST(PendingResults, AFailureReachesEveryCallerAndFreesTheKey)
{
    GatedRuns runs;
    PendingResults<QString, int> pending;
    auto a = pending.share(QStringLiteral("k"), runs.value(1, true));
    auto b = pending.share(QStringLiteral("k"), runs.value(2));
    runs.open();
    EXPECT_EQ(QCoro::waitFor(failureOf(std::move(a))), QStringLiteral("kaputt"));
    EXPECT_EQ(QCoro::waitFor(failureOf(std::move(b))), QStringLiteral("kaputt"));
    EXPECT_FALSE(pending.isRunning(QStringLiteral("k")));
    EXPECT_EQ(runs.starts, 1);
}

TEST(PendingResults, RunsOutliveTheHelper)
{
    GatedRuns runs;
    auto pending = std::make_unique<PendingResults<QString, int>>();
    auto a = pending->share(QStringLiteral("k"), runs.value(5));
    auto b = pending->share(QStringLiteral("k"), runs.value(6));
    pending.reset();
    runs.open();
    EXPECT_EQ(QCoro::waitFor(std::move(a)), 5);
    EXPECT_EQ(QCoro::waitFor(std::move(b)), 5);
}

} // namespace
