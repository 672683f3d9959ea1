#pragma once

#include "core/models/vod_item.h"

#include "features/shared/plakat_raster.h"

#include <memory>
#include <vector>

namespace tolvek {

class VodSourceList;

/// The films the film list shows, as positions in their source list.
class VodFilmModel : public PlakatModell
{
    Q_OBJECT
public:
    using PlakatModell::PlakatModell;

    void setFilms(std::shared_ptr<const VodSourceList> list, std::shared_ptr<const std::vector<int>> positions,
                  int shown);

    /// The title, and "film-<row>" as the row's focus key.
    QVariant data(const QModelIndex &index, int role) const override;

    const VodItem &film(int row) const;

private:
    std::shared_ptr<const VodSourceList> m_list;
};

} // namespace tolvek
