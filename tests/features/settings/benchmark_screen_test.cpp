/*
 * Drives the benchmark page through whole runs and checks what it shows, grades, sends and
 * releases. The fixture pushes the page over a plain first one and hands it a scheduler with fake
 * time, a player factory and a measurement function; a loopback server plays the provider. Two
 * clocks are at work: network, computing and engine need real time, while the waits of a run pass
 * only when a test advances the fake clock. The access settings and the report service are
 * process-wide, so each test starts and ends with them cleared. Further tests check the hardware
 * card's rows from a table and run the real engine on a generated stream.
 */
#include "core/config/app_settings.h"
#include "core/playback/player_registry.h"
#include "core/playback/registrierter_player.h"
#include "core/diagnostics/codec_inventar.h"
#include "core/support/report_service.h"
#include "core/xtream/adress_wahl.h"
#include "features/settings/benchmark_hardware.h"
#include "features/settings/benchmark_screen.h"
#include "player/media_kit_player_controller.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/fake_player_api.h"
#include "support/fake_player_controller.h"
#include "support/ffmpeg_stream.h"
#include "support/screen_harness.h"
#include "support/silent_engine.h"

#include "bericht_attrappe.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

/// A box that lists its decoders: H.264 in hardware, HEVC only in software, nothing for AV1.
class ListenInventar final : public CodecInventar
{
public:
    // Ends without suspending, so the list is there as soon as the task is awaited. The audio
    // entry has no picture size and carries 0 × 0.
    QCoro::Task<QList<CodecEintrag>> laden() override
    {
        co_return QList<CodecEintrag>{{u"video/avc"_s, true, false, false, 1920, 1080},
                                      {u"video/hevc"_s, false, true, false, 1920, 1080},
                                      {u"audio/mp4a-latm"_s, false, true, false, 0, 0}};
    }
};

// Two channels, so that the choice can be seen: the picture test must open stream 7, and a URL
// with 9 would show that it did not take the first.
const char kZweiSender[] = R"([{"stream_id": 7, "name": "Arte"}, {"stream_id": 9, "name": "Phoenix"}])";

// Shared ground for the page's tests. The factory made in oeffnen() leaves the call list of the
// newest player in aufrufe, merken() turns that list into times on the fake clock, and the
// scripted measurement counts from the opening time. A test therefore has to let the run go on
// through laufen() or bisFertig(), or no measurement ever comes.
class BenchmarkTest : public ::testing::Test
{
public:
    BenchmarkTest() { einrichten(); }
    explicit BenchmarkTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    // The body runs before the members are destroyed, so the service pointer is taken back while
    // dienst still exists. The access lives in singletons that outlast the test and would
    // otherwise reach the next one.
    ~BenchmarkTest() override
    {
        ReportService::install(nullptr);
        zugang(QString());
    }

    // The plain widget is the page below the benchmark: Escape has somewhere to return to, and
    // screen() then gives null.
    void einrichten()
    {
        ReportService::install(&dienst);
        zugang(QString());
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }

    // The access the run finds: none for an empty address.
    static void zugang(const QString &adresse)
    {
        // Settings and address choice are set together so that both name the same provider. User
        // and password are the ones that appear in the expected stream path,
        // /live/nutzer/geheim/7.ts.
        AppSettings &s = AppSettings::instance();
        s.xtreamHost = adresse;
        s.xtreamUsername = adresse.isEmpty() ? QString() : u"nutzer"_s;
        s.xtreamPassword = adresse.isEmpty() ? QString() : u"geheim"_s;
        AdressWahl::instance().uebernehmen(adresse.isEmpty() ? QStringList() : QStringList{adresse}, {});
    }

    // A provider on loopback whose live list answers `liste`.
    void anbieter(const QByteArray &liste)
    {
        // The server is started once per test and kept; a further call only replaces its answer.
        // Its record of requests thus runs on over several runs, which the count of
        // get_live_streams relies on.
        if (!api) {
            api = std::make_unique<FakePlayerApi>();
            ASSERT_TRUE(api->start());
        }
        api->answer(u"get_live_streams"_s, liste);
        zugang(api->baseUrl());
    }

    // The page with a scripted player whose measurement comes `messungAbMs` after its stream opened (never without).
    void oeffnen(std::optional<qint64> messungAbMs = 0)
    {
        // The lambdas read the fixture's members when they are called, not now: a change to fehler
        // counts for the next player made, on a page already open too.
        BenchmarkUmgebung u;
        u.scheduler = &h.scheduler();
        u.player = [this] {
            auto fake = std::make_unique<FakePlayerController>();
            for (const QString &op : std::as_const(fehler))
                fake->fehler.insert(op, u"Decoder kaputt"_s);
            // The list is shared with the player, so the calls stay readable after the page has
            // disposed of it, including the final "dispose". A second player replaces the list.
            aufrufe = fake->calls;
            ++spieler;
            return fake;
        };
        // Gives nothing until merken() has noted the opening and the delay has passed. With 20,000
        // and a stream opened at 1,000 on the fake clock, the first measurement comes at 21,000;
        // with no delay given there is never one.
        u.messung = [this, messungAbMs](PlayerController &) -> std::optional<PlayerMessung> {
            if (!geoeffnetUm || !messungAbMs || h.scheduler().clock.monotonicMs() - *geoeffnetUm < *messungAbMs)
                return std::nullopt;
            return PlayerMessung{1280, 720, 50, 0.4, u"vaapi"_s};
        };
        Navigator::instance().push([u](QWidget *parent) { return new BenchmarkScreen(parent, u); });
        h.waitForFrames();
    }

    // Null as soon as another page is on top. teil(), text() and zeilen() go through it without a
    // check, so tests that cover the page keep their own QPointer to it.
    BenchmarkScreen *screen() { return qobject_cast<BenchmarkScreen *>(Navigator::instance().top()); }
    template <typename T = QWidget> T *teil(const QString &name) { return screen()->findChild<T *>(name); }
    QString text(const QString &name) { return teil<QLabel>(name)->text(); }
    // The result rows as "label: value".
    QStringList zeilen()
    {
        // Relies on the labels being found in turn as label, value, label, value: 0 and 1 make the
        // first row, 2 and 3 the second. A last label without a partner is dropped.
        QStringList out;
        const QList<QLabel *> labels = teil(u"benchmark-zeilen"_s)->findChildren<QLabel *>();
        for (qsizetype i = 0; i + 1 < labels.size(); i += 2)
            out << labels[i]->text() + u": "_s + labels[i + 1]->text();
        return out;
    }

    // Lets the run go on: the network and the engine in real time, the waits on the fake time. Notes when the
    // stream opened and when the player was stopped.
    void laufen(const std::function<bool()> &bis, int grenzeMs = 60'000)
    {
        // Measures real time, as does the limit. Passing the limit ends the loop without a
        // failure, so callers check afterwards that the condition was met.
        QElapsedTimer uhr;
        uhr.start();
        while (!bis() && uhr.elapsed() < grenzeMs) {
            merken();
            QTest::qWait(2);
            // Noted before the clock moves: a stream that opened during the wait gets the time at
            // which it opened, not that of the next jump. The check that follows likewise leaves
            // the clock where the condition came true.
            merken();
            if (bis())
                break;
            // Jumps straight to the next wait that is due: at 500 with one due at 1,500 it
            // advances 1,000. One that is due already would give 0 or less, and the minimum of 1
            // keeps the clock moving.
            if (const std::optional<qint64> faellig = h.scheduler().nextDueMs())
                h.advanceMs(std::max<qint64>(*faellig - h.scheduler().clock.monotonicMs(), 1));
            merken();
        }
    }
    void bisFertig()
    {
        // The check for null keeps the condition from failing while another page is on top. The
        // frames awaited at the end come before the caller reads labels and focus.
        laufen([this] { return screen() && !screen()->laeuft(); });
        ASSERT_FALSE(screen()->laeuft());
        h.waitForFrames();
    }
    // Only the first opening and the first stop are kept, so a test with several runs has to reset
    // both times. "open " is looked for as part of an entry, since the URL follows it, while
    // "stop" must be the whole entry.
    void merken()
    {
        if (!aufrufe)
            return;
        const qint64 jetzt = h.scheduler().clock.monotonicMs();
        if (!geoeffnetUm && aufrufe->filter(u"open "_s).size() > 0)
            geoeffnetUm = jetzt;
        if (!gestopptUm && aufrufe->contains(u"stop"_s))
            gestopptUm = jetzt;
    }

    ScreenHarness h;
    BerichtAttrappe dienst;
    std::unique_ptr<FakePlayerApi> api;
    // Null until a player has been made; until then merken() does nothing.
    std::shared_ptr<QStringList> aufrufe;
    // Names of the player calls that are to fail, given to each fake player when it is made.
    QStringList fehler;
    // Counts the players made over the whole test; 0 proves that a run never asked for one.
    int spieler = 0;
    std::optional<qint64> geoeffnetUm;
    std::optional<qint64> gestopptUm;
};

class BenchmarkScreenTest : public BenchmarkTest
{};

// Without an access: memory, the drawn step, computing power and the interface, no channel; graded by the interface.
TEST_F(BenchmarkScreenTest, WithoutAccessARunShowsItsStepsAndGradesByTheInterfaceAlone)
{
    // The steps are taken one at a time here, because the test looks at the page between them;
    // only the last part is left to bisFertig().
    oeffnen();
    EXPECT_TRUE(text(u"benchmark-intro"_s).startsWith(u"The test measures"_s));
    EXPECT_TRUE(teil(u"benchmark-start"_s)->isVisible());
    EXPECT_FALSE(teil(u"benchmark-erg"_s)->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return teil(u"benchmark-hardware"_s)->isVisible(); }, 10'000))
        << "the facts arrive without a run";

    // Taken after the hardware facts have arrived, so that the difference further down holds the
    // waits of the run alone.
    const qint64 anfang = h.scheduler().clock.monotonicMs();
    teil<QPushButton>(u"benchmark-start"_s)->click();
    laufen([this] { return screen()->schritt() == 2; });
    EXPECT_TRUE(screen()->laeuft());
    EXPECT_FALSE(teil(u"benchmark-start"_s)->isVisible());
    EXPECT_FALSE(teil<QToolButton>(u"benchmark-bar"_s)->isEnabled());
    EXPECT_EQ(text(u"benchmark-fortschritt"_s), "Step 2 of 4 · Measuring computing power …");
    // Lets the pause after drawing the step run out, upon which the computing starts. A timer of 0
    // ms is then answered by the event loop: were the computing done on the interface's thread,
    // the answer would come only after it, with the step already at 3.
    h.advanceMs(BenchmarkScreen::kZeichenPauseMs);
    // Whatever the machine's speed: the interface's next turn comes while the step still computes.
    std::optional<int> schrittBeiAntwort;
    QTimer::singleShot(0, screen(), [&] { schrittBeiAntwort = screen()->schritt(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return schrittBeiAntwort.has_value(); }, 10'000));
    EXPECT_EQ(schrittBeiAntwort, 2) << "the interface answers during the second of computing";
    // Waits in real time only, because the computing takes a real second. The fake clock stands
    // still, so this second does not count in gewartet.
    ASSERT_TRUE(QTest::qWaitFor([this] { return screen()->schritt() == 3; }, 10'000))
        << "the computing test ran once its step was drawn";
    EXPECT_EQ(teil<QProgressBar>(u"benchmark-balken"_s)->value(), 3);
    EXPECT_EQ(text(u"benchmark-fortschritt"_s), "Step 3 of 4 · Measuring how smoothly the interface runs …");
    bisFertig();

    // Fake time only: the drawing pause plus 3,000 ms of interface test are the least, and staying
    // below 3,500 shows that no further wait has crept in.
    const qint64 gewartet = h.scheduler().clock.monotonicMs() - anfang;
    EXPECT_GE(gewartet, BenchmarkScreen::kZeichenPauseMs + 3000);
    EXPECT_LT(gewartet, 3500) << "besides the second of computing, only the interface test waits";
    EXPECT_EQ(spieler, 0) << "no access, no player";
    ASSERT_TRUE(screen()->ergebnis());
    EXPECT_FALSE(screen()->ergebnis()->bildFps);
    EXPECT_GT(screen()->ergebnis()->rechenLeistung, 0);
    const QStringList z = zeilen();
    ASSERT_GE(z.size(), 5);
    EXPECT_EQ(z[0], "Picture: no channel opened (no access set up)");
    EXPECT_EQ(z[1], "Decoder: unknown");
    EXPECT_TRUE(z[2].startsWith(u"Interface: "_s) && z[2].endsWith(u" % of them sluggish"_s)) << z[2].toStdString();
    EXPECT_TRUE(z[4].startsWith(u"Memory: "_s));
    // How smoothly the interface runs depends on the machine, so the expected grade is derived
    // from the measured share: 60 % sluggish or more gives "Weak", less gives "Adequate".
    const bool zaeh = screen()->ergebnis()->oberflaecheZaeh >= 60;
    EXPECT_EQ(text(u"benchmark-note"_s), zaeh ? "Weak" : "Adequate");
    EXPECT_FALSE(teil(u"benchmark-gemessen"_s)->isVisible()) << "no picture, no pixel rate";
    EXPECT_FALSE(teil(u"benchmark-codecs"_s)) << "the platform lists no decoders";
    EXPECT_TRUE(teil(u"benchmark-keine-gpu"_s)->isVisible());
    EXPECT_FALSE(teil(u"benchmark-intro"_s)->isVisible());
    EXPECT_FALSE(teil(u"benchmark-start"_s)->isVisible()) << "a new run starts from the title bar";
    EXPECT_TRUE(teil<QToolButton>(u"benchmark-bar"_s)->isEnabled());
    EXPECT_EQ(h.focusLabel(), "benchmark-erg");
}

// The picture test plays the first channel and waits in seconds for a measurement, no shorter than 9 seconds and no
// longer than 70.
TEST_F(BenchmarkScreenTest, ThePictureTestPlaysTheFirstChannelUntilAMeasurementAfterNineSeconds)
{
    // Each case gives the delay of the measurement and the time expected between opening and stop:
    // 0 is held back to the lower limit, 20 s lies between the limits and counts as it is, and
    // without a measurement the upper limit ends the test.
    const struct
    {
        const char *name;
        std::optional<qint64> messungAbMs;
        qint64 dauerMs;
    } faelle[] = {
        {"at once", 0, 9'000},
        {"after 20 s", 20'000, 20'000},
        {"never", std::nullopt, 70'000},
    };
    anbieter(kZweiSender);
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        // merken() keeps the first times it sees, so they must go before the next case. The call
        // list has to go too: it still holds the "open" of the previous player, which would be
        // noted at once as the new opening.
        geoeffnetUm.reset();
        gestopptUm.reset();
        aufrufe.reset();
        oeffnen(f.messungAbMs);
        teil<QPushButton>(u"benchmark-start"_s)->click();
        laufen([this] { return geoeffnetUm.has_value(); });
        ASSERT_TRUE(geoeffnetUm);
        EXPECT_EQ(screen()->schritt(), 4);
        QWidget *bild = teil(u"fake-video"_s);
        ASSERT_NE(bild, nullptr);
        EXPECT_TRUE(bild->isVisible());
        EXPECT_EQ(bild->height(), BenchmarkScreen::kBildHoehe);
        bisFertig();

        ASSERT_TRUE(gestopptUm);
        // Can be compared exactly, because laufen() moves the fake clock from one due wait to the
        // next and notes the stop right after each move.
        EXPECT_EQ(*gestopptUm - *geoeffnetUm, f.dauerMs);
        // The whole life of the player in order: one opening, of stream 7 with the access from
        // zugang(), one stop and then the disposal, with nothing after it.
        EXPECT_EQ(*aufrufe, (QStringList{u"init"_s, u"buildVideo false"_s,
                                         u"open "_s + api->baseUrl() + u"/live/nutzer/geheim/7.ts"_s, u"stop"_s,
                                         u"dispose"_s}));
        EXPECT_FALSE(teil(u"fake-video"_s)) << "the picture is gone";
        EXPECT_FALSE(screen()->testPlayer());
        const QStringList z = zeilen();
        ASSERT_GE(z.size(), 2);
        // The figures follow from the scripted measurement: 50 − 0.4 gives 49.6 shown frames,
        // times 921,600 pixels makes 45,711,360 per second, shown as 46 million. Divided by the
        // 2,073,600 pixels of 1080p that is 22.04, hence "about 22 frames".
        if (f.messungAbMs) {
            EXPECT_EQ(z[0], "Picture: 1280x720 at 50 frames/s · 0.4 of them dropped");
            EXPECT_EQ(z[1], "Decoder: vaapi");
            // 1280 × 720 × 49.6 pixels per second.
            EXPECT_EQ(text(u"benchmark-gemessen"_s),
                      "Measured: 46 million pixels per second — that is 1080p at about 22 frames.");
        } else {
            EXPECT_EQ(z[0], "Picture: no channel opened (no access set up)");
        }
        h.press(Qt::Key_Escape);
        h.waitForFrames();
    }
}

// A provider that has no channels, answers garbage or fails gives no measurement, and still a grade.
TEST_F(BenchmarkScreenTest, AProviderWithoutUsableChannelsGivesNoMeasurementAndAGrade)
{
    // In turn a valid but empty list, a text that is no JSON at all, and JSON that breaks off in
    // the middle.
    for (const QByteArray &liste : {QByteArray("[]"), QByteArray("<html>Wartung</html>"), QByteArray("{\"a\":")}) {
        SCOPED_TRACE(liste.toStdString());
        anbieter(liste);
        oeffnen();
        teil<QPushButton>(u"benchmark-start"_s)->click();
        bisFertig();
        EXPECT_EQ(spieler, 0);
        ASSERT_TRUE(screen()->ergebnis());
        EXPECT_EQ(zeilen().value(0), "Picture: no channel opened (no access set up)");
        EXPECT_FALSE(text(u"benchmark-note"_s).isEmpty());
        h.press(Qt::Key_Escape);
        h.waitForFrames();
    }
    // Three runs, three requests: the page asks the provider again in each run and keeps no list
    // from an earlier one.
    EXPECT_EQ(api->actions().count(u"get_live_streams"_s), 3);
}

// A player that fails ends the run with its error; the player is let go and only the title bar starts again.
TEST_F(BenchmarkScreenTest, APlayerThatFailsEndsTheRunWithItsError)
{
    anbieter(kZweiSender);
    fehler = {u"open"_s};
    oeffnen();
    teil<QPushButton>(u"benchmark-start"_s)->click();
    bisFertig();
    EXPECT_EQ(screen()->fehler(), "Decoder kaputt");
    EXPECT_EQ(text(u"benchmark-fehler"_s), "The test could not run through: Decoder kaputt");
    EXPECT_TRUE(teil(u"benchmark-fehler"_s)->isVisible());
    EXPECT_FALSE(screen()->ergebnis());
    EXPECT_FALSE(teil(u"benchmark-fortschritt"_s)->isVisible());
    EXPECT_FALSE(teil(u"benchmark-start"_s)->isVisible());
    // Stopped and disposed of in this order even though the opening failed.
    EXPECT_EQ(aufrufe->mid(aufrufe->size() - 2), (QStringList{u"stop"_s, u"dispose"_s}));
    EXPECT_FALSE(teil(u"fake-video"_s));

    // The access goes as well, so the second run makes no player and can end with a result.
    fehler.clear();
    zugang(QString());
    teil<QToolButton>(u"benchmark-bar"_s)->click();
    // Read straight after the click, with no event loop in between: the error disappears with the
    // start itself, not with the first step.
    EXPECT_FALSE(teil(u"benchmark-fehler"_s)->isVisible()) << "a new run clears the error";
    bisFertig();
    EXPECT_FALSE(screen()->fehler());
    EXPECT_TRUE(screen()->ergebnis());
}

TEST_F(BenchmarkScreenTest, ClosingThePageDuringThePictureTestDisposesThePlayer)
{
    anbieter(kZweiSender);
    // Without a measurement the picture test would go on to its upper limit, so the page is sure
    // to close in the middle of it.
    oeffnen(std::nullopt);
    teil<QPushButton>(u"benchmark-start"_s)->click();
    laufen([this] { return geoeffnetUm.has_value(); });
    ASSERT_TRUE(geoeffnetUm);
    h.advanceMs(3000);
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    // Carries out the pending deleteLater() calls now, so that what follows is checked with the
    // page really destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(screen(), nullptr);
    EXPECT_TRUE(aufrufe->contains(u"dispose"_s));
    const QStringList danach = *aufrufe;
    // Longer than the 70 seconds a picture test can last: a wait left over from the run would come
    // due here and show up as a further call.
    h.advanceMs(80'000);
    EXPECT_EQ(*aufrufe, danach) << "the run stopped with the page";
}

// A page that covers the benchmark during the picture test ends that test within its second: no stream plays on
// underneath. The run still comes to its result.
TEST_F(BenchmarkScreenTest, APageCoveringThePictureTestLetsThePlayerGo)
{
    anbieter(kZweiSender);
    oeffnen(std::nullopt);
    teil<QPushButton>(u"benchmark-start"_s)->click();
    laufen([this] { return geoeffnetUm.has_value(); });
    ASSERT_TRUE(geoeffnetUm);
    h.advanceMs(2000);
    // screen() gives null once the other page is on top, hence a pointer of its own; QPointer
    // turns null should the page be destroyed.
    const QPointer<BenchmarkScreen> seite = screen();
    Navigator::instance().push([](QWidget *parent) { return new QWidget(parent); });
    h.waitForFrames();
    ASSERT_FALSE(seite->isVisible());
    // One second is the picture test's rhythm. At 3 seconds after the opening the lower limit of 9
    // is still far off, so it is the covering that ends the test. The wait that follows no longer
    // moves the fake clock.
    h.advanceMs(1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seite->laeuft(); }, 10'000));
    EXPECT_EQ(aufrufe->mid(aufrufe->size() - 2), (QStringList{u"stop"_s, u"dispose"_s}));
    EXPECT_FALSE(seite->testPlayer());
    ASSERT_TRUE(seite->ergebnis());
    EXPECT_FALSE(seite->ergebnis()->bildFps);
}

// The player of a page that covered the benchmark before its picture test keeps playing: the hidden run stops no
// stream and starts none.
TEST_F(BenchmarkScreenTest, APageCoveringTheRunBeforeThePictureTestKeepsItsStream)
{
    // Stands for the stream of the covering page and counts how often it is asked to stop.
    class AndererSpieler final : public RegistrierterPlayer
    {
    public:
        bool live() const override { return true; }
        QCoro::Task<void> pause() override { co_return; }
        QCoro::Task<void> stop() override
        {
            ++stopps;
            co_return;
        }
        int stopps = 0;
    };

    anbieter(kZweiSender);
    oeffnen();
    teil<QPushButton>(u"benchmark-start"_s)->click();
    // Step 3 is the interface test, the last one before the picture test, so the page is already
    // hidden when step 4 comes.
    laufen([this] { return screen()->schritt() == 3; });
    const QPointer<BenchmarkScreen> seite = screen();
    Navigator::instance().push([](QWidget *parent) { return new QWidget(parent); });
    h.waitForFrames();
    AndererSpieler anderer;
    PlayerRegistry::anmelden(&anderer);
    laufen([&] { return !seite->laeuft(); });
    // The registry was given the address of a local object, which has to be taken out before the
    // scope ends; it happens ahead of the first assertion that could leave the test.
    PlayerRegistry::abmelden(&anderer);
    EXPECT_EQ(anderer.stopps, 0);
    EXPECT_EQ(spieler, 0);
    ASSERT_TRUE(seite->ergebnis());
    EXPECT_FALSE(seite->ergebnis()->bildFps);
}

// The report of the result goes as "other" without the log; success spends the button until the next run.
TEST_F(BenchmarkScreenTest, TheResultIsSentOnceAndAFailureKeepsTheButton)
{
    anbieter(kZweiSender);
    oeffnen();
    teil<QPushButton>(u"benchmark-start"_s)->click();
    bisFertig();
    h.hoverSweep();
    h.savePicture(u"benchmark"_s);
    auto *senden = teil<QPushButton>(u"benchmark-senden"_s);
    EXPECT_EQ(senden->text(), "Send in result");

    // A text in antwort is the service's refusal, shown to the user as it stands; an empty
    // optional means success. With anhalten the reply stays out until freigeben().
    dienst.antwort = u"Zu viele Meldungen, bitte später"_s;
    senden->click();
    h.waitForFrames();
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Zu viele Meldungen, bitte später");
    EXPECT_TRUE(senden->isEnabled());
    EXPECT_FALSE(screen()->gesendet());

    dienst.antwort.reset();
    dienst.anhalten = true;
    senden->click();
    h.waitForFrames();
    EXPECT_FALSE(senden->isEnabled()) << "the button rests while the report travels";
    EXPECT_TRUE(teil(u"benchmark-senden-balken"_s)->isVisible());
    // Clicking a disabled button has no effect in Qt. The count of two below is thus the refused
    // report and this one, with no third from the second click.
    senden->click();
    dienst.freigeben(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([this] { return screen()->gesendet(); }, 10'000));
    EXPECT_FALSE(teil(u"benchmark-senden-balken"_s)->isVisible());
    ASSERT_EQ(dienst.berichte.size(), 2);
    EXPECT_EQ(dienst.berichte[1].area, "other");
    EXPECT_FALSE(dienst.berichte[1].withLog);
    EXPECT_TRUE(dienst.berichte[1].text.startsWith(u"LEISTUNGSTEST (vom Nutzer gestartet)\n"_s));
    // The report has its own wording, German and with fixed decimals, unlike the rows on the page:
    // 50 becomes 50.0 and 0.4 becomes 0.40.
    EXPECT_TRUE(dienst.berichte[1].text.contains(u"Bild: 1280x720 @ 50.0 B/s (verworfen 0.40/s, vaapi)"_s));
    EXPECT_EQ(senden->text(), "Sent — thank you!");
    EXPECT_FALSE(senden->isEnabled());
    senden->click();
    EXPECT_EQ(dienst.berichte.size(), 2);

    dienst.anhalten = false;
    zugang(QString());
    teil<QToolButton>(u"benchmark-bar"_s)->click();
    bisFertig();
    EXPECT_EQ(senden->text(), "Send in result") << "a new run, a new result to send";
    EXPECT_TRUE(senden->isEnabled());
}

// A report still travelling when the next run starts speaks for the earlier result: the new one stays to be sent.
TEST_F(BenchmarkScreenTest, TheReplyToAnEarlierResultLeavesTheNextOneToSend)
{
    oeffnen();
    teil<QPushButton>(u"benchmark-start"_s)->click();
    bisFertig();
    dienst.anhalten = true;
    teil<QPushButton>(u"benchmark-senden"_s)->click();
    // The next run starts while the reply is held back, so the success released below arrives in
    // the middle of it. Taken for the current result, it would leave the new one marked as sent.
    teil<QToolButton>(u"benchmark-bar"_s)->click();
    ASSERT_TRUE(screen()->laeuft());
    dienst.freigeben(std::nullopt);
    bisFertig();
    ASSERT_TRUE(screen()->ergebnis());
    EXPECT_FALSE(screen()->gesendet());
    auto *senden = teil<QPushButton>(u"benchmark-senden"_s);
    EXPECT_EQ(senden->text(), "Send in result");
    EXPECT_TRUE(senden->isEnabled());
}

TEST(BenchmarkHardware, TheCardShowsThePresentFactsByItsRules)
{
    using Zeilen = QList<std::pair<QString, QString>>;
    // Facts on one side, expected rows on the other, compared in order. 7861.4 MB divided by 1024
    // is 7.68, shown as 7.7 GB, while 1023 MB stays in megabytes and 0 gives no row. Storage of
    // 118.6 GB is shown whole, 40.25 and 7.45 with one decimal. The maker goes before the
    // processor unless that already names it, upper or lower case aside; cpuKerne wins over kerne,
    // and glEs without gpu gives nothing.
    const struct
    {
        const char *name;
        QVariantMap fakten;
        Zeilen zeilen;
    } faelle[] = {
        {"nothing", {}, {}},
        {"this platform's facts",
         {{u"modell"_s, u"Dell OptiPlex 3050"_s}, {u"os"_s, u"Linux 6.1"_s}, {u"cpu"_s, u"Intel Core i5-7500T"_s},
          {u"kerne"_s, 4}, {u"ramTotalMb"_s, 7861.4}, {u"ramFreiMb"_s, 3000}},
         {{u"Modell"_s, u"Dell OptiPlex 3050"_s}, {u"OS"_s, u"Linux 6.1"_s},
          {u"CPU"_s, u"Intel Core i5-7500T · 4 Kerne"_s}, {u"RAM"_s, u"7.7 GB"_s}}},
        {"maker apart, own cores, GPU with GL, small memory, big storage",
         {{u"cpu"_s, u"Cortex-A55"_s}, {u"cpuHersteller"_s, u"Amlogic"_s}, {u"cpuKerne"_s, u"4× 1.9 GHz"_s},
          {u"kerne"_s, 4}, {u"gpu"_s, u"Mali-G31"_s}, {u"glEs"_s, u"3.2"_s}, {u"ramTotalMb"_s, 1023},
          {u"romTotalGb"_s, 118.6}, {u"romFreiGb"_s, 40.25}},
         {{u"CPU"_s, u"Amlogic Cortex-A55 · 4× 1.9 GHz"_s}, {u"GPU"_s, u"Mali-G31 (OpenGL ES 3.2)"_s},
          {u"RAM"_s, u"1023 MB"_s}, {u"ROM"_s, u"119 GB — frei: 40.3 GB"_s}}},
        {"maker named in the processor, small storage without free space, cores not a number",
         {{u"cpu"_s, u"amlogic S905X4"_s}, {u"cpuHersteller"_s, u"Amlogic"_s}, {u"kerne"_s, u"viele"_s},
          {u"romTotalGb"_s, 7.45}, {u"ramTotalMb"_s, 0}},
         {{u"CPU"_s, u"amlogic S905X4"_s}, {u"ROM"_s, u"7.5 GB"_s}}},
        {"maker alone, no processor; GL without GPU",
         {{u"cpu"_s, u"MediaTek"_s}, {u"cpuHersteller"_s, u"mediatek"_s}, {u"glEs"_s, u"3.1"_s}},
         {{u"CPU"_s, u"mediatek"_s}}},
        {"maker without processor", {{u"cpuHersteller"_s, u"Rockchip"_s}, {u"kerne"_s, 8}},
         {{u"CPU"_s, u"8 Kerne"_s}}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(benchmarkHardwareZeilen(f.fakten), f.zeilen);
    }
}

class BenchmarkTvTest : public BenchmarkTest
{
public:
    BenchmarkTvTest() : BenchmarkTest(ScreenHarness::kTv) {}
};

// By the remote alone: the start button has the focus, the run ends on the grade, up and down scroll the page where
// the focus cannot move, the result is sent and the title bar's action starts the next run.
TEST_F(BenchmarkTvTest, TheRemoteRunsTheTestReadsTheResultAndSendsIt)
{
    // Lives on the stack, so it is uninstalled at the end of the test, before it goes out of
    // scope.
    ListenInventar inventar;
    CodecInventar::install(&inventar);
    anbieter(kZweiSender);
    oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([this] { return teil(u"benchmark-hardware"_s)->isVisible(); }, 10'000));
    EXPECT_EQ(h.focusLabel(), "benchmark-start");
    h.press(Qt::Key_Select);
    laufen([this] { return geoeffnetUm.has_value(); });
    ASSERT_TRUE(geoeffnetUm);
    // The stand-in picture looks like the engine's before its first frame.
    teil(u"fake-video"_s)->setStyleSheet(u"background: black"_s);
    // Has the widget paint the background from its style sheet, which a subclass of QWidget does
    // not do by itself.
    teil(u"fake-video"_s)->setAttribute(Qt::WA_StyledBackground);
    // Stays below the lower limit of 9 seconds, so the picture test is still running when the
    // screenshot is taken.
    h.advanceMs(4000);
    h.savePicture(u"benchmark_running_tv"_s);
    bisFertig();
    EXPECT_EQ(h.focusLabel(), "benchmark-erg");
    h.savePicture(u"benchmark_tv"_s);
    EXPECT_TRUE(teil(u"benchmark-codecs"_s)->isVisible()) << "a box that lists its decoders";
    EXPECT_EQ(teil(u"benchmark-zeilen"_s)->parentWidget()->findChildren<QWidget *>(u"benchmark-hinweis"_s).size(), 2)
        << "no HEVC and no AV1 in hardware";
    EXPECT_EQ(text(u"benchmark-note"_s), "Adequate") << "HEVC only in software";

    QScrollBar *balken = teil(u"detail-inhalt"_s)->findChild<QScrollArea *>()->verticalScrollBar();
    ASSERT_GT(balken->maximum(), BenchmarkScreen::kSchritt) << "the result is longer than the television's page";
    // The bound turns a focus that never gets there into a failed assertion instead of an endless
    // loop; the way back up to the title bar does the same.
    for (int i = 0; i < 4 && h.focusLabel() != u"benchmark-senden"_s; ++i)
        h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "benchmark-senden");
    h.advanceMs(300);
    // Nothing else to focus on the page: up and down scroll it, also while held.
    int vorher = balken->value();
    // At least one step from the top, so the step up has its full length and is not cut off at 0.
    ASSERT_GE(vorher, BenchmarkScreen::kSchritt);
    for (const auto &[taste, gehalten, weg] :
         {std::tuple{Qt::Key_Up, false, -BenchmarkScreen::kSchritt},
          std::tuple{Qt::Key_Down, true, BenchmarkScreen::kSchritt}}) {
        EXPECT_TRUE(h.press(taste, gehalten));
        auto *gleiten = balken->findChild<QPropertyAnimation *>();
        ASSERT_NE(gleiten, nullptr);
        EXPECT_EQ(gleiten->duration(), BenchmarkScreen::kRollMs);
        // Puts the animation at its end, so that the final position can be read without waiting.
        // Starting from vorher, the first press leads one step up and the second, as a held key,
        // one step down again, each kept within the bar's range.
        gleiten->setCurrentTime(gleiten->duration());
        EXPECT_EQ(balken->value(), std::clamp(vorher + weg, 0, balken->maximum()));
        EXPECT_EQ(h.focusLabel(), "benchmark-senden");
        vorher = balken->value();
    }
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_EQ(dienst.berichte.size(), 1);
    EXPECT_TRUE(screen()->gesendet());
    EXPECT_EQ(h.focusLabel(), "benchmark-erg") << "the spent button gives the focus to the grade";

    for (int i = 0; i < 3 && h.focusLabel() != u"benchmark-bar"_s; ++i)
        h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), "benchmark-bar");
    // Without an access the second run needs no player and ends after the interface test.
    zugang(QString());
    h.press(Qt::Key_Select);
    EXPECT_TRUE(screen()->laeuft());
    EXPECT_FALSE(screen()->gesendet());
    bisFertig();
    EXPECT_EQ(h.focusLabel(), "benchmark-erg");
    CodecInventar::install(nullptr);
}

// The engine's picture stand-in: the offscreen platform has no OpenGL for the video view.
class OhneAnsicht final : public MediaKitPlayerController
{
public:
    using MediaKitPlayerController::MediaKitPlayerController;
    // Only the view is replaced; opening, decoding and measuring remain those of the real
    // controller.
    QWidget *buildVideo(bool) override { return new QWidget; }
};

// The real engine plays the first channel of a loopback provider; its own measurement, on the test's time, ends
// the picture test.
TEST_F(BenchmarkScreenTest, TheEngineMeasuresTheFirstChannelOfALoopbackProvider)
{
    // Empty when the stream cannot be made, and the test is then skipped rather than failed.
    const std::optional<QByteArray> stream = makeTestTransportStream(20);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    anbieter(R"([{"stream_id": 7, "name": "Testbild"}])");
    api->server().on("/live/nutzer/geheim/7.ts", HttpTestServer::Reply{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false});
    // Built here instead of through oeffnen(): messung stays unset, so the page measures by its
    // own means. aufrufe stays null too, and merken() notes nothing in this test.
    BenchmarkUmgebung u;
    u.scheduler = &h.scheduler();
    u.player = [this] {
        MediaKitPlayerOptionen optionen;
        optionen.live = true;
        // Controller and page are given the same scheduler and clock, so the engine's measurements
        // and the page's waits move on together.
        optionen.services.engines = std::make_shared<StummeEngines>(true);
        optionen.services.scheduler = &h.scheduler();
        optionen.services.clock = &h.scheduler().clock;
        return std::make_unique<OhneAnsicht>(optionen);
    };
    Navigator::instance().push([u](QWidget *parent) { return new BenchmarkScreen(parent, u); });
    h.waitForFrames();
    teil<QPushButton>(u"benchmark-start"_s)->click();

    // The waits go on once the engine plays, so that its measurements fall into the picture test.
    laufen([this] { return screen()->testPlayer() != nullptr; });
    ASSERT_TRUE(screen()->testPlayer());
    bool liefert = false;
    // Connected as soon as the player exists. During the wait that follows the fake clock stands
    // still, so a slow start of the engine uses up nothing of the picture test's 70 seconds.
    QObject::connect(screen()->testPlayer(), &PlayerController::liefert, [&liefert] { liefert = true; });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto *p = qobject_cast<MediaKitPlayerController *>(screen()->testPlayer());
            return liefert && p && p->spielt();
        },
        20'000))
        << h.logLines().join(u'\n').toStdString();
    QElapsedTimer uhr;
    uhr.start();
    // Each round gives the page one second of fake time and the engine 20 ms of real time to
    // deliver. The limit of 60 seconds is real time.
    while (screen()->laeuft() && uhr.elapsed() < 60'000) {
        h.advanceMs(1000);
        QTest::qWait(20);
    }
    ASSERT_FALSE(screen()->laeuft());
    ASSERT_TRUE(screen()->ergebnis());
    const BenchmarkErgebnis &e = *screen()->ergebnis();
    // The size and rate of the generated stream, as measured by the engine itself. The number of
    // dropped frames depends on the machine, so it only has to be there and not be negative.
    EXPECT_EQ(e.bildBreite, 320) << h.logLines().join(u'\n').toStdString();
    EXPECT_EQ(e.bildHoehe, 240);
    EXPECT_EQ(e.bildFps, 25);
    ASSERT_TRUE(e.verworfenJeSekunde);
    EXPECT_GE(*e.verworfenJeSekunde, 0);
    EXPECT_FALSE(screen()->testPlayer());
    QTest::qWait(200); // the engine ends on its own thread
}

} // namespace
