/*
 * Wires model, poster fetcher and delegate into one grid; a poster change repaints the viewport.
 */
#include "features/vod/vod_film_grid.h"

#include "features/shared/plakat_bild.h"
#include "features/vod/vod_film_model.h"

namespace tolvek {

VodFilmGrid::VodFilmGrid(QWidget *parent) : VodFilmGrid(new VodFilmModel, new PlakatAbruf, parent) {}

// The cast holds because the base was just given a `VodFilmDelegate`.
VodFilmGrid::VodFilmGrid(VodFilmModel *model, PlakatAbruf *plakate, QWidget *parent)
    : PlakatRaster(model, new VodFilmDelegate(*model, *plakate), parent), m_model(model), m_plakate(plakate),
      m_delegate(static_cast<VodFilmDelegate *>(itemDelegate()))
{
    setObjectName(QStringLiteral("vod-filme"));
    m_plakate->setParent(this);
    connect(m_plakate, &PlakatAbruf::geaendert, viewport(), qOverload<>(&QWidget::update));
    setAnsicht({});
}

void VodFilmGrid::setAnsicht(const VodFilmAnsicht &ansicht)
{
    // The delegate gets the new view first, since `grid()` and the sizes are answered from it.
    m_delegate->setAnsicht(ansicht);
    ansichtGewechselt();
}

} // namespace tolvek
