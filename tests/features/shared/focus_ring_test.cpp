/*
 * Checks the frame that marks a focused control by grabbing widgets into images and comparing
 * single pixels, and checks how a control that takes the focus moves the scroll area around it. A
 * FocusRing wraps one child and reacts to the focus of the child or of something inside it, so the
 * tests move the focus, let frames pass and then look. The last test covers the delegate that
 * paints the ring on the current row of a view.
 */
#include "features/shared/focus_ring.h"
#include "features/shared/tv_focus_scope.h"
#include "focus_test_widgets.h"
#include "support/screen_harness.h"

#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

const QColor kWhite(255, 255, 255);
// White of alpha 61 over black.
const QColor kTintedBlack(61, 61, 61);

QWidget *blackCard(const QSize &size)
{
    auto *card = new QWidget;
    card->setFixedSize(size);
    // A plain QWidget inside another paints no background of its own without this, and the fill
    // probe needs black under the tint.
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, Qt::black);
    card->setPalette(palette);
    return card;
}

bool near(const QColor &a, const QColor &b)
{
    // Two steps per channel absorb rounding in the blending: 59 to 63 pass for 61, while black
    // stays far from the tint.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

TEST(FocusRing, FramesTheChildWhileTheFocusIsInsideWithoutMovingIt)
{
    ScreenHarness h;
    auto *page = new TvFocusScope;
    auto *outside = addButton(page, "outside", {500, 0, 100, 40});
    QWidget *card = blackCard({200, 100});
    auto *inner = addButton(card, "inner", {150, 60, 40, 30});
    auto *ring = new FocusRing(card, page);
    // Three pixels of border on each side of the 200 x 100 card, which therefore sits at (3, 3).
    ring->setGeometry(20, 20, 206, 106);
    h.show(page);

    const QRect placed = card->geometry();
    EXPECT_EQ(placed, QRect(3, 3, 200, 100));
    // The border probe lies in the left strip at half the height, away from the corners; the fill
    // probe lies on the card, clear of the inner button.
    const QPoint border(1, 53), fill(40, 40);

    inner->setFocus();
    h.waitForFrames();
    EXPECT_TRUE(ring->isFocused());
    QImage shot = ring->grab().toImage();
    EXPECT_TRUE(near(shot.pixelColor(border), kWhite)) << "border";
    EXPECT_TRUE(near(shot.pixelColor(fill), kTintedBlack)) << "fill over the card";
    EXPECT_EQ(card->geometry(), placed);

    outside->setFocus();
    h.waitForFrames();
    EXPECT_FALSE(ring->isFocused());
    shot = ring->grab().toImage();
    EXPECT_FALSE(near(shot.pixelColor(border), kWhite));
    EXPECT_TRUE(near(shot.pixelColor(fill), Qt::black));
    EXPECT_EQ(card->geometry(), placed);
}

TEST(FocusRing, RoundsItsCornersByTheRadiusGivenElseTen)
{
    struct Case
    {
        // Empty picks the constructor without a radius, as 0 is a radius of its own and gives
        // square corners.
        std::optional<qreal> radius;
        QPoint probe;
        bool white;
    };
    // The border's inner curve meets the diagonal near (4, 4) for a radius of 10 and near (10, 10) for 30.
    const Case cases[] = {
        {std::nullopt, {2, 2}, false}, {std::nullopt, {4, 4}, true}, {0, {2, 2}, true}, {30, {4, 4}, false}};
    for (const Case &c : cases) {
        ScreenHarness h;
        auto *button = new QPushButton("card");
        button->setFixedSize(200, 100);
        auto *ring = c.radius ? new FocusRing(button, nullptr, *c.radius) : new FocusRing(button);
        h.show(ring);
        button->setFocus();
        h.waitForFrames();
        const QImage shot = ring->grab().toImage();
        EXPECT_EQ(near(shot.pixelColor(c.probe), kWhite), c.white) << c.radius.value_or(-1) << " " << c.probe.x();
        EXPECT_TRUE(near(shot.pixelColor(ring->width() / 2, 1), kWhite)) << "the straight edge always";
    }
}

// Ten ringed buttons of 80 pixels, 100 apart, in a scroll area of 300 pixels.
QScrollArea *ringList(QList<FocusRing *> &rings)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedSize(400, 300);
    auto *content = new QWidget;
    content->resize(380, 1000);
    for (int i = 0; i < 10; ++i) {
        auto *button = new QPushButton(QStringLiteral("tile %1").arg(i));
        // With three pixels of ring on each side this gives the 206 x 80 set below.
        button->setFixedSize(200, 74);
        rings.append(new FocusRing(button, content));
        rings.last()->setGeometry(0, i * 100, 206, 80);
    }
    scroll->setWidget(content);
    return scroll;
}

// Where a ring that took the focus lies in the list's viewport.
constexpr int kExpectedTop = int(0.1 * (300 - 80));

TEST(FocusRing, AControlTakingTheFocusJumpsToTenPercentOfTheViewport)
{
    ScreenHarness h;
    QList<FocusRing *> rings;
    QScrollArea *scroll = ringList(rings);
    h.show(scroll);

    for (const int i : {6, 1}) { // in the lower half out of sight; then one already visible
        // Ring 6 lies at 600 in the content and should show at 22, so the bar goes to 578; ring 1
        // lies at 100, so it goes to 78.
        rings[i]->child()->setFocus();
        h.waitForFrames();
        EXPECT_EQ(rings[i]->mapTo(scroll->viewport(), QPoint(0, 0)).y(), kExpectedTop) << i;
    }
}

// A press of the pointer leaves the list where it is, so that the release lands on the same control and clicks it
// once; the focus that keys give afterwards still brings its control into view.
TEST(FocusRing, APointerPressLeavesTheListInPlaceAndKeysStillScroll)
{
    ScreenHarness h;
    QList<FocusRing *> rings;
    QScrollArea *scroll = ringList(rings);
    int clicks = 0;
    QObject::connect(static_cast<QPushButton *>(rings[2]->child()), &QPushButton::clicked, [&clicks] { ++clicks; });
    h.show(scroll);

    // Ring 2 lies at 200 to 280; moving it to 22 on the press would pull it from under the pointer
    // before the release.
    h.click(rings[2]->child()); // in the lower half, in view
    EXPECT_TRUE(rings[2]->isFocused());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(clicks, 1);

    rings[6]->child()->setFocus(Qt::TabFocusReason);
    h.waitForFrames();
    EXPECT_EQ(rings[6]->mapTo(scroll->viewport(), QPoint(0, 0)).y(), kExpectedTop);
}

TEST(FocusRingDelegate, PaintsTheRingOnTheCurrentRowOfAFocusedView)
{
    ScreenHarness h;
    QStandardItemModel model;
    fillRows(&model, {"a", "b", "c"});
    auto *view = new QListView;
    QPalette dark = view->palette();
    // A black base keeps a row without the ring from passing for white.
    dark.setColor(QPalette::Base, Qt::black);
    view->setPalette(dark);
    view->setModel(&model);
    view->setItemDelegate(new FocusRingDelegate(view));
    h.show(view);
    view->setFocus();
    view->setCurrentIndex(model.index(1, 0));
    h.waitForFrames();

    // visualRect() answers in viewport coordinates, so the viewport is grabbed and not the whole
    // view with its frame.
    const QImage shot = view->viewport()->grab().toImage();
    const auto leftEdge = [&](int row) {
        return shot.pixelColor(1, view->visualRect(model.index(row, 0)).center().y());
    };
    EXPECT_TRUE(near(leftEdge(1), kWhite));
    EXPECT_FALSE(near(leftEdge(0), kWhite));
}

} // namespace
