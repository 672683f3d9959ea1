#pragma once

#include "core/models/vod_item.h"
#include "features/shared/lower_cased_names.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tolvek {

/// One film list as the film screen filters it: the films with what searching and sorting read of each (the
/// lower-cased name, the name order, the category), worked out once when the list arrives. Never changed afterwards;
/// `revision` tells it from every other list, also from one that later takes its address.
class VodSourceList
{
public:
    static constexpr qint64 kNoTime = VodItem::Parts::kNoTime;

    /// Works the list out; heavy for long lists, so the screen calls `build`.
    explicit VodSourceList(QList<VodItem> films);
    /// The worked-out list, made on a worker thread.
    static QFuture<std::shared_ptr<const VodSourceList>> build(QList<VodItem> films);

    const QList<VodItem> &films() const { return m_films; }
    qsizetype size() const { return m_films.size(); }
    quint64 revision() const { return m_revision; }

    /// Whether the film's lower-cased name holds `lowerText` (UTF-8, already lower-cased).
    bool nameContains(int i, std::string_view lowerText) const
    {
        return m_names.contains(i, m_films[i].titleUtf8(), lowerText);
    }
    /// The films' positions in the order of lower-cased names (UTF-16 code units, as `QString` compares them),
    /// films of equal names in list order.
    const std::vector<int> &byName() const { return m_names.byName(); }
    /// Seconds since the epoch; `kNoTime` without an added date.
    qint64 addedSecs(int i) const { return m_films[i].addedSecs(); }
    /// Empty for a film without category.
    const QString &categoryId(int i) const { return m_categories[m_categoryNr[size_t(i)]]; }
    /// The film's category as a number of this list; 0 is the empty category.
    quint32 categoryNr(int i) const { return m_categoryNr[size_t(i)]; }
    /// The distinct categories of the list by their numbers.
    const std::vector<QString> &categories() const { return m_categories; }
    /// How many films of the list lie in the category `nr`.
    int filmsIn(quint32 nr) const { return m_filmsIn[nr]; }

private:
    QList<VodItem> m_films;
    quint64 m_revision;
    LowerCasedNames m_names;
    std::vector<quint32> m_categoryNr;
    std::vector<QString> m_categories;
    std::vector<int> m_filmsIn;
};

} // namespace tolvek
