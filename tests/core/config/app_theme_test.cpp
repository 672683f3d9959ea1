/*
 * Checks how accents and looks are found by name, how the surface colours relate, and whether each
 * accent's style sheet works on real widgets. The last test shows a small page while sammeln
 * collects Qt's style sheet complaints in warnungen, then compares pixels of a grabbed image with
 * the accent's colours.
 */
#include "core/config/app_theme.h"
#include "core/config/optik.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

TEST(AppAccentTest, ByNameTakesOnlyTheExactName)
{
    // An empty name, another case or a trailing space falls back to aurum, so a lookup gives a
    // valid accent for damaged input too.
    EXPECT_EQ(AppAccent::byName(QString()), AppAccent::aurum);
    EXPECT_EQ(AppAccent::byName(QStringLiteral("Aurum")), AppAccent::aurum);
    EXPECT_EQ(AppAccent::byName(QStringLiteral("lagoon ")), AppAccent::aurum);
    for (AppAccent::Wert wert : AppAccent::kWerte)
        EXPECT_EQ(AppAccent::byName(AppAccent(wert).name()), wert) << AppAccent(wert).name().toStdString();
    EXPECT_EQ(AppAccent(AppAccent::ember).label(), QStringLiteral("Ember"));
}

TEST(AppAccentTest, SurfacesAreTheBackgroundMixedTowardsWhite)
{
    const AppAccent nova = AppAccent::nova, aurum = AppAccent::aurum;
    // The higher surface lies 12 above the lower one in each channel: 37 to 49, 32 to 44, 24 to
    // 36. Nova has the same pair, so the surfaces do not depend on which of these two accents is
    // set.
    EXPECT_EQ(aurum.surface(), QColor(37, 32, 24));
    EXPECT_EQ(aurum.surfaceHigh(), QColor(49, 44, 36));
    EXPECT_EQ(nova.surface(), aurum.surface());
    EXPECT_EQ(nova.surfaceHigh(), aurum.surfaceHigh());
    EXPECT_NE(nova.primary(), aurum.primary());
    EXPECT_NE(nova.secondary(), aurum.secondary());
}

TEST(OptikTest, OnlyTheExactTextGivesTheTiles)
{
    EXPECT_EQ(optikAus(QStringLiteral("kacheln")), Optik::kacheln);
    // Case and spaces count here as well; what does not match becomes klassisch.
    for (const char *text : {"Kacheln", "", "klassisch", "kacheln "})
        EXPECT_EQ(optikAus(QString::fromLatin1(text)), Optik::klassisch) << text;
    EXPECT_EQ(optikAus(optikName(Optik::kacheln)), Optik::kacheln);
}

// Collects Qt's complaints about style sheets it cannot parse.
QStringList &warnungen()
{
    // A Qt message handler is a plain function without captures, so it shares its findings with
    // the test through this static list.
    static QStringList list;
    return list;
}

void sammeln(QtMsgType, const QMessageLogContext &, const QString &text)
{
    // Messages on other subjects are dropped while this handler is installed.
    if (text.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive))
        warnungen() << text;
}

TEST(AppThemeTest, EveryAccentsStyleSheetParsesAndColoursTheComponents)
{
    for (AppAccent::Wert wert : AppAccent::kWerte) {
        const AppAccent accent = wert;
        const AppTheme theme = accent.theme();
        EXPECT_EQ(theme.palette.color(QPalette::Window), accent.background());
        EXPECT_EQ(theme.palette.color(QPalette::Text), AppAccent::textColor());

        QWidget seite;
        seite.setPalette(theme.palette);
        seite.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&seite);
        auto *karte = new QFrame;
        karte->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::card));
        karte->setFixedSize(200, 100);
        auto *knopf = new QPushButton(QStringLiteral("OK"));
        layout->addWidget(karte);
        layout->addWidget(knopf);

        // The list outlives a pass of the loop; without clearing it, one accent's complaint would
        // fail the next ones too.
        warnungen().clear();
        // Installed before the sheet is set and kept until the image is grabbed, so that
        // complaints made while showing and painting are caught as well. The previous handler
        // returns before the expectations run.
        const QtMessageHandler vorher = qInstallMessageHandler(sammeln);
        seite.setStyleSheet(theme.styleSheet);
        seite.resize(400, 400);
        seite.show();
        // A widget has the keyboard focus only in the active window, and the colour checked below
        // is that of the focused button.
        QApplication::setActiveWindow(&seite);
        knopf->setFocus();
        QCoreApplication::processEvents();
        const QImage bild = seite.grab().toImage();
        qInstallMessageHandler(vorher);

        EXPECT_TRUE(warnungen().isEmpty()) << warnungen().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(bild.pixelColor(karte->geometry().center()), accent.surface()) << accent.name().toStdString();
        // The focused button: the primary colour at 0.34 over the button's own colour.
        const QColor knopfFarbe = bild.pixelColor(knopf->geometry().topLeft() + QPoint(12, knopf->height() / 2));
        const QColor p = accent.primary(), h = accent.surfaceHigh();
        // Worked example: 200 over 50 gives 50 + 150 * 0.34 = 101. The tolerance of 2 covers
        // rounding in the painting.
        const auto gemischt = [](int oben, int unten) { return unten + (oben - unten) * 0.34; };
        EXPECT_NEAR(knopfFarbe.red(), gemischt(p.red(), h.red()), 2) << accent.name().toStdString();
        EXPECT_NEAR(knopfFarbe.green(), gemischt(p.green(), h.green()), 2);
        EXPECT_NEAR(knopfFarbe.blue(), gemischt(p.blue(), h.blue()), 2);
    }
}

} // namespace
