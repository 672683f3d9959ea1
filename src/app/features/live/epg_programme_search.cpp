#include "features/live/epg_programme_search.h"

#include "core/epg/epg_repository.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <algorithm>

namespace tolvek {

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

QCoro::Task<> searchChannel(std::shared_ptr<Batch> batch, EpgRepository *epg, LiveChannel channel, int row,
                            QString query, QDateTime now)
{
    const QList<EpgEntry> entries = co_await epg->get(channel.streamId());
    for (const EpgEntry &entry : entries) {
        if (now < entry.end && entry.title.toLower().contains(query))
            batch->hits.append({channel, row, entry});
    }
    if (--batch->open == 0)
        batch->done.finish();
}

} // namespace

EpgProgrammeSearch::EpgProgrammeSearch(QList<LiveChannel> channels, EpgRepository &epg, const Clock &clock,
                                       QObject *parent)
    : QObject(parent), m_channels(std::move(channels)), m_epg(&epg), m_clock(&clock)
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

QCoro::Task<std::optional<QList<EpgSearchHit>>> EpgProgrammeSearch::run(QString query)
{
    // What the loop needs lives in the frame: the search object may go with its screen while a batch runs.
    const std::shared_ptr<Run> run = std::make_shared<Run>();
    m_run = run;
    const QList<LiveChannel> channels = m_channels;
    EpgRepository *epg = m_epg;
    const QDateTime now = m_clock->now();
    const int total = int(channels.size());
    QPointer<EpgProgrammeSearch> self(this);
    QList<EpgSearchHit> hits;
    for (int first = 0; first < total && !run->cancelled; first += kBatch) {
        const int last = std::min(first + kBatch, total);
        auto batch = std::make_shared<Batch>();
        batch->open = last - first;
        batch->done.start();
        const QFuture<void> done = batch->done.future();
        for (int row = first; row < last; ++row)
            startDetached(searchChannel(batch, epg, channels.at(row), row, query, now));
        co_await done;
        hits.append(batch->hits);
        if (self && !run->cancelled)
            emit self->progress(last, total);
    }
    if (run->cancelled)
        co_return std::nullopt;
    std::stable_sort(hits.begin(), hits.end(),
                     [](const EpgSearchHit &a, const EpgSearchHit &b) { return a.entry.start < b.entry.start; });
    co_return hits;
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
