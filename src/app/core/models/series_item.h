#pragma once

#include "core/models/catalog_arena.h"

#include <QString>

#include <limits>
#include <optional>
#include <string_view>

namespace tolvek {

/// One series in a series list. An immutable value whose texts live in the arena of its list (see
/// `LiveChannel`).
class SeriesItem
{
public:
    /// Every field as a plain value, for a series made on its own.
    struct Fields
    {
        qint64 seriesId = 0;
        QString title{};
        std::optional<QString> cover{};
        std::optional<QString> plot{};
        std::optional<QString> categoryId{};
        QString lastModified{};
        std::optional<double> rating{};
        std::optional<int> year{};
    };

    /// A series whose texts a list builder has already put into its arena; the record is made with that
    /// builder, whose arena it keeps.
    struct Parts
    {
        qint64 seriesId = 0;
        ArenaText title{};
        ArenaText cover{};
        ArenaText plot{};
        ArenaText lastModified{};
        /// NaN for none.
        double rating = std::numeric_limits<double>::quiet_NaN();
        std::optional<int> year{};
        /// Index of the shared text; 0 for none.
        quint32 categoryId = 0;
    };

    SeriesItem() = default;
    explicit SeriesItem(const Fields &fields);
    SeriesItem(const CatalogArenaBuilder &builder, const Parts &parts);

    qint64 seriesId() const { return m_parts.seriesId; }
    /// Without a trailing "(year)".
    QString title() const { return m_parts.title.toString(); }
    std::string_view titleUtf8() const { return m_parts.title.utf8(); }
    std::optional<QString> cover() const { return m_parts.cover.toOptional(); }
    std::optional<QString> plot() const { return m_parts.plot.toOptional(); }
    std::optional<QString> categoryId() const { return CatalogArena::shared(m_arena.data(), m_parts.categoryId); }
    /// `categoryId` without a copy, for a pass over a long list: null for none; lives as long as the series.
    const QString *categoryText() const { return CatalogArena::sharedText(m_arena.data(), m_parts.categoryId); }
    /// The provider's last-change value as text; empty when it gives none.
    QString lastModified() const { return m_parts.lastModified.toString(); }
    std::optional<double> rating() const;
    std::optional<int> year() const { return m_parts.year; }

private:
    CatalogArenaRef m_arena;
    Parts m_parts;
};

} // namespace tolvek

Q_DECLARE_TYPEINFO(tolvek::SeriesItem, Q_RELOCATABLE_TYPE);
