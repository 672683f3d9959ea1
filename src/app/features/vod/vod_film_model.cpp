#include "features/vod/vod_film_model.h"

#include "features/shared/focus_node.h"
#include "features/vod/vod_source_list.h"

#include <algorithm>

namespace tolvek {

void VodFilmModel::setFilms(std::shared_ptr<const VodSourceList> list, const std::vector<int> &positions, int shown)
{
    const int rows = std::clamp(shown, 0, int(positions.size()));
    if (list != m_list || positions != m_positions) {
        beginResetModel();
        m_list = std::move(list);
        m_positions = positions;
        m_rows = rows;
        endResetModel();
        return;
    }
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
}

int VodFilmModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant VodFilmModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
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

const VodItem &VodFilmModel::film(int row) const
{
    return m_list->films()[m_positions[size_t(row)]];
}

} // namespace tolvek
