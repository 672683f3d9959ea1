#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>

namespace tolvek {

/// How far a film or an episode was watched. Positions are whole milliseconds.
struct MediaProgress
{
    qint64 pos = 0;
    /// 0 when unknown.
    qint64 dur = 0;
    qint64 at = 0;
    /// A deleted record: it stays so that the sync sees the deletion.
    bool del = false;

    /// Deleted, at least 92 % watched, or a film over 20 minutes stopped within its last 2 minutes. A record
    /// without a duration is never finished by its position.
    bool isFinished() const;
    std::chrono::milliseconds position() const { return std::chrono::milliseconds(pos); }

    /// "pos", "dur", "at", and "del" only when set.
    nlohmann::ordered_json toJson() const;
    /// Needs an object with "pos"; a field of the wrong type gives no record.
    static std::optional<MediaProgress> fromJson(const nlohmann::ordered_json &value);

    bool operator==(const MediaProgress &) const = default;
};

/// The episode at which a series continues.
struct SeriesResume
{
    qint64 episodeId = 0;
    int season = 1;
    int episodeNum = 0;
    QString title{};
    qint64 pos = 0;
    qint64 dur = 0;
    qint64 at = 0;
    bool del = false;

    std::chrono::milliseconds position() const { return std::chrono::milliseconds(pos); }

    /// "del" first when set, then the fields in their fixed order.
    nlohmann::ordered_json toJson() const;
    /// Needs an object with "episodeId"; a field of the wrong type gives no record.
    static std::optional<SeriesResume> fromJson(const nlohmann::ordered_json &value);

    bool operator==(const SeriesResume &) const = default;
};

/// The second key of a progress record, so that it is found again when the provider gives the title a new id:
/// the normalised title, "|", and the year or nothing.
QString titleKey(const QString &title, std::optional<int> year);

} // namespace tolvek
