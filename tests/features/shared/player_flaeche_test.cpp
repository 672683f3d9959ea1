#include "core/config/app_texte.h"
#include "features/shared/material_symbol.h"
#include "features/shared/player_flaeche.h"
#include "features/shared/player_leiste_state.h"
#include "features/shared/player_symbole.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "support/fake_player_controller.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The area of a film at one minute of ten, playing, in the harness's window; its hooks do nothing.
PlayerFlaeche *filmFlaeche(FakePlayerController &player, ScreenHarness &h)
{
    PlayerFlaecheHaken haken;
    haken.stoppen = [] {};
    haken.vollbildUmschalten = [] {};
    haken.vollbildVerlassen = [] {};
    return new PlayerFlaeche(player,
                             {[] { return std::chrono::milliseconds(60'000); },
                              [] { return std::chrono::milliseconds(600'000); }, [](std::chrono::milliseconds) {},
                              [] { return true; }},
                             std::move(haken), h.scheduler(), h.window());
}

TEST(PlayerFlaecheTest, TheControlAboveTheBarFollowsTheBarWhenItsButtonsWrapAnew)
{
    ScreenHarness h;
    setLocalizationScope(h.window(), u"en"_s);
    FakePlayerController player(false);
    PlayerFlaecheHaken haken;
    haken.stoppen = [] {};
    haken.vollbildUmschalten = [] {};
    haken.vollbildVerlassen = [] {};
    // Enough controls of the screen's own that the bar needs a row more for them.
    QList<QWidget *> eigene;
    for (int i = 0; i < 8; ++i) {
        auto *k = new QToolButton;
        k->setObjectName(u"eigen-%1"_s.arg(i));
        k->setFocusPolicy(Qt::StrongFocus);
        k->setIconSize(QSize(24, 24));
        eigene << k;
    }
    haken.zusatz = eigene;
    auto *flaeche =
        new PlayerFlaeche(player,
                          {[] { return std::chrono::milliseconds(0); }, [] { return std::chrono::milliseconds(0); },
                           [](std::chrono::milliseconds) {}, [] { return false; }},
                          std::move(haken), h.scheduler(), h.window());
    auto *knopf = new QPushButton(u"Weiter"_s);
    flaeche->setUeberLeiste(knopf);
    h.window()->resize(600, 400);
    h.show(flaeche);

    auto stehtDarueber = [&] {
        EXPECT_EQ(knopf->geometry().bottom() + 1 + 16, flaeche->steuerung()->geometry().top());
        EXPECT_EQ(flaeche->steuerung()->geometry().bottom() + 1, flaeche->video()->height()) << "the bar stays whole";
    };
    stehtDarueber();
    const int hoch = flaeche->steuerung()->height();

    // The screen hides its controls without telling the area: the bar is measured again after the frame.
    for (QWidget *k : eigene)
        k->parentWidget()->hide();
    h.waitForFrames();
    EXPECT_LT(flaeche->steuerung()->height(), hoch);
    stehtDarueber();

    // Hidden, the bar leaves the bottom to the control.
    flaeche->leiste().toggleControls();
    h.waitForFrames();
    EXPECT_EQ(knopf->geometry().bottom() + 1 + 16, flaeche->video()->height());
}

// The seek text shows its direction with the icon font the program carries, never with a character that the
// system's fonts may lack.
TEST(PlayerFlaecheTest, TheSeekTextShowsItsDirectionWithTheBundledSymbols)
{
    ScreenHarness h;
    setLocalizationScope(h.window(), u"en"_s);
    FakePlayerController player(false);
    PlayerFlaeche *flaeche = filmFlaeche(player, h);
    h.window()->resize(800, 450);
    h.show(flaeche);
    const struct
    {
        const char *knopf;
        MaterialSymbol symbol;
    } faelle[] = {{"player-vorspulen", MaterialSymbol::fastForward}, {"player-zurueckspulen", kSymbolFastRewind}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.knopf);
        flaeche->findChild<QToolButton *>(QString::fromLatin1(f.knopf))->click();
        h.waitForFrames();
        auto *zeile = flaeche->findChild<QLabel *>(u"seek-zeile"_s);
        auto *symbol = flaeche->findChild<QLabel *>(u"seek-symbol"_s);
        ASSERT_TRUE(zeile && symbol);
        EXPECT_TRUE(zeile->isVisibleTo(flaeche));
        EXPECT_EQ(zeile->text(), u"1 s/step"_s);
        const QImage erwartet = materialPixmap(f.symbol, 32, Qt::white, flaeche->devicePixelRatioF()).toImage();
        EXPECT_EQ(symbol->pixmap().toImage(), erwartet);
        flaeche->leiste().stopSeekMode();
    }
}

// A click on the position slider seeks to the point clicked, inline and in full screen; a press beside the handle
// grips it there for a drag.
TEST(PlayerFlaecheTest, AClickOnThePositionSliderSeeksToThePointClicked)
{
    using std::chrono::milliseconds;
    ScreenHarness h;
    h.useAppTheme();
    setLocalizationScope(h.window(), u"en"_s);
    FakePlayerController player(false);
    PlayerFlaecheHaken haken;
    haken.stoppen = [] {};
    haken.vollbildUmschalten = [] {};
    haken.vollbildVerlassen = [] {};
    const milliseconds dauer = std::chrono::minutes(100);
    QList<milliseconds> seeks;
    auto *flaeche = new PlayerFlaeche(player,
                                      {[] { return milliseconds(std::chrono::minutes(12)); }, [&] { return dauer; },
                                       [&](milliseconds p) { seeks << p; }, [] { return true; }},
                                      std::move(haken), h.scheduler(), h.window());
    h.show(flaeche);
    PlayerFlaecheStand stand;
    stand.playing = true;
    stand.position = std::chrono::minutes(12);
    stand.dauer = dauer;
    stand.titel = u"Tiefsee"_s;
    auto *zeitleiste = flaeche->findChild<QSlider *>(u"timebar"_s);
    ASSERT_TRUE(zeitleiste);
    // The share of the film at `anteil` of the slider's width; the handle's half width at the ends is within the
    // tolerance.
    const auto stelle = [&](double anteil) {
        return QPoint(qRound(anteil * zeitleiste->width()), zeitleiste->height() / 2);
    };
    const milliseconds toleranz = dauer / 50;
    for (const bool vollbild : {false, true}) {
        stand.vollbild = vollbild;
        flaeche->zeigen(stand);
        h.waitForFrames();
        for (const double anteil : {0.75, 0.3, 0.1}) {
            SCOPED_TRACE(testing::Message() << (vollbild ? "full screen " : "inline ") << anteil);
            seeks.clear();
            h.click(zeitleiste, stelle(anteil));
            ASSERT_EQ(seeks.size(), 1);
            EXPECT_NEAR(seeks.first().count(), anteil * dauer.count(), toleranz.count());
            EXPECT_TRUE(flaeche->leiste().sichtbar());
            flaeche->zeigen(stand);
            h.waitForFrames();
        }
    }

    // Pressed beside the handle, the slider is gripped there and dragged on; the film reports its position on the
    // way, and it seeks once, where the button is let go.
    seeks.clear();
    QWindow *fenster = h.window()->windowHandle();
    const auto imFenster = [&](double anteil) {
        return fenster->mapFromGlobal(zeitleiste->mapToGlobal(stelle(anteil)));
    };
    QTest::mouseMove(fenster, imFenster(0.2));
    QTest::mousePress(fenster, Qt::LeftButton, Qt::NoModifier, imFenster(0.2));
    h.waitForFrames();
    stand.position += std::chrono::seconds(1);
    flaeche->zeigen(stand);
    QTest::mouseMove(fenster, imFenster(0.6));
    h.waitForFrames();
    EXPECT_TRUE(seeks.isEmpty());
    QTest::mouseRelease(fenster, Qt::LeftButton, Qt::NoModifier, imFenster(0.6));
    h.waitForFrames();
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_NEAR(seeks.first().count(), 0.6 * dauer.count(), toleranz.count());
    h.savePicture(u"player_seek_click_fullscreen"_s);
}

// A notice over the picture (a machine without sound says so as the film starts) stands above the control bar, never
// over its controls. "player_notice.png" and "player_notice_tv.png".
TEST(PlayerFlaecheTest, ANoticeStandsAboveTheControlBar)
{
    for (const bool tv : {false, true}) {
        SCOPED_TRACE(tv ? "television" : "pointer");
        const auto h = tv ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>();
        h->useAppTheme();
        setLocalizationScope(h->window(), u"en"_s);
        Messenger::instance().attach(h->window(), &h->scheduler());
        FakePlayerController player(false);
        PlayerFlaeche *flaeche = filmFlaeche(player, *h);
        h->show(flaeche);
        PlayerFlaecheStand stand;
        stand.playing = true;
        stand.vollbild = true;
        stand.titel = u"Tiefsee"_s;
        flaeche->zeigen(stand);
        h->waitForFrames();
        Messenger::instance().zeigen(AppTexte::texte().playerNoSound());
        auto *notiz = h->window()->findChild<QLabel *>(u"Messenger"_s);
        ASSERT_TRUE(notiz && notiz->isVisible());
        QWidget *leiste = flaeche->steuerung();
        EXPECT_EQ(notiz->mapTo(h->window(), QPoint(0, notiz->height())).y(),
                  leiste->mapTo(h->window(), QPoint()).y() - Messenger::kAbstand);
        h->savePicture(tv ? u"player_notice_tv"_s : u"player_notice"_s);
        Messenger::instance().attach(nullptr);
    }
}

} // namespace
