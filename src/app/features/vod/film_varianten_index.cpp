/*
 * Groups a film list by the title's base key, so that the variants of a film are found with one
 * hash lookup, and orders films by quality. Building goes through `listenIndex` as one step on a
 * worker thread; the finished index is handed out as const and only read. Ranking needs no index,
 * so both of its functions are static.
 */
#include "features/vod/film_varianten_index.h"

#include "core/utils/quality_variants.h"
#include "features/vod/listen_index.h"

#include <algorithm>

namespace tolvek {

FilmVariantenIndex::FilmVariantenIndex(QList<VodItem> alle) : m_alle(std::move(alle))
{
    m_nachSchluessel.reserve(m_alle.size());
    for (qsizetype i = 0; i < m_alle.size(); ++i)
        m_nachSchluessel[QualityVariants::baseKey(m_alle.at(i).title())].append(i);
}

std::shared_ptr<const FilmVariantenIndex> FilmVariantenIndex::bauen(QList<VodItem> alle)
{
    return std::shared_ptr<const FilmVariantenIndex>(new FilmVariantenIndex(std::move(alle)));
}

QCoro::Task<std::shared_ptr<const FilmVariantenIndex>> FilmVariantenIndex::fuer(QList<VodItem> alle)
{
    QCoro::Task<std::shared_ptr<const FilmVariantenIndex>> index =
        listenIndex<FilmVariantenIndex>(std::move(alle), &FilmVariantenIndex::bauen);
    co_return co_await std::move(index);
}

QList<VodItem> FilmVariantenIndex::namensvettern(const QString &name, std::optional<int> jahr) const
{
    QList<VodItem> passend;
    // An unknown key yields an empty list and so an empty result. A listed film looked up by its
    // own title and year is among its own matches.
    for (const qsizetype i : m_nachSchluessel.value(QualityVariants::baseKey(name))) {
        const VodItem &film = m_alle.at(i);
        if (naheJahre(film.year(), jahr))
            passend.append(film);
    }
    return passend;
}

int FilmVariantenIndex::rang(const VodItem &film, const QHash<QString, QString> &kategorieNamen)
{
    const std::optional<QString> kategorie = film.categoryId();
    // A film without a category and a category without a name both end at `constEnd`, and the
    // title is then ranked with an empty category name.
    const auto name = kategorie ? kategorieNamen.constFind(*kategorie) : kategorieNamen.constEnd();
    return QualityVariants::rank(film.title(), name != kategorieNamen.constEnd() ? QStringView(*name) : QStringView());
}

QList<VodItem> FilmVariantenIndex::nachRang(QList<VodItem> filme, const QHash<QString, QString> &kategorieNamen)
{
    // Ranks 720, 2160, 720 become 2160, 720, 720 with the two 720 films in their old order. The
    // comparison must stay strict: `>=` would break the ordering that the sort requires.
    std::stable_sort(filme.begin(), filme.end(), [&](const VodItem &a, const VodItem &b) {
        return rang(a, kategorieNamen) > rang(b, kategorieNamen);
    });
    return filme;
}

} // namespace tolvek
