#pragma once

#include "core/models/catalog_arena.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tolvek {

/// One episode of a series. An immutable value whose texts live in the arena of its list (see
/// `LiveChannel`).
class Episode
{
public:
    /// Every field as a plain value, for an episode made on its own.
    struct Fields
    {
        qint64 id = 0;
        QString title{};
        QString url{};
        std::optional<QDate> releaseDate{};
        std::optional<int> durationSecs{};
        int season = 0;
        int episodeNumber = 0;
    };

    /// An episode whose texts a list builder has already put into its arena; the record is made with that
    /// builder, whose arena it keeps.
    struct Parts
    {
        qint64 id = 0;
        ArenaText title{};
        /// The whole address, or the extension when the arena has an address template.
        ArenaText address{};
        std::optional<QDate> releaseDate{};
        std::optional<int> durationSecs{};
        int season = 0;
        int episodeNumber = 0;
    };

    Episode() = default;
    explicit Episode(const Fields &fields);
    Episode(const CatalogArenaBuilder &builder, const Parts &parts);

    qint64 id() const { return m_parts.id; }
    QString title() const { return m_parts.title.toString(); }
    QString url() const { return CatalogArena::address(m_arena.data(), m_parts.id, m_parts.address); }
    std::optional<QDate> releaseDate() const { return m_parts.releaseDate; }
    std::optional<int> durationSecs() const { return m_parts.durationSecs; }
    int season() const { return m_parts.season; }
    /// 0 when unknown.
    int episodeNumber() const { return m_parts.episodeNumber; }

private:
    CatalogArenaRef m_arena;
    Parts m_parts;
};

} // namespace tolvek

Q_DECLARE_TYPEINFO(tolvek::Episode, Q_RELOCATABLE_TYPE);
