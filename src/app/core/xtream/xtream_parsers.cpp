/*
 * Turns the JSON bodies of a provider's small replies (film info, series details, short guide,
 * account) into the program's models, and names the failure when a body is no usable answer. Every
 * reader first runs the body through `decode`; the field helpers below it then look keys up and
 * convert them, giving an empty optional for what is missing or of the wrong kind, so one bad
 * field does not spoil a reply. Film info takes two steps: `readVodInfo` supplies the object that
 * `vodDetailsFrom` later merges into a known film. Episodes share one arena builder per series
 * reply, which holds the address prefix.
 */
#include "core/xtream/xtream_parsers.h"

#include "core/models/catalog_arena_builder.h"
#include "core/utils/capped_text.h"
#include "core/utils/lenient_text.h"
#include "core/utils/scalar_text.h"
#include "core/xtream/provider_seams.h"
#include "core/xtream/xtream_urls.h"
#include "core/xtream/xtream_values.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tolvek {

namespace {

using Json = nlohmann::json;
using namespace xtream_values;

/// The body decoded; `whenEmpty` stands in for a missing body.
std::optional<Json> decode(const QByteArray &body, const char *whenEmpty)
{
    const QByteArray text = body.isEmpty() ? QByteArray(whenEmpty) : body;
    Json json = parsedLeniently<Json>(text);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

// Gives null for a non-object as well as for a missing key, so lookups can be chained without a
// check at each level. A JSON null that is present still comes back as a pointer, hence the kind
// checks at the callers. The pointer leads into `object` and must not outlive it.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<qint64> asInt(const Json *value)
{
    if (!value)
        return std::nullopt;
    // Asked first because `is_number_integer` is also true for unsigned numbers. A value above
    // 9223372036854775807 would turn negative in the cast, so it reads as missing.
    if (value->is_number_unsigned())
        return value->get<quint64>() <= quint64(std::numeric_limits<qint64>::max())
                   ? std::optional<qint64>(qint64(value->get<quint64>()))
                   : std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_string())
        return decimalInt(value->get_ref<const std::string &>());
    // Numbers with a fraction part end here too: 7.0 is a float to the JSON library and gives no
    // integer.
    return std::nullopt;
}

std::optional<double> asDouble(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    // The whole string must be a finite number: "7.5" gives 7.5, while "7,5" and "7.5/10" give
    // nothing.
    if (value->is_string())
        return decimalReal(value->get_ref<const std::string &>());
    return std::nullopt;
}

/// A text field; a value of another kind reads as missing.
std::optional<QString> asText(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get_ref<const std::string &>());
}

/// Trimmed; an empty text reads as missing.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

/// The first of the keys whose text is present.
std::optional<QString> firstText(const Json &object, const char *key, const char *otherKey)
{
    // Presence decides, not content: an empty text under the first key is still returned, and the
    // second key is read only if the first is missing or holds no string.
    std::optional<QString> text = asText(member(object, key));
    return text ? text : asText(member(object, otherKey));
}

/// The text form of a scalar (`scalarText`); none when missing.
std::optional<std::string> scalarText(const Json *value)
{
    return value ? tolvek::scalarText(*value) : std::nullopt;
}

std::optional<QString> scalarQText(const Json *value)
{
    const std::optional<std::string> text = scalarText(value);
    return text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
}

/// The decimal integer that a scalar's text form holds.
std::optional<qint64> intFromText(const Json *value)
{
    const std::optional<std::string> text = scalarText(value);
    return text ? decimalInt(*text) : std::nullopt;
}

std::optional<QDate> dateOf(const std::optional<QString> &text)
{
    return text ? isoDate(*text) : std::nullopt;
}

std::optional<int> durationOf(const Json &object)
{
    // Seconds win when they fit an int, and 0 counts as a value. Otherwise "duration" is read as
    // hours, minutes and seconds: "01:30:05" gives (1 * 60 + 30) * 60 + 5 = 5405.
    if (std::optional<int> secs = toInt(asInt(member(object, "duration_secs"))))
        return secs;
    const std::optional<QString> hms = asText(member(object, "duration"));
    return hms ? hmsSeconds(*hms) : std::nullopt;
}

/// "container_extension" trimmed, "mp4" for none, as it ends an address.
ArenaText extensionOf(const Json &object, CatalogArenaBuilder &builder)
{
    QString extension = asText(member(object, "container_extension")).value_or(QString()).trimmed();
    if (extension.isEmpty())
        extension = QStringLiteral("mp4");
    const QByteArray segment = StreamUrlBuilder::extensionSegment(extension).toUtf8();
    return builder.sharedText(std::string_view(segment.constData(), size_t(segment.size())));
}

// The season comes from the caller, not from the element. Only a missing or unreadable id drops an
// episode; other gaps are filled or left empty.
std::optional<Episode> episodeFrom(const Json &object, int season, CatalogArenaBuilder &builder)
{
    const std::optional<qint64> id = asInt(member(object, "id"));
    if (!id)
        return std::nullopt;
    Episode::Parts parts{.id = *id, .season = season};
    // Cleaned first, so that a title that is nothing but controls gets the fallback below.
    QString title = cappedName(asText(member(object, "title")).value_or(QString()).trimmed());
    // Not anchored at the start, so a series name before the marker goes too: "Dark - S01E02 -
    // Secrets" becomes "Secrets". Text is required after the dash, so a bare "S01E02" stays as the
    // title.
    static const QRegularExpression numbered(QStringLiteral("S\\d+\\s*E\\d+\\s*-\\s*(.+)$"));
    const QRegularExpressionMatch match = numbered.match(title);
    if (match.hasMatch())
        title = match.captured(1).trimmed();
    parts.address = extensionOf(object, builder);
    if (const Json *info = member(object, "info"); info && info->is_object()) {
        parts.releaseDate = dateOf(asText(member(*info, "releasedate")));
        parts.durationSecs = durationOf(*info);
    }
    const Json *number = member(object, "episode_num");
    if (title.isEmpty()) {
        // Without a number there is nothing to add to the word.
        const std::optional<QString> text = scalarQText(number);
        title = text ? QStringLiteral("Episode ") + *text : QStringLiteral("Episode");
    }
    parts.title = builder.name(QStringView(title));
    // An episode without a usable number counts as 0, which places it ahead of episode 1 when the
    // season is sorted.
    parts.episodeNumber = toInt(asInt(number)).value_or(0);
    return Episode(builder, parts);
}

} // namespace

ProviderError notJsonError()
{
    return {QStringLiteral("Antwort des Anbieters ist kein gueltiges JSON"), std::nullopt};
}

ProviderError notAListError(const QByteArray &reply)
{
    const std::optional<Json> json = decode(reply, "");
    if (!json)
        return notJsonError();
    // `member` accepts any kind of JSON, so a reply that is a plain string or number simply finds
    // no user here.
    const Json *user = member(*json, "user_info");
    const Json *auth = user ? member(*user, "auth") : nullptr;
    // Comparing the text form spares a case for each JSON kind. An absent text never equals "0",
    // so an odd "auth" value falls to `kKeineListe`.
    return {auth && scalarText(auth) == "0" ? ProviderError::kZugangInaktiv : ProviderError::kKeineListe};
}

ProviderResult<Json> readVodInfo(const QByteArray &body)
{
    std::optional<Json> json = decode(body, "{}");
    if (!json)
        return ProviderResult<Json>::failed(notJsonError());
    ProviderResult<Json> result;
    // A reply such as [] becomes an empty object, in which `vodDetailsFrom` finds no "info" and
    // hands the film back unchanged.
    result.value = json->is_object() ? std::move(*json) : Json::object();
    return result;
}

VodItem vodDetailsFrom(const VodItem &item, const Json &reply)
{
    const Json *info = member(reply, "info");
    if (!info || !info->is_object())
        return item;
    const std::optional<QString> released = nonEmpty(firstText(*info, "releasedate", "release_date"));
    const std::optional<QDate> releaseDate = dateOf(released);
    // Also called when the info has no readable date, with an empty optional; a reply without an
    // "info" object has returned before this.
    ReleaseDateSink::current()->put(item.streamId(), releaseDate);

    VodItem::Details details;
    details.releaseDate = releaseDate;
    details.synopsis = cappedDescription(nonEmpty(firstText(*info, "plot", "description")));
    const std::optional<QString> genre = nonEmpty(asText(member(*info, "genre")));
    details.genre = genre ? std::optional<QString>(cappedName(*genre)) : std::nullopt;
    // What the film already knows has priority for the id and the year; the reply only fills gaps.
    // A film without a year and with release date 1999-03-31 gets 1999.
    details.tmdbId = item.tmdbId() ? item.tmdbId() : toInt(asInt(member(*info, "tmdb_id")));
    details.year = item.year() ? item.year() : releaseDate ? std::optional<int>(releaseDate->year()) : std::nullopt;
    details.durationSecs = durationOf(*info);
    return item.copyWith(details);
}

ProviderResult<SeriesDetails> readSeriesDetails(const QByteArray &body, const XtreamConfig &config)
{
    const std::optional<Json> json = decode(body, "{}");
    if (!json)
        return ProviderResult<SeriesDetails>::failed(notJsonError());
    ProviderResult<SeriesDetails> result;
    if (!json->is_object())
        return result;
    SeriesDetails &details = result.value;

    // One builder serves all seasons. Its prefix carries the encoded account data, so the episodes
    // add only their id and extension.
    CatalogArenaBuilder builder(StreamUrlBuilder(config.baseUrl, u"series", config.username, config.password).prefix());
    if (const Json *episodes = member(*json, "episodes"); episodes && episodes->is_object()) {
        for (const auto &[key, season] : episodes->items()) {
            // The object's keys are the season numbers: "2" gives 2, while a key that is no
            // decimal integer skips its whole season.
            const std::optional<int> number = toInt(decimalInt(key));
            if (!number || !season.is_array())
                continue;
            QList<Episode> list;
            for (const Json &element : season) {
                if (std::optional<Episode> episode = episodeFrom(element, *number, builder))
                    list.append(std::move(*episode));
            }
            // Stable, so episodes with equal numbers keep the order of the reply. Numbers 3, none,
            // 1 end up as none, 1, 3.
            std::stable_sort(list.begin(), list.end(),
                             [](const Episode &a, const Episode &b) { return a.episodeNumber() < b.episodeNumber(); });
            // A season of which no episode was usable gets no entry at all.
            if (!list.isEmpty())
                details.episodes.insert(*number, list);
        }
    }
    if (const Json *info = member(*json, "info"); info && info->is_object()) {
        details.plot = cappedDescription(nonEmpty(firstText(*info, "plot", "description")));
        details.cast = asText(member(*info, "cast"));
        details.rating = asDouble(member(*info, "rating"));
        // JSON keys are case-sensitive, and this spelling differs from the "releasedate" read for
        // films and episodes.
        details.releaseDate = dateOf(asText(member(*info, "releaseDate")));
        details.episodeRunTime = toInt(asInt(member(*info, "episode_run_time")));
    }
    return result;
}

ProviderResult<QList<EpgEntry>> readShortEpg(const QByteArray &body)
{
    const std::optional<Json> json = decode(body, "{}");
    if (!json)
        return ProviderResult<QList<EpgEntry>>::failed(notJsonError());
    ProviderResult<QList<EpgEntry>> result;
    const Json *listings = member(*json, "epg_listings");
    if (!listings || !listings->is_array())
        return result;
    for (const Json &listing : *listings) {
        const std::optional<qint64> start = asInt(member(listing, "start_timestamp"));
        const std::optional<qint64> stop = asInt(member(listing, "stop_timestamp"));
        const std::optional<qint64> startMs = start ? msFromSecs(*start) : std::nullopt;
        const std::optional<qint64> stopMs = stop ? msFromSecs(*stop) : std::nullopt;
        // An entry needs both times. A missing, unreadable or absurdly distant timestamp drops
        // this listing and leaves the others.
        if (!startMs || !stopMs)
            continue;
        EpgEntry entry;
        // Capped only after `guideText` has decoded it, since a cut in Base64 text could make it
        // undecodable. A missing or empty title shows as a dash.
        entry.title = cappedName(guideText(asText(member(listing, "title"))).value_or(QStringLiteral("\u2014")));
        entry.startMs = *startMs;
        entry.endMs = *stopMs;
        entry.description = cappedDescription(guideText(asText(member(listing, "description"))));
        result.value.append(std::move(entry));
    }
    return result;
}

ProviderResult<XtreamAccount> readAccount(const QByteArray &body)
{
    const std::optional<Json> json = decode(body, "{}");
    if (!json)
        return ProviderResult<XtreamAccount>::failed(notJsonError());
    ProviderResult<XtreamAccount> result;
    const Json *user = member(*json, "user_info");
    if (!user || !user->is_object())
        return result;
    XtreamAccount &account = result.value;

    const Json *expiry = member(*user, "exp_date");
    std::optional<qint64> expirySecs;
    // Floats need their own branch ahead of `is_number`, which is true for them as well, because
    // `asInt` yields nothing for a float.
    if (expiry && expiry->is_number_float()) {
        const double secs = std::trunc(expiry->get<double>());
        // The range is checked before the cast, as converting a double that does not fit qint64 is
        // undefined. Below 9.0e15 a double still holds each whole number exactly.
        if (std::isfinite(secs) && std::abs(secs) < 9.0e15)
            expirySecs = qint64(secs);
    } else if (expiry && expiry->is_number()) {
        expirySecs = asInt(expiry);
    } else {
        expirySecs = intFromText(expiry);
    }
    // Zero and negative values leave the expiry unset, just like a missing one, instead of giving
    // a date in 1970 or earlier.
    if (expirySecs && *expirySecs >= 1)
        account.expiresAt = timeFromSecs(*expirySecs);

    account.status = asText(member(*user, "status"));
    // Only the text form "1" marks a trial; a missing field compares unequal and gives false.
    account.trial = scalarText(member(*user, "is_trial")) == "1";
    account.activeConnections = toInt(intFromText(member(*user, "active_cons")));
    account.maxConnections = toInt(intFromText(member(*user, "max_connections")));
    return result;
}

} // namespace tolvek
