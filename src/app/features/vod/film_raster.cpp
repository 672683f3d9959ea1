/*
 * Lays out films as a grid whose tiles stretch to the viewport's width, and paints them with a
 * delegate. A resize runs `kachelnMessen`, which stores the tile size and sets the grid; the
 * delegate reads that size back through `kachelGroesse`. Painting asks one shared poster fetcher
 * for the covers, and the fetcher's change signal repaints the viewport, so a cover that could not
 * be drawn yet is asked for again. Activation and left clicks both end in `gewaehlt` with the
 * tile's row.
 */
#include "features/vod/film_raster.h"

#include "core/config/app_theme.h"
#include "features/shared/focus_ring.h"
#include "features/shared/material_symbol.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/zeilen_kuerzen.h"
#include "features/vod/film_kachel_modell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <cmath>

namespace tolvek {

namespace {

constexpr qreal kKachelRadius = 8;
constexpr int kTextRand = 6;

/// Paints a tile: the poster (or a film symbol) over the name and the year, and the focus ring on the current tile
/// of the focused grid.
class FilmKachelDelegate final : public QStyledItemDelegate
{
public:
    // The cast only supplies a parent: a view does not own its delegate, so being the grid's child
    // is what gets it deleted.
    FilmKachelDelegate(const FilmRaster &raster, PlakatAbruf &poster)
        : QStyledItemDelegate(const_cast<FilmRaster *>(&raster)), m_raster(raster), m_poster(poster)
    {}

    // Ignores the index because the grid is set to uniform item sizes; a size that differed by
    // film would break that setting.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return m_raster.kachelGroesse();
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRectF r = QRectF(option.rect).adjusted(2, 2, -2, -2);
        const QColor text = AppAccent::textColor();
        QColor blass = text;
        blass.setAlphaF(0.65f);
        const QFont namenSchrift = textFont(TextStyle::body, option.font);
        const QFont jahrSchrift = textFont(TextStyle::caption, option.font);
        const QFontMetrics namenMasse(namenSchrift);
        const QFontMetrics jahrMasse(jahrSchrift);
        // Two name lines, one year line and the margin twice: with line heights of 20 and 16 this
        // is 40 + 16 + 12 = 68, and the poster gets the height that is left.
        const qreal textHoehe = 2 * namenMasse.height() + jahrMasse.height() + 2 * kTextRand;

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF bild(r.left(), r.top(), r.width(), std::max<qreal>(0, r.height() - textHoehe));
        QPainterPath rund;
        rund.addRoundedRect(bild, kKachelRadius, kKachelRadius);
        painter->fillPath(rund, QColor(255, 255, 255, 18));
        // The inner save confines the rounded clip to the cover; without its restore the name and
        // the year, which lie below the poster, would be clipped away.
        painter->save();
        painter->setClipPath(rund);
        const QString cover = index.data(FilmKachelModell::CoverRolle).toString();
        // An empty address is not passed to the fetcher. Any state other than `gezeigt` leaves the
        // pale fill in place and puts the film symbol on it.
        const bool gezeigt =
            !cover.isEmpty() && m_poster.malen(*painter, bild, cover, FilmRaster::kPosterDecode,
                                               Qt::KeepAspectRatioByExpanding) == PlakatBild::Stand::gezeigt;
        painter->restore();
        if (!gezeigt) {
            const qreal seite = std::min(bild.width(), bild.height()) * 0.35;
            paintMaterialSymbol(*painter,
                                QRectF(bild.center().x() - seite / 2, bild.center().y() - seite / 2, seite, seite),
                                MaterialSymbol::movie, blass);
        }

        // Provider names are plain text, cut to two lines. They are drawn as high as they are laid out, a little more
        // than the two lines' room, so that the second keeps its descenders.
        const qreal namenBreite = r.width() - 4;
        const QString namen =
            hoechstensZeilen(index.data(Qt::DisplayRole).toString(), namenSchrift, int(namenBreite), 2);
        const QRectF name(r.left() + 2, bild.bottom() + kTextRand, namenBreite, zeilenHoehe(namen, namenSchrift));
        painter->setFont(namenSchrift);
        painter->setPen(text);
        painter->drawText(name, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, namen);
        painter->setFont(jahrSchrift);
        painter->setPen(blass);
        // The year starts below the room of two name lines even when the name takes one, so that
        // the years of a row line up.
        painter->drawText(QRectF(name.left(), name.top() + 2 * namenMasse.height(), name.width(), jahrMasse.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data(FilmKachelModell::JahrRolle).toString());
        painter->restore();

        // The ring follows the full item rectangle, 2 px outside the poster, so its radius is 8 +
        // 2 to keep the corners parallel.
        if (m_raster.hasFocus() && m_raster.currentIndex() == index)
            paintFocusRing(*painter, QRectF(option.rect), kKachelRadius + 2);
    }

private:
    const FilmRaster &m_raster;
    PlakatAbruf &m_poster;
};

} // namespace

FilmRaster::FilmRaster(QWidget *parent)
    : QListView(parent), m_modell(new FilmKachelModell(this)), m_poster(new PlakatAbruf(this))
{
    setObjectName(QStringLiteral("film-raster"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    setProperty(kFocusRingProperty, true);
    setItemDelegate(new FilmKachelDelegate(*this, *m_poster));
    setModel(m_modell);
    // The tiles are drawn on the viewport, so that is the widget to repaint.
    connect(m_poster, &PlakatAbruf::geaendert, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { emit gewaehlt(index.row()); });
}

void FilmRaster::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    kachelnMessen();
}

void FilmRaster::kachelnMessen()
{
    const int breite = viewport()->width();
    if (breite <= 0)
        return;
    // Rounding the column count up keeps tiles at or below the maximum. A width of 1000 gives
    // ceil(1000 / 192) = 6 columns, tiles of (1000 - 72) / 6 = 154 and a height of 277; the six
    // cells of 166 take 996, so the sixth does not wrap.
    const int spalten = std::max(1, int(std::ceil(double(breite) / (kKachelMax + kAbstand))));
    const int kachel = std::min(kKachelMax, (breite - spalten * kAbstand) / spalten);
    const QSize neu(kachel, int(std::lround(kachel / kSeitenVerhaeltnis)));
    // Widths from 996 to 1001 all give 154, so a small resize needs no new layout. The first call
    // must still set the grid, which is invalid until then.
    if (neu == m_kachel && gridSize().isValid())
        return;
    // Stored before the layout runs, since the delegate's size hint reads it.
    m_kachel = neu;
    setGridSize(m_kachel + QSize(kAbstand, kAbstand));
    doItemsLayout();
}

// The tile under the pointer is looked up before the base class handles the release. Gaps between
// tiles and other buttons choose nothing.
void FilmRaster::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (index.isValid() && event->button() == Qt::LeftButton)
        emit gewaehlt(index.row());
}

} // namespace tolvek
