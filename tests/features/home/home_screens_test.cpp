/*
 * Builds the tile start page through HomeScreens, drives it with key presses alone and compares
 * the areas it reports through its two callbacks with the expected lists.
 */
#include "features/home/home_screens.h"
#include "features/home/rail_order.h"
#include "features/start/kachel_start_screen.h"
#include "l10n/app_localizations.h"
#include "support/fake_profiles.h"
#include "support/screen_harness.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The tile look's area 0: More goes through the rail's selection, the other areas through the ordinary one, and
// both the settings and the profiles tile select the settings.
TEST(HomeScreensKacheln, TheTilePageHandsItsAreasToTheShell)
{
    ScreenHarness h;
    setLocalizationScope(h.window(), u"en"_s);
    FakeProfiles profile;
    profile.liste = {testProfil(u"Anna"_s)};
    profile.aktiv = u"anna"_s;
    ProfileManager::install(&profile);

    QList<std::pair<int, bool>> gewaehlt;
    QList<int> ausLeiste;
    BereichsRueckrufe r;
    // Each callback fills its own list, so a tile that reports through the wrong one fails both
    // comparisons below.
    r.waehlen = [&](int bereich, bool merken) { gewaehlt.append({bereich, merken}); };
    r.ausLeiste = [&](int bereich) { ausLeiste << bereich; };
    HomeScreens bau;
    QWidget *seite = bau.bauen(Bereich::start, true, r, h.window());
    ASSERT_NE(qobject_cast<KachelStartScreen *>(seite), nullptr);
    h.show(seite);
    h.waitForFrames();

    // Six of the twelve keys are Return: three along the first row, three after Down. They must
    // add up to the one entry in ausLeiste and the five in gewaehlt.
    for (const int taste : {Qt::Key_Return, Qt::Key_Right, Qt::Key_Return, Qt::Key_Right, Qt::Key_Return, Qt::Key_Down,
                            Qt::Key_Right, Qt::Key_Return, Qt::Key_Left, Qt::Key_Return, Qt::Key_Left, Qt::Key_Return})
        h.press(taste);
    EXPECT_EQ(ausLeiste, QList<int>{Bereich::weitere});
    EXPECT_EQ(gewaehlt, (QList<std::pair<int, bool>>{{Bereich::live, true},
                                                     {Bereich::vod, true},
                                                     {Bereich::series, true},
                                                     {Bereich::settings, true},
                                                     {Bereich::settings, true}}));
    // The page goes while profile, bau and the captured lists still live; left to its parent
    // window, it would outlive them, since h is declared first and destroyed last.
    delete seite;
    ProfileManager::install(nullptr);
}

} // namespace
