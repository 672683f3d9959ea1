#pragma once

#include "core/models/vod_item.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <limits>
#include <memory>
#include <vector>

namespace tolvek {

/// One film list as the film screen filters it: the films with what searching and sorting read of each (the
/// lower-cased name, its place in name order, the added time, the category), worked out once when the list
/// arrives. Never changed afterwards; `revision` tells it from every other list, also from one that later takes
/// its address.
class VodSourceList
{
public:
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

    /// Works the list out; heavy for long lists, so the screen calls `build`.
    explicit VodSourceList(QList<VodItem> films);
    /// The worked-out list, made on a worker thread.
    static QFuture<std::shared_ptr<const VodSourceList>> build(QList<VodItem> films);

    const QList<VodItem> &films() const { return m_films; }
    qsizetype size() const { return m_films.size(); }
    quint64 revision() const { return m_revision; }

    const QString &lowerName(int i) const { return m_lower[size_t(i)]; }
    /// The place of the film in the order of lower-cased names (code units).
    int nameRank(int i) const { return m_rank[size_t(i)]; }
    /// The films' positions in the order of lower-cased names.
    const std::vector<int> &byName() const { return m_byName; }
    /// Seconds since the epoch; `kNoTime` without an added date.
    qint64 addedSecs(int i) const { return m_added[size_t(i)]; }
    /// Empty for a film without category.
    const QString &categoryId(int i) const { return m_category[size_t(i)]; }

private:
    QList<VodItem> m_films;
    quint64 m_revision;
    std::vector<QString> m_lower;
    std::vector<int> m_rank;
    std::vector<int> m_byName;
    std::vector<qint64> m_added;
    std::vector<QString> m_category;
};

} // namespace tolvek
