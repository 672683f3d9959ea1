/*
 * Checks the picture border: snapping and stepping its percentages, turning them into pixel
 * margins, and deciding which elements may reach out into it. The last test runs the whole path,
 * in which BildRahmen applies a border and widgets inside find the published BildRandInfo through
 * their parents.
 */
#include "core/config/bild_rand.h"
#include "core/config/bild_rand_info.h"
#include "features/shared/bild_rahmen.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tolvek;

namespace {

TEST(BildRandTest, RasterSnapsToHalvesWithinZeroToTen)
{
    const struct
    {
        // Ties go up: 2.75 is 5.5 halves and becomes 6, so 3, while 2.74 is 5.48 halves and
        // becomes 5, so 2.5. NaN gives 0 and infinity stops at 10.
        double value, expected;
    } cases[] = {{10.3, 10},
                 {-1, 0},
                 {2.74, 2.5},
                 {2.75, 3},
                 {0.25, 0.5},
                 {std::nan(""), 0},
                 {std::numeric_limits<double>::infinity(), 10},
                 {-0.2, 0}};
    for (const auto &c : cases) {
        const double snapped = BildRand::raster(c.value);
        EXPECT_EQ(snapped, c.expected) << c.value;
        // The comparison above cannot see this, because -0.0 equals 0.0; rounding -0.2 is where a
        // negative zero could arise.
        EXPECT_FALSE(std::signbit(snapped)) << c.value << " must not give -0";
    }
}

TEST(BildRandTest, StepsMoveOneMarginByHalfAPercentAndStopAtTheEnds)
{
    // The first number is the margin at the sides, the second the one at top and bottom. A
    // narrower or lower picture means a larger margin, so schmaler stops at 10 and breiter at 0.
    EXPECT_EQ((BildRand{10, 3}).schmaler(), (BildRand{10, 3}));
    EXPECT_EQ((BildRand{4, 0}).hoeher(), (BildRand{4, 0}));
    EXPECT_EQ((BildRand{4, 2.5}).niedriger(), (BildRand{4, 3}));
    EXPECT_EQ((BildRand{4, 2.5}).breiter(), (BildRand{3.5, 2.5}));
    EXPECT_EQ((BildRand{0, 2.5}).breiter(), (BildRand{0, 2.5}));
}

TEST(BildRandTest, MarginsArePercentOfWidthAndHeight)
{
    // 2.5 percent of 1920 is 48 and 5 percent of 1080 is 54, taken on each of the two opposite
    // sides.
    EXPECT_EQ((BildRand{2.5, 5}).abstaendeFuer(QSizeF(1920, 1080)), QMarginsF(48, 54, 48, 54));
}

TEST(BildRandInfoTest, OnlyAnElementTightOnTheFullScreenReachesIntoTheBorder)
{
    // The inner size is the screen less both margins: 1920 - 2 * 48 = 1824 and 1080 - 2 * 54 =
    // 972. schirm() adds them back.
    const BildRandInfo info{QMarginsF(48, 54, 48, 54), QSizeF(1824, 972)};
    ASSERT_EQ(info.schirm(), QSizeF(1920, 1080));

    EXPECT_EQ(info.ueberstand(SizeConstraints::tight(QSizeF(1920, 1080))), info.abstaende) << "a full-screen player";
    EXPECT_EQ(info.ueberstand(SizeConstraints::tight(QSizeF(1920.4, 1079.6))), info.abstaende) << "within half a pixel";
    EXPECT_TRUE(info.ueberstand(SizeConstraints::tight(QSizeF(600, 400))).isNull()) << "a dialog";
    EXPECT_TRUE(info.ueberstand(SizeConstraints::tight(QSizeF(1921, 1080))).isNull());
    EXPECT_TRUE(info.ueberstand(SizeConstraints{QSizeF(0, 0), QSizeF(1920, 1080)}).isNull()) << "loose constraints";
    EXPECT_TRUE((BildRandInfo{{}, QSizeF(1920, 1080)}).ueberstand(SizeConstraints::tight(QSizeF(1920, 1080))).isNull())
        << "no border";
}

TEST(BildRandInfoTest, LiesTightOnASizeOnlyWithinLessThanHalfAPixel)
{
    const QSizeF innen(1728, 1026);
    // A difference of 0.4 still matches and exactly 0.5 does not. Both axes must be fixed, so a
    // minimum height of 0 fails although the width fits. A minimum above the maximum leaves no
    // freedom and counts as tight.
    const struct
    {
        SizeConstraints constraints;
        bool erwartet;
    } faelle[] = {
        {SizeConstraints::tight(innen), true},
        {SizeConstraints::tight(QSizeF(1727.6, 1025.6)), true},
        {SizeConstraints::tight(QSizeF(1728.4, 1026)), true},
        {SizeConstraints::tight(QSizeF(1727.5, 1026)), false},
        {SizeConstraints::tight(QSizeF(1728, 1026.5)), false},
        {SizeConstraints{QSizeF(0, 0), innen}, false},
        {SizeConstraints{QSizeF(1728, 0), innen}, false},
        {SizeConstraints{QSizeF(1800, 1100), innen}, true},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(BildRandInfo::liegtFestAuf(f.constraints, innen), f.erwartet)
            << f.constraints.min.width() << "x" << f.constraints.min.height() << " .. " << f.constraints.max.width()
            << "x" << f.constraints.max.height();
}

TEST(BildRandInfoTest, TheFramePublishesTheAppliedBorderToTheWidgetsInside)
{
    auto *inhalt = new QWidget;
    // A child of the content, not the content itself, so that the lookup has to climb through the
    // parents to the frame.
    auto *tief = new QWidget(inhalt);
    BildRahmen rahmen(inhalt);
    rahmen.resize(1920, 1080);
    const Observable<BildRandInfo> *info = BildRandInfo::maybeOf(tief);
    ASSERT_NE(info, nullptr);
    rahmen.setRand(BildRand{2.5, 5}, false);
    EXPECT_TRUE(info->value().abstaende.isNull()) << "a stored border applies only in TV mode";
    EXPECT_EQ(info->value().innenGroesse, QSizeF(1920, 1080));
    // Attached after the first setRand, so it counts only what the calls below cause.
    QSignalSpy changes(info, &ObservableSignal::changed);

    rahmen.setRand(BildRand{2.5, 5}, true);
    // The content keeps the full screen; the border reaches the page as contents margins, which
    // lets a full-screen element still cover the edge.
    EXPECT_EQ(inhalt->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(tief->contentsMargins(), QMargins(48, 54, 48, 54)) << "the pages keep their content inside";
    EXPECT_EQ(info->value(), (BildRandInfo{QMarginsF(48, 54, 48, 54), QSizeF(1824, 972)}));
    EXPECT_EQ(BildRandInfo::schirmVon(tief), QSizeF(1920, 1080));
    rahmen.setRand(BildRand{2.5, 5}, true);
    EXPECT_EQ(changes.count(), 1) << "the same border again is no change";

    // A border that is not a whole number of pixels still adds up to the full screen.
    rahmen.resize(1001, 701);
    // Half a percent is 5.005 pixels of 1001 and 3.505 of 701. Margins and inner size must be
    // rounded together, or their sum would miss the screen by a pixel.
    rahmen.setRand(BildRand{0.5, 0.5}, true);
    EXPECT_EQ(info->value().schirm(), QSizeF(1001, 701));

    QWidget draussen;
    draussen.resize(800, 600);
    auto *kind = new QWidget(&draussen);
    // Without a frame above it a widget finds no info, and the screen size falls back to that of
    // its window.
    EXPECT_EQ(BildRandInfo::maybeOf(kind), nullptr);
    EXPECT_EQ(BildRandInfo::schirmVon(kind), QSizeF(800, 600));
}

} // namespace
