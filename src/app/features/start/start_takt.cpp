/*
 * Runs the timers in numbered rounds: each callback keeps the number it was started with and acts
 * only while that is current. starten and beruehrt cancel first, so one round at most is live.
 */
#include "features/start/start_takt.h"

#include "core/utils/scheduler.h"

#include <cmath>

namespace tolvek {

StartTakt::StartTakt(Scheduler &scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler) {}

qint64 StartTakt::scrollDauer(qreal laenge)
{
    return qint64(std::lround(laenge / kPixelProSekunde * 1000));
}

void StartTakt::starten(qreal laenge)
{
    abbrechen();
    if (laenge <= kUeberlaufToleranz) {
        weiterNach(kStandMs);
        return;
    }
    // For 380 px, scrolling takes 10 s: it starts after 10 s and the next board comes after 23 s.
    const qint64 dauer = scrollDauer(laenge);
    const quint64 runde = m_runde;
    m_scrollAktiv = true;
    m_scheduler.nachMs(kVorScrollMs, this, [this, runde, dauer] {
        if (runde != m_runde)
            return;
        m_scrollAktiv = false;
        emit scrollen(dauer);
    });
    weiterNach(dauer + kVorScrollMs + kNachScrollMs);
}

void StartTakt::beruehrt()
{
    abbrechen();
    weiterNach(kNachBeruehrungMs);
}

void StartTakt::abbrechen()
{
    // Callbacks of an earlier round find a newer round and do nothing.
    ++m_runde;
    m_weiterAktiv = false;
    m_scrollAktiv = false;
}

void StartTakt::weiterNach(qint64 ms)
{
    const quint64 runde = m_runde;
    m_weiterAktiv = true;
    m_scheduler.nachMs(ms, this, [this, runde] {
        if (runde != m_runde)
            return;
        // Cleared before the signal, or a slot calling starten directly would have its new flag
        // wiped.
        m_weiterAktiv = false;
        emit weiter();
    });
}

} // namespace tolvek
