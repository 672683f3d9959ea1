#pragma once

#include "core/metadata/tmdb_config.h"
#include "core/metadata/tmdb_records.h"
#include "core/models/person.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

namespace tolvek {

class Scheduler;

/// The application's client of the public film-metadata service (version 3 of its API): finds a provider's film
/// or series there by title and year and reads what the provider does not deliver reliably (age ratings, release
/// dates, genres, cast, an actor's films, trailers, the next part of a collection, posters). Made per use with the
/// user's key; it keeps no cache. A key that begins with "eyJ" travels as a bearer token, any other as "api_key".
///
/// Operations that answer a `Task` of a value throw `TmdbFehler` when a request fails, so that "not found" and
/// "failed" stay apart; the optional extras (trailers, embeddability, next part, posters) answer none or an empty
/// list instead. A client may be dropped while its requests run: they finish on their own. Copies share one
/// connection setup.
class TmdbClient
{
public:
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kReceiveTimeoutMs = 15000;
    static constexpr int kOembedTimeoutMs = 5000;
    /// Answers of the API: search pages, films with their release dates, videos and collections.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    /// Credits are the longest answers: a whole career, or the cast and crew of a big production.
    static constexpr qint64 kMaxCreditsBytes = 4 * 1024 * 1024;
    static constexpr qint64 kMaxOembedBytes = 64 * 1024;

    /// Waits between retries of a 429 answer run on `scheduler` (the event loop's timers by default).
    explicit TmdbClient(QString apiKey, TmdbConfig config = TmdbConfig::current(), Scheduler *scheduler = nullptr);

    /// The one title key of the application (see `normalizeTitle` of title_normalization.h).
    static QString normalizeTitle(const QString &text);

    /// The service's id of the best-matching film, searched once more without the year when the year finds nothing.
    QCoro::Task<std::optional<qint64>> findMovieId(QString title, std::optional<int> year = std::nullopt) const;
    QCoro::Task<std::optional<qint64>> findTvId(QString title, std::optional<int> year = std::nullopt) const;

    /// The German age rating (0, 6, 12, 16 or 18).
    QCoro::Task<std::optional<int>> getMovieFskDE(qint64 movieId) const;
    QCoro::Task<std::optional<int>> getTvFskDE(qint64 tvId) const;

    /// Release date for the viewer's country, German age rating and genres, with one request.
    QCoro::Task<MovieSammelInfo> getMovieSammelInfo(qint64 movieId) const;

    /// See `releaseDateFor` of tmdb_answers.h.
    static std::optional<QDate> datumFuerLand(const nlohmann::ordered_json &releaseDates, const QString &country);
    /// The two-letter country of the language in force.
    static QString landDesZuschauers();

    /// At most 20 cast members.
    QCoro::Task<QList<Person>> getMovieCast(qint64 movieId) const;
    QCoro::Task<QList<Person>> getTvCast(qint64 tvId) const;
    /// Newest first.
    QCoro::Task<QList<PersonMovieCredit>> getPersonMovieCredits(qint64 personId) const;

    /// Up to 5 video keys, best first; empty on any failure.
    QCoro::Task<QStringList> movieTrailerKeys(qint64 movieId) const;
    QCoro::Task<QStringList> tvTrailerKeys(qint64 tvId) const;
    /// The first of `keys` that the video site lets others embed, asked with a client of its own (5-s time-outs).
    QCoro::Task<std::optional<QString>> firstEmbeddable(QStringList keys) const;

    /// The part of the film's collection that comes after it; none also on any failure.
    QCoro::Task<std::optional<CollectionPart>> nextCollectionPart(qint64 movieId) const;

    /// Poster address of the best-fitting search result; none when nothing fits and on any failure.
    QCoro::Task<std::optional<QString>> posterForMovie(QString title, std::optional<int> year = std::nullopt) const;
    QCoro::Task<std::optional<QString>> posterForTv(QString title, std::optional<int> year = std::nullopt) const;
    /// The same search, but a failed request throws `TmdbFehler` instead of answering none.
    QCoro::Task<std::optional<QString>> poster(TmdbArt art, QString title, std::optional<int> year) const;

    struct Zustand;

private:
    std::shared_ptr<Zustand> m_zustand;
};

} // namespace tolvek
