/*
 * Drives the support page and the memory tile with key presses and checks what they show: focus,
 * row texts, messages, dialogs and log lines. The page tests share process-wide state (settings,
 * navigator, messenger), so their fixture resets what a test may have changed, then serves a
 * manifest from a local server to a real update service. A test sets the reply fields first, opens
 * the page, walks down to a row and presses it. Network answers are awaited in real time with
 * qWaitFor, while the tile's timers move only when the harness clock is advanced.
 */
#include "core/bilder/bild_cache.h"
#include "core/config/app_settings.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/update/update_service.h"
#include "core/utils/app_paths.h"
#include "features/settings/gruppe_support_screen.h"
#include "features/settings/memory_tile.h"
#include "features/settings/settings_row.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/lade_ring.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// One section of the update manifest.
QByteArray abschnitt(qint64 versionCode)
{
    // abschnitt(391) yields versionCode 391 and version "1.391"; the checksum is 64 letters a, the
    // length of a SHA-256 in hex.
    return "{\"versionCode\":" + QByteArray::number(versionCode) + ",\"version\":\"1." +
           QByteArray::number(versionCode) + "\",\"url\":\"https://u.test/a.deb\",\"sha256\":\"" +
           QByteArray(64, 'a') + "\"}";
}

// The support group over a plain first page, with its update check against a manifest on loopback.
class GruppeSupportTest : public ::testing::Test
{
public:
    GruppeSupportTest() { einrichten(); }
    explicit GruppeSupportTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    // The settings object outlives the fixture, so a switch turned on by one test would otherwise
    // still be on for the next.
    ~GruppeSupportTest() override { AppSettings::instance().betaUpdates = false; }

    // Runs from the constructor body, when the harness and the server already exist as members.
    // The server must be started before its base address is handed to the update service.
    void einrichten()
    {
        // The value in force once the harness is built is kept across load(), so a stored setting
        // cannot turn a TV run into a desktop run or the reverse.
        const bool tv = AppSettings::instance().tvMode;
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().tvMode = tv;
        AppSettings::instance().betaUpdates = false;
        EXPECT_TRUE(hersteller.start());
        // The reply is put together from the fixture's fields at request time, so a test can
        // change status, body or delay between two checks without registering the path again.
        hersteller.on("/version.json", [this](const HttpTestServer::Request &) {
            return HttpTestServer::Reply{manifestStatus, manifest, {}, manifestDelayMs, false};
        });
        update = std::make_unique<UpdateService>(
            UpdateUmgebung{hersteller.baseUrl(), &h.scheduler().clock, &h.scheduler()});
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    void oeffnen()
    {
        Navigator::instance().push(
            [this](QWidget *parent) { return new GruppeSupportScreen(parent, update.get(), &h.scheduler()); });
        h.waitForFrames();
    }
    // Null whenever another page is on top, which is also how a test sees that the screen has been
    // closed.
    GruppeSupportScreen *screen() { return qobject_cast<GruppeSupportScreen *>(Navigator::instance().top()); }
    // Searches the page on top only, and gives null if that page has no row of this name.
    SettingsRow *row(const QString &name) { return Navigator::instance().top()->findChild<SettingsRow *>(name); }
    // Goes down only, at most 20 presses, so rows have to be visited from top to bottom. A failed
    // ASSERT_EQ leaves this helper but not the calling test.
    void runterBis(const QString &name)
    {
        for (int i = 0; i < 20 && h.focusLabel() != name; ++i)
            h.press(Qt::Key_Down);
        ASSERT_EQ(h.focusLabel(), name);
    }
    QWidget *offenerDialog(const QString &name)
    {
        // Hidden dialogs of the same name can still be in the window's tree, so being found is not
        // enough.
        for (QWidget *w : h.window()->findChildren<AntwortDialog *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Counts all requests since the server started; a test that runs several checks compares with
    // the count taken before.
    int manifestAbrufe() const { return int(hersteller.requests().size()); }

    ScreenHarness h;
    HttpTestServer hersteller;
    // 391 equals the installed build checked below, so by default a check finds nothing newer.
    QByteArray manifest = "{\"linux\":" + abschnitt(391) + "}";
    int manifestStatus = 200;
    int manifestDelayMs = 0;
    /// Long enough that the presses and the closing meant to fall inside a check do so on a slow, busy machine.
    static constexpr int kLangeAntwortMs = 2500;
    // Declared last and therefore destroyed first, while the server, clock and scheduler it was
    // given still exist.
    std::unique_ptr<UpdateService> update;
};

class GruppeSupportScreenTest : public GruppeSupportTest
{};

// The three cards name what they lead to and open their pages; the version line is the build's.
TEST_F(GruppeSupportScreenTest, TheCardsOpenTheirPagesAndTheVersionLineIsTheBuilds)
{
    oeffnen();
    EXPECT_EQ(screen()->title(), "Support");
    EXPECT_EQ(h.focusLabel(), "support-bericht");
    EXPECT_EQ(row(u"support-bericht"_s)->text(), "Report app bug");
    EXPECT_EQ(row(u"support-fernwartung"_s)->zeile(),
              "Remote support code — only give it to your support contact. Changes every 30 seconds.");
    EXPECT_EQ(row(u"support-benchmark"_s)->text(), "Performance test");
    EXPECT_EQ(row(u"support-update"_s)->zeile(), "Installiert: 1.19.319 (391)");
    // Listed in screen order because runterBis cannot go back up. Each round also relies on Escape
    // returning the focus to the row it left.
    for (const auto &[zeile, seite] : {std::pair{"support-bericht", "report"},
                                       std::pair{"support-fernwartung", "fernwartung"},
                                       std::pair{"support-benchmark", "benchmark"}}) {
        runterBis(QString::fromLatin1(zeile));
        h.press(Qt::Key_Select);
        h.waitForFrames();
        EXPECT_EQ(Navigator::instance().top()->objectName(), QString::fromLatin1(seite));
        h.press(Qt::Key_Escape);
        h.waitForFrames();
        EXPECT_EQ(h.focusLabel(), QString::fromLatin1(zeile));
    }
}

// A check shows its progress in place of the symbol and takes no second press; its outcome is one short message.
TEST_F(GruppeSupportScreenTest, TheUpdateCheckRunsOnceAndEndsInOneMessage)
{
    const struct
    {
        const char *fall;
        int status;
        const char *erwartet;
    } faelle[] = {
        {"up to date", 200, "This version is the newest one."},
        {"server down", 503, "The update server cannot be reached right now."},
    };
    oeffnen();
    runterBis(u"support-update"_s);
    for (const auto &f : faelle) {
        // Status and delay must be set before the press, since the server reads them when the
        // request arrives.
        manifestStatus = f.status;
        manifestDelayMs = kLangeAntwortMs;
        const int vorher = manifestAbrufe();
        // An older message is already showing, so the comparison after the check also proves that
        // the outcome replaced it.
        Messenger::instance().zeigen(u"eine alte Meldung"_s);
        h.press(Qt::Key_Select);
        EXPECT_TRUE(screen()->prueftGerade()) << f.fall;
        EXPECT_TRUE(screen()->findChild<LadeRing *>()->isVisible()) << f.fall;
        // Both confirm keys are tried while the answer is still held back; the request count below
        // must rise by exactly one.
        h.press(Qt::Key_Select);
        h.press(Qt::Key_Enter);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !screen()->prueftGerade(); }, 10'000)) << f.fall;
        EXPECT_EQ(Messenger::instance().sichtbarerText(), QString::fromLatin1(f.erwartet)) << f.fall;
        EXPECT_EQ(manifestAbrufe(), vorher + 1) << f.fall << ": presses during the check start none";
        EXPECT_FALSE(screen()->findChild<LadeRing *>()->isVisible());
        EXPECT_EQ(h.focusLabel(), "support-update");
    }
}

// The switch is stored at once, and the next check takes the test version it allows.
TEST_F(GruppeSupportScreenTest, TheBetaSwitchIsStoredAndTheNextCheckOffersTheTestVersion)
{
    // With the switch off 391 would be no news; with it on the second section counts, and 400 is
    // above the installed 391.
    manifest = "{\"linux\":" + abschnitt(391) + ",\"linux_beta\":" + abschnitt(400) + "}";
    oeffnen();
    runterBis(u"support-beta"_s);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().betaUpdates; }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return row(u"support-beta"_s)->an(); }, 10'000));
    QFile datei(AppPaths::supportDir() + u"/settings.json"_s);
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    // Comparing with a JSON true also fails if the key is missing or was written as text.
    EXPECT_EQ(QJsonDocument::fromJson(datei.readAll()).object().value(u"betaUpdates"_s), QJsonValue(true));

    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), "support-update");
    // Clears any earlier message, so that text seen after the check could only come from the check
    // itself.
    Messenger::instance().schliessen();
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([this] { return offenerDialog(u"update-angebot"_s) != nullptr; }, 10'000));
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty()) << "the offer and nothing else";
    EXPECT_EQ(update->available.value()->versionCode, 400);
}

// A check whose screen went away before its answer shows nothing.
TEST_F(GruppeSupportScreenTest, AScreenClosedDuringTheCheckShowsNothing)
{
    // A failure is used because it would put up a message if the screen were still open, as the
    // case with 503 above shows.
    manifestStatus = 503;
    manifestDelayMs = kLangeAntwortMs;
    oeffnen();
    runterBis(u"support-update"_s);
    h.press(Qt::Key_Select);
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_EQ(screen(), nullptr);
    // The service notes the failed check just before the screen's part would go on.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !h.logLines().filter(u"Update: Pruefung fehlgeschlagen"_s).isEmpty(); },
                                10'000));
    // Gives a continuation that is still pending the chance to run; reading the message at once
    // could pass too early.
    h.waitForFrames();
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());
}

class GruppeSupportTvTest : public GruppeSupportTest
{
public:
    // Passes the TV mode on to the harness; the rest of the setup is the same as on the desktop.
    GruppeSupportTvTest() : GruppeSupportTest(ScreenHarness::kTv) {}
};

TEST_F(GruppeSupportTvTest, TheRemoteReachesEveryLine)
{
    oeffnen();
    // The starting row plus five presses gives six names. Comparing the whole list catches a
    // skipped row, a row that holds the focus twice and a wrong order.
    QStringList besucht{h.focusLabel()};
    for (int i = 0; i < 5; ++i) {
        h.press(Qt::Key_Down);
        besucht << h.focusLabel();
    }
    EXPECT_EQ(besucht, (QStringList{"support-bericht", "support-fernwartung", "support-benchmark", "support-update",
                                    "support-beta", "memory-aufraeumen"}));
    // Two steps back from the last row put the focus on support-update for the picture.
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    h.savePicture(u"support_group_tv"_s);
}

TEST_F(GruppeSupportScreenTest, Picture)
{
    oeffnen();
    h.hoverSweep();
    h.savePicture(u"support_group"_s);
}

// The memory tile alone, on its own picture cache and memory reader, with the real janitor over that cache.
class MemoryTileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The janitor is installed before the tile exists and taken out again in TearDown, because
        // it is a member and dies with the fixture.
        MemoryJanitor::install(&janitor);
        setLocalizationScope(h.window(), u"en"_s);
        tile = new MemoryTile(h.window(), &h.scheduler(), &cache, [this] { return rss; });
        h.show(tile);
        // There is no app root in this fixture, so the messenger is attached to the harness window
        // here for the notices to appear.
        Messenger::instance().attach(h.window(), &h.scheduler());
    }
    void TearDown() override { MemoryJanitor::install(nullptr); }
    // The keys start at bild-0 on each call, so a second call uses the same names again rather
    // than adding new ones.
    void bilder(int n)
    {
        for (int i = 0; i < n; ++i)
            cache.insert(u"bild-%1"_s.arg(i), QImage(512, 384, QImage::Format_ARGB32)); // 0.75 MiB each
    }

    ScreenHarness h;
    // 125,829,120 bytes are 120 × 1024 × 1024, the "120 MB" in the line; 400 is the limit on the
    // number of pictures.
    BildCache cache{125'829'120, 400};
    // Read through a lambda by both the tile and the janitor, so a new value counts from their
    // next reading.
    qint64 rss = 612;
    MemoryJanitor janitor{&cache, &h.scheduler().clock, &h.scheduler(), [this] { return rss; }};
    MemoryTile *tile = nullptr;
};

TEST_F(MemoryTileTest, TheLineShowsTheFiguresWithAPointAndRefreshesEveryFiveSeconds)
{
    EXPECT_EQ(tile->zeile(), "612 MB in use  ·  Images 0/400 (0.0 of 120 MB)");
    bilder(3);
    rss = -1;
    // Stops 100 ms short of the interval: pictures and memory have changed by now, but the line
    // must still show the old figures.
    h.advanceMs(MemoryTile::kTaktMs - 100);
    EXPECT_EQ(tile->zeile(), "612 MB in use  ·  Images 0/400 (0.0 of 120 MB)");
    h.advanceMs(100);
    // Three pictures of 0.75 MiB make 2.25, shown as 2.3.
    EXPECT_EQ(tile->zeile(), "? MB in use  ·  Images 3/400 (2.3 of 120 MB)") << "unreadable memory is a question mark";

    setLocalizationScope(h.window(), u"de"_s);
    rss = 700;
    h.advanceMs(MemoryTile::kTaktMs);
    // The words change with the language at the next refresh, but the decimal point stays a point
    // in German too.
    EXPECT_EQ(tile->zeile(), "700 MB belegt  ·  Bilder 3/400 (2.3 von 120 MB)");

    tile->hide();
    rss = 800;
    // Three full intervals pass while hidden; a timer still refreshing the line would have put 800
    // in it.
    h.advanceMs(3 * MemoryTile::kTaktMs);
    EXPECT_EQ(tile->zeile(), "700 MB belegt  ·  Bilder 3/400 (2.3 von 120 MB)") << "hidden, it rests";
}

TEST_F(MemoryTileTest, CleanUpFreesThePicturesAtOnceAndSaysSoForTwoSeconds)
{
    bilder(2);
    h.press(Qt::Key_Tab);
    ASSERT_EQ(h.focusLabel(), "memory-aufraeumen");
    h.press(Qt::Key_Select);
    // Checked before the clock moves, so neither the freeing nor the new line may wait for a
    // timer.
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(tile->zeile(), "612 MB in use  ·  Images 0/400 (0.0 of 120 MB)") << "rebuilt at once";
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Image memory freed.");
    h.advanceMs(MemoryTile::kHinweisMs);
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());
    // The log line is looked for only after this further wait; two pictures of 0.75 MiB give its
    // 1.5 MB.
    h.advanceMs(MemoryJanitor::kMeldungNachMs);
    EXPECT_EQ(h.logLines().filter(u"SPEICHER [von Hand] freigegeben: 2 Bilder / 1.5 MB"_s).size(), 1);

    // Again at once, on an empty cache: the same notice, and nothing to free or log.
    h.press(Qt::Key_Select);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Image memory freed.");
    h.advanceMs(MemoryJanitor::kMeldungNachMs);
    // The filter is now the bare word, so any further line from the second press would raise the
    // count above one.
    EXPECT_EQ(h.logLines().filter(u"SPEICHER"_s).size(), 1);
}

} // namespace
