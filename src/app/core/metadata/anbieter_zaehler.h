#pragma once

#include "core/utils/async_mutex.h"
#include "core/xtream/provider_seams.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <deque>
#include <memory>

namespace tolvek {

class Clock;
class Scheduler;

/// The gate in front of every request to the provider's player API: callers are let through strictly one after
/// another in the order they asked, at least 250 ms apart; once 900 requests fell within the last hour every further
/// one is refused until the oldest leave that hour. The requests of each day are counted into "anbieter_tag.json"
/// (every 20th) and the day's total goes to the log on the first request of a later day. For the interface thread.
class AnbieterZaehler final : public ProviderRequestGate
{
public:
    static constexpr qint64 kAbstandMs = 250;
    static constexpr qint64 kFensterMs = 3'600'000;
    static constexpr qsizetype kNotausGrenze = 900;
    static constexpr int kSchreibTakt = 20;
    static inline const QString kDateiName = QStringLiteral("anbieter_tag.json");

    /// Null takes the system's clock and the event loop's timers.
    explicit AnbieterZaehler(Clock *clock = nullptr, Scheduler *scheduler = nullptr);
    ~AnbieterZaehler() override;
    AnbieterZaehler(const AnbieterZaehler &) = delete;
    AnbieterZaehler &operator=(const AnbieterZaehler &) = delete;

    /// The process's gate, as the start installs it in front of the provider facade.
    static std::shared_ptr<AnbieterZaehler> shared();

    /// True when the caller may send its request now, false when the hourly limit refuses it. Resolves after the
    /// turns of all earlier callers and the spacing after the last admission.
    QCoro::Task<bool> anmelden() override;

    /// The day the count belongs to ("YYYY-MM-DD"; empty until the first count) and its requests so far.
    QString tag() const;
    int tagesAnfragen() const;
    /// Resolves once every count started so far is done (its file write included).
    QCoro::Task<> gezaehlt();

    /// The day's count with its file; counts still under way keep it alive.
    struct Tageszaehlung;

private:
    bool zulassen();

    Clock *m_clock;
    Scheduler *m_scheduler;
    AsyncMutex m_reihe;
    std::deque<qint64> m_fenster;
    /// Monotonic milliseconds of the last admission; none before the first.
    std::optional<qint64> m_letzteMs;
    std::shared_ptr<Tageszaehlung> m_zaehlung;
};

} // namespace tolvek
