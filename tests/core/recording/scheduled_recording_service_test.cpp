/*
 * Checks how planned recordings are stored, restored, started on time and handed to the recording
 * service. A test creates the planner with starten, which also reads the stored file, plans
 * programmes relative to the fake clock, and advances the scheduler until a start falls due. A
 * programme already on the air goes straight to the recording service, while a later one stays in
 * plan->scheduled and in the JSON file until its time comes. The installed services, the secret
 * store and the access settings are process-wide, so SetUp and TearDown swap and restore them in a
 * fixed order.
 */
#include "core/config/geheimfach.h"
#include "core/recording/scheduled_recording_service.h"
#include "core/utils/safe_file.h"
#include "recording_service_fixture.h"
#include "support/fake_secret_store.h"

#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>

using namespace tolvek;
using namespace Qt::StringLiterals;
using test::HttpTestServer;
using test::kWarteMs;
using Json = nlohmann::ordered_json;

namespace {

// 86,400,000 ms. The ll suffix keeps products in 64 bits: 40 days are 3,456,000,000 ms, more than
// a signed 32-bit integer can hold.
constexpr qint64 kTagMs = 24ll * 3600 * 1000;

// Extends the recording fixture by a planner, a fake secret store and a server that answers all
// live addresses. The planner is not created in SetUp, because several tests first have to write
// the file it reads.
class ScheduledRecordingTest : public test::RecordingServiceTest
{
protected:
    void SetUp() override
    {
        RecordingServiceTest::SetUp();
        AppSettings &s = AppSettings::instance();
        // The access is saved before it is overwritten, because AppSettings is a singleton that
        // outlives the test. With u and p in place, stream 7 is fetched as /live/u/p/7.ts.
        m_access = {s.xtreamUsername, s.xtreamPassword, s.sourceKind};
        s.xtreamUsername = u"u"_s;
        s.xtreamPassword = u"p"_s;
        s.sourceKind = SourceKind::xtream;
        Geheimfach::instance().setStore(device);
        RecordingService::install(dienst.get());
        // Every live address of the server sends for as long as the recording runs.
        server.fallback([this](const HttpTestServer::Request &) {
            HttpTestServer::Reply reply{200, {}, {{"Content-Type", "video/mp2t"}}};
            reply.endless = [] { return QByteArray(16 * 1024, 'L'); };
            return reply;
        });
    }
    void TearDown() override
    {
        // The planner goes first, so that it cannot start another recording while the running ones
        // are being stopped. The base TearDown comes last, because dienst is still needed for the
        // loop and for taking it out of service.
        plan.reset();
        for (RecordingTask *task : dienst->tasks()) {
            task->stop();
            // The streams are endless, so a task ends here only through its stop. EXPECT is used
            // because a failing ASSERT would leave the function and skip the restoring of the
            // settings below.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !task->isRunning(); }, kWarteMs));
        }
        RecordingService::install(nullptr);
        // The test's own store is exchanged for a fresh, empty one, so no secret of this test is
        // left for the next.
        Geheimfach::instance().setStore(std::make_shared<test::FakeSecretStore>());
        AppSettings &s = AppSettings::instance();
        s.xtreamUsername = m_access.user;
        s.xtreamPassword = m_access.password;
        s.sourceKind = m_access.kind;
        RecordingServiceTest::TearDown();
    }

    QString file() const { return root.supportFile(ScheduledRecordingService::kFileName); }
    // Writes a file as if it had been there before the service started, creating its folder when
    // needed. A failing ASSERT leaves this helper but not the calling test.
    void put(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    Json stored() const
    {
        // Saves are queued, so the read has to wait until the queue is empty or it could see the
        // previous state. The last argument of parse turns exceptions off: broken text yields a
        // discarded value instead.
        QCoro::waitFor(queuedFileWorkDone());
        return Json::parse(test::lesen(file()).toStdString(), nullptr, false);
    }
    /// A service that has read the file as the start does.
    void starten()
    {
        // Called a second time, this acts as a restart: the assignment destroys the old service
        // before init() reads the file, while the secret store in device stays the same, so sealed
        // addresses can be opened again.
        plan = std::make_unique<ScheduledRecordingService>(
            ScheduledRecordingService::Umgebung{&scheduler.clock, &scheduler});
        QCoro::waitFor(plan->init());
    }
    RecordingOutcome planen(const QString &channel, qint64 streamId, const QString &url, const QString &title,
                            qint64 abInMs, qint64 dauerMs)
    {
        // Times are relative to the fake clock. A negative abInMs lies in the past: -7,200,000
        // with a duration of 3,600,000 is a programme that ended an hour ago.
        const QDateTime start = scheduler.clock.now().addMSecs(abInMs);
        return QCoro::waitFor(plan->schedule(channel, streamId, url, title, start, start.addMSecs(dauerMs)));
    }
    QStringList titel() const
    {
        QStringList out;
        for (const ScheduledRecording &e : plan->scheduled.value())
            out.append(e.title);
        return out;
    }
    QList<QByteArray> ziele() const
    {
        QList<QByteArray> out;
        for (const HttpTestServer::Request &r : server.requests())
            out.append(r.target);
        return out;
    }

    std::shared_ptr<test::FakeSecretStore> device = std::make_shared<test::FakeSecretStore>();
    std::unique_ptr<ScheduledRecordingService> plan;

private:
    // Holds the access found by SetUp in its sealed form until TearDown puts it back.
    struct
    {
        SealedValue user;
        SealedValue password;
        SourceKind kind;
    } m_access;
};

TEST_F(ScheduledRecordingTest, AProgrammeOnNowRecordsAtOnceUntilItsEndAndLeavesTheScheduleAsItWas)
{
    starten();
    // An offset of 0 means the programme begins now, so it is recorded and not planned. The
    // address is empty, and the request further down shows that it was built from stream id 7 and
    // the access.
    const RecordingOutcome outcome = planen(u"Das Erste"_s, 7, {}, u"Tagesschau"_s, 0, 2 * 3600'000);
    ASSERT_EQ(outcome.kind, RecordingOutcome::Kind::started) << outcome.reason.toStdString();
    ASSERT_TRUE(outcome.task);
    EXPECT_EQ(dienst->tasks(), QList<RecordingTask *>{outcome.task}) << "the recording service's own task";
    EXPECT_EQ(outcome.task->title(), u"Das Erste - Tagesschau"_s);
    EXPECT_TRUE(plan->scheduled.value().isEmpty());
    // An empty array and not just an empty list in memory: the entry must not stay in the file, or
    // a restart would record it again.
    EXPECT_EQ(stored(), Json::array());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, kWarteMs));
    EXPECT_EQ(ziele(), QList<QByteArray>{"/live/u/p/7.ts"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(outcome.task->path()).size() > 0; }, kWarteMs));

    // One minute before the end the task must still run, and the remaining 60,000 ms bring it
    // exactly to the end of its two hours.
    scheduler.advanceMs(2 * 3600'000 - 60'000);
    EXPECT_TRUE(outcome.task->isRunning());
    scheduler.advanceMs(60'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outcome.task->isRunning(); }, kWarteMs));
    EXPECT_EQ(outcome.task->progress().state, RecordingState::done);
}

TEST_F(ScheduledRecordingTest, AnXtreamProgrammeFortyDaysAheadStartsOnTimeWithTheAccessOfThatDay)
{
    starten();
    // The address passed in contains the old access u and p. It must not be stored, because the
    // account can change during the 40 days; the stream id is enough to build a new one.
    const RecordingOutcome outcome =
        planen(u"Arte"_s, 1234, server.baseUrl() + u"/live/u/p/1234.ts"_s, u"Doku"_s, 40 * kTagMs, 3600'000);
    EXPECT_EQ(outcome.kind, RecordingOutcome::Kind::armed);
    const Json eintrag = stored().at(0);
    EXPECT_EQ(eintrag.at("streamId"), 1234);
    EXPECT_FALSE(eintrag.contains("streamUrl")) << "built from the access when it begins";
    EXPECT_EQ(eintrag.at("title"), "Doku");

    AppSettings::instance().xtreamUsername = u"neu"_s;
    AppSettings::instance().xtreamPassword = u"geheim"_s;
    // One millisecond before the start nothing may record and the entry must still be listed. The
    // following minute then covers the start.
    scheduler.advanceMs(40 * kTagMs - 1);
    EXPECT_TRUE(dienst->tasks().isEmpty());
    EXPECT_EQ(titel(), QStringList{u"Doku"_s});
    scheduler.advanceMs(60'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dienst->tasks().size() == 1; }, kWarteMs));
    EXPECT_EQ(dienst->tasks().first()->title(), u"Arte - Doku"_s);
    EXPECT_TRUE(plan->scheduled.value().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, kWarteMs));
    EXPECT_EQ(ziele(), QList<QByteArray>{"/live/neu/geheim/1234.ts"});
}

TEST_F(ScheduledRecordingTest, AfterASleepPastTheStartTheRecordingBeginsWithinAMinute)
{
    starten();
    EXPECT_EQ(planen(u"ZDF"_s, 9, {}, u"Krimi"_s, 3600'000, 3600'000).kind, RecordingOutcome::Kind::armed);
    // The wall clock jumps; the timers' own clock does not move while the computer sleeps.
    scheduler.clock.setMicros(scheduler.clock.nowMicros() + 90ll * 60 * 1000'000);
    scheduler.advanceMs(60'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dienst->tasks().size() == 1; }, kWarteMs));
    EXPECT_TRUE(dienst->tasks().first()->isRunning());
}

TEST_F(ScheduledRecordingTest, CancellingBeforeTheStartRemovesTheEntryAndNothingRecords)
{
    starten();
    planen(u"ZDF"_s, 9, {}, u"Krimi"_s, 3600'000, 3600'000);
    planen(u"ZDF"_s, 9, {}, u"Sport"_s, 7200'000, 3600'000);
    ASSERT_EQ(titel(), (QStringList{u"Krimi"_s, u"Sport"_s}));
    EXPECT_TRUE(QCoro::waitFor(plan->cancel(plan->scheduled.value().first().id)));
    EXPECT_EQ(titel(), QStringList{u"Sport"_s});
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored().at(0).at("title"), "Sport");

    // Passes the start of Krimi at 60 minutes but stays well before Sport at 120, so a task found
    // here could only be the cancelled one.
    scheduler.advanceMs(3600'000 + 60'000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dienst->tasks().isEmpty()) << "the cancelled one never starts";
}

TEST_F(ScheduledRecordingTest, AnM3uChannelKeepsItsIdAndSealedAddressAcrossARestart)
{
    AppSettings::instance().sourceKind = SourceKind::m3u;
    const QString adresse = server.baseUrl() + u"/m3u/kanal.ts?token=geheim"_s;
    starten();
    EXPECT_EQ(planen(u"Kanal"_s, 998877, adresse, u"Show"_s, 3600'000, 3600'000).kind, RecordingOutcome::Kind::armed);
    // With an M3U source the address cannot be rebuilt from an access, so it has to be stored. It
    // may carry a token and is therefore written in sealed form.
    const Json eintrag = stored().at(0);
    EXPECT_EQ(eintrag.at("streamId"), 998877);
    const QString versiegelt = QString::fromStdString(eintrag.at("streamUrl").get<std::string>());
    EXPECT_TRUE(versiegelt.startsWith(u"g1:"_s));
    EXPECT_FALSE(versiegelt.contains(u"geheim"_s));
    // A list that names a channel by an Xtream live address, without an id: the address is the channel's own.
    const QString liste = u"http://liste.example/live/a/b/55.ts"_s;
    // The id stays 0 after the restart: the 55 in the path is not taken for a stream id, even
    // though the address looks like an Xtream one.
    planen(u"Liste"_s, 0, liste, u"Nachrichten"_s, 7200'000, 3600'000);

    starten();
    ASSERT_EQ(plan->scheduled.value().size(), 2);
    EXPECT_EQ(plan->scheduled.value().first().streamUrl.text(), adresse);
    EXPECT_EQ(plan->scheduled.value().last().streamId, 0);
    EXPECT_EQ(plan->scheduled.value().last().streamUrl.text(), liste);
    // Advances to the first programme alone, the second being due an hour later. The request goes
    // to the stored address with its query, not to one built from id 998877.
    scheduler.advanceMs(3600'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, kWarteMs));
    EXPECT_EQ(ziele(), QList<QByteArray>{"/m3u/kanal.ts?token=geheim"});
}

TEST_F(ScheduledRecordingTest, TheFileIsReadByItsRulesAndRewrittenWithoutWhatHasEnded)
{
    const qint64 jetzt = scheduler.clock.now().toMSecsSinceEpoch();
    const qint64 stunde = 3600'000;
    Json datei = Json::array();
    // Nine elements follow: three that stay planned, one whose window is open, and five that are
    // dropped because they have ended, lack an id, a start or both stream id and address, or are
    // no object.
    datei.push_back({{"id", "a"},
                     {"channelName", "Alt"},
                     {"streamId", 0},
                     {"streamUrl", "http://alt.example/live/u/p/1234.ts"},
                     {"start", jetzt + stunde},
                     {"end", jetzt + 2 * stunde}});
    // A fractional id is cut, not rounded: 5.9 becomes 5.
    datei.push_back({{"id", "b"}, {"streamId", 5.9}, {"start", jetzt + stunde}, {"end", jetzt + 2 * stunde}});
    datei.push_back({{"id", "c"},
                     {"streamUrl", "http://m3u.example/x.ts"},
                     {"title", "Ohne Id"},
                     {"start", jetzt + stunde},
                     {"end", jetzt + 2 * stunde}});
    datei.push_back({{"id", "vorbei"}, {"streamId", 3}, {"start", jetzt - 2 * stunde}, {"end", jetzt - stunde}});
    datei.push_back(
        {{"id", "jetzt"}, {"streamId", 4}, {"title", "Läuft"}, {"start", jetzt - stunde}, {"end", jetzt + stunde}});
    datei.push_back({{"streamId", 6}, {"start", jetzt + stunde}, {"end", jetzt + 2 * stunde}});
    datei.push_back({{"id", "ohne start"}, {"streamId", 6}, {"end", jetzt + 2 * stunde}});
    datei.push_back({{"id", "ohne alles"}, {"title", "Leer"}, {"start", jetzt + stunde}, {"end", jetzt + 2 * stunde}});
    datei.push_back("kein Objekt");
    put(file(), QByteArray::fromStdString(datei.dump()));
    starten();

    ASSERT_TRUE(QTest::qWaitFor([&] { return dienst->tasks().size() == 1; }, kWarteMs));
    EXPECT_EQ(dienst->tasks().first()->title(), u"Läuft"_s) << "a window that has begun records at once";
    // The running entry leaves the list as part of its start, which may finish after the task has
    // appeared, so the count of three is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return plan->scheduled.value().size() == 3; }, kWarteMs));
    const QList<ScheduledRecording> geplant = plan->scheduled.value();
    ASSERT_EQ(geplant.size(), 3);
    EXPECT_EQ(geplant[0].id, u"a"_s);
    EXPECT_EQ(geplant[0].streamId, 1234) << "an old Xtream live address gives its stream id";
    EXPECT_TRUE(geplant[0].streamUrl.isEmpty());
    // Entry a has no title and gets the default one.
    EXPECT_EQ(geplant[0].title, u"Aufnahme"_s);
    EXPECT_EQ(geplant[1].streamId, 5);
    EXPECT_EQ(geplant[2].streamUrl.text(), u"http://m3u.example/x.ts"_s);
    EXPECT_EQ(geplant[2].title, u"Ohne Id"_s);
    EXPECT_EQ(geplant[2].start.toMSecsSinceEpoch(), jetzt + stunde);

    // The rewrite happens after loading and is polled for. It converts the old forms too: the
    // address of a gives way to its stream id, and the plain address of the third entry is sealed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == 3; }, kWarteMs));
    const Json neu = stored();
    EXPECT_EQ(neu.at(0).at("id"), "a");
    EXPECT_FALSE(neu.at(0).contains("streamUrl"));
    EXPECT_TRUE(QString::fromStdString(neu.at(2).at("streamUrl").get<std::string>()).startsWith(u"g1:"_s));
}

TEST_F(ScheduledRecordingTest, AnUnreadableFileKeepsTheEntriesOfItsBackupOrIsMovedAsideBeforeTheFirstSave)
{
    const qint64 jetzt = scheduler.clock.now().toMSecsSinceEpoch();
    const Json gut = Json::array(
        {{{"id", "a"}, {"streamId", 1}, {"title", "Eins"}, {"start", jetzt + 3600'000}, {"end", jetzt + 7200'000}},
         {{"id", "b"}, {"streamId", 2}, {"title", "Zwei"}, {"start", jetzt + 3600'000}, {"end", jetzt + 7200'000}}});
    // The main file is cut off in the middle while the backup next to it is whole, so both entries
    // have to come from the backup.
    put(file(), "{kaputt");
    put(file() + u".bak"_s, QByteArray::fromStdString(gut.dump()));
    starten();
    EXPECT_EQ(titel(), (QStringList{u"Eins"_s, u"Zwei"_s}));

    plan.reset();
    // A save of the old service may still be queued and would overwrite the broken file written
    // next, so the queue is emptied first.
    QCoro::waitFor(queuedFileWorkDone());
    put(file(), "{kaputt");
    QFile::remove(file() + u".bak"_s);
    starten();
    EXPECT_TRUE(plan->scheduled.value().isEmpty());
    // Planning makes the service save, which would destroy the unreadable file. Its old bytes must
    // be found under the new name, and the main file then holds just the new entry.
    EXPECT_EQ(planen(u"ZDF"_s, 9, {}, u"Neu"_s, 3600'000, 3600'000).kind, RecordingOutcome::Kind::armed);
    const QStringList beiseite =
        QDir(QFileInfo(file()).absolutePath()).entryList({ScheduledRecordingService::kFileName + u".unreadable-*"_s});
    ASSERT_EQ(beiseite.size(), 1);
    EXPECT_EQ(test::lesen(QFileInfo(file()).absolutePath() + u'/' + beiseite.first()), "{kaputt");
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(ScheduledRecordingTest, AStartThatFailsIsAnsweredLoggedAndShownAsAFailedRecording)
{
    starten();
    // The recordings folder cannot be made below a file.
    put(root.root() + u"/datei"_s, "x");
    AppSettings::instance().recordingsPath = root.root() + u"/datei/aufnahmen"_s;
    const RecordingOutcome outcome = planen(u"ZDF"_s, 9, {}, u"Krimi"_s, 0, 3600'000);
    EXPECT_EQ(outcome.kind, RecordingOutcome::Kind::failed);
    EXPECT_EQ(outcome.reason, u"Der Aufnahmeordner ließ sich nicht anlegen."_s);
    EXPECT_TRUE(plan->scheduled.value().isEmpty());
    // The failed start still leaves a task with the reason in its message, so the failure can be
    // seen in the list of recordings and not just in the returned outcome.
    ASSERT_EQ(dienst->tasks().size(), 1);
    EXPECT_EQ(dienst->tasks().first()->title(), u"ZDF - Krimi"_s);
    EXPECT_EQ(dienst->tasks().first()->progress().state, RecordingState::error);
    EXPECT_EQ(dienst->tasks().first()->progress().message, outcome.reason);
    EXPECT_EQ(dienst->tasks().first()->progress().failure, RecordingFailure::folder);
    EXPECT_EQ(notizen(u"AUFNAHME Start fehlgeschlagen: Der Aufnahmeordner ließ sich nicht anlegen."_s).size(), 1);

    EXPECT_EQ(planen(u"ZDF"_s, 9, {}, u"Gestern"_s, -7200'000, 3600'000).kind, RecordingOutcome::Kind::failed)
        << "a programme that has ended is never reported as planned";
    EXPECT_TRUE(plan->scheduled.value().isEmpty());
}

} // namespace
