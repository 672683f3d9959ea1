#pragma once

#include "core/utils/async_mutex.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

class Clock;

/// What the recordings index remembers of one recording: who made it and what the screens show.
struct RecordingMeta
{
    /// The id of the profile that made it; none when the entry names no text.
    std::optional<QString> owner;
    QString title;
    QString cover;
    /// Run time in seconds.
    std::optional<qint64> dur;
    /// Age rating.
    std::optional<qint64> fsk;
};

/// The index "recordings_meta.json": one entry per recording or download, by `indexSchluessel` of its file, read
/// once (older installations: the owners of "recordings_index.json") and rewritten whole through `writeSafe`.
/// Entries are never removed. An index that neither its file nor the backup gives is moved aside before the first
/// write replaces it.
class RecordingIndex
{
public:
    explicit RecordingIndex(Clock &clock);
    ~RecordingIndex();

    /// The entry of `file`; none when the index has none.
    QCoro::Task<std::optional<RecordingMeta>> metaOf(QString file);
    /// Stores the entry of `file` (replacing an older one) and writes the index; false when the write failed.
    QCoro::Task<bool> eintragen(QString file, RecordingMeta meta);

    static inline const QString kFileName = QStringLiteral("recordings_meta.json");
    static inline const QString kOldFileName = QStringLiteral("recordings_index.json");

private:
    struct Daten;

    QCoro::Task<> laden();

    Clock &m_clock;
    AsyncMutex m_ladung;
    std::unique_ptr<Daten> m_daten;
};

} // namespace tolvek
