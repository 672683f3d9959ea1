/*
 * Turns parsed answers of the film database into the program's own values: ids, age ratings,
 * genres, dates, people, trailer keys and the next film of a collection. Results depend on the
 * arguments alone; nothing is requested here. Small readers at the top fetch a list, a text or an
 * id and give an empty result for a missing or misshapen field, so the public functions can skip
 * an entry and go on. Where several entries compete, they are scored or ranked: `bestMatchId` and
 * `posterPathOf` share `titleSimilarity` but apply thresholds of their own.
 */
#include "core/metadata/tmdb_answers.h"

#include "core/metadata/title_normalization.h"
#include "core/utils/capped_text.h"
#include "core/utils/json_values.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// Compared with similarity plus year bonus. Half the words in common (0.5) is too little alone,
// but passes with a year one off: 0.5 + 0.15 = 0.65.
constexpr double kTmdbMatchThreshold = 0.6;
// Compared with the similarity alone, as posters get no year bonus: 3 of 5 words in common (0.6)
// fail, 2 of 3 (0.67) pass.
constexpr double kTmdbPosterThreshold = 0.62;
constexpr double kTmdbSameYearBonus = 0.3;
constexpr double kTmdbNextYearBonus = 0.15;
constexpr qsizetype kTmdbMaxCast = 20;
constexpr qsizetype kTmdbMaxTrailers = 5;

// Goes between the image server and the "profile_path"; no slash is added on either side, so the
// path has to bring its own.
const QString kTmdbPortraitSize = QStringLiteral("/t/p/w185");

// The list under `key` of an object, or an empty list.
const Json &answerList(const Json &object, const char *key)
{
    // Static, because the function returns a reference: a local empty list would be gone before
    // the caller's loop starts. A list that is found lies inside `object`, which must therefore
    // outlive the result.
    static const Json empty = Json::array();
    if (!object.is_object())
        return empty;
    const auto found = object.find(key);
    return found != object.end() && found->is_array() ? *found : empty;
}

// Tells a missing text from an empty one: a missing key, null or a number gives none, while ""
// comes back as an empty string. Callers for whom empty is useless check that themselves.
std::optional<QString> answerText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<qint64> answerId(const Json &object)
{
    const auto found = object.find("id");
    return found != object.end() ? jsonInteger(*found) : std::nullopt;
}

// A film's "title", or its "original_title" when the title is missing or null, as the program keeps names.
std::optional<QString> titleOrOriginal(const Json &film)
{
    // Only a missing or null title falls back. A title of another type gives none, and an empty
    // one stays empty, which `nextPartOf` checks for.
    const auto title = film.find("title");
    const std::optional<QString> text =
        title == film.end() || title->is_null() ? answerText(film, "original_title") : answerText(film, "title");
    return text ? std::optional(cappedName(*text)) : std::nullopt;
}

// The year of a date text: its first four characters as a number.
std::optional<int> yearOfDate(const QString &date)
{
    // "1999-03-31" gives 1999. An empty or shorter text, as undated films have, gives none instead
    // of a year 0.
    if (date.size() < 4)
        return std::nullopt;
    bool ok = false;
    const int year = date.left(4).toInt(&ok);
    return ok ? std::optional<int>(year) : std::nullopt;
}

// Takes the better of the result's names, so a search by the original title counts as much as one
// by the translated title. Keys without a text are passed over; with none left the result is 0.
double bestTitleSimilarity(const Json &result, std::initializer_list<const char *> keys, const QString &title)
{
    double best = 0;
    for (const char *key : keys)
        if (const std::optional<QString> text = answerText(result, key))
            best = std::max(best, titleSimilarity(title, *text));
    return best;
}

// A German age rating named by a certification text: its first run of one or two digits, when it is a valid age.
std::optional<int> germanAge(const QString &certification)
{
    // "FSK 16" gives 16 and "ab 12 Jahren" gives 12. Only the first run counts: "100" is read as
    // 10, which is no valid age, and gives none.
    static const QRegularExpression digits(QStringLiteral("[0-9]{1,2}"));
    const QRegularExpressionMatch match = digits.match(certification);
    if (!match.hasMatch())
        return std::nullopt;
    const int age = match.captured().toInt();
    return age == 0 || age == 6 || age == 12 || age == 16 || age == 18 ? std::optional<int>(age) : std::nullopt;
}

bool isGermanEntry(const Json &entry)
{
    return entry.is_object() && jsonText(entry, "iso_3166_1") == QLatin1String("DE");
}

// Theatrical first, premieres last.
int releaseTypeRank(const Json &entry)
{
    // A missing type counts as 0 and lands on rank 6, behind even the premieres, so such a release
    // is chosen only when the country has no release of a known type.
    const auto type = entry.find("type");
    switch (type != entry.end() ? jsonInteger(*type).value_or(0) : 0) {
    case 3:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    case 1:
        return 5;
    default:
        return 6;
    }
}

} // namespace

double titleSimilarity(const QString &a, const QString &b)
{
    const QString x = normalizeTitle(a);
    const QString y = normalizeTitle(b);
    // Must come before the prefix test: every text begins with the empty one, so a title without
    // any a-z or 0-9, such as one in Cyrillic, would otherwise score 0.8 against everything.
    if (x.isEmpty() || y.isEmpty())
        return 0;
    if (x == y)
        return 1.0;
    // Compares characters, not words. "Das Boot" and "Das Boot 2" score 0.8 here.
    if (x.startsWith(y) || y.startsWith(x))
        return 0.8;
    if (x.contains(y) || y.contains(x))
        return 0.7;
    // Normalised titles have single spaces and no outer ones, so splitting yields no empty words.
    // "star wars episode" and "episode star trek" share 2 of 4 distinct words and score 0.5; order
    // and repetition do not matter.
    const QStringList xs = x.split(u' ');
    const QStringList ys = y.split(u' ');
    const QSet<QString> wordsX(xs.begin(), xs.end());
    const QSet<QString> wordsY(ys.begin(), ys.end());
    // `intersect` and `unite` change the set they are called on, hence the copies. The union holds
    // at least one word, as both titles are non-empty here, so the division is never by zero.
    const QSet<QString> common = QSet<QString>(wordsX).intersect(wordsY);
    const QSet<QString> either = QSet<QString>(wordsX).unite(wordsY);
    return double(common.size()) / double(either.size());
}

std::optional<qint64> bestMatchId(const Json &results, TmdbArt art, const QString &title, std::optional<int> year)
{
    const bool film = art == TmdbArt::film;
    std::optional<qint64> bestId;
    double bestScore = -1;
    for (const Json &result : results.is_array() ? results : Json::array()) {
        if (!result.is_object())
            continue;
        const std::optional<qint64> id = answerId(result);
        if (!id)
            continue;
        double score = film ? bestTitleSimilarity(result, {"title", "original_title"}, title)
                            : bestTitleSimilarity(result, {"name", "original_name"}, title);
        // The bonus can outweigh the title: a prefix match of the asked year scores 0.8 + 0.3 =
        // 1.1 and beats an equal title of a distant year with 1.0. A missing or distant year costs
        // nothing, it only earns nothing.
        if (year) {
            const std::optional<int> released =
                yearOfDate(answerText(result, film ? "release_date" : "first_air_date").value_or(QString()));
            if (released == *year)
                score += kTmdbSameYearBonus;
            else if (released && std::abs(*released - *year) == 1)
                score += kTmdbNextYearBonus;
        }
        // Strictly greater, so among equal scores the service's own order decides and the earlier
        // result stays.
        if (score > bestScore) {
            bestScore = score;
            bestId = id;
        }
    }
    return bestScore >= kTmdbMatchThreshold ? bestId : std::nullopt;
}

std::optional<int> fskOfReleaseDates(const Json &releaseDates)
{
    for (const Json &country : answerList(releaseDates, "results")) {
        if (!isGermanEntry(country))
            continue;
        // A certification that names no valid age does not end the search; the next release, and
        // any further German entry, is tried.
        for (const Json &release : answerList(country, "release_dates"))
            if (release.is_object())
                if (const std::optional<int> age = germanAge(jsonText(release, "certification")))
                    return age;
    }
    return std::nullopt;
}

// Unlike the film's release dates, the rating stands directly in the country's entry, without an
// inner list.
std::optional<int> fskOfContentRatings(const Json &answer)
{
    for (const Json &rating : answerList(answer, "results"))
        if (isGermanEntry(rating))
            if (const std::optional<int> age = germanAge(jsonText(rating, "rating")))
                return age;
    return std::nullopt;
}

std::optional<QString> genreOf(const Json &film)
{
    QStringList names;
    for (const Json &genre : answerList(film, "genres")) {
        const QString name = jsonText(genre, "name").trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names.isEmpty() ? std::nullopt : std::optional<QString>(names.join(QStringLiteral(", ")));
}

std::optional<QDate> releaseDateFor(const Json &releaseDates, const QString &country)
{
    const Json &countries = answerList(releaseDates, "results");
    const auto entry = std::find_if(countries.begin(), countries.end(), [&](const Json &c) {
        return c.is_object() && jsonText(c, "iso_3166_1") == country;
    });
    // No other country stands in: a foreign date would be shown as the viewer's own.
    if (entry == countries.end())
        return std::nullopt;
    struct Release
    {
        int rank;
        QString date;
    };
    QList<Release> releases;
    for (const Json &release : answerList(*entry, "release_dates"))
        if (release.is_object())
            if (const QString date = jsonText(release, "release_date"); !date.isEmpty())
                releases.append({releaseTypeRank(release), date});
    if (releases.isEmpty())
        return std::nullopt;
    // Rank decides before date: a premiere on 2024-01-10 loses to theatrical releases on
    // 2024-03-07 and 2024-03-14, and the first of those two wins. ISO dates sort correctly as
    // text. The list was checked to be non-empty, so there is a minimum to read.
    const Release first = *std::min_element(releases.begin(), releases.end(), [](const Release &a, const Release &b) {
        return a.rank != b.rank ? a.rank < b.rank : a.date < b.date;
    });
    // Cuts off the time of day that may follow the date, as `Qt::ISODate` is to read a plain date.
    const QDate date = QDate::fromString(first.date.left(10), Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString countryForLocale(const QString &locale)
{
    static const QHash<QString, QString> countries = {
        {QStringLiteral("de"), QStringLiteral("DE")}, {QStringLiteral("fr"), QStringLiteral("FR")},
        {QStringLiteral("it"), QStringLiteral("IT")}, {QStringLiteral("es"), QStringLiteral("ES")},
        {QStringLiteral("pt"), QStringLiteral("PT")}, {QStringLiteral("nl"), QStringLiteral("NL")},
        {QStringLiteral("pl"), QStringLiteral("PL")}, {QStringLiteral("tr"), QStringLiteral("TR")},
        {QStringLiteral("ro"), QStringLiteral("RO")}, {QStringLiteral("en"), QStringLiteral("US")},
        {QStringLiteral("ar"), QStringLiteral("SA")}, {QStringLiteral("hi"), QStringLiteral("IN")},
        {QStringLiteral("sv"), QStringLiteral("SE")}, {QStringLiteral("nb"), QStringLiteral("NO")},
        {QStringLiteral("da"), QStringLiteral("DK")}, {QStringLiteral("ru"), QStringLiteral("RU")},
        {QStringLiteral("el"), QStringLiteral("GR")}, {QStringLiteral("cs"), QStringLiteral("CZ")},
        {QStringLiteral("uk"), QStringLiteral("UA")}, {QStringLiteral("ja"), QStringLiteral("JP")},
        {QStringLiteral("ko"), QStringLiteral("KR")}, {QStringLiteral("zh"), QStringLiteral("CN")},
        {QStringLiteral("fi"), QStringLiteral("FI")}, {QStringLiteral("hu"), QStringLiteral("HU")},
    };
    const QStringList parts = locale.split(QRegularExpression(QStringLiteral("[-_]")));
    // Only a two-character second part is a region: "de_AT" gives "AT", while "zh-Hans-CN" has the
    // script there and is looked up by its language, giving "CN".
    if (parts.size() > 1 && parts[1].trimmed().size() == 2)
        return parts[1].trimmed().toUpper();
    // Splitting an empty locale still yields one empty part, so `parts[0]` exists and the answer
    // is "DE".
    return countries.value(parts[0].trimmed().toLower(), QStringLiteral("DE"));
}

QList<Person> castOf(const Json &credits, const QString &imageServer)
{
    QList<Person> cast;
    for (const Json &member : answerList(credits, "cast")) {
        // Counts the people kept, not the entries read, so skipped entries do not use up places.
        if (cast.size() == kTmdbMaxCast)
            break;
        if (!member.is_object())
            continue;
        const std::optional<qint64> id = answerId(member);
        const std::optional<QString> name = answerText(member, "name");
        if (!id || !name)
            continue;
        Person person{*id, cappedName(*name), answerText(member, "character"), std::nullopt};
        if (const std::optional<QString> path = answerText(member, "profile_path"); path && !path->isEmpty())
            person.profileUrl = imageServer + kTmdbPortraitSize + *path;
        cast.append(std::move(person));
    }
    return cast;
}

QList<PersonMovieCredit> movieCreditsOf(const Json &credits)
{
    QList<PersonMovieCredit> films;
    for (const Json &credit : answerList(credits, "cast")) {
        if (!credit.is_object() || !answerId(credit))
            continue;
        const std::optional<QString> original = answerText(credit, "original_title");
        const std::optional<QString> title = titleOrOriginal(credit);
        if (!title)
            continue;
        films.append({*title, original, yearOfDate(jsonText(credit, "release_date"))});
    }
    // A film without a year sorts as year 0 and so goes last. The stable sort keeps the service's
    // order within a year.
    std::stable_sort(films.begin(), films.end(), [](const PersonMovieCredit &a, const PersonMovieCredit &b) {
        return a.year.value_or(0) > b.year.value_or(0);
    });
    return films;
}

QStringList trailerKeysOf(const Json &videos, const QString &languageCode)
{
    struct Scored
    {
        int score;
        QString key;
    };
    QList<Scored> scored;
    for (const Json &video : answerList(videos, "results")) {
        if (!video.is_object() || jsonText(video, "site").toLower() != QLatin1String("youtube"))
            continue;
        const QString key = jsonText(video, "key");
        if (key.isEmpty())
            continue;
        const QString type = jsonText(video, "type").toLower();
        const QString language = jsonText(video, "iso_639_1").toLower();
        // The scores add up, so the type weighs most but not absolutely: an official teaser in the
        // viewer's language has 60 + 30 + 15 = 105 and passes an unofficial trailer in a third
        // language with 100, but not an English one with 110.
        int score = type == QLatin1String("trailer") ? 100 : type == QLatin1String("teaser") ? 60 : 0;
        if (language == languageCode.toLower())
            score += 30;
        if (language == QLatin1String("en"))
            score += 10;
        if (jsonIsTrue(video, "official"))
            score += 15;
        scored.append({score, key});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });
    QStringList keys;
    // `first` must not be asked for more elements than the list has, hence the minimum.
    for (const Scored &s : scored.first(std::min(scored.size(), kTmdbMaxTrailers)))
        keys.append(s.key);
    return keys;
}

std::optional<CollectionPart> nextPartOf(const Json &collection, qint64 filmId, const QString &filmDate)
{
    struct Part
    {
        // Points into `collection`, which outlives the list; sorting moves the pointers, not the
        // JSON.
        const Json *json;
        QString date;
    };
    QList<Part> parts;
    bool ohneDatumGelistet = false;
    for (const Json &part : answerList(collection, "parts"))
        if (part.is_object()) {
            if (const QString date = jsonText(part, "release_date"); !date.isEmpty())
                parts.append({&part, date});
            else if (answerId(part) == filmId)
                ohneDatumGelistet = true;
        }
    // An announced film (listed without a date, and without one of its own) comes after every dated part: nothing
    // follows it, least of all the collection's first film.
    if (ohneDatumGelistet && filmDate.isEmpty())
        return std::nullopt;
    std::stable_sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.date < b.date; });

    const auto isFilm = [&](const Part &part) { return answerId(*part.json) == filmId; };
    const Part *next = nullptr;
    const auto self = std::find_if(parts.begin(), parts.end(), isFilm);
    // With parts of 2001, 2003 and 2005, the film of 2003 leads to that of 2005. The film's
    // position is used rather than its date, so a part released on the same day can still follow.
    if (self != parts.end() && self + 1 != parts.end()) {
        next = &*(self + 1);
    } else {
        for (const Part &part : parts) {
            // For a film not among the dated parts, its own date takes the place of its position:
            // with "2002-05-01" the part of 2003 is the first later one.
            if (!isFilm(part) && (filmDate.isEmpty() || part.date > filmDate)) {
                next = &part;
                break;
            }
        }
    }
    if (!next)
        return std::nullopt;
    const Json &json = *next->json;
    const std::optional<QString> title = titleOrOriginal(json);
    if (!title || title->isEmpty())
        return std::nullopt;
    return CollectionPart{*title, yearOfDate(next->date)};
}

std::optional<QString> posterPathOf(const Json &results, const QString &title)
{
    std::optional<QString> bestPath;
    double bestScore = -1;
    for (const Json &result : results.is_array() ? results : Json::array()) {
        if (!result.is_object())
            continue;
        const QString path = jsonText(result, "poster_path");
        if (path.isEmpty())
            continue;
        // Films carry "title" and series "name", so asking for all four keys serves both kinds of
        // search without knowing which it was.
        const double score = bestTitleSimilarity(result, {"title", "original_title", "name", "original_name"}, title);
        if (score > bestScore) {
            bestScore = score;
            bestPath = path;
        }
    }
    return bestScore >= kTmdbPosterThreshold ? bestPath : std::nullopt;
}

} // namespace tolvek
