#pragma once

#include "core/utils/lebens_phase.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tolvek {

class BildCache;
class Clock;
class Scheduler;

/// Keeps the memory of decoded pictures in check: sizes the picture cache from the device's memory facts, looks at
/// the memory every 120 seconds, and releases the pictures when the application leaves the foreground, when the
/// system warns, when the process grows past its emergency limit, and whenever another part asks (`entlaste`).
/// Every release is logged with what it freed. For the interface thread.
class MemoryJanitor : public QObject, public Seam<MemoryJanitor>
{
    Q_OBJECT
public:
    static constexpr qint64 kAbstandUs = 20'000'000;
    static constexpr qint64 kNachsehenMs = 120'000;
    static constexpr qint64 kMeldungNachMs = 3'000;
    static constexpr qint64 kNotgrenzeMb = 1400;
    static constexpr qint64 kNotgrenzeTvMb = 700;

    /// Null arguments take the process's picture cache, clock, timers and resident-memory reader.
    explicit MemoryJanitor(BildCache *cache = nullptr, Clock *clock = nullptr, Scheduler *scheduler = nullptr,
                           std::function<qint64()> rssMb = {});
    ~MemoryJanitor() override;

    /// Once: sizes the cache from the memory facts when they arrive and starts the 120-second check.
    virtual void start();
    /// Releases the decoded pictures, at most once in 20 seconds unless `sofort`; `hart` drops the live ones too.
    virtual void entlaste(QString grund, bool hart = false, bool sofort = false);
    /// Sizes the picture cache from memory facts that carry the device class and the free memory.
    virtual void passeGroesseAn(const QVariantMap &fakten);
    /// The performance level changed: sizes the cache again from the last facts.
    virtual void stufeGeaendert();
    /// Releases once when the application leaves the foreground.
    virtual void didChangeAppLifecycleState(tolvek::LebensPhase phase);
    /// The system warns of memory pressure.
    virtual void didHaveMemoryPressure();

    bool gestartet() const { return m_gestartet; }

private:
    QCoro::Task<> nachsehen();
    void planeNachsehen();
    BildCache &cache() const;
    Clock &clock() const;
    Scheduler &scheduler() const;
    qint64 rss() const;

    BildCache *m_cache;
    Clock *m_clock;
    Scheduler *m_scheduler;
    std::function<qint64()> m_rssMb;
    bool m_gestartet = false;
    qint64 m_zuletztUs = 0;
    std::optional<LebensPhase> m_phase;
    std::optional<QVariantMap> m_letzteFakten;
};

} // namespace tolvek
