#pragma once

#include "features/shared/plakat_raster.h"
#include "features/vod/vod_sort.h"

#include <functional>

namespace tolvek {

class PlakatAbruf;
class VodFilmModel;

/// What a film tile or row shows besides the film itself, as the screen knows it now.
struct VodFilmAnsicht
{
    bool grid = true;
    VodSort sort = VodSort::alphabetical;
    /// The continue-watching view: list rows show the resume menu's button instead of the age rating.
    bool resume = false;
    /// The width grid posters are decoded at.
    int decodeBreite = 320;
};

/// Paints the films of the film list without a widget per film, as the shared poster tiles and rows (`PlakatKachel`):
/// the poster, the age rating, the new mark, the name and the subtitle.
class VodFilmDelegate : public PlakatRasterDelegate
{
    Q_OBJECT
public:
    VodFilmDelegate(const VodFilmModel &model, PlakatAbruf &plakate, QObject *parent = nullptr);

    void setAnsicht(VodFilmAnsicht ansicht) { m_ansicht = ansicht; }
    const VodFilmAnsicht &ansicht() const { return m_ansicht; }
    bool grid() const override { return m_ansicht.grid; }
    void setKachel(QSize kachel) override { m_kachel = kachel; }
    /// The name's two lines and the subtitle's one.
    int textHoehe(const QFont &basis) const override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const VodFilmModel &m_model;
    PlakatAbruf &m_plakate;
    VodFilmAnsicht m_ansicht;
    QSize m_kachel{180, 320};
};

} // namespace tolvek
