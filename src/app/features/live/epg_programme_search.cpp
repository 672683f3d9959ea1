/*
 * Searches programme titles in rounds of at most `kRound` channels, each split into batches of
 * `kBatch` asked at the same time. `run` awaits a batch's future, which the last channel to answer
 * finishes, then gathers the hits and merges them with those of earlier rounds on a worker thread.
 * A batch's counter and hits have no lock, so its channel coroutines must resume on one thread.
 */
#include "features/live/epg_programme_search.h"

#include "core/epg/epg_repository.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tolvek {

// Shared by the search object and the frame of `run`, so a cancel still reaches the loop after the
// object is gone.
struct EpgProgrammeSearch::Run
{
    bool cancelled = false;
};

namespace {

// One batch: its channels searched at the same time, finished when the last of them is.
struct Batch
{
    int open = 0;
    QPromise<void> done;
    QList<EpgSearchHit> hits;
};

// Parameters are values because the coroutine outlives the call; only the store is borrowed and
// has to stay alive. `query` must already be in lower case, as `normalise` returns it.
QCoro::Task<> searchChannel(std::shared_ptr<Batch> batch, EpgRepository *epg, LiveChannel channel, int row,
                            QString query, qint64 nowMs)
{
    const QList<EpgEntry> entries = co_await epg->get(channel.streamId());
    for (const EpgEntry &entry : entries) {
        // A programme still running counts as a hit, one that has ended does not.
        if (nowMs < entry.endMs && entry.title.toLower().contains(query))
            batch->hits.append({channel, row, entry});
    }
    // Counted down even without hits, or the batch would never finish.
    if (--batch->open == 0)
        batch->done.finish();
}

// The hits kept so far and those of a run, by start, the earliest `kMaxHits`.
EpgSearchResult merged(EpgSearchResult kept, QList<EpgSearchHit> fresh)
{
    // Counts hits before the cut below, so `found` can exceed the number kept.
    kept.found += int(fresh.size());
    kept.hits.append(std::move(fresh));
    std::stable_sort(kept.hits.begin(), kept.hits.end(),
                     [](const EpgSearchHit &a, const EpgSearchHit &b) { return a.entry.startMs < b.entry.startMs; });
    if (kept.hits.size() > EpgProgrammeSearch::kMaxHits)
        kept.hits.resize(EpgProgrammeSearch::kMaxHits);
    return kept;
}

} // namespace

EpgProgrammeSearch::EpgProgrammeSearch(QList<LiveChannel> channels, int centre, EpgRepository &epg,
                                       const Clock &clock, QObject *parent)
    : QObject(parent), m_channels(std::move(channels)), m_order(nearestFirst(int(m_channels.size()), centre)),
      m_epg(&epg), m_clock(&clock)
{}

EpgProgrammeSearch::~EpgProgrammeSearch()
{
    cancel();
}

std::optional<QString> EpgProgrammeSearch::normalise(const QString &text)
{
    QString query = text.trimmed().toLower();
    if (query.size() < kMinLength)
        return std::nullopt;
    return query;
}

// Alternates outwards from the centre, the later row first: 6 rows around 4 give 4, 5, 3, 2, 1, 0.
// Once one side is used up, the other goes on alone.
QList<int> EpgProgrammeSearch::nearestFirst(int count, int centre)
{
    QList<int> order;
    order.reserve(count);
    if (count <= 0)
        return order;
    centre = std::clamp(centre, 0, count - 1);
    order.append(centre);
    for (int d = 1; order.size() < count; ++d) {
        if (centre + d < count)
            order.append(centre + d);
        if (centre - d >= 0)
            order.append(centre - d);
    }
    return order;
}

int EpgProgrammeSearch::nextRound() const
{
    return std::min(kRound, total() - m_next);
}

QCoro::Task<std::optional<EpgSearchResult>> EpgProgrammeSearch::run(QString query)
{
    // What the loop needs lives in the frame: the search object may go with its screen while a batch runs.
    const std::shared_ptr<Run> run = std::make_shared<Run>();
    // A fresh flag per run, so an earlier cancel does not stop this one.
    m_run = run;
    const QList<LiveChannel> channels = m_channels;
    const QList<int> rows = m_order.mid(m_next, nextRound());
    EpgRepository *epg = m_epg;
    const qint64 nowMs = m_clock->nowMs();
    const int total = int(rows.size());
    QPointer<EpgProgrammeSearch> self(this);
    QList<EpgSearchHit> hits;
    for (int first = 0; first < total && !run->cancelled; first += kBatch) {
        const int last = std::min(first + kBatch, total);
        auto batch = std::make_shared<Batch>();
        // Set to the full count before any channel starts; counting up while starting would let a
        // channel that answers at once finish the batch too early.
        batch->open = last - first;
        batch->done.start();
        const QFuture<void> done = batch->done.future();
        for (int i = first; i < last; ++i)
            startDetached(searchChannel(batch, epg, channels.at(rows.at(i)), rows.at(i), query, nowMs));
        co_await done;
        hits.append(batch->hits);
        if (self && !run->cancelled)
            emit self->progress(last, total);
    }
    if (run->cancelled || !self)
        co_return std::nullopt;
    m_next += total;
    // The worker gets its own copy of `m_result`, so the merge shares no member with this object.
    QFuture<EpgSearchResult> sorting = QtConcurrent::run(&merged, m_result, std::move(hits));
    EpgSearchResult result = co_await sorting;
    if (!self || run->cancelled)
        co_return std::nullopt;
    m_result = result;
    co_return result;
}

void EpgProgrammeSearch::cancel()
{
    if (m_run)
        m_run->cancelled = true;
}

bool EpgProgrammeSearch::cancelled() const
{
    return m_run && m_run->cancelled;
}

} // namespace tolvek
