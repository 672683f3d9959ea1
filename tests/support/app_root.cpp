#include "support/app_root.h"

#include "l10n/app_localizations.h"
#include "root/iptv_app.h"
#include "support/screen_harness.h"

#include <QCoreApplication>
#include <QEvent>

namespace tolvek::test {

IptvApp *showAppRoot(ScreenHarness &h, const Navigator::Route &first, const QString &language)
{
    h.useAppTheme();
    auto *app = new IptvApp(h.window(), &h.scheduler(), &h.scheduler().clock);
    setLocalizationScope(h.window(), language);
    // The splash the root starts with goes before the window shows, so no intro plays.
    Navigator::instance().replaceAll(first, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    h.show(app);
    return app;
}

void endAppRoot(ScreenHarness &h)
{
    h.window()->close();
    delete h.window()->findChild<IptvApp *>();
}

} // namespace tolvek::test
