/*
 * Answers one method with a map describing the machine, put together on each call: Qt supplies the
 * names and versions, the memory size comes from the kernel's own report. Other methods are
 * answered as not implemented.
 */
#include "plugins/plugins.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace tolvek::runner {

namespace {

// Gives 0 when the report cannot be opened or has no matching line, so the caller gets a number
// either way.
qint64 totalMemoryBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    // The report has one entry per line; without the multiline option ^ would match only at the
    // start of the whole text.
    static const QRegularExpression total(QStringLiteral("^MemTotal:\\s+(\\d+) kB"),
                                          QRegularExpression::MultilineOption);
    const auto match = total.match(QString::fromLatin1(meminfo.readAll()));
    // The kernel's kB are units of 1024 bytes: 2048 kB gives 2,097,152.
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : 0;
}

} // namespace

void registerDeviceInfo(Registrar &registrar)
{
    registrar.addMethodChannel(QString::fromLatin1(kDeviceInfoChannel),
                               [](const QString &method, const QVariant &, std::shared_ptr<MethodResult> result) {
                                   if (method != QLatin1String("deviceInfo"))
                                       return result->notImplemented();
                                   result->success(QVariantMap{
                                       {QStringLiteral("model"), QSysInfo::prettyProductName()},
                                       {QStringLiteral("computerName"), QSysInfo::machineHostName()},
                                       {QStringLiteral("osVersion"), QSysInfo::productVersion()},
                                       {QStringLiteral("kernelVersion"), QSysInfo::kernelVersion()},
                                       {QStringLiteral("arch"), QSysInfo::currentCpuArchitecture()},
                                       {QStringLiteral("memorySize"), totalMemoryBytes()},
                                   });
                               });
}

} // namespace tolvek::runner
