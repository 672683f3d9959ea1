/*
 * Checks the arrow keys on a scrolling detail page, and the small RuckelTipp widget beside it.
 * Each navigation test opens a page through the Navigator singleton, focuses a button, presses
 * keys, and compares focus, scroll position and page depth. A key first tries to move the focus,
 * then scrolls the page, and is passed on unhandled when neither is possible. Scrolling is
 * animated, so tests end the running glide before they read the scroll bar.
 */
#include "features/shared/tv_detail_navigation.h"
#include "root/navigator.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

using namespace tolvek;
using test::ScreenHarness;

namespace {

// The object name lets tests find the button and compare it with the focus label. The focus policy
// is set outright so that it does not depend on the platform style's default.
QPushButton *knopf(const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(name, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// A detail page: a video button above, then the scrolling details holding the given buttons, each followed by
// a tall text block, inside a navigation.
class DetailSeite : public QWidget
{
public:
    // Without a fahrweise the page uses the constructor that takes a bool, so the tests see the
    // default step, duration and key handling; with one, exactly the given values apply.
    DetailSeite(const QStringList &knoepfe, QWidget *parent,
                std::optional<TvDetailNavigation::Fahrweise> fahrweise = std::nullopt)
        : QWidget(parent)
    {
        // The video button and the navigation share this scope, but the video lies outside the
        // scroll area. That is why Up can leave the details for it once they are scrolled to the
        // top.
        auto *scope = new TvFocusScope(this);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scope);
        auto *spalte = new QVBoxLayout(scope);
        spalte->addWidget(knopf(QStringLiteral("video"), scope));
        auto *inhalt = new QWidget;
        auto *zeilen = new QVBoxLayout(inhalt);
        for (const QString &name : knoepfe) {
            auto *zeile = new QHBoxLayout;
            zeile->addWidget(knopf(name, inhalt));
            zeile->addStretch(1);
            zeilen->addLayout(zeile);
            auto *text = new QLabel(QStringLiteral("…"), inhalt);
            // The height forces a scroll range: with "a" and "b" there are at least 1500 pixels
            // between the two buttons and as many below "b", so Down still has something to scroll
            // after the last button.
            text->setFixedHeight(1500);
            zeilen->addWidget(text);
        }
        bereich = new QScrollArea;
        bereich->setWidgetResizable(true);
        bereich->setWidget(inhalt);
        navigation = fahrweise ? new TvDetailNavigation(bereich, *fahrweise, scope)
                               : new TvDetailNavigation(bereich, true, scope);
        spalte->addWidget(navigation, 1);
    }

    QScrollBar *bar() const { return bereich->verticalScrollBar(); }
    // Runs the running glide to its end.
    void gleitenBeenden() const
    {
        // The glide is found as a child of the scroll bar. Jumping to its full duration sets the
        // end value at once, without waiting in real time; when no glide exists, nothing happens.
        if (auto *glide = bar()->findChild<QPropertyAnimation *>())
            glide->setCurrentTime(glide->duration());
    }

    QScrollArea *bereich;
    TvDetailNavigation *navigation;
};

class TvDetailNavigationTest : public ::testing::Test
{
protected:
    // Opens the page on a fresh stack, on top of a list page if ueberListe is set, which gives a
    // depth of 2. The factory writes to the local variable seite, so the Navigator has to build
    // the page before this method returns.
    DetailSeite *oeffnen(const QStringList &knoepfe, bool ueberListe,
                         std::optional<TvDetailNavigation::Fahrweise> fahrweise = std::nullopt)
    {
        stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(stapel);
        if (ueberListe)
            Navigator::instance().push([](QWidget *parent) { return knopf(QStringLiteral("liste"), parent); });
        DetailSeite *seite = nullptr;
        Navigator::instance().push([&](QWidget *parent) { return seite = new DetailSeite(knoepfe, parent, fahrweise); });
        h.show(stapel);
        return seite;
    }

    ScreenHarness h;
    QStackedWidget *stapel = nullptr;
};

TEST_F(TvDetailNavigationTest, UpAndDownMoveTheFocusBeforeTheyScroll)
{
    DetailSeite *seite = oeffnen({QStringLiteral("a"), QStringLiteral("b")}, false);
    seite->findChild<QWidget *>(QStringLiteral("a"))->setFocus();
    EXPECT_TRUE(h.press(Qt::Key_Down));
    EXPECT_EQ(h.focusLabel(), QStringLiteral("b"));
    // Moving the focus to "b" may scroll the page too, so that glide has to end before the value
    // is taken as the starting point for the next step.
    seite->gleitenBeenden();
    const int unten = seite->bar()->value();

    EXPECT_TRUE(h.press(Qt::Key_Down)) << "nothing below: the page scrolls";
    EXPECT_EQ(h.focusLabel(), QStringLiteral("b"));
    auto *glide = seite->bar()->findChild<QPropertyAnimation *>();
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide->duration(), TvDetailNavigation::kRollMs);
    EXPECT_EQ(glide->easingCurve().type(), QEasingCurve::OutCubic);
    seite->gleitenBeenden();
    // The step is cut off at the end of the range, so the expected value is capped the same way.
    EXPECT_EQ(seite->bar()->value(), qMin(unten + TvDetailNavigation::kSchritt, seite->bar()->maximum()));

    EXPECT_FALSE(h.press(Qt::Key_Down, true)) << "repeats are not handled";
}

TEST_F(TvDetailNavigationTest, AtTheEndDownPassesOnAndUpScrollsBack)
{
    DetailSeite *seite = oeffnen({QStringLiteral("a")}, false);
    seite->findChild<QWidget *>(QStringLiteral("a"))->setFocus();
    const int ende = seite->bar()->maximum();
    // The range has to exceed one step, otherwise the way back up would stop at 0 and the exact
    // difference below would not hold.
    ASSERT_GT(ende, TvDetailNavigation::kSchritt);
    seite->bar()->setValue(ende);

    EXPECT_FALSE(h.press(Qt::Key_Down));
    EXPECT_EQ(seite->bar()->value(), ende);
    // Up scrolls although the video button lies above: the page is not at its top yet, so the
    // focus stays on "a" and the position falls by one step.
    EXPECT_TRUE(h.press(Qt::Key_Up));
    seite->gleitenBeenden();
    EXPECT_EQ(seite->bar()->value(), ende - TvDetailNavigation::kSchritt);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("a"));
}

TEST_F(TvDetailNavigationTest, UpAtTheTopLeavesThePageUpwards)
{
    DetailSeite *seite = oeffnen({QStringLiteral("a")}, false);
    seite->findChild<QWidget *>(QStringLiteral("a"))->setFocus();
    ASSERT_EQ(seite->bar()->value(), 0);
    EXPECT_TRUE(h.press(Qt::Key_Up));
    EXPECT_EQ(h.focusLabel(), QStringLiteral("video"));
}

// Over a list, Left is handled and the depth falls by one, from 2 to 1. As the lowest page, the
// press is passed on and the depth stays.
TEST_F(TvDetailNavigationTest, LeftClosesThePageOnlyWhenThereIsOneToGoBackTo)
{
    for (const bool ueberListe : {true, false}) {
        SCOPED_TRACE(ueberListe);
        DetailSeite *seite = oeffnen({QStringLiteral("a")}, ueberListe);
        seite->findChild<QWidget *>(QStringLiteral("a"))->setFocus();
        const int tiefe = Navigator::instance().depth();
        EXPECT_EQ(h.press(Qt::Key_Left), ueberListe);
        EXPECT_EQ(Navigator::instance().depth(), ueberListe ? tiefe - 1 : tiefe);
        // Removes this round's stack and its pages, so the next round attaches a new one to the
        // Navigator.
        delete stapel;
    }
}

// A page with its own step: a shorter, quicker glide, held keys scroll on, and left stays with the page's parents.
TEST_F(TvDetailNavigationTest, APageOfItsOwnGlidesItsStepAlsoWhenHeldAndLeavesLeftToItsParents)
{
    const TvDetailNavigation::Fahrweise eigene{.schritt = 240, .rollMs = 120, .wiederholt = true,
                                               .linksVerlassen = false};
    DetailSeite *seite = oeffnen({QStringLiteral("a")}, true, eigene);
    seite->findChild<QWidget *>(QStringLiteral("a"))->setFocus();
    // The first round presses, the second holds the key, and both must add exactly 240 to the
    // value read before. The expectation is not capped, so the scroll range has to hold both
    // steps.
    for (const bool gehalten : {false, true}) {
        SCOPED_TRACE(gehalten);
        const int vorher = seite->bar()->value();
        EXPECT_TRUE(h.press(Qt::Key_Down, gehalten));
        auto *glide = seite->bar()->findChild<QPropertyAnimation *>();
        ASSERT_NE(glide, nullptr);
        EXPECT_EQ(glide->duration(), 120);
        EXPECT_EQ(glide->easingCurve().type(), QEasingCurve::OutCubic);
        seite->gleitenBeenden();
        EXPECT_EQ(seite->bar()->value(), vorher + 240);
    }
    // The list lies beneath, so there is a page to go back to; Left is still passed on because
    // linksVerlassen is false.
    const int tiefe = Navigator::instance().depth();
    EXPECT_FALSE(h.press(Qt::Key_Left));
    EXPECT_EQ(Navigator::instance().depth(), tiefe);
}

TEST_F(TvDetailNavigationTest, AnInactiveNavigationHandlesNothing)
{
    // The setup gives an active navigation something to do for the keys: "a" lies above "b", text
    // lies below it, and a list page waits for Left. Unchanged focus, position and depth therefore
    // come from setAktiv(false).
    DetailSeite *seite = oeffnen({QStringLiteral("a"), QStringLiteral("b")}, true);
    seite->navigation->setAktiv(false);
    seite->findChild<QWidget *>(QStringLiteral("b"))->setFocus();
    seite->gleitenBeenden();
    const int vorher = seite->bar()->value();
    for (const int taste : {int(Qt::Key_Up), int(Qt::Key_Down), int(Qt::Key_Left)}) {
        SCOPED_TRACE(taste);
        EXPECT_FALSE(h.press(taste));
        EXPECT_EQ(h.focusLabel(), QStringLiteral("b"));
        EXPECT_EQ(seite->bar()->value(), vorher);
        EXPECT_EQ(Navigator::instance().depth(), 2);
    }
}

TEST(RuckelTippTest, ItsCheckKeepsRunningAndShowsNothing)
{
    ScreenHarness h;
    // Both callbacks raise the same counter, so a single check for 0 covers the two of them. The
    // checks run on the harness's scheduler, which is why advancing by three periods yields
    // exactly three.
    int aufrufe = 0;
    auto *tipp = new RuckelTipp(
        true, [&] { ++aufrufe; }, [&] { ++aufrufe; }, h.window(), h.scheduler());
    h.show();
    h.advanceMs(3 * RuckelTipp::kPruefMs);
    EXPECT_EQ(tipp->pruefungen(), 3);
    EXPECT_EQ(tipp->size(), QSize(0, 0));
    EXPECT_EQ(tipp->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(aufrufe, 0) << "nothing is switched nor is the focus taken back";
}

} // namespace
