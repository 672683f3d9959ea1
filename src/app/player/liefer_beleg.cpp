#include "player/liefer_beleg.h"

namespace tolvek {

void LieferBeleg::oeffnenBeginnt()
{
    ++m_zaehler;
    m_geoeffnet = false;
    m_geliefert = false;
}

void LieferBeleg::oeffnenFertig(std::optional<int> width, std::optional<int> sampleRate)
{
    m_geoeffnet = true;
    angabe(width, sampleRate);
}

void LieferBeleg::oeffnenGescheitert()
{
    // The engine's picture and sound parameters of the stream before may still arrive; they are no delivery.
    m_geoeffnet = false;
    m_geliefert = false;
}

void LieferBeleg::angabe(std::optional<int> width, std::optional<int> sampleRate)
{
    if (!m_geoeffnet || m_geliefert)
        return;
    if (width.value_or(0) < 1 && sampleRate.value_or(0) < 1)
        return;
    m_geliefert = true;
    if (!m_closed)
        emit liefert();
}

void LieferBeleg::geschlossen()
{
    ++m_zaehler;
    m_geoeffnet = false;
}

void LieferBeleg::close()
{
    m_closed = true;
}

} // namespace tolvek
