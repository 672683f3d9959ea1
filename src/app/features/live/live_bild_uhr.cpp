/*
 * Times the wait for a picture on the monotonic clock and derives the next step from the retry
 * count. It neither reopens a stream nor counts by itself: after `keinBild` the owner asks
 * `nachKeinemBild`, acts on the step and counts through `neuerVersuch`.
 */
#include "features/live/live_bild_uhr.h"

#include "core/utils/clock.h"

namespace tolvek {

LiveBildUhr::LiveBildUhr(Clock &clock, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_clock(clock), m_uhr(scheduler, this)
{}

std::optional<qint64> LiveBildUhr::frist(int retries)
{
    if (retries >= 2)
        return std::nullopt;
    return 5'000 * (retries + 2);
}

void LiveBildUhr::stellen(qint64 ms)
{
    m_uhr.cancel();
    m_bildGesehen = false;
    m_startMs = m_clock.monotonicMs();
    m_uhr.start(ms, [this] {
        if (!m_bildGesehen)
            emit keinBild();
    });
}

void LiveBildUhr::bildDa()
{
    // The start time is kept, so `seit()` can still tell how long the picture took.
    m_bildGesehen = true;
    m_retries = 0;
    m_uhr.cancel();
}

QString LiveBildUhr::seit() const
{
    if (!m_startMs)
        return QStringLiteral("?");
    return QString::number(static_cast<double>(m_clock.monotonicMs() - *m_startMs) / 1000.0, 'f', 1);
}

LiveBildUhr::Schritt LiveBildUhr::nachKeinemBild(bool archiv, bool nichtAufgeben) const
{
    // `frist` surely has a value here, as the retries are below one.
    if (archiv)
        return m_retries >= 1 ? Schritt{Schritt::zurueckLive} : Schritt{Schritt::warten, *frist(m_retries)};
    std::optional<qint64> wartet = frist(m_retries);
    // Stays at the second wait, 15 seconds, however many retries follow.
    if (!wartet && nichtAufgeben)
        wartet = frist(1);
    return wartet ? Schritt{Schritt::warten, *wartet} : Schritt{Schritt::aufgeben};
}

} // namespace tolvek
