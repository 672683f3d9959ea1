#pragma once

#include "core/models/epg_entry.h"
#include "core/utils/single_shot.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace tolvek {

class Clock;
class Scheduler;

/// The programme guides on disk ("epg_vorrat.json"), so that after a restart a fresh guide shows without a
/// request. Only data of the current access is ever handed out.
class EpgVorrat
{
public:
    explicit EpgVorrat(Clock *clock = nullptr, Scheduler *scheduler = nullptr);
    EpgVorrat(const EpgVorrat &) = delete;
    EpgVorrat &operator=(const EpgVorrat &) = delete;

    static EpgVorrat &instance();

    /// Loads the store once; every call awaits the same loading run.
    QCoro::Task<void> bereit();
    /// A stored guide that is recent enough and still reaches far enough ahead; else none.
    std::optional<QList<EpgEntry>> holen(qint64 streamId);
    /// Keeps a fetched guide (an empty one is not kept) and writes the store 5 seconds after the last one.
    void merken(qint64 streamId, QList<EpgEntry> entries);
    /// Writes the store when it has changes.
    QCoro::Task<void> schreiben();

private:
    struct Record
    {
        QList<EpgEntry> eintraege;
        qint64 geholt = 0;
    };

    QCoro::Task<void> laden();
    void zugangPruefen();

    Clock *m_clock;
    QHash<qint64, Record> m_records;
    QString m_zugang;
    QString m_file;
    std::optional<QFuture<void>> m_loading;
    QObject m_context;
    SingleShot m_writeTimer;
    bool m_dirty = false;
};

} // namespace tolvek
