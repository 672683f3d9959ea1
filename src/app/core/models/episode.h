#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace tolvek {

/// One episode of a series.
struct Episode
{
    qint64 id = 0;
    QString title{};
    QString url{};
    std::optional<QDate> releaseDate{};
    std::optional<int> durationSecs{};
    int season = 0;
    /// 0 when unknown.
    int episodeNumber = 0;
};

} // namespace tolvek
