#include "core/utils/safe_file.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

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

    test::TempAppRoot m_root;
};

TEST_F(SafeFileTest, WritesMainAndBackupOwnerOnlyAndLeavesNoTemporaryFile)
{
    const QString text = QStringLiteral("{\"name\":\"\u00e4\"}");
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), text)));
    EXPECT_EQ(get(path()), text.toUtf8());
    EXPECT_EQ(get(path(QStringLiteral(".bak"))), text.toUtf8());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral(".tmp"))));
    for (const QString &file : {path(), path(QStringLiteral(".bak"))})
        EXPECT_EQ(QFile::permissions(file) & 0x0077, 0) << file.toStdString();

    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{}"))));
    EXPECT_EQ(get(path()), QByteArray("{}"));
}

TEST_F(SafeFileTest, AFailedWriteIsReportedAndKeepsTheOldContent)
{
    ASSERT_TRUE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":1}"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral(".tmp")))); // the temporary file cannot be created
    EXPECT_FALSE(QCoro::waitFor(writeSafe(path(), QStringLiteral("{\"a\":2}"))));
    EXPECT_EQ(get(path()), QByteArray("{\"a\":1}"));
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
