#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tolvek {

class MessageTexts;
class L;
enum class RecordingFailure;

/// Below 1 GiB the size in MiB without decimals and " MB", else in GiB with two decimals and " GB".
QString formatBytes(qint64 bytes);
/// "<m> min" under an hour, else "<h> h <m> min", in the interface's language.
QString formatDuration(const L &l, qint64 seconds);
/// Why a recording or download ended in an error, in the language of `t`; empty without a known reason.
QString failureText(const MessageTexts &t, RecordingFailure failure, const QString &detail);
/// A recording's shown name: its file name up to the last "." (the whole name when that is its first character or
/// there is none).
QString aufnahmeName(const QString &file);

/// What the recordings index knows of a file for its tile.
struct RecMeta
{
    std::optional<QString> cover;
    std::optional<int> dur;
    std::optional<int> fsk;
};

/// The index entry of `file` through the recording service; all absent without one.
QCoro::Task<RecMeta> recMeta(QString file);

} // namespace tolvek
