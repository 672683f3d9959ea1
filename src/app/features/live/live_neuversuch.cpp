#include "features/live/live_neuversuch.h"

#include "core/xtream/adress_wahl.h"

namespace tolvek {

std::optional<qint64> LiveNeuversuch::frist(int retries)
{
    if (retries >= 2)
        return std::nullopt;
    return 5'000 * (retries + 2);
}

LiveNeuversuch::Schritt LiveNeuversuch::nachKeinemBild(bool archiv, bool nichtAufgeben) const
{
    if (archiv)
        return m_retries >= 1 ? Schritt{Schritt::zurueckLive} : Schritt{Schritt::warten, *frist(m_retries)};
    std::optional<qint64> wartet = frist(m_retries);
    if (!wartet && nichtAufgeben)
        wartet = frist(1);
    return wartet ? Schritt{Schritt::warten, *wartet} : Schritt{Schritt::aufgeben};
}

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
    return m_letzterReconnectMs && jetztMs - *m_letzterReconnectMs < kReconnectAbstandMs ? kReconnectAbstandMs : 0;
}

} // namespace tolvek
