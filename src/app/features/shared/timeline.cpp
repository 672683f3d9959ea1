/*
 * Runs an animation's course on a monotonic clock with two timers: a repeating one that emits tick
 * and a single shot that ends the course. Progress is computed from the clock at each call, so
 * late or dropped frames don't slow it down.
 */
#include "features/shared/timeline.h"

#include "core/utils/clock.h"
#include "core/utils/scheduler.h"

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kFrameMs = 16;

} // namespace

// A duration below 1 ms is raised to 1, so that progress never divides by zero.
Timeline::Timeline(qint64 durationMs, Scheduler &scheduler, Clock &clock, QObject *parent)
    : QObject(parent), m_durationMs(std::max<qint64>(durationMs, 1)), m_clock(clock), m_end(scheduler, this)
{
    m_frames.setInterval(kFrameMs);
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &Timeline::tick);
}

void Timeline::start()
{
    m_startMs = m_clock.monotonicMs();
    m_running = true;
    m_done = false;
    m_frames.start();
    m_end.start(m_durationMs, [this] {
        m_running = false;
        // The state is settled before the last tick, so its listeners read exactly 1.
        m_done = true;
        m_frames.stop();
        Q_EMIT tick();
        Q_EMIT finished();
    });
    Q_EMIT tick();
}

qreal Timeline::progress() const
{
    if (m_done)
        return 1;
    if (!m_running)
        return 0;
    const qint64 passed = m_clock.monotonicMs() - m_startMs;
    return std::clamp(qreal(passed) / qreal(m_durationMs), qreal(0), qreal(1));
}

qreal intervalProgress(qreal t, qreal begin, qreal end)
{
    // An empty interval acts as a step: 0 before begin, 1 from there on. Otherwise 0.35 in
    // 0.2..0.8 gives 0.15 / 0.6 = 0.25.
    if (end <= begin)
        return t < begin ? 0 : 1;
    return std::clamp((t - begin) / (end - begin), qreal(0), qreal(1));
}

} // namespace tolvek
