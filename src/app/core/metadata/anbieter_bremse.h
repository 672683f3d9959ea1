#pragma once

#include "core/metadata/cache_file.h"
#include "core/metadata/reported_failure.h"
#include "core/utils/observable.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace tolvek {

class Clock;

/// The kinds of background request the brake pauses, in this order.
enum class BremsSpur { anbieter, tmdb };

/// "anbieter" or "tmdb": the track's key in the file and, in capitals, in the log.
QString bremsSpurSchluessel(BremsSpur spur);
/// How long a braked track pauses: 6 hours for the provider, 30 minutes for the film-metadata service.
qint64 bremsSpurPauseMs(BremsSpur spur);

/// Pauses a whole kind of background request for a fixed time once its party refuses further requests (403, 429,
/// 503) or fails ten times in a row: the provider, or the film-metadata service. The metadata collectors report to
/// it and stop while their track is paused; the shell's banner and the film-data settings show until when. A pause
/// survives a restart in "anbieter_bremse.json"; it ends only by the passing of time, noticed when asked. For the
/// interface thread.
class AnbieterBremse
{
public:
    static constexpr int kFehlschlaegeBisPause = 10;
    static constexpr qsizetype kKurzLaenge = 120;
    static inline const QString kDateiName = QStringLiteral("anbieter_bremse.json");

    /// Null takes the system's clock.
    explicit AnbieterBremse(Clock *clock = nullptr);
    AnbieterBremse(const AnbieterBremse &) = delete;
    AnbieterBremse &operator=(const AnbieterBremse &) = delete;

    static AnbieterBremse &instance();

    /// Reads the stored pauses once; every call resolves once they are read. Never fails.
    QCoro::Task<> init();
    /// `init`, then `pausiertAuf`.
    QCoro::Task<bool> pausiertPruefen(BremsSpur spur);
    /// True while the track's pause lasts; a pause that has passed is cleared (its observable turns to none).
    bool pausiertAuf(BremsSpur spur);
    bool pausiert() { return pausiertAuf(BremsSpur::anbieter); }

    /// Until when the track is paused, local time; none while it runs.
    Observable<std::optional<QDateTime>> &gesperrtBisAuf(BremsSpur spur);
    Observable<std::optional<QDateTime>> &gesperrtBis() { return gesperrtBisAuf(BremsSpur::anbieter); }
    /// The reason of the provider track's pause.
    std::optional<QString> grund() const;
    /// The reason of the track's last pause; none before it was braked.
    std::optional<QString> grundAuf(BremsSpur spur) const { return this->spur(spur).grund; }
    /// The reason of the track braked last; none before any was.
    std::optional<QString> letzterGrund() const;

    /// Reports one failed request on the failure's track (`standard` when it names no host). True when the track is
    /// paused now, set by this failure or already running (then nothing is counted); false when it was only counted.
    bool melde(const ReportedFailure &fehler, BremsSpur standard = BremsSpur::anbieter);
    /// A successful film-metadata lookup: the metadata track's count of failures in a row starts again.
    void erfolg();

    /// The film-metadata service's configured API and image hosts are `tmdb`, any other host `anbieter`; a failure
    /// without a host has no track.
    static std::optional<BremsSpur> spurVon(const ReportedFailure &fehler);

private:
    struct Spur
    {
        Observable<std::optional<QDateTime>> bis;
        std::optional<QString> grund;
        int fehlschlaege = 0;
    };
    struct Gespeichert
    {
        BremsSpur spur;
        qint64 bisMs;
        std::optional<QString> grund;
    };

    Spur &spur(BremsSpur spur) { return m_spuren[size_t(spur)]; }
    const Spur &spur(BremsSpur spur) const { return m_spuren[size_t(spur)]; }
    void ausloesen(BremsSpur spur, const QString &grund);
    void uebernehmen(const QList<Gespeichert> &gespeichert);
    static std::optional<QList<Gespeichert>> lesen(const QString &text);

    Clock *m_clock;
    std::array<Spur, 2> m_spuren;
    std::optional<BremsSpur> m_zuletzt;
    CacheFile m_datei;
};

} // namespace tolvek
