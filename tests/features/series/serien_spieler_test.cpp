#include "core/config/app_settings.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/detached_task.h"
#include "core/xtream/adress_wahl.h"
#include "features/series/serien_spieler.h"
#include "support/fake_player_controller.h"
#include "support/fake_scheduler.h"
#include "support/log_notes.h"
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

Episode spielerFolge(qint64 id, int staffel, int nummer, int sekunden = 2700)
{
    Episode::Fields f;
    f.id = id;
    f.title = u"Folge %1"_s.arg(id);
    f.season = staffel;
    f.episodeNumber = nummer;
    f.url = kServerA + u"/series/u/p/%1.mkv"_s.arg(id);
    f.durationSecs = sekunden;
    return Episode(f);
}

/// Season 1 ends with episode 8 (ids 11, 18), season 2 is empty, season 3 has 31 and 32.
SeriesDetails staffelnMitLuecke()
{
    SeriesDetails d;
    d.episodes[1] = {spielerFolge(18, 1, 8), spielerFolge(11, 1, 1)};
    d.episodes[2] = {};
    d.episodes[3] = {spielerFolge(32, 3, 2), spielerFolge(31, 3, 1)};
    return d;
}

/// The episode player on a fake engine and fake time, with two servers of the provider and a real profile store
/// over temporary files.
class SerienSpielerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProfileManager::install(&profile);
        QCoro::waitFor(profile.init());
        wahl.setClock(&scheduler.clock);
        wahl.uebernehmen({kServerA, kServerB}, {AdressModus::automatisch, AdressModus::automatisch});
    }
    void TearDown() override
    {
        spieler.reset();
        AppSettings::instance().naechsteFolgeAus = false;
        ProfileManager::install(nullptr);
    }

    SerienSpieler &oeffnen()
    {
        SerienSpielerUmgebung u;
        u.controller = [this] {
            auto player = std::make_unique<FakePlayerController>(false);
            fake = player.get();
            return player;
        };
        u.clock = &scheduler.clock;
        u.adressWahl = &wahl;
        u.frageAdresse = [this]() -> QCoro::Task<std::optional<bool>> {
            if (probeMs > 0) {
                const SchedulerPause pause{scheduler, probeMs};
                co_await pause;
            }
            co_return false;
        };
        SeriesItem::Fields s;
        s.seriesId = 5;
        s.title = u"Nordlicht"_s;
        s.year = 2019;
        spieler = std::make_unique<SerienSpieler>(
            SeriesItem(s), XtreamConfig{}, [this] { return details; }, scheduler, std::move(u));
        EXPECT_TRUE(QCoro::waitFor(spieler->einrichten()));
        return *spieler;
    }

    void merken(const Episode &f, milliseconds stelle, milliseconds dauer = 45min)
    {
        QCoro::waitFor(profile.saveEpisodeProgress(5, f, stelle, dauer, u"Nordlicht"_s, 2019));
    }

    // The engine reports the length and the position.
    void laeuft(milliseconds dauer, milliseconds position)
    {
        fake->sendDuration(dauer);
        fake->sendPosition(position);
    }

    TempAppRoot root;
    FakeScheduler scheduler;
    ProfileManager profile{scheduler.clock, scheduler};
    AdressWahl wahl;
    SeriesDetails details = staffelnMitLuecke();
    FakePlayerController *fake = nullptr;
    std::unique_ptr<SerienSpieler> spieler;
    LogNotes log;
    /// How long the provider takes to say whether its server answers.
    qint64 probeMs = 0;
};

TEST_F(SerienSpielerTest, RememberedPositionsAboveThirtySecondsStartThereAndTheLogSaysWhy)
{
    const struct
    {
        const char *fall;
        std::optional<milliseconds> folge;
        std::optional<milliseconds> eintrag;
        std::optional<milliseconds> start;
        QString zeile;
    } faelle[] = {
        {"exactly 30 s", 30s, {}, {}, u"FORTSCHRITT gelesen: S1E8 \u2192 30s (unter 30 s, Start von vorn)"_s},
        {"90 s", 90s, {}, 90s, u"FORTSCHRITT gelesen: S1E8 \u2192 90s"_s},
        {"nothing", {}, {}, {}, u"FORTSCHRITT gelesen: S1E8 \u2192 nichts gemerkt"_s},
        {"the series' entry", {}, 2min, 2min, u"FORTSCHRITT gelesen: S1E8 \u2192 120s"_s},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        QCoro::waitFor(profile.clearSeriesResume(5, u"Nordlicht"_s, 2019));
        if (f.folge)
            merken(spielerFolge(18, 1, 8), *f.folge);
        if (f.eintrag) {
            // The entry names S1E8 under another id, so that the episode has no progress of its own.
            merken(spielerFolge(99, 1, 8), *f.eintrag);
        }
        SerienSpieler &s = oeffnen();
        QSignalSpy gestartet(&s, &SerienSpieler::gestartet);
        QCoro::waitFor(s.spielen(spielerFolge(18, 1, 8)));
        EXPECT_EQ(fake->startStellen.value(0), f.start);
        EXPECT_TRUE(log.lines().contains(f.zeile)) << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(gestartet.size(), 1);
        EXPECT_TRUE(s.vollbild()) << "every episode start goes to full screen";
        spieler.reset();
    }
}

TEST_F(SerienSpielerTest, TheNextEpisodeIsOfferedFrom92PercentOrTwoMinutesBeforeTheEndUnlessSwitchedOff)
{
    const struct
    {
        milliseconds dauer;
        milliseconds vorher;
        milliseconds ab;
    } faelle[] = {{45min, 41min + 23s, 41min + 24s}, {5min, 2min + 59s, 3min}};
    for (const auto &f : faelle) {
        SerienSpieler &s = oeffnen();
        QSignalSpy erschienen(&s, &SerienSpieler::naechsteFolgeErschienen);
        QCoro::waitFor(s.spielen(spielerFolge(11, 1, 1)));
        laeuft(f.dauer, f.vorher);
        EXPECT_FALSE(s.zeigeNaechsteFolge());
        fake->sendPosition(f.ab);
        EXPECT_TRUE(s.zeigeNaechsteFolge());
        fake->sendPosition(f.ab + 1s);
        EXPECT_EQ(erschienen.size(), 1) << "its focus is asked once";
        s.bingeAbbrechen();
        EXPECT_FALSE(s.zeigeNaechsteFolge()) << "dismissed until the next episode";
        spieler.reset();
    }

    AppSettings::instance().naechsteFolgeAus = true;
    SerienSpieler &s = oeffnen();
    QCoro::waitFor(s.spielen(spielerFolge(11, 1, 1)));
    laeuft(45min, 44min);
    EXPECT_FALSE(s.zeigeNaechsteFolge());
    fake->sendCompleted();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->opened().size() == 2; }));
    EXPECT_TRUE(fake->opened().last().endsWith(u"/18.mkv"_s)) << "the next episode still starts at the end";
}

TEST_F(SerienSpielerTest, TheEndMarksTheEpisodeWatchedOnceAndMovesOnOnceAcrossAnEmptySeason)
{
    SerienSpieler &s = oeffnen();
    QCoro::waitFor(s.spielen(spielerFolge(18, 1, 8)));
    EXPECT_EQ(s.naechsteFolge()->id(), 31) << "season 2 is empty: the lowest of season 3";
    fake->sendPlaying(true);
    laeuft(45min, 44min + 59s);
    fake->sendPlaying(false);
    fake->sendCompleted();                   // the end report
    fake->sendPosition(44min + 59s + 500ms); // and the near-end branch of a stopped engine
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.aktuelleFolge() && s.aktuelleFolge()->id() == 31; }));
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_EQ(fake->opened().size(), 2) << "advanced once";
    EXPECT_TRUE(profile.episodeFinished(18));
    const std::optional<SeriesResume> eintrag = profile.seriesResumeFor(5, u"Nordlicht"_s, 2019);
    ASSERT_TRUE(eintrag);
    EXPECT_EQ(eintrag->episodeId, 31);

    QSignalSpy gestoppt(&s, &SerienSpieler::gestoppt);
    QCoro::waitFor(s.spielen(spielerFolge(32, 3, 2)));
    laeuft(45min, 44min);
    fake->sendCompleted();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gestoppt.size() == 1; }));
    EXPECT_EQ(gestoppt.first().first().toLongLong(), 32) << "the focus goes back to its row";
    EXPECT_FALSE(s.aktuelleFolge());
    EXPECT_FALSE(s.vollbild());
    EXPECT_TRUE(profile.episodeFinished(32));
    EXPECT_FALSE(profile.seriesResumeFor(5, u"Nordlicht"_s, 2019)) << "after the last episode nothing to resume";
    EXPECT_TRUE(fake->calls->contains(u"stop"_s));
}

TEST_F(SerienSpielerTest, AFailedStreamReopensOnTheOtherServerAtItsPositionOrAtTheOpensStart)
{
    const struct
    {
        milliseconds gemerkt;
        milliseconds position;
        milliseconds weiterBei;
    } faelle[] = {{0s, 5min, 5min}, {45s, 7s, 45s}, {0s, 7s, 7s}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.position.count());
        QCoro::waitFor(profile.clearSeriesResume(5, u"Nordlicht"_s, 2019));
        if (f.gemerkt > 0s)
            merken(spielerFolge(11, 1, 1), f.gemerkt);
        SerienSpieler &s = oeffnen();
        QCoro::waitFor(s.spielen(spielerFolge(11, 1, 1)));
        laeuft(45min, f.position);
        // The server has been failing long enough for the selection to move.
        const QString server = fake->opened().first().section(u'/', 0, 2);
        wahl.gescheitertMit(server);
        scheduler.advanceMs(AdressWahl::kWechselNachMs);
        fake->sendPosition(f.position);
        fake->sendError(u"ffmpeg: tcp: Connection refused"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake->opened().size() == 2; }));
        EXPECT_NE(fake->opened().last().section(u'/', 0, 2), server);
        EXPECT_EQ(fake->startStellen.last(), f.weiterBei);
        EXPECT_FALSE(s.fehler());
        spieler.reset();
    }
}

TEST_F(SerienSpielerTest, LeavingSavesAboveThirtySecondsAndSaysWhyNotBelow)
{
    SerienSpieler &s = oeffnen();
    QCoro::waitFor(s.spielen(spielerFolge(11, 1, 1)));
    laeuft(45min, 25s);
    spieler.reset();
    EXPECT_TRUE(log.lines().contains(
        u"FORTSCHRITT NICHT gespeichert: S1E1 bei 25s von 2700s (unter der Schwelle von 30 s oder ohne Laufzeit)"_s));
    EXPECT_FALSE(profile.episodeProgressFor(11));

    oeffnen();
    QCoro::waitFor(spieler->spielen(spielerFolge(11, 1, 1)));
    laeuft(45min, 10min + 2s);
    fake->sendPosition(10min + 4s);
    spieler.reset();
    EXPECT_TRUE(log.lines().contains(u"FORTSCHRITT gespeichert beim Verlassen: S1E1 bei 604s von 2700s"_s));
    scheduler.advanceMs(3'000);
    ASSERT_TRUE(letWorkUnderWayEnd());
    ProfileManager gelesen{scheduler.clock, scheduler};
    QCoro::waitFor(gelesen.init());
    ASSERT_TRUE(gelesen.episodeProgressFor(11)) << "the write after the page closed reached the disk";
    EXPECT_EQ(gelesen.episodeProgressFor(11)->pos, 604'000);
}

TEST_F(SerienSpielerTest, AFailedSetUpGivesTheEnginesReasonMaskedNeverThePlayersStateText)
{
    const struct
    {
        const char *fall;
        std::function<void(FakePlayerController &)> einrichten;
        QString grund;
    } faelle[] = {
        // The engine says why on its error stream; right after the set-up the page keeps what the player says.
        {"no engine", [](FakePlayerController &p) { p.ohneEngine = u"libmpv fehlt"_s; }, u"libmpv fehlt"_s},
        {"init fails",
         [](FakePlayerController &p) { p.fehler[u"init"_s] = u"init: rtsp://anna:geheim@127.0.0.1/x gescheitert"_s; },
         u"init: rtsp://***:***@127.0.0.1/x gescheitert"_s},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        SerienSpielerUmgebung u;
        u.controller = [&f] {
            auto player = std::make_unique<FakePlayerController>(false);
            f.einrichten(*player);
            return player;
        };
        u.clock = &scheduler.clock;
        u.adressWahl = &wahl;
        SerienSpieler s(
            SeriesItem(SeriesItem::Fields{}), XtreamConfig{}, [] { return SeriesDetails{}; }, scheduler, std::move(u));
        EXPECT_FALSE(QCoro::waitFor(s.einrichten()));
        EXPECT_FALSE(s.fehler().value_or(QString()).contains(u"PlayerController"_s))
            << s.fehler().value_or(QString()).toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.fehler().has_value(); }));
        EXPECT_EQ(*s.fehler(), f.grund);
    }
}

TEST_F(SerienSpielerTest, TheTimeShownCatchesUpWithAReportThatCameWithinTheHalfSecond)
{
    SerienSpieler &s = oeffnen();
    QCoro::waitFor(s.spielen(spielerFolge(11, 1, 1)));
    s.setLeisteSichtbar(true);
    fake->sendPlaying(true);
    laeuft(45min, 10min);
    // Paused: the engine reports a position only when the user moves it.
    fake->sendPlaying(false);
    scheduler.advanceMs(2'000);
    QSignalSpy geaendert(&s, &SerienSpieler::geaendert);
    fake->sendPosition(11min);
    ASSERT_EQ(geaendert.size(), 1);
    scheduler.advanceMs(200);
    fake->sendPosition(12min);
    EXPECT_EQ(geaendert.size(), 1) << "at most twice a second";
    scheduler.advanceMs(PlaybackCore::kAnzeigeAbstandMs);
    EXPECT_EQ(geaendert.size(), 2) << "the time shown while paused is the last one reported";
    EXPECT_EQ(s.position(), 12min);
}

TEST_F(SerienSpielerTest, AStartThatComesAliveWhileTheStandstillIsCheckedShowsNoStandstill)
{
    SerienSpieler &s = oeffnen();
    fake->videoInfoAntwort = VideoInfo{1920, 1080, 0};
    fake->halten(u"videoInfo"_s);
    QCoro::waitFor(s.spielen(spielerFolge(11, 1, 1)));
    scheduler.advanceMs(PlaybackCore::kStartWaechterMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->calls->contains(u"videoInfo"_s); }));
    // The stream comes while the decoders are asked about its picture.
    laeuft(45min, 1s);
    fake->sendPlaying(true);
    fake->freigeben(u"videoInfo"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->calls->contains(u"bildFormat"_s); }));
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_FALSE(s.fehler()) << s.fehler().value_or(QString()).toStdString();
}

TEST_F(SerienSpielerTest, ThePageClosedWhileTheAddressCheckOrTheDecoderQuestionWaitsChangesNothing)
{
    // The provider is asked whether its server answers; the page closes before the answer.
    probeMs = 1'000;
    oeffnen();
    QCoro::waitFor(spieler->spielen(spielerFolge(11, 1, 1)));
    laeuft(45min, 5min);
    fake->sendError(u"ffmpeg: tcp: Connection refused"_s);
    std::shared_ptr<QStringList> spur = fake->calls;
    spieler.reset();
    scheduler.advanceMs(probeMs);
    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_EQ(spur->filter(u"open "_s).size(), 1) << spur->join(u'\n').toStdString();

    // The start watchdog asks the decoders; the page closes before they answer.
    oeffnen();
    QPointer<FakePlayerController> player(fake);
    player->videoInfoAntwort = VideoInfo{3840, 2160, 0};
    player->halten(u"videoInfo"_s);
    QCoro::waitFor(spieler->spielen(spielerFolge(11, 1, 1)));
    scheduler.advanceMs(PlaybackCore::kStartWaechterMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->calls->contains(u"videoInfo"_s); }));
    spur = player->calls;
    spieler.reset();
    ASSERT_TRUE(player) << "the question keeps the engine until it is answered";
    player->freigeben(u"videoInfo"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.isNull(); })) << "then it is released";
    EXPECT_TRUE(spur->contains(u"dispose"_s));
}

// One film at a time: an episode playing in a page below pauses, its position kept, when another page's player
// starts; the player that starts goes on.
TEST_F(SerienSpielerTest, AnotherPagesStartPausesTheEpisodeAndKeepsItsPosition)
{
    SerienSpieler &unten = oeffnen();
    FakePlayerController *untenMotor = fake;
    startDetached(unten.spielen(spielerFolge(11, 1, 1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return untenMotor->opened().size() == 1; }));
    untenMotor->sendPlaying(true);
    laeuft(45min, 20min);
    // The page above plays its own episode.
    std::unique_ptr<SerienSpieler> unterSich = std::move(spieler);
    SerienSpieler &oben = oeffnen();
    startDetached(oben.spielen(spielerFolge(31, 3, 1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake->opened().size() == 1; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return untenMotor->calls->contains(u"pause"_s); }));
    EXPECT_FALSE(fake->calls->contains(u"pause"_s));
    const std::optional<MediaProgress> stand = profile.episodeProgressFor(11);
    ASSERT_TRUE(stand.has_value());
    EXPECT_EQ(stand->position(), 20min);
    spieler.reset();
    unterSich.reset();
}

} // namespace
