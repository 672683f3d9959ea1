#include "core/config/app_settings.h"
#include "core/diagnostics/codec_inventar.h"
#include "core/metadata/workload_gate.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/detached_task.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/vod_library.h"
#include "features/vod/film_player_state.h"
#include "features/vod/vod_detail_state.h"
#include "player/media_kit_player_controller.h"
#include "support/fake_player_controller.h"
#include "support/fake_scheduler.h"
#include "support/ffmpeg_stream.h"
#include "support/hanging_sync.h"
#include "support/http_test_server.h"
#include "support/log_notes.h"
#include "support/silent_engine.h"
#include "support/temp_app_root.h"
#include "support/work_under_way.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

const QString kServerA = u"http://127.0.0.1:8001"_s;
const QString kServerB = u"http://127.0.0.1:8002"_s;

VodItem spielerFilm(qint64 id, const QString &name)
{
    VodItem::Fields f;
    f.streamId = id;
    f.title = name;
    f.year = 2021;
    f.url = kServerA + u"/movie/u/p/%1.mkv"_s.arg(id);
    return VodItem(f);
}

class SpielerGate final : public WorkloadGate
{
public:
    void playbackStarted() override { ++gestartet; }
    void playbackStopped() override { ++gestoppt; }
    int gestartet = 0;
    int gestoppt = 0;
};

class SofortSync final : public SyncService
{
public:
    QCoro::Task<> holenWennNeuer() override { co_return; }
};

// A device whose decoders handle H.264 in hardware, but not HEVC.
class OhneHevc final : public CodecInventar
{
public:
    QCoro::Task<QList<CodecEintrag>> laden() override
    {
        co_return QList<CodecEintrag>{{.mime = u"video/avc"_s, .hardware = true},
                                      {.mime = u"video/hevc"_s, .hardware = false, .softwareOnly = true}};
    }
};

struct Sicherung
{
    qint64 id;
    qint64 stelle;
    qint64 dauer;
    bool operator==(const Sicherung &) const = default;
};

/// The film page's state with its player on a fake engine, fake time, two servers of the provider and the profile
/// store of a throw-away root; the saves are recorded on their way to it.
class FilmPlayerStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WorkloadGate::install(&gate);
        SyncService::install(&sync);
        wahl.setClock(&scheduler.clock);
        wahl.uebernehmen({kServerA, kServerB}, {AdressModus::automatisch, AdressModus::automatisch});
    }
    void TearDown() override
    {
        seite.reset();
        // The profile store outlives the test: what it played is forgotten for the tests after it.
        for (const qint64 id : {7, 8, 9})
            QCoro::waitFor(ProfileManager::instance().clearMovieProgress(id, u"Tiefsee"_s, 2021));
        WorkloadGate::install(nullptr);
        SyncService::install(nullptr);
        CodecInventar::install(nullptr);
    }

    VodDetailUmgebung umgebung()
    {
        VodDetailUmgebung u;
        u.details = [](VodItem f) -> QCoro::Task<ProviderResult<VodItem>> { co_return ProviderResult<VodItem>{f}; };
        u.bibliothek = &bibliothek;
        u.scheduler = &scheduler;
        u.spieler.controller = [this] {
            auto player = std::make_unique<FakePlayerController>(false);
            if (init)
                player->halten(u"init"_s);
            fake = player.get();
            return player;
        };
        u.spieler.clock = &scheduler.clock;
        u.spieler.adressWahl = &wahl;
        u.spieler.frageAdresse = [this]() -> QCoro::Task<std::optional<bool>> {
            const SchedulerPause pause{scheduler, 1'000};
            co_await pause;
            co_return serverAntwortet;
        };
        u.spieler.speichern = [this](qint64 id, milliseconds stelle, milliseconds dauer, QString titel,
                                     std::optional<int> jahr) -> QCoro::Task<> {
            sicherungen.append({id, stelle.count(), dauer.count()});
            co_await ProfileManager::instance().saveMovieProgress(id, stelle, dauer, titel, jahr);
        };
        return u;
    }

    // The page of `film`, its player ready.
    FilmPlayerState &oeffnen(const VodItem &film = spielerFilm(7, u"Tiefsee"_s), bool autoPlay = false)
    {
        seite = std::make_unique<VodDetailState>(film, XtreamClient(XtreamConfig{}), autoPlay,
                                                 QHash<QString, QString>{}, umgebung());
        seite->start();
        startDetached(seite->spieler().initPlayer());
        if (!init) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return seite->spieler().bereit(); }));
        }
        return seite->spieler();
    }
    // Starts the film and waits for its open.
    void spielen(int opens = 1)
    {
        startDetached(seite->spieler().startPlayback());
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake->opened().size() == opens; }));
    }
    // The engine knows the film's length and stands at `position`.
    void laeuft(milliseconds dauer, milliseconds position)
    {
        fake->sendDuration(dauer);
        fake->sendPosition(position);
    }
    void merken(qint64 id, milliseconds stelle, milliseconds dauer)
    {
        QCoro::waitFor(ProfileManager::instance().saveMovieProgress(id, stelle, dauer, u"Tiefsee"_s, 2021));
    }
    QStringList calls() const { return *fake->calls; }

    TempAppRoot root;
    LogNotes log;
    FakeScheduler scheduler;
    OhneHevc ohneHevc;
    SpielerGate gate;
    SofortSync sync;
    AdressWahl wahl;
    VodLibrary bibliothek{
        []() -> QCoro::Task<ProviderResult<QList<VodItem>>> { co_return ProviderResult<QList<VodItem>>{{}}; }};
    std::unique_ptr<VodDetailState> seite;
    FakePlayerController *fake = nullptr;
    bool init = false;
    std::optional<bool> serverAntwortet = false;
    QList<Sicherung> sicherungen;
};

TEST_F(FilmPlayerStateTest, TheRememberedPositionAbove30sIsTheStartAndAnEngineThatIgnoresItIsSentThere)
{
    struct Fall
    {
        milliseconds gemerkt;
        milliseconds dauer;
        milliseconds erstePosition;
        std::optional<milliseconds> start;
        std::optional<QString> sprung;
        std::optional<QString> zeile;
    };
    const Fall faelle[] = {
        {30s, 2h, 0s, std::nullopt, std::nullopt, std::nullopt},
        {31s, 2h, 31s, 31s, std::nullopt, std::nullopt},
        {4800s, 2h, 2s, 4800s, u"seek 4800000"_s,
         u"Direktstart ignoriert \u2014 springe nach dem Laden von 2s an 4800s"_s},
        {4800s, 2h, 4791s, 4800s, std::nullopt, std::nullopt},
        // Remembered past the end of the stream that is opened now: from the start.
        {4800s, 3000s, 0s, 4800s, u"seek 0"_s, std::nullopt},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.gemerkt.count());
        merken(7, f.gemerkt, 3h);
        oeffnen();
        spielen();
        EXPECT_EQ(fake->startStellen.value(0), f.start);
        EXPECT_TRUE(seite->spieler().gestartet());
        EXPECT_TRUE(seite->spieler().vollbild()) << "every start is in full screen";
        laeuft(f.dauer, f.erstePosition);
        ASSERT_TRUE(letWorkUnderWayEnd());
        EXPECT_EQ(calls().filter(u"seek"_s), f.sprung ? QStringList{*f.sprung} : QStringList{});
        const QStringList zeilen = log.lines().filter(u"Direktstart"_s);
        EXPECT_EQ(zeilen.isEmpty() ? std::nullopt : std::optional<QString>(zeilen.last()), f.zeile);
        seite.reset();
        log = LogNotes();
    }
}

TEST_F(FilmPlayerStateTest, TheFilmCountsAsWatchedFrom92PercentOrTwoMinutesBeforeTheEndOfALongOne)
{
    struct Fall
    {
        milliseconds dauer;
        milliseconds fertigAb;
    };
    const Fall faelle[] = {
        {100min, 92min},
        {24min, 22min},
        {15min, 13min + 48s},
    };
    FilmPlayerState &spieler = oeffnen();
    spielen();
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.dauer.count());
        laeuft(f.dauer, f.fertigAb - 1s);
        EXPECT_FALSE(spieler.nearEnd());
        fake->sendPosition(f.fertigAb);
        EXPECT_TRUE(spieler.nearEnd());
    }
}

TEST_F(FilmPlayerStateTest, ProgressIsSavedAfterMovesOfFiveSecondsAndTheEndOnlyOncePerStart)
{
    oeffnen();
    spielen();
    laeuft(100min, 25s);
    fake->sendPosition(31s);
    fake->sendPosition(35s);
    fake->sendPosition(36s);
    fake->sendPosition(50min);
    fake->sendPosition(50min + 4s);
    fake->sendPosition(10min); // a seek back
    EXPECT_EQ(sicherungen,
              (QList<Sicherung>{
                  {7, 31'000, 6'000'000}, {7, 36'000, 6'000'000}, {7, 3'000'000, 6'000'000}, {7, 600'000, 6'000'000}}));
    sicherungen.clear();
    fake->sendPosition(92min);
    fake->sendPosition(95min);
    fake->sendCompleted();
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_EQ(sicherungen, (QList<Sicherung>{{7, 6'000'000, 6'000'000}})) << "the finished save comes once";
    EXPECT_EQ(ProfileManager::instance().movieProgressFor(7, u"Tiefsee"_s, 2021), std::nullopt)
        << "the play button offers the film from its start";
}

TEST_F(FilmPlayerStateTest, AnEndReportedShortOfTheEndIsACutConnectionThatKeepsThePosition)
{
    struct Fall
    {
        bool andererServer;
    };
    for (const Fall &f : {Fall{true}, Fall{false}}) {
        SCOPED_TRACE(f.andererServer);
        wahl.uebernehmen(f.andererServer ? QStringList{kServerA, kServerB} : QStringList{kServerA},
                         QList<AdressModus>(f.andererServer ? 2 : 1, AdressModus::automatisch));
        FilmPlayerState &spieler = oeffnen();
        QSignalSpy ende(&spieler, &FilmPlayerState::filmZuEnde);
        spielen();
        laeuft(100min, 40min);
        // The server has been failing long enough since it last answered for the selection to move.
        if (f.andererServer) {
            wahl.gescheitertMit(kServerA);
            scheduler.advanceMs(AdressWahl::kWechselNachMs);
        }
        sicherungen.clear();
        fake->sendCompleted();
        scheduler.advanceMs(1'000);
        if (f.andererServer) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return fake->opened().size() == 2; }));
            EXPECT_TRUE(fake->opened().last().startsWith(kServerB));
            EXPECT_EQ(fake->startStellen.last(), milliseconds(40min));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return spieler.fehler().has_value(); }));
            EXPECT_EQ(sicherungen, (QList<Sicherung>{{7, 2'400'000, 6'000'000}}));
            const std::optional<MediaProgress> stand =
                ProfileManager::instance().movieProgressFor(7, u"Tiefsee"_s, 2021);
            ASSERT_TRUE(stand.has_value()) << "the film is not watched";
            EXPECT_EQ(stand->position(), milliseconds(40min));
        }
        EXPECT_EQ(ende.size(), 0) << "no next-part offer";
        EXPECT_TRUE(spieler.gestartet());
        seite.reset();
        sicherungen.clear();
    }
}

TEST_F(FilmPlayerStateTest, LeavingKeepsAPositionAbove30sAndStoppingShowsThePlayButtonAgain)
{
    struct Fall
    {
        milliseconds position;
        QList<Sicherung> erwartet;
    };
    // At 0:31 the regular save and the one on leaving.
    const Fall faelle[] = {{25s, {}}, {31s, {{7, 31'000, 6'000'000}, {7, 31'000, 6'000'000}}}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.position.count());
        oeffnen();
        spielen();
        laeuft(100min, f.position);
        seite.reset();
        EXPECT_EQ(sicherungen, f.erwartet);
        sicherungen.clear();
    }

    FilmPlayerState &spieler = oeffnen();
    spielen();
    laeuft(100min, 12min);
    fake->sendPosition(12min + 3s);
    sicherungen.clear();
    QCoro::waitFor(spieler.stopPlayback());
    EXPECT_EQ(sicherungen, QList<Sicherung>{}) << "moved less than 5 s since the last save";
    EXPECT_FALSE(spieler.gestartet());
    EXPECT_FALSE(spieler.vollbild());
    EXPECT_EQ(calls().last(), u"stop"_s);
}

TEST_F(FilmPlayerStateTest, AVariantSwitchReopensAtThePositionAndBeforeTheStartOnlyChangesWhatPlays)
{
    FilmPlayerState &spieler = oeffnen();
    const VodItem fhd = spielerFilm(8, u"Tiefsee FHD"_s);
    QCoro::waitFor(spieler.switchVariant(fhd));
    EXPECT_EQ(seite->aktiv().streamId(), 8);
    EXPECT_TRUE(fake->opened().isEmpty());

    spielen();
    EXPECT_EQ(fake->opened().last(), fhd.url());
    laeuft(2h, 42min + 10s);
    QCoro::waitFor(spieler.switchVariant(spielerFilm(9, u"Tiefsee 4K"_s)));
    EXPECT_EQ(fake->opened().last(), kServerA + u"/movie/u/p/9.mkv"_s);
    EXPECT_EQ(fake->startStellen.last(), milliseconds(42min + 10s));
    QCoro::waitFor(spieler.switchVariant(spielerFilm(9, u"Tiefsee 4K"_s)));
    EXPECT_EQ(fake->opened().size(), 2) << "the variant that plays is not opened again";

    // Switched while the remembered point still opens: the new variant opens there, not at the start.
    seite.reset();
    merken(7, 42min, 2h);
    FilmPlayerState &wieder = oeffnen();
    spielen();
    QCoro::waitFor(wieder.switchVariant(fhd));
    EXPECT_EQ(fake->startStellen.last(), milliseconds(42min));
}

TEST_F(FilmPlayerStateTest, AnErrorMovesToTheOtherServerAtTheLastPositionOrAtTheOpensStartUnderTenSeconds)
{
    struct Fall
    {
        milliseconds gemerkt;
        milliseconds position;
        milliseconds weiterBei;
    };
    const Fall faelle[] = {{0s, 42min + 10s, 42min + 10s}, {80min, 5s, 80min}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.position.count());
        if (f.gemerkt > 0s)
            merken(7, f.gemerkt, 2h);
        FilmPlayerState &spieler = oeffnen();
        spielen();
        // The server has been failing long enough for the selection to move.
        const QString server = fake->opened().first().section(u'/', 0, 2);
        wahl.gescheitertMit(server);
        scheduler.advanceMs(AdressWahl::kWechselNachMs);
        fake->sendPosition(f.position);
        fake->sendError(u"ffmpeg: tcp: Connection refused"_s);
        scheduler.advanceMs(1'000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake->opened().size() == 2; }));
        EXPECT_NE(fake->opened().last().section(u'/', 0, 2), server);
        EXPECT_TRUE(fake->opened().last().endsWith(u"/movie/u/p/7.mkv"_s));
        EXPECT_EQ(fake->startStellen.last(), f.weiterBei);
        EXPECT_EQ(calls().filter(u"stop"_s).size(), 1);
        EXPECT_FALSE(spieler.fehler());
        seite.reset();
    }
}

TEST_F(FilmPlayerStateTest, FailuresShowTheirLineMaskedAndKeepThePositionReached)
{
    // The engine cannot be made: the reason shows, the play button stays off.
    auto ohne = umgebung();
    ohne.spieler.controller = [this] {
        auto player = std::make_unique<FakePlayerController>(false);
        player->ohneEngine = u"libmpv fehlt"_s;
        fake = player.get();
        return player;
    };
    seite = std::make_unique<VodDetailState>(spielerFilm(7, u"Tiefsee"_s), XtreamClient(XtreamConfig{}), false,
                                             QHash<QString, QString>{}, ohne);
    startDetached(seite->spieler().initPlayer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->spieler().fehler().has_value(); }));
    EXPECT_EQ(*seite->spieler().fehler(), u"libmpv fehlt"_s);
    EXPECT_FALSE(seite->spieler().bereit());

    // An address the player refuses: its reason, without the credentials.
    FilmPlayerState &spieler = oeffnen();
    fake->ablehnen = u"Adresse nicht erlaubt (smb) smb://anna:geheim@127.0.0.1/f.mkv"_s;
    spielen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spieler.fehler().has_value(); }));
    EXPECT_FALSE(spieler.fehler()->contains(u"geheim"_s)) << spieler.fehler()->toStdString();
    EXPECT_TRUE(spieler.fehler()->startsWith(u"Adresse nicht erlaubt (smb)"_s));

    // An error where no other server is left: shown, and the position reached is kept.
    wahl.uebernehmen({kServerA}, {AdressModus::automatisch});
    FilmPlayerState &zweiter = oeffnen();
    spielen();
    laeuft(2h, 40min);
    fake->sendPosition(40min + 3s);
    sicherungen.clear();
    fake->sendError(u"ffmpeg: http: HTTP error 404 Not Found"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return zweiter.fehler().has_value(); }));
    EXPECT_EQ(sicherungen, (QList<Sicherung>{{7, 2'403'000, 7'200'000}}));
    // A black picture is the engine's to handle; playing again clears the line.
    fake->sendError(u"VIDEO_DECODING_STALLED"_s);
    fake->sendPlaying(true);
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_FALSE(zweiter.fehler());
}

TEST_F(FilmPlayerStateTest, AStartWithoutPictureOrDurationAfter15sIsLoggedAndExplained)
{
    struct Fall
    {
        bool vierK;
        FilmPlayerState::Stillstand grund;
    };
    CodecInventar::install(&ohneHevc);
    for (const Fall &f : {Fall{true, FilmPlayerState::Stillstand::bildNichtAbspielbar},
                          Fall{false, FilmPlayerState::Stillstand::startStall}}) {
        SCOPED_TRACE(f.vierK);
        FilmPlayerState &spieler = oeffnen();
        if (f.vierK) {
            fake->videoInfoAntwort = VideoInfo{3840, 2160, 0};
            fake->bildFormatAntwort = BildFormat{u"video/hevc"_s, true, std::nullopt};
        }
        spielen();
        fake->sendPosition(1s);
        scheduler.advanceMs(FilmPlayerState::kStartWaechterMs - 1);
        EXPECT_FALSE(spieler.stillstand());
        scheduler.advanceMs(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return spieler.stillstand().has_value(); }));
        EXPECT_EQ(*spieler.stillstand(), f.grund);
        EXPECT_EQ(log.lines().filter(u"START-WAECHTER"_s).value(0),
                  u"START-WAECHTER: \"Tiefsee\" steht nach 15s bei null (exohalf=true) \u2014 Rettung"_s);
        seite.reset();
        log = LogNotes();
    }

    // A stream that reports its length is no standstill.
    FilmPlayerState &spieler = oeffnen();
    spielen();
    fake->sendDuration(2h);
    scheduler.advanceMs(FilmPlayerState::kStartWaechterMs);
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_FALSE(spieler.stillstand());
}

TEST_F(FilmPlayerStateTest, AStreamPausedByTheUserIsNoStandstillAndIsJudgedAnewOnceItPlaysAgain)
{
    // A stream without a length, paused a second in, stays paused past the watchdog's 15 s.
    CodecInventar::install(&ohneHevc);
    FilmPlayerState &spieler = oeffnen();
    spielen();
    fake->sendPlaying(true);
    fake->sendPosition(1s);
    fake->sendPlaying(false);
    scheduler.advanceMs(3 * FilmPlayerState::kStartWaechterMs);
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_FALSE(spieler.stillstand());
    EXPECT_TRUE(log.lines().filter(u"START-WAECHTER"_s).isEmpty());

    // Played again, it must move within the next 15 s; the time of a second pause does not count.
    fake->sendPlaying(true);
    scheduler.advanceMs(FilmPlayerState::kStartWaechterMs - 2'000);
    fake->sendPlaying(false);
    scheduler.advanceMs(10'000);
    fake->sendPlaying(true);
    scheduler.advanceMs(FilmPlayerState::kStartWaechterMs - 1);
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_FALSE(spieler.stillstand());
    EXPECT_TRUE(log.lines().filter(u"START-WAECHTER"_s).isEmpty());
    scheduler.advanceMs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spieler.stillstand().has_value(); }));
    EXPECT_EQ(*spieler.stillstand(), FilmPlayerState::Stillstand::startStall);
}

TEST_F(FilmPlayerStateTest, ALateAnswerOfThePreviousOpeningChangesNothing)
{
    FilmPlayerState &spieler = oeffnen();
    spielen();
    laeuft(2h, 20min);
    // The error's server check is still out when the user picks another variant; by then the server has been
    // failing long enough for the selection to move.
    wahl.gescheitertMit(kServerA);
    scheduler.advanceMs(AdressWahl::kWechselNachMs);
    fake->sendError(u"ffmpeg: tcp: Connection refused"_s);
    QCoro::waitFor(spieler.switchVariant(spielerFilm(8, u"Tiefsee FHD"_s)));
    scheduler.advanceMs(1'000);
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_EQ(fake->opened(), (QStringList{kServerA + u"/movie/u/p/7.mkv"_s, kServerA + u"/movie/u/p/8.mkv"_s}));
    EXPECT_FALSE(spieler.fehler());
}

TEST_F(FilmPlayerStateTest, ThePageClosedWhileTheEngineStartsLeavesNothingPlaying)
{
    init = true;
    oeffnen(spielerFilm(7, u"Tiefsee"_s), true);
    const std::shared_ptr<QStringList> spur = fake->calls;
    QPointer<FakePlayerController> player(fake);
    seite.reset();
    scheduler.advanceMs(VodDetailState::kAbgleichFristMs + FilmPlayerState::kStartWaechterMs);
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_EQ(*spur, (QStringList{u"init"_s, u"dispose"_s}));
    EXPECT_TRUE(player.isNull()) << "the engine is released";
    EXPECT_EQ(gate.gestoppt, 1);
}

TEST_F(FilmPlayerStateTest, TheRestartKeepsAnyResumePointAndAsksForThePageWithTheOtherDecodingPath)
{
    FilmPlayerState &spieler = oeffnen();
    spielen();
    laeuft(2h, 12s);
    sicherungen.clear();
    QSignalSpy neu(&spieler, &FilmPlayerState::neuStarten);
    QCoro::waitFor(spieler.unterbauWechseln());
    EXPECT_EQ(sicherungen, (QList<Sicherung>{{7, 12'000, 7'200'000}})) << "under 30 s, too";
    ASSERT_EQ(neu.size(), 1);
    EXPECT_EQ(neu.at(0).at(0).value<VodItem>().streamId(), 7);
    EXPECT_FALSE(neu.at(0).at(1).toBool());
}

TEST_F(FilmPlayerStateTest, PlayPressedAgainWhileTheSyncCheckRunsStartsTheFilmOnce)
{
    HangingSync haengt;
    SyncService::install(&haengt);
    FilmPlayerState &spieler = oeffnen();
    QSignalSpy gestartet(&spieler, &FilmPlayerState::wiedergabeGestartet);
    startDetached(spieler.startPlayback());
    startDetached(spieler.startPlayback());
    scheduler.advanceMs(VodDetailState::kAbgleichFristMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake->opened().isEmpty(); }));
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_EQ(fake->opened().size(), 1);
    EXPECT_EQ(gestartet.size(), 1);

    // Once it plays, the play button starts it again from the point last saved.
    startDetached(spieler.startPlayback());
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake->opened().size() == 2; }));
    seite.reset();
    SyncService::install(&sync);
}

// The real engine plays a loopback film from the position the profile remembers.
TEST_F(FilmPlayerStateTest, TheRealEnginePlaysALoopbackFilmFromItsRememberedPosition)
{
    const std::optional<QByteArray> film = makeTestTransportStream(45);
    if (!film)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    QCoro::waitFor(AppSettings::instance().load());
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.onFile("/movie/u/p/7.ts", *film, HttpTestServer::Ranges::honoured, {{"Content-Type", "video/mp2t"}});
    VodItem::Fields f;
    f.streamId = 7;
    f.title = u"Tiefsee"_s;
    f.year = 2021;
    f.url = server.baseUrl() + u"/movie/u/p/7.ts"_s;
    merken(7, 35s, 45s);

    VodDetailUmgebung u = umgebung();
    u.spieler.controller = [] {
        MediaKitPlayerOptionen optionen;
        optionen.services.engines = std::make_shared<StummeEngines>(true);
        return std::make_unique<MediaKitPlayerController>(optionen);
    };
    seite = std::make_unique<VodDetailState>(VodItem(f), XtreamClient(XtreamConfig{}), true, QHash<QString, QString>{},
                                             std::move(u));
    seite->start();
    startDetached(seite->spieler().initPlayer());
    FilmPlayerState &spieler = seite->spieler();
    const bool laeuft = QTest::qWaitFor(
        [&] { return spieler.playing() && spieler.dauer() > 40s && spieler.position() >= 35s; }, 30'000);
    EXPECT_TRUE(laeuft) << spieler.playing() << " " << spieler.dauer().count() << " " << spieler.position().count()
                        << "\n"
                        << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(spieler.fehler());
    EXPECT_LT(spieler.position(), 45s);
    seite.reset();
    QTest::qWait(200); // the player releases the engine after the page
}

} // namespace
