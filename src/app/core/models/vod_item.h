#pragma once

#include "core/models/catalog_arena.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <limits>
#include <optional>
#include <string_view>

namespace tolvek {

/// One film. The list request fills most fields; the details request adds the rest through `copyWith`.
/// An immutable value whose texts live in the arena of its list (see `LiveChannel`).
class VodItem
{
public:
    /// The fields that the film details may add later; a field without a value leaves the film's own.
    struct Details
    {
        std::optional<int> durationSecs{};
        std::optional<QString> genre{};
        std::optional<QString> synopsis{};
        std::optional<QDate> releaseDate{};
        std::optional<int> tmdbId{};
        std::optional<int> year{};
    };

    /// Every field as a plain value, for a film made on its own.
    struct Fields
    {
        qint64 streamId = 0;
        QString title{};
        QString url{};
        std::optional<QString> synopsis{};
        std::optional<QString> icon{};
        std::optional<QString> categoryId{};
        std::optional<QString> genre{};
        std::optional<QDateTime> added{};
        std::optional<QDate> releaseDate{};
        std::optional<double> rating{};
        std::optional<int> year{};
        std::optional<int> tmdbId{};
        std::optional<int> durationSecs{};
        bool adult = false;
    };

    /// What only the film details fill; lists leave it out, so it takes no room in their films.
    struct Extra
    {
        ArenaText genre{};
        std::optional<QDate> releaseDate{};
        std::optional<int> durationSecs{};
    };

    /// A film whose texts a list builder has already put into its arena; the record is made with that
    /// builder, whose arena it keeps.
    struct Parts
    {
        static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

        qint64 streamId = 0;
        ArenaText title{};
        /// The whole address, or the extension when the arena has an address template.
        ArenaText address{};
        ArenaText icon{};
        /// Filled by playlists; Xtream lists leave it to the details.
        ArenaText synopsis{};
        /// Seconds since the epoch, `kNoTime` for none.
        qint64 addedSecs = kNoTime;
        /// NaN for none.
        double rating = std::numeric_limits<double>::quiet_NaN();
        std::optional<int> year{};
        std::optional<int> tmdbId{};
        /// Index of the shared text; 0 for none.
        quint32 categoryId = 0;
        bool adult = false;
        /// In the same arena; null until the details are known.
        const Extra *extra = nullptr;
    };

    VodItem() = default;
    explicit VodItem(const Fields &fields);
    VodItem(const CatalogArenaBuilder &builder, const Parts &parts);

    qint64 streamId() const { return m_parts.streamId; }
    /// Without a trailing "(year)".
    QString title() const { return m_parts.title.toString(); }
    /// The title's UTF-8 bytes; valid while this film, or a copy of it, lives.
    std::string_view titleUtf8() const { return m_parts.title.utf8(); }
    QString url() const { return CatalogArena::address(m_arena.data(), m_parts.streamId, m_parts.address); }
    std::optional<QString> synopsis() const { return m_parts.synopsis.toOptional(); }
    std::optional<QString> icon() const { return m_parts.icon.toOptional(); }
    std::optional<QString> categoryId() const { return CatalogArena::shared(m_arena.data(), m_parts.categoryId); }
    std::optional<QString> genre() const;
    /// In UTC form; `toLocalTime()` shows it.
    std::optional<QDateTime> added() const;
    /// `added` in seconds since the epoch; `Parts::kNoTime` for none.
    qint64 addedSecs() const { return m_parts.addedSecs; }
    std::optional<QDate> releaseDate() const;
    std::optional<double> rating() const;
    std::optional<int> year() const { return m_parts.year; }
    std::optional<int> tmdbId() const { return m_parts.tmdbId; }
    std::optional<int> durationSecs() const;
    bool adult() const { return m_parts.adult; }

    VodItem copyWith(const Details &details) const;

private:
    CatalogArenaRef m_arena;
    Parts m_parts;
};

} // namespace tolvek

Q_DECLARE_TYPEINFO(tolvek::VodItem, Q_RELOCATABLE_TYPE);
