#pragma once

#include "core/models/epg_entry.h"
#include "core/utils/observable.h"
#include "core/xtream/provider_result.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class Clock;
class EpgVorrat;

/// The short programme guide of each channel, kept in memory for two hours and within a size bound (by bytes,
/// the least recently used guide going first). At most four requests run at once; callers of the same channel
/// share one fetch. A fetch whose access changed before it finished keeps and shows nothing, so one access's
/// programme never appears under another.
class EpgRepository
{
public:
    using Holen = std::function<QCoro::Task<ProviderResult<QList<EpgEntry>>>(qint64 streamId)>;

    /// Empties itself whenever `revision` changes. Without a fetcher the provider facade of the current
    /// access is asked for 60 entries.
    EpgRepository(EpgVorrat &vorrat, Observable<int> &revision, Clock *clock = nullptr, Holen holen = {});
    EpgRepository(const EpgRepository &) = delete;
    EpgRepository &operator=(const EpgRepository &) = delete;
    ~EpgRepository();

    static EpgRepository &instance();

    static constexpr qint64 kStandardBytes = 64 * 1024 * 1024;
    /// The bound of the memory held; a smaller one lets go of the least recently used guides at once.
    void setMaxBytes(qint64 bytes);
    /// What the guides held take, as the bound counts it.
    qint64 heldBytes() const;
    /// How many channels' guides are held.
    int heldCount() const;

    /// Possibly empty; never fails.
    QCoro::Task<QList<EpgEntry>> get(qint64 streamId);
    /// The memory entries while they are fresh.
    std::optional<QList<EpgEntry>> bereitsDa(qint64 streamId) const;
    std::optional<QList<EpgEntry>> bereitsDaFuerBuendel(qint64 primary, qint64 fallback) const;
    /// The guide of `primary`, or of `fallback` when that of `primary` is empty.
    QCoro::Task<QList<EpgEntry>> forBundle(qint64 primary, qint64 fallback);
    void clear();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tolvek
