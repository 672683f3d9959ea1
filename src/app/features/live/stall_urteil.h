#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

namespace tolvek {

/// Judges the stalls of the live player's stream and says when an automatic step up may come. Stalls in the
/// first 12 seconds after a tune count nothing and stalls older than 45 seconds are forgotten; three that
/// remain step down, unless a growing buffer still has room and its series is younger than a minute; a stall
/// within 90 seconds of a step up steps down at once and blocks steps up for 10 minutes. A step up waits for 4
/// minutes without a tune, a variant switch or a stall. Times are monotonic milliseconds.
class StallUrteil
{
public:
    static constexpr qint64 kIgnorierenMs = 12'000;
    static constexpr qint64 kFensterMs = 45'000;
    static constexpr qint64 kSerieMs = 60'000;
    static constexpr qint64 kUpgradeSchuldMs = 90'000;
    static constexpr qint64 kUpgradeSperreMs = 600'000;
    static constexpr qint64 kUpgradeRuheMs = 240'000;

    enum class Folge {
        nichts,
        /// Three stalls the buffer could not absorb.
        runter,
        /// The stall came soon after a step up, which takes the blame.
        runterNachUpgrade,
    };

    explicit StallUrteil(qint64 jetztMs = 0) : m_tuneMs(jetztMs) {}

    /// A channel was tuned: its stalls start afresh and steps up are free again.
    void getunt(qint64 jetztMs);
    /// Another variant opened.
    void varianteGeoeffnet(qint64 jetztMs);
    /// A stall began; `pufferWaechst`: automatic buffering is on and the buffer has room to grow.
    Folge stall(qint64 jetztMs, bool pufferWaechst);
    /// Calm playback: the next stall starts a new series.
    void ruhig() { m_serieAbMs.reset(); }

    /// Whether an automatic step up may come now.
    bool upgradeErlaubt(qint64 jetztMs) const;
    void upgradeGemacht(qint64 jetztMs) { m_upgradeMs = jetztMs; }

private:
    qint64 m_tuneMs;
    std::optional<qint64> m_wechselMs;
    std::optional<qint64> m_upgradeMs;
    std::optional<qint64> m_letzterStallMs;
    std::optional<qint64> m_gesperrtBisMs;
    QList<qint64> m_stalls;
    std::optional<qint64> m_serieAbMs;
};

} // namespace tolvek
