/*
 * Tests the TMDb client against local HTTP servers and a scheduler whose time moves only when
 * told, so request paths, retries and failures can be checked without the real service. The
 * fixture starts the servers, switches the process-wide language to "de" and hands out clients
 * that share its scheduler. A test installs its answers first, then runs a client call, then
 * compares the result and the requests the server recorded. Calls expected to return are run with
 * `QCoro::waitFor`. Those that may throw or pause go through `tmdbFailureOf` or
 * `runThroughPauses`, which both rely on `tmdbRecord`.
 */
#include "core/config/locale_controller.h"
#include "core/metadata/tmdb_client.h"
#include "core/metadata/tmdb_fehler.h"
#include "core/net/http_client.h"
#include "support/fake_scheduler.h"
#include "support/fake_tmdb.h"
#include "support/fixtures.h"

#include <QImage>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

using namespace tolvek;
using test::FakeScheduler;
using test::FakeTmdb;
using test::HttpTestServer;

namespace {

// Given explicitly where a test builds a whole reply with its own header list.
const QByteArray kTmdbJsonType = "application/json;charset=utf-8";

// Splits the query first and decodes afterwards, so an encoded "&" inside a value does not cut it
// in two. Tests compare the whole map, so a parameter too many fails as surely as a missing one. A
// name sent twice would show up once, with its later value.
QMap<QString, QString> queryOf(const HttpTestServer::Request &request)
{
    QMap<QString, QString> items;
    for (const auto &[name, value] : QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded))
        items.insert(name, value);
    return items;
}

// How a request ended, recorded by `tmdbRecord` for a test that moves fake time on while it runs.
template <class T> struct TmdbOutcome
{
    // Set last on both ways out, so whoever sees it true may read the other two fields.
    bool done = false;
    // Where `T` is itself an optional, as for `findMovieId`, an inner `std::nullopt` means
    // "answered, no match", while an empty outer one means the task did not return.
    std::optional<T> value;
    std::optional<TmdbFehler> failure;
};

// Both parameters are taken by value, so the coroutine frame owns them across every suspension and
// the outcome lives as long as either side needs it. Only `TmdbFehler` is caught: any other
// exception skips the last line, leaves `done` false and shows up as a timeout in the waiting
// test.
template <class T> QCoro::Task<> tmdbRecord(QCoro::Task<T> task, std::shared_ptr<TmdbOutcome<T>> outcome)
{
    try {
        outcome->value = co_await std::move(task);
    } catch (const TmdbFehler &fehler) {
        outcome->failure = fehler;
    }
    outcome->done = true;
}

// The failure a task ends with, or none when it answered. (QCoro's waitFor never returns from a task that throws.)
template <class T> std::optional<TmdbFehler> tmdbFailureOf(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<TmdbOutcome<T>>();
    // Fake time is not moved on here. A task that asks for a pause would run into the time limit
    // below; such tasks belong in `runThroughPauses`.
    const QCoro::Task<> recording = tmdbRecord(std::move(task), outcome);
    // Keeps the event loop running, which the network replies need, for at most 30 real seconds. A
    // timeout also returns no failure, so it is reported here to tell it from a task that
    // answered.
    if (!QTest::qWaitFor([&] { return outcome->done; }, 30000))
        ADD_FAILURE() << "the request did not end";
    return outcome->failure;
}

// GoogleTest builds a new fixture for each test, so servers, recorded requests and fake time start
// afresh. The language does not, as it sits in a singleton, and therefore has to be put back.
class TmdbClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmdb.start());
        // Must be read before the next line overwrites it.
        m_language = LocaleController::instance().choice();
        // The "de-DE" expected in the queries below rests on this choice and not on the machine's
        // own language.
        LocaleController::instance().setChoice(QStringLiteral("de"));
    }
    void TearDown() override { LocaleController::instance().setChoice(m_language); }

    // A key other than `tmdb.key()` gives a client that the fake service turns away with 401.
    TmdbClient client(const QString &key) { return TmdbClient(key, tmdb.config(), &scheduler); }

    // Lets `task` run to its end, moving the fake time on by every pause it asks for; answers those pauses.
    template <class T> QList<qint64> runThroughPauses(QCoro::Task<T> task, std::shared_ptr<TmdbOutcome<T>> outcome)
    {
        const QCoro::Task<> recording = tmdbRecord(std::move(task), outcome);
        QList<qint64> pauses;
        for (;;) {
            // Wakes on either event: the task has ended, or it has put a pause into the scheduler.
            // Checking only for the end would hang, since nobody else moves the fake time on.
            if (!QTest::qWaitFor([&] { return outcome->done || scheduler.pendingCount() > 0; }, 30000)) {
                ADD_FAILURE() << "the request neither ended nor paused";
                break;
            }
            // Has to come before `nextDueMs` is read: once the task has ended nothing need be
            // pending, and the optional dereferenced below could be empty.
            if (outcome->done)
                break;
            // The due time is absolute, so the current time is taken off. With the clock at 7000
            // and the next entry due at 14000 the pause is 7000.
            const qint64 pause = *scheduler.nextDueMs() - scheduler.clock.monotonicMs();
            pauses.append(pause);
            // Moves exactly to the due time, which lets the task go on with its next request.
            // Pauses of 1, 2 and 4 seconds thus cost hardly any real time.
            scheduler.advanceMs(pause);
        }
        return pauses;
    }

    FakeTmdb tmdb;
    FakeScheduler scheduler;

private:
    QString m_language;
};

} // namespace

// Runs the same search once per kind of key. The raw target is checked besides the decoded query,
// because decoding would hide how the characters were sent.
TEST_F(TmdbClientTest, APlainKeyTravelsOnlyInTheQueryABearerKeyOnlyInTheHeaderAndTheTitleArrivesIntact)
{
    // Holds the characters that would break a badly encoded query: "&" ends a parameter, "#"
    // starts the fragment, "=" and "?" are separators, and "ö" and "ß" take two bytes each in
    // UTF-8.
    const QString title = QStringLiteral("Fast & Furious + 2=1 #Größe?");
    for (const QString &key : {QStringLiteral("0123456789abcdef"), QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.sig")}) {
        const bool bearer = key.startsWith(QLatin1String("eyJ"));
        // The fixture's own service expects a different key, so each round starts one that knows
        // the key under test.
        FakeTmdb keyed(key);
        ASSERT_TRUE(keyed.start());
        keyed.answer("/search/movie", R"({"results":[{"id":11,"title":"Fast & Furious + 2=1 #Größe?"}]})");
        TmdbClient c(key, keyed.config(), &scheduler);
        EXPECT_EQ(QCoro::waitFor(c.findMovieId(title, 2009)), 11) << key.toStdString();

        ASSERT_EQ(keyed.apiRequests().size(), 1);
        const HttpTestServer::Request &request = keyed.apiRequests().first();
        QMap<QString, QString> expected = {
            {"query", title}, {"language", "de-DE"}, {"include_adult", "false"}, {"year", "2009"}};
        if (!bearer)
            expected.insert(QStringLiteral("api_key"), key);
        EXPECT_EQ(queryOf(request), expected) << request.target.toStdString();
        // A header that was not sent reads as an empty array, so one comparison covers both kinds
        // of key.
        EXPECT_EQ(request.headers.value("authorization"), bearer ? "Bearer " + key.toUtf8() : QByteArray());
        EXPECT_EQ(request.target.contains(key.toUtf8()), !bearer);
        // A "+" left as it is would reach the service as a blank.
        EXPECT_FALSE(request.target.contains('+')) << request.target.toStdString();
    }
}

TEST_F(TmdbClientTest, Only429IsRetriedAfterItsRetryAfterOrAfterOneTwoAndFourSeconds)
{
    // Nine failures are more than the client puts up with: after three pauses and four requests
    // the 429 itself is the result. "0" and "abc" are no usable waiting times and fall back to the
    // 1, 2, 4 second steps. The 500 row carries a Retry-After to show that it is ignored for other
    // statuses.
    const struct
    {
        int status;
        const char *retryAfter; ///< nullptr: no header
        int failures;           ///< answers with `status` before the film is found
        QList<qint64> pauses;
        std::optional<int> failedWith;
    } cases[] = {
        {429, "7", 1, {7000}, std::nullopt},
        {429, "7", 9, {7000, 7000, 7000}, 429},
        {429, "0", 9, {1000, 2000, 4000}, 429},
        {429, "abc", 9, {1000, 2000, 4000}, 429},
        {429, nullptr, 9, {1000, 2000, 4000}, 429},
        {429, nullptr, 2, {1000, 2000}, std::nullopt},
        {500, "7", 1, {}, 500},
        {503, nullptr, 1, {}, 503},
    };
    const TmdbClient c = client(tmdb.key());
    for (const auto &c_ : cases) {
        tmdb.api.clearRequests();
        // The handler below captures this counter and the table row by reference, so every round
        // installs a new handler along with a new counter.
        int answered = 0;
        tmdb.answer("/search/movie", [&](const HttpTestServer::Request &) {
            // With `failures` at 2, requests one and two get the error and the third gets the
            // film.
            if (answered++ < c_.failures) {
                HttpTestServer::Reply reply{c_.status, R"({"status_code":25})"};
                if (c_.retryAfter)
                    reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray(c_.retryAfter)));
                return reply;
            }
            return HttpTestServer::Reply{200, R"({"results":[{"id":3,"title":"Heat"}]})"};
        });
        const std::string label = std::to_string(c_.status) + " " + (c_.retryAfter ? c_.retryAfter : "-") + " x" +
                                  std::to_string(c_.failures);
        auto outcome = std::make_shared<TmdbOutcome<std::optional<qint64>>>();
        EXPECT_EQ(runThroughPauses(c.findMovieId(QStringLiteral("Heat")), outcome), c_.pauses) << label;
        // One request to begin with and one more after each pause: three pauses make four
        // requests, none makes one.
        EXPECT_EQ(tmdb.apiRequests().size(), c_.pauses.size() + 1) << label;
        const std::optional<TmdbFehler> &failure = outcome->failure;
        // A task ends with either a value or a failure, never both and never neither.
        EXPECT_EQ(outcome->value.has_value(), !failure) << label;
        EXPECT_EQ(failure ? std::optional<int>(failure->status()) : std::nullopt, c_.failedWith) << label;
        if (failure) {
            EXPECT_EQ(failure->art(), TmdbFehlerArt::status) << label;
        }
    }
}

TEST_F(TmdbClientTest, AFailedRequestReachesTheCallerAsAFailureOfItsKindNamingTheHostButNeverTheKey)
{
    // Well-formed JSON, so only its size can make it fail: the padding alone fills the limit and
    // the text around it adds 23 bytes.
    QByteArray tooLarge = R"({"results":[],"pad":")" + QByteArray(TmdbClient::kMaxAnswerBytes, 'x') + R"("})";
    // The searched title selects the reply; titles without a branch, such as "boom", get the 500.
    // The row with the wrong key expects 401 all the same, since the fake service rejects the key
    // before this handler counts.
    tmdb.answer("/search/movie", [&](const HttpTestServer::Request &request) {
        const QString query = queryOf(request).value(QStringLiteral("query"));
        if (query == QLatin1String("html"))
            return HttpTestServer::Reply{200, "<html>Wartung</html>", {{"Content-Type", "text/html"}}};
        if (query == QLatin1String("cut"))
            return HttpTestServer::Reply{.status = 200,
                                         .body = R"({"results":[{"id":1,"title":"cut"}],"pad":")" +
                                                 QByteArray(4000, 'x') + R"("})",
                                         .closeAfterBytes = 2000};
        if (query == QLatin1String("large"))
            return HttpTestServer::Reply{200, tooLarge};
        return HttpTestServer::Reply{500, R"({"status_code":11})"};
    });
    TmdbConfig closed = tmdb.config();
    // Nothing listens on this port, so the request fails while connecting and has no HTTP status.
    closed.apiBase = QStringLiteral("http://127.0.0.1:%1/3").arg(HttpTestServer::closedPort());
    const QString host = QUrl(tmdb.api.baseUrl()).host();
    const struct
    {
        QString key;
        TmdbConfig config;
        const char *title;
        QList<TmdbFehlerArt> arten; ///< a cut reply fails either way, as Qt notices the cut
        // 0 where the failure carries no status, which includes the answer that was too large
        // although the server sent 200.
        int status;
        QString host;
    } cases[] = {
        {QStringLiteral("falscher-schluessel"), tmdb.config(), "any", {TmdbFehlerArt::status}, 401, host},
        {tmdb.key(), tmdb.config(), "boom", {TmdbFehlerArt::status}, 500, host},
        {tmdb.key(), tmdb.config(), "html", {TmdbFehlerArt::keinJson}, 200, host},
        {tmdb.key(), tmdb.config(), "cut", {TmdbFehlerArt::keinJson, TmdbFehlerArt::verbindung}, 200, host},
        {tmdb.key(), tmdb.config(), "large", {TmdbFehlerArt::zuGross}, 0, host},
        {tmdb.key(), closed, "any", {TmdbFehlerArt::verbindung}, 0, QStringLiteral("127.0.0.1")},
    };
    for (const auto &c : cases) {
        const TmdbClient tc(c.key, c.config, &scheduler);
        // `waitFor` cannot be used here, as every row ends in an exception.
        const std::optional<TmdbFehler> failure = tmdbFailureOf(tc.findMovieId(QString::fromUtf8(c.title)));
        ASSERT_TRUE(failure) << c.title;
        EXPECT_TRUE(c.arten.contains(failure->art())) << c.title << ": " << failure->what();
        // How far Qt got before noticing the cut decides the status, so the 200 in that row is not
        // compared. The `string_view` makes this a comparison of text rather than of pointers.
        if (c.title != std::string_view("cut")) {
            EXPECT_EQ(failure->status(), c.status) << c.title;
        }
        EXPECT_EQ(failure->host(), c.host) << c.title;
        const QString text = QString::fromUtf8(failure->what());
        EXPECT_TRUE(text.contains(c.host)) << text.toStdString();
        // The message may end up in logs or on screen, so beyond the host it must give away
        // neither the key nor the parameter name nor the path.
        EXPECT_FALSE(text.contains(c.key) || text.contains(QLatin1String("api_key")) ||
                     text.contains(QLatin1String("/search")))
            << text.toStdString();
    }
}

TEST_F(TmdbClientTest, AnAnswerWithoutHitsIsNoFailureAndOneThatIsNoObjectReadsAsEmpty)
{
    const TmdbClient c = client(tmdb.key());
    // Unlike the HTML page above, these bodies count as answers. The second one does hold a
    // matching film, but in a bare array rather than under "results", so it is not found.
    for (const QByteArray &body : {QByteArray(R"({"results":[]})"), QByteArray(R"([{"id":1,"title":"Heat"}])"),
                                   QByteArray(R"("Heat")"), QByteArray()}) {
        tmdb.answer("/search/movie", body);
        EXPECT_EQ(QCoro::waitFor(c.findMovieId(QStringLiteral("Heat"))), std::nullopt) << body.toStdString();
    }
}

// An answer with a text that is not UTF-8 is read leniently and keeps every entry around it.
TEST_F(TmdbClientTest, TextsThatAreNotUtf8KeepTheirEntries)
{
    const TmdbClient c = client(tmdb.key());
    // \xFC and \xC9 are single Latin-1 bytes and invalid as UTF-8; each escape ends there because
    // the next letter is no hex digit. The doubled backslash leaves a JSON escape for a lone low
    // surrogate.
    tmdb.answer("/movie/5/credits", "{\"cast\":[{\"id\":1,\"name\":\"Ana M\xFCller\",\"character\":\"\xC9va\"},"
                                    "{\"id\":2,\"name\":\"Bo \\udc00\"},{\"id\":3,\"name\":\"Cy\"}]}");
    const QList<Person> cast = QCoro::waitFor(c.getMovieCast(5));
    ASSERT_EQ(cast.size(), 3);
    // The stray bytes come back as the Latin-1 letters they stand for, whereas the lone surrogate,
    // which is no character, becomes U+FFFD.
    EXPECT_EQ(cast[0].name, QString::fromUtf8("Ana M\u00fcller"));
    EXPECT_EQ(cast[0].character, QString::fromUtf8("\u00c9va"));
    EXPECT_EQ(cast[1].name, QString::fromUtf8("Bo \uFFFD"));
    EXPECT_EQ(cast[2].name, QStringLiteral("Cy"));
}

TEST_F(TmdbClientTest, CreditsMayBeLongerThanAnyOtherAnswer)
{
    QByteArray credits = R"({"cast":[)";
    // Each entry takes roughly 270 bytes, which makes about 2.2 million bytes in all.
    for (int i = 0; i < 8000; ++i)
        credits += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"title":"Film )" +
                   QByteArray::number(i) + R"(","release_date":"2001-01-01","overview":")" + QByteArray(200, 'o') +
                   R"("})";
    credits += "]}";
    // These two checks keep the sample between the limits; if a limit is changed, the test stops
    // here instead of quietly testing something else.
    ASSERT_GT(credits.size(), TmdbClient::kMaxAnswerBytes);
    ASSERT_LT(credits.size(), TmdbClient::kMaxCreditsBytes);
    tmdb.answer("/person/31/movie_credits", credits);
    tmdb.answer("/movie/31/videos", credits);
    const TmdbClient c = client(tmdb.key());
    EXPECT_EQ(QCoro::waitFor(c.getPersonMovieCredits(31)).size(), 8000);
    EXPECT_EQ(QCoro::waitFor(c.movieTrailerKeys(31)), QStringList()) << "too large for a list of videos";
}

TEST_F(TmdbClientTest, ASearchWithAYearThatFindsNothingIsRepeatedWithoutTheYear)
{
    const QByteArray ricks = test::fixture(QStringLiteral("tmdb/search_tv_rick_and_morty.json"));
    ASSERT_FALSE(ricks.isEmpty());
    // Finds nothing as long as a year is sent, which forces the second request.
    tmdb.answer("/search/tv", [&](const HttpTestServer::Request &request) {
        const bool withYear = queryOf(request).contains(QStringLiteral("first_air_date_year"));
        return HttpTestServer::Reply{
            200, withYear ? QByteArray(R"({"page":1,"results":[]})") : ricks, {{"Content-Type", kTmdbJsonType}}};
    });
    const TmdbClient c = client(tmdb.key());
    EXPECT_EQ(QCoro::waitFor(c.findTvId(QStringLiteral("Rick and Morty"), 2015)), 60625);
    ASSERT_EQ(tmdb.apiRequests().size(), 2);
    EXPECT_EQ(queryOf(tmdb.apiRequests()[0]).value(QStringLiteral("first_air_date_year")), QStringLiteral("2015"));
    EXPECT_FALSE(queryOf(tmdb.apiRequests()[1]).contains(QStringLiteral("first_air_date_year")));
    EXPECT_EQ(queryOf(tmdb.apiRequests()[1]).value(QStringLiteral("query")), QStringLiteral("Rick and Morty"));

    // The spin-off has no first-air date and never earns the year bonus: its own title wins unless the main
    // series' year lifts the main series (0.8 for the prefix + 0.3) above it.
    EXPECT_EQ(QCoro::waitFor(c.findTvId(QStringLiteral("Rick and Morty: The Anime"), 2024)), 202282);
    // The handler still answers searches with a year empty, so both results come from the repeated
    // request, yet the caller's year goes on counting in the score. 2013 lifts the main series to
    // 0.8 + 0.3 = 1.1; with 2024 it stays at 0.8 and loses.
    EXPECT_EQ(QCoro::waitFor(c.findTvId(QStringLiteral("Rick and Morty: The Anime"), 2013)), 60625);
    EXPECT_EQ(QCoro::waitFor(c.posterForTv(QStringLiteral("Rick & Morty"))),
              tmdb.images.baseUrl() + QStringLiteral("/t/p/w342/cvhNj9eoRBe5SxjCbQTkh05UP5K.jpg"));

    // Cleared so that the count below covers this search alone.
    tmdb.api.clearRequests();
    tmdb.answer("/search/tv", ricks);
    EXPECT_EQ(QCoro::waitFor(c.findTvId(QStringLiteral("Rick and Morty"), 2013)), 60625);
    EXPECT_EQ(tmdb.apiRequests().size(), 1) << "a year that finds something is not dropped";
}

TEST_F(TmdbClientTest, TheCombinedRecordReadsDateRatingAndGenresWithOneRequest)
{
    const QByteArray film550 = test::fixture(QStringLiteral("tmdb/movie_550_details.json"));
    ASSERT_FALSE(film550.isEmpty());
    tmdb.answer("/movie/550", film550);
    const TmdbClient c = client(tmdb.key());
    // The recorded answer yields a genre but neither rating nor date until the release dates are
    // added further down.
    const MovieSammelInfo plain = QCoro::waitFor(c.getMovieSammelInfo(550));
    EXPECT_EQ(plain.genre, QStringLiteral("Drama"));
    EXPECT_EQ(plain.fsk, std::nullopt);
    EXPECT_EQ(plain.datum, std::nullopt);
    ASSERT_EQ(tmdb.apiRequests().size(), 1);
    EXPECT_EQ(queryOf(tmdb.apiRequests()[0]).value(QStringLiteral("append_to_response")),
              QStringLiteral("release_dates"));
    EXPECT_EQ(queryOf(tmdb.apiRequests()[0]).value(QStringLiteral("language")), QStringLiteral("de-DE"));

    QByteArray appended = film550;
    // Inserted before the last closing brace, so the new members, led by a comma, land in the
    // outermost object. This adds a second "genres" member, and the expected "Drama, Thriller"
    // relies on the later one being read.
    appended.insert(appended.lastIndexOf('}'), R"(, "release_dates": {"results": [
        {"iso_3166_1": "US", "release_dates": [{"certification": "R", "type": 3, "release_date": "1999-10-15T00:00:00.000Z"}]},
        {"iso_3166_1": "DE", "release_dates": [
            {"certification": "", "type": 1, "release_date": "1999-09-10T00:00:00.000Z"},
            {"certification": "18", "type": 3, "release_date": "1999-11-11T00:00:00.000Z"}]}]},
        "genres": [{"id": 18, "name": " Drama "}, {"id": 53, "name": "Thriller"}, {"id": 0, "name": " "}])");
    tmdb.answer("/movie/550", appended);
    const MovieSammelInfo full = QCoro::waitFor(c.getMovieSammelInfo(550));
    // Names are trimmed and the blank third one is dropped instead of leaving a trailing comma.
    EXPECT_EQ(full.genre, QStringLiteral("Drama, Thriller"));
    // Rating and date both come from the second German entry. The American "R" is passed over, and
    // so is the earlier German date, whose certification is empty.
    EXPECT_EQ(full.fsk, 18);
    EXPECT_EQ(full.datum, QDate(1999, 11, 11));
}

TEST_F(TmdbClientTest, EachOperationAsksItsOwnPathWithTheLanguageItNeeds)
{
    const QString de = QStringLiteral("de-DE");
    using Params = QMap<QString, QString>;
    const struct
    {
        std::function<void(const TmdbClient &)> call;
        // Recorded paths include the "/3" of the API base, while `tmdb.answer` takes them without
        // it.
        QByteArray path;
        // Without the key, which is added in the loop. The empty maps of the two rating calls
        // assert that no language is sent.
        Params params;
    } cases[] = {
        {[](const TmdbClient &c) { QCoro::waitFor(c.getMovieFskDE(5)); }, "/3/movie/5/release_dates", {}},
        {[](const TmdbClient &c) { QCoro::waitFor(c.getTvFskDE(6)); }, "/3/tv/6/content_ratings", {}},
        {[](const TmdbClient &c) { QCoro::waitFor(c.getMovieCast(5)); }, "/3/movie/5/credits", {{"language", de}}},
        {[](const TmdbClient &c) { QCoro::waitFor(c.getTvCast(6)); }, "/3/tv/6/credits", {{"language", de}}},
        {[](const TmdbClient &c) { QCoro::waitFor(c.getPersonMovieCredits(7)); },
         "/3/person/7/movie_credits",
         {{"language", de}}},
        {[](const TmdbClient &c) { QCoro::waitFor(c.movieTrailerKeys(5)); },
         "/3/movie/5/videos",
         {{"language", de}, {"include_video_language", "de,en,null"}}},
        {[](const TmdbClient &c) { QCoro::waitFor(c.tvTrailerKeys(6)); },
         "/3/tv/6/videos",
         {{"language", de}, {"include_video_language", "de,en,null"}}},
        {[](const TmdbClient &c) { QCoro::waitFor(c.findTvId(QStringLiteral("Dark"))); },
         "/3/search/tv",
         {{"query", "Dark"}, {"language", de}, {"include_adult", "false"}}},
    };
    // An empty object is a valid answer without content for every operation, so none of the calls
    // throws and `waitFor` returns.
    tmdb.api.fallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{200, "{}"}; });
    const TmdbClient c = client(tmdb.key());
    for (const auto &op : cases) {
        tmdb.api.clearRequests();
        op.call(c);
        ASSERT_EQ(tmdb.apiRequests().size(), 1) << op.path.toStdString();
        const HttpTestServer::Request &request = tmdb.apiRequests().first();
        EXPECT_EQ(request.url().path().toUtf8(), op.path);
        Params params = op.params;
        params.insert(QStringLiteral("api_key"), tmdb.key());
        EXPECT_EQ(queryOf(request), params) << op.path.toStdString();
    }

    tmdb.answer("/movie/5/credits", R"({"cast":[{"id":1,"name":"Ana","character":"Eva","profile_path":"/ana.jpg"}]})");
    const QList<Person> cast = QCoro::waitFor(c.getMovieCast(5));
    ASSERT_EQ(cast.size(), 1);
    EXPECT_EQ(cast[0].profileUrl, tmdb.images.baseUrl() + QStringLiteral("/t/p/w185/ana.jpg"));
}

TEST_F(TmdbClientTest, TheNextPartReadsTheFilmAndThenItsCollection)
{
    tmdb.answer("/movie/5", R"({"id":5,"release_date":"2005-01-01","belongs_to_collection":{"id":10,"name":"Reihe"}})");
    // The collection id is a string here, not a number.
    tmdb.answer("/movie/6", R"({"id":6,"release_date":"2006-01-01","belongs_to_collection":{"id":"10"}})");
    tmdb.answer("/collection/10", R"({"parts":[{"id":5,"title":"Eins","release_date":"2005-01-01"},
                                               {"id":8,"title":"Zwei","release_date":"2008-03-01"}]})");
    const TmdbClient c = client(tmdb.key());
    const std::optional<CollectionPart> next = QCoro::waitFor(c.nextCollectionPart(5));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->title, QStringLiteral("Zwei"));
    EXPECT_EQ(next->year, 2008);
    // The film has to be read first, because only its answer names the collection.
    ASSERT_EQ(tmdb.apiRequests().size(), 2);
    EXPECT_EQ(tmdb.apiRequests()[1].url().path(), QStringLiteral("/3/collection/10"));
    EXPECT_EQ(queryOf(tmdb.apiRequests()[1]).value(QStringLiteral("language")), QStringLiteral("de-DE"));

    tmdb.api.clearRequests();
    EXPECT_EQ(QCoro::waitFor(c.nextCollectionPart(6)), std::nullopt) << "a collection id that is no integer";
    // Without a usable id the lookup ends after the film and asks for no collection.
    EXPECT_EQ(tmdb.apiRequests().size(), 1);
}

TEST_F(TmdbClientTest, TheOptionalExtrasAnswerNothingOnFailureWhileThePosterSearchTellsFailureFromNoMatch)
{
    tmdb.answer("/search/movie", R"({"results":[{"id":3,"title":"Heat","poster_path":"/heat.jpg"}]})");
    tmdb.answer("/movie/3/videos", R"({"results":[{"site":"YouTube","key":"k1","type":"Trailer"}]})");
    tmdb.answer("/movie/3", R"({"belongs_to_collection":{"id":10}})");
    tmdb.answer("/collection/10", R"({"parts":[{"id":4,"title":"Heat 2","release_date":"2026-01-01"}]})");
    const TmdbClient good = client(tmdb.key());
    const std::optional<QString> heat = QCoro::waitFor(good.posterForMovie(QStringLiteral("Heat")));
    EXPECT_EQ(heat, tmdb.images.baseUrl() + QStringLiteral("/t/p/w342/heat.jpg"));
    HttpClient images({});
    // `value_or` keeps a missing poster a failed check instead of an exception that ends the test.
    const HttpAntwort picture = QCoro::waitFor(images.get(heat.value_or(QString())));
    EXPECT_FALSE(QImage::fromData(picture.body).isNull()) << "the image server serves the poster";
    // The service still sends "Heat" for this title, so the empty result comes from comparing
    // titles, not from an empty answer.
    EXPECT_EQ(QCoro::waitFor(good.poster(TmdbArt::film, QStringLiteral("Ronin"), std::nullopt)), std::nullopt)
        << "answered without a fitting poster";
    EXPECT_EQ(QCoro::waitFor(good.movieTrailerKeys(3)), QStringList{QStringLiteral("k1")});
    EXPECT_TRUE(QCoro::waitFor(good.nextCollectionPart(3)));

    // Each call below meets the same 401. The first three turn it into an empty result, so
    // `waitFor` is fine for them; `poster` throws it and needs `tmdbFailureOf`.
    const TmdbClient rejected = client(QStringLiteral("abgelaufen"));
    EXPECT_EQ(QCoro::waitFor(rejected.posterForMovie(QStringLiteral("Heat"))), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(rejected.movieTrailerKeys(3)), QStringList());
    EXPECT_EQ(QCoro::waitFor(rejected.nextCollectionPart(3)), std::nullopt);
    const std::optional<TmdbFehler> failure =
        tmdbFailureOf(rejected.poster(TmdbArt::film, QStringLiteral("Heat"), std::nullopt));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status(), 401);
}

TEST_F(TmdbClientTest, FirstEmbeddableAsksTheVideoSiteKeyByKeyWithoutTheServiceKey)
{
    // "a" is given no status on purpose: it must be passed over like "p" with its 401.
    tmdb.oembedStatus(QStringLiteral("b"), 200);
    tmdb.oembedStatus(QStringLiteral("c"), 200);
    tmdb.oembedStatus(QStringLiteral("p"), 401);
    // A bearer key would travel in a header, which gives the check for a missing authorization
    // header its point.
    const QString bearer = QStringLiteral("eyJ-geheim");
    const TmdbClient c(bearer, tmdb.config(), &scheduler);
    EXPECT_EQ(QCoro::waitFor(c.firstEmbeddable({"p", "a", "b", "c"})), QStringLiteral("b"));
    // Keys are asked in the given order and the search stops at the first success, so "c" is not
    // asked although it would do.
    EXPECT_EQ(tmdb.oembedAsked(), (QStringList{"p", "a", "b"}));
    const HttpTestServer::Request &request = tmdb.oembed.requests().last();
    EXPECT_EQ(queryOf(request), (QMap<QString, QString>{{"url", tmdb.config().watchPage + "b"}, {"format", "json"}}));
    EXPECT_FALSE(request.headers.contains("authorization"));

    EXPECT_EQ(QCoro::waitFor(c.firstEmbeddable({"p", "x"})), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(c.firstEmbeddable({})), std::nullopt);
    TmdbConfig closed = tmdb.config();
    closed.oembed = QStringLiteral("http://127.0.0.1:%1/oembed").arg(HttpTestServer::closedPort());
    // A video site that cannot be reached counts as "not embeddable" and does not throw.
    EXPECT_EQ(QCoro::waitFor(TmdbClient(bearer, closed, &scheduler).firstEmbeddable({"b"})), std::nullopt);
}

TEST_F(TmdbClientTest, AClientDroppedWhileItsRequestWaitsStillAnswers)
{
    int answered = 0;
    tmdb.answer("/search/movie", [&](const HttpTestServer::Request &) {
        return answered++ == 0 ? HttpTestServer::Reply{429, "{}", {{"Retry-After", "2"}}}
                               : HttpTestServer::Reply{200, R"({"results":[{"id":3,"title":"Heat"}]})"};
    });
    // Held by pointer so that the test can destroy the client at a chosen moment.
    auto c = std::make_unique<TmdbClient>(tmdb.key(), tmdb.config(), &scheduler);
    QCoro::Task<std::optional<qint64>> task = c->findMovieId(QStringLiteral("Heat"));
    // A QCoro task starts running when it is called, so it gets this far without being awaited.
    // Once the pause is pending, the 429 has been handled and the second request is still to come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() == 1; }, 30000));
    // From here on the task may use only what it holds itself; reaching back into the client would
    // touch a destroyed object.
    c.reset();
    auto outcome = std::make_shared<TmdbOutcome<std::optional<qint64>>>();
    // Fake time has not moved since the pause was asked for, so its full 2000 ms are still to run.
    EXPECT_EQ(runThroughPauses(std::move(task), outcome), QList<qint64>{2000});
    ASSERT_TRUE(outcome->value);
    EXPECT_EQ(*outcome->value, 3);
}
