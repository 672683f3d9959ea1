#pragma once

#include "core/utils/single_shot.h"

#include <QObject>

namespace tolvek {

class Scheduler;

/// Notices a live stream that stopped while it played: its position has not moved for 10 seconds although the
/// user has not paused it. A connection that closed, was reset or went quiet all end so, whatever the engine
/// reports. It watches only while switched on, and only from the first movement after that, so an opening
/// stream that has not yet moved is the no-picture clock's to judge.
class StandstillWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kStillMs = 10'000;

    explicit StandstillWatch(Scheduler &scheduler, QObject *parent = nullptr);

    /// On while a stream delivers and should move; off for a new opening, a pause and the archive.
    void setOn(bool on);
    bool isOn() const { return m_on; }
    /// The stream's position moved.
    void moved();

signals:
    /// The stream stands still; the watch is off until switched on again.
    void stalled();

private:
    SingleShot m_uhr;
    bool m_on = false;
};

} // namespace tolvek
