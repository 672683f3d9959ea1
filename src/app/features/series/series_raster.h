#pragma once

#include "features/series/series_filter.h"
#include "features/shared/plakat_raster.h"

#include <memory>
#include <vector>

namespace tolvek {

class PlakatAbruf;

/// The meta line of a series: the year and, for a rating above 0, "★ " and the rating, joined by " • "; "—" when
/// neither is known.
QString serienMetaZeile(const SeriesItem &series);

/// The series the series list shows, as positions in their source.
class SeriesKachelModel : public PlakatModell
{
    Q_OBJECT
public:
    using PlakatModell::PlakatModell;

    void setSeries(std::shared_ptr<const SeriesSource> source, std::shared_ptr<const std::vector<int>> positions,
                   int shown);

    /// The title, and "serie-<row>" as the row's focus key.
    QVariant data(const QModelIndex &index, int role) const override;

    const SeriesItem &series(int row) const;

private:
    std::shared_ptr<const SeriesSource> m_source;
};

/// What a series tile or row shows besides the series itself.
struct SeriesKachelAnsicht
{
    bool grid = true;
    /// The continue-watching view: list rows show the resume menu's button instead of the age rating.
    bool resume = false;
    /// The width grid posters are decoded at.
    int decodeBreite = 320;
};

/// Paints the series without a widget per series, as the shared poster tiles and rows (`PlakatKachel`): the cover
/// (a TV symbol without one), the age rating, the new mark, the title and the meta line.
class SeriesKachelDelegate : public PlakatRasterDelegate
{
    Q_OBJECT
public:
    SeriesKachelDelegate(const SeriesKachelModel &model, PlakatAbruf &plakate, QObject *parent = nullptr);

    void setAnsicht(SeriesKachelAnsicht ansicht) { m_ansicht = ansicht; }
    const SeriesKachelAnsicht &ansicht() const { return m_ansicht; }
    bool grid() const override { return m_ansicht.grid; }
    void setKachel(QSize kachel) override { m_kachel = kachel; }
    /// The title's two lines and the meta line.
    int textHoehe(const QFont &basis) const override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const SeriesKachelModel &m_model;
    PlakatAbruf &m_plakate;
    SeriesKachelAnsicht m_ansicht;
    QSize m_kachel{180, 320};
};

/// The series of the series list in the shared poster grid. Its current index is the focus label "serie-<i>".
class SeriesRaster : public PlakatRaster
{
    Q_OBJECT
public:
    explicit SeriesRaster(QWidget *parent = nullptr);

    SeriesKachelModel *serien() const { return m_model; }
    SeriesKachelDelegate *delegate() const { return m_delegate; }
    void setAnsicht(const SeriesKachelAnsicht &ansicht);

private:
    SeriesRaster(SeriesKachelModel *model, PlakatAbruf *plakate, QWidget *parent);

    SeriesKachelModel *m_model;
    PlakatAbruf *m_plakate;
    SeriesKachelDelegate *m_delegate;
};

} // namespace tolvek
