/*
 * Makes an episode from plain values, through a small arena of its own, or from parts that a list
 * builder has already stored.
 */
#include "core/models/episode.h"

#include "core/models/catalog_arena_builder.h"

namespace tolvek {

Episode::Episode(const Fields &fields)
{
    // The builder has no address prefix, so `url` is kept whole. The record's reference keeps the
    // arena alive after the builder is gone.
    CatalogArenaBuilder builder;
    *this = Episode(builder, {.id = fields.id,
                              .title = builder.text(QStringView(fields.title)),
                              .address = builder.text(QStringView(fields.url)),
                              .releaseDate = fields.releaseDate,
                              .durationSecs = fields.durationSecs,
                              .season = fields.season,
                              .episodeNumber = fields.episodeNumber});
}

Episode::Episode(const CatalogArenaBuilder &builder, const Parts &parts) : m_arena(builder.arena()), m_parts(parts) {}

} // namespace tolvek
