#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/glass_panel.h"
#include "features/shared/tolvek_zeichen.h"
#include "support/screen_harness.h"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tolvek;
using test::ScreenHarness;

namespace {

class ProfilMitGlas : public ProfileManager
{
public:
    QString glassChoice() const override { return wahl; }
    QString wahl;
};

QImage gemalt(QWidget &widget)
{
    QImage bild(widget.size(), QImage::Format_ARGB32);
    bild.fill(Qt::transparent);
    widget.render(&bild, {}, {}, QWidget::DrawChildren);
    return bild;
}

bool nah(QRgb pixel, QColor farbe, int toleranz = 6)
{
    return qAbs(qRed(pixel) - farbe.red()) <= toleranz && qAbs(qGreen(pixel) - farbe.green()) <= toleranz &&
           qAbs(qBlue(pixel) - farbe.blue()) <= toleranz && qAbs(qAlpha(pixel) - farbe.alpha()) <= toleranz;
}

class GlassPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProfileManager::install(&m_profil);
        AppSettings &s = AppSettings::instance();
        m_vorher = {s.leistungsStufe, s.glassDesign, s.tvMode};
        s.leistungsStufe = 0;
        s.glassDesign = true;
        s.tvMode = false;
    }
    void TearDown() override
    {
        ProfileManager::install(nullptr);
        AppSettings &s = AppSettings::instance();
        std::tie(s.leistungsStufe, s.glassDesign, s.tvMode) = m_vorher;
    }

    GlassPanel *panel(qreal radius = 16, bool sweep = false, QWidget *parent = nullptr)
    {
        auto *p = new GlassPanel(nullptr, QMargins(10, 10, 10, 10), radius, sweep, parent ? parent : h.window());
        p->resize(200, 120);
        return p;
    }

    ScreenHarness h;
    ProfilMitGlas m_profil;
    std::tuple<int, bool, bool> m_vorher;
};

TEST_F(GlassPanelTest, TheLookFollowsPerformanceProfileAndSettings)
{
    struct Fall
    {
        int stufe;
        QString wahl;
        bool einstellung;
        bool glas;
    };
    for (const Fall &f : {Fall{1, QStringLiteral("an"), true, false}, Fall{0, QStringLiteral("aus"), true, false},
                          Fall{0, QString(), true, true}, Fall{0, QStringLiteral("an"), false, true},
                          Fall{0, QString(), false, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 '%2' %3").arg(f.stufe).arg(f.wahl).arg(f.einstellung).toStdString());
        AppSettings::instance().leistungsStufe = f.stufe;
        AppSettings::instance().glassDesign = f.einstellung;
        m_profil.wahl = f.wahl;
        GlassPanel *p = panel(16, true);
        EXPECT_EQ(p->glas(), f.glas);
        EXPECT_EQ(p->sweepLaeuft(), f.glas) << "the sweep runs only on glass";
        const int rand = f.glas ? GlassPanel::kRand : 0;
        EXPECT_EQ(p->layout()->contentsMargins(), QMargins(10, 10, 10, 10) + QMargins(rand, rand, rand, rand));
        delete p;
    }
}

TEST_F(GlassPanelTest, TheFlatPanelIsTheSurfaceWithAThinAccentBorder)
{
    AppSettings::instance().glassDesign = false;
    GlassPanel *p = panel();
    const QImage bild = gemalt(*p);
    const AppAccent akzent = AppAccent::byName(AppSettings::instance().accent);
    EXPECT_TRUE(nah(bild.pixel(100, 60), akzent.surface()));
    EXPECT_FALSE(nah(bild.pixel(100, 0), akzent.surface())) << "the border";
    EXPECT_EQ(qAlpha(bild.pixel(0, 0)), 0) << "rounded corner";
}

TEST_F(GlassPanelTest, ABodyRadiusBelowTheRimIsSquare)
{
    for (const auto &[radius, eckeGefuellt] : {std::pair{2.0, true}, std::pair{30.0, false}}) {
        SCOPED_TRACE(radius);
        GlassPanel *p = panel(radius);
        const QImage bild = gemalt(*p);
        EXPECT_EQ(qAlpha(bild.pixel(4, 4)) > 0, eckeGefuellt);
        EXPECT_GT(qAlpha(bild.pixel(100, 60)), 0) << "the body";
        delete p;
    }
}

TEST_F(GlassPanelTest, TheSweepStartsAndStopsWithItsFlag)
{
    GlassPanel *p = panel(16, false);
    EXPECT_FALSE(p->sweepLaeuft());
    EXPECT_EQ(p->sweepWert(), 0);
    const QImage ruhig = gemalt(*p);
    p->setSweep(true);
    EXPECT_TRUE(p->sweepLaeuft());
    p->setSweep(false);
    EXPECT_FALSE(p->sweepLaeuft());
    EXPECT_EQ(gemalt(*p), ruhig) << "stopped at its start, the rim is as before";
}

TEST_F(GlassPanelTest, ShadowsAndFrostOnlyInPointerModeAtLevelZero)
{
    struct Fall
    {
        bool tv;
        bool schatten;
        bool frost;
    };
    for (const Fall &f : {Fall{false, true, true}, Fall{true, false, false}}) {
        SCOPED_TRACE(f.tv);
        AppSettings::instance().tvMode = f.tv;
        QWidget grund;
        grund.setAutoFillBackground(true);
        QPalette farben = grund.palette();
        farben.setColor(QPalette::Window, Qt::white);
        grund.setPalette(farben);
        grund.resize(400, 300);
        GlassPanel *p = panel(16, false, &grund);
        p->move(100, 60);
        int gefragt = 0;
        p->setHintergrund([&](QSize groesse) {
            ++gefragt;
            QImage bild(groesse, QImage::Format_ARGB32);
            bild.fill(Qt::red);
            return bild;
        });
        grund.show();
        const QImage bild = grund.grab().toImage();
        EXPECT_EQ(bild.pixelColor(200, 60 + 120 + 8) != QColor(Qt::white), f.schatten) << "below the panel";
        EXPECT_EQ(gefragt > 0, f.frost);
        grund.grab();
        EXPECT_EQ(gefragt, f.frost ? 1 : 0) << "blurred once per size";
        grund.hide();
    }
}

TEST_F(GlassPanelTest, APanelFillingItsParentLeavesTheCornersBesideItsRoundingAlone)
{
    // A tile is all panel: its shadow has no room outside and must not darken the square corners.
    QWidget kachel;
    kachel.setAutoFillBackground(true);
    QPalette farben = kachel.palette();
    farben.setColor(QPalette::Window, Qt::white);
    kachel.setPalette(farben);
    kachel.resize(200, 120);
    GlassPanel *p = panel(20, false, &kachel);
    p->move(0, 0);
    kachel.show();
    const QImage bild = kachel.grab().toImage();
    for (const QPoint ecke : {QPoint(1, 1), QPoint(198, 1), QPoint(1, 118), QPoint(198, 118)})
        EXPECT_EQ(bild.pixelColor(ecke), QColor(Qt::white)) << ecke.x() << "," << ecke.y();
    EXPECT_NE(bild.pixelColor(100, 60), QColor(Qt::white)) << "the panel itself";
}

TEST(TolvekZeichenTest, RingsSpreadAndTheTriangleShowsOnlyAbovePlayZero)
{
    const QColor amber = QColor::fromRgba(TolvekZeichen::kAmber);
    const QColor creme = QColor::fromRgba(TolvekZeichen::kCreme);
    constexpr qreal s = 200;
    const auto bild = [&](qreal t, qreal p) {
        QImage b(QSize(200, 200), QImage::Format_ARGB32);
        b.fill(Qt::transparent);
        QPainter painter(&b);
        TolvekZeichen::malen(painter, s, t, p);
        return b;
    };
    // Ring radius 42: at t = 0 the centres are 20 apart (0.1 s), at t = 1 88 apart (0.44 s).
    const QImage zu = bild(0, 0);
    EXPECT_TRUE(nah(zu.pixel(90 - 42, 100), amber)) << "left edge of the amber ring";
    EXPECT_TRUE(nah(zu.pixel(110 + 42, 100), creme)) << "right edge of the cream ring";
    EXPECT_EQ(qAlpha(zu.pixel(90 + 42, 100)), 0) << "the amber gap faces right";
    EXPECT_EQ(qAlpha(zu.pixel(110 - 42, 100)), 0) << "the cream gap faces left";
    EXPECT_EQ(qAlpha(zu.pixel(120, 100)), 0) << "no triangle at p = 0";

    const QImage auf = bild(1, 1);
    EXPECT_TRUE(nah(auf.pixel(56 - 42, 100), amber));
    EXPECT_TRUE(nah(auf.pixel(144 + 42, 100), creme));
    EXPECT_TRUE(nah(auf.pixel(56, 100 - 42), amber)) << "top of the amber ring";
    EXPECT_TRUE(nah(auf.pixel(144, 100 + 42), creme)) << "bottom of the cream ring";
    EXPECT_EQ(qAlpha(auf.pixel(2, 100)), 0) << "outer edges stay inside the box";
    EXPECT_EQ(qAlpha(auf.pixel(197, 100)), 0);
    EXPECT_TRUE(nah(auf.pixel(100, 100), amber)) << "the opaque triangle";

    const QImage halb = bild(1, 0.5);
    EXPECT_NEAR(qAlpha(halb.pixel(100, 100)), 128, 2);
}

TEST(TolvekWortmarkeTest, TheWordStandsInCreamAsSmallAsItIs)
{
    TolvekWortmarke marke(QStringLiteral("Tolvek"), QStringLiteral("DejaVu Sans"), 6);
    marke.resize(marke.sizeHint());
    EXPECT_GE(marke.height(), 52);
    const QImage bild = gemalt(marke);
    int creme = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            creme += nah(bild.pixel(x, y), QColor::fromRgba(TolvekZeichen::kCreme), 2) ? 1 : 0;
    EXPECT_GT(creme, 100) << "bold strokes in cream";
}

} // namespace
