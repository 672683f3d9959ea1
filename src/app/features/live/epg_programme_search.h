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

/// The programme search of the guide: asks the store for the guide of every channel, eight channels at a time
/// and one batch after the other, and keeps the programmes not yet ended whose titles contain the query. A
/// cancel takes effect once the running batch is done.
class EpgProgrammeSearch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBatch = 8;
    static constexpr int kMinLength = 2;

    EpgProgrammeSearch(QList<LiveChannel> channels, EpgRepository &epg, const Clock &clock, QObject *parent = nullptr);
    /// A run still under way stops after its batch.
    ~EpgProgrammeSearch() override;

    /// The query as the search compares it: trimmed and lower-cased; none when it is too short to search.
    static std::optional<QString> normalise(const QString &text);

    /// The hits by programme start; none when cancelled. `query` is already normalised.
    QCoro::Task<std::optional<QList<EpgSearchHit>>> run(QString query);
    void cancel();
    bool cancelled() const;

signals:
    /// After each batch: channels searched and channels in all.
    void progress(int done, int total);

private:
    struct Run;

    QList<LiveChannel> m_channels;
    EpgRepository *m_epg;
    const Clock *m_clock;
    std::shared_ptr<Run> m_run;
};

} // namespace tolvek
