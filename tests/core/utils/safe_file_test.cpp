#include "core/utils/safe_file.h"
#include "core/utils/seam.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tolvek;

namespace {

// Records the renames and folder syncs of the writes in order, and makes the renames onto one file fail.
class WatchedCalls : public SafeFileCalls
{
public:
    WatchedCalls() { Seam<SafeFileCalls>::install(this); }
    ~WatchedCalls() override { Seam<SafeFileCalls>::install(nullptr); }

    bool renameOver(const QString &from, const QString &to) override
    {
        const QString target = QFileInfo(to).fileName();
        log << QStringLiteral("rename %1 -> %2").arg(QFileInfo(from).fileName().section(u'-', 0, 0), target);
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

class SafeFileTest : public ::testing::Test
{
protected:
    QString path(const QString &suffix = {}) const { return m_root.supportFile(QStringLiteral("data.json")) + suffix; }

    static void put(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray get(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    SafeRead read() const
    {
        return QCoro::waitFor(
            readSafe(path(), [](const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).isObject(); }));
    }

    QStringList folderEntries() const { return QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files); }

    test::TempAppRoot m_root;
};

TEST_F(SafeFileTest, WritesMainAndBackupOwnerOnlyAndLeavesNoTemporaryFile)
{
    const QString text = QStringLiteral("{\"name\":\"\u00e4\"}");
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), text)));
    EXPECT_EQ(get(path()), text.toUtf8());
    EXPECT_EQ(get(path(QStringLiteral(".bak"))), text.toUtf8());
    EXPECT_EQ(folderEntries(), QStringList({"data.json", "data.json.bak"})) << "no temporary file is left";
    for (const QString &file : {path(), path(QStringLiteral(".bak"))})
        EXPECT_EQ(QFile::permissions(file) & 0x0077, 0) << file.toStdString();

    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{}"))));
    EXPECT_EQ(get(path()), QByteArray("{}"));
}

// Each rename is made durable by syncing the folder before the save counts as done; the backup goes the same way.
TEST_F(SafeFileTest, EachRenameIsFollowedByASyncOfTheFolder)
{
    WatchedCalls calls;
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":1}"))));
    const QString folder = QFileInfo(path()).absoluteDir().dirName();
    EXPECT_EQ(calls.log, QStringList({"rename data.json.tmp -> data.json", "sync " + folder,
                                      "rename data.json.bak.tmp -> data.json.bak", "sync " + folder}));
}

TEST_F(SafeFileTest, AFailedWriteIsReportedAndKeepsTheOldFiles)
{
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":1}"))));
    {
        SCOPED_TRACE("the rename fails");
        WatchedCalls calls;
        calls.failingTarget = QStringLiteral("data.json");
        EXPECT_FALSE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":2}"))));
        EXPECT_EQ(get(path()), QByteArray("{\"a\":1}"));
        EXPECT_EQ(get(path(QStringLiteral(".bak"))), QByteArray("{\"a\":1}")) << "no backup of a failed save";
        EXPECT_EQ(folderEntries(), QStringList({"data.json", "data.json.bak"}));
    }
    {
        SCOPED_TRACE("only the backup's rename fails");
        WatchedCalls calls;
        calls.failingTarget = QStringLiteral("data.json.bak");
        EXPECT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":3}"))));
        EXPECT_EQ(get(path()), QByteArray("{\"a\":3}"));
        EXPECT_EQ(get(path(QStringLiteral(".bak"))), QByteArray("{\"a\":1}")) << "the old backup stays whole";
        EXPECT_EQ(folderEntries(), QStringList({"data.json", "data.json.bak"}));
    }
    const QString missing = m_root.supportFile(QStringLiteral("gone/data.json"));
    EXPECT_FALSE(QCoro::waitFor(writeSafe(missing, QStringLiteral("{}")))) << "no temporary file can be made";
}

// Two writers of one file (a second copy of the program, say) while a third reads: every read finds the one or
// the other whole text, never a torn, empty or missing file.
TEST_F(SafeFileTest, TwoWritersAtOnceNeverTearEmptyOrRemoveTheFile)
{
    const QByteArray texts[] = {"{\"writer\":1}", "{\"writer\":2,\"pad\":\"" + QByteArray(3000, 'x') + "\"}"};
    ASSERT_TRUE(writeSafeBlocking(path(), texts[0]));
    std::atomic<int> running = 2;
    std::atomic<int> failedWrites = 0;
    const auto writer = [&](const QByteArray &text) {
        for (int i = 0; i < 150; ++i)
            if (!writeSafeBlocking(path(), text))
                ++failedWrites;
        --running;
    };
    std::thread one(writer, texts[0]), two(writer, texts[1]);
    int reads = 0, bad = 0;
    QByteArray sample;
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
    for (const QString &file : {path(), path(QStringLiteral(".bak"))})
        EXPECT_TRUE(get(file) == texts[0] || get(file) == texts[1]) << file.toStdString();
    EXPECT_EQ(folderEntries(), QStringList({"data.json", "data.json.bak"}));
}

TEST_F(SafeFileTest, LeftoverTemporaryFilesAreRemovedAtStartAndOthersKept)
{
    const QStringList leftovers = {"data.json.tmp-Ab12Cd", "data.json.bak.tmp-000000", ".hidden.tmp-zzzzzz"};
    const QStringList kept = {"data.json", "notes.tmp-1", "crash.log", "plakat.teil"};
    for (const QString &name : leftovers + kept)
        put(m_root.supportFile(name), "{}");
    removeLeftoverTemporaries(QFileInfo(path()).absolutePath());
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":1}"))));
    QStringList expected = kept + QStringList{"data.json.bak"};
    expected.sort();
    QStringList found = QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found, expected);
}

TEST_F(SafeFileTest, ReadsWhatIsThereAndTellsFreshFromDamaged)
{
    struct Case
    {
        const char *name;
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
        EXPECT_EQ(get(path()), QByteArray("{\"gut\":true}"));
    }
}

TEST_F(SafeFileTest, WritesStartedTogetherLandInCallOrderAndAReadComesAfterThem)
{
    std::vector<QCoro::Task<bool>> writes;
    for (int i = 0; i < 20; ++i)
        writes.push_back(writeSafe(path(), QStringLiteral("{\"n\":%1}").arg(i)));
    const SafeRead r = read();
    ASSERT_TRUE(r.content);
    EXPECT_EQ(*r.content, QStringLiteral("{\"n\":19}"));
    for (QCoro::Task<bool> &write : writes)
        EXPECT_TRUE(QCoro::waitFor(write));
    EXPECT_EQ(get(path()), QByteArray("{\"n\":19}"));
    EXPECT_EQ(get(path(QStringLiteral(".bak"))), QByteArray("{\"n\":19}"));
}

TEST_F(SafeFileTest, ABackupOfItsOwnNameOrNoneIsWrittenAndRead)
{
    const QString named = m_root.supportFile(QStringLiteral("data.copy.json"));
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":1}"), named)));
    EXPECT_EQ(get(named), QByteArray("{\"a\":1}"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral(".bak"))));

    put(path(), "{");
    const SafeRead restored = QCoro::waitFor(readSafe(path(), {}, named));
    ASSERT_TRUE(restored.content);
    EXPECT_EQ(*restored.content, QStringLiteral("{"));
    EXPECT_EQ(QCoro::waitFor(readSafe(
                                 path(), [](const QString &t) { return t.size() > 1; }, named))
                  .content,
              QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(get(path()), QByteArray("{\"a\":1}")) << "repaired from the named backup";

    QFile::remove(named);
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{}"), QString())));
    EXPECT_FALSE(QFile::exists(named));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral(".bak"))));
    QFile::remove(path());
    EXPECT_TRUE(QCoro::waitFor(readSafe(path(), {}, QString())).fresh);
}

TEST_F(SafeFileTest, ARemovalComesAfterTheWritesQueuedBeforeIt)
{
    QCoro::Task<bool> write = writeSafe(path(), QStringLiteral("{}"), QString());
    EXPECT_TRUE(QCoro::waitFor(removeSafe(path())));
    EXPECT_TRUE(QCoro::waitFor(std::move(write)));
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_TRUE(QCoro::waitFor(removeSafe(path()))) << "a missing file counts as removed";
}

} // namespace
