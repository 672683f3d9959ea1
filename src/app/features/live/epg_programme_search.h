#pragma once

#include "core/models/epg_entry.h"
#include "core/models/live_channel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace tolvek {

class Clock;
class EpgRepository;

/// A programme found by the guide's search, with the row of its channel in the guide.
struct EpgSearchHit
{
    LiveChannel channel;
    int row = 0;
    EpgEntry entry;
};

/// What a search has found so far: the earliest hits by programme start, at most `EpgProgrammeSearch::kMaxHits`,
/// and how many there were in all.
struct EpgSearchResult
{
    QList<EpgSearchHit> hits;
    int found = 0;
};

/// The programme search of the guide. A list can hold 100,000 channels, so one run asks the store for at most
/// `kRound` of them, the rows around the one the guide shows first (`centre`) nearest first; each further run
/// takes the next ones. Within a run eight channels are asked at a time, one batch after the other, and the
/// programmes not yet ended whose titles contain the query are kept. A cancel takes effect once the running batch
/// is done. Sorting and capping the hits runs in a worker thread.
class EpgProgrammeSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBatch = 8;
    static constexpr int kMinLength = 2;
    static constexpr int kRound = 240;
    static constexpr int kMaxHits = 500;

    EpgProgrammeSearch(QList<LiveChannel> channels, int centre, EpgRepository &epg, const Clock &clock,
                       QObject *parent = nullptr);
    /// A run still under way stops after its batch.
    ~EpgProgrammeSearch() override;

    /// The query as the search compares it: trimmed and lower-cased; none when it is too short to search.
    static std::optional<QString> normalise(const QString &text);
    /// The rows `0..count-1` by their distance from `centre`: centre, the one below, the one above, and so on.
    static QList<int> nearestFirst(int count, int centre);

    /// Channels searched so far, and in all.
    int searched() const { return m_next; }
    int total() const { return int(m_order.size()); }
    /// How many channels the next run takes.
    int nextRound() const;

    /// Searches the next round of channels for `query` (already normalised; the same for every run) and answers
    /// everything found so far; none when cancelled.
    QCoro::Task<std::optional<EpgSearchResult>> run(QString query);
    void cancel();
    bool cancelled() const;

signals:
    /// After each batch: channels of this run searched, and channels of this run.
    void progress(int done, int total);

private:
    struct Run;

    QList<LiveChannel> m_channels;
    QList<int> m_order;
    int m_next = 0;
    EpgRepository *m_epg;
    const Clock *m_clock;
    std::shared_ptr<Run> m_run;
    EpgSearchResult m_result;
};

} // namespace tolvek
