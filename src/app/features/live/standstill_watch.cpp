/*
 * Runs a one-shot clock from each movement reported while on; if it expires, the watch ends itself
 * and signals the stall.
 */
#include "features/live/standstill_watch.h"

namespace tolvek {

StandstillWatch::StandstillWatch(Scheduler &scheduler, QObject *parent) : QObject(parent), m_uhr(scheduler, this) {}

void StandstillWatch::setOn(bool on)
{
    m_on = on;
    if (!on)
        m_uhr.cancel();
}

void StandstillWatch::moved()
{
    if (!m_on)
        return;
    m_uhr.start(kStillMs, [this] {
        // Off before the signal, so a slot that switches the watch on again is not overruled.
        m_on = false;
        emit stalled();
    });
}

} // namespace tolvek
