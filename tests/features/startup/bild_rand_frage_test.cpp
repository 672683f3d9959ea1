/*
 * Tests the margin question that the start places between the intro and the setup screen: when it
 * is due, which input answers it, how it looks, and how it leads to the adjusting screen and back.
 * The fixture resets the shared AppSettings and shows a placeholder screen; nachDemVorspann() then
 * lets the start go on from there. The tests drive keys and time through the harness and read the
 * outcome from the Navigator's top screen and from the settings.
 */
#include "core/config/app_settings.h"
#include "features/settings/bild_rand_screen.h"
#include "features/shared/rahmen_marken.h"
#include "features/startup/bild_rand_frage.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// The question on a 1080p television, shown after a stand-in for the intro as the start shows it.
class BildRandFrageTest : public ::testing::Test
{
public:
    BildRandFrageTest()
        : m_gefragt(AppSettings::instance().bildRandGefragt), m_gezeigt(AppSettings::instance().bildRandFrageGezeigt),
          m_rand(AppSettings::instance().bildRand.value())
    {
        // The tests begin as a first start does: not answered, never shown, no margin set. The
        // real values were saved in the initialiser list before this.
        AppSettings::instance().bildRandGefragt = false;
        AppSettings::instance().bildRandFrageGezeigt = 0;
        AppSettings::instance().bildRand.set({});
        showAppRoot(h, vorspann);
    }
    ~BildRandFrageTest() override
    {
        // AppSettings is one object for the whole process, so values left changed here would reach
        // the tests that run later.
        AppSettings &settings = AppSettings::instance();
        settings.bildRandGefragt = m_gefragt;
        settings.bildRandFrageGezeigt = m_gezeigt;
        settings.bildRand.set(m_rand);
    }

    // Static, so that it can be passed as a plain function that builds a screen, both to
    // showAppRoot() and to replaceAll().
    static QWidget *vorspann(QWidget *parent)
    {
        auto *screen = new QWidget(parent);
        screen->setObjectName(QStringLiteral("vorspann"));
        return screen;
    }
    // The intro goes on: the question when it is due, else the rest of the start.
    void nachDemVorspann()
    {
        Navigator::instance().replaceAll(vorspann, 0);
        // Objects waiting on deleteLater() are destroyed now, so that a screen from an earlier
        // round of a loop cannot linger into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BildRandFrage::vorschalten(&h.scheduler());
        h.waitForFrames();
    }
    QString oben() const { return Navigator::instance().top()->objectName(); }
    // Null whenever another screen is on top, so it serves both as the check that the question is
    // showing and as the access to it.
    BildRandFrage *frage() const { return qobject_cast<BildRandFrage *>(Navigator::instance().top()); }
    // The start went on past the question: without access, to the setup.
    bool weiter() const { return oben() == QLatin1String("SetupScreen"); }
    void ok()
    {
        h.press(Qt::Key_Select);
        h.release(Qt::Key_Select);
    }

    // Declared before the saved values, so it is built before they are read and destroyed only
    // after the destructor body has put them back.
    ScreenHarness h{ScreenHarness::kTv};

private:
    bool m_gefragt;
    int m_gezeigt;
    BildRand m_rand;
};

TEST_F(BildRandFrageTest, AskedOnlyInTvModeUntilAnsweredOrShownTwiceAndCountedBeforeAnyAnswer)
{
    AppSettings &settings = AppSettings::instance();
    const struct
    {
        const char *fall;
        bool tv;
        bool gefragt;
        int gezeigt;
        bool faellig;
    } faelle[] = {
        {"first start on a television", true, false, 0, true},
        {"second start, not answered", true, false, 1, true},
        {"third start after two unanswered showings", true, false, 2, false},
        {"answered", true, true, 0, false},
        {"not a television", false, false, 0, false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        settings.tvMode = f.tv;
        settings.bildRandGefragt = f.gefragt;
        settings.bildRandFrageGezeigt = f.gezeigt;
        // Asked before the question is shown, because showing it raises the count: the second case
        // goes from 1 to 2 and would no longer be due afterwards.
        EXPECT_EQ(BildRandFrage::faellig(), f.faellig);
        nachDemVorspann();
        EXPECT_EQ(frage() != nullptr, f.faellig);
        EXPECT_EQ(weiter(), !f.faellig) << "when it is not due the start goes on at once";
        EXPECT_EQ(settings.bildRandFrageGezeigt, f.gezeigt + (f.faellig ? 1 : 0));
        // Being shown is not an answer, so this flag must stay as the case set it.
        EXPECT_EQ(settings.bildRandGefragt, f.gefragt);
    }
    // The fixture does not save tvMode, and the last case has turned it off.
    settings.tvMode = true;
}

TEST_F(BildRandFrageTest, FadesInWithAllGoodFocusedAndItsFrameFollowsTheAppliedMargin)
{
    nachDemVorspann();
    ASSERT_NE(frage(), nullptr);
    EXPECT_NE(Navigator::instance().blende(), nullptr);
    // Stopping one millisecond short and then adding it pins the length of the fade from both
    // sides.
    h.advanceMs(BildRandFrage::kBlendeMs - 1);
    EXPECT_NE(Navigator::instance().blende(), nullptr);
    h.advanceMs(1);
    EXPECT_EQ(Navigator::instance().blende(), nullptr);
    EXPECT_EQ(h.focusLabel(), "bildrand-passt-so");
    EXPECT_EQ(frage()->marken()->geometry(), QRect(0, 0, 960, 540));

    AppSettings::instance().bildRand.set({2.5, 1});
    // Read without waiting for a frame, so the new margin has to reach the frame within the set()
    // call itself.
    EXPECT_EQ(frage()->marken()->rand(), (BildRand{2.5, 1}));
    h.waitForFrames();
    EXPECT_EQ(frage()->marken()->geometry(), QRect(0, 0, 960, 540)) << "the frame keeps the whole panel";
}

// A press and a release count only when both come on the question after its first second; Back after that second
// answers too. Held keys repeat as presses, and on X11 as release and press pairs, all flagged as repeats.
TEST_F(BildRandFrageTest, OnlyAKeyPressedAndReleasedAfterTheFirstSecondAnswers)
{
    enum Art { drueck, los, klick };
    struct Schritt
    {
        qint64 ms; // since the question appeared
        Art art;
        // The defaults stand for a first, unrepeated OK key, so {1100, los} is a plain release of
        // OK after 1.1 seconds. A click ignores both fields.
        int taste = Qt::Key_Select;
        bool wiederholt = false;
    };
    const struct
    {
        const char *fall;
        QList<Schritt> schritte;
        bool antwortet;
    } faelle[] = {
        {"OK held from the intro, released after a second", {{1100, los}}, false},
        {"OK held from the intro, its repeats after a second",
         {{1100, drueck, Qt::Key_Select, true},
          {1130, los, Qt::Key_Select, true},
          {1160, drueck, Qt::Key_Select, true},
          {1200, los}},
         false},
        {"OK down in the first second, up after it", {{900, drueck}, {1100, los}}, false},
        {"OK down and up after the first second", {{1000, drueck}, {1050, los}}, true},
        {"Enter", {{1100, drueck, Qt::Key_Enter}, {1150, los, Qt::Key_Enter}}, true},
        {"Space", {{1100, drueck, Qt::Key_Space}, {1150, los, Qt::Key_Space}}, true},
        {"Back at 0.9 s, then nothing", {{900, drueck, Qt::Key_Back}, {1500, drueck, Qt::Key_Left}}, false},
        {"Back at 1.1 s", {{1100, drueck, Qt::Key_Back}}, true},
        {"Escape at 1.1 s", {{1100, drueck, Qt::Key_Escape}}, true},
        {"a click in the first second", {{500, klick}}, false},
        {"a click after it", {{1000, klick}}, true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        // Both values need a reset for each case: an answer leaves the flag set, and two showings
        // would bring the count to 2, at which the question is no longer due.
        AppSettings::instance().bildRandGefragt = false;
        AppSettings::instance().bildRandFrageGezeigt = 0;
        nachDemVorspann();
        ASSERT_NE(frage(), nullptr);
        qint64 jetzt = 0;
        for (const Schritt &s : f.schritte) {
            // The steps give times since the question appeared, while the harness takes a
            // difference: 1100 followed by 1130 advances by 1100 and then by 30.
            h.advanceMs(s.ms - jetzt);
            jetzt = s.ms;
            if (s.art == klick)
                QTest::mouseClick(frage()->findChild<QPushButton *>(QStringLiteral("bildrand-passt-so")),
                                  Qt::LeftButton);
            else if (s.art == drueck)
                EXPECT_TRUE(h.press(s.taste, s.wiederholt)) << "handled in any case";
            else
                EXPECT_TRUE(h.release(s.taste, s.wiederholt));
        }
        h.waitForFrames();
        EXPECT_EQ(weiter(), f.antwortet);
        EXPECT_EQ(AppSettings::instance().bildRandGefragt, f.antwortet);
        EXPECT_EQ(AppSettings::instance().bildRandFrageGezeigt, 1);
    }
}

TEST_F(BildRandFrageTest, ArrowsMoveBetweenTheButtonsAndTheFocusComesBackToAllGood)
{
    nachDemVorspann();
    // Lets the opening lock run out, so that the arrow presses below are tested apart from it.
    h.advanceMs(BildRandFrage::kSperreMs);
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_EQ(h.focusLabel(), "bildrand-einstellen");
    h.advanceMs(3 * BildRandFrage::kFokusMs);
    EXPECT_EQ(h.focusLabel(), "bildrand-einstellen") << "a focus on the other button stays";
    EXPECT_TRUE(h.press(Qt::Key_Left));
    EXPECT_EQ(h.focusLabel(), "bildrand-passt-so");
    EXPECT_TRUE(h.press(Qt::Key_Up)) << "the arrows stay on the question";
    EXPECT_EQ(h.focusLabel(), "bildrand-passt-so");

    // With no widget focused, the question has to restore the focus on its own within kFokusMs.
    QApplication::focusWidget()->clearFocus();
    h.advanceMs(BildRandFrage::kFokusMs);
    EXPECT_EQ(h.focusLabel(), "bildrand-passt-so");
    EXPECT_FALSE(weiter());
}

TEST_F(BildRandFrageTest, AdjustingAndCancellingReturnsToTheQuestionAndSavingGoesOnOnce)
{
    AppSettings &settings = AppSettings::instance();
    nachDemVorspann();
    h.advanceMs(BildRandFrage::kSperreMs);
    h.press(Qt::Key_Right);
    ok();
    EXPECT_NE(qobject_cast<BildRandScreen *>(Navigator::instance().top()), nullptr);
    EXPECT_EQ(h.focusLabel(), "bildrand-tasten");
    h.press(Qt::Key_Escape);
    EXPECT_NE(frage(), nullptr) << "cancelled: the question again";
    h.advanceMs(BildRandFrage::kFokusMs);
    EXPECT_EQ(h.focusLabel(), "bildrand-passt-so") << "the focus keeper brings the focus back";
    EXPECT_EQ(settings.bildRandFrageGezeigt, 1) << "no second count";
    EXPECT_FALSE(settings.bildRandGefragt);

    // The focus came back to the other button after the cancel, so Right is needed again to reach
    // the adjusting one.
    h.press(Qt::Key_Right);
    ok();
    ASSERT_NE(qobject_cast<BildRandScreen *>(Navigator::instance().top()), nullptr);
    h.press(Qt::Key_Left);
    h.press(Qt::Key_Up);
    ok();
    EXPECT_TRUE(weiter()) << "saved: the start goes on";
    // One step left and one step up from the empty margin make 0.5 each.
    EXPECT_EQ(settings.bildRand.value(), (BildRand{0.5, 0.5}));
    EXPECT_TRUE(settings.bildRandGefragt);
    EXPECT_EQ(settings.bildRandFrageGezeigt, 1);
    // Neither the question nor the adjusting screen may remain beneath the setup screen.
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

// The question as a television shows it at the first start, for a look by eye.
TEST_F(BildRandFrageTest, TheQuestionOnA1080pTelevision)
{
    nachDemVorspann();
    // The fade must be over, or the pixels compared below would still be blended.
    h.advanceMs(BildRandFrage::kBlendeMs);
    h.hoverSweep();
    const QImage schirm = h.savePicture(QStringLiteral("bildrand_frage"));
    ASSERT_EQ(schirm.size(), QSize(1920, 1080));
    // The two points mirror each other: 1919 - 4 = 1915 and 1079 - 4 = 1075.
    EXPECT_EQ(schirm.pixelColor(4, 4), frage()->marken()->farbe()) << "an arrow tip in the very corner";
    EXPECT_EQ(schirm.pixelColor(1915, 1075), frage()->marken()->farbe());
    const QLabel *titel = frage()->findChild<QLabel *>(QStringLiteral("bildrand-frage-titel"));
    EXPECT_EQ(titel->text(), "Can you see all four corners?");
    EXPECT_LE(titel->parentWidget()->width(), BildRandFrage::kSpalteMax);
}

} // namespace
