#pragma once

#include "core/bilder/bild_cache.h"
#include "core/bilder/plakat.h"

namespace tolvek {

/// Posters decoded for the interface: a picture is decoded once at the width its view needs and kept in the
/// memory cache of decoded pictures; every caller that asks for the same address and width while it loads awaits
/// the same load. Failures are not kept: whoever asks again tries again.
class PlakatLader
{
public:
    /// `speicher` null: the process's disk cache.
    explicit PlakatLader(BildCache &cache = BildCache::instance(), BildSpeicher *speicher = nullptr);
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

private:
    static QCoro::Task<BildErgebnis> holen(QString adresse, int pixelBreite, BildCache *cache, BildSpeicher *speicher);

    BildCache &m_cache;
    BildSpeicher *m_speicher;
    PendingResults<QString, BildErgebnis> m_laeufe;
};

} // namespace tolvek
