#include "core/bilder/plakat_lader.h"

#include "core/utils/clock.h"

#include <QRegularExpression>

#include <algorithm>

namespace tolvek {

PlakatLader::PlakatLader(BildCache &cache, BildSpeicher *speicher, Clock *clock)
    : m_cache(cache), m_speicher(speicher), m_clock(clock ? *clock : Clock::system())
{}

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
    if (const auto bekannt = m_abgewiesen.constFind(adresse); bekannt != m_abgewiesen.cend()) {
        if (m_clock.monotonicMs() < bekannt->bisMs)
            return sofort(BildErgebnis{{}, bekannt->fehler});
        m_abgewiesen.erase(bekannt);
    }
    const QString key = schluessel(adresse, pixelBreite);
    return m_laeufe.share(key, [adresse = std::move(adresse), pixelBreite, lader = this] {
        return holen(adresse, pixelBreite, lader);
    });
}

QCoro::Task<BildErgebnis> PlakatLader::sofort(BildErgebnis ergebnis)
{
    co_return ergebnis;
}

QCoro::Task<BildErgebnis> PlakatLader::holen(QString adresse, int pixelBreite, PlakatLader *lader)
{
    BildCache *cache = &lader->m_cache;
    const QString key = schluessel(adresse, pixelBreite);
    if (QImage bild = cache->find(key); !bild.isNull())
        co_return BildErgebnis{std::move(bild), {}};
    const Plakat plakat(adresse);
    Plakat::Decoder decoder = Plakat::decoder(pixelBreite);
    cache->decodeBegonnen();
    BildErgebnis ergebnis = co_await plakat.loadImage(std::move(decoder), lader->m_speicher);
    cache->decodeBeendet();
    if (ergebnis.ok())
        cache->insert(key, ergebnis.bild);
    else
        lader->merken(adresse, ergebnis);
    co_return ergebnis;
}

// A list of channels may share a few hundred logos that the server does not have; asking for each again at every
// zap and every repaint costs requests of the provider's hourly allowance and brings nothing. A refusal may be
// mended on the server, so it is kept only for a while; errors without an answer (no network) are not kept at all.
void PlakatLader::merken(const QString &adresse, const BildErgebnis &ergebnis)
{
    static const QRegularExpression abgewiesen(QStringLiteral("^HTTP 4\\d\\d$"));
    if (!abgewiesen.match(ergebnis.fehler).hasMatch())
        return;
    const qint64 jetzt = m_clock.monotonicMs();
    if (m_abgewiesen.size() >= kAbgewiesenHoechstens && !m_abgewiesen.contains(adresse)) {
        for (auto it = m_abgewiesen.begin(); it != m_abgewiesen.end();)
            it = it->bisMs <= jetzt ? m_abgewiesen.erase(it) : std::next(it);
        if (m_abgewiesen.size() >= kAbgewiesenHoechstens)
            m_abgewiesen.erase(std::ranges::min_element(m_abgewiesen, {}, &Abweisung::bisMs));
    }
    m_abgewiesen.insert(adresse, Abweisung{ergebnis.fehler, jetzt + kAbgewiesenMs});
}

} // namespace tolvek
