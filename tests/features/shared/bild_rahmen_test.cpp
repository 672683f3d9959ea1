/*
 * Tests the TV border: a frame that moves page content inside a margin while a full-screen video
 * still covers the whole panel, and the marks drawn for that border. Aufbau puts a route stack
 * with one page into a BildRahmen; setRand() then supplies the percentages and the TV switch, and
 * the tests wait for frames before they read geometry, pixels or clicks. RandFrei is the layout
 * that lets a video out of the inner area when its slot fills it. The RahmenMarken tests grab that
 * widget directly and probe its corners.
 */
#include "features/shared/bild_rahmen.h"
#include "features/shared/rahmen_marken.h"
#include "features/shared/rand_frei.h"
#include "support/screen_harness.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// Differs clearly from black and from the window's ground, so a single pixel tells whether the
// video was drawn there.
const QColor kVideo(20, 90, 200);
const QColor kMarke(0xE0, 0xB0, 0x40);

// A video stand-in: one flat colour, and it counts the presses it receives.
class Bild : public QWidget
{
public:
    Bild()
    {
        setObjectName(QStringLiteral("video"));
        // Makes Qt fill the widget with its palette's Window colour, so no paint handler is
        // needed.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, kVideo);
        setPalette(p);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    int druecke = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++druecke;
        // An accepted press stops at this widget and does not travel on to its parents.
        event->accept();
    }
};

// The route stack in a frame, with one page whose layout is given.
struct Aufbau
{
    QStackedWidget *routen = new QStackedWidget;
    // The initialiser uses routen, so routen has to stay declared before it; members are
    // initialised in declaration order.
    BildRahmen *rahmen = new BildRahmen(routen);
    QWidget *seite = new QWidget(routen);

    // The first page added to a QStackedWidget becomes the current one, so the page is visible
    // without a further call.
    Aufbau() { routen->addWidget(seite); }
};

// Full-screen video under page content, as a player page lays it out.
Bild *vollbildSeite(QWidget *seite, RandFrei **randFrei = nullptr)
{
    auto *raster = new QGridLayout(seite);
    raster->setContentsMargins(0, 0, 0, 0);
    auto *bild = new Bild;
    auto *frei = new RandFrei(bild);
    // Video and title share grid cell (0, 0) and therefore overlap. The title joins the page after
    // the video, which puts it on top in the stacking order.
    raster->addLayout(frei, 0, 0);
    auto *titel = new QLabel(QStringLiteral("Das Erste HD · 20:15 Tagesschau"));
    titel->setObjectName(QStringLiteral("titel"));
    titel->setAutoFillBackground(true);
    titel->setAlignment(Qt::AlignCenter);
    titel->setFixedHeight(80);
    raster->addWidget(titel, 0, 0, Qt::AlignBottom);
    if (randFrei)
        *randFrei = frei;
    return bild;
}

QColor pixel(const QImage &bild, int x, int y)
{
    return bild.pixelColor(x, y);
}

// Each side is reduced separately and stops at zero. With insets of 96 and 27, the left padding
// 100 becomes 4, the top padding 10 becomes 0, the right 20 becomes 0 and the bottom 40 becomes
// 13; the bottom view inset goes from 300 to 273. Insets larger than the screen leave an empty
// size, not a negative one.
TEST(BildRahmen, InnerDataLoseTheInsetsSideBySideNeverBelowZero)
{
    const BildDaten schirm{QSizeF(1920, 1080), QMarginsF(100, 10, 20, 40), QMarginsF(0, 0, 0, 300)};
    const struct
    {
        QMarginsF insets;
        BildDaten erwartet;
    } faelle[] = {
        {{}, schirm},
        {{96, 27, 96, 27}, {QSizeF(1728, 1026), QMarginsF(4, 0, 0, 13), QMarginsF(0, 0, 0, 273)}},
        {{1000, 600, 1000, 600}, {QSizeF(0, 0), QMarginsF(), QMarginsF()}},
    };
    for (const auto &f : faelle) {
        const BildDaten innen = BildRahmen::innen(schirm, f.insets);
        EXPECT_EQ(innen.size, f.erwartet.size) << f.insets.left();
        EXPECT_EQ(innen.padding, f.erwartet.padding) << f.insets.left();
        EXPECT_EQ(innen.viewInsets, f.erwartet.viewInsets) << f.insets.left();
    }
}

TEST(BildRahmen, InTvModeOnlyThePagesMoveInsideTheBorderAndTheVideoKeepsThePanel)
{
    ScreenHarness h(ScreenHarness::k1080p);
    Aufbau a;
    RandFrei *frei = nullptr;
    Bild *bild = vollbildSeite(a.seite, &frei);
    h.show(a.rahmen);
    const Observable<BildRandInfo> *info = BildRandInfo::maybeOf(bild);
    ASSERT_NE(info, nullptr);

    const QRect panel(0, 0, 1920, 1080);
    const struct
    {
        const char *fall;
        // Percentages of the panel's width and height: 5 % of 1920 gives 96 pixels left and right,
        // 2.5 % of 1080 gives 27 above and below.
        BildRand rand;
        bool tv;
        QMarginsF abstaende;
        QRect innen;
        bool fuellt;
    } faelle[] = {
        {"pointer mode ignores a stored border", {5, 2.5}, false, {}, panel, false},
        {"TV mode without a border", {0, 0}, true, {}, panel, false},
        {"TV mode with 5 % and 2.5 %", {5, 2.5}, true, {96, 27, 96, 27}, QRect(96, 27, 1728, 1026), true},
        {"back to pointer mode", {5, 2.5}, false, {}, panel, false},
    };
    // The cases run in order on one frame, so the last one also proves that leaving TV mode takes
    // the insets back.
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        a.rahmen->setRand(f.rand, f.tv);
        h.waitForFrames();
        EXPECT_EQ(info->value().abstaende, f.abstaende);
        EXPECT_EQ(info->value().innenGroesse, QSizeF(f.innen.size()));
        // The full screen size stays available to pages even while the inner size shrinks.
        EXPECT_EQ(info->value().schirm(), QSizeF(1920, 1080));
        EXPECT_EQ(a.seite->geometry(), panel) << "pages span the panel";
        EXPECT_EQ(a.seite->contentsRect(), f.innen) << "and lay their content out inside the border";
        // The title sits at the bottom of the content, so it follows the border: its last row is
        // 1079 without one and 1052 with it.
        EXPECT_EQ(a.seite->findChild<QLabel *>(QStringLiteral("titel"))->geometry().bottom(), f.innen.bottom());
        EXPECT_EQ(frei->fuelltRahmen(), f.fuellt);
        EXPECT_EQ(bild->geometry(), panel) << "the video covers the panel, at (-96, -27) of the inner area in TV";

        const QImage schirm = h.window()->grab().toImage();
        // The first point lies in the band of 96 by 27 pixels, the second well inside and above
        // the 80 pixel title.
        const QColor band = pixel(schirm, 10, 10), innen = pixel(schirm, 960, 300);
        EXPECT_EQ(band, kVideo) << "the video reaches into the band";
        EXPECT_EQ(innen, kVideo);
    }
}

TEST(BildRahmen, TheBandIsBlackOnlyWithInsetsAndChangesAreTold)
{
    ScreenHarness h(ScreenHarness::k1080p);
    Aufbau a;
    h.show(a.rahmen);
    const Observable<BildRandInfo> *info = BildRandInfo::maybeOf(a.seite);
    ASSERT_NE(info, nullptr);
    // Attached after the window is shown, so changes caused by the first layout are not counted.
    QSignalSpy aenderungen(info, &ObservableSignal::changed);
    const QColor hintergrund = h.window()->palette().color(QPalette::Window);

    for (const bool tv : {false, true}) {
        SCOPED_TRACE(tv ? "TV" : "pointer");
        a.rahmen->setRand({5, 2.5}, tv);
        h.waitForFrames();
        const QImage schirm = h.window()->grab().toImage();
        // These points touch the border from outside: column 95 is the last of the left band and
        // row 1053 the first of the bottom band. The next list holds their inner neighbours,
        // column 96 and row 1052.
        for (const QPoint p : {QPoint(0, 0), QPoint(95, 540), QPoint(960, 1053), QPoint(1919, 1079)})
            EXPECT_EQ(pixel(schirm, p.x(), p.y()), tv ? QColor(Qt::black) : hintergrund) << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(96, 27), QPoint(960, 540), QPoint(1823, 1052)})
            EXPECT_EQ(pixel(schirm, p.x(), p.y()), hintergrund) << p.x() << "," << p.y();
    }
    // Repeats the state the loop ended in and must stay silent. The next call removes the insets
    // and is the second change after the loop's switch to TV; the last one changes the mode, but
    // neither insets nor inner size.
    a.rahmen->setRand({5, 2.5}, true);
    a.rahmen->setRand({0, 0}, false);
    a.rahmen->setRand({0, 0}, true);
    EXPECT_EQ(aenderungen.count(), 2) << "only a different inset or inner size is a change";
}

TEST(BildRahmen, RandFreiPassesThroughWhereItsSlotIsNotTheInnerArea)
{
    ScreenHarness h(ScreenHarness::k1080p);
    Aufbau a;
    // A detail page: a header above a video box, which is smaller than the screen.
    auto *spalte = new QVBoxLayout(a.seite);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->addWidget(new QLabel(QStringLiteral("Kopf")));
    auto *kasten = new Bild;
    auto *frei = new RandFrei(kasten);
    // The header takes part of the height, so this slot is smaller than the inner area and the
    // video must not grow out of it.
    spalte->addLayout(frei, 1);
    // A page whose video sits in a container of exactly the inner size: Qt would clip it there.
    auto *zweite = new QWidget(a.routen);
    a.routen->addWidget(zweite);
    auto *behaelter = new QWidget(zweite);
    auto *drinnen = new Bild;
    auto *freiDrinnen = new RandFrei(drinnen, behaelter);
    (new QVBoxLayout(zweite))->addWidget(behaelter);
    // Zero margins give the container exactly the inner size of 1728 by 1026. Size alone would
    // then match, so this case shows that the container between page and video matters too.
    zweite->layout()->setContentsMargins(0, 0, 0, 0);
    h.show(a.rahmen);
    a.rahmen->setRand({5, 2.5}, true);
    h.waitForFrames();

    EXPECT_FALSE(frei->fuelltRahmen());
    EXPECT_EQ(kasten->geometry(), frei->geometry()) << "the video box stays in place";
    EXPECT_LT(kasten->height(), 1026);

    a.routen->setCurrentWidget(zweite);
    h.waitForFrames();
    ASSERT_EQ(behaelter->size(), QSize(1728, 1026));
    EXPECT_FALSE(freiDrinnen->fuelltRahmen());
    EXPECT_EQ(drinnen->geometry(), behaelter->rect());

    // Outside any frame.
    QWidget draussen;
    auto *allein = new Bild;
    // No BildRahmen is among the ancestors here, so the layout has no border to look up and must
    // act like a plain one.
    auto *freiAllein = new RandFrei(allein, &draussen);
    draussen.resize(800, 600);
    draussen.show();
    // Runs the layout at once instead of waiting for the event loop.
    freiAllein->activate();
    EXPECT_FALSE(freiAllein->fuelltRahmen());
    EXPECT_EQ(allein->geometry(), QRect(0, 0, 800, 600));
}

// The video widget covers the band as well, so plain hit testing would hand it these presses. Its
// counter shows that the band swallows them in TV mode and lets them through again once the border
// is off.
TEST(BildRahmen, PressesInTheBandReachNothing)
{
    ScreenHarness h(ScreenHarness::k1080p);
    Aufbau a;
    Bild *bild = vollbildSeite(a.seite);
    h.show(a.rahmen);
    a.rahmen->setRand({5, 2.5}, true);
    h.waitForFrames();
    // Clicks go to the native window, so Qt picks the receiver by position; sent straight to the
    // video they would bypass what is tested.
    QWindow *fenster = h.window()->windowHandle();
    ASSERT_NE(fenster, nullptr);

    for (const QPoint p : {QPoint(10, 10), QPoint(95, 540), QPoint(960, 1060), QPoint(1900, 500)})
        QTest::mouseClick(fenster, Qt::LeftButton, {}, p);
    EXPECT_EQ(bild->druecke, 0);
    // The first pixel inside the border, directly next to the band.
    QTest::mouseClick(fenster, Qt::LeftButton, {}, QPoint(96, 27));
    QTest::mouseClick(fenster, Qt::LeftButton, {}, QPoint(960, 300));
    EXPECT_EQ(bild->druecke, 2) << "inside the border the video gets them";

    a.rahmen->setRand({5, 2.5}, false);
    h.waitForFrames();
    QTest::mouseClick(fenster, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(bild->druecke, 3) << "without a border there is no band";
}

// Probes the pattern at a point given from a corner of the visible rectangle towards its inside, so that one
// table serves all four corners.
struct Ecke
{
    const char *name;
    // Direction towards the inside: 1 counts rightwards or downwards, -1 leftwards or upwards.
    int sx, sy;
};
constexpr Ecke kEcken[] = {{"top-left", 1, 1}, {"top-right", -1, 1}, {"bottom-left", 1, -1}, {"bottom-right", -1, -1}};

QColor probe(const QImage &bild, const QRect &v, const Ecke &e, int dx, int dy)
{
    // QRect::right() is the last column inside, so offset 0 is an edge pixel on either side. For
    // the rectangle at 96 with width 1728, offset 1 means column 97 on the left and 1822 on the
    // right.
    const int x = e.sx > 0 ? v.left() + dx : v.right() - dx;
    const int y = e.sy > 0 ? v.top() + dy : v.bottom() - dy;
    return bild.pixelColor(x, y);
}

TEST(RahmenMarken, BracketsAndArrowsStayWithinTheirBoundsOnAnyCanvas)
{
    const QColor grau = QColor::fromRgba(0xFF1C1C1C);
    const struct
    {
        const char *fall;
        QSize leinwand;
        // Worked out from the smaller side. For 160, 0.12 gives 19.2, raised to 24, so the arm
        // ends at 31; 0.16 gives 25.6, raised to 30, so the shaft ends at 48. For 1500 both hit
        // their upper limits, 90 and 120, which gives 97 and 192. For 500 they are 60 and 80,
        // giving 67 and 128.
        int armEnde, pfeilEnde; // bracket end (7 + arm) and the far end of the arrow shaft (1.6 × arrow)
    } faelle[] = {
        {"tiny: at least 24 and 30", {160, 160}, 31, 48},
        {"huge: at most 90 and 120", {2000, 1500}, 97, 192},
        {"between: 0.12 and 0.16 of the smaller side", {500, 600}, 67, 128},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        RahmenMarken marken({0, 0}, kMarke);
        marken.resize(f.leinwand);
        const QImage bild = marken.grab().toImage();
        const QRect v(QPoint(0, 0), f.leinwand);
        for (const Ecke &e : kEcken) {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(probe(bild, v, e, 2, 2), kMarke) << "the arrow's tip and the line on the corner";
            EXPECT_EQ(probe(bild, v, e, f.armEnde - 2, 11), kMarke) << "the bracket";
            EXPECT_EQ(probe(bild, v, e, 11, f.armEnde - 2), kMarke);
            // Two pixels either side of the computed end pin the arm's length while leaving room
            // for smoothed edges.
            EXPECT_EQ(probe(bild, v, e, f.armEnde + 2, 11), grau) << "ends with its arm";
            EXPECT_EQ(probe(bild, v, e, 11, f.armEnde + 2), grau);
            EXPECT_EQ(probe(bild, v, e, f.pfeilEnde + 1, f.pfeilEnde + 1), kMarke) << "the shaft's round end";
            EXPECT_EQ(probe(bild, v, e, f.pfeilEnde + 6, f.pfeilEnde + 6), grau);
            // Far enough along the edge to be clear of bracket and arrow, so just the frame line
            // is hit; at depth 7 it has ended.
            EXPECT_EQ(probe(bild, v, e, f.pfeilEnde + 20, 4), kMarke) << "the line along the edge";
            EXPECT_EQ(probe(bild, v, e, f.pfeilEnde + 20, 7), grau);
        }
    }
}

TEST(RahmenMarken, TheBandIsBlackAndTheVisibleRectangleIsFramed)
{
    RahmenMarken marken({5, 2.5}, kMarke);
    marken.resize(1920, 1080);
    const QImage bild = marken.grab().toImage();
    const QRect v(96, 27, 1728, 1026);
    for (const QPoint p : {QPoint(0, 0), QPoint(95, 540), QPoint(960, 26), QPoint(1919, 1079), QPoint(1824, 600)})
        EXPECT_EQ(bild.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    EXPECT_EQ(bild.pixelColor(960, 540), QColor::fromRgba(0xFF1C1C1C));
    for (const Ecke &e : kEcken) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(probe(bild, v, e, 1, 1), kMarke) << "the tip on the corner";
        // The visible rectangle is large enough for the upper limit, so the arm ends at 7 + 90 =
        // 97: offset 95 is still marked, 99 no longer.
        EXPECT_EQ(probe(bild, v, e, 95, 11), kMarke) << "a bracket of 90";
        EXPECT_EQ(probe(bild, v, e, 99, 11), QColor::fromRgba(0xFF1C1C1C));
    }
}

TEST(RahmenMarken, RepaintsOnlyWhenTheBorderOrTheColourChanges)
{
    ScreenHarness h;
    auto *marken = new RahmenMarken({2, 2}, kMarke);
    h.show(marken);
    int gemalt = 0;
    struct Zaehler : QObject
    {
        int *n;
        explicit Zaehler(int *n) : n(n) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            *n += e->type() == QEvent::Paint;
            // False lets the event go on to the widget, so counting does not suppress the
            // painting.
            return false;
        }
    } zaehler(&gemalt);
    // Installed after the widget is shown, so its first paint does not count.
    marken->installEventFilter(&zaehler);

    marken->setRand({2, 2});
    marken->setFarbe(kMarke);
    // update() merely schedules a paint, so an unwanted one would show up only after frames have
    // passed.
    h.waitForFrames();
    EXPECT_EQ(gemalt, 0);
    marken->setRand({2.5, 2});
    h.waitForFrames();
    EXPECT_EQ(gemalt, 1);
    marken->setFarbe(Qt::red);
    h.waitForFrames();
    EXPECT_EQ(gemalt, 2);
}

// The whole picture on a 1080p television: a full-screen video under the page's title, inside a border of 5 %
// and 2.5 %. The image is kept for a look by eye.
TEST(BildRahmen, A1080pScreenWithAFullScreenVideoAndPageContent)
{
    ScreenHarness h(ScreenHarness::k1080p);
    Aufbau a;
    vollbildSeite(a.seite);
    h.show(a.rahmen);
    a.rahmen->setRand({5, 2.5}, true);
    h.waitForFrames();

    h.hoverSweep();
    const QImage schirm = h.savePicture(QStringLiteral("bild_rahmen_1080p"));
    ASSERT_EQ(schirm.size(), QSize(1920, 1080));

    EXPECT_EQ(schirm.pixelColor(0, 0), kVideo) << "the video fills the band";
    EXPECT_EQ(schirm.pixelColor(1919, 1079), kVideo);
    const QRect titel = a.seite->findChild<QLabel *>(QStringLiteral("titel"))->geometry();
    // The inner area ends before row 1053, so a title 80 pixels high starts at row 973.
    EXPECT_EQ(titel, QRect(96, 1053 - 80, 1728, 80)) << "the page's content ends at the border";
    EXPECT_NE(schirm.pixelColor(100, 1000), kVideo) << "the title lies over the video";
}

} // namespace
