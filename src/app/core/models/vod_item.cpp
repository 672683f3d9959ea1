/*
 * Packs a film's texts into an arena and its optional numbers into plain values with a marker for
 * "none", which the accessors turn back into optionals. A film made from `Fields` and one made by
 * `copyWith` each get a builder of their own, while a list passes its builder in. Either way the
 * record keeps that builder's arena, because its texts and its extra part point into it.
 */
#include "core/models/vod_item.h"

#include "core/models/catalog_arena_builder.h"

#include <cmath>

namespace tolvek {

namespace {

qint64 secsOf(const std::optional<QDateTime> &time)
{
    return time ? time->toSecsSinceEpoch() : VodItem::Parts::kNoTime;
}

double ratingOf(const std::optional<double> &rating)
{
    return rating.value_or(std::numeric_limits<double>::quiet_NaN());
}

/// The extra part, placed in the arena only when it holds something.
const VodItem::Extra *extraIn(CatalogArenaBuilder &builder, const std::optional<QString> &genre,
                              const std::optional<QDate> &releaseDate, const std::optional<int> &durationSecs)
{
    // A film without any of the three keeps a null pointer, which the accessors read as no value.
    if (!genre && !releaseDate && !durationSecs)
        return nullptr;
    return builder.place(
        VodItem::Extra{.genre = builder.text(genre), .releaseDate = releaseDate, .durationSecs = durationSecs});
}

} // namespace

VodItem::VodItem(const Fields &fields)
{
    CatalogArenaBuilder builder;
    *this = VodItem(builder, {.streamId = fields.streamId,
                              .title = builder.text(QStringView(fields.title)),
                              .address = builder.text(QStringView(fields.url)),
                              .icon = builder.text(fields.icon),
                              .synopsis = builder.text(fields.synopsis),
                              .addedSecs = secsOf(fields.added),
                              .rating = ratingOf(fields.rating),
                              .year = fields.year,
                              .tmdbId = fields.tmdbId,
                              .categoryId = builder.shared(fields.categoryId),
                              .adult = fields.adult,
                              .extra = extraIn(builder, fields.genre, fields.releaseDate, fields.durationSecs)});
}

VodItem::VodItem(const CatalogArenaBuilder &builder, const Parts &parts) : m_arena(builder.arena()), m_parts(parts) {}

std::optional<QString> VodItem::genre() const
{
    return m_parts.extra ? m_parts.extra->genre.toOptional() : std::nullopt;
}

std::optional<QDateTime> VodItem::added() const
{
    // Zero is a real time: 0 seconds comes back as 1970-01-01 00:00 UTC, and only `kNoTime` means
    // none.
    if (m_parts.addedSecs == Parts::kNoTime)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(m_parts.addedSecs, Qt::UTC);
}

std::optional<QDate> VodItem::releaseDate() const
{
    return m_parts.extra ? m_parts.extra->releaseDate : std::nullopt;
}

std::optional<double> VodItem::rating() const
{
    // NaN never equals itself, so a comparison with `==` would not find the missing rating.
    if (std::isnan(m_parts.rating))
        return std::nullopt;
    return m_parts.rating;
}

std::optional<int> VodItem::durationSecs() const
{
    return m_parts.extra ? m_parts.extra->durationSecs : std::nullopt;
}

VodItem VodItem::copyWith(const Details &details) const
{
    // One film at a time: the copy gets an arena of its own with the same address template.
    CatalogArenaBuilder builder(m_arena ? m_arena->addressPrefix() : QString());
    // The numbers carry over, but the texts, the category index and the extra pointer still belong
    // to the old arena. Each must be replaced below, as must any such field added to `Parts`
    // later.
    Parts parts = m_parts;
    parts.title = builder.copy(m_parts.title);
    parts.address = builder.copy(m_parts.address);
    parts.icon = builder.copy(m_parts.icon);
    parts.synopsis = builder.text(details.synopsis ? details.synopsis : synopsis());
    // The index counts only within its own arena, so the text is looked up and shared anew.
    parts.categoryId = builder.shared(categoryId());
    if (details.tmdbId)
        parts.tmdbId = details.tmdbId;
    if (details.year)
        parts.year = details.year;
    // Merged field by field: a film with 5400 seconds that receives only a genre keeps its 5400
    // seconds.
    parts.extra = extraIn(builder, details.genre ? details.genre : genre(),
                          details.releaseDate ? details.releaseDate : releaseDate(),
                          details.durationSecs ? details.durationSecs : durationSecs());
    return VodItem(builder, parts);
}

} // namespace tolvek
