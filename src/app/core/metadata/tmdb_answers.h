#pragma once

#include "core/metadata/tmdb_records.h"
#include "core/models/person.h"

#include <QList>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Readers of the film-metadata service's answers: what the client takes from a search, a film, its release dates,
// credits, videos and collection. Each reads a parsed answer and skips entries of the wrong shape.

namespace tolvek {

/// How alike two titles are, from 0 to 1, after normalising both: 1 when equal, 0.8 when one begins with the
/// other, 0.7 when one contains the other, else the share of distinct words they have in common; 0 when either
/// is empty.
double titleSimilarity(const QString &a, const QString &b);

/// The best of a search's "results" for `title`: the highest similarity to either of the result's titles, plus
/// 0.3 for the asked year and 0.15 for one year off. The id of the first best result when it scores at least 0.6.
std::optional<qint64> bestMatchId(const nlohmann::ordered_json &results, TmdbArt art, const QString &title,
                                  std::optional<int> year);

/// The German age rating of a film's "release_dates" object: the first German certification that names
/// 0, 6, 12, 16 or 18.
std::optional<int> fskOfReleaseDates(const nlohmann::ordered_json &releaseDates);
/// The German age rating of a series' content ratings.
std::optional<int> fskOfContentRatings(const nlohmann::ordered_json &answer);

/// The names of a film's "genres", trimmed and joined with ", "; none when no name is left.
std::optional<QString> genreOf(const nlohmann::ordered_json &film);

/// The release date of a film's "release_dates" object for a country: of the country's first entry, the
/// theatrical date before the limited, digital, physical, television and premiere ones, the earliest of a type.
std::optional<QDate> releaseDateFor(const nlohmann::ordered_json &releaseDates, const QString &country);

/// The viewer's country for a locale: its own two-letter region when it names one ("pt-BR"), else the usual
/// country of its language; "DE" for a language without one.
QString countryForLocale(const QString &locale);

/// The first 20 cast members of a credits answer, portraits from `imageServer`.
QList<Person> castOf(const nlohmann::ordered_json &credits, const QString &imageServer);

/// An actor's films, newest first; those without a year last.
QList<PersonMovieCredit> movieCreditsOf(const nlohmann::ordered_json &credits);

/// The keys of the best five videos on the video site: trailers before teasers, the viewer's language
/// (`languageCode`) before English, official ones first.
QStringList trailerKeysOf(const nlohmann::ordered_json &videos, const QString &languageCode);

/// The part of a collection that follows the film `filmId`, released on `filmDate` ("YYYY-MM-DD", empty when
/// unknown): the part after the film itself, or the first released after it when the film is not listed.
std::optional<CollectionPart> nextPartOf(const nlohmann::ordered_json &collection, qint64 filmId,
                                         const QString &filmDate);

/// The "poster_path" of the search result whose titles fit `title` best, when it fits by at least 0.62.
std::optional<QString> posterPathOf(const nlohmann::ordered_json &results, const QString &title);

} // namespace tolvek
