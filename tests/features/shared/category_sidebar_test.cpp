/*
 * Runs the category column in a test window beside a content area with one button and checks its
 * rows, key handling, previews, focus changes and log lines. Key presses go through the harness,
 * and the column gets the harness's scheduler and clock, so delays pass only when a test advances
 * them. The callbacks in the inputs append to calls, which is how most tests see what the column
 * did. TV mode and the rail hooks are process-wide and are reset after each fixture test.
 */
#include "core/config/app_settings.h"
#include "core/metadata/new_items_tracker.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/tv_content_area.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/zeilen_kuerzen.h"
#include "focus_test_widgets.h"
#include "l10n/app_localizations.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using ::testing::Contains;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A channel list in TV mode: the column (230 px) left of a content area holding one button.
class CategoryColumn : public ::testing::Test
{
protected:
    void SetUp() override { AppSettings::instance().tvMode = true; }
    void TearDown() override
    {
        AppSettings::instance().tvMode = false;
        // A test may install a hook that captures its own locals by reference; left in place, it
        // would write to a dead variable when a later test presses Left.
        TvFocusRegistry::setShowAndFocusRail({});
        TvFocusRegistry::setShowAndFocusRailTop({});
    }

    // Gives the categories the ids 1 to n and logs each choice as select: and the id, or
    // select:none when no category is meant. The area name has to match the one build gives the
    // TvContentArea and the one passed to enterCategory.
    CategorySidebarInputs inputs(int categories)
    {
        CategorySidebarInputs in;
        for (int i = 1; i <= categories; ++i)
            in.categories.append({QString::number(i), QStringLiteral("Kategorie %1").arg(i), 10});
        in.onSelect = [this](const std::optional<QString> &id) { calls << "select:" + id.value_or("none"); };
        in.area = "live";
        in.width = 230;
        return in;
    }
    // The name turns up only in calls when the callback runs. Which row appears depends on the
    // field the value is assigned to, and active marks that row's view as the one being shown.
    CategorySidebarInputs::Special special(const QString &name, bool active = false)
    {
        return {[this, name] { calls << name; }, [] { return std::optional<int>(7); }, active};
    }

    // Builds a new page and points column and content at it. The localization scope is set before
    // the column is created. A test that builds in a loop deletes the page,
    // column->parentWidget(), at the end of each round, after which both pointers dangle until the
    // next build.
    CategorySidebar *build(CategorySidebarInputs in)
    {
        auto *page = new QWidget;
        setLocalizationScope(page, "de");
        column = new CategorySidebar(std::move(in), page, &h.scheduler(), &h.scheduler().clock);
        column->setGeometry(0, 0, 230, 720);
        content = addButton(new QWidget, "content-button", {20, 20, 200, 60});
        auto *area = new TvContentArea("live", content->parentWidget(), page);
        area->setGeometry(240, 0, 1000, 720);
        h.show(page);
        h.waitForFrames();
        return column;
    }

    // Enters the column and walks to the row with this focus label.
    void focusRow(const QString &label)
    {
        ASSERT_TRUE(TvFocusRegistry::enterCategory("live"));
        h.waitForFrames();
        // Single presses wrap at the top, so walking up can reach rows below the starting point
        // too. The bound ends the loop when the label never turns up. Labels do not follow the row
        // keys evenly: cat:2 becomes cat-cat:2 and fav becomes cat-fav, but alle and resume become
        // category-all and category-resume.
        for (int i = 0; i < 30 && h.focusLabel() != label; ++i)
            h.press(Qt::Key_Up);
        ASSERT_EQ(h.focusLabel(), label);
        // Long enough for a preview started by the walk to fire, so that clearing calls afterwards
        // removes it and the test starts from an empty list.
        h.advanceMs(1000);
        calls.clear();
    }

    ScreenHarness h;
    CategorySidebar *column = nullptr;
    QWidget *content = nullptr;
    QStringList calls;
};

TEST_F(CategoryColumn, RowsComeInTheirFixedOrderAroundTheCategories)
{
    CategorySidebarInputs in = inputs(2);
    // The fields are set in a different order from the expected rows, so the order must come from
    // the column itself.
    in.neu = in.resume = in.gemerkt = in.fav = in.fav18 = special("x");
    in.onGuide = [] {};
    in.onSport = [] {};
    build(in);
    EXPECT_THAT(column->rowKeys(),
                ElementsAre("guide", "fav", "fav18", "resume", "gemerkt", "alle", "neu", "cat:1", "cat:2", "sport"));

    // New inputs replace the old ones as a whole: rows whose field is no longer set disappear.
    column->setInputs(inputs(0));
    EXPECT_THAT(column->rowKeys(), ElementsAre("alle")) << "no callbacks, no categories: all alone";
}

TEST_F(CategoryColumn, HoldingDownStepsThreeRowsPer200MsAndStopsAtTheEnd)
{
    build(inputs(19)); // 20 rows: "alle" and 19 categories
    focusRow("category-all");
    QStringList visited;
    h.press(Qt::Key_Down);
    visited << h.focusLabel();
    // The press moves one row to cat:1, and the first held step follows at once because a press
    // does not use up the 200 ms. From there it goes in threes, 4, 7, up to 19, and the last two
    // rounds stay on 19 while the key still counts as handled.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(h.press(Qt::Key_Down, true)) << "always handled";
        visited << h.focusLabel();
        h.press(Qt::Key_Down, true); // too soon: refused
        h.advanceMs(200);
    }
    EXPECT_THAT(visited, ElementsAre("cat-cat:1", "cat-cat:4", "cat-cat:7", "cat-cat:10", "cat-cat:13", "cat-cat:16",
                                     "cat-cat:19", "cat-cat:19", "cat-cat:19"));
}

TEST_F(CategoryColumn, APressWrapsRoundAHeldKeyDoesNot)
{
    build(inputs(3));
    focusRow("category-all");
    // A held key has no target beyond the first row and stays, while the single press below goes
    // round to the last one.
    h.press(Qt::Key_Up, true);
    EXPECT_EQ(h.focusLabel(), "category-all");
    EXPECT_TRUE(h.press(Qt::Key_Up));
    EXPECT_EQ(h.focusLabel(), "cat-cat:3");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "category-all");
}

TEST_F(CategoryColumn, FocusRestingOnACategoryPreviewsItOnlyForShortLists)
{
    // The two counts lie on either side of the limit: 1000 items still allow a preview, 1001 do
    // not.
    for (const int items : {1000, 1001}) {
        SCOPED_TRACE(items);
        calls.clear();
        CategorySidebarInputs in = inputs(3);
        in.itemCount = items;
        in.selectedId = "1";
        build(in);
        focusRow("category-all");
        h.press(Qt::Key_Down); // the selected category: nothing to preview
        h.advanceMs(400);
        // Focus rests on cat:2 for 399 ms only, so the next press cancels its preview and cat:3 is
        // the one reported after a full 400 ms.
        h.press(Qt::Key_Down);
        h.advanceMs(399);
        h.press(Qt::Key_Down);
        h.advanceMs(400);
        EXPECT_EQ(calls, items <= 1000 ? QStringList{"select:3"} : QStringList{});
        delete column->parentWidget();
    }
}

TEST_F(CategoryColumn, ArrowRightOpensOrEntersByTheRow)
{
    struct Case
    {
        const char *name;
        std::function<void(CategorySidebarInputs &)> setup;
        QString row;
        QStringList calls;
    };
    // Right always ends in the content, but first opens what is not yet shown. Category 2 is
    // chosen again when the resume view covers it, and not when it is already on screen. The
    // favourites callback runs, whereas the guide callback does not, so calls stays empty there.
    const std::vector<Case> cases = {
        {"selected category", [](CategorySidebarInputs &in) { in.selectedId = "2"; }, "cat-cat:2", {}},
        {"selected, resume shown",
         [this](CategorySidebarInputs &in) {
             in.selectedId = "2";
             in.resume = special("resume", true);
         },
         "cat-cat:2",
         {"select:2"}},
        {"favourites not shown", [this](CategorySidebarInputs &in) { in.fav = special("fav"); }, "cat-fav", {"fav"}},
        {"guide", [this](CategorySidebarInputs &in) { in.onGuide = [this] { calls << "guide"; }; }, "cat-guide", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CategorySidebarInputs in = inputs(3);
        c.setup(in);
        build(in);
        focusRow(c.row);
        EXPECT_TRUE(h.press(Qt::Key_Right));
        h.waitForFrames();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(h.focusLabel(), "content-button");
        delete column->parentWidget();
    }
}

TEST_F(CategoryColumn, OkOnACategoryChoosesItAndEntersTheContentOnASpecialRowRunsItsCallback)
{
    CategorySidebarInputs in = inputs(3);
    in.fav = special("fav");
    build(in);
    focusRow("cat-fav");
    EXPECT_TRUE(h.press(Qt::Key_Return));
    EXPECT_EQ(calls, QStringList{"fav"});
    // A special row runs its callback and keeps the focus, unlike a category, which hands it to
    // the content.
    EXPECT_EQ(h.focusLabel(), "cat-fav");

    calls.clear();
    // Two steps down lead from fav over alle to cat:1.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_TRUE(h.press(Qt::Key_Return));
    h.waitForFrames();
    // Goes past the 400 ms of the preview that began when focus reached cat:1; if OK did not
    // cancel it, select:1 would appear twice.
    h.advanceMs(1000);
    EXPECT_EQ(calls, QStringList{"select:1"}) << "chosen once, no preview after it";
    EXPECT_EQ(h.focusLabel(), "content-button");
}

TEST_F(CategoryColumn, EnteringPicksTheActiveViewTheSelectionOrTheTop)
{
    struct Case
    {
        const char *name;
        std::function<void(CategorySidebarInputs &)> setup;
        QString focus;
    };
    // An active special view wins over the selected category. With neither, focus lands on the
    // first row, which is resume if that row exists and alle otherwise.
    const std::vector<Case> cases = {
        {"favourites shown",
         [this](CategorySidebarInputs &in) {
             in.fav = special("fav", true);
             in.selectedId = "2";
         },
         "cat-fav"},
        {"a selected category", [](CategorySidebarInputs &in) { in.selectedId = "2"; }, "cat-cat:2"},
        {"neither, with resume", [this](CategorySidebarInputs &in) { in.resume = special("resume"); },
         "category-resume"},
        {"neither", [](CategorySidebarInputs &) {}, "category-all"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        CategorySidebarInputs in = inputs(3);
        c.setup(in);
        build(in);
        // With focus in the content the column collapses to its strip, the state from which
        // entering has to expand it.
        content->setFocus();
        ASSERT_TRUE(column->isCollapsed());
        EXPECT_EQ(column->width(), CategorySidebar::kStripWidth);
        // The width opens during this call, but focus arrives only with a later frame, so the
        // label is read after waitForFrames.
        EXPECT_TRUE(TvFocusRegistry::enterCategory("live"));
        EXPECT_FALSE(column->isCollapsed()) << "expands first";
        h.waitForFrames();
        EXPECT_EQ(h.focusLabel(), c.focus) << "a frame later";
        EXPECT_EQ(column->width(), 230);
        h.advanceMs(1000);
        EXPECT_THAT(calls, IsEmpty()) << "landing after entering previews nothing";
        delete column->parentWidget();
    }
}

TEST_F(CategoryColumn, ArrowLeftGoesToTheRailOrPassesOn)
{
    AppSettings::instance().tvMode = false;
    build(inputs(1));
    focusRow("category-all");
    EXPECT_FALSE(h.press(Qt::Key_Left)) << "pointer mode: no rail hooks";
    EXPECT_EQ(h.focusLabel(), "category-all");

    QList<bool> rail;
    // Only the hook is added and TV mode stays off, so the hook alone decides whether Left is
    // handled. The held repeat returns true without calling it, which leaves one entry in rail.
    TvFocusRegistry::setShowAndFocusRail([&](bool oben) { rail << oben; });
    EXPECT_TRUE(h.press(Qt::Key_Left));
    EXPECT_TRUE(h.press(Qt::Key_Left, true)) << "a held left is swallowed";
    EXPECT_THAT(rail, ElementsAre(false));
}

TEST_F(CategoryColumn, LogsEmptyPhasesCountsAndSlowSteps)
{
    build(inputs(0));
    // Repeating the empty inputs adds no line: one empty phase is logged once, until categories
    // have come in between.
    column->setInputs(inputs(0));
    column->setInputs(inputs(40));
    h.waitForFrames();
    column->setInputs(inputs(0));
    h.waitForFrames();
    QStringList lines = h.logLines();
    lines.removeIf([](const QString &l) { return !l.startsWith("Kategorienleiste"); });
    // Each change of the count adds a line, and each empty phase adds one more before it. The row
    // count is one above the categories because of alle, and the fifth line is counted but not
    // compared.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "Kategorienleiste live: LEER");
    EXPECT_THAT(lines[1].toStdString(),
                ContainsRegex("^Kategorienleiste live: 0 Kategorien, 1 Zeilen, Fenster [0-9]+px$"));
    EXPECT_THAT(lines[2].toStdString(),
                ContainsRegex("^Kategorienleiste live: 40 Kategorien, 41 Zeilen, Fenster [0-9]+px$"));
    EXPECT_EQ(lines[3], "Kategorienleiste live: LEER") << "a new empty phase";

    column->setInputs(inputs(40));
    focusRow("category-all");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The event goes straight to the focused widget, so that the clock can move 401 ms between the
    // step and the frame that completes it. That span is what the log line reports.
    QApplication::sendEvent(QApplication::focusWidget(), &down);
    h.scheduler().clock.advanceMs(401);
    h.waitForFrames();
    EXPECT_THAT(h.logLines(), Contains("LEISTE live: Schritt 401ms (runter, 41 Eintraege)"));
}

// As a screen places it: in a layout, left of the content. The rows are as wide as the column from the first frame,
// so that nothing scrolls sideways and the counts stay in view.
TEST(CategoryColumnLayout, InALayoutItsRowsFitTheColumnAndTheCountsStayInView)
{
    ScreenHarness h(ScreenHarness::kTv);
    auto *screen = new QWidget;
    setLocalizationScope(screen, "en");
    auto *reihe = new QHBoxLayout(screen);
    reihe->setContentsMargins(0, 0, 0, 0);
    CategorySidebarInputs in;
    in.categories = {{QStringLiteral("1"), QStringLiteral("Nachrichten"), 1234},
                     {QStringLiteral("2"), QStringLiteral("Dokumentationen aus aller Welt in voller Länge"), 87}};
    in.onSelect = [](const std::optional<QString> &) {};
    in.area = "live";
    in.width = 230;
    auto *column = new CategorySidebar(in, screen, &h.scheduler(), &h.scheduler().clock);
    reihe->addWidget(column);
    reihe->addWidget(new QWidget, 1);
    h.show(screen);
    QListView *list = column->list();
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "nothing to scroll sideways";
    for (int row = 0; row < list->model()->rowCount(); ++row)
        EXPECT_EQ(list->visualRect(list->model()->index(row, 0)).width(), list->viewport()->width()) << row;
}

// A long name shrinks to fit, but not below three quarters of its size; beyond that it is cut.
TEST(CategoryColumnLayout, ANameShrinksToAFloorAndIsCutBeyondIt)
{
    QFont schrift(QStringLiteral("DejaVu Sans"));
    schrift.setPixelSize(16);
    const QString kurz = QStringLiteral("Sport");
    // shrinkOrElide changes the font it is given, so each case starts again from a fresh copy of
    // schrift.
    QFont f = schrift;
    EXPECT_EQ(shrinkOrElide(kurz, f, 200, 0.75), kurz);
    EXPECT_EQ(f.pixelSize(), 16) << "a name that fits keeps its size";

    const QString etwas = QStringLiteral("Nachrichten aus aller Welt");
    f = schrift;
    // Nine tenths of the full width calls for roughly 14 px, which lies above the floor of 16 *
    // 0.75 = 12, so the name stays whole.
    const int breite = QFontMetrics(schrift).horizontalAdvance(etwas) * 9 / 10;
    EXPECT_EQ(shrinkOrElide(etwas, f, breite, 0.75), etwas) << "a little smaller, whole";
    EXPECT_LT(f.pixelSize(), 16);
    EXPECT_GE(f.pixelSize(), 12);

    const QString lang = QStringLiteral("Dokumentationen und Reportagen aus aller Welt in voller Länge");
    f = schrift;
    const QString gezeigt = shrinkOrElide(lang, f, 120, 0.75);
    EXPECT_EQ(f.pixelSize(), 12) << "never below the floor";
    EXPECT_TRUE(gezeigt.endsWith(QChar(0x2026))) << gezeigt.toStdString();
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(gezeigt), 120);
}

TEST_F(CategoryColumn, NewRowFollowsTheTracker)
{
    CategorySidebarInputs in = inputs(2);
    in.neu = special("neu");
    build(in);
    QSignalSpy changed(column->list()->model(), &QAbstractItemModel::dataChanged);
    Observable<int> &changes = NewItemsTracker::instance().changes();
    // The tracker is shared by the whole process, so the test adds one to whatever value it holds
    // and is sure to set a different one.
    changes.set(changes.value() + 1);
    // One dataChanged for one row means that the list is not rebuilt and the other rows are left
    // alone.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), column->rowKeys().indexOf("neu"));
}

} // namespace
