/*
 * Exercises the asynchronous write, read and removal of one file with its backup, against real
 * files in a temporary app folder. Faults and delays come from subclasses of SafeFileCalls that
 * install themselves through Seam, act on the rename and otherwise pass the call on to the base
 * class. They register on construction and unregister on destruction, so their scope decides which
 * writes they touch. Tests wait for the returned tasks with QCoro::waitFor and then look at the
 * folder with plain QFile calls, so the result is judged independently of the code under test.
 */
#include "core/utils/safe_file.h"
#include "core/utils/seam.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

using namespace tolvek;

namespace {

// Records the renames and folder syncs of the writes in order, and makes the renames onto one file fail.
class WatchedCalls : public SafeFileCalls
{
public:
    // The seam holds a plain pointer to this object, so it must outlive the writes that run
    // through it; the tests wait for each such write before the scope closes.
    WatchedCalls() { Seam<SafeFileCalls>::install(this); }
    ~WatchedCalls() override { Seam<SafeFileCalls>::install(nullptr); }

    bool renameOver(const QString &from, const QString &to) override
    {
        const QString target = QFileInfo(to).fileName();
        // Only the part of the source name before the first dash is logged: data.json.tmp-Ab12Cd
        // becomes data.json.tmp, so the expected log does not depend on the suffix.
        log << QStringLiteral("rename %1 -> %2").arg(QFileInfo(from).fileName().section(u'-', 0, 0), target);
        // The comparison comes first, so a failing rename returns false without touching the disk
        // and leaves the temporary file for the writer to clear away.
        return target != failingTarget && SafeFileCalls::renameOver(from, to);
    }
    bool syncFolder(const QString &folder) override
    {
        log << QStringLiteral("sync %1").arg(QFileInfo(folder).fileName());
        return SafeFileCalls::syncFolder(folder);
    }

    QStringList log;
    QString failingTarget;
};

// Holds every write of files named `target` at its rename until released.
class HeldRename : public SafeFileCalls
{
public:
    explicit HeldRename(QString target) : m_target(std::move(target)) { Seam<SafeFileCalls>::install(this); }
    // The order matters: queued work can finish only once the gate is open, and the object may be
    // unregistered only once no queued write can still call into it. This also covers a test that
    // leaves early through a failed ASSERT.
    ~HeldRename() override
    {
        release();
        QCoro::waitFor(queuedFileWorkDone());
        Seam<SafeFileCalls>::install(nullptr);
    }

    // Blocks the thread that does the file work while the test goes on. Reaching the gate is
    // signalled before blocking, and the token taken from m_open is put back at once, so one
    // release opens the gate for each later rename too; without that the second write of the same
    // file would hang.
    bool renameOver(const QString &from, const QString &to) override
    {
        if (QFileInfo(to).fileName() == m_target) {
            m_reached.release();
            m_open.acquire();
            m_open.release();
        }
        return SafeFileCalls::renameOver(from, to);
    }
    // Gives false after 30 seconds, so a write that never reaches its rename fails the test
    // instead of hanging it.
    bool waitUntilHeld() { return m_reached.tryAcquire(1, 30'000); }
    void release()
    {
        // A test releases by hand and the destructor releases again; the flag makes the second
        // call do nothing.
        if (!m_released)
            m_open.release();
        m_released = true;
    }

private:
    QString m_target;
    QSemaphore m_reached, m_open;
    bool m_released = false;
};

// Every rename of a write throws, as when memory runs out in the middle of the work.
class ThrowingRename : public SafeFileCalls
{
public:
    ThrowingRename() { Seam<SafeFileCalls>::install(this); }
    ~ThrowingRename() override { Seam<SafeFileCalls>::install(nullptr); }
    bool renameOver(const QString &, const QString &) override { throw std::bad_alloc(); }
};

// Lets a test poll a read instead of blocking on it. The task starts when called, so the read is
// queued at once; the file name is taken by value because the coroutine outlives the call, while
// both pointers must stay valid until it ends. The flag is set after the result, so a true flag
// means that the result is there.
QCoro::Task<> readInto(QString file, SafeRead *into, bool *done)
{
    QCoro::Task<SafeRead> reading = readSafe(std::move(file), {});
    *into = co_await std::move(reading);
    *done = true;
}

// The same polling form for the end of all queued work; the flag must outlive the task.
QCoro::Task<> waitForAllInto(bool *done)
{
    co_await queuedFileWorkDone();
    *done = true;
}

class SafeFileTest : public ::testing::Test
{
protected:
    // The suffix is appended to the whole name, so ".bak" gives data.json.bak, the default backup,
    // and "-2" gives a separate file.
    QString path(const QString &suffix = {}) const { return m_root.supportFile(QStringLiteral("data.json")) + suffix; }

    // Writes directly, past the code under test, to set up a state on disk. A failed ASSERT here
    // leaves only this helper, not the calling test; the bytes are flushed when f is destroyed.
    static void put(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A missing or unreadable file gives the same empty array as an empty one, so a test that must
    // tell them apart also checks that the file exists.
    static QByteArray get(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads with a check that accepts only a JSON object: "[1]" parses but counts as invalid.
    SafeRead read() const
    {
        return QCoro::waitFor(
            readSafe(path(), [](const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).isObject(); }));
    }

    // Sorted by name, as QDir does by default, so the expected lists must be in that order. Hidden
    // files are left out.
    QStringList folderEntries() const { return QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files); }

    test::TempAppRoot m_root;
};

TEST_F(SafeFileTest, WritesMainAndBackupOwnerOnlyAndLeavesNoTemporaryFile)
{
    // The umlaut takes two bytes in UTF-8, so a wrong encoding would show in the comparison of
    // bytes.
    const QString text = QStringLiteral("{\"name\":\"\u00e4\"}");
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), text)));
    EXPECT_EQ(get(path()), text.toUtf8());
    EXPECT_EQ(get(path(QStringLiteral(".bak"))), text.toUtf8());
    EXPECT_EQ(folderEntries(), QStringList({"data.json", "data.json.bak"})) << "no temporary file is left";
    // In QFile's permission bits 0x0070 is the group and 0x0007 everybody else, so the mask is
    // zero only if neither may read, write or execute.
    for (const QString &file : {path(), path(QStringLiteral(".bak"))})
        EXPECT_EQ(QFile::permissions(file) & 0x0077, 0) << file.toStdString();

    // The first write created the file; this one has to replace an existing one.
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{}"))));
    EXPECT_EQ(get(path()), QByteArray("{}"));
}

// Each rename is made durable by syncing the folder before the save counts as done; the backup goes the same way.
TEST_F(SafeFileTest, EachRenameIsFollowedByASyncOfTheFolder)
{
    WatchedCalls calls;
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":1}"))));
    const QString folder = QFileInfo(path()).absoluteDir().dirName();
    // The main file is renamed and synced before the backup is touched, so a break between the two
    // leaves at least one of them whole.
    EXPECT_EQ(calls.log, QStringList({"rename data.json.tmp -> data.json", "sync " + folder,
                                      "rename data.json.bak.tmp -> data.json.bak", "sync " + folder}));
}

TEST_F(SafeFileTest, AFailedWriteIsReportedAndKeepsTheOldFiles)
{
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":1}"))));
    {
        SCOPED_TRACE("the rename fails");
        WatchedCalls calls;
        // The backup is written only after the main file has landed, so a failure here must leave
        // both files at the first text.
        calls.failingTarget = QStringLiteral("data.json");
        EXPECT_FALSE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":2}"))));
        EXPECT_EQ(get(path()), QByteArray("{\"a\":1}"));
        EXPECT_EQ(get(path(QStringLiteral(".bak"))), QByteArray("{\"a\":1}")) << "no backup of a failed save";
        EXPECT_EQ(folderEntries(), QStringList({"data.json", "data.json.bak"}));
    }
    {
        SCOPED_TRACE("only the backup's rename fails");
        WatchedCalls calls;
        // The save counts as done once the main file is in place. The backup still holds 1, not 2,
        // because the write of 2 never landed anywhere.
        calls.failingTarget = QStringLiteral("data.json.bak");
        EXPECT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":3}"))));
        EXPECT_EQ(get(path()), QByteArray("{\"a\":3}"));
        EXPECT_EQ(get(path(QStringLiteral(".bak"))), QByteArray("{\"a\":1}")) << "the old backup stays whole";
        EXPECT_EQ(folderEntries(), QStringList({"data.json", "data.json.bak"}));
    }
    // The folder "gone" was never created, and the write does not create it.
    const QString missing = m_root.supportFile(QStringLiteral("gone/data.json"));
    EXPECT_FALSE(QCoro::waitFor(writeSafe(missing, QStringLiteral("{}")))) << "no temporary file can be made";
}

// File work that throws (out of memory) answers as failed work, and the work on the file goes on: a write is not
// done, a read that could not finish cannot tell what the file holds, so its callers must not write over it.
TEST_F(SafeFileTest, FileWorkThatThrowsAnswersAsFailedAndTheFileStaysUsable)
{
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":1}"))));
    {
        // The scope ends before the last write, which needs working renames to show that the queue
        // for this file survived the exceptions.
        ThrowingRename throwing;
        EXPECT_FALSE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":2}"))));
        EXPECT_EQ(get(path()), QByteArray("{\"a\":1}"));
        // With the main file gone and a good backup left, the read has to repair, and that repair
        // goes through the throwing rename.
        QFile::remove(path());
        const SafeRead repairing = read(); // the repair from the backup throws
        // Answering "fresh" here would invite the caller to start anew and write over a backup
        // that is still good.
        EXPECT_TRUE(repairing.damaged);
        EXPECT_FALSE(repairing.fresh);
        EXPECT_FALSE(repairing.content);
    }
    EXPECT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":3}"))));
    EXPECT_EQ(get(path()), QByteArray("{\"a\":3}"));
}

// Two writers of one file (a second copy of the program, say) while a third reads: every read finds the one or
// the other whole text, never a torn, empty or missing file.
TEST_F(SafeFileTest, TwoWritersAtOnceNeverTearEmptyOrRemoveTheFile)
{
    // The texts differ in length, 12 bytes against more than 3000, so a cut or mixed file equals
    // neither of them.
    const QByteArray texts[] = {"{\"writer\":1}", "{\"writer\":2,\"pad\":\"" + QByteArray(3000, 'x') + "\"}"};
    // The file must exist before the reader starts, or its first reads could find nothing and
    // count as bad.
    ASSERT_TRUE(writeSafeBlocking(path(), texts[0]));
    std::atomic<int> running = 2;
    std::atomic<int> failedWrites = 0;
    // Captures the locals by reference, so both threads must be joined before the test returns.
    // The count goes down only after a thread's last write, which keeps the reader going until
    // both are through.
    const auto writer = [&](const QByteArray &text) {
        for (int i = 0; i < 150; ++i)
            if (!writeSafeBlocking(path(), text))
                ++failedWrites;
        --running;
    };
    std::thread one(writer, texts[0]), two(writer, texts[1]);
    int reads = 0, bad = 0;
    QByteArray sample;
    // The second condition forces at least one read even if both writers finish before the loop
    // begins.
    while (running > 0 || reads == 0) {
        const QByteArray seen = get(path());
        ++reads;
        if (seen != texts[0] && seen != texts[1]) {
            ++bad;
            sample = seen.left(40);
        }
    }
    one.join();
    two.join();
    EXPECT_EQ(bad, 0) << "of " << reads << " reads, e.g. \"" << sample.toStdString() << '"';
    EXPECT_EQ(failedWrites, 0);
    // Main file and backup are checked apart, since the last writer of the one need not be the
    // last writer of the other.
    for (const QString &file : {path(), path(QStringLiteral(".bak"))})
        EXPECT_TRUE(get(file) == texts[0] || get(file) == texts[1]) << file.toStdString();
    EXPECT_EQ(folderEntries(), QStringList({"data.json", "data.json.bak"}));
}

TEST_F(SafeFileTest, LeftoverTemporaryFilesAreRemovedAtStartAndOthersKept)
{
    // These end in ".tmp-" and six characters; "notes.tmp-1" below has only one after the dash and
    // must stay.
    const QStringList leftovers = {"data.json.tmp-Ab12Cd", "data.json.bak.tmp-000000", ".hidden.tmp-zzzzzz"};
    const QStringList kept = {"data.json", "notes.tmp-1", "crash.log", "plakat.teil"};
    for (const QString &name : leftovers + kept)
        put(m_root.supportFile(name), "{}");
    removeLeftoverTemporaries(QFileInfo(path()).absolutePath());
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":1}"))));
    // The write after the cleanup replaces data.json and adds its backup, which is the one name
    // that was not put there before.
    QStringList expected = kept + QStringList{"data.json.bak"};
    expected.sort();
    // Without QDir::Hidden the leftover whose name starts with a dot would not be listed on Unix,
    // and its survival would go unnoticed.
    QStringList found = QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found, expected);
}

TEST_F(SafeFileTest, ReadsWhatIsThereAndTellsFreshFromDamaged)
{
    struct Case
    {
        const char *name;
        // No value means that the file is absent, unlike a blank file: only the absence of both
        // files is fresh, while blank, invalid or wrongly encoded bytes are damage.
        std::optional<QByteArray> main, backup;
        bool fresh, damaged;
        std::optional<QByteArray> content;
    };
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, true, false, std::nullopt},
        {"good main", QByteArray("{\"a\":1}"), QByteArray("{\"a\":0}"), false, false, QByteArray("{\"a\":1}")},
        {"blank main", QByteArray(" \n\t "), std::nullopt, false, true, std::nullopt},
        {"invalid main and backup", QByteArray("[1]"), QByteArray("{"), false, true, std::nullopt},
        {"main not UTF-8", QByteArray("{\"a\":\"\xff\"}"), std::nullopt, false, true, std::nullopt},
        {"only a damaged backup", std::nullopt, QByteArray("x"), false, true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed first, because a case would otherwise see the files of the one
        // before.
        QFile::remove(path());
        QFile::remove(path(QStringLiteral(".bak")));
        if (c.main)
            put(path(), *c.main);
        if (c.backup)
            put(path(QStringLiteral(".bak")), *c.backup);
        const SafeRead r = read();
        EXPECT_EQ(r.fresh, c.fresh);
        EXPECT_EQ(r.damaged, c.damaged);
        EXPECT_EQ(r.content.has_value(), c.content.has_value());
        // A difference in presence is already reported above; this guard only keeps the comparison
        // from reading an empty optional.
        if (r.content && c.content) {
            EXPECT_EQ(r.content->toUtf8(), *c.content);
        }
    }
}

TEST_F(SafeFileTest, ADeletedOrDamagedMainFileIsRestoredFromTheBackup)
{
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "damaged");
        put(path(QStringLiteral(".bak")), "{\"gut\":true}");
        if (deleted)
            QFile::remove(path());
        else
            put(path(), "{\"gut\":");
        const SafeRead r = read();
        ASSERT_TRUE(r.content);
        EXPECT_EQ(*r.content, QStringLiteral("{\"gut\":true}"));
        // The repair must reach the disk, not just the returned text.
        EXPECT_EQ(get(path()), QByteArray("{\"gut\":true}"));
    }
}

// Many files at once: each file's writes land in call order, and each read comes after its file's writes.
TEST_F(SafeFileTest, WritesStartedTogetherLandInCallOrderAndAReadComesAfterThem)
{
    const QStringList files = {path(),
                               path(QStringLiteral("-2")),
                               path(QStringLiteral("-3")),
                               path(QStringLiteral("-4")),
                               path(QStringLiteral("-5")),
                               path(QStringLiteral("-6"))};
    // The tasks are kept and not awaited yet, so all 120 writes, 20 for each of 6 files, are
    // started before the first read is asked for.
    std::vector<QCoro::Task<bool>> writes;
    for (int i = 0; i < 20; ++i)
        for (const QString &file : files)
            writes.push_back(writeSafe(file, QStringLiteral("{\"n\":%1}").arg(i)));
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // Queued behind its file's 20 writes, so it must see the last number, 19, though no write
        // has been awaited.
        const SafeRead r = QCoro::waitFor(readSafe(file, {}));
        ASSERT_TRUE(r.content);
        EXPECT_EQ(*r.content, QStringLiteral("{\"n\":19}"));
    }
    for (QCoro::Task<bool> &write : writes)
        EXPECT_TRUE(QCoro::waitFor(write));
    for (const QString &file : files) {
        EXPECT_EQ(get(file), QByteArray("{\"n\":19}"));
        EXPECT_EQ(get(file + QStringLiteral(".bak")), QByteArray("{\"n\":19}"));
    }
}

// A write held at its rename holds up the later work on its own file and the wait for all queued work, but not the
// reads and writes of other files; a caller that stops waiting does not stop its write.
TEST_F(SafeFileTest, AHeldWriteHoldsUpOnlyItsOwnFile)
{
    const QString other = m_root.supportFile(QStringLiteral("other.json"));
    put(other, "{\"b\":1}");
    HeldRename held(QStringLiteral("data.json"));
    QCoro::Task<bool> slow = writeSafe(path(), QStringLiteral("{\"a\":1}"));
    // From here on the write is known to hold its file; without this wait the checks below could
    // run before it got that far.
    ASSERT_TRUE(held.waitUntilHeld());

    SafeRead otherSeen;
    bool otherDone = false;
    QCoro::Task<> readingOther = readInto(other, &otherSeen, &otherDone);
    // Polls while running the event loop, so a read that is wrongly held fails after 30 seconds; a
    // plain waitFor would hang, as the gate opens only further down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherDone; }, 30'000)) << "another file's read waits for the held write";
    EXPECT_EQ(otherSeen.content, QStringLiteral("{\"b\":1}"));
    EXPECT_TRUE(QCoro::waitFor(writeSafe(other, QStringLiteral("{\"b\":2}"))));
    EXPECT_EQ(get(other), QByteArray("{\"b\":2}"));

    SafeRead seen;
    bool readDone = false, allDone = false;
    // The queue of the held file is now the write of 1, this read and then the write of 2 below,
    // which is why the read must see 1.
    QCoro::Task<> reading = readInto(path(), &seen, &readDone);
    QCoro::Task<> waiting = waitForAllInto(&allDone);
    {
        // The task is destroyed at the closing brace while its write is still queued.
        QCoro::Task<bool> dropped = writeSafe(path(), QStringLiteral("{\"a\":2}"));
    }
    // A whole write of the other file gives the event loop time to finish the read or the wait
    // wrongly, so the two checks after it mean something.
    EXPECT_TRUE(QCoro::waitFor(writeSafe(other, QStringLiteral("{\"b\":3}"))));
    EXPECT_FALSE(readDone);
    EXPECT_FALSE(allDone);

    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return readDone && allDone; }, 30'000));
    EXPECT_EQ(seen.content, QStringLiteral("{\"a\":1}")) << "the read sees the write queued before it";
    EXPECT_TRUE(QCoro::waitFor(slow));
    // The dropped write has no task left to wait for, and the earlier wait began before it was
    // queued.
    QCoro::waitFor(queuedFileWorkDone());
    EXPECT_EQ(get(path()), QByteArray("{\"a\":2}")) << "the write nobody waited for landed last";
}

TEST_F(SafeFileTest, ABackupOfItsOwnNameOrNoneIsWrittenAndRead)
{
    // A third argument replaces the default backup name, so no .bak file may appear beside it.
    const QString named = m_root.supportFile(QStringLiteral("data.copy.json"));
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":1}"), named)));
    EXPECT_EQ(get(named), QByteArray("{\"a\":1}"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral(".bak"))));

    put(path(), "{");
    // Without a check the single brace is accepted as it stands. The next read demands more than
    // one character, rejects it and falls back to the named backup.
    const SafeRead restored = QCoro::waitFor(readSafe(path(), {}, named));
    ASSERT_TRUE(restored.content);
    EXPECT_EQ(*restored.content, QStringLiteral("{"));
    EXPECT_EQ(QCoro::waitFor(readSafe(
                                 path(), [](const QString &t) { return t.size() > 1; }, named))
                  .content,
              QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(get(path()), QByteArray("{\"a\":1}")) << "repaired from the named backup";

    QFile::remove(named);
    // A null name means no backup at all, neither the default nor the earlier named one.
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{}"), QString())));
    EXPECT_FALSE(QFile::exists(named));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral(".bak"))));
    QFile::remove(path());
    EXPECT_TRUE(QCoro::waitFor(readSafe(path(), {}, QString())).fresh);
}

TEST_F(SafeFileTest, ARemovalComesAfterTheWritesQueuedBeforeIt)
{
    QCoro::Task<bool> write = writeSafe(path(), QStringLiteral("{}"), QString());
    // The removal is awaited before the write, so the order can only come from the queue. The
    // write still answers true, as it had landed before the file went.
    EXPECT_TRUE(QCoro::waitFor(removeSafe(path())));
    EXPECT_TRUE(QCoro::waitFor(std::move(write)));
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(QCoro::waitFor(removeSafe(path()))) << "a missing file counts as removed";
}

} // namespace
