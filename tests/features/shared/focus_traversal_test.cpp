/*
 * Tests how the focus moves by direction, first as plain geometry and then on real widgets.
 * pickInDirection() gets rectangles and answers with the index of the chosen one or nothing, so
 * its rules are checked without a window. moveFocusDirectional() is then tried on buttons in two
 * scopes and in a scroll area, where its return value tells whether the focus moved.
 */
#include "features/shared/focus_traversal.h"
#include "features/shared/tv_focus_scope.h"
#include "focus_test_widgets.h"
#include "support/case_names.h"
#include "support/screen_harness.h"

#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// The focused control: left 100, top 100, right 200, bottom 150, centre (150, 125).
const QRectF kFrom(100, 100, 100, 50);

struct PickCase
{
    const char *why;
    FocusDirection dir;
    QList<QRectF> candidates;
    // Index into candidates, or empty when nothing lies in that direction.
    std::optional<qsizetype> expected;

    // GoogleTest finds this by its name and prints the reason for a failing case instead of the
    // raw bytes of the struct.
    friend void PrintTo(const PickCase &c, std::ostream *os) { *os << c.why; }
};

class PickInDirection : public ::testing::TestWithParam<PickCase>
{};

TEST_P(PickInDirection, FindsTheNeighbour)
{
    const PickCase &c = GetParam();
    EXPECT_EQ(pickInDirection(kFrom, c.candidates, c.dir), c.expected) << c.why;
}

// kFrom has its centre at x 150. In the first case the candidates' centres lie at 160.6 and 139.6,
// so the rounded distances are 11 and 10 and index 1 wins. Vertically the limit is two pixels of
// overlap: with the lower edge at 150, a top of 148 still counts as below and 147 does not. To the
// right, a candidate from 151 down misses the row of 100 to 150, while one from 90 to 110 touches
// it. The texts also become the test names, so they must differ.
INSTANTIATE_TEST_SUITE_P(
    Geometry, PickInDirection,
    ::testing::Values(
        PickCase{"equal centre heights: horizontal distances 10.6 and 10.4 round to 11 and 10",
                 FocusDirection::down,
                 {QRectF(150.6, 200, 20, 40), QRectF(129.6, 200, 20, 40)},
                 1},
        PickCase{"a centre one pixel higher wins however far away it lies",
                 FocusDirection::down,
                 {QRectF(150.6, 200, 20, 40), QRectF(129.6, 200, 20, 40), QRectF(1000, 199, 20, 40)},
                 2},
        PickCase{"overlapping by two pixels still lies below", FocusDirection::down, {QRectF(100, 148, 100, 50)}, 0},
        PickCase{"overlapping by three pixels takes no part",
                 FocusDirection::down,
                 {QRectF(100, 147, 100, 50)},
                 std::nullopt},
        PickCase{"the nearest row above", FocusDirection::up, {QRectF(100, 0, 100, 40), QRectF(100, 50, 100, 40)}, 1},
        PickCase{"nothing above", FocusDirection::up, {QRectF(100, 160, 100, 40)}, std::nullopt},
        PickCase{"right stays in the row, even past a nearer control of another row",
                 FocusDirection::right,
                 {QRectF(210, 151, 50, 50), QRectF(400, 140, 50, 50), QRectF(250, 90, 50, 20)},
                 2},
        PickCase{"right: a neighbour overlapping by two pixels counts",
                 FocusDirection::right,
                 {QRectF(198, 100, 50, 50)},
                 0},
        PickCase{
            "left: the nearest right edge", FocusDirection::left, {QRectF(0, 100, 60, 50), QRectF(40, 100, 62, 50)}, 1},
        PickCase{"left: nothing in the row", FocusDirection::left, {QRectF(0, 160, 60, 50)}, std::nullopt}),
    [](const auto &info) { return caseName(QString::fromUtf8(info.param.why)); });

// Two scopes side by side, each a column of buttons; the left one holds a skipped button between two others.
class DirectionalMove : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *screen = new QWidget;
        left = new TvFocusScope(screen);
        left->setGeometry(0, 0, 300, 700);
        addButton(left, "a", {10, 10, 200, 40});
        setSkipTraversal(addButton(left, "skipped", {10, 60, 200, 40}));
        addButton(left, "c", {10, 110, 200, 40});
        right = new TvFocusScope(screen);
        right->setGeometry(400, 0, 300, 700);
        addButton(right, "d", {10, 10, 200, 40});
        h.show(screen);
    }

    ScreenHarness h;
    TvFocusScope *left = nullptr;
    TvFocusScope *right = nullptr;
};

TEST_F(DirectionalMove, StaysInTheNearestScopeAndSkipsMarkedControls)
{
    // Without a scope given, the one around the focused control is searched.
    left->findChild<QWidget *>("a")->setFocus();
    EXPECT_TRUE(moveFocusDirectional(nullptr, FocusDirection::down));
    EXPECT_EQ(h.focusLabel(), "c");
    EXPECT_FALSE(moveFocusDirectional(nullptr, FocusDirection::right)) << "d lies in another scope";
    EXPECT_FALSE(moveFocusDirectional(right, FocusDirection::up)) << "the focus is outside that scope";
    EXPECT_EQ(h.focusLabel(), "c");

    QWidget *skipped = left->findChild<QWidget *>("skipped");
    EXPECT_EQ(skipped->focusPolicy(), Qt::ClickFocus) << "still focusable directly";
    // Once the mark is cleared this button is the nearest one above c, so the move stops there
    // before reaching a.
    setSkipTraversal(skipped, false);
    EXPECT_TRUE(moveFocusDirectional(nullptr, FocusDirection::up));
    EXPECT_EQ(h.focusLabel(), "skipped");
}

TEST(DirectionalMoveScrolling, BringsTheNewFocusIntoViewInsideAScrollArea)
{
    ScreenHarness h;
    auto *scope = new TvFocusScope;
    auto *area = new QScrollArea(scope);
    area->setGeometry(0, 0, 400, 300);
    auto *column = new QWidget;
    column->resize(380, 2000);
    for (int i = 0; i < 20; ++i)
        addButton(column, QStringLiteral("row-%1").arg(i), {0, i * 100, 300, 80});
    area->setWidget(column);
    h.show(scope);

    column->findChild<QWidget *>("row-2")->setFocus();
    // Five steps from row 2 lead to row 7, which lies at 700 to 780 in the column and so cannot
    // show in 300 pixels unless the bar has moved.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(moveFocusDirectional(nullptr, FocusDirection::down));
    EXPECT_EQ(h.focusLabel(), "row-7") << "the scroll area itself is no stop";
    QWidget *focus = QApplication::focusWidget();
    const QRect onViewport(focus->mapTo(area->viewport(), QPoint(0, 0)), focus->size());
    EXPECT_TRUE(area->viewport()->rect().contains(onViewport));
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
}

} // namespace
