/*
 * The functions under test turn parsed TMDB answers into the values the program uses: the best
 * match for a title, age ratings, release dates, cast, credits, trailers, the next part of a
 * collection and posters. They get their JSON straight from the tests, so nothing is fetched.
 * Title similarity is the base of both the match and the poster search, each with its own
 * threshold. One test changes the shared language setting and puts it back at the end.
 */
#include "core/config/locale_controller.h"
#include "core/metadata/tmdb_answers.h"
#include "core/metadata/tmdb_client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using Json = nlohmann::ordered_json;

namespace {

// parse() throws on malformed text, so a slip in a table fails its test instead of passing as an
// empty answer.
Json tmdbJson(const char *text)
{
    return Json::parse(text);
}

// `count` words "<stem>1" … in the given order, so that titles share a chosen number of words without one
// containing the other.
QString tmdbWords(const QString &stem, int count, bool reversed = false)
{
    QStringList words;
    // Reversed, a count of 3 gives w3 w2 w1: the same words, but no common beginning, so the
    // prefix and containment rules do not apply and only shared words count.
    for (int i = 1; i <= count; ++i)
        words.append(stem + QString::number(reversed ? count + 1 - i : i));
    return words.join(u' ');
}

} // namespace

TEST(TmdbAnswers, TitleSimilarityGoesFromEqualOverPrefixAndContainmentToSharedWords)
{
    // Equal keys give 1.0, a prefix 0.8, containment 0.7; otherwise the shared words are divided
    // by all distinct words. "Lola rennt schnell" and "Lola läuft schnell" share 2 of 4, hence
    // 0.5. "é" splits a word in the key, which makes "Amélie" equal to "Am lie" and leaves it no
    // word in common with "Amelie". A title without letters or digits matches nothing.
    const struct
    {
        const char *a;
        const char *b;
        double similarity;
    } cases[] = {
        {"Winterreise", "Winterreise (2001)", 0.8},
        {"Die Größe", "die groesse!", 1.0},
        {"Der Herr der Ringe", "Herr der Ringe", 0.7},
        {"Amélie", "Am lie", 1.0},
        {"Amélie", "Amelie", 0.0},
        {"Das Boot", "Boot Das", 1.0},
        {"Lola rennt schnell", "Lola läuft schnell", 0.5},
        {"!!!", "Lola", 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(titleSimilarity(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.similarity)
            << c.a << " / " << c.b;
    EXPECT_EQ(TmdbClient::normalizeTitle(QStringLiteral("Größe")), QStringLiteral("groesse"));
    EXPECT_EQ(TmdbClient::normalizeTitle(QStringLiteral("Amélie")), QStringLiteral("am lie"));
}

TEST(TmdbAnswers, TheBestMatchNeedsSixTenthsWithTheYearBonus)
{
    // 9 of 20 words shared: 0.45 on titles alone.
    const QString asked = tmdbWords(QStringLiteral("w"), 9);
    // The nine asked words in reverse plus eleven foreign ones make 20 distinct words.
    const std::string near =
        (tmdbWords(QStringLiteral("w"), 9, true) + u' ' + tmdbWords(QStringLiteral("x"), 11)).toStdString();
    // A single result whose date alone varies, so the year bonus decides each case built from it.
    auto results = [&](const char *date) {
        return Json::array({Json{{"id", 7}, {"title", near}, {"release_date", date}}});
    };
    const QString heat = QStringLiteral("Heat");
    // An unset id means that no result reached 0.6. The year adds 0.3 when it fits and 0.15 when
    // it is one off. In the "Heat 2" case the prefix score of 0.8 rises to 1.1 and passes the
    // exact title, whose year is 27 off.
    const struct
    {
        Json results;
        QString title;
        std::optional<int> year;
        std::optional<qint64> id;
        const char *why;
    } cases[] = {
        {results("2001-05-01"), asked, 2001, 7, "0.45 + 0.3 for the asked year"},
        {results("2002"), asked, 2001, 7, "0.45 + 0.15 for one year off reaches 0.6 just"},
        {results("2003-05-01"), asked, 2001, std::nullopt, "two years off earn nothing"},
        {results("2001-05-01"), asked, std::nullopt, std::nullopt, "no year asked, no bonus"},
        {results("20x1"), asked, 2001, std::nullopt, "a date that is no year"},
        {tmdbJson(R"([{"id":"1","title":"Heat"},{"id":2,"original_title":"Heat"},{"id":3,"title":"Heat"}])"), heat,
         std::nullopt, 2, "an id that is no integer is skipped; the earlier of equal scores wins"},
        {tmdbJson(R"([{"id":1,"title":"Heat 2","release_date":"1995"},{"id":2,"title":"Heat","release_date":"2022"}])"),
         heat, 1995, 1, "0.8 + 0.3 beats 1.0"},
        {Json::array(), heat, 1995, std::nullopt, "nothing found"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bestMatchId(c.results, TmdbArt::film, c.title, c.year), c.id) << c.why;

    // Entry 5 has the asked text in "title", which does not count for series. Its name scores 0,
    // and the year's 0.3 alone stays below 0.6.
    const Json series = tmdbJson(R"([{"id":5,"title":"Dark","name":"Dunkel","first_air_date":"2017-12-01"},
                                     {"id":6,"name":"Dark","original_name":"Dark","first_air_date":"2017"}])");
    EXPECT_EQ(bestMatchId(series, TmdbArt::serie, QStringLiteral("Dark"), 2017), 6) << "series match their names";
}

TEST(TmdbAnswers, AgeRatingsComeFromTheFirstValidGermanCertification)
{
    // The first valid certification wins, not the highest or the strictest: after an empty one and
    // "ab 14" comes 6, and neither 12 nor the later 18 is looked at. An age of 0 is a real rating
    // and differs from an unset one, which means that none was found.
    const struct
    {
        const char *releaseDates;
        std::optional<int> age;
    } films[] = {
        {R"({"results":[{"iso_3166_1":"DE","release_dates":[{"certification":"FSK 16"}]}]})", 16},
        {R"({"results":[{"iso_3166_1":"DE","release_dates":[{"certification":"ab 14"}]}]})", std::nullopt},
        {R"({"results":[{"iso_3166_1":"US","release_dates":[{"certification":"12"}]},
                        {"iso_3166_1":"DE","release_dates":[{"certification":""},{"certification":"ab 14"},
                                                            {"certification":"6"},{"certification":"12"}]},
                        {"iso_3166_1":"DE","release_dates":[{"certification":"18"}]}]})",
         6},
        {R"({"results":[{"iso_3166_1":"DE","release_dates":[{"certification":"0"}]}]})", 0},
        {R"({"results":"DE"})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto &c : films)
        EXPECT_EQ(fskOfReleaseDates(tmdbJson(c.releaseDates)), c.age) << c.releaseDates;

    // Here each entry holds one rating, so the search goes on from entry to entry: the Austrian
    // one is passed over, 14 is no valid step, and "FSK 18" ends it before the 0.
    EXPECT_EQ(fskOfContentRatings(tmdbJson(R"({"results":[{"iso_3166_1":"AT","rating":"12"},
        {"iso_3166_1":"DE","rating":"14"},{"iso_3166_1":"DE","rating":"FSK 18"},{"iso_3166_1":"DE","rating":"0"}]})")),
              18);
    EXPECT_EQ(fskOfContentRatings(tmdbJson(R"({"results":[{"iso_3166_1":"DE","rating":"ab 14"}]})")), std::nullopt);
}

TEST(TmdbAnswers, TheReleaseDateOfACountryPrefersTheatresOverPremieres)
{
    // The type ranks before the date: type 3 beats the earlier type 1, and type 4 beats the
    // earlier type 6. Within one type the earliest date wins, so May comes before June. Type 9 is
    // not considered, though it is the oldest. Only the first entry of a country is read: when its
    // date is empty, the second German entry does not step in.
    const struct
    {
        const char *releaseDates;
        const char *country;
        QDate date;
    } cases[] = {
        {R"({"results":[{"iso_3166_1":"DE","release_dates":[
            {"type":1,"release_date":"2020-02-01T00:00:00.000Z"},{"type":3,"release_date":"2020-03-05T00:00:00.000Z"}]}]})",
         "DE", QDate(2020, 3, 5)},
        {R"({"results":[{"iso_3166_1":"DE","release_dates":[
            {"type":6,"release_date":"2021-01-01"},{"type":4,"release_date":"2021-06-01"},
            {"type":4,"release_date":"2021-05-01"},{"type":9,"release_date":"2019-01-01"}]}]})",
         "DE", QDate(2021, 5, 1)},
        {R"({"results":[{"iso_3166_1":"DE","release_dates":[{"type":3,"release_date":""}]},
                        {"iso_3166_1":"DE","release_dates":[{"type":3,"release_date":"2020-01-01"}]}]})",
         "DE", QDate()},
        {R"({"results":[{"iso_3166_1":"US","release_dates":[{"type":3,"release_date":"2020-01-01"}]}]})", "DE",
         QDate()},
        {R"({"results":[{"iso_3166_1":"DE","release_dates":[{"type":3,"release_date":"bald"}]}]})", "DE", QDate()},
    };
    for (const auto &c : cases) {
        const std::optional<QDate> date =
            TmdbClient::datumFuerLand(tmdbJson(c.releaseDates), QString::fromUtf8(c.country));
        // An unset result and an invalid date compare equal here, so the table's QDate() means
        // just that no usable date came back.
        EXPECT_EQ(date.value_or(QDate()), c.date) << c.releaseDates;
    }
}

TEST(TmdbAnswers, TheViewersCountryFollowsTheLanguage)
{
    // A region in the locale decides by itself, a bare language goes through a mapping, and an
    // unknown one falls back to DE. Upper and lower case make no difference.
    const struct
    {
        const char *locale;
        const char *country;
    } cases[] = {{"en", "US"}, {"nb", "NO"}, {"de", "DE"}, {"ar", "SA"}, {"xx", "DE"}, {"pt-BR", "BR"}, {"EN", "US"}};
    for (const auto &c : cases)
        EXPECT_EQ(countryForLocale(QString::fromUtf8(c.locale)), QString::fromUtf8(c.country)) << c.locale;

    LocaleController &locale = LocaleController::instance();
    // The controller is shared by the whole process, so the choice is kept and restored below. The
    // checks in between are EXPECT and not ASSERT, which would leave the test before the restoring
    // line.
    const QString before = locale.choice();
    locale.setChoice(QStringLiteral("nb"));
    EXPECT_EQ(TmdbClient::landDesZuschauers(), QStringLiteral("NO"));
    locale.setChoice(QStringLiteral("en"));
    EXPECT_EQ(TmdbClient::landDesZuschauers(), QStringLiteral("US"));
    locale.setChoice(before);
}

TEST(TmdbAnswers, TheCastIsTheFirstTwentyWellFormedMembersWithPortraitsOnTheImageServer)
{
    // Three members that must be skipped: an id given as text, a name that is null, and an entry
    // that is no object.
    Json cast = Json::array({Json{{"id", "1"}, {"name", "Text-Id"}}, Json{{"id", 2}, {"name", nullptr}}, Json("x")});
    for (int i = 1; i <= 25; ++i)
        cast.push_back(Json{{"id", 100 + i},
                            {"name", "Person " + std::to_string(i)},
                            {"character", "Rolle"},
                            {"profile_path", i == 1 ? Json("/p1.jpg") : Json(nullptr)}});
    // Index 4 is Person 2, because the three malformed entries come first.
    cast[4]["character"] = nullptr;
    const QList<Person> persons = castOf(Json{{"cast", cast}}, QStringLiteral("http://127.0.0.3:1"));
    // ASSERT, because the lines below index into the list up to 19.
    ASSERT_EQ(persons.size(), 20);
    EXPECT_EQ(persons[0].id, 101);
    EXPECT_EQ(persons[0].name, QStringLiteral("Person 1"));
    EXPECT_EQ(persons[0].character, QStringLiteral("Rolle"));
    // The address is the given server, a fixed size folder and the path from the answer, which
    // brings its own slash.
    EXPECT_EQ(persons[0].profileUrl, QStringLiteral("http://127.0.0.3:1/t/p/w185/p1.jpg"));
    EXPECT_EQ(persons[1].profileUrl, std::nullopt);
    EXPECT_EQ(persons[1].character, std::nullopt);
    // Id 120 shows that skipped entries do not use up the limit. If they did, the list would end
    // at 117.
    EXPECT_EQ(persons[19].id, 120);
}

TEST(TmdbAnswers, AnActorsFilmsAreNewestFirstAndThoseWithoutAYearLast)
{
    // Id 5 is text and id 9 has no title at all, so both are left out, while id 6 falls back to
    // its original title. An empty date and "19x0" both count as no year.
    const QList<PersonMovieCredit> films = movieCreditsOf(tmdbJson(R"({"cast":[
        {"id":1,"title":"Alt","release_date":"1990-01-01"},
        {"id":2,"title":"Ohne Jahr","release_date":""},
        {"id":3,"original_title":"Nur Original","release_date":"2010-05-05"},
        {"id":4,"title":"Neu","original_title":"New","release_date":"2020"},
        {"id":"5","title":"Keine Id","release_date":"2030"},
        {"id":6,"title":null,"original_title":"Null-Titel","release_date":"2031"},
        {"id":9,"title":null,"release_date":"2032"},
        {"id":7,"title":"Auch 1990","release_date":"1990-12-31"},
        {"id":8,"title":"Unlesbar","release_date":"19x0"}]})"));
    QStringList titles;
    for (const PersonMovieCredit &film : films)
        titles.append(film.title);
    // Only the year is compared, and equal years keep the order of the answer: "Alt" from January
    // 1990 stays ahead of "Auch 1990" from December.
    EXPECT_EQ(titles, (QStringList{"Null-Titel", "Neu", "Nur Original", "Alt", "Auch 1990", "Ohne Jahr", "Unlesbar"}));
    EXPECT_EQ(films[1].originalTitle, QStringLiteral("New"));
    EXPECT_EQ(films[1].year, 2020);
    EXPECT_EQ(films[2].originalTitle, QStringLiteral("Nur Original"));
    // An original title missing from the answer stays unset and is not filled from the title.
    EXPECT_EQ(films[3].originalTitle, std::nullopt);
    EXPECT_EQ(films[5].year, std::nullopt);
}

TEST(TmdbAnswers, TrailerKeysAreScoredByTypeLanguageAndOfficialMark)
{
    // The Vimeo entry, the one with an empty key and the featurette must not appear in the result.
    // Type and language are also given in capitals, which has to make no difference.
    const Json videos = tmdbJson(R"({"results":[
        {"site":"YouTube","key":"clip","type":"Clip","iso_639_1":"de","official":true},
        {"site":"YouTube","key":"teaser-de","type":"Teaser","iso_639_1":"de"},
        {"site":"YouTube","key":"trailer-en","type":"Trailer","iso_639_1":"en"},
        {"site":"Vimeo","key":"vimeo","type":"Trailer","iso_639_1":"de"},
        {"site":"youtube","key":"","type":"Trailer","iso_639_1":"de"},
        {"site":"YouTube","key":"trailer-de","type":"TRAILER","iso_639_1":"DE","official":true},
        {"site":"YouTube","key":"trailer-fr","type":"Trailer","iso_639_1":"fr","official":true},
        {"site":"YouTube","key":"featurette","type":"Featurette","iso_639_1":"en"}]})");
    // The type weighs most: a teaser in the viewer's language stays behind trailers in other
    // languages, and an official German clip comes last. Between the two foreign trailers the
    // official mark outweighs the bonus for English.
    EXPECT_EQ(trailerKeysOf(videos, QStringLiteral("de")),
              (QStringList{"trailer-de", "trailer-fr", "trailer-en", "teaser-de", "clip"}));
    // English viewers: their language and English both count for an English video.
    EXPECT_EQ(trailerKeysOf(videos, QStringLiteral("en")).first(2), (QStringList{"trailer-en", "trailer-de"}));
}

TEST(TmdbAnswers, TheNextPartOfACollection)
{
    // The parts are deliberately out of order, so the next one has to be found by date and not by
    // position in the answer.
    const Json parts = tmdbJson(R"({"parts":[
        {"id":3,"title":"Teil 3","release_date":"2009-01-01"},
        {"id":1,"title":"Teil 1","release_date":"2001-01-01"},
        {"id":9,"title":"Ohne Datum","release_date":""},
        {"id":2,"original_title":"Part Two","release_date":"2005-01-01"}]})");
    // A film found in the collection is followed by the next dated part: 2001 leads to 2005. For a
    // film that is not listed, the date passed in takes over, so 2006 leads to 2009.
    const struct
    {
        qint64 film;
        const char *filmDate;
        std::optional<QString> title;
        std::optional<int> year;
        const char *why;
    } cases[] = {
        {1, "2001-01-01", QStringLiteral("Part Two"), 2005, "the part after the film itself, by its original title"},
        {3, "2009-01-01", std::nullopt, std::nullopt, "the last part has no next"},
        {7, "2006-06-01", QStringLiteral("Teil 3"), 2009, "a film missing from its collection: first part after it"},
        {7, "", QStringLiteral("Teil 1"), 2001, "a film without a date: the first part"},
        {9, "", std::nullopt, std::nullopt, "an announced part, listed without a date, has no next"},
        {7, "2010-01-01", std::nullopt, std::nullopt, "nothing came after"},
    };
    for (const auto &c : cases) {
        // The result may be unset, so title and year are compared as optionals instead of being
        // read directly.
        const std::optional<CollectionPart> next = nextPartOf(parts, c.film, QString::fromUtf8(c.filmDate));
        EXPECT_EQ(next ? std::optional<QString>(next->title) : std::nullopt, c.title) << c.why;
        EXPECT_EQ(next ? next->year : std::nullopt, c.year) << c.why;
    }
    // Part 2 is the later one, but its title is empty. Part 1 lacks a title as well and still
    // serves as the starting point.
    EXPECT_EQ(
        nextPartOf(tmdbJson(R"({"parts":[{"id":1,"release_date":"2001"},{"id":2,"title":"","release_date":"2002"}]})"),
                   1, QStringLiteral("2001")),
        std::nullopt)
        << "a part without a title is none";
}

TEST(TmdbAnswers, APosterNeedsTheBestTitleToFitByAtLeastPointSixTwo)
{
    // 11 of 18 words shared: 0.61; 5 of 8: 0.625.
    const QString eleven = tmdbWords(QStringLiteral("w"), 11);
    // The 11 asked words reversed plus 7 others give 11 / 18, about 0.611 and just below the
    // limit. The second pair gives 5 / 8 = 0.625, just above it. No year is passed, so no bonus
    // can lift a weak title.
    const std::string near =
        (tmdbWords(QStringLiteral("w"), 11, true) + u' ' + tmdbWords(QStringLiteral("x"), 7)).toStdString();
    const QString five = tmdbWords(QStringLiteral("w"), 5);
    const std::string closer =
        (tmdbWords(QStringLiteral("w"), 5, true) + u' ' + tmdbWords(QStringLiteral("x"), 3)).toStdString();
    EXPECT_EQ(posterPathOf(Json::array({Json{{"title", near}, {"poster_path", "/a.jpg"}}}), eleven), std::nullopt);
    EXPECT_EQ(posterPathOf(Json::array({Json{{"name", closer}, {"poster_path", "/b.jpg"}}}), five),
              QStringLiteral("/b.jpg"));
    // The first two fit exactly but have no usable poster path. "Heat 2" scores 0.8 as a prefix,
    // and the last two both score 1.0, so their order decides.
    const Json results = tmdbJson(R"([{"title":"Heat","poster_path":""},{"title":"Heat","poster_path":null},
        {"original_name":"Heat 2","poster_path":"/c.jpg"},{"title":"Heat","poster_path":"/d.jpg"},
        {"title":"Heat","poster_path":"/e.jpg"}])");
    EXPECT_EQ(posterPathOf(results, QStringLiteral("Heat")), QStringLiteral("/d.jpg"))
        << "only results with a poster count; the first of the best wins";
}
