#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

namespace tolvek {

class BildCache;
class Clock;
class Scheduler;
struct FrameTiming;

/// Measures how smoothly the interface draws: counts the frames of the top-level windows, writes one "MESSUNG"
/// line per window of time (every 60 seconds and at every change of area) and hands each window to the
/// performance automatics.
class PerfProbe : public QObject, public Seam<PerfProbe>
{
    Q_OBJECT
public:
    static constexpr qint64 kFensterMs = 60'000;

    /// Null arguments take the process's clock, timers, picture cache and the primary screen's frame period.
    explicit PerfProbe(Clock *clock = nullptr, Scheduler *scheduler = nullptr, BildCache *cache = nullptr,
                       std::function<double()> bildPeriodeMs = {});

    /// Once per process: opens the first window, listens to the frame timings and starts the 60-second timer.
    virtual void start();
    /// Closes the current window: its line, its judgement and fresh counters; a window without frames goes on.
    void schreibe();

    /// The key of the area now shown, kept by the home shell.
    QString lage;

private:
    void bilderGemeldet(const FrameTiming &timing);
    QCoro::Task<> schreibeFenster();
    void planeSchreiben();
    Clock &clock() const;
    Scheduler &scheduler() const;
    BildCache &cache() const;

    Clock *m_clock;
    Scheduler *m_scheduler;
    BildCache *m_cache;
    std::function<double()> m_bildPeriodeMs;
    bool m_gestartet = false;
    qint64 m_fensterStartMs = 0;
    qint64 m_bilder = 0;
    qint64 m_zaeh = 0;
    qint64 m_stockt = 0;
    qint64 m_schlimmstesMs = 0;
    qint64 m_bauMs = 0;
    qint64 m_zeichnenMs = 0;
    qint64 m_gesamtMs = 0;
};

} // namespace tolvek
