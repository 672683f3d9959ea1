#pragma once

#include "features/shared/plakat_raster.h"
#include "features/vod/vod_film_delegate.h"

namespace tolvek {

class PlakatAbruf;
class VodFilmModel;

/// The films of the film list in the shared poster grid, painted by `VodFilmDelegate`. Its current index is the
/// focus label "film-<i>".
class VodFilmGrid : public PlakatRaster
{
    Q_OBJECT
public:
    explicit VodFilmGrid(QWidget *parent = nullptr);

    VodFilmModel *films() const { return m_model; }
    VodFilmDelegate *delegate() const { return m_delegate; }
    void setAnsicht(const VodFilmAnsicht &ansicht);

private:
    VodFilmGrid(VodFilmModel *model, PlakatAbruf *plakate, QWidget *parent);

    VodFilmModel *m_model;
    PlakatAbruf *m_plakate;
    VodFilmDelegate *m_delegate;
};

} // namespace tolvek
