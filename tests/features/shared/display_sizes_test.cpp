/*
 * Checks how poster width and video height follow from the page height, first with plain numbers
 * and then with real widgets inside and outside a picture border.
 */
#include "core/config/app_settings.h"
#include "features/shared/bild_rahmen.h"
#include "features/shared/poster_metrics.h"
#include "features/shared/video_flaeche.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <utility>

using namespace tolvek;

namespace {

TEST(PosterMetrics, ExtentFollowsThePageHeightInTvModeWithinItsLimits)
{
    struct Fall
    {
        double hoehe;
        bool tv;
        double erwartet;
    };
    const double tvAspect = posterAspect(true);
    // In TV mode the width is height * 0.42 / 2.05, kept between 110 and 200: 1080 gives 221 and
    // is cut, 500 gives 102 and is raised, 800 gives about 164. Pointer mode stays at 180.
    for (const Fall &f : {Fall{1080, false, 180}, Fall{500, false, 180}, Fall{1080, true, 200}, Fall{500, true, 110},
                          Fall{800, true, 800 * 0.42 / 2.05}}) {
        SCOPED_TRACE(testing::Message() << f.hoehe << (f.tv ? " tv" : " pointer"));
        EXPECT_DOUBLE_EQ(posterExtent(f.hoehe, f.tv, tvAspect), f.erwartet);
    }
    EXPECT_DOUBLE_EQ(posterAspect(true), 0.48780487804878053);
    EXPECT_DOUBLE_EQ(posterAspect(false), 0.5555555555555556);
}

TEST(VideoFlaeche, HeightIs405WithinAShareOfThePage)
{
    // The results fit 405 kept between 42 and 58 percent of the height: 1080 * 0.42 = 453.6 and
    // 600 * 0.58 = 348.
    for (const auto &[hoehe, erwartet] : {std::pair{1080.0, 453.6}, {800.0, 405.0}, {600.0, 348.0}}) {
        SCOPED_TRACE(hoehe);
        EXPECT_NEAR(videoFlaechenHoehe(hoehe), erwartet, 1e-9);
    }
}

// Inside the picture border a page is as high as the inner area, not the screen.
TEST(DisplaySizes, PagesMeasureTheInnerAreaOfThePictureBorder)
{
    struct TvModus
    {
        // Switches TV mode on and restores it in the destructor, even when an ASSERT leaves the
        // test early.
        bool vorher = std::exchange(AppSettings::instance().tvMode, true);
        ~TvModus() { AppSettings::instance().tvMode = vorher; }
    } tvModus;

    auto *seite = new QWidget;
    BildRahmen rahmen(seite);
    rahmen.resize(1920, 1080);
    rahmen.setRand(BildRand{0, 10}, true);
    ASSERT_DOUBLE_EQ(BildRandInfo::maybeOf(seite)->value().innenGroesse.height(), 864);
    EXPECT_DOUBLE_EQ(videoFlaechenHoehe(seite), 405) << "the full screen would give 453.6";
    // For 864 the formula gives about 177, below the cap of 200.
    EXPECT_DOUBLE_EQ(posterExtent(seite, posterAspect()), std::min(200.0, 864 * 0.42 / 2.05));

    QWidget ohneRahmen;
    ohneRahmen.resize(1280, 600);
    EXPECT_DOUBLE_EQ(videoFlaechenHoehe(&ohneRahmen), 348);
}

} // namespace
