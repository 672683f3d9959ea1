/*
 * Tests how arrow keys move the focus inside a FocusWrap, which holds a form, a scrolled column of
 * buttons or an item view. Keys are pressed through the harness, whose answer tells whether the
 * key was taken or passed on, and the focus label then names the focused button or the view's
 * current row. The wrap reads the fake scheduler's clock, so a test decides how much time lies
 * between two repeats. Some of the lists grow while they are scrolled or fetched, which lets the
 * tests count the work behind a wrap to the far end.
 */
#include "features/shared/focus_traversal.h"
#include "features/shared/focus_wrap.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "focus_test_widgets.h"
#include "support/screen_harness.h"

#include <QListView>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// A form in a content area, under a toolbar, beside a category column:
//   row a (top 0):    a0 [0..100]   a1 [130..230]   a2 [240..340]   skipped [400..500]
//   row b (top 60):   b0 [0..160]   b1 [180..340]
//   row c (top 120):  c0 [60..260]
class FormGroup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *page = new QWidget;
        category = addButton(page, "category-form", {0, 60, 90, 40});
        auto *inner = new QWidget;
        addButton(inner, "toolbar", {0, 0, 100, 30});
        auto *form = new QWidget;
        for (const auto &[name, rect] :
             std::initializer_list<std::pair<const char *, QRect>>{{"a0", {0, 0, 100, 40}},
                                                                   {"a1", {130, 0, 100, 40}},
                                                                   {"a2", {240, 0, 100, 40}},
                                                                   {"b0", {0, 60, 160, 40}},
                                                                   {"b1", {180, 60, 160, 40}},
                                                                   {"c0", {60, 120, 200, 40}}})
            addButton(form, name, rect);
        setSkipTraversal(addButton(form, "skipped", {400, 0, 100, 40}));
        wrap = new FocusWrap(form, inner, h.scheduler().clock);
        wrap->setGeometry(0, 50, 700, 400);
        auto *content = new TvContentArea("form", inner, page);
        content->setGeometry(100, 0, 800, 600);
        // The key matches the content area's, which is how Left in the form's first column ends on
        // this button.
        TvFocusRegistry::registerCategory("form", category);
        h.show(page);
    }

    // The registration is not tied to the fixture's life, so it is taken back here, before the
    // harness member is destroyed.
    void TearDown() override { TvFocusRegistry::unregisterCategory("form", category); }

    void focus(const QString &name) { h.window()->findChild<QWidget *>(name)->setFocus(); }

    ScreenHarness h;
    FocusWrap *wrap = nullptr;
    QPushButton *category = nullptr;
};

struct MoveCase
{
    const char *why;
    const char *from;
    int key;
    const char *to;
};

TEST_F(FormGroup, ArrowsMoveByRowsAndWrapAround)
{
    // The nearest control goes by centres: a1 has its centre at 180, b0 at 80 and b1 at 260, so b1
    // is nearer by 80 to 100. From c0 at 160, b0 wins upwards by 80 to 100, and the wrap downwards
    // finds a1 at a distance of 20.
    const MoveCase cases[] = {
        {"down to the control of the next row nearest the column", "a1", Qt::Key_Down, "b1"},
        {"up likewise", "c0", Qt::Key_Up, "b0"},
        {"down in the last row wraps to the first row's nearest control", "c0", Qt::Key_Down, "a1"},
        {"up in the first row wraps to the last row", "a2", Qt::Key_Up, "c0"},
        {"right stays in the row", "a0", Qt::Key_Right, "a1"},
        {"left stays in the row", "b1", Qt::Key_Left, "b0"},
    };
    for (const MoveCase &c : cases) {
        focus(c.from);
        EXPECT_TRUE(h.press(c.key)) << c.why;
        EXPECT_EQ(h.focusLabel(), c.to) << c.why;
    }
}

TEST_F(FormGroup, EdgesOfARowPassOnOrCallTheRightEdge)
{
    focus("a0");
    EXPECT_TRUE(h.press(Qt::Key_Left)) << "the content area takes it";
    EXPECT_EQ(h.focusLabel(), "category-form");

    focus("a2");
    EXPECT_FALSE(h.press(Qt::Key_Right)) << "no right-edge operation: passes on (the skipped control is no target)";
    int rightEdge = 0;
    wrap->setRightEdge([&] { ++rightEdge; });
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_EQ(rightEdge, 1);
    EXPECT_EQ(h.focusLabel(), "a2");
}

TEST_F(FormGroup, LeavingUpwardsTakesTheControlAboveOrPassesOn)
{
    // With this set, Up in the first row looks for a control above the wrap and no longer wraps to
    // the last row.
    wrap->setLeaveUpwards(true);
    focus("a1");
    EXPECT_TRUE(h.press(Qt::Key_Up));
    EXPECT_EQ(h.focusLabel(), "toolbar");

    h.window()->findChild<QWidget *>("toolbar")->hide();
    focus("a1");
    EXPECT_FALSE(h.press(Qt::Key_Up));
    EXPECT_EQ(h.focusLabel(), "a1");
}

TEST_F(FormGroup, HeldKeysAreThrottled)
{
    focus("a0");
    EXPECT_TRUE(h.press(Qt::Key_Down));
    EXPECT_TRUE(h.press(Qt::Key_Up));
    EXPECT_EQ(h.focusLabel(), "a0") << "key-downs are never throttled";

    // The second argument marks a held key's repeat. No fake time has passed since the key-downs,
    // yet this moves, so they do not start the interval of 100 ms.
    EXPECT_TRUE(h.press(Qt::Key_Down, true));
    EXPECT_EQ(h.focusLabel(), "b0") << "the first repeat moves";
    h.advanceMs(99);
    // A swallowed repeat counts as taken, and it does not start the interval anew: one more
    // millisecond is enough for the next to move.
    EXPECT_TRUE(h.press(Qt::Key_Down, true)) << "swallowed";
    EXPECT_EQ(h.focusLabel(), "b0");
    h.advanceMs(1);
    EXPECT_TRUE(h.press(Qt::Key_Down, true));
    EXPECT_EQ(h.focusLabel(), "c0");

    focus("a0");
    EXPECT_TRUE(h.press(Qt::Key_Right));
    // The repeats come 100 ms apart, so the throttle lets them through; the focus would reach a2
    // if they moved it.
    for (int i = 0; i < 3; ++i) {
        h.advanceMs(100);
        EXPECT_TRUE(h.press(Qt::Key_Right, true));
    }
    EXPECT_EQ(h.focusLabel(), "a1") << "holding right moves once";
}

TEST_F(FormGroup, ThrottleComesBeforeTheCandidateCheck)
{
    focus("skipped");
    EXPECT_FALSE(h.press(Qt::Key_Down)) << "not a candidate: passes on";
    // Passed on or not, this repeat starts the interval, so the next one is swallowed before the
    // focused control is checked for being a candidate.
    EXPECT_FALSE(h.press(Qt::Key_Down, true)) << "a repeat acted on, then passed on";
    EXPECT_TRUE(h.press(Qt::Key_Down, true)) << "within 100 ms of the last one: swallowed";
    EXPECT_EQ(h.focusLabel(), "skipped");
}

// A column of buttons r0, r1, … (40 high, 50 apart, starting 10 down) in a scroll area of 300 pixels, that
// adds `batch` more rows each time it is scrolled to its end, `growths` times at most.
class ScrolledList : public ::testing::Test
{
protected:
    void build(int rows, int growths = 0, bool controller = false)
    {
        // Tests build several times in one fixture, so the former page goes first; m_page turns
        // null by itself if the page is destroyed elsewhere. jumpsToEnd is not reset here.
        delete m_page;
        m_rows = 0;
        m_growths = growths;
        scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedSize(400, 300);
        content = new QWidget;
        addRows(rows);
        scroll->setWidget(content);
        bar()->setTracking(true);
        QObject::connect(bar(), &QScrollBar::valueChanged, content, [this](int value) {
            if (value != bar()->maximum())
                return;
            ++jumpsToEnd;
            if (m_growths-- > 0)
                addRows(10);
        });
        m_page = new QWidget;
        wrap = new FocusWrap(scroll, m_page, h.scheduler().clock);
        if (controller)
            wrap->setScrollArea(scroll);
        wrap->setGeometry(0, 0, 400, 300);
        h.show(m_page);
    }

    void addRows(int n)
    {
        // A child added to a parent that is already visible stays hidden until it is shown, so
        // rows added later need the show().
        for (int i = 0; i < n; ++i, ++m_rows)
            addButton(content, QStringLiteral("r%1").arg(m_rows), {0, 10 + m_rows * 50, 200, 40})->show();
        // The scroll range follows the content's size: 20 rows give 1010 pixels, hence a maximum
        // of 710 in a viewport of 300.
        content->resize(400, 10 + m_rows * 50);
    }

    QScrollBar *bar() const { return scroll->verticalScrollBar(); }
    QWidget *row(int i) const { return content->findChild<QWidget *>(QStringLiteral("r%1").arg(i)); }
    int topInViewport(int i) const { return row(i)->mapTo(scroll->viewport(), QPoint(0, 0)).y(); }

    ScreenHarness h;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    FocusWrap *wrap = nullptr;
    int jumpsToEnd = 0;

private:
    QPointer<QWidget> m_page;
    int m_rows = 0;
    int m_growths = 0;
};

TEST_F(ScrolledList, AMoveGlidesTheTargetToTheCentre)
{
    build(20);
    row(6)->setFocus();
    ASSERT_TRUE(h.press(Qt::Key_Down));
    EXPECT_EQ(h.focusLabel(), "r7");
    auto *glide = bar()->findChild<QPropertyAnimation *>();
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide->duration(), 150);
    // Runs the animation to its end at once. Row 7 has its top at 360 in the content and should
    // show at 130, which is a bar value of 230.
    glide->setCurrentTime(glide->duration());
    EXPECT_EQ(topInViewport(7), (300 - 40) / 2);
}

TEST_F(ScrolledList, WrappingPutsTheFirstRowAtTheTopAndTheLastAtTheBottom)
{
    for (const bool controller : {false, true}) {
        build(20, 0, controller);
        bar()->setValue(bar()->maximum());
        row(19)->setFocus();
        ASSERT_TRUE(h.press(Qt::Key_Down));
        EXPECT_EQ(h.focusLabel(), "r0") << controller;
        // No animation is advanced here, so the wrap has to jump. Row 0 begins 10 pixels down, so
        // the bar stands at 10 and not at its minimum.
        EXPECT_EQ(topInViewport(0), 0) << controller;

        ASSERT_TRUE(h.press(Qt::Key_Up));
        EXPECT_EQ(h.focusLabel(), "r19") << controller;
        EXPECT_EQ(topInViewport(19) + 40, 300) << controller;
    }
}

TEST_F(ScrolledList, WrappingUpwardsReachesTheEndOfALazyListInAtMostEightJumps)
{
    struct Case
    {
        int growths;
        int jumps;
        const char *last;
    };
    // Three growths of 10 make 50 rows, and the fourth jump finds no new ones. With 20 growths on
    // offer the limit of eight jumps ends it at 20 + 80 = 100 rows, so r99 is the last.
    for (const Case c : {Case{3, 4, "r49"}, Case{20, 8, "r99"}}) {
        jumpsToEnd = 0;
        build(20, c.growths, true);
        row(0)->setFocus();
        ASSERT_TRUE(h.press(Qt::Key_Up));
        EXPECT_EQ(jumpsToEnd, c.jumps) << c.growths;
        EXPECT_EQ(h.focusLabel(), c.last) << c.growths;
    }
}

// A list model of `n` rows keyed "k<row>" that counts how often its rows are looked at.
class CountingModel : public QAbstractListModel
{
public:
    explicit CountingModel(int n) : m_n(n) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_n; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole || role == kRowKeyRole)
            return QStringLiteral("k%1").arg(index.row());
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        ++reads;
        return QAbstractListModel::flags(index);
    }
    mutable int reads = 0;

private:
    int m_n;
};

struct ViewPage
{
    explicit ViewPage(ScreenHarness &h, int rows, bool grid = false) : model(rows)
    {
        view = new QListView;
        view->setObjectName("list");
        view->setUniformItemSizes(true);
        if (grid) {
            view->setFlow(QListView::LeftToRight);
            view->setWrapping(true);
            // Cells of 100 in a view 430 wide give four to a row, with 30 left for the frame and a
            // scroll bar.
            view->setGridSize({100, 60});
            view->setResizeMode(QListView::Adjust);
        }
        view->setModel(&model);
        view->setFixedSize(430, 400);
        wrap = new FocusWrap(view, nullptr, h.scheduler().clock);
        h.show(wrap);
        view->setFocus();
    }
    // The body runs before the members are destroyed, so the wrap goes while the model still
    // exists.
    ~ViewPage() { delete wrap; }

    void select(int row) { view->setCurrentIndex(model.index(row)); }

    CountingModel model;
    QListView *view = nullptr;
    FocusWrap *wrap = nullptr;
};

TEST(FocusWrapOverAView, MovesTheCurrentRowAndWraps)
{
    ScreenHarness h;
    ViewPage page(h, 100'000);
    page.select(0);
    const MoveCase cases[] = {
        {"down", "k0", Qt::Key_Down, "k1"},
        {"up in the first row: the far end", "k0", Qt::Key_Up, "k99999"},
        {"down in the last row: the start", "k99999", Qt::Key_Down, "k0"},
    };
    for (const MoveCase &c : cases) {
        page.select(QString(c.from).mid(1).toInt());
        EXPECT_TRUE(h.press(c.key)) << c.why;
        EXPECT_EQ(h.focusLabel(), c.to) << c.why;
    }
    EXPECT_EQ(page.view->verticalScrollBar()->value(), 0) << "the first row shows at the top";
}

TEST(FocusWrapOverAView, AStepReadsTheSameRowsOnAHugeListAsOnASmallOne)
{
    ScreenHarness h;
    int reads[2] = {};
    const int sizes[2] = {100, 100'000};
    for (int i = 0; i < 2; ++i) {
        ViewPage page(h, sizes[i]);
        page.select(50);
        h.waitForFrames();
        // Showing and selecting read rows too; the reset after the frames leaves just the two
        // steps to be counted.
        page.model.reads = 0;
        ASSERT_TRUE(h.press(Qt::Key_Down, true));
        ASSERT_TRUE(h.press(Qt::Key_Down));
        reads[i] = page.model.reads;
        EXPECT_EQ(h.focusLabel(), "k52");
        h.advanceMs(100);
    }
    EXPECT_EQ(reads[1], reads[0]);
    EXPECT_LT(reads[1], 1000) << "far from every row";
}

// A list model that shows 50 rows and hands out 50 more on each fetch, up to `total`.
class LazyModel : public CountingModel
{
public:
    explicit LazyModel(int total) : CountingModel(total), m_total(total) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_shown; }
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && m_shown < m_total; }
    void fetchMore(const QModelIndex &parent) override
    {
        // The last batch may be smaller; at the full total it is 0, and the check below keeps an
        // empty range from beginInsertRows().
        const int more = std::min(50, m_total - m_shown);
        if (parent.isValid() || more <= 0)
            return;
        ++fetches;
        beginInsertRows({}, m_shown, m_shown + more - 1);
        // The count has to change between the begin and end calls, which the view relies on to
        // follow the model.
        m_shown += more;
        endInsertRows();
    }
    int fetches = 0;

private:
    int m_total;
    int m_shown = 50;
};

TEST(FocusWrapOverAView, WrappingUpwardsLoadsTheEndOfALazyList)
{
    ScreenHarness h;
    LazyModel model(200);
    auto *view = new QListView;
    view->setUniformItemSizes(true);
    view->setModel(&model);
    view->setFixedSize(400, 300);
    auto *wrap = new FocusWrap(view, nullptr, h.scheduler().clock);
    h.show(wrap);
    view->setFocus();
    view->setCurrentIndex(model.index(0, 0));
    // Taken before the key press, so just its own fetches count: 50 rows are there and 150 are
    // missing, which takes three.
    const int before = model.fetches;

    ASSERT_TRUE(h.press(Qt::Key_Up));
    EXPECT_EQ(h.focusLabel(), "k199");
    EXPECT_EQ(model.fetches - before, 3);
    delete wrap;
}

TEST(FocusWrapOverAView, AGridKeepsTheColumnAndPassesOnAtTheRowStart)
{
    ScreenHarness h;
    ViewPage page(h, 18, true); // four to a row: 0-3, 4-7, … , 16-17
    int rightEdge = 0;
    page.wrap->setRightEdge([&] { ++rightEdge; });
    // With four to a row, k1 stands in column 1: down gives 1 + 4 = 5, and up wraps to the last
    // row, 16 and 17, where 17 has the same column.
    const MoveCase cases[] = {
        {"down keeps the column", "k1", Qt::Key_Down, "k5"},
        {"up from the first row: the last row's nearest", "k1", Qt::Key_Up, "k17"},
        {"right within the row", "k5", Qt::Key_Right, "k6"},
    };
    for (const MoveCase &c : cases) {
        page.select(QString(c.from).mid(1).toInt());
        EXPECT_TRUE(h.press(c.key)) << c.why;
        EXPECT_EQ(h.focusLabel(), c.to) << c.why;
    }
    // Row 7 ends its line and row 4 begins one: neither move runs over into the next or previous
    // line.
    page.select(7);
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_EQ(rightEdge, 1);
    page.select(4);
    EXPECT_FALSE(h.press(Qt::Key_Left)) << "the row's start passes on";
    EXPECT_EQ(h.focusLabel(), "k4");
}

} // namespace
