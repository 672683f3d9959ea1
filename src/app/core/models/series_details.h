#pragma once

#include "core/models/episode.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tolvek {

/// Everything the series-details request returns about one series. Default-constructed it is the
/// series without details: no episodes and every other field empty.
struct SeriesDetails
{
    std::optional<QString> plot{};
    std::optional<QString> cast{};
    std::optional<QDate> releaseDate{};
    std::optional<double> rating{};
    /// The provider's value as given.
    std::optional<int> episodeRunTime{};
    /// Episodes by season number; ordered by season.
    QMap<int, QList<Episode>> episodes{};
};

} // namespace tolvek
