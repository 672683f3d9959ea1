#include "core/bilder/plakat_lader.h"

namespace tolvek {

PlakatLader::PlakatLader(BildCache &cache, BildSpeicher *speicher) : m_cache(cache), m_speicher(speicher) {}

PlakatLader &PlakatLader::instance()
{
    static PlakatLader lader;
    return lader;
}

QString PlakatLader::schluessel(const QString &adresse, int pixelBreite)
{
    return QString::number(pixelBreite) + QLatin1Char('@') + adresse;
}

QImage PlakatLader::imSpeicher(const QString &adresse, int pixelBreite)
{
    return m_cache.find(schluessel(adresse, pixelBreite));
}

// Not a coroutine: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
QCoro::Task<BildErgebnis> PlakatLader::laden(QString adresse, int pixelBreite)
{
    const QString key = schluessel(adresse, pixelBreite);
    return m_laeufe.share(key, [adresse = std::move(adresse), pixelBreite, cache = &m_cache, speicher = m_speicher] {
        return holen(adresse, pixelBreite, cache, speicher);
    });
}

QCoro::Task<BildErgebnis> PlakatLader::holen(QString adresse, int pixelBreite, BildCache *cache, BildSpeicher *speicher)
{
    const QString key = schluessel(adresse, pixelBreite);
    if (QImage bild = cache->find(key); !bild.isNull())
        co_return BildErgebnis{std::move(bild), {}};
    const Plakat plakat(adresse);
    Plakat::Decoder decoder = Plakat::decoder(pixelBreite);
    cache->decodeBegonnen();
    BildErgebnis ergebnis = co_await plakat.loadImage(std::move(decoder), speicher);
    cache->decodeBeendet();
    if (ergebnis.ok())
        cache->insert(key, ergebnis.bild);
    co_return ergebnis;
}

} // namespace tolvek
