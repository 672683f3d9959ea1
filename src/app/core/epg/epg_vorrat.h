#pragma once

#include "core/epg/epg_vorrat_datei.h"
#include "core/models/epg_entry.h"
#include "core/utils/async_mutex.h"
#include "core/utils/single_shot.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

class Clock;
class Scheduler;

/// The programme guides on disk ("epg_vorrat.json"), so that after a restart a fresh guide shows without a
/// request. Only data of the current access is ever handed out. The file is read and parsed, and written out, in
/// a worker thread on a copy of the store; the store keeps the guides of the 1,000 channels fetched last.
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
    /// Writes the store when it has changes, after every write begun before.
    QCoro::Task<void> schreiben();
    /// The write at the end of the process, when no event loop runs any more: the text is made here and queued on
    /// the file workers at once, which finish it before the process goes. A write still under way stays unwritten.
    void schreibenVorDemEnde();

private:
    QCoro::Task<void> laden();
    void zugangPruefen();

    Clock *m_clock;
    epgdatei::Bestand m_records;
    QString m_zugang;
    /// Known once the load has finished: nothing is written over a file that has not been read.
    QString m_file;
    std::optional<QFuture<void>> m_loading;
    QObject m_context;
    SingleShot m_writeTimer;
    bool m_dirty = false;
    /// Writes whose text is being made: their changes are not on disk yet, though the store counts as clean.
    int m_unterwegs = 0;
    /// Counts the end's writes: a write under way that resumes after one would put an older store over it.
    int m_endSchreibungen = 0;
    /// Shared with the writes, which may outlive the store.
    std::shared_ptr<AsyncMutex> m_schreibFolge = std::make_shared<AsyncMutex>();
    /// Gone with the store: a run that finds it expired touches nothing.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace tolvek
