/*
 * Drives the full-screen back bar in a real window with keys, clicks and title changes. The bar's
 * two callbacks only count, so the counters together with the focus label show how each input was
 * handled. open() builds a fresh set of widgets into the fixture's pointers but leaves the
 * counters alone, so a test that opens twice resets them and deletes the old screen itself.
 */
#include "features/shared/focus_node.h"
#include "features/shared/tv_focus_scope.h"
#include "features/shared/vollbild_zurueck.h"
#include "focus_test_widgets.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

class VollbildZurueckTest : public ::testing::Test
{
protected:
    // The bar over a screen, directly or inside a focus scope (where the arrow-key guard takes the button's
    // arrows), with a button below it to hold the focus elsewhere.
    void open(bool inScope, const QString &title = {})
    {
        screen = new KeyRecorder;
        QWidget *host = screen;
        if (inScope) {
            host = new TvFocusScope(screen);
            host->setGeometry(0, 0, 1280, 720);
        }
        bar = new VollbildZurueck(
            QStringLiteral("player-zurueck"), [this] { ++backs; }, [this] { ++downs; }, title, host);
        bar->setGeometry(0, 0, 1280, VollbildZurueck::kHeight);
        below = addButton(host, "below", {100, 400, 200, 40});
        h.show(screen);
    }

    // A click where the back button lies, delivered as the window system would: to whatever is there.
    void clickBack()
    {
        // The point comes from the button's geometry, which is still there while the bar is
        // hidden, so the same spot is clicked whether or not the button can take it.
        const QPoint at = bar->backButton()->mapTo(h.window(), bar->backButton()->rect().center());
        QTest::mouseClick(h.window()->windowHandle(), Qt::LeftButton, {}, at);
        h.waitForFrames();
    }

    ScreenHarness h;
    KeyRecorder *screen = nullptr;
    VollbildZurueck *bar = nullptr;
    QPushButton *below = nullptr;
    int backs = 0;
    int downs = 0;
};

TEST_F(VollbildZurueckTest, ArrowDownOnTheBackButtonRunsOnDownAndStops)
{
    for (bool inScope : {false, true}) {
        // The fixture lives through both rounds, so the counts of the first would otherwise add to
        // the second.
        backs = downs = 0;
        open(inScope);
        bar->backButton()->setFocus();
        ASSERT_EQ(h.focusLabel(), "player-zurueck");

        EXPECT_TRUE(h.press(Qt::Key_Down)) << inScope;
        // The second argument marks a key that is held down. One press and one repeat give the two
        // downs expected below.
        EXPECT_TRUE(h.press(Qt::Key_Down, true)) << inScope << ": a held key repeats";
        EXPECT_EQ(downs, 2) << inScope;
        // Keys nobody accepts travel up the parents to the recording screen, so an empty list
        // shows that Down stopped at the button.
        EXPECT_TRUE(screen->keys.isEmpty()) << inScope << ": consumed";
        EXPECT_EQ(h.focusLabel(), "player-zurueck") << inScope;

        h.press(Qt::Key_Up);
        EXPECT_EQ(downs, 2) << inScope << ": other keys are not its business";

        below->setFocus();
        h.press(Qt::Key_Down);
        EXPECT_EQ(downs, 2) << inScope << ": only while the back button has the focus";

        bar->backButton()->setFocus();
        // Space clicks a button on release, so press and release make one back and the mouse click
        // after them the second.
        h.press(Qt::Key_Space);
        h.release(Qt::Key_Space);
        clickBack();
        EXPECT_EQ(backs, 2) << inScope;
        delete screen;
    }
}

TEST_F(VollbildZurueckTest, HiddenItTakesNeitherClicksNorTheFocus)
{
    open(true);
    bar->backButton()->setFocus();
    bar->setShown(false);
    EXPECT_FALSE(bar->backButton()->hasFocus()) << "the focus leaves the bar as it goes";

    clickBack();
    EXPECT_EQ(backs, 0);
    // The focus is asked for in two ways, through FocusNode and by a bare setFocus(), and a hidden
    // bar must yield to neither.
    EXPECT_FALSE(FocusNode(bar->backButton()).requestFocus());
    bar->backButton()->setFocus();
    EXPECT_NE(h.focusLabel(), "player-zurueck");

    bar->setShown(true);
    clickBack();
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(FocusNode(bar->backButton()).requestFocus());
}

TEST_F(VollbildZurueckTest, ALongTitleEndsInAnEllipsisOnOneLine)
{
    // 22 characters repeated 20 times make 440, far more than fits on the bar's 1280 pixels.
    const QString title = QStringLiteral("Ein sehr langer Titel ").repeated(20);
    open(false, title);
    auto *label = bar->findChild<QLabel *>();
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    // Measured with the label's own font, the text itself has to fit; a long text merely clipped
    // at the edge would fail here.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());

    // An empty title hides the label altogether.
    bar->setTitle({});
    EXPECT_FALSE(label->isVisible());
}

} // namespace
