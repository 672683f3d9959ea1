/*
 * Works the screen that orders and hides the categories of a section, over a loader whose answers
 * the test holds back. A test opens the screen, lets it ask for its categories, answers, and then
 * moves through rows and their buttons by key. Results are read from three places: the model for
 * what is shown, the category store for what is kept, and the settings revision for what the rest
 * of the program is told. The store is written while the screen is open, but the revision rises on
 * leaving, and just after a change.
 */
#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "features/settings/categories_settings_screen.h"
#include "features/settings/category_visibility_list.h"
#include "features/settings/category_visibility_screen.h"
#include "features/shared/lade_ring.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/gated_calls.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

using Antwort = ProviderResult<QList<VodCategory>>;

const QString kLive = QStringLiteral("live");

// Builds c1 to cN in order. Every third category has no number, so c3 and c6 come without one
// while c1, c2 and c4 carry 7, 14 and 28.
Antwort kategorien(int anzahl)
{
    Antwort antwort;
    for (int i = 1; i <= anzahl; ++i)
        antwort.value << VodCategory{QStringLiteral("c%1").arg(i), QStringLiteral("Kategorie %1").arg(i),
                                     i % 3 == 0 ? std::optional<int>() : std::optional<int>(i * 7)};
    return antwort;
}

QStringList ids(const QList<VodCategory> &liste)
{
    QStringList out;
    for (const VodCategory &k : liste)
        out << k.id;
    return out;
}

TEST(CategoryVisibilityScreen, AMovedRowKeepsOneRowAboveOrBelowInView)
{
    // Rows are 64 high, so a view of 640 shows ten. Row 8 with the one below it ends at 8 * 64 +
    // 128 = 640 and fits; row 9 ends at 704, so the list must go to 64. Row 10 at offset 640 needs
    // row 9 above it, which starts at 576. No value means no scrolling, and the result may lie
    // outside the bar's range.
    const struct
    {
        int offset, viewport, row;
        std::optional<int> ziel;
    } faelle[] = {
        {0, 640, 3, std::nullopt},       // in the middle of the view
        {0, 640, 8, std::nullopt},       // the row below it ends with the view
        {0, 640, 9, 9 * 64 + 128 - 640}, // the row below it would be cut off
        {640, 640, 10, 9 * 64},          // the row above it is out of view
        {640, 640, 11, std::nullopt},    // the row above shows exactly
        {0, 640, 0, -64},                // clamped later
    };
    for (const auto &f : faelle)
        EXPECT_EQ(CategoryVisibilityScreen::keepVisibleTarget(f.offset, f.viewport, f.row, 64), f.ziel)
            << f.offset << " " << f.row;
}

// The order screen of the live section over a plain first page, for the active profile's fresh category order.
class CategoryVisibilityTest : public ::testing::Test
{
public:
    explicit CategoryVisibilityTest(QSize groesse = ScreenHarness::k720p) : h(groesse) { einrichten(); }
    explicit CategoryVisibilityTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    // Loads a test left unanswered get an empty answer here, while the gate still exists, so none
    // is left waiting when the members go.
    ~CategoryVisibilityTest() override { lader.answerOpen(Antwort{}); }

    void einrichten()
    {
        // Waited for, so that the store has its profile before a screen reads from it.
        QCoro::waitFor(CategoryOrderStore::instance().initFor(QStringLiteral("anna")));
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }

    KategorienQuelle quelle()
    {
        // Works in two steps: naming a section gives a loader, and calling that loader starts the
        // gated request. Pushing a page therefore asks for nothing until the page itself loads.
        // The loader holds the fixture's pointer and must not outlive it.
        return [this](QString section) -> KategorienLader { return [this, section] { return lader.fn()(section); }; };
    }

    // Opens the screen of the live section and answers its load with `antwort`.
    void oeffnen(const Antwort &antwort)
    {
        Navigator::instance().push([this](QWidget *parent) {
            return new CategoryVisibilityScreen(kLive, QStringLiteral("Live TV"), quelle()(kLive), parent);
        });
        // The screen must have asked before it can be answered, hence the frames. The answer goes
        // to the newest request, as a test may open the screen more than once; the second frames
        // let the rows appear.
        h.waitForFrames();
        lader.answer(lader.asked.size() - 1, antwort);
        h.waitForFrames();
    }
    void verlassen()
    {
        h.press(Qt::Key_Escape);
        // A page removed with a deferred delete would stay alive until the event loop handles it.
        // Forcing that here means the screen is gone before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CategoryVisibilityScreen *screen() const
    {
        // Null when another page is on top, which the tests use to see that the screen has closed.
        // The helpers below need it to be open.
        return qobject_cast<CategoryVisibilityScreen *>(Navigator::instance().top());
    }
    CategoryVisibilityList *liste() const { return screen()->list(); }
    QStringList gezeigt() const { return screen()->model()->ids(); }
    QStringList gespeichert() const
    {
        // Applies the stored order to a fresh provider list of seven instead of reading the
        // screen. Where a test showed fewer rows, the extra ones come last and are cut off before
        // comparing.
        return ids(CategoryOrderStore::instance().applyOrderOnly(kLive, kategorien(7).value));
    }

    ScreenHarness h;
    GatedCalls<QString, Antwort> lader;
};

TEST_F(CategoryVisibilityTest, TheSectionRowsOpenTheirOrderScreenAndLoadItOnce)
{
    Navigator::instance().push([this](QWidget *parent) { return new CategoriesSettingsScreen(parent, quelle()); });
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "categories-live");
    h.hoverSweep();
    h.savePicture("categories_settings");
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "categories-series");
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Select);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->title(), "Categories: Movies");
    // One request, for the section that was opened: the page with the section rows loads nothing
    // itself. It is left unanswered, so the ring keeps showing.
    EXPECT_EQ(lader.asked, QStringList{"vod"});
    EXPECT_TRUE(screen()->findChild<LadeRing *>()->isVisible());

    verlassen();
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(h.focusLabel(), "categories-vod");
    EXPECT_EQ(lader.asked, QStringList{"vod"});
}

TEST_F(CategoryVisibilityTest, RowsComeInProviderOrderAndOneMoveStoresTheWholeList)
{
    oeffnen(kategorien(6));
    EXPECT_EQ(gezeigt(), (QStringList{"c1", "c2", "c3", "c4", "c5", "c6"}));
    EXPECT_EQ(h.focusLabel(), "c1");
    EXPECT_EQ(liste()->stop(), CategoryVisibilityList::tick);

    h.press(Qt::Key_Right);
    EXPECT_EQ(liste()->stop(), CategoryVisibilityList::down) << "the first row's upward buttons are passed over";
    h.press(Qt::Key_Select);
    EXPECT_EQ(gezeigt(), (QStringList{"c2", "c1", "c3", "c4", "c5", "c6"}));
    EXPECT_EQ(h.focusLabel(), "c1") << "the focus moves with the row";
    EXPECT_EQ(gespeichert(), (QStringList{"c2", "c1", "c3", "c4", "c5", "c6", "c7"}))
        << "a category the provider adds later comes after all stored ones";
}

TEST_F(CategoryVisibilityTest, ToTheTopOnTheFifthRowKeepsTheFirstFourInOrderBelowIt)
{
    oeffnen(kategorien(6));
    // Four steps from c1 reach c5. Going right from the tick, the first button is the one to the
    // top, which is passed over on the first row.
    for (int i = 0; i < 4; ++i)
        h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "c5");
    h.press(Qt::Key_Right);
    EXPECT_EQ(liste()->stop(), CategoryVisibilityList::toTop);
    EXPECT_EQ(CategoryVisibilityList::tooltip(liste()->stop()), "Ganz nach oben");
    h.press(Qt::Key_Select);
    EXPECT_EQ(gezeigt(), (QStringList{"c5", "c1", "c2", "c3", "c4", "c6"}));
    EXPECT_EQ(h.focusLabel(), "c5");
    EXPECT_EQ(liste()->stop(), CategoryVisibilityList::tick) << "the disabled button gives the focus up";

    // On the last row the downward buttons are out of reach.
    for (int i = 0; i < 5; ++i)
        h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "c6");
    // Two presses reach the button for one step up; the other two change nothing because the
    // downward buttons are disabled here.
    for (int i = 0; i < 4; ++i)
        h.press(Qt::Key_Right);
    EXPECT_EQ(liste()->stop(), CategoryVisibilityList::up);
    h.press(Qt::Key_Select);
    EXPECT_EQ(gezeigt(), (QStringList{"c5", "c1", "c2", "c3", "c6", "c4"}));
    EXPECT_EQ(gespeichert().mid(0, 6), gezeigt());
}

TEST_F(CategoryVisibilityTest, AHiddenCategoryStaysUntickedMutedAndMovableAndLeavingAfterAChangeRaisesTheRevisionOnce)
{
    QCoro::waitFor(CategoryOrderStore::instance().setHidden(kLive, QStringLiteral("c2"), true));
    // Read after c2 was hidden in the store, so that preparation cannot count as a change made by
    // the screen.
    const int revision = AppSettings::instance().revision.value();
    oeffnen(kategorien(4));
    // Asks by position, not by id: once c2 has moved up, row 0 means c2.
    const auto versteckt = [this](int row) {
        return screen()->model()->index(row).data(CategoryVisibilityModel::kHiddenRole).toBool();
    };
    EXPECT_EQ(gezeigt(), (QStringList{"c1", "c2", "c3", "c4"})) << "hidden ones stay in this list";
    EXPECT_TRUE(versteckt(1));
    EXPECT_FALSE(versteckt(0));

    // The focus starts on the tick of c1, so this hides c1 as a second category beside c2.
    h.press(Qt::Key_Select);
    EXPECT_TRUE(versteckt(0));
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    EXPECT_EQ(liste()->stop(), CategoryVisibilityList::up);
    h.press(Qt::Key_Select);
    EXPECT_EQ(gezeigt(), (QStringList{"c2", "c1", "c3", "c4"}));
    EXPECT_TRUE(versteckt(0)) << "the hidden row moved";
    EXPECT_EQ(CategoryOrderStore::instance().hiddenFor(kLive), (QSet<QString>{"c1", "c2"}));
    h.hoverSweep();
    h.savePicture("category_visibility");
    EXPECT_EQ(AppSettings::instance().revision.value(), revision) << "nothing while the screen is open";

    verlassen();
    // Hiding c1 and moving c2 were two changes, yet leaving raises the revision by one.
    EXPECT_EQ(AppSettings::instance().revision.value(), revision + 1);

    oeffnen(kategorien(4));
    verlassen();
    EXPECT_EQ(AppSettings::instance().revision.value(), revision + 1) << "no change, no revision";
}

TEST_F(CategoryVisibilityTest, AChangeJustBeforeTheProgramEndsIsStoredAndReloadsNothing)
{
    const int revision = AppSettings::instance().revision.value();
    oeffnen(kategorien(4));
    h.press(Qt::Key_Select);
    // The store already has the change while the screen is open, so ending the program does not
    // depend on leaving the screen first.
    EXPECT_EQ(CategoryOrderStore::instance().hiddenFor(kLive), QSet<QString>{"c1"});
    endAppRoot(h);
    EXPECT_EQ(AppSettings::instance().revision.value(), revision) << "nothing reloads in a window that is going away";
}

TEST_F(CategoryVisibilityTest, MovingARowToTheBottomOfALongListGlidesItIntoViewButADropDoesNot)
{
    oeffnen(kategorien(40));
    QScrollBar *bar = liste()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // On the first row the upward buttons are skipped, so two presses lead over the single step
    // down to the button for the bottom.
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    EXPECT_EQ(liste()->stop(), CategoryVisibilityList::toBottom);
    h.press(Qt::Key_Select);
    EXPECT_EQ(gezeigt().last(), "c1");
    auto *gleiten = bar->findChild<QPropertyAnimation *>();
    ASSERT_NE(gleiten, nullptr);
    // The row is now at index 39. With room for one more below it, the view would have to end at
    // 41 row heights, but the list has 40, so the bar's maximum is the limit.
    EXPECT_EQ(gleiten->endValue().toInt(), bar->maximum()) << "the row and the space of one below it, clamped";
    EXPECT_EQ(gleiten->duration(), CategoryVisibilityScreen::kScrollMs);
    EXPECT_EQ(gleiten->easingCurve().type(), QEasingCurve::OutCubic);
    // Jumps to the end of the glide instead of waiting for it. The deferred delete is then run so
    // that an animation found after the drop could only be a new one.
    gleiten->setCurrentTime(gleiten->duration());
    EXPECT_EQ(bar->value(), bar->maximum());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A row dropped onto the lower half of another lands behind it; the list stays where it is.
    bar->setValue(0);
    // Row 0 is c2 after the move before. The test owns the data and deletes it after the drop,
    // since the events merely point to it.
    QMimeData *daten = liste()->dragData(screen()->model()->index(0));
    const QRect ziel = liste()->visualRect(screen()->model()->index(3));
    // Four pixels above the lower edge of row 3, which is c5, is well inside its lower half. So c2
    // lands behind c5: c3, c4, c5, c2, c6.
    const QPoint ablage(ziel.center().x(), ziel.bottom() - 4);
    // The events go to the viewport, where a scroll area receives its drags, and in viewport
    // coordinates, as the row's rectangle is given.
    QDragEnterEvent hinein(ablage, Qt::MoveAction, daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(liste()->viewport(), &hinein);
    ASSERT_TRUE(hinein.isAccepted());
    QDropEvent drop(ablage, Qt::MoveAction, daten, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(liste()->viewport(), &drop);
    delete daten;
    EXPECT_EQ(gezeigt().mid(0, 5), (QStringList{"c3", "c4", "c5", "c2", "c6"}));
    EXPECT_EQ(gespeichert().mid(0, 5), gezeigt().mid(0, 5));
    EXPECT_EQ(bar->findChild<QPropertyAnimation *>(), nullptr);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(CategoryVisibilityTest, AFailedLoadShowsTheMaskedErrorAndAScreenGoneBeforeTheAnswerDoesNothing)
{
    // The message carries an address with a password in its query. The label must keep the
    // readable beginning and lose the password.
    oeffnen(Antwort::failed({QStringLiteral("Keine Verbindung: http://tv.example/player_api.php?password=geheim")}));
    const QString text = screen()->findChild<QLabel *>("category-visibility-error")->text();
    EXPECT_TRUE(text.startsWith("Error while loading:\nKeine Verbindung")) << text.toStdString();
    EXPECT_FALSE(text.contains("geheim")) << text.toStdString();
    EXPECT_EQ(screen()->model()->rowCount(), 0);
    verlassen();

    const int revision = AppSettings::instance().revision.value();
    // Pushed by hand, because the helper would answer the load at once and here the answer has to
    // come after the screen has closed.
    Navigator::instance().push([this](QWidget *parent) {
        return new CategoryVisibilityScreen(kLive, QStringLiteral("Live TV"), quelle()(kLive), parent);
    });
    h.waitForFrames();
    verlassen();
    EXPECT_EQ(screen(), nullptr);
    // Index 1 is the second load of this test; the failed one was 0. The screen that asked no
    // longer exists, so neither store nor revision may change.
    lader.answer(1, kategorien(3));
    h.waitForFrames();
    EXPECT_EQ(AppSettings::instance().revision.value(), revision);
    EXPECT_TRUE(CategoryOrderStore::instance().hiddenFor(kLive).isEmpty());
}

class CategoryVisibilityTvTest : public CategoryVisibilityTest
{
public:
    CategoryVisibilityTvTest() : CategoryVisibilityTest(ScreenHarness::kTv) {}
};

TEST_F(CategoryVisibilityTvTest, TheTelevisionShowsTheRowsAtTheirHeight)
{
    QCoro::waitFor(CategoryOrderStore::instance().setHidden(kLive, QStringLiteral("c3"), true));
    oeffnen(kategorien(12));
    // Puts the focus on a button of the second row, so the picture shows a focused button along
    // with the hidden c3.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Right);
    EXPECT_EQ(liste()->visualRect(screen()->model()->index(1)).height(), CategoryVisibilityList::kRowHeight);
    h.savePicture("category_visibility_tv");
}

} // namespace
