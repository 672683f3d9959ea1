/*
 * Pairs a visibility flag with one timer; activity while the bars show only restarts the timer, so
 * `geaendert` is not sent for every mouse move.
 */
#include "features/live/leisten_uhr.h"

namespace tolvek {

LeistenUhr::LeistenUhr(Scheduler &scheduler, QObject *parent) : QObject(parent), m_uhr(scheduler, this) {}

void LeistenUhr::zeigen()
{
    m_uhr.cancel();
    m_sichtbar = true;
    emit geaendert();
    stellen();
}

void LeistenUhr::anstossen()
{
    if (m_sichtbar)
        stellen();
    else
        zeigen();
}

void LeistenUhr::stellen()
{
    m_uhr.start(kSichtbarMs, [this] {
        m_sichtbar = false;
        emit geaendert();
    });
}

} // namespace tolvek
