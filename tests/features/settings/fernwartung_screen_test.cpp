#include "core/config/app_settings.h"
#include "core/support/remote_service.h"
#include "features/settings/fernwartung_screen.h"
#include "features/shared/lade_ring.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

/// Remote help as the page sees it: the test sets the code and the session, and counts what the page asks for.
class ZaehlendeFernhilfe final : public RemoteService
{
public:
    void startCodeRotation() override { ++starts; }
    void stopCodeRotation() override
    {
        ++stops;
        code.set(std::nullopt);
    }
    void cancelSession() override
    {
        ++abbrueche;
        active.set(false);
    }
    int starts = 0;
    int stops = 0;
    int abbrueche = 0;
};

class FernwartungTest : public ::testing::Test
{
public:
    FernwartungTest() { einrichten(); }
    explicit FernwartungTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }

    void einrichten()
    {
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    void oeffnen()
    {
        Navigator::instance().push(
            [this](QWidget *parent) { return new FernwartungScreen(parent, &fernhilfe, h.scheduler()); });
        h.waitForFrames();
    }
    template <typename T> T *teil(const QString &name) { return Navigator::instance().top()->findChild<T *>(name); }
    bool ringDreht() { return Navigator::instance().top()->findChild<LadeRing *>()->isVisible(); }

    ScreenHarness h;
    ZaehlendeFernhilfe fernhilfe;
};

class FernwartungScreenTest : public FernwartungTest
{};

// The code rotates only while the page is open; until the first code the card turns its circle.
TEST_F(FernwartungScreenTest, TheCodeShowsInTwoGroupsWhileThePageIsOpen)
{
    oeffnen();
    EXPECT_EQ(fernhilfe.starts, 1);
    EXPECT_TRUE(ringDreht());
    EXPECT_FALSE(teil<QLabel>(u"fernwartung-code"_s)->isVisible());
    EXPECT_FALSE(teil<QWidget>(u"fernwartung-alarm"_s)->isVisible());

    fernhilfe.code.set(u"K7Q2ZD"_s);
    EXPECT_FALSE(ringDreht());
    EXPECT_EQ(teil<QLabel>(u"fernwartung-code"_s)->text(), "K7Q 2ZD");
    EXPECT_EQ(teil<QLabel>(u"fernwartung-code"_s)->textFormat(), Qt::PlainText);
    fernhilfe.code.set(u"<b>X9"_s);
    EXPECT_EQ(teil<QLabel>(u"fernwartung-code"_s)->text(), "<b> X9") << "whatever the server sends stays text";

    fernhilfe.code.set(u"K7Q2ZD"_s);
    fernhilfe.active.set(true);
    h.waitForFrames();
    h.hoverSweep();
    h.savePicture(u"remote_maintenance"_s);

    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(fernhilfe.stops, 1) << "closing ends the rotation";
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

class FernwartungTvTest : public FernwartungTest
{
public:
    FernwartungTvTest() : FernwartungTest(ScreenHarness::kTv) {}
};

// During a session the remote lands on "End"; it ends the session and the card goes at once.
TEST_F(FernwartungTvTest, EndHidesTheAlertAtOnce)
{
    fernhilfe.code.set(u"ABCDEF"_s);
    fernhilfe.active.set(true);
    oeffnen();
    EXPECT_EQ(teil<QLabel>(u"fernwartung-code"_s)->text(), "ABC DEF");
    ASSERT_TRUE(teil<QWidget>(u"fernwartung-alarm"_s)->isVisible());
    EXPECT_EQ(h.focusLabel(), "fernwartung-beenden");
    h.savePicture(u"remote_maintenance_tv"_s);

    h.press(Qt::Key_Select);
    EXPECT_EQ(fernhilfe.abbrueche, 1);
    EXPECT_FALSE(teil<QWidget>(u"fernwartung-alarm"_s)->isVisible());
    EXPECT_EQ(h.focusLabel(), "fernwartung") << "the focus stays on the page, so Back still leaves it";
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(fernhilfe.stops, 1);
}

// A server that gives no code: within the time-outs of a request the card says that it cannot be reached, the
// remote lands on Retry, and Retry asks anew with the circle turning until a code comes.
TEST_F(FernwartungTvTest, WithoutACodeInTimeTheCardSaysSoAndRetryAsksAnew)
{
    oeffnen();
    h.advanceMs(FernwartungScreen::kFristMs - 1);
    EXPECT_TRUE(ringDreht());
    EXPECT_FALSE(teil<QLabel>(u"fernwartung-fehler"_s)->isVisible());
    h.advanceMs(1);
    EXPECT_FALSE(ringDreht());
    ASSERT_TRUE(teil<QLabel>(u"fernwartung-fehler"_s)->isVisible());
    EXPECT_EQ(teil<QLabel>(u"fernwartung-fehler"_s)->text(),
              "The device cannot reach the server. Check the internet connection and try again.");
    EXPECT_EQ(teil<QPushButton>(u"fernwartung-erneut"_s)->text(), "Try again");
    EXPECT_EQ(h.focusLabel(), "fernwartung-erneut");
    h.savePicture(u"remote_maintenance_unreachable_tv"_s);

    h.press(Qt::Key_Select);
    EXPECT_EQ(fernhilfe.starts, 2) << "Retry asks anew";
    EXPECT_TRUE(ringDreht());
    EXPECT_FALSE(teil<QLabel>(u"fernwartung-fehler"_s)->isVisible());
    EXPECT_EQ(h.focusLabel(), "fernwartung") << "Back still leaves the page";
    h.advanceMs(FernwartungScreen::kFristMs / 2);
    fernhilfe.code.set(u"K7Q2ZD"_s);
    h.advanceMs(FernwartungScreen::kFristMs);
    EXPECT_FALSE(teil<QLabel>(u"fernwartung-fehler"_s)->isVisible()) << "the code came in time";
    EXPECT_EQ(teil<QLabel>(u"fernwartung-code"_s)->text(), "K7Q 2ZD");
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

} // namespace
