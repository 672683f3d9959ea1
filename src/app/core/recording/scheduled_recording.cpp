#include "core/recording/scheduled_recording.h"

#include "core/config/app_settings.h"

namespace tolvek {

QString ScheduledRecording::aufgeloesteUrl() const
{
    // A stored address that could not be opened is still the channel's own: it is never swapped for another one.
    if (streamId < 1 || !streamUrl.isEmpty() || !streamUrl.unopened().isEmpty())
        return streamUrl.text();
    const AppSettings &settings = AppSettings::instance();
    QString host = settings.xtreamHost.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return QStringLiteral("%1/live/%2/%3/%4.ts")
        .arg(host, settings.xtreamUsername.text(), settings.xtreamPassword.text())
        .arg(streamId);
}

} // namespace tolvek
