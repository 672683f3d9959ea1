#pragma once

#include "core/bilder/bild_cache.h"
#include "core/bilder/plakat.h"

#include <QHash>

namespace tolvek {

class Clock;

/// Posters decoded for the interface: a picture is decoded once at the width its view needs and kept in the
/// memory cache of decoded pictures; every caller that asks for the same address and width while it loads awaits
/// the same load. An address the server refused (a status of 400 to 499, such as a missing logo) is not asked again
/// for `kAbgewiesenMs`: callers meanwhile get the same failure at once. Other failures are not kept: whoever asks
/// again tries again.
class PlakatLader
{
public:
    static constexpr qint64 kAbgewiesenMs = 60 * 60 * 1000;
    /// At most this many refused addresses are remembered; beyond, the one remembered longest goes.
    static constexpr qsizetype kAbgewiesenHoechstens = 2000;

    /// `speicher` null: the process's disk cache; `clock` null: the system's.
    explicit PlakatLader(BildCache &cache = BildCache::instance(), BildSpeicher *speicher = nullptr,
                         Clock *clock = nullptr);
    PlakatLader(const PlakatLader &) = delete;
    PlakatLader &operator=(const PlakatLader &) = delete;

    static PlakatLader &instance();

    /// The key of a picture in the memory cache: its address and the width it was decoded at.
    static QString schluessel(const QString &adresse, int pixelBreite);

    /// The memory cache of decoded pictures this loader fills.
    BildCache &cache() const { return m_cache; }

    /// The decoded picture when the memory cache holds it, else a null image.
    QImage imSpeicher(const QString &adresse, int pixelBreite);
    /// The picture of the address decoded at `pixelBreite` (0: at its own size), loaded through `Plakat`.
    QCoro::Task<BildErgebnis> laden(QString adresse, int pixelBreite);

    /// How many refused addresses are remembered now.
    qsizetype abgewiesen() const { return m_abgewiesen.size(); }

private:
    struct Abweisung
    {
        QString fehler;
        qint64 bisMs = 0;
    };

    static QCoro::Task<BildErgebnis> holen(QString adresse, int pixelBreite, PlakatLader *lader);
    static QCoro::Task<BildErgebnis> sofort(BildErgebnis ergebnis);
    void merken(const QString &adresse, const BildErgebnis &ergebnis);

    BildCache &m_cache;
    BildSpeicher *m_speicher;
    Clock &m_clock;
    PendingResults<QString, BildErgebnis> m_laeufe;
    QHash<QString, Abweisung> m_abgewiesen;
};

} // namespace tolvek
