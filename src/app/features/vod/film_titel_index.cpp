/*
 * Finds the films of a list that an actor's credits name, by looking up normalised titles. `fuer`
 * passes `bauen` to `listenIndex`, which reuses a living index of the same list or builds one on a
 * worker thread. The hash stores positions in `m_alle`, which hold because the list is not changed
 * after construction.
 */
#include "features/vod/film_titel_index.h"

#include "core/metadata/title_normalization.h"
#include "features/vod/listen_index.h"

#include <QSet>

namespace tolvek {

FilmTitelIndex::FilmTitelIndex(QList<VodItem> alle) : m_alle(std::move(alle))
{
    m_nachTitel.reserve(m_alle.size());
    for (qsizetype i = 0; i < m_alle.size(); ++i)
        m_nachTitel[normalizeTitle(m_alle.at(i).title())].append(i);
}

std::shared_ptr<const FilmTitelIndex> FilmTitelIndex::bauen(QList<VodItem> alle)
{
    // `std::make_shared` could not reach the private constructor, hence the plain `new`.
    return std::shared_ptr<const FilmTitelIndex>(new FilmTitelIndex(std::move(alle)));
}

QCoro::Task<std::shared_ptr<const FilmTitelIndex>> FilmTitelIndex::fuer(QList<VodItem> alle)
{
    QCoro::Task<std::shared_ptr<const FilmTitelIndex>> index =
        listenIndex<FilmTitelIndex>(std::move(alle), &FilmTitelIndex::bauen);
    co_return co_await std::move(index);
}

QList<VodItem> FilmTitelIndex::treffer(const QList<PersonMovieCredit> &credits) const
{
    QList<VodItem> gefunden;
    QSet<qint64> genommen;
    for (const PersonMovieCredit &credit : credits) {
        QStringList schluessel{normalizeTitle(credit.title)};
        if (credit.originalTitle) {
            const QString original = normalizeTitle(*credit.originalTitle);
            // An original title with the same key would only repeat the lookup.
            if (original != schluessel.first())
                schluessel << original;
        }
        for (const QString &titel : std::as_const(schluessel)) {
            const auto stelle = m_nachTitel.constFind(titel);
            if (stelle == m_nachTitel.constEnd())
                continue;
            for (const qsizetype i : *stelle) {
                const VodItem &film = m_alle.at(i);
                // A credit of 1999 takes films of 1998 to 2000 or without a year. A film rejected
                // here is not marked as taken, so a later credit with a fitting year can still add
                // it.
                if (!naheJahre(credit.year, film.year()) || genommen.contains(film.streamId()))
                    continue;
                genommen.insert(film.streamId());
                gefunden.append(film);
            }
        }
    }
    return gefunden;
}

} // namespace tolvek
