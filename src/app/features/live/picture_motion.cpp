#include "features/live/picture_motion.h"

#include "core/utils/clock.h"

#include <cstdlib>

namespace tolvek {

PictureMotion::PictureMotion(Clock &clock, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_clock(clock), m_timer(scheduler, this)
{}

void PictureMotion::restart()
{
    m_position.reset();
    stalled();
}

void PictureMotion::assumeMoving()
{
    m_lastFrameMs = m_clock.monotonicMs();
    m_flowSinceMs = m_lastFrameMs;
    watch();
    setMoves(true);
}

void PictureMotion::stalled()
{
    m_flowSinceMs.reset();
    m_timer.cancel();
    setMoves(false);
}

void PictureMotion::frame(qint64 positionMs)
{
    const std::optional<qint64> vorige = std::exchange(m_position, positionMs);
    if (vorige == positionMs)
        return;
    const qint64 jetzt = m_clock.monotonicMs();
    // The picture stood before this frame, also when a busy interface thread has not yet run the timer that notices
    // it: the frame begins a new flow.
    if (m_flowSinceMs && jetzt - m_lastFrameMs >= kStandMs) {
        m_flowSinceMs.reset();
        setMoves(false);
    }
    // Nor does a standing picture's frame follow the one before when the stream's time between them is not about the
    // time that passed (a jump, or the first picture of an opening, which the engine shows before its position is
    // known); a moving picture moves on over a jump in the stream's time.
    if (!m_moves && vorige && m_flowSinceMs && std::abs((positionMs - *vorige) - (jetzt - m_lastFrameMs)) >= kFlowMs)
        m_flowSinceMs.reset();
    if (!m_flowSinceMs)
        m_flowSinceMs = jetzt;
    m_lastFrameMs = jetzt;
    watch();
    if (m_lastFrameMs - *m_flowSinceMs >= kFlowMs)
        setMoves(true);
}

void PictureMotion::watch()
{
    // One timer for the last frame: restarting it at each of 25 to 60 frames a second would cost more than looking
    // again when it fires.
    if (!m_timer.isActive())
        m_timer.start(kStandMs, [this] { check(); });
}

void PictureMotion::check()
{
    const qint64 rest = m_lastFrameMs + kStandMs - m_clock.monotonicMs();
    if (rest > 0) {
        m_timer.start(rest, [this] { check(); });
        return;
    }
    m_flowSinceMs.reset();
    setMoves(false);
}

void PictureMotion::setMoves(bool moves)
{
    if (moves == m_moves)
        return;
    m_moves = moves;
    emit changed();
}

} // namespace tolvek
