#pragma once

#include "core/metadata/tmdb_records.h"
#include "core/models/vod_item.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace tolvek {

/// The films of a provider's film list by their normalised title, so that an actor's credits find the provider's
/// films without going through the whole list for each credit. Made once per list on a worker thread and kept while
/// a page uses that list.
class FilmTitelIndex
{
public:
    /// The index of `alle`.
    static QCoro::Task<std::shared_ptr<const FilmTitelIndex>> fuer(QList<VodItem> alle);

    /// The provider's films that the credits name, in the credits' order: each credit by its title and then by its
    /// original title, the films of one title in list order; a film within one year of the credit (or either year
    /// unknown) is taken, and each stream id once.
    QList<VodItem> treffer(const QList<PersonMovieCredit> &credits) const;

    /// The length of the list it was made of.
    qsizetype size() const { return m_alle.size(); }

private:
    explicit FilmTitelIndex(QList<VodItem> alle);
    static std::shared_ptr<const FilmTitelIndex> bauen(QList<VodItem> alle);

    QList<VodItem> m_alle;
    QHash<QString, QList<qsizetype>> m_nachTitel;
};

} // namespace tolvek
