/*
 * Decides by comparing times that the caller passes in; there is no timer, so all calls need the
 * same clock. Opening a variant clears the stalls but keeps the last step up and its block, so a
 * stall in the new variant can still be blamed on it.
 */
#include "features/live/stall_urteil.h"

namespace tolvek {

void StallUrteil::getunt(qint64 jetztMs)
{
    m_tuneMs = jetztMs;
    m_stalls.clear();
    m_upgradeMs.reset();
    m_gesperrtBisMs.reset();
}

void StallUrteil::varianteGeoeffnet(qint64 jetztMs)
{
    m_wechselMs = jetztMs;
    m_tuneMs = jetztMs;
    m_stalls.clear();
}

StallUrteil::Folge StallUrteil::stall(qint64 jetztMs, bool pufferWaechst)
{
    m_letzterStallMs = jetztMs;
    if (jetztMs - m_tuneMs < kIgnorierenMs)
        return Folge::nichts;
    if (m_upgradeMs && jetztMs - *m_upgradeMs < kUpgradeSchuldMs) {
        m_upgradeMs.reset();
        m_gesperrtBisMs = jetztMs + kUpgradeSperreMs;
        return Folge::runterNachUpgrade;
    }
    m_stalls.append(jetztMs);
    m_stalls.removeIf([jetztMs](qint64 t) { return jetztMs - t > kFensterMs; });
    if (m_stalls.size() < 3)
        return Folge::nichts;
    if (!m_serieAbMs)
        m_serieAbMs = m_stalls.first();
    const bool imSerienFenster = jetztMs - *m_serieAbMs < kSerieMs;
    // Three stalls at 20, 30 and 40 s with a growing buffer are dropped here; three more by 85 s
    // are 65 s into the series and step down.
    m_stalls.clear();
    // The growing buffer gets its chance; the series goes on.
    if (pufferWaechst && imSerienFenster)
        return Folge::nichts;
    m_serieAbMs.reset();
    return Folge::runter;
}

bool StallUrteil::upgradeErlaubt(qint64 jetztMs) const
{
    if (m_gesperrtBisMs && jetztMs < *m_gesperrtBisMs)
        return false;
    const auto zuFrisch = [jetztMs](std::optional<qint64> seit) { return seit && jetztMs - *seit < kUpgradeRuheMs; };
    return !zuFrisch(m_tuneMs) && !zuFrisch(m_wechselMs) && !zuFrisch(m_letzterStallMs);
}

} // namespace tolvek
