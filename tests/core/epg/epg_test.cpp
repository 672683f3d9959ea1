/*
 * Tests a repository of programme guides and the store on disk behind it, both on one fake clock.
 * A get looks in the repository's memory, then in the store, and only then sends a request, which
 * the test answers through fetch; a guide with entries is handed on to the store, which writes its
 * file after a delay or when told to. Guides belong to the access set in AppSettings, so what was
 * fetched or stored under another one is not used. A test has to answer a request before it waits
 * for the call, or the wait would not end.
 */
#include "core/config/app_settings.h"
#include "core/config/zugang_kennung.h"
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/utils/safe_file.h"
#include "support/fake_scheduler.h"
#include "support/gated_calls.h"
#include "support/held_worker_pool.h"
#include "support/temp_app_root.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

using namespace tolvek;
using Json = nlohmann::ordered_json;

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;

using Result = ProviderResult<QList<EpgEntry>>;

// A guide request that the test answers when it likes.
using GatedEpg = test::GatedCalls<qint64, Result>;

// Lets queued continuations run until `done` holds (or a bounded number of rounds passed).
void settle(const std::function<bool()> &done = [] { return false; })
{
    // The default predicate is never true, so all 200 rounds run; that form serves to show that
    // nothing further happens. Running out of rounds is no failure here, the expectation after the
    // call decides.
    for (int i = 0; i < 200 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class EpgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host goes into the access key that the store's file is checked against, so it has to
        // be set before the store reads.
        AppSettings::instance().xtreamHost = QStringLiteral("http://127.0.0.1:9");
        // The store reads its file in a worker thread; tests of the guides start with it read.
        if (storeLoadsFirst())
            QCoro::waitFor(vorrat.bereit());
    }
    virtual bool storeLoadsFirst() const { return true; }
    void TearDown() override
    {
        // Answers what a test left open, so that waiting coroutines run to their end while the
        // store and the repository still exist. The host is cleared last, because the settings
        // outlive the test.
        fetch.answerOpen(Result::failed(ProviderError{QStringLiteral("Testende")}));
        settle();
        AppSettings::instance().xtreamHost.clear();
    }

    qint64 now() const { return scheduler.clock.nowMs(); }

    EpgEntry entry(const QString &title, qint64 endsInMs) const
    {
        return EpgEntry{title, now() - kHourMs, now() + endsInMs, std::nullopt};
    }
    Result guide(const QString &title, qint64 endsInMs = 5 * kHourMs) const { return Result{{entry(title, endsInMs)}}; }

    QString storeFile() const { return root.supportFile(QStringLiteral("epg_vorrat.json")); }
    void writeStore(const Json &content) const
    {
        QFile out(storeFile());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(content.dump()));
    }
    // The one entry began an hour ago; a negative endsInMs makes it one that has already ended.
    Json channel(qint64 geholt, qint64 endsInMs) const
    {
        return Json{
            {"geholt", geholt},
            {"eintraege", Json::array({{{"t", "Nachrichten"}, {"s", now() - kHourMs}, {"e", now() + endsInMs}}})}};
    }
    // A missing file gives null and malformed text a discarded value, without an exception;
    // is_object is false for both.
    Json readStore() const
    {
        QFile in(storeFile());
        return in.open(QIODevice::ReadOnly) ? Json::parse(in.readAll().toStdString(), nullptr, false) : Json();
    }

    // The order matters: the store takes the clock and the scheduler, the repository takes the
    // store, the revision and the request function, and each has to exist before what uses it and
    // outlive it.
    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    Observable<int> revision{0};
    EpgVorrat vorrat{&scheduler.clock, &scheduler};
    GatedEpg fetch;
    EpgRepository repository{vorrat, revision, &scheduler.clock, fetch.fn()};
};

// Tests that write the store's file before it loads.
class EpgFileTest : public EpgTest
{
protected:
    bool storeLoadsFirst() const override { return false; }
};

TEST_F(EpgTest, CallersOfOneChannelShareOneRequestAndTheGuideLastsTwoHours)
{
    // The calls run up to their first wait at once, so both have been made before the answer
    // comes; the second joins the open request instead of adding one.
    auto first = repository.get(42);
    auto second = repository.get(42);
    EXPECT_EQ(fetch.asked, QList<qint64>{42});
    fetch.answer(0, guide(QStringLiteral("Tagesschau")));
    EXPECT_EQ(QCoro::waitFor(std::move(first)).first().title, QStringLiteral("Tagesschau"));
    EXPECT_EQ(QCoro::waitFor(std::move(second)).first().title, QStringLiteral("Tagesschau"));

    // One second before the limit the guide is still held, and the uses here do not extend its
    // life: at exactly two hours it is gone.
    scheduler.advanceMs(2 * kHourMs - 1000);
    ASSERT_TRUE(repository.bereitsDa(42));
    EXPECT_EQ(QCoro::waitFor(repository.get(42)).size(), 1);
    EXPECT_EQ(fetch.asked.size(), 1);

    // Gone from memory after two hours, but the store still holds it: no request either.
    scheduler.advanceMs(1000);
    EXPECT_FALSE(repository.bereitsDa(42));
    EXPECT_EQ(QCoro::waitFor(repository.get(42)).first().title, QStringLiteral("Tagesschau"));
    EXPECT_EQ(fetch.asked.size(), 1);
}

TEST_F(EpgTest, AtMostFourRequestsRunAndTheRestFollowInOrder)
{
    std::vector<QCoro::Task<QList<EpgEntry>>> calls;
    for (qint64 id = 1; id <= 6; ++id)
        calls.push_back(repository.get(id));
    settle();
    EXPECT_EQ(fetch.asked, (QList<qint64>{1, 2, 3, 4}));

    fetch.answer(0, guide(QStringLiteral("eins")));
    settle([&] { return fetch.asked.size() == 5; });
    EXPECT_EQ(fetch.asked, (QList<qint64>{1, 2, 3, 4, 5}));
    // A failed request has to free its slot as a successful one does; otherwise four failures
    // would block the queue for good.
    fetch.answer(1, Result::failed(ProviderError{QStringLiteral("kaputt")}));
    settle([&] { return fetch.asked.size() == 6; });
    EXPECT_EQ(fetch.asked.last(), 6);
    for (qsizetype call = 2; call < 6; ++call)
        fetch.answer(call, guide(QStringLiteral("x")));
    for (auto &call : calls)
        QCoro::waitFor(std::move(call));

    // All slots are free again: four new channels start at once.
    for (qint64 id = 11; id <= 14; ++id)
        calls.push_back(repository.get(id));
    settle();
    EXPECT_EQ(fetch.asked.size(), 10);
}

TEST_F(EpgTest, MemoryIsBoundedByBytesAndTheLeastRecentlyUsedGuideGoesFirst)
{
    // Works only for a channel that is not held yet: the last request asked is then the one just
    // made. The titles have equal length, so the guides weigh the same and three of them fill 3 *
    // one exactly.
    const auto fetched = [&](qint64 id) {
        auto call = repository.get(id);
        fetch.answer(fetch.asked.size() - 1, guide(QStringLiteral("Programm %1").arg(id)));
        QCoro::waitFor(std::move(call));
    };
    fetched(1);
    const qint64 one = repository.heldBytes();
    EXPECT_GT(one, 0);
    EXPECT_EQ(repository.heldBytes(), one);
    repository.setMaxBytes(3 * one);
    fetched(2);
    fetched(3);
    EXPECT_EQ(repository.heldCount(), 3);
    ASSERT_TRUE(repository.bereitsDa(1)) << "a use makes 1 the most recent";
    fetched(4);
    EXPECT_EQ(repository.heldCount(), 3);
    EXPECT_LE(repository.heldBytes(), 3 * one);
    // bereitsDa counts as a use, so the order of these checks matters: 4 is asked for last and is
    // therefore the one that stays when the bound shrinks to one guide.
    EXPECT_FALSE(repository.bereitsDa(2)) << "the least recently used went";
    EXPECT_TRUE(repository.bereitsDa(1));
    EXPECT_TRUE(repository.bereitsDa(3));
    EXPECT_TRUE(repository.bereitsDa(4));

    repository.setMaxBytes(one);
    EXPECT_EQ(repository.heldCount(), 1) << "a smaller bound lets go at once";
    EXPECT_TRUE(repository.bereitsDa(4));
    repository.clear();
    EXPECT_EQ(repository.heldBytes(), 0);
}

TEST_F(EpgTest, AFailureAnswersEmptyAndTheNextCallAsksAgain)
{
    auto failed = repository.get(42);
    fetch.answer(0, Result::failed(ProviderError{QStringLiteral("kaputt")}));
    EXPECT_TRUE(QCoro::waitFor(std::move(failed)).isEmpty());
    EXPECT_FALSE(repository.bereitsDa(42));

    auto again = repository.get(42);
    EXPECT_EQ(fetch.asked.size(), 2);
    fetch.answer(1, guide(QStringLiteral("Sport")));
    EXPECT_EQ(QCoro::waitFor(std::move(again)).size(), 1);
}

TEST_F(EpgTest, AnEmptyGuideIsKeptInMemoryForTwoHoursButNeverWritten)
{
    auto empty = repository.get(8);
    fetch.answer(0, Result{});
    EXPECT_TRUE(QCoro::waitFor(std::move(empty)).isEmpty());
    EXPECT_TRUE(QCoro::waitFor(repository.get(8)).isEmpty());
    EXPECT_EQ(fetch.asked.size(), 1);
    QCoro::waitFor(vorrat.schreiben());
    EXPECT_FALSE(QFile::exists(storeFile()));

    // With entries the store would still answer at this point, as it does for channel 42 above; an
    // empty guide lives in memory only, so a new request goes out.
    scheduler.advanceMs(2 * kHourMs);
    auto later = repository.get(8);
    EXPECT_EQ(fetch.asked.size(), 2);
    fetch.answer(1, Result{});
    QCoro::waitFor(std::move(later));
}

TEST_F(EpgTest, ForBundleFallsBackOnlyToAnotherChannel)
{
    auto bundle = repository.forBundle(7, 9);
    fetch.answer(0, Result{});
    settle([&] { return fetch.asked.size() == 2; });
    fetch.answer(1, guide(QStringLiteral("Neun")));
    EXPECT_EQ(QCoro::waitFor(std::move(bundle)).first().title, QStringLiteral("Neun"));
    EXPECT_EQ(repository.bereitsDaFuerBuendel(7, 9)->first().title, QStringLiteral("Neun"));
    // Channel 7 is known to be empty. With itself as the fallback that empty guide is the answer,
    // while for 3 and 4, of which nothing is known, there is no value at all.
    EXPECT_TRUE(repository.bereitsDaFuerBuendel(7, 7)->isEmpty());
    EXPECT_FALSE(repository.bereitsDaFuerBuendel(3, 4));
    EXPECT_TRUE(QCoro::waitFor(repository.forBundle(7, 7)).isEmpty());
    EXPECT_EQ(fetch.asked.size(), 2);
}

TEST_F(EpgTest, ABundleWhoseRepositoryIsDeletedWhileItWaitsStillAsksForTheFallback)
{
    auto eigenes = std::make_unique<EpgRepository>(vorrat, revision, &scheduler.clock, fetch.fn());
    auto bundle = eigenes->forBundle(7, 9);
    // Goes while the bundle waits for channel 7. The coroutine may not reach back into the deleted
    // object for its second request; the store and fetch belong to the fixture and live on.
    eigenes.reset();
    fetch.answer(0, Result{});
    settle([&] { return fetch.asked.size() == 2; });
    fetch.answer(1, guide(QStringLiteral("Neun")));
    EXPECT_EQ(QCoro::waitFor(std::move(bundle)).first().title, QStringLiteral("Neun"));
}

TEST_F(EpgFileTest, StoredGuidesAreUsedOnlyWhileRecentAndReachingAhead)
{
    const qint64 t = now();
    // Guide 1 is 11 hours old and reaches 2 hours ahead, which is enough; 2 is too old at 13
    // hours, 3 ends in 20 minutes and 5 has ended. The fetch time 0 of 4 does not count as too
    // old, and kanal, which is no number, is skipped without harming the rest.
    Json sender = {
        {"1", channel(t - 11 * kHourMs, 2 * kHourMs)}, {"2", channel(t - 13 * kHourMs, 2 * kHourMs)},
        {"3", channel(t - kHourMs, 20 * kMinuteMs)},   {"4", channel(0, 3 * kHourMs)},
        {"5", channel(t - kHourMs, -kMinuteMs)},       {"kanal", channel(t, 3 * kHourMs)},
    };
    // Items that are not objects are skipped; a title that is no text is taken as its text form.
    sender["6"] = Json{{"eintraege", Json::array({7, {{"t", 2024}, {"e", t + 3 * kHourMs}}})}};
    writeStore(Json{{"zugang", zugangKennung().toStdString()}, {"sender", sender}});
    QCoro::waitFor(vorrat.bereit());

    const struct
    {
        qint64 id;
        bool used;
    } cases[] = {{1, true}, {2, false}, {3, false}, {4, true}, {5, false}, {6, true}};
    for (const auto &c : cases)
        EXPECT_EQ(vorrat.holen(c.id).has_value(), c.used) << c.id;
    EXPECT_EQ(vorrat.holen(6)->first().title, QStringLiteral("2024"));

    // A usable stored guide answers without a request.
    EXPECT_EQ(QCoro::waitFor(repository.get(1)).size(), 1);
    EXPECT_TRUE(fetch.asked.isEmpty());

    // Writing keeps every guide that has not ended, in the fixed key order, and drops the ended one.
    vorrat.merken(9, guide(QStringLiteral("Neu")).value);
    QCoro::waitFor(vorrat.schreiben());
    const Json file = readStore();
    ASSERT_TRUE(file.is_object());
    // Json keeps the order of the file, so the first key can be checked; the comparison of the
    // dumped texts below covers the order within an entry too.
    EXPECT_EQ(file.begin().key(), "zugang");
    QStringList ids;
    for (auto it = file["sender"].begin(); it != file["sender"].end(); ++it)
        ids << QString::fromStdString(it.key());
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"1", "2", "3", "4", "6", "9"}));
    EXPECT_EQ(file["sender"]["9"].begin().key(), "geholt");
    EXPECT_EQ(file["sender"]["9"]["geholt"], t);
    EXPECT_EQ(file["sender"]["9"]["eintraege"][0].dump(),
              Json({{"t", "Neu"}, {"s", t - kHourMs}, {"e", t + 5 * kHourMs}}).dump());
}

TEST_F(EpgFileTest, AFileOfAnotherAccessLoadsNothingAndIsReplaced)
{
    writeStore(Json{{"zugang", "00000000000000000000000000000000"}, {"sender", {{"1", channel(now(), kHourMs)}}}});
    QCoro::waitFor(vorrat.bereit());
    EXPECT_FALSE(vorrat.holen(1));

    auto fresh = repository.get(2);
    fetch.answer(0, guide(QStringLiteral("Zwei")));
    QCoro::waitFor(std::move(fresh));
    // The file's guide for 1 was not taken over, so this write leaves it behind and the file then
    // holds the present access and channel 2 only.
    QCoro::waitFor(vorrat.schreiben());
    const Json file = readStore();
    EXPECT_EQ(file["zugang"], zugangKennung().toStdString());
    EXPECT_EQ(file["sender"].size(), 1u);
    EXPECT_TRUE(file["sender"].contains("2"));
}

TEST_F(EpgTest, OneMalformedValueEmptiesTheWholeStore)
{
    const qint64 t = now();
    const Json good = {{"t", "x"}, {"s", t}, {"e", t + kHourMs}};
    // Times must fit a signed 64-bit number, whose end is near 9.22e18: 9.3e18 lies just above it,
    // and 18446744073709551615 would wrap to -1. Each of these stands in channel 2, beside a sound
    // channel 1.
    const Json bad[] = {
        Json{{"eintraege", Json::array({{{"t", "x"}, {"s", "heute"}, {"e", t + kHourMs}}})}},
        Json{{"eintraege", Json::array({{{"t", "x"}, {"s", t}, {"e", t + kHourMs}, {"d", 5}}})}},
        Json{{"geholt", "gestern"}, {"eintraege", Json::array({good})}},
        // Titles are texts or written like one; a list or object is no title.
        Json{{"eintraege", Json::array({{{"t", {{"a", Json::array({1})}}}, {"s", t}, {"e", t + kHourMs}}})}},
        Json{{"eintraege", Json::array({{{"t", Json::array({"x"})}, {"s", t}, {"e", t + kHourMs}}})}},
        // Times beyond 64 bits are refused rather than wrapped.
        Json{{"eintraege", Json::array({{{"t", "x"}, {"s", 1e30}, {"e", t + kHourMs}}})}},
        Json{{"eintraege", Json::array({{{"t", "x"}, {"s", t}, {"e", std::uint64_t(18446744073709551615ull)}}})}},
        Json{{"geholt", 9.3e18}, {"eintraege", Json::array({good})}},
    };
    for (const Json &channel2 : bad) {
        EpgVorrat store(&scheduler.clock, &scheduler);
        const Json sender = {{"1", channel(t, 3 * kHourMs)}, {"2", channel2}};
        writeStore(Json{{"zugang", zugangKennung().toStdString()}, {"sender", sender}});
        QCoro::waitFor(store.bereit());
        EXPECT_FALSE(store.holen(1)) << channel2.dump();
    }
}

TEST_F(EpgTest, ADeeplyNestedValueIsReadAsNoValueWithoutCrashing)
{
    // A parser that recursed once per bracket could run out of stack at this depth. The first file
    // has the nesting in place of the access key, the second in a title of channel 2 before the
    // sound channel 1; neither gives a guide.
    const QByteArray deep = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    const QByteArray zugang = QByteArray::fromStdString(zugangKennung().toStdString());
    const QByteArray sender = R"({"1":)" + QByteArray::fromStdString(channel(now(), 3 * kHourMs).dump()) + "}";
    const QByteArray files[] = {
        R"({"zugang":)" + deep + R"(,"sender":)" + sender + "}",
        R"({"zugang":")" + zugang + R"(","sender":{"2":{"eintraege":[{"t":)" + deep + R"(,"e":1}]},"1":)" +
            QByteArray::fromStdString(channel(now(), 3 * kHourMs).dump()) + "}}",
    };
    for (const QByteArray &content : files) {
        QFile out(storeFile());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        out.close();
        EpgVorrat store(&scheduler.clock, &scheduler);
        QCoro::waitFor(store.bereit());
        EXPECT_FALSE(store.holen(1));
    }
}

TEST_F(EpgTest, AGuideFetchedUnderAnotherAccessIsNeitherShownNorKept)
{
    auto duringSwitch = repository.get(5);
    AppSettings::instance().xtreamHost = QStringLiteral("http://127.0.0.1:10");
    fetch.answer(0, guide(QStringLiteral("Alt")));
    EXPECT_TRUE(QCoro::waitFor(std::move(duringSwitch)).isEmpty());
    EXPECT_FALSE(repository.bereitsDa(5));
    EXPECT_FALSE(vorrat.holen(5));

    auto duringSave = repository.get(6);
    // The host stays the same here; the changed revision alone makes the repository throw away an
    // answer that was asked for before it.
    revision.set(1);
    fetch.answer(1, guide(QStringLiteral("Alt")));
    EXPECT_TRUE(QCoro::waitFor(std::move(duringSave)).isEmpty());
    QCoro::waitFor(vorrat.schreiben());
    EXPECT_FALSE(QFile::exists(storeFile()));

    // The new access asks afresh.
    auto fresh = repository.get(6);
    EXPECT_EQ(fetch.asked.size(), 3);
    fetch.answer(2, guide(QStringLiteral("Neu")));
    EXPECT_EQ(QCoro::waitFor(std::move(fresh)).first().title, QStringLiteral("Neu"));
}

TEST_F(EpgTest, StoredGuidesAreWrittenOnceFiveSecondsAfterTheLast)
{
    QCoro::waitFor(vorrat.bereit());
    vorrat.merken(1, guide(QStringLiteral("eins")).value);
    scheduler.advanceMs(3000);
    // The second guide at 3 s restarts the delay: nothing is on disk at 7.9 s, although the first
    // guide's five seconds have passed, and the one write comes at 8 s with both.
    vorrat.merken(2, guide(QStringLiteral("zwei")).value);
    scheduler.advanceMs(4900);
    // A read waits for every write queued before it.
    const auto accept = [](const QString &) { return true; };
    EXPECT_TRUE(QCoro::waitFor(readSafe(storeFile(), accept)).fresh);
    scheduler.advanceMs(100);
    // The text is made in a worker thread; a write asked for now waits for that one.
    QCoro::waitFor(vorrat.schreiben());
    const SafeRead written = QCoro::waitFor(readSafe(storeFile(), accept));
    ASSERT_TRUE(written.content);
    EXPECT_EQ(Json::parse(written.content->toStdString())["sender"].size(), 2u);
}

// The end of the process: no event loop runs after it, so the store's text is made at once and the file workers
// write it; a write that was under way and resumes later anyway does not put its older store over it.
TEST_F(EpgTest, TheEndWritesTheGuidesWithoutTheEventLoopAndAnEarlierWriteStaysBehindIt)
{
    vorrat.merken(1, guide(QStringLiteral("eins")).value);
    std::optional<QCoro::Task<void>> unterwegs;
    {
        // Held, the write under way cannot have made its text before the end.
        test::HeldWorkerPool worker;
        unterwegs = vorrat.schreiben();
        vorrat.schreibenVorDemEnde();
        // Blocks without running the event loop, as at the end of the process; the 60 seconds are
        // only a bound against hanging.
        ASSERT_TRUE(queuedFileWorkDoneWithin(std::chrono::seconds(60))) << "the file workers hang";
        EXPECT_EQ(readStore()["sender"].size(), 1u)
            << "the write under way, which needs the event loop, is not on disk";
        vorrat.merken(2, guide(QStringLiteral("zwei")).value);
        vorrat.schreibenVorDemEnde();
        ASSERT_TRUE(queuedFileWorkDoneWithin(std::chrono::seconds(60))) << "the file workers hang";
        EXPECT_EQ(readStore()["sender"].size(), 2u) << "written without the event loop";
    }
    // The pool is free again, so the earlier write goes on here. It was begun with one guide, and
    // it must not replace the file that holds two.
    QCoro::waitFor(std::move(*unterwegs));
    QCoro::waitFor(queuedFileWorkDone());
    EXPECT_EQ(readStore()["sender"].size(), 2u) << "the earlier write came over the end's";
    scheduler.advanceMs(10'000);
    settle();
    EXPECT_EQ(readStore()["sender"].size(), 2u);
}

TEST_F(EpgFileTest, TheFileIsReadInAWorkerAndGuidesFetchedMeanwhileStay)
{
    EpgVorrat ohneDatei(&scheduler.clock, &scheduler);
    EXPECT_TRUE(ohneDatei.bereit().isReady()) << "without a file there is nothing to wait for";

    const qint64 t = now();
    const Json sender = {{"1", channel(t, 3 * kHourMs)}, {"2", channel(t, 3 * kHourMs)}};
    writeStore(Json{{"zugang", zugangKennung().toStdString()}, {"sender", sender}});

    // Held, the reader cannot finish before the guide below is fetched, however the machine is loaded.
    test::HeldWorkerPool reader;
    auto loading = vorrat.bereit();
    EXPECT_FALSE(vorrat.holen(1)) << "nothing is parsed before the call returns";
    // Both guides for channel 2 carry the fetch time t, as the fake clock stands still; the one
    // already in memory wins even so.
    vorrat.merken(2, guide(QStringLiteral("Neu")).value);
    reader.release();
    QCoro::waitFor(std::move(loading));
    ASSERT_TRUE(vorrat.holen(1));
    EXPECT_EQ(vorrat.holen(1)->first().title, QStringLiteral("Nachrichten"));
    EXPECT_EQ(vorrat.holen(2)->first().title, QStringLiteral("Neu")) << "the file's older guide does not replace it";
}

TEST_F(EpgTest, KeepsTheThousandChannelsFetchedLastAndWritesNoEntryEndedOverAnHourAgo)
{
    QCoro::waitFor(vorrat.bereit());
    for (qint64 id = 1; id <= 1001; ++id) {
        vorrat.merken(id, guide(QStringLiteral("Kanal %1").arg(id)).value);
        // Gives each channel its own fetch time, so it is certain which one is the oldest; the
        // 1001st pushes out channel 1.
        scheduler.clock.advanceMs(1);
    }
    EXPECT_FALSE(vorrat.holen(1)) << "the channel fetched longest ago went";
    EXPECT_TRUE(vorrat.holen(2));
    EXPECT_TRUE(vorrat.holen(1001));

    const qint64 t = now();
    // Replaces the guide of 2, so the count stays at 1000. Frueh ended two hours ago and is not
    // written, Eben ended 30 minutes ago and is, together with Jetzt.
    vorrat.merken(2, {EpgEntry{QStringLiteral("Frueh"), t - 3 * kHourMs, t - 2 * kHourMs, std::nullopt},
                      EpgEntry{QStringLiteral("Eben"), t - 2 * kHourMs, t - 30 * kMinuteMs, std::nullopt},
                      EpgEntry{QStringLiteral("Jetzt"), t - 30 * kMinuteMs, t + kHourMs, std::nullopt}});
    QCoro::waitFor(vorrat.schreiben());
    const Json file = readStore();
    ASSERT_TRUE(file.is_object());
    EXPECT_EQ(file["sender"].size(), 1000u);
    EXPECT_FALSE(file["sender"].contains("1")) << "the channel fetched longest ago went";
    const Json &zwei = file["sender"]["2"]["eintraege"];
    ASSERT_EQ(zwei.size(), 2u);
    EXPECT_EQ(zwei[0]["t"], "Eben");
}

TEST_F(EpgTest, AChangeOfAccessDropsTheStoredGuidesAtTheNextUse)
{
    QCoro::waitFor(vorrat.bereit());
    vorrat.merken(1, guide(QStringLiteral("eins")).value);
    ASSERT_TRUE(vorrat.holen(1));
    AppSettings::instance().xtreamHost = QStringLiteral("http://127.0.0.1:10");
    // This use under the other host is what empties the store. Going back to the first host
    // afterwards finds nothing, so the guides were dropped and not just hidden.
    EXPECT_FALSE(vorrat.holen(1));
    AppSettings::instance().xtreamHost = QStringLiteral("http://127.0.0.1:9");
    EXPECT_FALSE(vorrat.holen(1));
}

} // namespace
