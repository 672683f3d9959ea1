/*
 * Shows the filtered series as poster tiles or list rows, painted by a delegate instead of one
 * widget per series. The model maps each row through the visible positions to a series in the
 * shared source, and the delegate gathers that series' details at every paint and passes them to
 * the common poster painting. The grid ties both together with the poster loader, whose news
 * repaints the viewport.
 */
#include "features/series/series_raster.h"

#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "features/shared/bewertung_text.h"
#include "features/shared/focus_node.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/plakat_kachel.h"

#include <QPainter>

#include <algorithm>

namespace tolvek {

QString serienMetaZeile(const SeriesItem &series)
{
    QStringList teile;
    if (series.year())
        teile << QString::number(*series.year());
    // A rating of 0 counts as unknown: the year 2019 with rating 0 gives just "2019".
    if (const std::optional<double> bewertung = series.rating(); bewertung && *bewertung > 0)
        teile << QStringLiteral("★ ") + bewertungText(*bewertung);
    return teile.isEmpty() ? QStringLiteral("—") : teile.join(QStringLiteral(" • "));
}

void SeriesKachelModel::setSeries(std::shared_ptr<const SeriesSource> source,
                                  std::shared_ptr<const std::vector<int>> positions, int shown)
{
    // Compared by pointer, and before the callback can replace m_source: the same source with
    // other positions is not a new list, a rebuilt one is, even with equal content. The callback
    // refers to the parameter and is valid only during this call.
    const bool neu = source != m_source;
    setzen(neu, std::move(positions), shown, [&] { m_source = std::move(source); });
}

QVariant SeriesKachelModel::data(const QModelIndex &index, int role) const
{
    if (!gebaut(index))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return series(index.row()).title();
    case kRowKeyRole:
        // The key names the place and not the series, so after a re-sort it belongs to whichever
        // series is then in that row.
        return QStringLiteral("serie-%1").arg(index.row());
    default:
        return {};
    }
}

// Unchecked: setSeries() must have been called and the row must exist. With positions 4, 0, 7, row
// 2 is series 7 of the source. The reference lasts only as long as the source does.
const SeriesItem &SeriesKachelModel::series(int row) const
{
    return m_source->series[position(row)];
}

SeriesKachelDelegate::SeriesKachelDelegate(const SeriesKachelModel &model, PlakatAbruf &plakate, QObject *parent)
    : PlakatRasterDelegate(parent), m_model(model), m_plakate(plakate)
{}

int SeriesKachelDelegate::textHoehe(const QFont &basis) const
{
    return PlakatKachel::textHoehe(basis);
}

QSize SeriesKachelDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // All tiles have the one size that setKachel() was given last.
    if (m_ansicht.grid)
        return m_kachel;
    // List rows take the offered width but at least 320: a width of 0 gives 320, one of 900 stays
    // 900.
    return {std::max(option.rect.width(), 320), PlakatKachel::kListenZeile};
}

void SeriesKachelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    const SeriesItem &series = m_model.series(index.row());
    PlakatKachelInhalt inhalt;
    inhalt.plakat = series.cover().value_or(QString());
    inhalt.symbol = MaterialSymbol::tv;
    inhalt.titel = series.title();
    inhalt.unterzeile = serienMetaZeile(series);
    // Rating and new mark are looked up at each paint and not kept in the model, so a repaint is
    // enough to show their latest state.
    inhalt.fsk = FskCache::instance().seriesFsk(series.seriesId());
    inhalt.neu = NewItemsTracker::instance().isNewSeries(series.seriesId());
    inhalt.resumeSymbol = m_ansicht.resume;
    // The view uses one painter for its items, so the render hints must not carry over to the
    // next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_ansicht.grid)
        PlakatKachel::kachel(*painter, option, m_plakate, inhalt, m_ansicht.decodeBreite);
    else
        PlakatKachel::zeile(*painter, option, m_plakate, inhalt);
    painter->restore();
}

SeriesRaster::SeriesRaster(QWidget *parent) : SeriesRaster(new SeriesKachelModel, new PlakatAbruf, parent) {}

// Model and loader are created beforehand because the delegate, made while the base is
// initialised, keeps references to them and the members are not set by then. The delegate is then
// fetched back from the view with its real type.
SeriesRaster::SeriesRaster(SeriesKachelModel *model, PlakatAbruf *plakate, QWidget *parent)
    : PlakatRaster(model, new SeriesKachelDelegate(*model, *plakate), parent), m_model(model), m_plakate(plakate),
      m_delegate(static_cast<SeriesKachelDelegate *>(itemDelegate()))
{
    setObjectName(QStringLiteral("series-serien"));
    // Owned by the grid from here on and deleted with it.
    m_plakate->setParent(this);
    connect(m_plakate, &PlakatAbruf::geaendert, viewport(), qOverload<>(&QWidget::update));
    setAnsicht({});
}

void SeriesRaster::setAnsicht(const SeriesKachelAnsicht &ansicht)
{
    // The delegate comes first, so that ansichtGewechselt() already finds the new settings there.
    m_delegate->setAnsicht(ansicht);
    ansichtGewechselt();
}

} // namespace tolvek
