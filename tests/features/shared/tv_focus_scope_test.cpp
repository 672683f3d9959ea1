/*
 * Checks that a TvFocusScope remembers which of its descendants last had the focus and can give it
 * back. Each test focuses something inside the scope, moves to a button outside it, and then calls
 * restoreFocus. For a list the scope remembers the row by its key rather than the list widget
 * alone, so the memory survives a refill.
 */
#include "features/shared/tv_focus_scope.h"
#include "focus_test_widgets.h"
#include "support/screen_harness.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

class TvFocusScopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *screen = new QWidget;
        scope = new TvFocusScope(screen);
        scope->setGeometry(0, 0, 600, 600);
        view = new QListView(scope);
        view->setObjectName("list");
        view->setGeometry(0, 0, 300, 500);
        model = new QStandardItemModel(view);
        fillRows(model, {"k1", "k2", "k3"});
        view->setModel(model);
        button = addButton(scope, "button", {400, 0, 100, 40});
        // A sibling of the scope, not a child: focusing it takes the focus out of the scope
        // without replacing what the scope remembers.
        outside = addButton(screen, "outside", {700, 0, 100, 40});
        h.show(screen);
    }

    ScreenHarness h;
    TvFocusScope *scope = nullptr;
    QListView *view = nullptr;
    QStandardItemModel *model = nullptr;
    QPushButton *button = nullptr;
    QPushButton *outside = nullptr;
};

TEST_F(TvFocusScopeTest, GivesTheFocusBackToTheLastFocusedDescendant)
{
    button->setFocus();
    outside->setFocus();
    EXPECT_EQ(scope->lastFocused(), FocusNode(button));
    EXPECT_TRUE(scope->restoreFocus());
    EXPECT_EQ(h.focusLabel(), "button");
}

TEST_F(TvFocusScopeTest, FindsTheSameRowAfterTheListWasRefilled)
{
    view->setFocus();
    // The list keeps the widget focus while its current row changes, so the scope has to follow
    // the row as well.
    view->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(h.focusLabel(), "k2") << "a row is labelled by its key";
    outside->setFocus();

    fillRows(model, {"k3", "k2", "k1", "k0"});
    EXPECT_EQ(scope->lastFocused(), FocusNode::row(view, "k2"));
    ASSERT_TRUE(scope->restoreFocus());
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(view->currentIndex().row(), 1);

    // Row 3 holds "k0", which the next refill drops. restoreFocus still succeeds, because the list
    // itself can take the focus without the row.
    view->setCurrentIndex(model->index(3, 0));
    outside->setFocus();
    fillRows(model, {"n1", "n2"});
    EXPECT_TRUE(scope->restoreFocus()) << "a row that is gone leaves the focus on its list";
    EXPECT_EQ(QApplication::focusWidget(), view);
}

} // namespace
