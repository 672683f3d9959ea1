#include "features/vod/film_varianten_index.h"

#include "core/utils/quality_variants.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tolvek {

namespace {

// By the list's shared data: it stays alive, and so unique, while its index holds a copy.
QHash<const void *, std::weak_ptr<const FilmVariantenIndex>> &bekannte()
{
    static QHash<const void *, std::weak_ptr<const FilmVariantenIndex>> indizes;
    return indizes;
}

bool nahesJahr(std::optional<int> a, std::optional<int> b)
{
    return !a || !b || std::abs(*a - *b) <= 1;
}

} // namespace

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
    const void *schluessel = alle.constData();
    std::shared_ptr<const FilmVariantenIndex> da = bekannte().value(schluessel).lock();
    if (da && da->m_alle.size() == alle.size())
        co_return da;
    const QFuture<std::shared_ptr<const FilmVariantenIndex>> bau = QtConcurrent::run(&FilmVariantenIndex::bauen, alle);
    std::shared_ptr<const FilmVariantenIndex> neu = co_await bau;
    // A second page may have asked for the same list meanwhile: both use the index that was kept first.
    da = bekannte().value(schluessel).lock();
    if (da && da->m_alle.size() == alle.size())
        co_return da;
    bekannte().removeIf([](const auto &eintrag) { return eintrag.value().expired(); });
    bekannte().insert(schluessel, neu);
    co_return neu;
}

QList<VodItem> FilmVariantenIndex::namensvettern(const QString &name, std::optional<int> jahr) const
{
    QList<VodItem> passend;
    for (const qsizetype i : m_nachSchluessel.value(QualityVariants::baseKey(name))) {
        const VodItem &film = m_alle.at(i);
        if (nahesJahr(film.year(), jahr))
            passend.append(film);
    }
    return passend;
}

int FilmVariantenIndex::rang(const VodItem &film, const QHash<QString, QString> &kategorieNamen)
{
    const std::optional<QString> kategorie = film.categoryId();
    const auto name = kategorie ? kategorieNamen.constFind(*kategorie) : kategorieNamen.constEnd();
    return QualityVariants::rank(film.title(), name != kategorieNamen.constEnd() ? QStringView(*name) : QStringView());
}

QList<VodItem> FilmVariantenIndex::nachRang(QList<VodItem> filme, const QHash<QString, QString> &kategorieNamen)
{
    std::stable_sort(filme.begin(), filme.end(), [&](const VodItem &a, const VodItem &b) {
        return rang(a, kategorieNamen) > rang(b, kategorieNamen);
    });
    return filme;
}

} // namespace tolvek
