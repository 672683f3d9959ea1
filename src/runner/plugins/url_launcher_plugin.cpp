/*
 * Opens addresses with the desktop's handler and tells whether an address has the form for it.
 */
#include "plugins/plugins.h"

#include <QDesktopServices>
#include <QUrl>

namespace tolvek::runner {

void registerUrlLauncher(Registrar &registrar)
{
    registrar.addMethodChannel(
        QString::fromLatin1(kUrlLauncherChannel),
        [](const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> result) {
            const QUrl url(arguments.toMap().value(QStringLiteral("url")).toString(), QUrl::StrictMode);
            // A relative address such as docs/page parses but has no scheme.
            const bool usable = url.isValid() && !url.scheme().isEmpty();
            if (method == QLatin1String("canLaunch"))
                return result->success(usable);
            // An unusable address answers false without openUrl being called.
            if (method == QLatin1String("launch"))
                return result->success(usable && QDesktopServices::openUrl(url));
            result->notImplemented();
        });
}

} // namespace tolvek::runner
