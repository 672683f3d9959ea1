#pragma once

#include "core/utils/single_shot.h"

#include <QObject>
#include <optional>

namespace tolvek {

class Clock;
class Scheduler;

/// Tells whether a stream's picture moves, from the position of each frame shown. The picture moves once new frames
/// have followed one another for 100 ms, and it stands once no new frame has come for 400 ms. A new picture stands
/// until its frames follow: one frame, a few that come at once, or a frame whose position moved on by 100 ms more or
/// less than the time that passed since the one before is no moving picture; a moving one moves on over a jump in the
/// stream's time.
class PictureMotion : public QObject
{
    Q_OBJECT
public:
    /// Frames that follow one another this long make a moving picture.
    static constexpr qint64 kFlowMs = 100;
    /// A picture without a new frame for this long stands.
    static constexpr qint64 kStandMs = 400;

    PictureMotion(Clock &clock, Scheduler &scheduler, QObject *parent = nullptr);

    bool moves() const { return m_moves; }
    /// The first picture of a stream: it stands until its frames follow one another.
    void restart();
    /// A stream that already plays: it moves until its frames stop coming.
    void assumeMoving();
    /// The engine waits for data: the picture stands until its frames follow one another again.
    void stalled();
    /// The frame at `positionMs` is shown; a position that did not change is no new frame.
    void frame(qint64 positionMs);

signals:
    void changed();

private:
    void setMoves(bool moves);
    void watch();
    void check();

    Clock &m_clock;
    SingleShot m_timer;
    bool m_moves = false;
    std::optional<qint64> m_position;
    /// When the frames began to follow one another; none while the picture stands.
    std::optional<qint64> m_flowSinceMs;
    qint64 m_lastFrameMs = 0;
};

} // namespace tolvek
