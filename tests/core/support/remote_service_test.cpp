/*
 * Drives RemoteService against a fake HTTP server and a scheduler that is advanced by hand: the
 * rotating code, the poll for commands, their acknowledgement, the question to the user and the
 * end of a session. A test puts commands and the session flag into `maker`, moves to a poll tick,
 * then reads the acknowledgements, the request log and the settings. Timers run on simulated time,
 * but requests travel through the real event loop, so a test has to wait after a time step before
 * it looks at what the request caused. The picture cache, the film and series libraries and
 * ChatCrypto are singletons that outlive a test.
 */
#include "core/support/remote_service.h"

#include "core/bilder/bild_cache.h"
#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/support/chat_crypto.h"
#include "core/support/support_service.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/series_library.h"
#include "core/xtream/vod_library.h"
#include "support/fake_maker_server.h"
#include "support/fake_player_api.h"
#include "support/fake_scheduler.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"
#include "support/work_under_way.h"

#include <QFile>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace tolvek;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// The host of the access that SetUp saves. Tests compare against it to show that a command which
// was refused or is still waiting left the settings alone.
const QString kFernHost = QStringLiteral("http://tv.example:8080");
// An upper limit in real time, not simulated time. qWaitFor returns as soon as its condition
// holds, so the generous value costs time only when a test fails.
constexpr int kFernWarteMs = 20'000;

// Starts each test with a saved, hidden access and a known device key, but without polling: a test
// calls startCodeRotation() before its first pollTick().
class RemoteServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makerStarted);
        // The store has to be replaced before the public key is asked for below, so that the key
        // the commands are sealed for belongs to this test's store.
        ChatCrypto::instance().setStore(std::make_shared<test::FakeSecretStore>());
        QCoro::waitFor(settings.load());
        AccessOptions verborgen;
        verborgen.hidden = true;
        ASSERT_TRUE(QCoro::waitFor(
            settings.saveAccess(kFernHost, QStringLiteral("geheim"), QStringLiteral("anna"), std::move(verborgen))));
        ASSERT_TRUE(settings.lineVerborgen());
        // A failure to get the key becomes an empty string, which the next line catches. Otherwise
        // it would surface much later, as sealed commands that cannot be opened.
        geraetePub = QCoro::waitFor(ChatCrypto::instance().oeffentlicher()).value_or(QString());
        ASSERT_FALSE(geraetePub.isEmpty());
    }

    // Seals a command for this device's key. The id goes in beside the command, which is why the
    // sealed JSON in the tests carries none, and it comes back in the acknowledgement.
    QByteArray versiegelt(qint64 id, const QByteArray &befehl) const
    {
        return test::FakeMakerServer::fernBefehl(id, geraetePub, befehl);
    }
    // Gives the `do` value of every POST so far, in order of arrival. The log is never emptied
    // here, so tests compare counts with an earlier count or cut the list at the last poll.
    QStringList actions() const
    {
        QStringList out;
        for (const auto &request : maker.requestsTo("/remote.php", "POST"))
            out << QUrlQuery(request.url()).queryItemValue(QStringLiteral("do"));
        return out;
    }
    /// Moves to the next poll tick and waits until that poll has been worked through.
    void pollTick()
    {
        // Both conditions of the wait are needed: the higher count shows that a new poll reached
        // the server, and pollLaeuft() that its commands are finished too. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        const qsizetype vorher = actions().count(QStringLiteral("poll"));
        scheduler.advanceMs(RemoteService::kPollAbstandMs);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return actions().count(QStringLiteral("poll")) > vorher && !service.pollLaeuft(); }, kFernWarteMs));
    }
    // Takes the total number of code requests since the test began, not the number still to come,
    // so callers pass the earlier count plus one.
    void codeAbwarten(qsizetype anfragen)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return actions().count(QStringLiteral("code")) >= anfragen; }, kFernWarteMs));
        ASSERT_TRUE(test::letWorkUnderWayEnd()); // the answer is taken on the next turns of the event loop
    }

    // The order of the members counts. They are built from top to bottom, and `service` takes the
    // server's address, the settings and the scheduler, so it stands after them and is destroyed
    // before them.
    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    test::FakeMakerServer maker;
    // Started in an initialiser so that the server is up before `service` asks for its address.
    // ASSERT_TRUE cannot be used here, so the result is kept and SetUp checks it.
    const bool makerStarted = maker.start();
    AppSettings settings{&scheduler.clock};
    RemoteService service{maker.baseUrl(), settings, scheduler.clock, scheduler, 2s};
    QString geraetePub;
};

TEST_F(RemoteServiceTest, TheCodeRotatesWhileTheScreenIsOpenAndOnlySixCharactersAreTaken)
{
    service.startCodeRotation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.code.value().has_value(); }, kFernWarteMs));
    // The fake server's codes count up, so K00002 after one interval proves that a second request
    // was made and its answer taken.
    EXPECT_EQ(service.code.value(), QStringLiteral("K00001"));
    scheduler.advanceMs(RemoteService::kCodeAbstandMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.code.value() == QStringLiteral("K00002"); }, kFernWarteMs));

    // Five characters, seven characters, a number in place of a string, an array in place of an
    // object, and no JSON at all. After each of them the last good code has to stay on show.
    const QByteArray unbrauchbar[] = {R"({"code":"ABCDE"})", R"({"code":"ABCDEFG"})", R"({"code":123456})",
                                      R"(["ABCDEF"])", "<html>"};
    for (const QByteArray &antwort : unbrauchbar) {
        maker.remoteCodeAnswer = antwort;
        // A rejected answer changes no value that could be waited for, so the test waits for the
        // request itself and then for its answer to be processed.
        const qsizetype vorher = actions().count(QStringLiteral("code"));
        scheduler.advanceMs(RemoteService::kCodeAbstandMs);
        codeAbwarten(vorher + 1);
        EXPECT_EQ(service.code.value(), QStringLiteral("K00002")) << antwort.constData();
    }

    // Every request names the account of the current access and this installation.
    QFile kennung(root.supportFile(QStringLiteral("device.id")));
    // The id is read from the file, not asked of the service, so the requests are checked against
    // what is stored on disk.
    ASSERT_TRUE(kennung.open(QIODevice::ReadOnly));
    const QString device = QString::fromUtf8(kennung.readAll());
    for (const auto &request : maker.requestsTo("/remote.php", "POST")) {
        // at() throws when a field is missing, so a request without `key` or `device` fails the
        // test as surely as one with a wrong value.
        const Json body = Json::parse(request.body.toStdString());
        EXPECT_EQ(QString::fromStdString(body.at("key").get<std::string>()),
                  SupportService::keyFuerListe(kFernHost, QStringLiteral("geheim"), QStringLiteral("anna")));
        EXPECT_EQ(QString::fromStdString(body.at("device").get<std::string>()), device);
    }

    service.stopCodeRotation();
    EXPECT_FALSE(service.code.value());
    const qsizetype codes = actions().count(QStringLiteral("code"));
    // Three intervals give a rotation timer that was left running several chances to fire. The
    // wait after them lets such a request arrive before the counts are compared.
    scheduler.advanceMs(3 * RemoteService::kCodeAbstandMs);
    ASSERT_TRUE(test::letWorkUnderWayEnd());
    EXPECT_EQ(actions().count(QStringLiteral("code")), codes) << "no code is asked for after the screen closed";
}

TEST_F(RemoteServiceTest, SealedCommandsOfAnActiveSessionRunAndEachIsAcknowledged)
{
    struct Fall
    {
        const char *name;
        QByteArray befehl; ///< as it stands in the poll answer; `versiegelt` below for a sealed one
        // False sends the bytes exactly as written. That covers the plain command as well as the
        // one whose envelope cannot be opened.
        bool sealed;
        bool ok;
        // Runs after the acknowledgement was checked and looks at the state the command could have
        // changed.
        std::function<void()> pruefen;
    };
    // Builds a check to be run later. The three strings are copied into the inner lambda because
    // the arguments of this call are gone by then; the settings are read by reference, so the
    // check sees their state at the time it runs.
    const auto zugang = [&](const QString &host, const QString &user, const QString &pass) {
        return [&, host, user, pass] {
            EXPECT_EQ(settings.xtreamHost, host);
            EXPECT_EQ(settings.xtreamUsername.text(), user);
            EXPECT_EQ(settings.xtreamPassword.text(), pass);
            EXPECT_TRUE(settings.lineVerborgen()) << "the line stays hidden";
        };
    };
    const auto unveraendert = zugang(kFernHost, QStringLiteral("anna"), QStringLiteral("geheim"));
    const QString neu = QStringLiteral("http://neu.example:8000");
    // The order of the cases counts. The plain case needs the cached picture that the last case
    // removes, and the domain that is not yet allowed leaves a question open, which is answered
    // after the loop.
    const Fall faelle[] = {
        {"plain", R"({"id":1,"cmd":"clear_cache"})", false, false,
         [&] { EXPECT_EQ(BildCache::instance().count(), 1) << "a plain command changes nothing"; }},
        {"not sealed for this box", R"({"id":2,"e2e":true,"packung":"AAAA","body":"AAAA"})", false, false,
         unveraendert},
        {"empty domain", R"({"cmd":"set_domain","host":""})", true, false, unveraendert},
        {"domain that is no server address", R"({"cmd":"set_domain","host":"file:///etc"})", true, false, unveraendert},
        {"host of the wrong type", R"({"cmd":"set_domain","host":5})", true, false, unveraendert},
        {"not JSON", "set_domain", true, false, unveraendert},
        {"unknown", R"({"cmd":"reboot"})", true, false, unveraendert},
        {"credentials with a bad host", R"({"cmd":"set_credentials","user":"x","host":"ftp://h"})", true, false,
         unveraendert},
        {"domain, not yet allowed by the user", R"({"cmd":"set_domain","host":"http://neu.example:8000"})", true,
         false, unveraendert},
        {"clear cache", R"({"cmd":"clear_cache"})", true, true,
         [&] {
             EXPECT_EQ(BildCache::instance().count(), 0);
             EXPECT_EQ(BildCache::instance().lebend(), 0) << "the pictures in use go too";
         }},
    };

    service.startCodeRotation();
    maker.remoteAktiv = true;
    // The cache outlives a test, so pictures that an earlier one left in use are dropped first.
    // Then one picture goes in as cached and one as in use, so that clearing can be checked on
    // both counts.
    BildCache::instance().clearLiveImages();
    QImage bild(4, 4, QImage::Format_RGB32);
    BildCache::instance().insert(QStringLiteral("poster"), bild);
    BildCache::instance().lebendHalten(QStringLiteral("gezeigt"), bild);
    qint64 id = 100;
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Raised before use, so the ten cases get 101 to 110. The first two go out unsealed with
        // the ids 1 and 2 written in them, which is why the id is compared for sealed cases only.
        ++id;
        maker.remoteBefehle = {fall.sealed ? versiegelt(id, fall.befehl) : fall.befehl};
        maker.remoteAcks.clear();
        pollTick();
        EXPECT_TRUE(service.active.value());
        // A refused command is acknowledged as well, with false. Exactly one acknowledgement is
        // expected, whatever the outcome.
        ASSERT_EQ(maker.remoteAcks.size(), 1);
        EXPECT_EQ(maker.remoteAcks.first().second, fall.ok);
        if (fall.sealed) {
            EXPECT_EQ(maker.remoteAcks.first().first, id);
        }
        fall.pruefen();
    }

    // A reload raises the revision; commands of one poll run in order, one acknowledged before the next.
    const qsizetype vorher = maker.remoteAcks.size();
    // Answers the question left open by the domain case in the loop. The outcome is sent as one
    // more acknowledgement, hence the wait for the list to grow.
    service.freigeben(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return maker.remoteAcks.size() > vorher; }, kFernWarteMs));
    EXPECT_EQ(settings.xtreamHost, neu);
    // Read only after the change of server, so that a rise caused by that change is not taken for
    // the effect of the reload.
    const int revision = settings.revision.value();
    // The refused plain command in the middle must not stop the third one. That one names no host,
    // so it concerns the server allowed just before and runs without a new question.
    maker.remoteBefehle = {versiegelt(1, R"({"cmd":"reload_lists"})"), R"({"id":2,"cmd":"clear_cache"})",
                           versiegelt(3, R"({"cmd":"set_credentials","user":"bert","pass":"neu"})")};
    maker.remoteAcks.clear();
    pollTick();
    EXPECT_GT(settings.revision.value(), revision);
    const QList<std::pair<qint64, bool>> erwartet{{1, true}, {2, false}, {3, true}};
    EXPECT_EQ(maker.remoteAcks, erwartet);
    zugang(neu, QStringLiteral("bert"), QStringLiteral("neu"))();
    // Cutting the log at the last poll shows that three acknowledgements followed it and no other
    // action came between them.
    EXPECT_EQ(
        actions().mid(actions().lastIndexOf(QStringLiteral("poll"))),
        (QStringList{QStringLiteral("poll"), QStringLiteral("ack"), QStringLiteral("ack"), QStringLiteral("ack")}));
}

// Clearing the cache also forgets the whole film and series lists held for the access: the next use fetches them.
TEST_F(RemoteServiceTest, ClearingTheCacheForgetsTheWholeFilmAndSeriesLists)
{
    test::FakePlayerApi api;
    ASSERT_TRUE(api.start());
    api.answer(QString(), R"({"user_info":{"auth":1,"status":"Active"}})");
    api.answer(QStringLiteral("get_series"), R"([{"series_id":"7","name":"Serie 7"}])");
    api.answer(QStringLiteral("get_vod_streams"), R"([{"stream_id":"5","name":"Film 5"}])");
    // The libraries are singletons, so the fake API is entered in the global settings and not in
    // the fixture's own `settings`.
    AppSettings &aktuell = AppSettings::instance();
    // Kept so that the host can be put back at the end, as the global settings outlive this test.
    const QString host = aktuell.xtreamHost;
    aktuell.xtreamHost = api.baseUrl();
    aktuell.xtreamUsername = QStringLiteral("user");
    aktuell.xtreamPassword = QStringLiteral("pw");
    // The fields above are assigned directly, so the revision is raised by hand to mark the access
    // as changed. The end of the test does the same after restoring the host.
    aktuell.revision.set(aktuell.revision.value() + 1);
    AdressWahl::instance().uebernehmen({api.baseUrl()}, {});
    const auto beideHolen = [] {
        EXPECT_EQ(QCoro::waitFor(VodLibrary::instance().get()).value.size(), 1);
        EXPECT_EQ(QCoro::waitFor(SeriesLibrary::instance().get()).value.size(), 1);
    };
    // The second round has to be answered from memory, so each count stays at 1. After the command
    // a third round raises both to 2, which shows that the lists were really dropped.
    beideHolen();
    beideHolen();
    EXPECT_EQ(api.actions().count(QStringLiteral("get_vod_streams")), 1) << "held";
    EXPECT_EQ(api.actions().count(QStringLiteral("get_series")), 1) << "held";

    service.startCodeRotation();
    maker.remoteAktiv = true;
    maker.remoteBefehle = {versiegelt(5, R"({"cmd":"clear_cache"})")};
    pollTick();
    EXPECT_EQ(maker.remoteAcks, (QList<std::pair<qint64, bool>>{{5, true}}));
    beideHolen();
    EXPECT_EQ(api.actions().count(QStringLiteral("get_vod_streams")), 2);
    EXPECT_EQ(api.actions().count(QStringLiteral("get_series")), 2);

    aktuell.xtreamHost = host;
    aktuell.revision.set(aktuell.revision.value() + 1);
}

TEST_F(RemoteServiceTest, WithoutAnActiveSessionNothingRunsAndTheEndButtonCancels)
{
    service.startCodeRotation();
    // Delivered while the server still reports no active session. The command is acknowledged as
    // not done, not passed over in silence, so the server learns the outcome.
    maker.remoteBefehle = {versiegelt(7, R"({"cmd":"set_domain","host":"http://neu.example"})")};
    pollTick();
    EXPECT_FALSE(service.active.value());
    EXPECT_EQ(maker.remoteAcks, (QList<std::pair<qint64, bool>>{{7, false}}));
    EXPECT_EQ(settings.xtreamHost, kFernHost);

    maker.remoteAktiv = true;
    pollTick();
    EXPECT_TRUE(service.active.value());
    service.cancelSession();
    // Checked without waiting: this side closes at once, while the server's own flag falls only
    // when the request has arrived.
    EXPECT_FALSE(service.active.value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !maker.remoteAktiv; }, kFernWarteMs)) << "the server heard of it";
}

// The server's word "active" and the session key are no proof of a supporter: a command that would send the user
// name and password to another server, or replace them, waits for the user and is acknowledged as not done until
// then. A server the user allowed counts for the rest of the session, and only for it.
TEST_F(RemoteServiceTest, ACommandThatRedirectsOrReplacesTheAccessWaitsForTheUser)
{
    const QString neu = QStringLiteral("http://neu.example:8000");
    service.startCodeRotation();
    maker.remoteAktiv = true;
    // The host has spaces around it. The question to the user is compared with `neu`, which has
    // none, so they must be removed before the user sees the address.
    maker.remoteBefehle = {versiegelt(11, R"({"cmd":"set_domain","host":" http://neu.example:8000 "})")};
    pollTick();
    EXPECT_EQ(service.freigabe.value(), (FernFreigabe{11, QStringLiteral("set_domain"), neu}));
    EXPECT_EQ(maker.remoteAcks, (QList<std::pair<qint64, bool>>{{11, false}}));
    for (const auto &request : maker.requestsTo("/remote.php", "POST")) {
        if (QUrlQuery(request.url()).queryItemValue(QStringLiteral("do")) == QLatin1String("ack")) {
            // A missing field counts as false here, so an acknowledgement without the mark fails.
            EXPECT_TRUE(Json::parse(request.body.toStdString()).value("pending", false)) << "marked as pending";
        }
    }
    EXPECT_EQ(settings.xtreamHost, kFernHost);

    // Cancelled: nothing changes, and the server hears the outcome.
    service.freigeben(false);
    EXPECT_FALSE(service.freigabe.value());
    // The list is not cleared in this test, so the totals add up: 1 for command 11 waiting, 2 for
    // its refusal, 3 for command 12 waiting, 4 for it done. The next poll's entries therefore
    // start at index 4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return maker.remoteAcks.size() == 2; }, kFernWarteMs));
    EXPECT_EQ(maker.remoteAcks.last(), (std::pair<qint64, bool>{11, false}));
    EXPECT_EQ(settings.xtreamHost, kFernHost);

    // Asked again, allowed: the new server with the same user name, password and hidden line.
    maker.remoteBefehle = {versiegelt(12, R"({"cmd":"set_domain","host":"http://neu.example:8000"})")};
    pollTick();
    ASSERT_TRUE(service.freigabe.value());
    service.freigeben(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return maker.remoteAcks.size() == 4; }, kFernWarteMs));
    EXPECT_EQ(maker.remoteAcks.last(), (std::pair<qint64, bool>{12, true}));
    EXPECT_EQ(settings.xtreamHost, neu);
    EXPECT_EQ(settings.xtreamUsername.text(), QStringLiteral("anna"));
    EXPECT_EQ(settings.xtreamPassword.text(), QStringLiteral("geheim"));
    EXPECT_TRUE(settings.lineVerborgen());

    // The allowed server is not asked about again in this session; another one is.
    maker.remoteBefehle = {versiegelt(13, R"({"cmd":"set_credentials","pass":"neu"})"),
                           versiegelt(14, R"({"cmd":"set_credentials","user":"x","host":"http://dritter.example"})")};
    pollTick();
    EXPECT_EQ(maker.remoteAcks.mid(4), (QList<std::pair<qint64, bool>>{{13, true}, {14, false}}));
    EXPECT_EQ(settings.xtreamPassword.text(), QStringLiteral("neu"));
    EXPECT_EQ(service.freigabe.value(),
              (FernFreigabe{14, QStringLiteral("set_credentials"), QStringLiteral("http://dritter.example")}));
    // Command 14 also carries the user name x. None of its parts may be applied while the question
    // is open.
    EXPECT_EQ(settings.xtreamUsername.text(), QStringLiteral("anna"));

    // The session ends: the question goes, and a new session asks again.
    maker.remoteAktiv = false;
    pollTick();
    EXPECT_FALSE(service.freigabe.value());
    // Allowing when no question is open must do nothing. If command 14 were still remembered, the
    // user name would become x, which the last check of this test rules out.
    service.freigeben(true);
    maker.remoteAktiv = true;
    maker.remoteBefehle = {versiegelt(15, R"({"cmd":"set_credentials","pass":"dritt"})")};
    pollTick();
    // Command 15 names no host, so the question shows the current server. It was allowed in the
    // session before, but that permission ended with it.
    EXPECT_EQ(service.freigabe.value(), (FernFreigabe{15, QStringLiteral("set_credentials"), neu}));
    EXPECT_EQ(settings.xtreamPassword.text(), QStringLiteral("neu"));
    EXPECT_EQ(settings.xtreamUsername.text(), QStringLiteral("anna"));
}

// "End" closes this side whatever the server does: a cancellation answered 500 is said once and sent again in the
// background, and meanwhile no poll asks for commands, so none runs and the banner does not come back.
TEST_F(RemoteServiceTest, EndClosesThisSideWhenTheServerDoesNotTakeTheCancellation)
{
    QStringList meldungen;
    service.setBeiMeldung([&](const QString &text) { meldungen << text; });
    service.startCodeRotation();
    maker.remoteAktiv = true;
    pollTick();
    ASSERT_TRUE(service.active.value());

    maker.status = 500;
    service.cancelSession();
    EXPECT_FALSE(service.active.value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return meldungen.size() == 1; }, kFernWarteMs));
    EXPECT_EQ(meldungen.first(), AppTexte::texte().fernEndeNachreichen());
    // The server did not take the cancellation, so the two sides now disagree. The steps below
    // depend on that state.
    EXPECT_TRUE(maker.remoteAktiv);

    // The server still counts the session active and has a command waiting.
    maker.status = 200;
    const int revision = settings.revision.value();
    maker.remoteBefehle = {versiegelt(21, R"({"cmd":"reload_lists"})")};
    const qsizetype polls = actions().count(QStringLiteral("poll"));
    // Stops one millisecond before the first repeat is due: still one cancellation and no new
    // poll. The single millisecond that follows sets off the second cancellation.
    scheduler.advanceMs(RemoteService::kAbbruchWiederholMs[0] - 1);
    ASSERT_TRUE(test::letWorkUnderWayEnd());
    EXPECT_EQ(actions().count(QStringLiteral("poll")), polls);
    EXPECT_EQ(actions().count(QStringLiteral("cancel")), 1);
    scheduler.advanceMs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !maker.remoteAktiv; }, kFernWarteMs)) << "sent again";
    // Ten intervals would bring ten polls if polling had resumed. The count of 2 cancellations
    // also shows that repeating ends once the server has accepted one.
    scheduler.advanceMs(10 * RemoteService::kPollAbstandMs);
    ASSERT_TRUE(test::letWorkUnderWayEnd());
    EXPECT_EQ(actions().count(QStringLiteral("poll")), polls);
    EXPECT_EQ(actions().count(QStringLiteral("cancel")), 2);
    EXPECT_TRUE(maker.remoteAcks.isEmpty());
    EXPECT_EQ(settings.revision.value(), revision);
    EXPECT_FALSE(service.active.value());
    EXPECT_EQ(meldungen.size(), 1);

    // Opening remote help again opens this side again.
    maker.remoteAktiv = true;
    service.startCodeRotation();
    pollTick();
    EXPECT_TRUE(service.active.value());
    // Command 21 has been waiting at the server since before the repeat. That it runs only now
    // shows that it was not fetched in between.
    EXPECT_EQ(maker.remoteAcks, (QList<std::pair<qint64, bool>>{{21, true}}));
}

// A poll is worked through in bounded pieces: an entry without an id is neither run nor acknowledged (the server
// could not tell which one it was), and one poll handles at most a fixed number of commands.
TEST_F(RemoteServiceTest, AHugePollIsHandledInPiecesAndOnlyEntriesWithAnIdAreAcknowledged)
{
    service.startCodeRotation();
    maker.remoteAktiv = true;
    // Each entry is valid JSON without an id. The poll has to get through all of them within the
    // time pollTick() allows.
    maker.remoteBefehle = QList<QByteArray>(300'000, QByteArrayLiteral("{}"));
    pollTick();
    EXPECT_EQ(actions().count(QStringLiteral("ack")), 0);

    maker.remoteBefehle.clear();
    // Eight more than one poll handles, so the first poll acknowledges kBefehleProPoll of them and
    // the second the remaining eight.
    const qsizetype anzahl = RemoteService::kBefehleProPoll + 8;
    for (qsizetype id = 1; id <= anzahl; ++id)
        maker.remoteBefehle << QStringLiteral(R"({"id":%1,"cmd":"clear_cache"})").arg(id).toUtf8();
    pollTick();
    EXPECT_EQ(maker.remoteAcks.size(), RemoteService::kBefehleProPoll);
    pollTick();
    ASSERT_EQ(maker.remoteAcks.size(), anzahl);
    EXPECT_EQ(maker.remoteAcks.last(), (std::pair<qint64, bool>{anzahl, false}));
}

// The window is 900 s long and counted from the start of the rotation. Counted from the closing of
// the screen at 5 s it would last until 905 s, and the tick at 900 s would still fall inside it.
TEST_F(RemoteServiceTest, CommandsArriveUntilTheWindowEndsAfterTheScreenClosed)
{
    service.startCodeRotation();
    scheduler.advanceMs(5'000);
    service.stopCodeRotation();
    EXPECT_FALSE(service.code.value());
    maker.remoteAktiv = true;
    scheduler.advanceMs(880'000 - 5'000); // polls at 10 s, 20 s, … 880 s
    // The jump can leave a poll under way, and a tick during a running poll starts no second one.
    // It has to finish so that the tick at 890 s asks again and fetches the new command.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.pollLaeuft(); }, kFernWarteMs));
    maker.remoteBefehle = {versiegelt(9, R"({"cmd":"reload_lists"})")};
    pollTick(); // the tick at 890 s, inside the window
    EXPECT_EQ(maker.remoteAcks, (QList<std::pair<qint64, bool>>{{9, true}}));
    EXPECT_TRUE(service.active.value());

    const qsizetype polls = actions().count(QStringLiteral("poll"));
    scheduler.advanceMs(RemoteService::kPollAbstandMs); // 900 s: the window has passed
    // No wait is needed: the tick itself ends the session on this side, without an answer from the
    // server.
    EXPECT_FALSE(service.active.value()) << "the banner goes";
    scheduler.advanceMs(5 * RemoteService::kPollAbstandMs);
    ASSERT_TRUE(test::letWorkUnderWayEnd());
    EXPECT_EQ(actions().count(QStringLiteral("poll")), polls);
    EXPECT_EQ(scheduler.pendingCount(), 0) << "no timer is left";
}

TEST_F(RemoteServiceTest, APollHeldPastTheNextTickRunsItsCommandsOnce)
{
    service.startCodeRotation();
    maker.remoteAktiv = true;
    maker.remoteBefehle = {versiegelt(4, R"({"cmd":"reload_lists"})")};
    // Real milliseconds, long enough for the second simulated tick to come while the first answer
    // is still outstanding.
    maker.remotePollDelayMs = 600;
    const int revision = settings.revision.value();
    scheduler.advanceMs(RemoteService::kPollAbstandMs);
    // The first poll must have reached the server before time moves on, or the next tick would not
    // meet a poll that is being held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions().contains(QStringLiteral("poll")); }, kFernWarteMs));
    scheduler.advanceMs(RemoteService::kPollAbstandMs); // the next tick while the answer is still held
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.pollLaeuft(); }, kFernWarteMs));
    EXPECT_EQ(actions().count(QStringLiteral("poll")), 1);
    EXPECT_EQ(maker.remoteAcks, (QList<std::pair<qint64, bool>>{{4, true}}));
    // A rise of exactly one shows that the reload ran once. Handling the same answer twice would
    // give two.
    EXPECT_EQ(settings.revision.value(), revision + 1);
}

} // namespace
