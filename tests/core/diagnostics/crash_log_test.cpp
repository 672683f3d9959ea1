/*
 * Exercises the crash log from the queued note to the bytes on disk. Notes are queued, from
 * whichever thread, and reach the file on a flush, while error records and directly appended lines
 * are written at once; addresses are masked on each of these ways. The log is static state shared
 * by all tests in the process, so clock, scheduler, listener and queue have to be put back after
 * use. Initialisation has to follow the choice of the app root, since it settles the file path,
 * closes permissions and trims an oversized file. The remaining tests cover trimming, the tail,
 * stack shortening and time stamps.
 */
#include "core/diagnostics/crash_log.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <thread>

using namespace tolvek;

namespace {

// Gives an empty string when the file can't be opened, so a missing log shows up as a failed
// comparison in the calling test.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The file is closed when f goes out of scope, so the bytes are on disk once this returns. A
// failed ASSERT leaves only this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Whether anyone but the owner may read, write or enter the path.
bool openToOthers(const QString &path)
{
    return QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Gives each test a fresh app root and a clock that moves only on request. Both are members and
// therefore exist before SetUp runs, which initialisation relies on.
class CrashLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CrashLog::setClock(&m_clock);
        // Writing an error record flushes the queue first, which is what empties it. This has to
        // come before init: done afterwards, it would create the log in the new root, and tests
        // that expect no file yet would fail.
        CrashLog::write(QStringLiteral("x"), {}, {}); // drops notes left by an earlier test
        QCoro::waitFor(CrashLog::init());
    }
    // The log keeps a plain pointer to the clock, which dies with the fixture, so it is taken back
    // here.
    void TearDown() override { CrashLog::setClock(nullptr); }

    QString logText() const { return readAll(CrashLog::path()); }

    test::TempAppRoot m_root;
    test::FakeClock m_clock;
};

// Two notes 300 ms apart must keep their own time stamps but share one memory figure.
TEST_F(CrashLogTest, NotesOfOneSecondAreAppendedTogetherWithOneMemoryValue)
{
    CrashLog::note(QStringLiteral("PLAYER eins"));
    m_clock.advanceMs(300);
    CrashLog::note(QStringLiteral("PLAYER zwei"));
    EXPECT_FALSE(QFile::exists(CrashLog::path())) << "notes wait for the flush";
    CrashLog::spuelen();

    const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The groups are time stamp, memory and text. Exactly three decimals are expected, because the
    // fake clock is moved in whole milliseconds.
    static const QRegularExpression form(
        QStringLiteral("^\\[(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\] MARKE (\\d+MB) \u00B7 (.*)$"));
    const auto first = form.match(lines[0]), second = form.match(lines[1]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    ASSERT_TRUE(second.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(first.captured(2), second.captured(2));
    EXPECT_NE(first.captured(1), second.captured(1));
    EXPECT_EQ(first.captured(3), QStringLiteral("PLAYER eins"));
    EXPECT_EQ(second.captured(3), QStringLiteral("PLAYER zwei"));
}

// A record goes to the file without an explicit flush. Notes still waiting have to be written
// before it, or the log would show the error ahead of the events that led to it.
TEST_F(CrashLogTest, ErrorRecordFlushesQueuedNotesFirstAndEndsWithSeparator)
{
    CrashLog::note(QStringLiteral("vorher"));
    CrashLog::write(QStringLiteral("Zone"), QStringLiteral("kaputt"), QStringLiteral("#0 a\n#1 b"));
    const QString text = logText();
    const qsizetype noteAt = text.indexOf(QStringLiteral("vorher"));
    const qsizetype errorAt = text.indexOf(QStringLiteral("] Zone: kaputt\n#0 a\n#1 b\n---\n"));
    // indexOf gives -1 when nothing is found, so this proves the note is there before the two
    // positions are compared.
    ASSERT_GE(noteAt, 0);
    ASSERT_GT(errorAt, noteAt);
    EXPECT_TRUE(text.endsWith(QStringLiteral("---\n")));
}

// Timers work only on threads with an event loop: a note from a plain thread must still be flushed, by a timer
// that the main thread arms.
TEST_F(CrashLogTest, NotesFromAPlainThreadReachTheFile)
{
    test::FakeScheduler scheduler;
    // Set before the thread starts, so that no note can arm a real timer.
    CrashLog::setScheduler(&scheduler);
    std::thread worker([] {
        for (int i = 0; i < 50; ++i)
            CrashLog::note(QStringLiteral("ARBEITER %1").arg(i));
    });
    worker.join();
    // The request to arm the timer reaches the main thread as an event. Without this call it would
    // still be waiting and the count would be 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(scheduler.pendingCount(), 1) << "one flush timer for all notes, armed on the main thread";
    // Moves the fake time far enough for the flush to fall due.
    scheduler.advanceMs(2000);
    // The scheduler is a local object, so the log must let go of it before the test ends.
    CrashLog::setScheduler(nullptr);

    const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 50);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("ARBEITER 0")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("ARBEITER 49")));
}

// A test follows the notes as they are queued, masked, on the thread that wrote them and before any flush; once it lets
// go, nothing more comes.
TEST_F(CrashLogTest, NotesCanBeFollowedAsTheyAreWritten)
{
    QStringList gehoert;
    QList<std::thread::id> threads;
    // The callback runs on the thread that writes the note and fills the two lists without a lock.
    // That works because the main thread waits in join while the worker writes.
    CrashLog::setMithoerer([&](const QString &text) {
        gehoert << text;
        threads << std::this_thread::get_id();
    });
    CrashLog::note(QStringLiteral("PLAYER oeffne http://tv.example.net:8080/live/kunde77/geheim99/1234.ts"));
    std::thread worker([] { CrashLog::note(QStringLiteral("ARBEITER")); });
    // Read before join: afterwards the thread object no longer stands for a thread and gives an
    // empty id.
    const std::thread::id arbeiter = worker.get_id();
    worker.join();
    // The callback refers to local variables, so it has to be removed before they go. The note
    // after it proves that it is no longer called.
    CrashLog::setMithoerer({});
    CrashLog::note(QStringLiteral("danach"));

    EXPECT_EQ(gehoert, (QStringList{QStringLiteral("PLAYER oeffne http://tv.example.net:8080/live/***/***/1234.ts"),
                                    QStringLiteral("ARBEITER")}));
    EXPECT_EQ(threads, (QList<std::thread::id>{std::this_thread::get_id(), arbeiter}));
    EXPECT_FALSE(QFile::exists(CrashLog::path())) << "before the flush";
}

// Sends the same address through each way into the file: a queued note, the message and the stack
// of an error record, and a line appended directly.
TEST_F(CrashLogTest, NotesErrorRecordsAndOtherWritersAreMasked)
{
    const QString address = QStringLiteral("http://tv.example.net:8080/live/kunde77/geheim99/1234.ts");
    CrashLog::note(QStringLiteral("PLAYER oeffne ") + address);
    CrashLog::write(QStringLiteral("Zone"),
                    QStringLiteral("Abbruch bei %1?username=kunde77&password=geheim99").arg(address),
                    QStringLiteral("#0 laden(%1)\n#1 main").arg(address));
    EXPECT_TRUE(CrashLog::appendLines(QStringLiteral("[2026-03-01T08:05:09.123] WACHHUND haengt bei ") + address));

    // No flush is needed, since the error record has already taken the queued note with it.
    const QString text = logText();
    EXPECT_FALSE(text.contains(QStringLiteral("kunde77")) || text.contains(QStringLiteral("geheim99")))
        << text.toStdString();
    // One hit each for the note, the message, the stack and the appended line. Host, port and last
    // path segment stay readable, so a log entry can still be traced to its channel.
    EXPECT_EQ(text.count(QStringLiteral("tv.example.net:8080/live/***/***/1234.ts")), 4) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("?username=***&password=***")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("WACHHUND haengt bei http://tv.example.net:8080/live/***/***/1234.ts\n")));
}

// A flush that passes the limit cuts the file while the watchdog keeps appending from its thread: the cut goes
// through a temporary file renamed under the lock, so every line stays whole and the file stays owner-only.
TEST_F(CrashLogTest, TrimDuringFlushesKeepsLinesWholeWhileAnotherThreadAppends)
{
    // Each filler line has 95 bytes, so the loop stops at 6316 lines or 600,020 bytes. The file is
    // written after SetUp has run init, so the trimming is left to the flushes below.
    QByteArray filler;
    while (filler.size() < 600000)
        filler += "[2026-03-01T08:00:00.000] FUELLER " + QByteArray(60, 'f') + '\n';
    writeFile(CrashLog::path(), filler);

    // No ASSERT may stand between this start and the join: it would leave the test early, and
    // destroying a thread that is still joinable ends the process.
    std::thread watchdog([] {
        for (int i = 0; i < 150; ++i)
            CrashLog::appendLines(QStringLiteral("[2026-03-01T08:05:09.123] WACHHUND %1").arg(i));
    });
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 500; ++i)
            CrashLog::note(QStringLiteral("ZEILE %1 %2").arg(round).arg(i));
        CrashLog::spuelen();
    }
    watchdog.join();
    // Appended after the join, so it is certain to be the last line and the check on the end of
    // the file doesn't depend on timing.
    ASSERT_TRUE(CrashLog::appendLines(QStringLiteral("[2026-03-01T08:05:10.000] WACHHUND ende")));

    const QString text = logText();
    EXPECT_LT(text.size(), 400000) << "cut back from more than 600,000";
    EXPECT_TRUE(text.contains(QStringLiteral("ZEILE 2 499\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("WACHHUND ende\n")));
    // Accepts the three kinds of line in full length only. Two writers mixed into one line, or a
    // line cut short, would match none of them.
    static const QRegularExpression whole(QStringLiteral(
        "^\\[[^\\]]+\\] (FUELLER f{60}|MARKE (\\d+MB|\\?) \u00B7 ZEILE \\d \\d+|WACHHUND (\\d+|ende))$"));
    QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 2);
    lines.removeFirst(); // the cut may leave part of a line at the start
    lines.removeLast();  // after the final line feed
    for (const QString &line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
    // The temporary file must be gone after the rename. The log is then a new file with
    // permissions of its own, which is why they are checked again.
    EXPECT_FALSE(QFile::exists(CrashLog::path() + QStringLiteral(".tmp")));
    EXPECT_FALSE(openToOthers(CrashLog::path()));
}

// Works without the fixture, because it has to change the permissions before init runs.
TEST(CrashLogFile, IsOwnerOnlyInAnOwnerOnlyFolder)
{
    test::TempAppRoot root;
    const QString folder = AppPaths::supportDir();
    const QString file = folder + QStringLiteral("/crash.log");
    EXPECT_FALSE(openToOthers(folder)) << "created owner-only";

    // Left open by an older version: closed at start.
    writeFile(file, "alt\n");
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    // Makes sure the loosened permissions really took effect; otherwise the checks after init
    // would prove nothing.
    ASSERT_TRUE(openToOthers(folder) && openToOthers(file));
    QCoro::waitFor(CrashLog::init());
    EXPECT_FALSE(openToOthers(folder));
    EXPECT_FALSE(openToOthers(file));

    // Made by the first note.
    QFile::remove(file);
    // No new init here: the path is still known, and the flush has to create the file itself,
    // closed to others from its first use.
    CrashLog::note(QStringLiteral("neu"));
    CrashLog::spuelen();
    // The permissions of a missing file would say nothing, so its existence is settled first.
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(openToOthers(file));
}

// Fifteen frames pass unchanged. Of forty, the first fifteen stay and the closing line gives the
// rest, 40 - 15 = 25.
TEST(CrashLogStack, KeepsAtMostFifteenFrames)
{
    auto frames = [](int n) {
        QStringList lines;
        for (int i = 0; i < n; ++i)
            lines << QStringLiteral("#%1 frame").arg(i);
        return lines.join(QLatin1Char('\n'));
    };
    EXPECT_EQ(CrashLog::kurzerStapel(frames(15)), frames(15));
    EXPECT_EQ(CrashLog::kurzerStapel(frames(40)),
              frames(15) + QStringLiteral("\n\u2026 25 weitere Rahmen (gekuerzt, siehe CrashLog._stapelRahmen)"));
    EXPECT_FALSE(CrashLog::aktuellerStapel().isEmpty());
}

TEST(CrashLogTime, MicrosecondsOnlyWhenNotZero)
{
    // Built from local date and time, so the expected text holds in any time zone. The function
    // takes microseconds, hence the factor of 1000.
    const qint64 base = QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9, 123)).toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(isoLocalTime(base), QStringLiteral("2026-03-01T08:05:09.123"));
    EXPECT_EQ(isoLocalTime(base + 456), QStringLiteral("2026-03-01T08:05:09.123456"));
    // The microseconds are padded to three digits: 7 becomes 007 and can't be mistaken for 700.
    EXPECT_EQ(isoLocalTime(base + 7), QStringLiteral("2026-03-01T08:05:09.123007"));
}

// A file of exactly 512,000 bytes is left alone, one of 600,000 is cut to 204,800. The z at the
// very end shows that the newest part is what remains.
TEST(CrashLogInit, TrimsOnlyFilesAboveTheLimit)
{
    struct Case
    {
        qsizetype size;
        qsizetype expected;
    };
    for (const Case c : {Case{600000, 204800}, Case{512000, 512000}}) {
        test::TempAppRoot root;
        QByteArray bytes(c.size, 'a');
        bytes[c.size - 1] = 'z';
        writeFile(root.supportFile(QStringLiteral("crash.log")), bytes);
        QCoro::waitFor(CrashLog::init());
        const QString text = readAll(CrashLog::path());
        EXPECT_EQ(text.size(), c.expected) << c.size;
        EXPECT_TRUE(text.endsWith(QLatin1Char('z')));
    }
}

// The B sits at index 70,000 of 100,000, so exactly 30,000 characters begin with it. A file of
// just that length comes back whole, and a missing file gives no value instead of an empty text.
TEST(CrashLogTail, GivesTheLastThirtyThousandCharacters)
{
    test::TempAppRoot root;
    QCoro::waitFor(CrashLog::init());
    EXPECT_FALSE(QCoro::waitFor(CrashLog::tail()).has_value()) << "no file yet";

    QByteArray text(100000, 'a');
    text.replace(70000, 1, "B");
    writeFile(CrashLog::path(), text);
    const auto tail = QCoro::waitFor(CrashLog::tail());
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(tail->size(), 30000);
    EXPECT_TRUE(tail->startsWith(QLatin1Char('B')));

    writeFile(CrashLog::path(), QByteArray(30000, 'c'));
    EXPECT_EQ(QCoro::waitFor(CrashLog::tail())->size(), 30000);
}

TEST(CrashLogQueue, NotesWaitUntilTheFileIsKnown)
{
    test::TempAppRoot root;
    // /proc/version is a file, so no folder can be made beneath it. Init still completes, but
    // leaves the path empty.
    AppPaths::setRoot(QStringLiteral("/proc/version/none")); // a folder that cannot be created
    QCoro::waitFor(CrashLog::init());
    ASSERT_TRUE(CrashLog::path().isEmpty());
    CrashLog::note(QStringLiteral("frueh"));
    // With no path known this flush must keep the note in the queue; dropping it would lose what
    // happened before the folder was ready.
    CrashLog::spuelen();

    AppPaths::setRoot(root.root());
    QCoro::waitFor(CrashLog::init());
    CrashLog::spuelen();
    EXPECT_TRUE(readAll(CrashLog::path()).contains(QStringLiteral("frueh")));
}

// A message about cancelling a channel that is already gone becomes a queued note, with its line
// break and indentation folded into one space and without the separator of an error record. It
// needs a flush to be seen.
TEST_F(CrashLogTest, EndOfAGoneNativeSubscriptionIsANoteNotAnError)
{
    CrashLog::toolkitFehler(QStringLiteral("MissingPluginException(No implementation found for method cancel on "
                                           "channel qvn/exo/events)\n   more"),
                            true);
    CrashLog::spuelen();
    const QString text = logText();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "KANAL schon weg beim Abbestellen (harmlos): MissingPluginException(No implementation found for method "
        "cancel on channel qvn/exo/events) more")));
    EXPECT_FALSE(text.contains(QStringLiteral("---")));

    // Any other message, as here, is a real error record under the name Qt and reaches the file at
    // once.
    CrashLog::toolkitFehler(QStringLiteral("QWidget: layout broken"), true);
    EXPECT_TRUE(logText().contains(QStringLiteral("] Qt: QWidget: layout broken\n")));
}

} // namespace
