/*
 * Checks which arrow keys a focused widget inside a TvFocusScope uses itself and which travel on
 * to the KeyRecorder above the scope. Each GuardCase pairs a factory with a key and an expected
 * outcome; the factory puts a Qt widget into a chosen state, such as a slider at its minimum. The
 * parameterised test builds the widget in the scope, shows the tree, gives it the focus, presses
 * the key once and looks at what the recorder collected. A last test puts a slider beside a scope
 * instead of inside one, where Qt's own key handling must remain.
 */
#include "features/shared/tv_focus_scope.h"
#include "focus_test_widgets.h"
#include "support/case_names.h"
#include "support/screen_harness.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <functional>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// Builds a stock widget inside `parent` and returns the widget to focus.
using Make = std::function<QWidget *(QWidget *parent)>;

struct GuardCase
{
    const char *why;
    Make make;
    int key;
    // True when the press must reach the recorder, false when the widget itself has to use it up.
    bool passesOn;

    // GoogleTest finds this by argument-dependent lookup and prints the reason; otherwise a
    // failure would show the raw bytes of the struct.
    friend void PrintTo(const GuardCase &c, std::ostream *os) { *os << c.why; }
};

QWidget *button(QWidget *parent)
{
    return addButton(parent, "button", {0, 0, 100, 40});
}

QWidget *sliderAt(QWidget *parent, int value)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setGeometry(0, 0, 300, 30);
    // With the range 0 to 10, value 0 leaves Left nothing to lower, while 5 has room both ways.
    slider->setRange(0, 10);
    slider->setValue(value);
    return slider;
}

QWidget *editAt(QWidget *parent, int cursor)
{
    auto *edit = new QLineEdit(QStringLiteral("abc"), parent);
    edit->setGeometry(0, 0, 300, 30);
    // The text "abc" has cursor positions 0 to 3, and a new line edit starts at 3, so the start
    // and middle cases need the position set.
    edit->setCursorPosition(cursor);
    return edit;
}

QWidget *childOfScrollArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setGeometry(0, 0, 300, 200);
    auto *inner = new QWidget;
    // Far taller than the 200 pixel area, so an unguarded Down that bubbles up from the child
    // would scroll it.
    inner->resize(280, 2000);
    auto *child = new QWidget(inner);
    child->setFocusPolicy(Qt::StrongFocus);
    child->setGeometry(0, 0, 100, 40);
    area->setWidget(inner);
    return child;
}

QWidget *listAtRow(QWidget *parent, int row)
{
    auto *view = new QListView(parent);
    view->setGeometry(0, 0, 300, 300);
    // The view does not take ownership in setModel(), so the model is made its child to be deleted
    // with it.
    auto *model = new QStandardItemModel(view);
    fillRows(model, {"a", "b", "c"});
    view->setModel(model);
    view->setCurrentIndex(model->index(row, 0));
    return view;
}

QWidget *combo(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems({"x", "y"});
    return box;
}

class ArrowKeyGuardTest : public ::testing::TestWithParam<GuardCase>
{};

// Inside a scope an arrow passes on to the screen's handlers unless the widget moves along it.
TEST_P(ArrowKeyGuardTest, PassesArrowsOnThatTheWidgetHasNoUseFor)
{
    const GuardCase &c = GetParam();
    ScreenHarness h;
    auto *recorder = new KeyRecorder;
    auto *scope = new TvFocusScope(recorder);
    scope->resize(800, 600);
    QWidget *widget = c.make(scope);
    h.show(recorder);
    widget->setFocus();
    // Without the focus the press would go elsewhere, and the recorder's state would say nothing
    // about this widget.
    ASSERT_EQ(QApplication::focusWidget(), widget);

    h.press(c.key);
    EXPECT_EQ(!recorder->keys.isEmpty(), c.passesOn) << c.why;
    if (c.passesOn) {
        EXPECT_EQ(QApplication::focusWidget(), widget) << c.why << ": the widget did nothing with it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    StockWidgets, ArrowKeyGuardTest,
    ::testing::Values(
        GuardCase{"a button would move the Tab focus", button, Qt::Key_Left, true},
        GuardCase{"a button would move the Tab focus", button, Qt::Key_Down, true},
        GuardCase{"a scroll area would scroll for its child", childOfScrollArea, Qt::Key_Down, true},
        GuardCase{"a list at its first row", [](QWidget *p) { return listAtRow(p, 0); }, Qt::Key_Up, true},
        GuardCase{"a list moves to the next row", [](QWidget *p) { return listAtRow(p, 0); }, Qt::Key_Down, false},
        GuardCase{"a slider at its minimum", [](QWidget *p) { return sliderAt(p, 0); }, Qt::Key_Left, true},
        GuardCase{"a slider moves its value", [](QWidget *p) { return sliderAt(p, 5); }, Qt::Key_Left, false},
        GuardCase{"a horizontal slider has no use for arrow-up", [](QWidget *p) { return sliderAt(p, 5); }, Qt::Key_Up,
                  true},
        GuardCase{"a line edit with its cursor at the start", [](QWidget *p) { return editAt(p, 0); }, Qt::Key_Left,
                  true},
        GuardCase{"a line edit moves its cursor", [](QWidget *p) { return editAt(p, 1); }, Qt::Key_Left, false},
        GuardCase{"a line edit with its cursor at the end", [](QWidget *p) { return editAt(p, 3); }, Qt::Key_Right,
                  true},
        GuardCase{"a combo box would change its item", combo, Qt::Key_Down, true}),
    [](const auto &info) {
        // The key is part of the name because both button cases share one reason, and GoogleTest
        // needs unique names.
        return caseName(QString::fromUtf8(info.param.why) + u' ' + QKeySequence(info.param.key).toString());
    });

TEST(ArrowKeyGuardScope, WidgetsOutsideAScopeKeepTheirOwnHandling)
{
    ScreenHarness h;
    auto *recorder = new KeyRecorder;
    auto *slider = static_cast<QSlider *>(sliderAt(recorder, 5));
    TvFocusScope elsewhere; // a scope exists, but not around the slider
    h.show(recorder);
    slider->setFocus();

    h.press(Qt::Key_Up);
    EXPECT_TRUE(recorder->keys.isEmpty());
    // Qt lets a horizontal slider step up on arrow-up, so 5 becomes 6; inside a scope the same
    // press is passed on.
    EXPECT_EQ(slider->value(), 6);
}

} // namespace
