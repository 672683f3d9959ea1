#pragma once

#include "core/models/vod_item.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace tolvek {

class VodSourceList;

/// The films the film list shows: the built part of the filtered films, as positions in their source list. The
/// model grows and shrinks at its end when only the built count changes, and resets for other films.
class VodFilmModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setFilms(std::shared_ptr<const VodSourceList> list, const std::vector<int> &positions, int shown);

    int rowCount(const QModelIndex &parent = {}) const override;
    /// The title, and "film-<row>" as the row's focus key.
    QVariant data(const QModelIndex &index, int role) const override;

    const VodItem &film(int row) const;
    /// All filtered films, built or not.
    int total() const { return int(m_positions.size()); }

private:
    std::shared_ptr<const VodSourceList> m_list;
    std::vector<int> m_positions;
    int m_rows = 0;
};

} // namespace tolvek
