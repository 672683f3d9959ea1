/*
 * Talks to the film database over HTTP and hands the answers to the readers in "tmdb_answers.h".
 * The public methods only start a coroutine of the unnamed namespace with the shared state; API
 * requests go through `tmdbGetJson`, which adds the key, waits out rate limits and parses off the
 * interface thread. Failures leave it as `TmdbFehler`. The trailer, next-part and `posterFor...`
 * lookups turn them into an empty result, the others pass them on to the caller. A second HTTP
 * client, without the API key, asks whether a video can be embedded.
 */
#include "core/metadata/tmdb_client.h"

#include "core/config/locale_controller.h"
#include "core/metadata/title_normalization.h"
#include "core/metadata/tmdb_answers.h"
#include "core/metadata/tmdb_fehler.h"
#include "core/net/http_client.h"
#include "core/net/query_values.h"
#include "core/utils/json_values.h"
#include "core/utils/lenient_text.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

namespace tolvek {

// Shared by the client and its running requests: each coroutine holds its own `shared_ptr`, so a
// request may go on after the client is destroyed.
struct TmdbClient::Zustand
{
    QString key;
    TmdbConfig config;
    // Not owned; it has to outlive the requests that may still wait on it.
    Scheduler *scheduler;
    HttpClient api;
    HttpClient oembed;
};

namespace {

using Json = nlohmann::ordered_json;
using TmdbZustand = std::shared_ptr<TmdbClient::Zustand>;
using TmdbParams = QList<QPair<QString, QString>>;

// Counts the first attempt too, so there are at most three waits.
constexpr int kTmdbMaxAttempts = 4;
constexpr qint64 kTmdbFirstBackoffMs = 1000;
const QString kTmdbPosterSize = QStringLiteral("/t/p/w342");

// Decides how the key travels: with this prefix as an "Authorization" header, which the
// constructor sets, otherwise as the "api_key" value that `tmdbGetJson` adds. Both places must use
// this same test, or the key would be sent twice or not at all.
bool tmdbIsBearerKey(const QString &key)
{
    return key.startsWith(QLatin1String("eyJ"));
}

// Runs off the interface thread. No body reads as an empty object, and so does JSON that is no object; a body that
// is no JSON at all, or was cut off, is a failure.
std::optional<Json> parseTmdbAnswer(const QByteArray &body)
{
    if (body.isEmpty())
        return Json::object();
    // A failed parse is reported by a discarded value, not by an exception, so it has to be
    // checked before the value is used.
    Json answer = parsedLeniently<Json>(body);
    if (answer.is_discarded())
        return std::nullopt;
    return answer.is_object() ? std::move(answer) : Json::object();
}

// The wait a 429 answer asks for: its "retry-after" header when that names whole seconds, at least one.
std::optional<qint64> tmdbRetryAfterMs(const HttpAntwort &antwort)
{
    bool ok = false;
    // "2" gives 2000 ms. The header may also hold a date, which is no number and gives none, as
    // does "0"; the caller then takes its own waiting time.
    const qint64 seconds = antwort.header("retry-after").trimmed().toLongLong(&ok);
    return ok && seconds >= 1 ? std::optional<qint64>(seconds * 1000) : std::nullopt;
}

QString tmdbLanguageParam()
{
    return LocaleController::instance().tmdbLanguage();
}

// One API request. Only 429 is tried again, at most four attempts in all, after the server's "retry-after" or else
// 1, 2 and 4 seconds; every other failure, and the fourth 429, throws.
QCoro::Task<Json> tmdbGetJson(TmdbZustand z, QString path, TmdbParams params, qint64 maxBytes)
{
    HttpRequest request;
    request.path = std::move(path);
    if (!tmdbIsBearerKey(z->key))
        addQueryValue(request.query, QStringLiteral("api_key"), z->key);
    for (const auto &[name, value] : params)
        addQueryValue(request.query, name, value);
    request.maxBodyBytes = maxBytes;
    const QString host = QUrl(z->config.apiBase).host();
    qint64 backoffMs = kTmdbFirstBackoffMs;
    // The loop has no end condition of its own; it is left by the answer or by a throw, at the
    // latest at attempt `kTmdbMaxAttempts`.
    for (int attempt = 1;; ++attempt) {
        // The request is not moved from, since a later attempt sends it again.
        const HttpAntwort antwort = co_await z->api.senden(request);
        if (antwort.ok()) {
            // Large answers would stall the interface if they were parsed on its thread. The
            // coroutine resumes with the finished value.
            std::optional<Json> answer = co_await QtConcurrent::run(parseTmdbAnswer, antwort.body);
            if (!answer)
                throw TmdbFehler(TmdbFehlerArt::keinJson, antwort.status, host);
            co_return std::move(*answer);
        }
        // The kind of failure counts as well as the number: only a failure by status is a
        // candidate for another attempt, so a broken connection throws at once.
        if (antwort.fehler->art != HttpFehlerArt::status || antwort.status != 429 || attempt == kTmdbMaxAttempts)
            throw TmdbFehler::aus(*antwort.fehler, host);
        const qint64 waitMs = tmdbRetryAfterMs(antwort).value_or(backoffMs);
        // Doubles even when the server named the wait. After a first 429 asking for 5 seconds, a
        // second one without the header is waited out with 2 seconds, not 1.
        backoffMs *= 2;
        co_await SchedulerPause{*z->scheduler, waitMs};
    }
}

// The "results" of a search, searched once more without the year when the year finds nothing.
QCoro::Task<Json> tmdbSearch(TmdbZustand z, TmdbArt art, QString title, std::optional<int> year)
{
    const bool film = art == TmdbArt::film;
    const QString path = film ? QStringLiteral("/search/movie") : QStringLiteral("/search/tv");
    TmdbParams params = {{QStringLiteral("query"), title},
                         {QStringLiteral("language"), tmdbLanguageParam()},
                         {QStringLiteral("include_adult"), QStringLiteral("false")}};
    // The parameters without the year are kept for the second search. Films and series name the
    // year parameter differently.
    TmdbParams withYear = params;
    if (year)
        withYear.append(
            qMakePair(film ? QStringLiteral("year") : QStringLiteral("first_air_date_year"), QString::number(*year)));
    Json answer = co_await tmdbGetJson(z, path, withYear, TmdbClient::kMaxAnswerBytes);
    auto results = answer.find("results");
    // Covers a year that differs from the database's, which would otherwise hide the right title.
    // The year is not lost: `bestMatchId` still gives its bonus to results that match it or are
    // one off.
    if (year && (results == answer.end() || !results->is_array() || results->empty())) {
        answer = co_await tmdbGetJson(z, path, params, TmdbClient::kMaxAnswerBytes);
        // The assignment replaced the value the old iterator pointed into, so the list must be
        // looked up anew.
        results = answer.find("results");
    }
    co_return results != answer.end() && results->is_array() ? std::move(*results) : Json::array();
}

// The year serves twice, first to narrow the search and then to score what it found. None means
// that no result was similar enough; a failed request throws.
QCoro::Task<std::optional<qint64>> tmdbFindId(TmdbZustand z, TmdbArt art, QString title, std::optional<int> year)
{
    const Json results = co_await tmdbSearch(z, art, title, year);
    co_return bestMatchId(results, art, title, year);
}

QCoro::Task<std::optional<int>> tmdbMovieFsk(TmdbZustand z, qint64 movieId)
{
    const Json answer = co_await tmdbGetJson(z, QStringLiteral("/movie/%1/release_dates").arg(movieId), TmdbParams(),
                                             TmdbClient::kMaxAnswerBytes);
    co_return fskOfReleaseDates(answer);
}

QCoro::Task<std::optional<int>> tmdbTvFsk(TmdbZustand z, qint64 tvId)
{
    const Json answer = co_await tmdbGetJson(z, QStringLiteral("/tv/%1/content_ratings").arg(tvId), TmdbParams(),
                                             TmdbClient::kMaxAnswerBytes);
    co_return fskOfContentRatings(answer);
}

QCoro::Task<MovieSammelInfo> tmdbSammelInfo(TmdbZustand z, qint64 movieId)
{
    // "append_to_response" has the service put the release dates into the film's own answer, so
    // one request yields date, rating and genres.
    const TmdbParams params = {{QStringLiteral("language"), tmdbLanguageParam()},
                               {QStringLiteral("append_to_response"), QStringLiteral("release_dates")}};
    const Json film =
        co_await tmdbGetJson(z, QStringLiteral("/movie/%1").arg(movieId), params, TmdbClient::kMaxAnswerBytes);
    const auto appended = film.find("release_dates");
    // Without usable release dates the readers get an empty object: date and rating are then none,
    // while the genres are still delivered.
    const Json releaseDates = appended != film.end() && appended->is_object() ? *appended : Json::object();
    // The date is the one for the viewer's country, the rating is the German one whatever the
    // locale.
    co_return MovieSammelInfo{releaseDateFor(releaseDates, TmdbClient::landDesZuschauers()),
                              fskOfReleaseDates(releaseDates), genreOf(film)};
}

QCoro::Task<QList<Person>> tmdbCast(TmdbZustand z, QString path)
{
    // The language affects the texts of the answer, such as the names of the roles.
    const TmdbParams params = {{QStringLiteral("language"), tmdbLanguageParam()}};
    const Json credits = co_await tmdbGetJson(z, path, params, TmdbClient::kMaxCreditsBytes);
    co_return castOf(credits, z->config.bildServer);
}

QCoro::Task<QList<PersonMovieCredit>> tmdbPersonCredits(TmdbZustand z, qint64 personId)
{
    const TmdbParams params = {{QStringLiteral("language"), tmdbLanguageParam()}};
    const Json credits = co_await tmdbGetJson(z, QStringLiteral("/person/%1/movie_credits").arg(personId), params,
                                              TmdbClient::kMaxCreditsBytes);
    co_return movieCreditsOf(credits);
}

QCoro::Task<QStringList> tmdbTrailerKeys(TmdbZustand z, QString path)
{
    // Both languages are read before the request is sent, so a switch of language meanwhile cannot
    // make the ranking differ from what was asked for.
    const LocaleController &locale = LocaleController::instance();
    const QString language = locale.effective();
    const TmdbParams params = {{QStringLiteral("language"), locale.tmdbLanguage()},
                               {QStringLiteral("include_video_language"), locale.tmdbVideoLanguages()}};
    try {
        const Json videos = co_await tmdbGetJson(z, path, params, TmdbClient::kMaxAnswerBytes);
        co_return trailerKeysOf(videos, language);
    } catch (...) {
        co_return QStringList();
    }
}

QCoro::Task<std::optional<QString>> tmdbEmbeddable(TmdbZustand z, QStringList keys)
{
    // Asks one key after another and stops at the first success, so the order of `keys` is the
    // order of preference. With three keys answered by 401, 200 and 200 the second is returned and
    // the third is never asked about.
    for (const QString &key : keys) {
        HttpRequest request;
        addQueryValue(request.query, QStringLiteral("url"), z->config.watchPage + key);
        addQueryValue(request.query, QStringLiteral("format"), QStringLiteral("json"));
        request.maxBodyBytes = TmdbClient::kMaxOembedBytes;
        const HttpAntwort antwort = co_await z->oembed.senden(std::move(request));
        // Any other outcome, a timeout included, only rules out this key; nothing is thrown for
        // it. An empty list gives none without a request.
        if (antwort.ok() && antwort.status == 200)
            co_return key;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<CollectionPart>> tmdbNextPart(TmdbZustand z, qint64 movieId)
{
    try {
        const TmdbParams language = {{QStringLiteral("language"), tmdbLanguageParam()}};
        const Json film =
            co_await tmdbGetJson(z, QStringLiteral("/movie/%1").arg(movieId), language, TmdbClient::kMaxAnswerBytes);
        // A film outside any collection has null or nothing here and needs no second request.
        const auto collection = film.find("belongs_to_collection");
        if (collection == film.end() || !collection->is_object())
            co_return std::nullopt;
        const auto id = collection->find("id");
        const std::optional<qint64> collectionId = id != collection->end() ? jsonInteger(*id) : std::nullopt;
        if (!collectionId)
            co_return std::nullopt;
        // Handed on so that `nextPartOf` can place the film even when the collection does not list
        // it.
        const QString filmDate = jsonText(film, "release_date");
        const Json parts = co_await tmdbGetJson(z, QStringLiteral("/collection/%1").arg(*collectionId), language,
                                                TmdbClient::kMaxAnswerBytes);
        co_return nextPartOf(parts, movieId, filmDate);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Throws when the request fails, so a caller can tell that from a search without a fitting poster.
QCoro::Task<std::optional<QString>> tmdbPosterSearch(TmdbZustand z, TmdbArt art, QString title, std::optional<int> year)
{
    const Json results = co_await tmdbSearch(z, art, title, year);
    const std::optional<QString> path = posterPathOf(results, title);
    co_return path ? std::optional<QString>(z->config.bildServer + kTmdbPosterSize + *path) : std::nullopt;
}

// For callers to whom a failed search and a missing poster are the same.
QCoro::Task<std::optional<QString>> tmdbPosterOrNone(TmdbZustand z, TmdbArt art, QString title, std::optional<int> year)
{
    try {
        co_return co_await tmdbPosterSearch(z, art, title, year);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

TmdbClient::TmdbClient(QString apiKey, TmdbConfig config, Scheduler *scheduler)
{
    QList<HttpHeader> headers;
    if (tmdbIsBearerKey(apiKey))
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + apiKey.toUtf8()});
    // Both clients are built, and the header before them, while `config` and `apiKey` are still
    // whole; the state below moves them away.
    HttpClient api({config.apiBase, kConnectTimeoutMs, kReceiveTimeoutMs, headers});
    // Gets no headers, so the API key does not go to the video service.
    HttpClient oembed({config.oembed, kOembedTimeoutMs, kOembedTimeoutMs, {}});
    // Without a scheduler of the caller's, the system's one times the waits between attempts.
    m_zustand = std::make_shared<Zustand>(Zustand{std::move(apiKey), std::move(config),
                                                  scheduler ? scheduler : &Scheduler::system(), std::move(api),
                                                  std::move(oembed)});
}

QString TmdbClient::normalizeTitle(const QString &text)
{
    // The namespace is needed: unqualified, the name would find this method itself and recurse
    // without end.
    return tolvek::normalizeTitle(text);
}

QCoro::Task<std::optional<qint64>> TmdbClient::findMovieId(QString title, std::optional<int> year) const
{
    // Not a coroutine itself: it passes a copy of the state pointer on, so the returned task does
    // not depend on `this`.
    return tmdbFindId(m_zustand, TmdbArt::film, std::move(title), year);
}

QCoro::Task<std::optional<qint64>> TmdbClient::findTvId(QString title, std::optional<int> year) const
{
    return tmdbFindId(m_zustand, TmdbArt::serie, std::move(title), year);
}

QCoro::Task<std::optional<int>> TmdbClient::getMovieFskDE(qint64 movieId) const
{
    return tmdbMovieFsk(m_zustand, movieId);
}

QCoro::Task<std::optional<int>> TmdbClient::getTvFskDE(qint64 tvId) const
{
    return tmdbTvFsk(m_zustand, tvId);
}

QCoro::Task<MovieSammelInfo> TmdbClient::getMovieSammelInfo(qint64 movieId) const
{
    return tmdbSammelInfo(m_zustand, movieId);
}

std::optional<QDate> TmdbClient::datumFuerLand(const nlohmann::ordered_json &releaseDates, const QString &country)
{
    return releaseDateFor(releaseDates, country);
}

QString TmdbClient::landDesZuschauers()
{
    // Reads the locale at each call, so a changed language takes effect with the next request.
    return countryForLocale(LocaleController::instance().effective());
}

QCoro::Task<QList<Person>> TmdbClient::getMovieCast(qint64 movieId) const
{
    return tmdbCast(m_zustand, QStringLiteral("/movie/%1/credits").arg(movieId));
}

QCoro::Task<QList<Person>> TmdbClient::getTvCast(qint64 tvId) const
{
    return tmdbCast(m_zustand, QStringLiteral("/tv/%1/credits").arg(tvId));
}

QCoro::Task<QList<PersonMovieCredit>> TmdbClient::getPersonMovieCredits(qint64 personId) const
{
    return tmdbPersonCredits(m_zustand, personId);
}

QCoro::Task<QStringList> TmdbClient::movieTrailerKeys(qint64 movieId) const
{
    // A failed request gives an empty list, just like a film without trailers. The keys come best
    // first, the order `firstEmbeddable` expects.
    return tmdbTrailerKeys(m_zustand, QStringLiteral("/movie/%1/videos").arg(movieId));
}

QCoro::Task<QStringList> TmdbClient::tvTrailerKeys(qint64 tvId) const
{
    return tmdbTrailerKeys(m_zustand, QStringLiteral("/tv/%1/videos").arg(tvId));
}

QCoro::Task<std::optional<QString>> TmdbClient::firstEmbeddable(QStringList keys) const
{
    return tmdbEmbeddable(m_zustand, std::move(keys));
}

QCoro::Task<std::optional<CollectionPart>> TmdbClient::nextCollectionPart(qint64 movieId) const
{
    return tmdbNextPart(m_zustand, movieId);
}

QCoro::Task<std::optional<QString>> TmdbClient::posterForMovie(QString title, std::optional<int> year) const
{
    return tmdbPosterOrNone(m_zustand, TmdbArt::film, std::move(title), year);
}

QCoro::Task<std::optional<QString>> TmdbClient::posterForTv(QString title, std::optional<int> year) const
{
    return tmdbPosterOrNone(m_zustand, TmdbArt::serie, std::move(title), year);
}

QCoro::Task<std::optional<QString>> TmdbClient::poster(TmdbArt art, QString title, std::optional<int> year) const
{
    // Unlike `posterForMovie` and `posterForTv`, lets a failure through to the caller.
    return tmdbPosterSearch(m_zustand, art, std::move(title), year);
}

} // namespace tolvek
