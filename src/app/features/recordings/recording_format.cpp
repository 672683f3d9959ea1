#include "features/recordings/recording_format.h"

#include "core/recording/recording_index.h"
#include "core/recording/recording_service.h"
#include "l10n/app_localizations.h"

#include <QFileInfo>

namespace tolvek {

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kGiB = 1024 * kMiB;

} // namespace

QString formatBytes(qint64 bytes)
{
    if (bytes < kGiB)
        return QString::number(double(bytes) / kMiB, 'f', 0) + QStringLiteral(" MB");
    return QString::number(double(bytes) / kGiB, 'f', 2) + QStringLiteral(" GB");
}

QString formatDuration(const L &l, qint64 seconds)
{
    const qint64 stunden = seconds / 3600;
    const qint64 minuten = seconds % 3600 / 60;
    return stunden < 1 ? l.libdurationMinutes(minuten) : l.libdurationHoursMinutes(stunden, minuten);
}

QString aufnahmeName(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    const qsizetype punkt = name.lastIndexOf(QLatin1Char('.'));
    return punkt > 0 ? name.left(punkt) : name;
}

QCoro::Task<RecMeta> recMeta(QString file)
{
    QCoro::Task<std::optional<RecordingMeta>> lesen = RecordingService::instance().metaOf(std::move(file));
    const std::optional<RecordingMeta> meta = co_await std::move(lesen);
    RecMeta out;
    if (!meta)
        co_return out;
    if (!meta->cover.isEmpty())
        out.cover = meta->cover;
    if (meta->dur)
        out.dur = int(*meta->dur);
    if (meta->fsk)
        out.fsk = int(*meta->fsk);
    co_return out;
}

} // namespace tolvek
