/*
 * Turns stalls and calm spells into buffer lengths for one player. started opens a grace period
 * and arms the calm alarm, stalled raises the length, and the alarm lowers it again. Both go
 * through setzen, which clamps, logs and hands the value to the setter in a detached task. After
 * dispose neither path changes the length.
 */
#include "core/playback/buffer_tuner.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"

#include <cmath>

namespace tolvek {

namespace {

constexpr qint64 kAnlaufMs = 8000;
constexpr qint64 kAussetzerAbstandMs = 5000;
constexpr qint64 kAenderungsAbstandMs = 60000;

// The setter comes by value, so the coroutine owns it even if the tuner dies meanwhile. A failed
// or throwing setter leaves the stored start buffer as it was.
QCoro::Task<> anwendenUndMerken(BufferTuner::Setter setter, bool live, int sekunden)
{
    bool ok = false;
    try {
        ok = co_await setter(sekunden);
    } catch (...) {
        ok = false;
    }
    if (ok)
        co_await AppSettings::instance().saveLearnedBuffer(live, sekunden);
}

} // namespace

BufferTuner::BufferTuner(Setter setter, bool live, Clock *clock, Scheduler *scheduler, QObject *parent)
    : QObject(parent),
      m_setter(std::move(setter)),
      m_live(live),
      m_clock(clock ? clock : &Clock::system()),
      m_scheduler(scheduler ? scheduler : &Scheduler::system()),
      m_sekunden(AppSettings::instance().effectiveBufferSecs(live))
{
}

qint64 BufferTuner::jetztMs() const
{
    return m_clock->nowMs();
}

void BufferTuner::started()
{
    m_startMs = jetztMs();
    m_aussetzer = 0;
    ruheWecker();
}

void BufferTuner::stalled()
{
    if (m_disposed || !AppSettings::instance().bufferAuto)
        return;
    const qint64 jetzt = jetztMs();
    if (!m_startMs || jetzt - *m_startMs < kAnlaufMs || jetzt - m_letzterAussetzerMs < kAussetzerAbstandMs)
        return;
    m_letzterAussetzerMs = jetzt;
    ++m_aussetzer;
    // The first two counted stalls after a start may grow the buffer at once; later ones need 60
    // seconds since the last change. From 10 seconds the steps are 16, 26, 42 and then 60, where
    // 67 is clamped.
    if (jetzt - m_letzteAenderungMs >= kAenderungsAbstandMs || m_aussetzer <= 2)
        setzen(int(std::lround(m_sekunden * 1.6)), QStringLiteral("Aussetzer #%1").arg(m_aussetzer));
}

void BufferTuner::ruheWecker()
{
    // A new arm replaces the previous one: only the newest series may fire.
    const quint64 serie = ++m_weckerSerie;
    m_scheduler->nachMs(kRuheMs, this, [this, serie] {
        if (serie != m_weckerSerie || m_disposed || !AppSettings::instance().bufferAuto)
            return;
        // A stall one minute after arming leaves only 11 calm minutes here, so shrinking waits for
        // the next alarm. At 16 seconds an eighth is 2, which gives 14.
        if (jetztMs() - m_letzterAussetzerMs >= kRuheMs)
            setzen(m_sekunden - int(std::lround(m_sekunden / 8.0)), QStringLiteral("ruhig seit 12 min"));
        ruheWecker();
    });
}

void BufferTuner::setzen(int sekunden, const QString &grund)
{
    sekunden = std::clamp(sekunden, kMinSecs, kMaxSecs);
    if (sekunden == m_sekunden)
        return;
    m_sekunden = sekunden;
    m_letzteAenderungMs = jetztMs();
    CrashLog::note(QStringLiteral("Puffer %1: %2 s (%3)")
                       .arg(m_live ? QStringLiteral("live") : QStringLiteral("vod"))
                       .arg(sekunden)
                       .arg(grund));
    if (m_setter)
        startDetached(anwendenUndMerken(m_setter, m_live, sekunden));
}

void BufferTuner::dispose()
{
    m_disposed = true;
    ++m_weckerSerie;
}

} // namespace tolvek
