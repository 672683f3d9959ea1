#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace tolvek {

class BildCache;
class Clock;

/// Keeps the performance level (0 full looks .. 3 most economical) in the settings: raises it by one step when
/// frames are sluggish, memory runs short or the last run ended in a costly crash, at most once in 120 seconds,
/// and lowers it by one after a quarter of an hour of calm. Parts that draw costly looks read the level.
class LeistungsAutomatik : public Seam<LeistungsAutomatik>
{
public:
    static constexpr qint64 kSteigAbstandUs = 120'000'000;
    static constexpr qint64 kRuheUs = 900'000'000;

    /// Null arguments take the process's clock, picture cache and the primary screen's frame period.
    explicit LeistungsAutomatik(Clock *clock = nullptr, BildCache *cache = nullptr,
                                std::function<double()> bildPeriodeMs = {});
    virtual ~LeistungsAutomatik() = default;

    /// Start-up: notes a level above 0 and adapts the picture memory to it.
    virtual void anwenden();
    /// Learns from how the last run ended, with a working size of 250 MB.
    virtual QCoro::Task<> ausAbsturzLernen(std::optional<QVariantMap> exit);
    QCoro::Task<> ausAbsturzLernen(std::optional<QVariantMap> exit, qint64 betriebsGroesseMb);
    /// Judges one window of frames: `anteil` percent of `bilder` frames in `fensterMs` were sluggish in `lage`.
    virtual void bilder(qint64 fensterMs, qint64 bilder, QString lage, qint64 anteil);
    /// Judges the system's memory facts.
    virtual void speicher(qint64 frei, qint64 schwelle, bool knapp);
    /// A device of at most 256 MB starts at level 1.
    virtual void anfangsStufeAusGeraeteklasse(qint64 klasse);

    int stufe() const;
    bool kleinerBildspeicher() const { return stufe() >= 2; }

private:
    void beanstanden(const QString &grund);
    void entwarnung();
    QCoro::Task<> setze(int stufe, QString grund);
    static QCoro::Task<> speichernUndAnpassen(int stufe, BildCache *cache);
    static void bildspeicherAnpassen(BildCache *cache);
    qint64 jetzt() const;

    Clock *m_clock;
    BildCache *m_cache;
    std::function<double()> m_bildPeriodeMs;
    std::optional<qint64> m_letzteBeschwerdeUs;
    std::optional<qint64> m_letzteAenderungUs;
};

} // namespace tolvek
