#include "features/shared/hdr_zeichen.h"
#include "support/fake_player_controller.h"
#include "support/fake_scheduler.h"

#include <QPropertyAnimation>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

const BildFormat kSdr{QStringLiteral("video/hevc"), false, std::nullopt};
const BildFormat kPq{QStringLiteral("video/hevc"), true, QStringLiteral("PQ")};

class HdrZeichenTest : public ::testing::Test
{
protected:
    qsizetype abfragen() const { return player.calls->count(QStringLiteral("bildFormat")); }

    FakePlayerController player;
    FakeScheduler zeit;
};

TEST_F(HdrZeichenTest, AnSdrPictureIsAskedElevenTimesOverSixteenAndAHalfSeconds)
{
    HdrZeichenState zustand(player, zeit);
    player.bildFormatAntwort = kSdr;
    player.sendPlaying(true);
    zeit.advanceMs(1499);
    EXPECT_EQ(abfragen(), 0);
    zeit.advanceMs(1);
    EXPECT_EQ(abfragen(), 1);
    zeit.advanceMs(15000);
    EXPECT_EQ(abfragen(), 11) << "the last query 16.5 s after playback began";
    zeit.advanceMs(60000);
    EXPECT_EQ(abfragen(), 11);
    EXPECT_FALSE(zustand.sichtbar());
    EXPECT_EQ(zeit.pendingCount(), 0);
}

TEST_F(HdrZeichenTest, HdrFoundAtTheThirdTickShowsTheLabelForEightSeconds)
{
    HdrZeichenState zustand(player, zeit);
    QList<bool> wechsel;
    QObject::connect(&zustand, &HdrZeichenState::sichtbarChanged, [&](bool s) { wechsel << s; });
    player.sendPlaying(true); // no format known yet
    zeit.advanceMs(3000);
    player.bildFormatAntwort = kPq;
    zeit.advanceMs(1499);
    EXPECT_FALSE(zustand.sichtbar());
    zeit.advanceMs(1);
    EXPECT_TRUE(zustand.sichtbar()) << "4.5 s after playback began";
    EXPECT_EQ(abfragen(), 3);
    zeit.advanceMs(7999);
    EXPECT_TRUE(zustand.sichtbar());
    zeit.advanceMs(1);
    EXPECT_FALSE(zustand.sichtbar());
    EXPECT_EQ(abfragen(), 3) << "HDR ends the round";
    EXPECT_EQ(wechsel, (QList<bool>{true, false}));
}

TEST_F(HdrZeichenTest, PauseAndResumeStartANewRoundFromZero)
{
    HdrZeichenState zustand(player, zeit);
    player.bildFormatAntwort = kSdr;
    player.sendPlaying(true);
    zeit.advanceMs(9000); // six queries
    player.sendPlaying(false);
    zeit.advanceMs(500);
    player.sendPlaying(true);
    zeit.advanceMs(1000);
    EXPECT_EQ(abfragen(), 6) << "the old round's tick is gone";
    zeit.advanceMs(16500);
    EXPECT_EQ(abfragen(), 6 + 11);
    zeit.advanceMs(16500);
    EXPECT_EQ(abfragen(), 17);

    // A format that turns HDR in a later round shows the label.
    player.bildFormatAntwort = kPq;
    player.sendPlaying(true);
    zeit.advanceMs(1500);
    EXPECT_TRUE(zustand.sichtbar());
}

TEST_F(HdrZeichenTest, AnAnswerAfterTheLayerIsGoneDoesNothing)
{
    QWidget video;
    auto *zeichen = new HdrZeichen(player, &video, zeit);
    player.halten(QStringLiteral("bildFormat"));
    player.sendPlaying(true);
    zeit.advanceMs(1500);
    ASSERT_EQ(abfragen(), 1);
    delete zeichen;
    player.bildFormatAntwort = kPq;
    player.freigeben(QStringLiteral("bildFormat"));
    zeit.advanceMs(60000);
    EXPECT_EQ(abfragen(), 1);
    EXPECT_EQ(zeit.pendingCount(), 0);
}

TEST_F(HdrZeichenTest, TheLabelFadesInAndOutOverTheVideoWithoutTouchingIt)
{
    QWidget video;
    video.resize(1280, 720);
    video.show();
    auto *zeichen = new HdrZeichen(player, &video, zeit);
    EXPECT_EQ(zeichen->geometry(), video.rect());
    EXPECT_TRUE(zeichen->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(zeichen->etikett()->pos(), QPoint(20, 20));
    EXPECT_EQ(video.graphicsEffect(), nullptr);
    EXPECT_EQ(zeichen->graphicsEffect(), nullptr);
    EXPECT_DOUBLE_EQ(zeichen->deckkraft(), 0);

    auto *blende = zeichen->findChild<QPropertyAnimation *>();
    ASSERT_NE(blende, nullptr);
    player.bildFormatAntwort = kPq;
    player.sendPlaying(true);
    zeit.advanceMs(1500);
    EXPECT_EQ(blende->duration(), 600);
    EXPECT_EQ(blende->endValue().toDouble(), 1.0);
    blende->setCurrentTime(600);
    EXPECT_DOUBLE_EQ(zeichen->deckkraft(), 1);
    zeit.advanceMs(8000);
    EXPECT_EQ(blende->endValue().toDouble(), 0.0);
    blende->setCurrentTime(600);
    EXPECT_DOUBLE_EQ(zeichen->deckkraft(), 0);

    video.resize(800, 450);
    EXPECT_EQ(zeichen->geometry(), video.rect()) << "the layer follows the video";
}

} // namespace
