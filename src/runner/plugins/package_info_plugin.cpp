/*
 * Answers one method with the application's name and version; other methods are not implemented.
 */
#include "plugins/plugins.h"

#include <QCoreApplication>

namespace tolvek::runner {

void registerPackageInfo(Registrar &registrar)
{
    registrar.addMethodChannel(QString::fromLatin1(kPackageInfoChannel),
                               [](const QString &method, const QVariant &, std::shared_ptr<MethodResult> result) {
                                   if (method != QLatin1String("getAll"))
                                       return result->notImplemented();
                                   // TOLVEK_VERSION must expand to a string literal, since the
                                   // macro builds the text at compile time.
                                   const QString version = QStringLiteral(TOLVEK_VERSION);
                                   // The build number is the part after the version's last dot:
                                   // 1.4.27 gives 27, and a version without a dot is given whole.
                                   result->success(QVariantMap{
                                       {QStringLiteral("appName"), QCoreApplication::applicationName()},
                                       {QStringLiteral("packageName"), QStringLiteral("tolvek")},
                                       {QStringLiteral("version"), version},
                                       {QStringLiteral("buildNumber"), version.section(QLatin1Char('.'), -1)},
                                   });
                               });
}

} // namespace tolvek::runner
