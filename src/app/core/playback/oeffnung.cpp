/*
 * Advances two counters and an active flag, so that late work holding older numbers proves stale.
 */
#include "core/playback/oeffnung.h"

namespace tolvek {

void Oeffnung::beginnen()
{
    ++m_nr;
    m_aktiv = true;
}

void Oeffnung::beenden()
{
    ++m_nr;
    ++m_uhr;
    m_aktiv = false;
}

void Oeffnung::uhrStellen()
{
    ++m_uhr;
}

void Oeffnung::aufgeben()
{
    ++m_uhr;
    m_aktiv = false;
}

} // namespace tolvek
