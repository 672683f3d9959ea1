#pragma once

#include "features/shared/bild_rahmen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/screen_harness.h"

#include <QStackedWidget>

namespace tolvek::test {

/// The ground of the support screens' tests: English texts, the program's look, the navigator's stack of pages in
/// a picture frame (on the television with the frame's inset, as a set shows it) and `erste` as its first page.
inline void seitenStapel(ScreenHarness &h, const Navigator::Route &erste)
{
    setLocalizationScope(h.window(), QStringLiteral("en"));
    h.useAppTheme();
    auto *routen = new QStackedWidget;
    Navigator::instance().attach(routen, &h.scheduler(), &h.scheduler().clock);
    auto *rahmen = new BildRahmen(routen);
    h.show(rahmen);
    if (h.isTv())
        rahmen->setRand({5, 5}, true);
    Navigator::instance().replaceAll(erste, 0);
    h.waitForFrames();
}

} // namespace tolvek::test
