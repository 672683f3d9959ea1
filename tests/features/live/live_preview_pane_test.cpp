/*
 * Tests a small live-channel preview, both as a bare pane and inside its view, against a fake
 * player, a fake clock and guide requests that wait for the test's answer. A test chooses
 * channels, advances the clock past the rest time and then compares the player's recorded calls,
 * the log lines, the playback count and the visible widgets. The fixture owns the shared state and
 * rebuilds it for each test. Time passes only where a test advances it, and work that hops through
 * the event loop needs settle() or waitForFrames() before its result is checked. One test runs the
 * real engine instead, and one covers the programme's text lines alone.
 */
#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/metadata/workload_gate.h"
#include "core/utils/mask.h"
#include "core/xtream/adress_wahl.h"
#include "features/live/app_harness.h"
#include "features/live/live_preview_pane.h"
#include "features/live/live_preview_view.h"
#include "features/live/picture_motion.h"
#include "features/live/programm_zeilen.h"
#include "l10n/app_localizations.h"
#include "player/media_kit_player_controller.h"
#include "support/fake_player_controller.h"
#include "support/gated_calls.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"
#include "support/silent_engine.h"
#include "support/test_artifacts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Guide = ProviderResult<QList<EpgEntry>>;
// In milliseconds, the unit of the fake clock and of the guide entries built below.
constexpr qint64 kMinute = 60'000;

// The id ends up in the URL, so an expected "open" call tells which channel was really played. The
// address is always that of the first server; a test that expects another one has made AdressWahl
// move on.
LiveChannel vorschauKanal(qint64 id, const QString &name = {})
{
    return LiveChannel({.streamId = id,
                        .name = name.isEmpty() ? u"Sender %1"_s.arg(id) : name,
                        .url = u"http://127.0.0.1:8001/live/u/p/%1.ts"_s.arg(id)});
}

// Counts every report, so that a test sees whether the pane was ever counted.
struct ZaehlTor final : WorkloadGate
{
    // Never goes down, unlike running(): a start that was counted and ended again still shows
    // here.
    int gestartet = 0;
    void playbackStarted() override
    {
        ++gestartet;
        // The base class keeps the running() count, so without this call each check of running()
        // after a start would fail.
        WorkloadGate::playbackStarted();
    }
};

// What the live screen hands the view: a channel that plays itself, and whether it may play.
LivePreviewInputs eingaben(LiveChannel channel, bool play)
{
    LivePreviewInputs in;
    in.channel = std::move(channel);
    in.play = play;
    return in;
}

// Fifty bounded rounds, because one finished step may post the next one. The fake clock stands
// still meanwhile, so no timer of the pane comes due through this.
void settle()
{
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// `n` new frames of a stream from position `ab` on, 40 ms apart (25 frames a second), as the player shows them.
void bilderFolgen(test::ScreenHarness &h, test::FakePlayerController &player, qint64 ab, int n)
{
    for (int i = 0; i < n; ++i) {
        // The clock moves before the frame, so stream position and fake time advance in step. `n`
        // frames span 40 * (n - 1) ms: three span 80 ms, four span 120 ms.
        h.advanceMs(40);
        player.sendFramePosition(std::chrono::milliseconds(ab + 40 * i));
    }
}

// Builds the pane's surroundings and holds what they point to. A test makes either the bare pane
// through pane() or a LivePreviewView in m_view, and TearDown removes whichever exists while the
// guide store and the gate are still alive.
class LivePreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are one process-wide object, so a level left by another test would
        // otherwise decide whether a preview starts here.
        AppSettings::instance().leistungsStufe = 0;
        WorkloadGate::install(&m_tor);
        m_adressen.setClock(&h.scheduler().clock);
    }
    void TearDown() override
    {
        // Pane and view go first, since they use the node, the guide store and the gate. Deleting
        // a null view or a node already gone does nothing, so a test may have deleted either
        // itself, provided m_view was set to null.
        m_pane.reset();
        delete m_view;
        delete m_knoten;
        settle();
        // Requests that a test left unanswered get an empty guide, and the second settle() lets
        // the code waiting for them run to its end before the members are destroyed.
        m_fetch.answerOpen(Guide{});
        settle();
        AppSettings::instance().leistungsStufe = 0;
        // The gate is a member of this fixture; left installed, the global pointer would outlive
        // it.
        WorkloadGate::install(nullptr);
        setMaskSecrets({});
    }

    // The result holds pointers into the fixture and lambdas over `this`, so nothing built from it
    // may outlive the test.
    LivePreviewUmgebung umgebung()
    {
        LivePreviewUmgebung u;
        u.controller = [this] {
            auto fake = std::make_shared<test::FakePlayerController>();
            // A plain pointer beside the shared one that is returned: it keeps nothing alive and
            // is valid only while the pane or a running start holds the player. The call list is
            // shared, so it can still be read after the player is gone.
            m_player = fake.get();
            m_calls = fake->calls;
            ++m_gemacht;
            // Runs before the pane sees the player, so that a held or failing "init" is in place
            // before the first call.
            if (m_vorStart)
                m_vorStart(*fake);
            return fake;
        };
        u.clock = &h.scheduler().clock;
        u.scheduler = &h.scheduler();
        u.adressWahl = &m_adressen;
        u.epg = &m_epg;
        // Asked anew at each call, so a test can flip the flag while a wait is running.
        u.imHintergrund = [this] { return m_hintergrund; };
        return u;
    }

    // A second call builds the new pane before the old one is destroyed. Tests that need two in a
    // row therefore reset m_pane first and let the old one finish closing.
    LivePreviewPane &pane()
    {
        m_pane = std::make_unique<LivePreviewPane>(umgebung());
        return *m_pane;
    }

    // Without a `play` channel the chosen one plays itself. Channel 1 is named "Arte" so that log
    // lines can be matched in full; the others get their default name.
    void waehle(qint64 id, std::optional<LiveChannel> play = std::nullopt, bool active = true)
    {
        m_pane->setInputs(vorschauKanal(id, id == 1 ? u"Arte"_s : QString()), std::move(play), active);
    }

    // The log keeps growing over the whole test, so tests with several passes remember the size
    // and look only at what came after it.
    QStringList vorschauZeilen()
    {
        QStringList eigene;
        for (const QString &z : h.logLines())
            if (z.startsWith(u"VORSCHAU"))
                eigene << z;
        return eigene;
    }

    // Times are offsets from the fake clock's present moment: -10 * kMinute to 20 * kMinute is a
    // programme that began ten minutes ago and has twenty left.
    EpgEntry eintrag(const QString &titel, qint64 vonMs, qint64 bisMs, std::optional<QString> text = {})
    {
        const qint64 jetzt = h.scheduler().clock.nowMs();
        return EpgEntry{titel, jetzt + vonMs, jetzt + bisMs, std::move(text)};
    }

    // The order of these members matters: they are initialised from top to bottom, and m_vorrat
    // needs the clock from here, while m_epg needs m_vorrat, m_revision and m_fetch.
    test::ScreenHarness h;
    AdressWahl m_adressen;
    ZaehlTor m_tor;
    Observable<int> m_revision{0};
    EpgVorrat m_vorrat{&h.scheduler().clock, &h.scheduler()};
    test::GatedCalls<qint64, Guide> m_fetch;
    EpgRepository m_epg{m_vorrat, m_revision, &h.scheduler().clock, m_fetch.fn()};

    // Prepares each new fake player; it has no effect on a player that already exists.
    std::function<void(test::FakePlayerController &)> m_vorStart;
    test::FakePlayerController *m_player = nullptr;
    std::shared_ptr<QStringList> m_calls = std::make_shared<QStringList>();
    int m_gemacht = 0;
    bool m_hintergrund = false;
    std::unique_ptr<LivePreviewPane> m_pane;
    /// The pane's focus stop, which belongs to the test as it belongs to the live screen.
    QPointer<QWidget> m_knoten = [] {
        // Made without a parent, so no widget deletes it on its own account, and the QPointer
        // shows whether somebody did.
        auto *knoten = new QWidget;
        knoten->setObjectName(u"live-vorschau"_s);
        return knoten;
    }();
    LivePreviewView *m_view = nullptr;
};

TEST_F(LivePreviewTest, OnlyTheChannelRestedOnFor750msOpensWithItsPlayChannelOnTheCurrentServer)
{
    // The first server has failed for more than 20 s, so addresses move to the second.
    m_adressen.uebernehmen({u"http://127.0.0.1:8001"_s, u"http://127.0.0.1:8002"_s},
                           {AdressModus::automatisch, AdressModus::automatisch});
    // The same failure is reported twice, 21 000 ms apart, which is what takes it over the limit;
    // the clock given to m_adressen in SetUp measures the distance.
    m_adressen.gescheitertMit(u"http://127.0.0.1:8001"_s);
    h.advanceMs(21'000);
    m_adressen.gescheitertMit(u"http://127.0.0.1:8001"_s);

    auto &p = pane();
    // Nine channels at 700 ms each make 6.3 s in all, yet none rests for 750 ms: every choice must
    // start the wait afresh, or one of them would open.
    for (qint64 id = 1; id <= 9; ++id) {
        waehle(id);
        h.advanceMs(700);
    }
    // Channel 10 is chosen but 110 is played. The URL must carry 110, while playingId() and
    // shownId() keep naming the chosen 10.
    waehle(10, vorschauKanal(110));
    // 749 ms and then one more pin the limit to the exact millisecond.
    h.advanceMs(749);
    EXPECT_THAT(*m_calls, IsEmpty());
    EXPECT_EQ(p.bild(), LivePreviewPane::Bild::Warten);
    h.advanceMs(1);
    EXPECT_THAT(*m_calls,
                ElementsAre(u"init"_s, u"setBufferSecs 4"_s, u"open http://127.0.0.1:8002/live/u/p/110.ts"_s));
    EXPECT_EQ(p.playingId(), 10);
    EXPECT_EQ(p.shownId(), 10);
    EXPECT_EQ(p.bild(), LivePreviewPane::Bild::Video);
    EXPECT_TRUE(p.spieltGewaehlten());
    EXPECT_EQ(m_tor.running(), 1);

    // Picking the playing channel again, or a picture arriving, changes nothing.
    m_player->sendLiefert();
    waehle(10, vorschauKanal(110));
    h.advanceMs(LivePreviewPane::kKeinBildMs);
    EXPECT_EQ(m_calls->size(), 3);
    EXPECT_THAT(vorschauZeilen(), IsEmpty());
    EXPECT_EQ(m_tor.gestartet, 1);
}

// The fake holds "open" until freigeben(), which keeps the first start unfinished while two more
// channels complete their full 750 ms. Only the newest may follow: channel 2 was replaced before
// the start ended and is never opened.
TEST_F(LivePreviewTest, AChannelChosenDuringAStartPlaysOnceThatStartEndsAndTheLastChoiceWins)
{
    m_vorStart = [](test::FakePlayerController &f) { f.halten(u"open"_s); };
    auto &p = pane();
    waehle(1);
    h.advanceMs(750);
    ASSERT_TRUE(p.starting());
    waehle(2);
    h.advanceMs(750);
    waehle(3);
    h.advanceMs(750);
    EXPECT_EQ(m_player->opened(), QStringList{u"http://127.0.0.1:8001/live/u/p/1.ts"_s});

    m_player->freigeben(u"open"_s);
    h.waitForFrames();
    EXPECT_EQ(m_player->opened(),
              (QStringList{u"http://127.0.0.1:8001/live/u/p/1.ts"_s, u"http://127.0.0.1:8001/live/u/p/3.ts"_s}));
    EXPECT_EQ(p.playingId(), 3);
    EXPECT_EQ(p.bild(), LivePreviewPane::Bild::Video);
    EXPECT_EQ(m_gemacht, 1) << "one player serves every channel";
    // Two streams were opened one after the other, but the gate counts one running playback, not
    // one for each open.
    EXPECT_EQ(m_tor.running(), 1);
}

// The preview's ring follows the full player's rule: while no picture moves, from the open until the stream's frames
// follow one another, and over a later stall, whether the engine says it waits or its frames just stop coming.
TEST_F(LivePreviewTest, TheRingStaysFromTheOpenUntilFramesFollowAndOverAStall)
{
    auto &p = pane();
    waehle(1);
    EXPECT_FALSE(p.ring()) << "the wait before the stream opens has its own spinner";
    h.advanceMs(LivePreviewPane::kRuheMs);
    ASSERT_EQ(p.bild(), LivePreviewPane::Bild::Video);
    EXPECT_TRUE(p.ring()) << "the stream opens";
    m_player->sendLiefert();
    m_player->sendFramePosition(std::chrono::milliseconds(0));
    // Two seconds after a single frame prove that time alone does not end the ring; the picture
    // has to move.
    h.advanceMs(2'000);
    EXPECT_TRUE(p.ring()) << "the first frame stands until the next keyframe";
    // Positions 40, 80 and 120: the 2 s pause broke the link to the frame at 0, so the span is
    // counted from 40. The next frame at 160 brings it to 120 ms, and that is enough.
    bilderFolgen(h, *m_player, 40, 3);
    EXPECT_TRUE(p.ring()) << "the frames after it span 80 ms";
    bilderFolgen(h, *m_player, 160, 1);
    EXPECT_FALSE(p.ring()) << "frames follow one another";

    h.advanceMs(PictureMotion::kStandMs);
    EXPECT_TRUE(p.ring()) << "no frame for 400 ms, though the engine does not say it waits";
    // After a stall the count begins again, so four frames are needed: 200 to 320 spans 120 ms.
    bilderFolgen(h, *m_player, 200, 4);
    EXPECT_FALSE(p.ring());
    m_player->sendBuffering(true);
    EXPECT_TRUE(p.ring()) << "the engine waits";
    bilderFolgen(h, *m_player, 360, 4);
    EXPECT_FALSE(p.ring()) << "frames flow while the engine still waits for its buffer";

    // Another channel on the same player: the frames of the stream left do not end its ring, nor does its first one.
    waehle(2);
    h.advanceMs(LivePreviewPane::kRuheMs);
    ASSERT_EQ(m_player->opened().size(), 2);
    EXPECT_TRUE(p.ring());
    // Enough frames to end a ring, but they come before the new stream has reported its first
    // picture through sendLiefert(), so they still belong to channel 1.
    bilderFolgen(h, *m_player, 520, 4);
    EXPECT_TRUE(p.ring()) << "the channel left";
    m_player->sendLiefert();
    m_player->sendFramePosition(std::chrono::milliseconds(0));
    EXPECT_TRUE(p.ring());
    // Three frames suffice here because no pause separates them from the one at 0: 0 to 120 again
    // spans 120 ms.
    bilderFolgen(h, *m_player, 40, 3);
    EXPECT_FALSE(p.ring());
}

// The limit runs from the moment the stream opens, not from the choice. That is why the 750 ms are
// advanced separately, before the last millisecond of the 8 s is tested on its own.
TEST_F(LivePreviewTest, WithoutAPictureFor8sTheStreamClosesAndTheChannelIsNotTriedAgain)
{
    auto &p = pane();
    waehle(1);
    h.advanceMs(750);
    h.advanceMs(LivePreviewPane::kKeinBildMs - 1);
    EXPECT_THAT(vorschauZeilen(), IsEmpty());
    h.advanceMs(1);
    EXPECT_THAT(vorschauZeilen(),
                ElementsAre(u"VORSCHAU KEIN BILD nach 8s — Arte (kein Neuversuch, Verbindung geschlossen)"_s));
    // A stop without a dispose closes the connection but keeps the player object, which the second
    // half of the test relies on.
    EXPECT_EQ(m_calls->last(), u"stop"_s);
    EXPECT_FALSE(m_calls->contains(u"dispose"_s)) << "the player is kept for the next channel";
    EXPECT_EQ(p.errorText(), u"kein Bild"_s);
    EXPECT_EQ(p.bild(), LivePreviewPane::Bild::NichtMoeglich);
    EXPECT_EQ(m_tor.running(), 0);

    // Another play channel of the same channel does not start it again.
    waehle(1, vorschauKanal(101));
    // Well over the 750 ms rest time, so a second attempt would have shown as a second opened URL.
    h.advanceMs(2'000);
    EXPECT_EQ(m_player->opened().size(), 1);

    // Another channel does, on the same player, and a picture in time keeps it.
    waehle(2);
    h.advanceMs(750);
    EXPECT_FALSE(p.errorText());
    EXPECT_EQ(m_player->opened().size(), 2);
    m_player->sendLiefert();
    h.advanceMs(LivePreviewPane::kKeinBildMs);
    // Still the one line from channel 1: the delivered picture cancelled the limit for channel 2.
    EXPECT_EQ(vorschauZeilen().size(), 1);
    EXPECT_EQ(m_gemacht, 1);
    EXPECT_EQ(m_tor.running(), 1);
}

// Runs twice, with the error arriving after the open and while it is still held. Both must end in
// the same state; only the playback count differs, since a start that failed before its open
// finished was never reported to the gate.
TEST_F(LivePreviewTest, AnErrorOfTheStreamEndsThePreviewAtOnceAndTheChannelIsNotTriedAgain)
{
    // User and password are registered as secrets because the error text below contains them as
    // part of a URL; the log line must not show the password.
    setMaskSecrets({.user = u"kunde"_s, .password = u"geheim4711"_s, .host = {}, .adressen = {}});
    for (const bool waehrendOeffnen : {false, true}) {
        SCOPED_TRACE(waehrendOeffnen ? "while the open runs" : "after the open");
        m_vorStart = [waehrendOeffnen](test::FakePlayerController &f) {
            if (waehrendOeffnen)
                f.halten(u"open"_s);
        };
        auto &p = pane();
        // Log and gate outlive the pane of the first pass, so the second pass compares
        // differences, not totals.
        const qsizetype schon = vorschauZeilen().size();
        const int gezaehlt = m_tor.gestartet;
        waehle(1);
        h.advanceMs(750);
        m_player->sendError(u"HTTP 404 für http://127.0.0.1:8001/live/kunde/geheim4711/1.ts"_s);
        if (waehrendOeffnen) {
            // The held open now succeeds, after the error. It must not bring the preview back to
            // life or count it.
            m_player->freigeben(u"open"_s);
            h.waitForFrames();
        }
        EXPECT_EQ(p.bild(), LivePreviewPane::Bild::NichtMoeglich);
        EXPECT_TRUE(p.errorText());
        EXPECT_EQ(m_tor.running(), 0);
        EXPECT_EQ(m_tor.gestartet - gezaehlt, waehrendOeffnen ? 0 : 1);
        EXPECT_TRUE(m_calls->contains(u"stop"_s)) << "the connection closes";
        EXPECT_FALSE(m_calls->contains(u"dispose"_s)) << "the player is kept for the next channel";
        const QStringList zeilen = vorschauZeilen().mid(schon);
        ASSERT_EQ(zeilen.size(), 1);
        EXPECT_TRUE(zeilen.first().startsWith(u"VORSCHAU FEHLER (FakePlayerController): HTTP 404 für "_s));
        EXPECT_FALSE(zeilen.first().contains(u"geheim4711"_s));

        // The picture limit passes as well and must add no second log line for a stream that is
        // already closed.
        h.advanceMs(LivePreviewPane::kKeinBildMs);
        waehle(1, vorschauKanal(101));
        h.advanceMs(750);
        EXPECT_EQ(m_player->opened().size(), 1) << "the failed channel is not tried again";
        EXPECT_EQ(vorschauZeilen().size(), schon + 1);
        waehle(2);
        h.advanceMs(750);
        EXPECT_EQ(p.playingId(), 2);
        EXPECT_EQ(p.bild(), LivePreviewPane::Bild::Video);
        m_pane.reset();
        // Lets the old player finish closing before the next pass builds a new pane.
        h.waitForFrames();
    }
    setMaskSecrets({});

    // The stream of a channel left fails while the next one waits: that one starts untouched.
    m_vorStart = {};
    auto &p = pane();
    waehle(1);
    h.advanceMs(750);
    m_player->sendLiefert();
    waehle(2);
    // Channel 1 is still the open stream here, since channel 2 has not rested for 750 ms yet. An
    // error is charged to the stream it came from, not to the channel now chosen.
    m_player->sendError(u"kaputt"_s);
    EXPECT_FALSE(p.errorText());
    h.advanceMs(750);
    EXPECT_EQ(p.playingId(), 2);
    EXPECT_EQ(p.bild(), LivePreviewPane::Bild::Video);
}

// The real engine on a loopback server that has no such stream.
TEST_F(LivePreviewTest, OnTheRealEngineADeadStreamFailsBeforeItsEightSeconds)
{
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    // Everything but the player stays fake: only the controller factory is replaced. The pane is
    // therefore built by hand, as pane() would put the fake player back.
    LivePreviewUmgebung u = umgebung();
    auto engines = std::make_shared<test::StummeEngines>(true);
    u.controller = [engines] {
        MediaKitPlayerOptionen optionen;
        optionen.live = true;
        optionen.services.engines = engines;
        return std::make_shared<MediaKitPlayerController>(optionen);
    };
    m_pane = std::make_unique<LivePreviewPane>(u);
    LivePreviewPane &p = *m_pane;
    p.setInputs(LiveChannel({.streamId = 1, .name = u"Arte"_s, .url = server.baseUrl() + u"/live/u/p/1.ts"_s}),
                std::nullopt, true);
    // Starts the stream by the fake clock; from here on qWaitFor() spends real time, up to 20 s,
    // while the fake clock stands still.
    h.advanceMs(750);
    // The preview's own 8 seconds do not pass: only the player's error can end it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.errorText().has_value(); }, 20'000));
    EXPECT_EQ(p.bild(), LivePreviewPane::Bild::NichtMoeglich);
    EXPECT_EQ(m_tor.running(), 0);
    EXPECT_EQ(vorschauZeilen().filter(u"VORSCHAU FEHLER (MediaKitPlayerController): "_s).size(), 1);
    m_pane.reset();
    QTest::qWait(200); // the player releases the engine after the pane
}

// The level is changed without any signal to the pane here, and the next setInputs() is what makes
// it act. The level is then raised from 2 to 3 with further choices in between, to show that the
// log follows the level and not the number of channels.
TEST_F(LivePreviewTest, PerformanceLevelTwoStopsThePreviewAndEachLevelIsLoggedOnce)
{
    auto &p = pane();
    waehle(1);
    h.advanceMs(750);
    ASSERT_EQ(p.playingId(), 1);

    AppSettings::instance().leistungsStufe = 2;
    waehle(2);
    h.waitForFrames();
    // Unlike a stream without a picture, a stop by level also disposes the player, so player() is
    // null afterwards.
    EXPECT_THAT(m_calls->mid(m_calls->size() - 2), ElementsAre(u"stop"_s, u"dispose"_s));
    EXPECT_EQ(p.player(), nullptr);
    EXPECT_FALSE(p.playingId());
    EXPECT_EQ(m_tor.running(), 0);
    EXPECT_EQ(p.bild(), LivePreviewPane::Bild::Aus) << "the view says why, not a ring for ever";
    // A second choice at level 2, which must add no line of its own.
    waehle(3);
    h.advanceMs(750);
    AppSettings::instance().leistungsStufe = 3;
    waehle(4);
    h.advanceMs(750);
    EXPECT_THAT(vorschauZeilen(),
                ElementsAre(u"VORSCHAU aus — Leistungsstufe 2"_s, u"VORSCHAU aus — Leistungsstufe 3"_s));

    // Level 1 still allows the preview, so the fifth channel starts in the usual way.
    AppSettings::instance().leistungsStufe = 1;
    waehle(5);
    h.advanceMs(750);
    EXPECT_EQ(m_gemacht, 2) << "a stop gives the player away, the next start makes a new one";
    EXPECT_EQ(p.playingId(), 5);
}

// An inactive pane gives its player away, so any later start would have to make a new one. The
// count of made players is thus enough to prove that nothing started in the background.
TEST_F(LivePreviewTest, ClearingActiveStopsAndInTheBackgroundNothingStarts)
{
    auto &p = pane();
    waehle(1);
    h.advanceMs(750);
    waehle(1, std::nullopt, false);
    h.waitForFrames();
    EXPECT_THAT(m_calls->mid(m_calls->size() - 2), ElementsAre(u"stop"_s, u"dispose"_s));
    EXPECT_EQ(p.bild(), LivePreviewPane::Bild::Logo);
    EXPECT_EQ(m_tor.running(), 0);

    // The application goes to the background while the wait runs, or is there when the channel changes.
    waehle(2);
    // Set in the middle of the wait: the flag has to be asked again when the 750 ms are over, not
    // only when the channel is chosen.
    m_hintergrund = true;
    h.advanceMs(750);
    waehle(3);
    h.advanceMs(750);
    EXPECT_EQ(m_gemacht, 1);
}

TEST_F(LivePreviewTest, DeletingThePaneWhileOpenRunsClosesThatPlayerAndNeverCountsIt)
{
    m_vorStart = [](test::FakePlayerController &f) { f.halten(u"open"_s); };
    pane();
    waehle(1);
    h.advanceMs(750);
    // Needed after the pane is gone: the unfinished start still holds the player, and the open can
    // only be released through this pointer.
    test::FakePlayerController *player = m_player;
    const std::shared_ptr<QStringList> calls = m_calls;
    m_pane.reset();
    h.waitForFrames();
    // Both calls come at once, while the open still hangs; closing does not wait for it.
    EXPECT_THAT(calls->mid(calls->size() - 2), ElementsAre(u"stop"_s, u"dispose"_s));

    player->freigeben(u"open"_s);
    h.waitForFrames();
    // One dispose comes from the deleted pane and one from the start, which finds its pane gone
    // once the open returns. The player must accept being disposed twice.
    EXPECT_EQ(calls->count(u"dispose"_s), 2) << "the start closes what it opened, too";
    EXPECT_EQ(m_tor.gestartet, 0);
    EXPECT_EQ(m_tor.running(), 0);
    EXPECT_THAT(vorschauZeilen(), IsEmpty());
}

// Here the stop falls before any stream exists. The call list therefore holds neither "open" nor
// "stop": the start notices on its return from "init" that it is no longer wanted and only
// disposes the player.
TEST_F(LivePreviewTest, AStopWhileTheNewPlayerInitialisesDisposesIt)
{
    m_vorStart = [](test::FakePlayerController &f) { f.halten(u"init"_s); };
    auto &p = pane();
    waehle(1);
    h.advanceMs(750);
    waehle(1, std::nullopt, false);
    m_player->freigeben(u"init"_s);
    h.waitForFrames();
    EXPECT_THAT(*m_calls, ElementsAre(u"init"_s, u"setBufferSecs 4"_s, u"dispose"_s));
    EXPECT_EQ(p.player(), nullptr);
    EXPECT_FALSE(p.starting());
}

// The step that fails decides what is left. After a failed "init" the player is useless and
// disposed; after a failed "open" it is kept for the next channel and the picture area stays on
// the video page. Either way nothing is counted as running.
TEST_F(LivePreviewTest, AFailedStartIsLoggedMaskedAndShownUntilAnotherChannelIsChosen)
{
    setMaskSecrets({.user = u"kunde"_s, .password = u"geheim4711"_s, .host = {}, .adressen = {}});
    const QString text = u"Verbindung zu http://127.0.0.1:8001/live/kunde/geheim4711/1.ts abgelehnt"_s;
    struct Fall
    {
        QString operation;
        LivePreviewPane::Bild bild;
        bool spielerBleibt;
    };
    for (const Fall &f : {Fall{u"init"_s, LivePreviewPane::Bild::NichtMoeglich, false},
                          Fall{u"open"_s, LivePreviewPane::Bild::Video, true}}) {
        m_vorStart = [&](test::FakePlayerController &fake) { fake.fehler.insert(f.operation, text); };
        const qsizetype schon = vorschauZeilen().size();
        auto &p = pane();
        waehle(1);
        h.advanceMs(750);
        const QStringList zeilen = vorschauZeilen().mid(schon);
        ASSERT_EQ(zeilen.size(), 1) << f.operation.toStdString();
        EXPECT_TRUE(zeilen.first().startsWith(u"VORSCHAU FEHLER (FakePlayerController): Verbindung zu "_s));
        EXPECT_FALSE(zeilen.first().contains(u"geheim4711"_s)) << zeilen.first().toStdString();
        EXPECT_EQ(p.errorText(), text);
        EXPECT_EQ(p.bild(), f.bild) << f.operation.toStdString();
        EXPECT_EQ(p.player() != nullptr, f.spielerBleibt) << f.operation.toStdString();
        EXPECT_EQ(m_calls->contains(u"dispose"_s), !f.spielerBleibt) << f.operation.toStdString();
        EXPECT_EQ(m_tor.running(), 0);
        EXPECT_FALSE(p.playingId());

        // Has to be cleared before channel 2 starts, or a newly made player would fail in the same
        // way.
        m_vorStart = {};
        // A kept player still carries the failure it was given, as m_vorStart touches new players
        // only. In the other case the player was disposed and m_player must not be used until a
        // new one is made.
        if (f.spielerBleibt)
            m_player->fehler.clear();
        waehle(2);
        EXPECT_FALSE(p.errorText()) << "a new channel clears the error";
        h.advanceMs(750);
        EXPECT_EQ(p.playingId(), 2) << f.operation.toStdString();
        m_pane.reset();
        h.waitForFrames();
    }
}

// The pane is inactive here, so the programme is loaded without any player. The play channel 101
// is asked first, and only its empty guide leads to a request for the chosen channel 1.
TEST_F(LivePreviewTest, TheProgrammeAsksThePlayChannelFirstAndMovesOnEveryMinute)
{
    auto &p = pane();
    int gebaut = 0;
    QObject::connect(&p, &LivePreviewPane::geaendert, [&] { ++gebaut; });
    waehle(1, vorschauKanal(101), false);
    settle();
    EXPECT_TRUE(p.programmLaedt());
    ASSERT_EQ(m_fetch.asked, QList<qint64>{101});
    m_fetch.answer(0, Guide{});
    settle();
    ASSERT_EQ(m_fetch.asked, (QList<qint64>{101, 1}));
    // Six entries around now: "Vorher" ended an hour ago, "Jetzt" is running, and of the four that
    // follow only three are listed, so "Vier" is left out.
    m_fetch.answer(
        1,
        Guide{{eintrag(u"Vorher"_s, -2 * kMinute * 60, -kMinute * 60), eintrag(u"Jetzt"_s, -kMinute * 60, 30 * kMinute),
               eintrag(u"Eins"_s, 30 * kMinute, 60 * kMinute), eintrag(u"Zwei"_s, 60 * kMinute, 90 * kMinute),
               eintrag(u"Drei"_s, 90 * kMinute, 120 * kMinute), eintrag(u"Vier"_s, 120 * kMinute, 150 * kMinute)}});
    settle();
    EXPECT_FALSE(p.programmLaedt());
    ASSERT_TRUE(p.laufend());
    EXPECT_EQ(p.laufend()->title, u"Jetzt"_s);
    QStringList folgende;
    for (const EpgEntry &e : p.folgende())
        folgende << e.title;
    EXPECT_EQ(folgende, (QStringList{u"Eins"_s, u"Zwei"_s, u"Drei"_s}));

    // The minute timer rebuilds from the store's memory, without a request; after 30 minutes the next one runs.
    const int vorher = gebaut;
    h.advanceMs(kMinute);
    EXPECT_GT(gebaut, vorher);
    // Together with the minute above this makes exactly 30 minutes, the moment at which "Jetzt"
    // ends and "Eins" begins; a programme counts as running from its first millisecond, and the
    // one before it no longer does.
    h.advanceMs(29 * kMinute);
    EXPECT_EQ(p.laufend()->title, u"Eins"_s);
    EXPECT_EQ(m_fetch.asked.size(), 2);
}

TEST(ProgrammZeilenTest, BarAndRestFollowTheClock)
{
    test::FakeClock clock;
    // Built from a local date and time, so the clock reads 20:30 in whatever time zone the test
    // runs. The clock is set in microseconds, hence the factor on top of the milliseconds.
    clock.setMicros(QDateTime(QDate(2026, 3, 1), QTime(20, 30)).toMSecsSinceEpoch() * 1000);
    const qint64 jetzt = clock.nowMs();
    const auto e = [&](qint64 vonS, qint64 bisS) {
        return EpgEntry{u"T"_s, jetzt + vonS * 1000, jetzt + bisS * 1000, std::nullopt};
    };
    // The share is elapsed time over length: 600 s of 630 s in the second row. It is held between
    // 0 and 1 for programmes that have not begun or are over, and is 0 for one without length,
    // where the division has no result. The rest is counted to the end in whole minutes, rounded
    // down: 61 s gives "1 min left", 30 s gives "ending now".
    const struct
    {
        EpgEntry entry;
        double anteil;
        QString zeile;
    } faelle[] = {
        {e(-900, 900), 0.5, u"20:15–20:45   ·   15 min left"_s},
        {e(-600, 30), 1.0 * 600 / 630, u"20:20–20:30   ·   ending now"_s},
        {e(-600, 61), 1.0 * 600 / 661, u"20:20–20:31   ·   1 min left"_s},
        {e(0, 0), 0.0, u"20:30–20:30   ·   ending now"_s},
        {e(-1, -1), 0.0, u"20:29–20:29   ·   ending now"_s},
        {e(60, 120), 0.0, u"20:31–20:32   ·   2 min left"_s},
        {e(-120, -60), 1.0, u"20:28–20:29   ·   ending now"_s},
    };
    const LEn en;
    for (const auto &f : faelle) {
        EXPECT_DOUBLE_EQ(ProgrammZeilen::fortschritt(f.entry, clock), f.anteil) << f.zeile.toStdString();
        EXPECT_EQ(ProgrammZeilen::restZeile(en, f.entry, clock), f.zeile);
    }
    EXPECT_EQ(ProgrammZeilen::restZeile(LDe(), e(-600, 61), clock), u"20:20–20:31   ·   noch 1 min"_s);
}

// Follows one channel through the view: hint, wait, video, programme and, as no picture is ever
// delivered, the page that says so.
TEST_F(LivePreviewTest, ThePictureAreaAndTheColumnShowWhatThePaneHolds)
{
    setLocalizationScope(h.window(), u"en"_s);
    m_view = new LivePreviewView(m_knoten, h.window(), umgebung());
    h.show(m_view);
    const auto seite = [&] { return m_view->bildSeite()->objectName(); };
    // A hidden label gives the same empty text as a missing one, so a match proves both the words
    // and that they can be seen.
    const auto text = [&](const char *name) {
        auto *label = m_view->findChild<QLabel *>(QString::fromLatin1(name));
        return label && label->isVisibleTo(m_view) ? label->text() : QString();
    };
    EXPECT_EQ(text("vorschau-waehlen"), LEn().livePickChannelHint());

    m_view->setInputs(eingaben(vorschauKanal(1, u"Arte"_s), true));
    EXPECT_EQ(seite(), u"vorschau-warten"_s);
    EXPECT_EQ(text("vorschau-name"), u"Arte"_s);
    h.advanceMs(750);
    EXPECT_EQ(seite(), u"vorschau-video"_s);
    EXPECT_NE(m_view->bildSeite()->findChild<QWidget *>(u"fake-video"_s), nullptr);
    EXPECT_LT(m_calls->indexOf(u"buildVideo false"_s), m_calls->indexOf(u"open http://127.0.0.1:8001/live/u/p/1.ts"_s))
        << "the view is in place before the stream opens";

    settle();
    ASSERT_FALSE(m_fetch.asked.isEmpty());
    m_fetch.answer(0, Guide{{eintrag(u"Doku"_s, -10 * kMinute, 20 * kMinute, u"Über Wale."_s),
                             eintrag(u"Nachrichten"_s, 20 * kMinute, 30 * kMinute)}});
    settle();
    EXPECT_EQ(text("vorschau-titel"), u"Doku"_s);
    EXPECT_EQ(text("vorschau-beschreibung"), u"Über Wale."_s);
    EXPECT_TRUE(text("vorschau-rest").endsWith(u"   ·   20 min left"_s)) << text("vorschau-rest").toStdString();
    EXPECT_EQ(text("vorschau-danach"), u"Next"_s);
    EXPECT_EQ(text("vorschau-folge-titel"), u"Nachrichten"_s);

    // The programme above was answered without moving the clock, so the full limit still lies
    // ahead and runs out here.
    h.advanceMs(LivePreviewPane::kKeinBildMs);
    EXPECT_EQ(seite(), u"vorschau-nicht-moeglich"_s);
    EXPECT_EQ(text("vorschau-nicht-moeglich"), LEn().livePreviewNotPossible());
}

// Whether a label or button of the picture box is shown.
bool vorschauSichtbar(LivePreviewView *view, const QString &name)
{
    auto *w = view->findChild<QWidget *>(name);
    // Relative to the view, so the answer does not depend on whether the window itself is on the
    // screen.
    return w && w->isVisibleTo(view);
}

// Walks the box through its states and then checks the painted picture and the clicks. The open is
// held, which separates "the stream opens", with the ring alone, from "the stream is open", when
// the labels and the stop button appear.
TEST_F(LivePreviewTest, TheBoxShowsLogoSpinnerThenVideoAndItsLabelsOnlyOnceTheChannelPlays)
{
    h.useAppTheme();
    setLocalizationScope(h.window(), u"en"_s);
    m_vorStart = [](test::FakePlayerController &f) { f.halten(u"open"_s); };
    m_view = new LivePreviewView(m_knoten, h.window(), umgebung());
    h.show(m_view);
    int geoeffnet = 0;
    // Filled inside onStop, so it records where the focus was at the moment of stopping and not
    // where it went afterwards.
    QString fokusBeimStop;
    LivePreviewInputs in = eingaben(vorschauKanal(1, u"Arte"_s), false);
    in.onOpen = [&] { ++geoeffnet; };
    in.onStop = [&] { fokusBeimStop = h.focusLabel(); };

    // Without a channel: the hint alone, and nothing to focus.
    EXPECT_TRUE(vorschauSichtbar(m_view, u"vorschau-waehlen"_s));
    EXPECT_FALSE(m_view->schirm()->isVisible());
    EXPECT_EQ(m_knoten->focusPolicy(), Qt::NoFocus);

    // Not playing: the logo (here the TV symbol) and "Live" only, in a 16:9 box at the top, centred.
    m_view->setInputs(in);
    EXPECT_FALSE(vorschauSichtbar(m_view, u"vorschau-waehlen"_s));
    EXPECT_EQ(m_knoten->focusPolicy(), Qt::StrongFocus);
    // The height is half of 720, and x is (1280 - 640) / 2 = 320.
    EXPECT_EQ(m_view->schirm()->geometry(), QRect(320, 0, 640, 360)) << "720 × 0.5 × 16 / 9 = 640 of 1280";
    EXPECT_EQ(m_view->bildSeite()->objectName(), u"vorschau-logo"_s);
    EXPECT_NE(m_view->bildSeite()->findChild<QLabel *>(u"vorschau-tv-symbol"_s), nullptr);
    EXPECT_TRUE(vorschauSichtbar(m_view, u"vorschau-live"_s));
    EXPECT_FALSE(vorschauSichtbar(m_view, u"vorschau-vollbild"_s));
    EXPECT_FALSE(vorschauSichtbar(m_view, u"live-vorschau-stop"_s));

    // Playing: the spinner during the wait, the video while the stream opens, the labels once it is open.
    in.play = true;
    m_view->setInputs(in);
    EXPECT_EQ(m_view->bildSeite()->objectName(), u"vorschau-warten"_s);
    h.advanceMs(LivePreviewPane::kRuheMs);
    EXPECT_EQ(m_view->bildSeite()->objectName(), u"vorschau-video"_s);
    EXPECT_TRUE(vorschauSichtbar(m_view, u"vorschau-oeffnet"_s)) << "the ring over the black video";
    EXPECT_FALSE(vorschauSichtbar(m_view, u"vorschau-vollbild"_s)) << "not while the stream opens";
    EXPECT_FALSE(vorschauSichtbar(m_view, u"live-vorschau-stop"_s));
    m_player->freigeben(u"open"_s);
    h.waitForFrames();
    ASSERT_TRUE(vorschauSichtbar(m_view, u"live-vorschau-stop"_s));
    // A pointer has no OK key: the label says what a click on the picture does.
    EXPECT_EQ(m_view->findChild<QLabel *>(u"vorschau-vollbild"_s)->text(), u"Full screen"_s);
    EXPECT_TRUE(vorschauSichtbar(m_view, u"vorschau-oeffnet"_s)) << "open, but nothing delivered yet";
    m_player->sendLiefert();
    EXPECT_TRUE(vorschauSichtbar(m_view, u"vorschau-oeffnet"_s)) << "the first picture stands";
    // Four frames from 0 to 120 ms, the span that ends the ring.
    bilderFolgen(h, *m_player, 0, 4);
    EXPECT_FALSE(vorschauSichtbar(m_view, u"vorschau-oeffnet"_s)) << "its frames follow one another";
    auto *stop = m_view->findChild<QAbstractButton *>(u"live-vorschau-stop"_s);
    EXPECT_EQ(stop->toolTip(), LEn().libstop());
    // A margin of 8 pixels at the left and below. QRect::bottom() names the last row inside the
    // rectangle, hence the further 1: 360 - 8 - 1 = 351.
    EXPECT_EQ(stop->geometry().bottomLeft(), QPoint(8, 360 - 8 - 1));

    // A programme and a picture for the look; the fake video gets a colour so the layers can be told apart.
    settle();
    ASSERT_FALSE(m_fetch.asked.isEmpty());
    m_fetch.answer(0, Guide{{eintrag(u"Tagesschau"_s, -5 * kMinute, 10 * kMinute, u"Nachrichten des Tages."_s),
                             eintrag(u"Wetter"_s, 10 * kMinute, 15 * kMinute),
                             eintrag(u"Tatort"_s, 15 * kMinute, 105 * kMinute)}});
    settle();
    QWidget *video = m_view->findChild<QWidget *>(u"fake-video"_s);
    ASSERT_TRUE(video);
    video->setAutoFillBackground(true);
    QPalette farbe = video->palette();
    farbe.setColor(QPalette::Window, QColor(30, 60, 110));
    video->setPalette(farbe);
    h.hoverSweep();
    const QImage bild = h.savePicture(u"live_preview_pane"_s);
    EXPECT_EQ(bild.pixelColor(640, 180), QColor(30, 60, 110)) << "the video fills the box";
    // Column 319 is the last one left of the box, which begins at 320; it must look like any other
    // spot of the pane beside it.
    EXPECT_EQ(bild.pixelColor(319, 180), bild.pixelColor(10, 180)) << "the box is centred: beside it the pane";
    // The Live label: the error colour at 85 % over the video.
    const QColor live = bild.pixelColor(320 + 8 + 4, 8 + 9);
    const QColor fehler = AppAccent::errorColor();
    // The video's share is 15 % of its colour: 4.5 of 30 for red, 9 of 60 for green and 16.5 of
    // 110 for blue. The margin of 3 absorbs rounding.
    EXPECT_NEAR(live.red(), 0.85 * fehler.red() + 0.15 * 30, 3);
    EXPECT_NEAR(live.green(), 0.85 * fehler.green() + 0.15 * 60, 3);
    EXPECT_NEAR(live.blue(), 0.85 * fehler.blue() + 0.15 * 110, 3);
    // The saved picture shows the whole window, so the button's centre has to be mapped to window
    // coordinates first.
    const QPoint stopMitte = stop->mapTo(h.window(), stop->rect().center());
    EXPECT_EQ(bild.pixelColor(stopMitte), QColor(Qt::white)) << "the stop symbol, white";

    // A tap on the picture opens; the stop button hands the focus to the pane before it stops.
    QTest::mouseClick(m_view->schirm(), Qt::LeftButton, {}, QPoint(400, 100));
    EXPECT_EQ(geoeffnet, 1);
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(fokusBeimStop, u"live-vorschau"_s);
    // The click on the button must not reach the picture beneath it as well, which would open the
    // full player.
    EXPECT_EQ(geoeffnet, 1);
}

// With a pointer and on a television: the ring in the middle of the picture over its standing first frame, and gone
// once the frames follow one another.
TEST(LivePreviewRing, StandsOverTheFirstFrameUntilFramesFollow)
{
    for (const bool tv : {false, true}) {
        SCOPED_TRACE(tv ? "television" : "pointer");
        const auto h = test::appHarness(tv);
        setLocalizationScope(h->window(), u"en"_s);
        AdressWahl adressen;
        Observable<int> revision{0};
        EpgVorrat vorrat{&h->scheduler().clock, &h->scheduler()};
        // Answers at once with an empty guide, as the programme plays no part here and no request
        // should stay open at the end of a pass.
        EpgRepository epg{vorrat, revision, &h->scheduler().clock,
                          [](qint64) -> QCoro::Task<Guide> { co_return Guide{QList<EpgEntry>{}}; }};
        test::FakePlayerController *player = nullptr;
        LivePreviewUmgebung u;
        u.controller = [&player] {
            auto fake = std::make_shared<test::FakePlayerController>();
            player = fake.get();
            return fake;
        };
        u.clock = &h->scheduler().clock;
        u.scheduler = &h->scheduler();
        u.adressWahl = &adressen;
        u.epg = &epg;
        u.imHintergrund = [] { return false; };
        auto *knoten = new QWidget;
        knoten->setObjectName(u"live-vorschau"_s);
        auto *view = new LivePreviewView(knoten, h->window(), u);
        h->show(view);
        view->setInputs(eingaben(vorschauKanal(1, u"Arte"_s), true));
        h->advanceMs(LivePreviewPane::kRuheMs);
        h->waitForFrames();
        ASSERT_TRUE(player);
        // The first frame: the fake video gets the picture's colour.
        QWidget *video = view->findChild<QWidget *>(u"fake-video"_s);
        ASSERT_TRUE(video);
        video->setAutoFillBackground(true);
        QPalette farbe = video->palette();
        farbe.setColor(QPalette::Window, QColor(30, 60, 110));
        video->setPalette(farbe);
        player->sendLiefert();
        player->sendFramePosition(std::chrono::milliseconds(0));
        // One second with a single frame: the picture stands, and the ring must remain over it.
        h->advanceMs(1'000);
        QWidget *ring = view->findChild<QWidget *>(u"vorschau-oeffnet"_s);
        ASSERT_TRUE(ring);
        EXPECT_TRUE(ring->isVisibleTo(view)) << "the first frame stands";
        EXPECT_EQ(ring->geometry().center(), view->schirm()->rect().center());
        h->savePicture(tv ? u"live_preview_ring_tv"_s : u"live_preview_ring"_s);
        // Four frames and not three, since the second that passed parted them from the one at 0:
        // 40 to 160 spans 120 ms.
        bilderFolgen(*h, *player, 40, 4);
        EXPECT_FALSE(ring->isVisibleTo(view)) << "its frames follow one another";
        // The view and its node go while the guide store, the addresses and the harness of this
        // pass still exist; settle() then lets posted work finish before those leave scope.
        delete view;
        delete knoten;
        settle();
    }
}

TEST_F(LivePreviewTest, DeletingTheViewWhileThePlayerInitialisesCountsNoPlaybackAndKeepsTheNode)
{
    m_vorStart = [](test::FakePlayerController &f) { f.halten(u"init"_s); };
    m_view = new LivePreviewView(m_knoten, h.window(), umgebung());
    h.show(m_view);
    m_view->setInputs(eingaben(vorschauKanal(1), true));
    h.advanceMs(LivePreviewPane::kRuheMs);
    test::FakePlayerController *player = m_player;
    delete m_view;
    // TearDown deletes m_view again, which is harmless only for a null pointer.
    m_view = nullptr;
    // The start outlives the view and still holds the player; it must find out here that its owner
    // is gone, and dispose it without opening anything.
    player->freigeben(u"init"_s);
    h.waitForFrames();
    EXPECT_THAT(*m_calls, ElementsAre(u"init"_s, u"setBufferSecs 4"_s, u"dispose"_s));
    EXPECT_EQ(m_tor.gestartet, 0);
    EXPECT_EQ(m_tor.running(), 0);
    ASSERT_TRUE(m_knoten) << "the node belongs to its maker";
    // The view hands the node back without a parent, so it is up to the maker, here TearDown, to
    // delete it.
    EXPECT_EQ(m_knoten->parent(), nullptr);
}

} // namespace
