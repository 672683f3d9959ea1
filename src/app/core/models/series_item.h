#pragma once

#include <QString>

#include <optional>

namespace tolvek {

/// One series in a series list.
struct SeriesItem
{
    qint64 seriesId = 0;
    /// Without a trailing "(year)".
    QString title{};
    std::optional<QString> cover{};
    std::optional<QString> plot{};
    std::optional<QString> categoryId{};
    /// The provider's last-change value as text; empty when it gives none.
    QString lastModified{};
    std::optional<double> rating{};
    std::optional<int> year{};
};

} // namespace tolvek
