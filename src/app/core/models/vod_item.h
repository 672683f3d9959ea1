#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tolvek {

/// One film. The list request fills most fields; the details request adds the rest through `copyWith`.
struct VodItem
{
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

    qint64 streamId = 0;
    /// Without a trailing "(year)".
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

    VodItem copyWith(const Details &details) const;
};

} // namespace tolvek
