/*
 * Makes a series from plain values in an arena of its own, or from parts already stored by a list
 * builder, and turns the stored rating back into an optional.
 */
#include "core/models/series_item.h"

#include "core/models/catalog_arena_builder.h"

#include <cmath>

namespace tolvek {

SeriesItem::SeriesItem(const Fields &fields)
{
    // A missing rating is stored as NaN, a missing cover or plot as the null text and a missing
    // category as index 0.
    CatalogArenaBuilder builder;
    *this = SeriesItem(builder, {.seriesId = fields.seriesId,
                                 .title = builder.text(QStringView(fields.title)),
                                 .cover = builder.text(fields.cover),
                                 .plot = builder.text(fields.plot),
                                 .lastModified = builder.text(QStringView(fields.lastModified)),
                                 .rating = fields.rating.value_or(std::numeric_limits<double>::quiet_NaN()),
                                 .year = fields.year,
                                 .categoryId = builder.shared(fields.categoryId)});
}

SeriesItem::SeriesItem(const CatalogArenaBuilder &builder, const Parts &parts)
    : m_arena(builder.arena()), m_parts(parts)
{}

std::optional<double> SeriesItem::rating() const
{
    // NaN is unequal even to itself, so a comparison with `==` could not find it. A rating of 0
    // remains a real value.
    if (std::isnan(m_parts.rating))
        return std::nullopt;
    return m_parts.rating;
}

} // namespace tolvek
