/*
 * Holds three optional time stamps; an empty one means that its limit does not apply.
 */
#include "features/live/live_neuversuch.h"

#include "core/xtream/adress_wahl.h"

namespace tolvek {

void LiveNeuversuch::belastet(qint64 jetztMs)
{
    if (!m_belastetSeitMs)
        m_belastetSeitMs = jetztMs;
}

bool LiveNeuversuch::adresseKannNochWechseln(qint64 jetztMs, bool hatErsatz) const
{
    return m_belastetSeitMs && hatErsatz && jetztMs - *m_belastetSeitMs < AdressWahl::kWechselNachMs;
}

bool LiveNeuversuch::fallbackErlaubt(qint64 jetztMs)
{
    if (m_letzterFallbackMs && jetztMs - *m_letzterFallbackMs < kFallbackAbstandMs)
        return false;
    m_letzterFallbackMs = jetztMs;
    return true;
}

qint64 LiveNeuversuch::reconnectWarten(qint64 jetztMs) const
{
    // Gives the full gap, not the remainder: with the last reconnect at 10000, asking at 11000
    // returns 3000, asking at 13000 returns 0.
    return m_letzterReconnectMs && jetztMs - *m_letzterReconnectMs < kReconnectAbstandMs ? kReconnectAbstandMs : 0;
}

} // namespace tolvek
