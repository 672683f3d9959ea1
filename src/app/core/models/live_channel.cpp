/*
 * Makes a channel from plain values in an arena of its own, or from parts already stored by a list
 * builder.
 */
#include "core/models/live_channel.h"

#include "core/models/catalog_arena_builder.h"

namespace tolvek {

LiveChannel::LiveChannel(const Fields &fields)
{
    // A missing logo becomes the null text and a missing category index 0, so both read back as
    // none.
    CatalogArenaBuilder builder;
    *this = LiveChannel(builder, {.streamId = fields.streamId,
                                  .name = builder.text(QStringView(fields.name)),
                                  .address = builder.text(QStringView(fields.url)),
                                  .logo = builder.text(fields.logo),
                                  .categoryId = builder.shared(fields.categoryId),
                                  .archive = fields.archive});
}

// The parts must come from this same builder: the category index has a meaning only in its arena.
LiveChannel::LiveChannel(const CatalogArenaBuilder &builder, const Parts &parts)
    : m_arena(builder.arena()), m_parts(parts)
{}

} // namespace tolvek
