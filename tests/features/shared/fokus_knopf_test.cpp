#include "core/config/app_theme.h"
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

// The main button wears the accent's face in the application's look, focused or not; a text button beside it is
// only its text on the panel.
TEST(FilledButton, IsFilledWithThePrimaryColourUnfocusedAndFocused)
{
    ScreenHarness h;
    h.useAppTheme();
    const AppAccent accent;
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    auto *knopf = new FokusKnopf(
        "OK", [] {}, page, h.scheduler());
    knopf->setGeometry(20, 20, 160, 48);
    auto *text = new QPushButton("Cancel", page);
    text->setFlat(true);
    text->setGeometry(200, 20, 160, 48);
    auto *anderer = addButton(page, "anderer", {400, 20, 160, 48});
    h.show(page);
    anderer->setFocus();
    h.waitForFrames();
    // Beside the label, inside the round corners.
    const auto farbe = [&h](const QWidget *w) {
        return h.picture().pixelColor(w->geometry().topLeft() + QPoint(14, w->height() / 2));
    };
    EXPECT_EQ(farbe(knopf), accent.primary()) << "unfocused";
    EXPECT_EQ(farbe(text), page->palette().color(QPalette::Window)) << "a text button has no face";
    knopf->setFocus();
    h.waitForFrames();
    const QColor fokus = farbe(knopf);
    EXPECT_NE(fokus, accent.primary()) << "the focus shows";
    EXPECT_GT(fokus.lightness(), accent.primary().lightness()) << "brighter, still the accent's";
}

} // namespace
