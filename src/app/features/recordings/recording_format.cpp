/*
 * Turns sizes, durations, failures and file names of recordings into the texts shown for them, and
 * reduces an index entry to the few values a tile needs.
 */
#include "features/recordings/recording_format.h"

#include "core/recording/recording_index.h"
#include "core/recording/recording_service.h"
#include "core/recording/recording_task.h"
#include "l10n/app_localizations.h"

#include <QFileInfo>

namespace tolvek {

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kGiB = 1024 * kMiB;

} // namespace

QString formatBytes(qint64 bytes)
{
    // The unit is chosen before rounding: 1.5 MiB gives "2 MB", a size just under 1 GiB gives
    // "1024 MB", and exactly 1 GiB gives "1.00 GB".
    if (bytes < kGiB)
        return QString::number(double(bytes) / kMiB, 'f', 0) + QStringLiteral(" MB");
    return QString::number(double(bytes) / kGiB, 'f', 2) + QStringLiteral(" GB");
}

QString failureText(const MessageTexts &t, RecordingFailure failure, const QString &detail)
{
    switch (failure) {
    case RecordingFailure::none:
        // Leaves the switch for the empty text at the end. `detail` is used only by notVideo and
        // writeFailed; the other reasons ignore it.
        break;
    case RecordingFailure::connection:
        return t.libfailConnection();
    case RecordingFailure::notVideo:
        return t.libfailNotVideo(detail);
    case RecordingFailure::diskFull:
        return t.libfailDiskFull();
    case RecordingFailure::noPermission:
        return t.libfailNoPermission();
    case RecordingFailure::writeFailed:
        return t.libfailWrite(detail);
    case RecordingFailure::notStored:
        return t.libfailNotStored();
    case RecordingFailure::nothingWritten:
        return t.libfailNothingWritten();
    case RecordingFailure::folder:
        return t.libfailFolder();
    case RecordingFailure::index:
        return t.libfailIndex();
    case RecordingFailure::noAddress:
        return t.libfailNoAddress();
    case RecordingFailure::notStarted:
        return t.libfailNotStarted();
    }
    return {};
}

QString formatDuration(const L &l, qint64 seconds)
{
    const qint64 stunden = seconds / 3600;
    // Leftover seconds are dropped, not rounded: 5430 gives 1 hour and 30 minutes, 59 gives 0
    // minutes.
    const qint64 minuten = seconds % 3600 / 60;
    return stunden < 1 ? l.libdurationMinutes(minuten) : l.libdurationHoursMinutes(stunden, minuten);
}

QString aufnahmeName(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    const qsizetype punkt = name.lastIndexOf(QLatin1Char('.'));
    // Only the last ending goes, so "film.teil1.ts" becomes "film.teil1".
    return punkt > 0 ? name.left(punkt) : name;
}

QCoro::Task<RecMeta> recMeta(QString file)
{
    QCoro::Task<std::optional<RecordingMeta>> lesen = RecordingService::instance().metaOf(std::move(file));
    const std::optional<RecordingMeta> meta = co_await std::move(lesen);
    RecMeta out;
    if (!meta)
        co_return out;
    // An empty cover address is left absent, so callers need to test for only one kind of missing
    // cover.
    if (!meta->cover.isEmpty())
        out.cover = meta->cover;
    if (meta->dur)
        out.dur = int(*meta->dur);
    if (meta->fsk)
        out.fsk = int(*meta->fsk);
    co_return out;
}

} // namespace tolvek
