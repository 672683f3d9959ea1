#include "features/shared/fokus_knopf.h"
#include "features/shared/tv_focus_scope.h"
#include "focus_test_widgets.h"
#include "support/screen_harness.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// A page whose list holds the focus, and over it a dialog (its own focus scope) with the main button and a
// second button, shown later.
class DialogOverPage : public ::testing::Test
{
protected:
    void open(std::function<void()> onPress)
    {
        auto *page = new QWidget;
        list = addButton(page, "list", {0, 0, 200, 40});
        dialog = new TvFocusScope(page);
        dialog->setGeometry(300, 200, 400, 200);
        knopf = new FokusKnopf("OK", std::move(onPress), dialog, h.scheduler());
        knopf->setGeometry(20, 100, 150, 40);
        second = addButton(dialog, "dialog-abbrechen", {200, 100, 150, 40});
        dialog->hide();
        h.show(page);
        list->setFocus();
        dialog->show();
        h.waitForFrames();
    }

    ScreenHarness h;
    QPushButton *list = nullptr;
    TvFocusScope *dialog = nullptr;
    FokusKnopf *knopf = nullptr;
    QPushButton *second = nullptr;
};

TEST_F(DialogOverPage, TakesTheFocusAfterTheFirstFrameAndWhenItLeavesTheDialog)
{
    int pressed = 0;
    open([&] { ++pressed; });
    EXPECT_EQ(h.focusLabel(), "dialog-hauptknopf");

    list->setFocus();
    h.advanceMs(FokusKnopf::kRetakeMs);
    EXPECT_EQ(h.focusLabel(), "dialog-hauptknopf");

    h.press(Qt::Key_Space);
    h.release(Qt::Key_Space);
    EXPECT_EQ(pressed, 1);
}

TEST_F(DialogOverPage, LeavesTheFocusOnAnotherControlOfTheDialog)
{
    open([] {});
    second->setFocus();
    h.advanceMs(10 * FokusKnopf::kRetakeMs);
    EXPECT_EQ(h.focusLabel(), "dialog-abbrechen");
}

TEST_F(DialogOverPage, WithoutAPressOperationItIsDisabledAndKeepsTrying)
{
    open({});
    EXPECT_FALSE(knopf->isEnabled());
    EXPECT_EQ(h.focusLabel(), "list") << "a disabled button cannot hold the focus";
    h.advanceMs(5 * FokusKnopf::kRetakeMs);

    knopf->setOnPress([] {});
    h.advanceMs(FokusKnopf::kRetakeMs);
    EXPECT_EQ(h.focusLabel(), "dialog-hauptknopf");
}

} // namespace
