/*
 * Renders the age badge and the "new" badge into images and checks sizes, colours and transparency
 * at chosen pixels. The badges are never shown: zeichnung() gives each one its preferred size and
 * draws it on an empty image, and the tests then probe single points or count text-coloured pixels
 * in the middle. Colours are compared with a tolerance, because smoothed edges and gradients
 * rarely hit an exact value.
 */
#include "features/shared/fsk_badge.h"
#include "features/shared/new_badge.h"
#include "l10n/app_localizations.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// The widget's own drawing on a transparent ground.
QImage zeichnung(QWidget &widget)
{
    widget.resize(widget.sizeHint());
    QImage bild(widget.size(), QImage::Format_ARGB32);
    bild.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the widget's ground out of the image, so
    // pixels it does not paint keep alpha 0.
    widget.render(&bild, {}, {}, QWidget::DrawChildren);
    return bild;
}

bool badgeNah(QRgb pixel, QColor farbe, int toleranz = 3)
{
    // The pixel must be fully opaque as well, so a half-transparent edge of the right colour does
    // not count.
    return qAbs(qRed(pixel) - farbe.red()) <= toleranz && qAbs(qGreen(pixel) - farbe.green()) <= toleranz &&
           qAbs(qBlue(pixel) - farbe.blue()) <= toleranz && qAlpha(pixel) == 255;
}

// Pixels of the middle band (where the number stands) that have the given colour.
int imMittelband(const QImage &bild, QColor farbe)
{
    int treffer = 0;
    // The middle third in both directions: for a 52 pixel image, rows and columns 17 to 33.
    for (int y = bild.height() / 3; y < 2 * bild.height() / 3; ++y)
        for (int x = bild.width() / 3; x < 2 * bild.width() / 3; ++x)
            treffer += badgeNah(bild.pixel(x, y), farbe, 40) ? 1 : 0;
    return treffer;
}

TEST(FskBadgeTest, DiamondTakesTheColourOfTheAgeAndShowsTheNumber)
{
    struct Fall
    {
        int alter;
        QRgb fuellung;
        QColor zahl;
    };
    const QColor dunkel(34, 34, 34); // black at 87 % on the light grey
    // Age 14 lies between the usual steps and must take the red of 18, not the colour of 12 or 16.
    for (const Fall &f :
         {Fall{0, 0xFFF5F5F5, dunkel}, Fall{6, 0xFFFFD400, Qt::white}, Fall{12, 0xFF66BB44, Qt::white},
          Fall{16, 0xFF2E9BD6, Qt::white}, Fall{14, 0xFFE53935, Qt::white}, Fall{18, 0xFFE53935, Qt::white}}) {
        SCOPED_TRACE(f.alter);
        FskBadge badge(f.alter, 40);
        const QImage bild = zeichnung(badge);
        // A square of side 40 has a diagonal of about 56.6; the rounded corners shorten it to 52.
        ASSERT_EQ(bild.size(), QSize(52, 52)) << "the turned square with its rounded corners";
        const int mitte = bild.width() / 2;
        EXPECT_TRUE(badgeNah(bild.pixel(mitte, mitte - 12), QColor(f.fuellung))) << "above the number";
        EXPECT_TRUE(badgeNah(bild.pixel(mitte, 3), QColor(f.fuellung))) << "the top corner";
        EXPECT_EQ(qAlpha(bild.pixel(3, 3)), 0) << "it stands on a corner: the box's corners stay empty";
        EXPECT_GT(imMittelband(bild, f.zahl), 10) << "the number in its colour";
    }
}

TEST(FskBadgeTest, WithoutAnAgeItIsAnEmptyBox)
{
    FskBadge badge(std::nullopt, 40);
    EXPECT_EQ(badge.sizeHint(), QSize(0, 0));
}

TEST(NewBadgeTest, GradientLabelWithItsShadowInBothForms)
{
    QWidget seite;
    // Set before the badge is created under this page, so that its label is the German text
    // measured below.
    setLocalizationScope(&seite, QStringLiteral("de"));
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        NewBadge badge(compact, &seite);
        const QImage bild = zeichnung(badge);
        const QSizeF box = NewBadge::groesse(badge.font(), compact, QStringLiteral("NEU"));
        EXPECT_NEAR(box.height(), compact ? 12.8 : 17.2, 0.01);
        // The fractional label size is rounded up, then the shadow margin is added on both sides:
        // a height of 12.8 gives 13 plus twice the margin.
        EXPECT_EQ(bild.size(), QSize(int(std::ceil(box.width())), int(std::ceil(box.height()))) +
                                   QSize(2, 2) * NewBadge::kSchattenRand);

        const int rand = NewBadge::kSchattenRand, y = rand + int(box.height() / 2);
        const QRgb links = bild.pixel(rand + 1, y), rechts = bild.pixel(rand + int(box.width()) - 2, y);
        // The samples lie slightly inside the label, where the gradient has already left its end
        // colours, hence the tolerance of 12.
        EXPECT_TRUE(badgeNah(links, QColor(0xFFF2A33C), 12)) << std::hex << links;
        EXPECT_TRUE(badgeNah(rechts, QColor(0xFFF7C987), 12)) << std::hex << rechts;
        EXPECT_GT(imMittelband(bild, QColor(0x171209)), 3) << "the dark text";

        // Just below the rounded-up label edge, so the pixel shows the shadow alone: dark, but
        // partly transparent.
        const QRgb schatten = bild.pixel(bild.width() / 2, rand + int(std::ceil(box.height())) + 1);
        EXPECT_GT(qAlpha(schatten), 20) << "shadow under the label";
        EXPECT_LT(qRed(schatten), 40);
        EXPECT_EQ(qAlpha(bild.pixel(0, 0)), 0);
    }
}

} // namespace
