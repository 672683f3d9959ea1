#pragma once

#include "core/utils/single_shot.h"

#include <QObject>
#include <QTimer>

namespace tolvek {

class Clock;
class Scheduler;

/// The course of an animation: progress from 0 to 1 over a fixed time, read from a `Clock`, with its end
/// delivered once through a `Scheduler`, so that tests move it with fake time. While it runs, a frame timer asks
/// the painter for the next picture.
class Timeline : public QObject
{
    Q_OBJECT
public:
    Timeline(qint64 durationMs, Scheduler &scheduler, Clock &clock, QObject *parent = nullptr);

    /// Starts from 0; a running course starts over.
    void start();

    /// 0 before the start, 1 once finished; in between the share of the time that has passed.
    qreal progress() const;

Q_SIGNALS:
    /// About once a frame while the course runs, and once at its end.
    void tick();
    void finished();

private:
    qint64 m_durationMs;
    Clock &m_clock;
    SingleShot m_end;
    QTimer m_frames;
    qint64 m_startMs = 0;
    bool m_running = false;
    bool m_done = false;
};

/// The part of an interval `begin`..`end` of a course that `t` has covered, 0..1.
qreal intervalProgress(qreal t, qreal begin, qreal end);

} // namespace tolvek
