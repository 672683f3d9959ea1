/*
 * Runs a MemoryJanitor against a picture cache with faked time, faked device facts and a resident
 * size the test can set. entlaste() empties the cache at once but logs the result 3 s later, so a
 * test moves the scheduler on before it reads the log. start() begins the recurring check; facts
 * from the probe size the cache and give the app its limit, and without them a fixed emergency
 * limit applies. The level and the TV mode come from the shared settings, which the fixture resets
 * around each test.
 */
#include "core/bilder/bild_cache.h"
#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/device_probe.h"
#include "core/diagnostics/leistungs_automatik.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/diagnostics/resident_memory.h"
#include "log_lines.h"
#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace tolvek;

namespace {

constexpr qint64 kMiB = 1048576;

// Answers the probe with whatever the test put in `fakten`; an empty map means that nothing is
// known about the device.
struct GivenFacts final : DeviceProbe
{
    QVariantMap fakten;
    // A copy: g++ 12 moves a member named in co_return.
    QCoro::Task<QVariantMap> memory() override { co_return QVariantMap(fakten); }
};

// Notes the calls instead of acting on them, so the level stays where the test set it and the
// expected sizes can be worked out from it.
struct RecordingAutomatik final : LeistungsAutomatik
{
    QStringList aufrufe;
    void speicher(qint64 frei, qint64 schwelle, bool knapp) override
    {
        aufrufe << QStringLiteral("speicher %1 %2 %3").arg(frei).arg(schwelle).arg(knapp);
    }
    void anfangsStufeAusGeraeteklasse(qint64 klasse) override { aufrufe << QStringLiteral("klasse %1").arg(klasse); }
};

// The numbers go in as whole-number variants, as passeGroesseAn() needs them; a class given as the
// double 2048.0 is refused further down.
QVariantMap fakten(qint64 klasse, qint64 frei)
{
    return {{QStringLiteral("geraeteKlasseMb"), klasse}, {QStringLiteral("availMb"), frei}};
}

class MemoryJanitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoro::waitFor(CrashLog::init());
        DeviceProbe::install(&probe);
        LeistungsAutomatik::install(&automatik);
        settings.leistungsStufe = 0;
        settings.tvMode = false;
        settings.geraeteKlasseMb = 0;
        log.emplace();
    }
    void TearDown() override
    {
        // Both installed objects are members, so the pointers to them must be taken back before
        // the fixture is destroyed.
        DeviceProbe::install(nullptr);
        LeistungsAutomatik::install(nullptr);
        settings.leistungsStufe = 0;
        settings.tvMode = false;
        settings.geraeteKlasseMb = 0;
    }

    // The keys start at 0 again on each call. At 1 MiB a picture, the number released equals the
    // MB in the log line.
    void fuellen(int bilder = 3)
    {
        for (int i = 0; i < bilder; ++i) {
            QImage b(512, 512, QImage::Format_ARGB32); // 1 MiB
            b.fill(Qt::green);
            cache.insert(QString::number(i), b);
        }
    }
    QStringList zeilen() { return log->neue(); }
    QStringList speicherZeilen()
    {
        QStringList out;
        for (const QString &z : zeilen())
            if (z.startsWith(QStringLiteral("SPEICHER")) || z.startsWith(QStringLiteral("BILDSPEICHER")))
                out << z;
        return out;
    }

    test::TempAppRoot root;
    AppSettings &settings = AppSettings::instance();
    GivenFacts probe;
    RecordingAutomatik automatik;
    BildCache cache;
    test::FakeScheduler scheduler;
    std::optional<test::LogLines> log; // after the log is open
    qint64 resident = 200;
    // Declared last because it is given the cache and the scheduler. The lambda reads `resident`
    // when it is asked, so a test can change the size between a release and its report.
    MemoryJanitor janitor{&cache, &scheduler.clock, &scheduler, [this] { return resident; }};
};

} // namespace

TEST_F(MemoryJanitorTest, OrdinaryReleasesKeepTwentySecondsApartAndTellWhatTheyFreedThreeSecondsLater)
{
    fuellen();
    resident = 300;
    janitor.entlaste(QStringLiteral("Bereichswechsel \u2192 live"));
    EXPECT_EQ(cache.count(), 0);
    // The first RSS figure was taken at the release, the second is read when the report is
    // written, hence 300 to 296.
    resident = 296;
    scheduler.advanceMs(2999);
    EXPECT_TRUE(speicherZeilen().isEmpty());
    scheduler.advanceMs(1);
    EXPECT_EQ(speicherZeilen(), QStringList{QStringLiteral(
                                    "SPEICHER [Bereichswechsel \u2192 live] freigegeben: 3 Bilder / 3.0 MB \u00B7 RSS "
                                    "300MB \u2192 296MB")});

    fuellen(1);
    scheduler.advanceMs(2000); // 5 s after the first release
    janitor.entlaste(QStringLiteral("Bereichswechsel \u2192 filme"));
    scheduler.advanceMs(5000);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(speicherZeilen().size(), 1);

    // `sofort` ignores the spacing and moves the clock, so an ordinary release 10 s later is held back.
    janitor.entlaste(QStringLiteral("von Hand"), true, true);
    scheduler.advanceMs(3000);
    EXPECT_EQ(
        speicherZeilen().last(),
        QStringLiteral("SPEICHER [von Hand] freigegeben: 1 Bilder / 1.0 MB \u00B7 RSS 296MB \u2192 296MB (hart)"));
    fuellen(1);
    scheduler.advanceMs(7000);
    // This is 20 s after the very first release but 10 s after the one by hand, which shows that
    // the latter restarted the spacing. Another 10 s make exactly 20, and that is enough.
    janitor.entlaste(QStringLiteral("Kategoriewechsel Live-TV"));
    EXPECT_EQ(cache.count(), 1);
    scheduler.advanceMs(10000);
    janitor.entlaste(QStringLiteral("Kategoriewechsel Live-TV"));
    EXPECT_EQ(cache.count(), 0);
}

TEST_F(MemoryJanitorTest, AnEmptyCacheReleasesNothingAndKeepsTheClock)
{
    janitor.entlaste(QStringLiteral("von Hand"), true, true);
    scheduler.advanceMs(5000);
    EXPECT_TRUE(speicherZeilen().isEmpty());

    fuellen(1);
    janitor.entlaste(QStringLiteral("Bereichswechsel \u2192 start"));
    EXPECT_EQ(cache.count(), 0) << "the empty release did not start the 20 seconds";
}

TEST_F(MemoryJanitorTest, LivePicturesAndPendingDecodesCountAsSomethingToRelease)
{
    const QImage b(10, 10, QImage::Format_ARGB32);
    // Live pictures are counted apart from the cached ones. A soft release takes them as something
    // to release and writes its line, yet keeps them.
    const quint64 token = cache.lebendHalten(QStringLiteral("a"), b);
    janitor.entlaste(QStringLiteral("weich"), false, true);
    EXPECT_EQ(cache.lebend(), 1) << "only a hard release drops the live pictures";
    janitor.entlaste(QStringLiteral("hart"), true, true);
    EXPECT_EQ(cache.lebend(), 0);
    cache.lebendLoslassen(QStringLiteral("a"), token);

    // Nothing is cached or live by now, so the third line in the log can come from the pending
    // decode alone.
    cache.decodeBegonnen();
    janitor.entlaste(QStringLiteral("waehrend"), false, true);
    scheduler.advanceMs(3000);
    EXPECT_EQ(speicherZeilen().size(), 3);
}

TEST_F(MemoryJanitorTest, WithoutFactsEveryCheckWatchesTheEmergencyLimit)
{
    const qint64 maxBytes = cache.maxBytes();
    resident = 1500;
    janitor.start();
    janitor.start();
    for (int runde = 0; runde < 2; ++runde) {
        fuellen();
        // The check runs after kNachsehenMs and the report follows 3 s later, so a round leaves
        // two lines: the missing facts, then the release.
        scheduler.advanceMs(MemoryJanitor::kNachsehenMs + 3000);
        EXPECT_EQ(cache.count(), 0);
    }
    const QStringList z = speicherZeilen();
    ASSERT_EQ(z.size(), 4) << z.join(u'\n').toStdString();
    EXPECT_EQ(z[0], QStringLiteral("SPEICHER-STAND nicht verfuegbar"));
    EXPECT_EQ(z[1], QStringLiteral("SPEICHER [ueber Notgrenze (1500MB > 1400MB)] freigegeben: 3 Bilder / 3.0 MB \u00B7 "
                                   "RSS 1500MB \u2192 1500MB (hart)"));
    EXPECT_EQ(z[2], z[0]);
    EXPECT_EQ(z[3], z[1]) << "a release at the limit is never held back";
    EXPECT_EQ(cache.maxBytes(), maxBytes) << "no facts, no sizing";
    EXPECT_EQ(scheduler.pendingCount(), 1) << "one timer, however often it is started";

    resident = 1399;
    fuellen();
    scheduler.advanceMs(MemoryJanitor::kNachsehenMs + 3000);
    EXPECT_EQ(cache.count(), 3);

    // On a TV the limit is 700 MB instead of 1400, and reaching it is enough: 700 against 700
    // releases.
    settings.tvMode = true;
    resident = 700;
    scheduler.advanceMs(MemoryJanitor::kNachsehenMs + 3000);
    EXPECT_TRUE(speicherZeilen().last().startsWith(QStringLiteral("SPEICHER [ueber Notgrenze (700MB > 700MB)]")));

    resident = -1; // unreadable: no emergency check
    fuellen();
    scheduler.advanceMs(MemoryJanitor::kNachsehenMs + 3000);
    EXPECT_EQ(cache.count(), 3);
}

TEST_F(MemoryJanitorTest, FactsWithAClassJudgeTheAppAgainstThreeQuartersOfIt)
{
    // Three quarters of 2048 are 1536, so the app sits exactly on its limit and the cache is
    // emptied; 1535 further down leaves it full.
    probe.fakten = {{QStringLiteral("totalPssMb"), 1536}, {QStringLiteral("geraeteKlasseMb"), 2048},
                    {QStringLiteral("availMb"), 150},     {QStringLiteral("totalMb"), 4096},
                    {QStringLiteral("thresholdMb"), 128}, {QStringLiteral("lowMemory"), true}};
    resident = 5000; // the class rule replaces the emergency limit
    janitor.start();
    fuellen();
    scheduler.advanceMs(MemoryJanitor::kNachsehenMs + 3000);
    // Free memory, threshold and the low-memory flag are passed on, the flag showing as 1. The
    // list is searched rather than compared because sizing the cache records a call as well.
    EXPECT_TRUE(automatik.aufrufe.contains(QStringLiteral("speicher 150 128 1")));
    EXPECT_TRUE(speicherZeilen().last().startsWith(QStringLiteral("SPEICHER [App bei 1536MB von 2048MB] freigegeben")));

    probe.fakten.insert(QStringLiteral("totalPssMb"), 1535);
    fuellen();
    scheduler.advanceMs(MemoryJanitor::kNachsehenMs + 3000);
    EXPECT_EQ(cache.count(), 3);
}

TEST_F(MemoryJanitorTest, SizesTheCacheFromTheClassFreeMemoryAndLevel)
{
    struct Case
    {
        const char *was;
        QVariantMap fakten;
        int stufe;
        qint64 mb;
        int bilder;
    };
    // The tighter bound decides: 1500 MB free give 75, a twentieth, and a class of 512 gives 64,
    // an eighth. Level 0 keeps the result between 40 and 128, level 2 halves 75 to 37 in whole
    // numbers, and at level 3 the floor is 24. Smaller decoding fits more pictures in: 75 MB take
    // 128, about 1.7 per MB, while 37 MB at level 2 take 98, about 2.65.
    const Case cases[] = {
        {"level 0", fakten(2048, 1500), 0, 75, 128},
        {"level 2 halves and decodes smaller", fakten(2048, 1500), 2, 37, 98},
        {"small class decodes smaller", fakten(512, 4000), 0, 64, 170},
        {"at least 40 MB", fakten(256, 100), 0, 40, 106},
        {"at most 128 MB", fakten(8192, 8000), 0, 128, 218},
        {"level 3 at least 24 MB", fakten(256, 100), 3, 24, 64},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.was);
        settings.leistungsStufe = c.stufe;
        // Back to the standard limits, since a size already in force is left alone and would write
        // no line.
        cache.setLimits(BildCache::kStandardBytes, BildCache::kStandardBilder);
        automatik.aufrufe.clear();
        janitor.passeGroesseAn(c.fakten);
        EXPECT_EQ(cache.maxBytes(), c.mb * kMiB);
        EXPECT_EQ(cache.maxBilder(), c.bilder);
        const qint64 klasse = c.fakten.value(QStringLiteral("geraeteKlasseMb")).toLongLong();
        EXPECT_EQ(settings.geraeteKlasseMb, klasse);
        EXPECT_EQ(automatik.aufrufe, QStringList{QStringLiteral("klasse %1").arg(klasse)});
        EXPECT_EQ(speicherZeilen().last(),
                  QStringLiteral("BILDSPEICHER auf %1MB / %2 Bilder (Geraeteklasse %3MB, System frei %4MB)")
                      .arg(c.mb)
                      .arg(c.bilder)
                      .arg(klasse)
                      .arg(c.fakten.value(QStringLiteral("availMb")).toLongLong()));
    }
}

TEST_F(MemoryJanitorTest, FactsWithoutIntegersOrTheSameSizeChangeNothing)
{
    const qsizetype vorher = speicherZeilen().size();
    // The maps fail in turn by holding nothing, a class of 0, a class given as a double, and no
    // free memory. In none of these cases does the automatik hear of a class.
    for (const QVariantMap &f :
         {QVariantMap{}, fakten(0, 1500),
          QVariantMap{{QStringLiteral("geraeteKlasseMb"), 2048.0}, {QStringLiteral("availMb"), 1500}},
          QVariantMap{{QStringLiteral("geraeteKlasseMb"), 2048}}})
        janitor.passeGroesseAn(f);
    EXPECT_EQ(cache.maxBytes(), BildCache::kStandardBytes);
    EXPECT_TRUE(automatik.aufrufe.isEmpty());

    // 75 MB is what these facts work out to, so nothing is set, not even the 128 pictures that
    // otherwise go with it.
    cache.setLimits(75 * kMiB, 7);
    janitor.passeGroesseAn(fakten(2048, 1500));
    EXPECT_EQ(cache.maxBilder(), 7) << "the size in force stays with its count";
    EXPECT_EQ(speicherZeilen().size(), vorher);
}

TEST_F(MemoryJanitorTest, ALevelChangeSizesAgainFromTheLastFacts)
{
    janitor.stufeGeaendert(); // no facts yet
    EXPECT_EQ(cache.maxBytes(), BildCache::kStandardBytes);

    probe.fakten = fakten(2048, 1500);
    janitor.start();
    QCoreApplication::processEvents();
    EXPECT_EQ(cache.maxBytes(), 75 * kMiB) << "the facts of the start";
    scheduler.advanceMs(MemoryJanitor::kNachsehenMs);
    settings.leistungsStufe = 2;
    // A level change fetches no new facts: the 75 MB from the last ones are halved to 37 within
    // the call.
    janitor.stufeGeaendert();
    EXPECT_EQ(cache.maxBytes(), 37 * kMiB);
}

TEST_F(MemoryJanitorTest, LeavingTheForegroundReleasesOnceAndTheSystemWarningAlways)
{
    fuellen();
    janitor.didChangeAppLifecycleState(LebensPhase::inactive);
    EXPECT_EQ(cache.count(), 3);
    janitor.didChangeAppLifecycleState(LebensPhase::hidden);
    EXPECT_EQ(cache.count(), 0);
    fuellen();
    // Going from hidden to paused is still the same departure, so the pictures loaded in between
    // stay.
    janitor.didChangeAppLifecycleState(LebensPhase::paused);
    EXPECT_EQ(cache.count(), 3) << "hidden, then paused: once";
    scheduler.advanceMs(3000);
    EXPECT_EQ(speicherZeilen(), QStringList{QStringLiteral(
                                    "SPEICHER [in den Hintergrund] freigegeben: 3 Bilder / 3.0 MB \u00B7 RSS 200MB "
                                    "\u2192 200MB (hart)")});

    // Only 3 s have passed since the release above: the system's warning does not wait for the 20
    // s spacing.
    janitor.didHaveMemoryPressure();
    EXPECT_EQ(cache.count(), 0);
    scheduler.advanceMs(3000);
    EXPECT_TRUE(speicherZeilen().last().startsWith(QStringLiteral("SPEICHER [Systemwarnung] freigegeben: 3 Bilder")));

    // With known facts the last state comes first.
    probe.fakten = {{QStringLiteral("totalPssMb"), 180},  {QStringLiteral("geraeteKlasseMb"), 512},
                    {QStringLiteral("availMb"), 300},     {QStringLiteral("totalMb"), 2048},
                    {QStringLiteral("thresholdMb"), 216}, {QStringLiteral("lowMemory"), true}};
    // 180 MB are well under three quarters of 512, so the check has no reason to release and
    // merely brings in the facts for the line on leaving.
    janitor.start();
    scheduler.advanceMs(MemoryJanitor::kNachsehenMs);
    // Coming back ends the earlier departure; without it the next paused would release nothing.
    janitor.didChangeAppLifecycleState(LebensPhase::resumed);
    fuellen();
    janitor.didChangeAppLifecycleState(LebensPhase::paused);
    EXPECT_TRUE(zeilen().contains(QStringLiteral("SPEICHER letzter Stand vor dem Hintergrund: App 180MB (Geraeteklasse "
                                                 "512MB) \u00B7 System frei 300/2048MB (Schwelle 216MB, SYSTEM IST "
                                                 "KNAPP)")));
    EXPECT_EQ(cache.count(), 0);
}

TEST(ResidentMemory, WholeMebibytesOfTheResidentPagesOrMinusOne)
{
    QTemporaryDir dir;
    const QString statm = dir.filePath(QStringLiteral("statm"));
    const auto schreibe = [&statm](const QByteArray &text) {
        QFile f(statm);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    const qint64 seite = sysconf(_SC_PAGESIZE);
    // The resident pages are the second field. With pages of 4096 bytes this writes 768 + 1 = 769,
    // a little over 3 MiB, which must be rounded down to 3. Asking for the page size keeps the sum
    // right on systems with larger pages.
    schreibe(QByteArray::number(1000000) + ' ' + QByteArray::number(3 * 1048576 / seite + 1) + " 100 1 0 50 0\n");
    EXPECT_EQ(residentMb(statm), 3);
    // A line without the second field gives -1, just as a file that cannot be opened does.
    schreibe("1000000\n");
    EXPECT_EQ(residentMb(statm), -1);
    EXPECT_EQ(residentMb(dir.filePath(QStringLiteral("fehlt"))), -1);
    EXPECT_GT(residentMb(), 0);
}
