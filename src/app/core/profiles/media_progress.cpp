/*
 * Converts watch progress and series resume points to and from JSON and decides when something
 * counts as watched. Reading is strict about types but lenient about gaps: a missing or null
 * optional field keeps its default, while a value of the wrong type rejects the whole record. Both
 * record types share the helpers for this.
 */
#include "core/profiles/media_progress.h"

#include "core/metadata/title_normalization.h"
#include "core/utils/json_values.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// Share and times in milliseconds: 1'200'000 is 20 minutes, 120'000 is 2 minutes.
constexpr double kFinishedShare = 0.92;
constexpr qint64 kLongFilmMs = 1'200'000;
constexpr qint64 kCreditsMs = 120'000;

// Reads the number fields of a record that are there and not null; false when one holds something else.
bool numbers(const Json &record, std::initializer_list<std::pair<const char *, qint64 *>> fields)
{
    // Fields are written as they are read, so after a false some may already have changed; both
    // callers then drop the record.
    for (const auto &[key, field] : fields) {
        const auto it = record.find(key);
        if (it == record.end() || it->is_null())
            continue;
        const std::optional<qint64> n = jsonTruncated(*it);
        if (!n)
            return false;
        *field = *n;
    }
    return true;
}

// Clamps instead of letting the cast wrap: 3'000'000'000 becomes 2'147'483'647.
int toInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool hasValue(const Json &value, const char *key)
{
    const auto it = value.find(key);
    return it != value.end() && !it->is_null();
}

} // namespace

bool MediaProgress::isFinished() const
{
    if (del)
        return true;
    // Also keeps the division below from dividing by zero.
    if (dur <= 0)
        return false;
    if (double(pos) / double(dur) >= kFinishedShare)
        return true;
    // Makes a difference for films between 20 and 25 minutes: at dur 1'300'000 and pos 1'185'000
    // the share is about 0.91, but only 115'000 ms remain, so it is finished. From 25 minutes on,
    // 8 % is at least 2 minutes and the share test answers first.
    return dur > kLongFilmMs && dur - pos <= kCreditsMs;
}

Json MediaProgress::toJson() const
{
    Json o = Json::object();
    o["pos"] = pos;
    o["dur"] = dur;
    o["at"] = at;
    if (del)
        o["del"] = true;
    return o;
}

std::optional<MediaProgress> MediaProgress::fromJson(const Json &value)
{
    // The required field is checked here because numbers() silently skips a missing or null one.
    if (!value.is_object() || !hasValue(value, "pos"))
        return std::nullopt;
    MediaProgress p;
    if (!numbers(value, {{"pos", &p.pos}, {"dur", &p.dur}, {"at", &p.at}}))
        return std::nullopt;
    p.del = jsonIsTrue(value, "del");
    return p;
}

Json SeriesResume::toJson() const
{
    Json o = Json::object();
    // ordered_json keeps the order of insertion, so moving these lines changes the written text.
    if (del)
        o["del"] = true;
    o["episodeId"] = episodeId;
    o["season"] = season;
    o["episodeNum"] = episodeNum;
    o["title"] = title.toStdString();
    o["pos"] = pos;
    o["dur"] = dur;
    o["at"] = at;
    return o;
}

std::optional<SeriesResume> SeriesResume::fromJson(const Json &value)
{
    if (!value.is_object() || !hasValue(value, "episodeId"))
        return std::nullopt;
    SeriesResume r;
    // numbers() fills qint64 fields only, so the two int fields go through locals that start with
    // the record's defaults; without a "season" the result stays 1.
    qint64 season = r.season, number = r.episodeNum;
    if (!numbers(value, {{"episodeId", &r.episodeId},
                         {"season", &season},
                         {"episodeNum", &number},
                         {"pos", &r.pos},
                         {"dur", &r.dur},
                         {"at", &r.at}}))
        return std::nullopt;
    r.season = toInt(season);
    r.episodeNum = toInt(number);
    if (hasValue(value, "title")) {
        const Json &title = value["title"];
        if (!title.is_string())
            return std::nullopt;
        r.title = QString::fromStdString(title.get<std::string>());
    }
    r.del = jsonIsTrue(value, "del");
    return r;
}

QString titleKey(const QString &title, std::optional<int> year)
{
    // The separator is added even without a year, so a key with no year ends in "|" and differs
    // from one with a year.
    QString key = normalizeTitle(title) + u'|';
    if (year)
        key += QString::number(*year);
    return key;
}

} // namespace tolvek
