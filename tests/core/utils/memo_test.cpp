#include "core/utils/memo.h"
#include "support/gated_calls.h"

#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace tolvek;

namespace {

using Gated = test::GatedCalls<QString, int>;

/// A value that notes the thread it is freed on.
struct ThreadNoting
{
    std::atomic<QThread *> *freedOn;
    ~ThreadNoting() { freedOn->store(QThread::currentThread()); }
};

QCoro::Task<std::shared_ptr<const ThreadNoting>> threadNoting(std::atomic<QThread *> *freedOn)
{
    co_return std::make_shared<const ThreadNoting>(freedOn);
}

Memo<QString, int>::Start fetching(Gated &gated, const QString &key)
{
    return [&gated, key] { return gated.fn()(key); };
}

TEST(Memo, SharesAFetchHoldsItsAnswerAndAsksAgainForWhatItDidNotKeep)
{
    Gated gated;
    Memo<QString, int> memo;
    const auto positive = [](const int &value) { return value > 0; };

    auto a1 = memo.get(QStringLiteral("a"), fetching(gated, QStringLiteral("a")), positive);
    auto a2 = memo.get(QStringLiteral("a"), fetching(gated, QStringLiteral("a")), positive);
    auto b = memo.get(QStringLiteral("b"), fetching(gated, QStringLiteral("b")), positive);
    EXPECT_EQ(gated.asked, QList<QString>({"a", "b"}));
    gated.answer(0, 7);
    gated.answer(1, -1);
    EXPECT_EQ(QCoro::waitFor(std::move(a1)), 7);
    EXPECT_EQ(QCoro::waitFor(std::move(a2)), 7);
    EXPECT_EQ(QCoro::waitFor(std::move(b)), -1);

    EXPECT_TRUE(memo.holds(QStringLiteral("a")));
    EXPECT_EQ(QCoro::waitFor(memo.get(QStringLiteral("a"), fetching(gated, QStringLiteral("a")), positive)), 7);
    EXPECT_FALSE(memo.holds(QStringLiteral("b"))) << "an answer the caller does not keep is asked for again";
    auto again = memo.get(QStringLiteral("b"), fetching(gated, QStringLiteral("b")), positive);
    EXPECT_EQ(gated.asked.size(), 3);
    gated.answer(2, 3);
    EXPECT_EQ(QCoro::waitFor(std::move(again)), 3);
}

TEST(Memo, AFetchOfADroppedStateAnswersItsCallersButIsNotHeld)
{
    Gated gated;
    Memo<QString, int> memo;
    memo.follow(1);
    auto before = memo.get(QStringLiteral("a"), fetching(gated, QStringLiteral("a")));
    memo.follow(2);
    auto after = memo.get(QStringLiteral("a"), fetching(gated, QStringLiteral("a")));
    EXPECT_EQ(gated.asked.size(), 2) << "the new revision does not wait for the old fetch";

    gated.answer(1, 20);
    gated.answer(0, 10);
    EXPECT_EQ(QCoro::waitFor(std::move(before)), 10);
    EXPECT_EQ(QCoro::waitFor(std::move(after)), 20);
    EXPECT_EQ(QCoro::waitFor(memo.get(QStringLiteral("a"), fetching(gated, QStringLiteral("a")))), 20)
        << "the late answer of before did not replace the new one";

    memo.follow(2);
    EXPECT_TRUE(memo.holds(QStringLiteral("a"))) << "the same revision keeps what is held";
    memo.drop();
    EXPECT_FALSE(memo.holds(QStringLiteral("a")));
}

TEST(Memo, AFetchUnderWayOutlivesTheMemo)
{
    Gated gated;
    QCoro::Task<int> pending = [&gated] {
        Memo<QString, int> memo;
        return memo.get(QStringLiteral("a"), fetching(gated, QStringLiteral("a")));
    }();
    gated.answer(0, 5);
    EXPECT_EQ(QCoro::waitFor(std::move(pending)), 5);
}

TEST(Memo, WhatADropLetsGoOfIsFreedOnAWorker)
{
    for (const bool byRevision : {false, true}) {
        SCOPED_TRACE(byRevision ? "follow" : "drop");
        std::atomic<QThread *> freedOn = nullptr;
        Memo<int, std::shared_ptr<const ThreadNoting>> memo;
        memo.follow(1);
        EXPECT_TRUE(QCoro::waitFor(memo.get(0, [&freedOn] { return threadNoting(&freedOn); })));
        ASSERT_TRUE(memo.holds(0));
        if (byRevision)
            memo.follow(2);
        else
            memo.drop();
        EXPECT_FALSE(memo.holds(0));
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_NE(freedOn.load(), nullptr);
        EXPECT_NE(freedOn.load(), QThread::currentThread());
    }
}

} // namespace
