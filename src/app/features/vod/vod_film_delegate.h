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

/// Paints the films of the film list without a widget per film: in the grid a tile with the poster (the start
/// pages' poster painting), the age rating at its top right, the new mark at its top left, the name on two lines and
/// the subtitle; in the list a row with a 40-pixel poster, the name with the small new mark, the subtitle and the age
/// rating (or the resume menu's symbol). The current tile of a focused view wears the focus ring.
class VodFilmDelegate : public PlakatRasterDelegate
{
    Q_OBJECT
public:
    static constexpr int kListenZeile = 64;
    static constexpr int kListenPlakat = 40;
    static constexpr int kListenDecode = 96;
    static constexpr int kFskGrid = 22;
    static constexpr int kFskListe = 24;
    static constexpr int kBadgeRand = 8;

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
    void kachelMalen(QPainter &p, const QStyleOptionViewItem &option, int row) const;
    void zeileMalen(QPainter &p, const QStyleOptionViewItem &option, int row) const;

    const VodFilmModel &m_model;
    PlakatAbruf &m_plakate;
    VodFilmAnsicht m_ansicht;
    QSize m_kachel{180, 320};
};

} // namespace tolvek
