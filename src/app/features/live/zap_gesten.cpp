/*
 * Turns wheel events and swipe speeds into zap steps, and thins out a long scroll by the times of
 * its earlier events.
 */
#include "features/live/zap_gesten.h"

#include <cmath>

namespace tolvek {

std::optional<int> ZapGesten::rad(int winkelY, qint64 jetztMs)
{
    if (winkelY == 0)
        return std::nullopt;
    bool zappen = true;
    // With an event every 100 ms from 0, zaps fall at 0, 800 and 1500, as both limits must be
    // exceeded. Events that do not zap still prolong the gesture.
    if (!m_letztesRad || jetztMs - *m_letztesRad > kRadPauseMs)
        m_gestenStart = jetztMs;
    else
        zappen =
            jetztMs - m_gestenStart > kRadAnlaufMs && (!m_letzterRadZap || jetztMs - *m_letzterRadZap > kRadAbstandMs);
    m_letztesRad = jetztMs;
    if (!zappen)
        return std::nullopt;
    m_letzterRadZap = jetztMs;
    return winkelY < 0 ? 1 : -1;
}

std::optional<int> ZapGesten::wisch(double pixelProSekunde)
{
    if (std::abs(pixelProSekunde) < kWischMin)
        return std::nullopt;
    return pixelProSekunde < 0 ? 1 : -1;
}

} // namespace tolvek
