/*
 * Adds up the timings of reported frames and closes the window of time on a timer or on request.
 * Closing first awaits a processor measurement, then writes the log line, passes the window to the
 * performance automatics and resets the counters. Frames arriving during that wait still belong to
 * the window being closed. Each closing works on the same counters, which start afresh only once
 * they have been handed on.
 */
#include "core/diagnostics/perf_probe.h"

#include "core/bilder/bild_cache.h"
#include "core/diagnostics/box_benchmark.h"
#include "core/diagnostics/cpu_probe.h"
#include "core/diagnostics/crash_log.h"
#include "core/diagnostics/frame_timings.h"
#include "core/diagnostics/leistungs_automatik.h"
#include "core/playback/player_registry.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/vorlade_menge.h"

#include <QPointer>
#include <QWidget>

#include <cmath>

namespace tolvek {

PerfProbe::PerfProbe(Clock *clock, Scheduler *scheduler, BildCache *cache, std::function<double()> bildPeriodeMs)
    : m_clock(clock), m_scheduler(scheduler), m_cache(cache), m_bildPeriodeMs(std::move(bildPeriodeMs))
{}

Clock &PerfProbe::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

Scheduler &PerfProbe::scheduler() const
{
    return m_scheduler ? *m_scheduler : Scheduler::system();
}

BildCache &PerfProbe::cache() const
{
    return m_cache ? *m_cache : BildCache::instance();
}

void PerfProbe::start()
{
    // A second run would connect the signal twice and count each frame double.
    if (m_gestartet)
        return;
    m_gestartet = true;
    m_fensterStartMs = clock().monotonicMs();
    connect(&FrameTimings::instance(), &FrameTimings::gemeldet, this,
            [this](const FrameTiming &timing) { bilderGemeldet(timing); });
    planeSchreiben();
}

void PerfProbe::planeSchreiben()
{
    scheduler().nachMs(kFensterMs, this, [this] {
        schreibe();
        planeSchreiben();
    });
}

void PerfProbe::bilderGemeldet(const FrameTiming &timing)
{
    const double periode = m_bildPeriodeMs ? m_bildPeriodeMs() : BoxBenchmark::bildPeriodeMs();
    // Microseconds are cut to whole milliseconds frame by frame, so parts under a millisecond are
    // lost from the sums.
    const qint64 gesamt = timing.totalSpan() / 1000;
    m_bauMs += timing.buildDuration() / 1000;
    m_zeichnenMs += timing.rasterDuration() / 1000;
    m_gesamtMs += gesamt;
    ++m_bilder;
    // With a period of 16 ms, a frame of 25 ms counts as sluggish (over 24) and one of 41 ms as
    // stalled too (over 40), so stalled frames are included in both counts.
    if (double(gesamt) > 1.5 * periode)
        ++m_zaeh;
    if (double(gesamt) > 2.5 * periode)
        ++m_stockt;
    m_schlimmstesMs = std::max(m_schlimmstesMs, gesamt);
}

void PerfProbe::schreibe()
{
    startDetached(schreibeFenster());
}

QCoro::Task<> PerfProbe::schreibeFenster()
{
    QPointer<PerfProbe> self(this);
    const std::optional<QString> cpu = co_await CpuProbe::instance().messen();
    // The probe may be gone after the wait. From here on nothing suspends, so the counters cannot
    // change between the log line and the reset.
    if (!self)
        co_return;
    if (cpu)
        CrashLog::note(*cpu + QStringLiteral(" \u00B7 Lage=") + lage);
    // Returns before the start time moves, so the next window with frames is judged over the idle
    // time as well.
    if (m_bilder == 0)
        co_return;

    // Rounded to the nearest percent: 7 sluggish frames of 40 are 17.5 and become 18, which
    // already reaches the automatics' limit at level 0.
    const qint64 zaeh = std::llround(double(m_zaeh) * 100.0 / double(m_bilder));
    const qint64 stockt = std::llround(double(m_stockt) * 100.0 / double(m_bilder));
    const BildCache &c = cache();
    CrashLog::note(QStringLiteral("MESSUNG [%1] Bilder=%2 zaeh=%3% stockt=%4% schlimmstes=%5ms bau=%6ms zeichnen=%7ms "
                                  "dazwischen=%8ms Player=%9")
                       .arg(lage, QString::number(m_bilder), QString::number(zaeh), QString::number(stockt),
                            QString::number(m_schlimmstesMs), QString::number(m_bauMs), QString::number(m_zeichnenMs),
                            QString::number(m_gesamtMs - m_bauMs - m_zeichnenMs), PlayerRegistry::uebersicht()) +
                   QStringLiteral(" Bilder-Speicher=%1/%2 (%3/%4 MB, lebend=%5)")
                       .arg(QString::number(c.count()), QString::number(c.maxBilder()),
                            QString::number(double(c.bytes()) / 1048576.0, 'f', 1),
                            QString::number(double(c.maxBytes()) / 1048576.0, 'f', 0), QString::number(c.lebend())));
    if (m_bauMs > 0)
        VorladeMenge::instance().melde(int(m_bilder), m_bauMs * 1000);

    const qint64 jetzt = clock().monotonicMs();
    const qint64 fenster = jetzt - m_fensterStartMs;
    m_fensterStartMs = jetzt;
    LeistungsAutomatik::instance().bilder(fenster, m_bilder, lage, zaeh);
    // All counters are reset together, since the shares are only right if they cover the same
    // frames.
    m_bilder = m_zaeh = m_stockt = m_schlimmstesMs = m_bauMs = m_zeichnenMs = m_gesamtMs = 0;
}

} // namespace tolvek
