/*
 * Presents a shared source list through a list of positions, so reordering or filtering needs no
 * copied films.
 */
#include "features/vod/vod_film_model.h"

#include "features/shared/focus_node.h"
#include "features/vod/vod_source_list.h"

namespace tolvek {

void VodFilmModel::setFilms(std::shared_ptr<const VodSourceList> list,
                            std::shared_ptr<const std::vector<int>> positions, int shown)
{
    // Compared before the lambda moves `list` away; the same list with new positions does not
    // count as new.
    const bool neu = list != m_list;
    setzen(neu, std::move(positions), shown, [&] { m_list = std::move(list); });
}

QVariant VodFilmModel::data(const QModelIndex &index, int role) const
{
    if (!gebaut(index))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return film(index.row()).title();
    case kRowKeyRole:
        return QStringLiteral("film-%1").arg(index.row());
    default:
        return {};
    }
}

// Needs a list set and a valid row, and checks neither.
const VodItem &VodFilmModel::film(int row) const
{
    return m_list->films()[position(row)];
}

} // namespace tolvek
