#pragma once

#include "core/models/catalog_arena.h"

#include <QString>

#include <optional>

namespace tolvek {

/// One live channel of the provider's catalogue. Like every catalogue record it is an immutable value whose
/// texts live in the arena of its list: copies share that arena and allocate nothing, and lists of them may
/// move between threads.
class LiveChannel
{
public:
    /// Every field as a plain value, for a channel made on its own.
    struct Fields
    {
        qint64 streamId = 0;
        QString name{};
        QString url{};
        std::optional<QString> logo{};
        std::optional<QString> categoryId{};
        bool archive = false;
    };

    /// A channel whose texts a list builder has already put into its arena; the record is made with that
    /// builder, whose arena it keeps.
    struct Parts
    {
        qint64 streamId = 0;
        ArenaText name{};
        /// The whole address, or the extension when the arena has an address template.
        ArenaText address{};
        ArenaText logo{};
        /// Index of the shared text; 0 for none.
        quint32 categoryId = 0;
        bool archive = false;
    };

    LiveChannel() = default;
    explicit LiveChannel(const Fields &fields);
    LiveChannel(const CatalogArenaBuilder &builder, const Parts &parts);

    qint64 streamId() const { return m_parts.streamId; }
    QString name() const { return m_parts.name.toString(); }
    /// Ready to play.
    QString url() const { return CatalogArena::address(m_arena.data(), m_parts.streamId, m_parts.address); }
    std::optional<QString> logo() const { return m_parts.logo.toOptional(); }
    std::optional<QString> categoryId() const { return CatalogArena::shared(m_arena.data(), m_parts.categoryId); }
    /// Catch-up replay is available.
    bool archive() const { return m_parts.archive; }

private:
    CatalogArenaRef m_arena;
    Parts m_parts;
};

} // namespace tolvek

Q_DECLARE_TYPEINFO(tolvek::LiveChannel, Q_RELOCATABLE_TYPE);
