/*
 * Runs SprachAufnahme with a fake recorder and simulated time, from start() to the finished
 * attachment or to throwing the recording away. Each recording gets a file of its own in the
 * `sprache` folder below the temp directory, and that file must be gone after stopping, cancelling
 * or a failed start. The fake recorder's state is shared with the fixture, so a test can set its
 * content, permission and errors beforehand and read its counters afterwards.
 */
#include "core/support/sprach_aufnahme.h"

#include "core/utils/app_paths.h"
#include "support/fake_audio_rekorder.h"
#include "support/fake_scheduler.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

class SprachAufnahmeTest : public ::testing::Test
{
protected:
    // Each call hands over a new recorder, but all of them use the same `zustand`. It can
    // therefore still be inspected after the recorder has been released.
    std::unique_ptr<SprachAufnahme> neu()
    {
        return std::make_unique<SprachAufnahme>(std::make_unique<FakeAudioRekorder>(zustand), takt.clock, takt);
    }
    std::optional<SprachAnhang> stoppen(SprachAufnahme &aufnahme) { return QCoro::waitFor(aufnahme.stop()); }
    QString ordner() const { return QDir(AppPaths::tempDir()).filePath(QStringLiteral("sprache")); }

    TempAppRoot root;
    LogNotes notes;
    FakeScheduler takt;
    std::shared_ptr<FakeAudioRekorder::Zustand> zustand = std::make_shared<FakeAudioRekorder::Zustand>();
};

TEST_F(SprachAufnahmeTest, RecordsIntoAPrivateFileAndHandsItOverOnce)
{
    auto aufnahme = neu();
    ASSERT_TRUE(aufnahme->start([] {}));
    const QFileInfo info(aufnahme->pfad());
    EXPECT_EQ(info.absolutePath(), ordner());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("sprache_")) && info.fileName().endsWith(".m4a"));
    // The mask leaves out Qt's User bits (0x0700), which describe the current user. What remains
    // are owner, group and others, so the comparison also proves that the last two have no rights.
    EXPECT_EQ(int(info.permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(int(QFileInfo(ordner()).permissions() & 0x7077),
              int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(zustand->pfad, aufnahme->pfad());

    // Durations are rounded down: 12,400 ms count as 12 seconds.
    takt.advanceMs(12'400);
    EXPECT_EQ(aufnahme->sekunden(), 12);
    const std::optional<SprachAnhang> anhang = stoppen(*aufnahme);
    ASSERT_TRUE(anhang);
    EXPECT_EQ(anhang->mime, QStringLiteral("audio/mp4"));
    EXPECT_EQ(anhang->sekunden, 12);
    EXPECT_EQ(anhang->audio, zustand->inhalt);
    EXPECT_FALSE(QFile::exists(info.filePath())) << "the recording leaves no file behind";
}

TEST_F(SprachAufnahmeTest, TheLimitEndsARecordingAtSixtySeconds)
{
    auto aufnahme = neu();
    int grenzen = 0;
    ASSERT_TRUE(aufnahme->start([&] { ++grenzen; }));
    // One millisecond short of the limit nothing is reported; the next one brings the call.
    takt.advanceMs(59'999);
    EXPECT_EQ(grenzen, 0);
    takt.advanceMs(1);
    EXPECT_EQ(grenzen, 1);
    // The limit only calls back and leaves the stopping to the owner. Stopped at 75 seconds, the
    // recording still reports 60.
    takt.advanceMs(15'000); // the owner ends it late: a 75-second recording
    const std::optional<SprachAnhang> anhang = stoppen(*aufnahme);
    ASSERT_TRUE(anhang);
    EXPECT_EQ(anhang->sekunden, 60);
    takt.advanceMs(120'000);
    EXPECT_EQ(grenzen, 1) << "a stopped recording sets no limit again";
}

TEST_F(SprachAufnahmeTest, TooShortOrTooSmallGivesNothing)
{
    struct Fall
    {
        qint64 ms;
        int bytes;
        bool ergibt;
    };
    // Both lower limits are inclusive: 999 ms fails despite enough bytes, 199 bytes fail despite
    // enough time, and 1000 ms with 200 bytes is just enough. The file goes in all three cases.
    for (const Fall fall : {Fall{999, 400, false}, Fall{1000, 199, false}, Fall{1000, 200, true}}) {
        zustand->inhalt = QByteArray(fall.bytes, 'a');
        auto aufnahme = neu();
        ASSERT_TRUE(aufnahme->start([] {}));
        takt.advanceMs(fall.ms);
        const QString pfad = aufnahme->pfad();
        EXPECT_EQ(stoppen(*aufnahme).has_value(), fall.ergibt) << fall.ms << " ms, " << fall.bytes << " bytes";
        EXPECT_FALSE(QFile::exists(pfad));
    }
}

TEST_F(SprachAufnahmeTest, ThrowingAwayDeletesOnlyItsOwnFile)
{
    ASSERT_TRUE(QDir().mkpath(ordner()));
    // A file with a matching name that this recording did not create. Cleaning up by name pattern
    // would delete it too.
    QFile fremd(QDir(ordner()).filePath(QStringLiteral("sprache_1.m4a")));
    ASSERT_TRUE(fremd.open(QIODevice::WriteOnly));
    fremd.close();
    auto aufnahme = neu();
    int grenzen = 0;
    ASSERT_TRUE(aufnahme->start([&] { ++grenzen; }));
    const QString pfad = aufnahme->pfad();
    aufnahme->abbrechen();
    // Called after abbrechen() on purpose: the recorder may be stopped only once in total, and
    // dispose() must still release it.
    aufnahme->dispose();
    EXPECT_FALSE(QFile::exists(pfad));
    EXPECT_TRUE(fremd.exists());
    EXPECT_EQ(zustand->stopps, 1);
    EXPECT_EQ(zustand->lebende, 0) << "dispose releases the recorder";
    // Past the 60-second limit, to show that cancelling also removed the timer for it.
    takt.advanceMs(61'000);
    EXPECT_EQ(grenzen, 0);
}

TEST_F(SprachAufnahmeTest, WithoutMicrophoneOrAWorkingRecorderNothingStarts)
{
    zustand->erlaubt = false;
    EXPECT_FALSE(neu()->start([] {}));
    EXPECT_EQ(zustand->starts, 0) << "no permission: the recorder is not asked";

    zustand->erlaubt = true;
    // Permission is given this time, but the recorder fails to start. The file made for it has to
    // be removed again, and the reason goes into the log.
    zustand->startFehler = QStringLiteral("kein Geraet");
    EXPECT_FALSE(neu()->start([] {}));
    EXPECT_TRUE(QDir(ordner()).entryList(QDir::Files).isEmpty()) << "the empty file goes again";
    EXPECT_TRUE(notes.lines().contains(QStringLiteral("SPRACHE Aufnahme startet nicht: kein Geraet")))
        << notes.lines().join('\n').toStdString();

    // The fixture passes its fake recorder in directly, so the program-wide way of getting one has
    // nothing to offer here and gives a null pointer.
    EXPECT_FALSE(SprachAufnahme::verfuegbar());
    EXPECT_EQ(SprachAufnahme::neu(), nullptr) << "a program without recorder has none to give";
}

} // namespace
