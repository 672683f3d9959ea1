#include "player/sprach_wiedergabe.h"

#include "core/utils/app_paths.h"
#include "support/fake_player_controller.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

SprachAnhang m4a()
{
    return {QStringLiteral("audio/mp4"), 3,
            QByteArray("\0\0\0\x20"
                       "ftypM4A rest",
                       16)};
}

class SprachWiedergabeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wiedergabe().setPlayerFabrik([this] {
            auto player = std::make_unique<test::FakePlayerController>(false);
            player->calls = m_calls;
            m_player = player.get();
            ++m_gemacht;
            return player;
        });
    }
    void TearDown() override { wiedergabe().setPlayerFabrik(nullptr); }

    static SprachWiedergabe &wiedergabe() { return SprachWiedergabe::instance(); }
    void spielen(qint64 id, SprachAnhang anhang = m4a()) { QCoro::waitFor(wiedergabe().spielen(id, anhang)); }
    std::optional<qint64> spielendeId() { return wiedergabe().spielendeId().value(); }
    QString ordner() const { return QDir(AppPaths::tempDir()).filePath(QStringLiteral("sprache")); }
    /// The file the last open was given.
    QString datei() const
    {
        const QStringList offen = m_calls->filter(QStringLiteral("open "));
        return offen.isEmpty() ? QString() : offen.last().mid(5);
    }

    test::TempAppRoot m_root;
    test::LogNotes m_notes;
    std::shared_ptr<QStringList> m_calls = std::make_shared<QStringList>();
    test::FakePlayerController *m_player = nullptr;
    int m_gemacht = 0;
};

TEST_F(SprachWiedergabeTest, PlaysFromAPrivateFileAndDeletesItAtTheEnd)
{
    QFile fremd(QDir(AppPaths::tempDir()).filePath(QStringLiteral("sprache/sprache_1.m4a")));
    spielen(7);
    ASSERT_EQ(m_calls->mid(0, 2), (QStringList{QStringLiteral("init"), QStringLiteral("open ") + datei()}));
    EXPECT_EQ(spielendeId(), 7);
    const QFileInfo info(datei());
    EXPECT_EQ(info.absolutePath(), ordner());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("sprache_")) && info.fileName().endsWith(".m4a"));
    EXPECT_EQ(int(info.permissions() & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(int(QFileInfo(ordner()).permissions() & 0x7077),
              int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QFile gespielt(datei());
    ASSERT_TRUE(gespielt.open(QIODevice::ReadOnly));
    EXPECT_EQ(gespielt.readAll(), m4a().audio);
    ASSERT_TRUE(fremd.open(QIODevice::WriteOnly));
    fremd.close();

    m_player->sendCompleted();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spielendeId(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(info.filePath()); }, 5000));
    EXPECT_EQ(m_calls->last(), QStringLiteral("stop"));
    EXPECT_TRUE(fremd.exists()) << "only the played file is deleted";

    spielen(8);
    EXPECT_EQ(m_gemacht, 1) << "one player for the whole process";
}

TEST_F(SprachWiedergabeTest, PlayOnThePlayingMessageStopsAndOnAnotherSwitches)
{
    spielen(1);
    const QString erste = datei();
    spielen(2);
    EXPECT_EQ(spielendeId(), 2);
    EXPECT_FALSE(QFile::exists(erste));
    EXPECT_NE(datei(), erste);
    const QString zweite = datei();

    spielen(2);
    EXPECT_FALSE(spielendeId());
    EXPECT_FALSE(QFile::exists(zweite));
    EXPECT_EQ(m_calls->filter(QStringLiteral("open ")).size(), 2);
}

TEST_F(SprachWiedergabeTest, AFailureIsLoggedAndLeavesNothingPlaying)
{
    spielen(1);
    const QString datei1 = datei();
    m_player->sendError(QStringLiteral("Datei unlesbar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spielendeId() && !QFile::exists(datei1); }, 5000));
    EXPECT_TRUE(m_notes.lines().contains(QStringLiteral("SPRACHE Wiedergabe fehlgeschlagen: Datei unlesbar")));

    m_player->fehler.insert(QStringLiteral("open"), QStringLiteral("kaputt"));
    spielen(2);
    EXPECT_FALSE(spielendeId());
    EXPECT_FALSE(QFile::exists(datei()));
    EXPECT_TRUE(m_notes.lines().contains(QStringLiteral("SPRACHE Wiedergabe fehlgeschlagen: kaputt")));
}

TEST_F(SprachWiedergabeTest, AudioThatIsNotWhatItsTypeSaysIsNotPlayed)
{
    spielen(1, {QStringLiteral("audio/mp4"), 3, "#EXTM3U\nfile:///etc/passwd\n"});
    EXPECT_FALSE(spielendeId());
    EXPECT_TRUE(m_calls->filter(QStringLiteral("open ")).isEmpty());
    EXPECT_TRUE(QDir(ordner()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(
        m_notes.lines().contains(QStringLiteral("SPRACHE Wiedergabe fehlgeschlagen: Inhalt passt nicht zu audio/mp4")));
}

TEST_F(SprachWiedergabeTest, AFolderThatIsALinkIsNotWrittenTo)
{
    QDir(m_root.root()).mkpath(QStringLiteral("anderswo"));
    QDir().mkpath(AppPaths::tempDir());
    ASSERT_TRUE(QFile::link(QDir(m_root.root()).filePath(QStringLiteral("anderswo")), ordner()));
    spielen(1);
    EXPECT_FALSE(spielendeId());
    EXPECT_TRUE(QDir(QDir(m_root.root()).filePath(QStringLiteral("anderswo"))).isEmpty());
    EXPECT_TRUE(m_notes.lines().contains(QStringLiteral("SPRACHE Wiedergabe fehlgeschlagen: kein privater Ordner")));
}

} // namespace
