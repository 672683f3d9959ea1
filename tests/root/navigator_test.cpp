#include "root/navigator.h"
#include "support/screen_harness.h"

#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

QWidget *flaeche(QWidget *parent, Qt::GlobalColor farbe)
{
    auto *screen = new QWidget(parent);
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, farbe);
    screen->setPalette(palette);
    return screen;
}

TEST(Navigator, AScreenThatReplacesAllFadesInOverAStillOfTheOneBefore)
{
    ScreenHarness h;
    auto *stack = new QStackedWidget;
    Navigator &navigator = Navigator::instance();
    navigator.attach(stack, &h.scheduler(), &h.scheduler().clock);
    navigator.replaceAll([](QWidget *parent) { return flaeche(parent, Qt::red); });
    h.show(stack);
    EXPECT_EQ(navigator.blende(), nullptr) << "the first screen has nothing to fade from";

    navigator.replaceAll([](QWidget *parent) { return flaeche(parent, Qt::blue); });
    h.waitForFrames();
    ASSERT_NE(navigator.blende(), nullptr);
    EXPECT_EQ(navigator.blende()->geometry(), stack->rect());
    EXPECT_EQ(navigator.depth(), 1) << "the old screen is gone at once";
    const auto mitte = [&] { return h.window()->grab().toImage().pixelColor(640, 360); };
    EXPECT_EQ(mitte(), QColor(Qt::red));
    h.advanceMs(Navigator::kBlendeMs / 2);
    const QColor halb = mitte();
    EXPECT_NEAR(halb.red(), 128, 3);
    EXPECT_NEAR(halb.blue(), 127, 3);
    h.advanceMs(Navigator::kBlendeMs / 2);
    EXPECT_EQ(navigator.blende(), nullptr);
    EXPECT_EQ(mitte(), QColor(Qt::blue));

    navigator.replaceAll([](QWidget *parent) { return flaeche(parent, Qt::green); }, 0);
    EXPECT_EQ(navigator.blende(), nullptr) << "no fade when none is asked for";
    navigator.attach(nullptr);
}

} // namespace
