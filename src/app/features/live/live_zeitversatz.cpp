/*
 * Keeps the playback state as a pause flag, a pause time and an archive start, and works out how
 * many archive minutes to ask for.
 */
#include "features/live/live_zeitversatz.h"

namespace tolvek {

void LiveZeitversatz::live()
{
    m_archivStart.reset();
    m_pausiert = false;
}

void LiveZeitversatz::archiv(QDateTime start)
{
    m_archivStart = std::move(start);
    m_pausiert = false;
}

void LiveZeitversatz::pausieren(QDateTime jetzt)
{
    m_pauseZeit = std::move(jetzt);
    m_pausiert = true;
}

std::optional<LiveZeitversatz::Abruf> LiveZeitversatz::fortsetzung(const std::optional<LiveChannel> &archivVariante,
                                                                   const QDateTime &jetzt) const
{
    if (m_archivStart || !archivVariante || !m_pauseZeit)
        return std::nullopt;
    // Seconds are cut to whole minutes: resuming 10 min 30 s after the pause gives 630 / 60 = 10,
    // plus 180, so 190.
    const int minuten = int(m_pauseZeit->secsTo(jetzt) / 60) + kPauseArchivMin;
    return Abruf{*m_pauseZeit, minuten, archivVariante->streamId()};
}

int LiveZeitversatz::neustartMinuten(const EpgEntry &eintrag)
{
    // A 45-minute entry asks for 50; one shorter than a minute, or with its end before its start,
    // asks for 180.
    const qint64 m = (eintrag.endMs - eintrag.startMs) / 60'000;
    return m > 0 ? int(m) + kNeustartZugabeMin : kPauseArchivMin;
}

} // namespace tolvek
