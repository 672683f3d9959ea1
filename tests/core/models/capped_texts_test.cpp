/*
 * Checks how names and descriptions from outside are cleaned and cut, first in the shared
 * functions and the arena builder, then in the readers that use them. Two tables hold one lambda
 * per reader, which wraps a given text in a minimal document, parses it and returns the name or
 * description of the first item. The tests run these tables with huge texts, direction overrides
 * and stacks of combining marks and expect the same result from each reader. Separate case lists
 * pin down the exact rules: what is dropped, what becomes a space and where the cut falls.
 */
#include "core/epg/epg_vorrat_datei.h"
#include "core/metadata/tmdb_answers.h"
#include "core/models/catalog_arena_builder.h"
#include "core/models/radio_station.h"
#include "core/source/m3u_parser.h"
#include "core/source/stalker_replies.h"
#include "core/utils/capped_text.h"
#include "core/xtream/xtream_parsers.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// Longer than the bounds and no multiple of four, so that the guide does not read it as Base64.
const QString kRiesig(40'001, u'n');
// The ellipsis is not counted in the bound: a cut name has kNamenHoechstens characters and this
// one more.
const QString kGekappt = QString(kNamenHoechstens, u'n') + u"…"_s;
// Descriptions are cut in the same way as names, at a bound of their own.
const QString kBeschreibungGekappt = QString(kBeschreibungHoechstens, u'n') + u"…"_s;
// The combining acute accent, a mark that is drawn on the letter before it and takes no place of
// its own.
const QString kAkut(1, QChar(0x0301));
// 100,001 UTF-16 units that make up a single letter on screen, so the length says nothing about
// the width.
const QString kGestapelt = u'a' + kAkut.repeated(100'000);
// What is left of such a stack: the letter and thirty marks, 31 units in all.
const QString kDreissig = u'a' + kAkut.repeated(30);

// The text is inserted as it is, without escaping. A quote, a backslash or a control character in
// it would break the JSON around it, so tests that need such characters write them as JSON
// escapes.
QByteArray json(const char *vorher, const QString &text, const char *nachher)
{
    return QByteArray(vorher) + text.toUtf8() + nachher;
}

// A label for failure messages and the function that takes a text through one reader. Text is
// QString for names and an optional for descriptions, as an item may come without one.
template <typename Text> struct Reader
{
    const char *reader;
    std::function<Text(const QString &)> read;
};

// Every reader of a provider's or server's names and titles, each giving the name of its first item.
QList<Reader<QString>> nameReaders()
{
    // The lambdas below capture by value because they are returned in the list and run after these
    // locals are gone.
    const XtreamConfig config{.baseUrl = u"http://127.0.0.1"_s, .username = u"u"_s, .password = u"p"_s};
    // Wraps a document with the account values that the list parsers expect; it is copied into the
    // lambdas that use it.
    const auto job = [](QByteArray text) { return ParseJob{std::move(text), u"http://127.0.0.1"_s, u"u"_s, u"p"_s}; };
    const QString portal = u"http://127.0.0.1/c/"_s;
    return {
        {"Xtream channels",
         [=](const QString &n) {
             return parseLiveList(job(json(R"([{"stream_id":1,"name":")", n, R"("}])"))).value.first().name();
         }},
        {"Xtream films",
         [=](const QString &n) {
             return parseVodList(job(json(R"([{"stream_id":1,"name":")", n, R"("}])"))).value.first().title();
         }},
        {"Xtream series",
         [=](const QString &n) {
             return parseSeriesList(job(json(R"([{"series_id":1,"name":")", n, R"("}])"))).value.first().title();
         }},
        {"Xtream categories",
         [=](const QString &n) {
             return readCategories(json(R"([{"category_id":"1","category_name":")", n, R"("}])")).value.first().name;
         }},
        {"Xtream episodes",
         [=](const QString &n) {
             // The season key "1" is text in the document and a number in the result, hence
             // value(1).
             return readSeriesDetails(json(R"({"episodes":{"1":[{"id":"7","title":")", n, R"("}]}})"), config)
                 .value.episodes.value(1)
                 .first()
                 .title();
         }},
        {"Xtream guide",
         [=](const QString &n) {
             return readShortEpg(json(R"({"epg_listings":[{"title":")", n,
                                      R"(","start_timestamp":"1700000000","stop_timestamp":"1700003600"}]})"))
                 .value.first()
                 .title;
         }},
        {"guide store",
         [=](const QString &n) {
             // The stored file names the same zugang that lesen() is given, and its entry sits
             // under sender "1", which value(1) looks up. The title is kept under the short key
             // "t".
             const QByteArray datei =
                 json(R"({"zugang":"z","sender":{"1":{"eintraege":[{"t":")", n, R"(","s":1,"e":9000000000000}]}}})");
             return epgdatei::lesen(datei, u"z"_s, 0).bestand.value(1).eintraege.first().title;
         }},
        {"Stalker channels",
         [=](const QString &n) {
             return stalker::readChannels(
                        json(R"({"js":{"data":[{"id":"1","name":")", n, R"(","cmd":"ffrt http://l/1"}]}})"), portal, 10)
                 ->items.first()
                 .name();
         }},
        {"Stalker categories",
         [=](const QString &n) {
             return stalker::readCategories(json(R"({"js":[{"id":"1","title":")", n, R"("}]})"))->first().name;
         }},
        {"Stalker films",
         [=](const QString &n) {
             return stalker::readFilmPage(json(R"({"js":{"data":[{"id":"1","name":")", n, R"(","cmd":"/f/1.mpg"}]}})"),
                                          portal, 10)
                 .films.first()
                 .title();
         }},
        {"Stalker series",
         [=](const QString &n) {
             return stalker::readSeriesPage(json(R"({"js":{"data":[{"id":"1","name":")", n, R"("}]}})"), portal, 10)
                 .series.first()
                 .title();
         }},
        {"M3U channels",
         [=](const QString &n) {
             return parseM3u(json("#EXTM3U\n#EXTINF:-1,", n, "\nhttp://l/1.ts\n")).liveChannels.first().name();
         }},
        {"M3U groups",
         [=](const QString &n) {
             // The text stands inside the quoted attribute, so it must not hold a quote itself.
             // The channel is called Eins, which keeps its own name apart from the group that is
             // being checked.
             const M3uContent content =
                 parseM3u(json("#EXTM3U\n#EXTINF:-1 group-title=\"", n, "\",Eins\nhttp://l/1.ts\n"));
             return categoriesFor(content, u"live").first().name;
         }},
        {"radio stations",
         [=](const QString &n) {
             // No json() here: the object is built in memory, with the name handed over as UTF-8.
             return RadioStation::fromJson(
                        nlohmann::ordered_json{{"stationuuid", "u"}, {"name", n.toStdString()}, {"url", "http://r"}})
                 ->name;
         }},
        {"film-data cast",
         [=](const QString &n) {
             return castOf(nlohmann::ordered_json::parse(json(R"({"cast":[{"id":1,"name":")", n, R"("}]})")), {})
                 .first()
                 .name;
         }},
        {"film-data films",
         [=](const QString &n) {
             return movieCreditsOf(nlohmann::ordered_json::parse(json(R"({"cast":[{"id":1,"title":")", n, R"("}]})")))
                 .first()
                 .title;
         }},
    };
}

// Every reader of a description or plot from outside, each giving that of its first item.
QList<Reader<std::optional<QString>>> descriptionReaders()
{
    // Needed by the series details alone; the Stalker readers take the portal address instead.
    const XtreamConfig config{.baseUrl = u"http://127.0.0.1"_s, .username = u"u"_s, .password = u"p"_s};
    const QString portal = u"http://127.0.0.1/c/"_s;
    return {
        {"Xtream film details",
         [](const QString &t) {
             // The plot takes two steps: readVodInfo() parses it, then vodDetailsFrom() joins it
             // to an item. That item has just an id and a title, so the synopsis can come only
             // from the parsed details.
             const auto info = readVodInfo(json(R"({"info":{"plot":")", t, R"("}})"));
             return vodDetailsFrom(VodItem({.streamId = 1, .title = u"Film"_s}), info.value).synopsis();
         }},
        {"Xtream series details",
         [=](const QString &t) {
             // A document without episodes is enough, as the plot is read from the info block.
             return readSeriesDetails(json(R"({"info":{"plot":")", t, R"("}})"), config).value.plot;
         }},
        {"Xtream series list",
         [](const QString &t) {
             // The item needs a name besides its plot, because the list readers drop items without
             // one and first() would then have nothing to return.
             const ParseJob job{json(R"([{"series_id":1,"name":"Serie","plot":")", t, R"("}])"), u"http://127.0.0.1"_s,
                                u"u"_s, u"p"_s};
             return parseSeriesList(job).value.first().plot();
         }},
        {"Xtream guide",
         [](const QString &t) {
             return readShortEpg(json(R"({"epg_listings":[{"title":"T","description":")", t,
                                      R"(","start_timestamp":"1700000000","stop_timestamp":"1700003600"}]})"))
                 .value.first()
                 .description;
         }},
        {"guide store",
         [](const QString &t) {
             // In the stored form "t" is the title and "d" the description, so the short title
             // stays out of the way of the text under test.
             const QByteArray datei = json(
                 R"({"zugang":"z","sender":{"1":{"eintraege":[{"t":"T","s":1,"e":9000000000000,"d":")", t, R"("}]}}})");
             return epgdatei::lesen(datei, u"z"_s, 0).bestand.value(1).eintraege.first().description;
         }},
        {"Stalker films",
         [=](const QString &t) {
             return stalker::readFilmPage(
                        json(R"({"js":{"data":[{"id":"1","name":"F","cmd":"/f/1.mpg","description":")", t, R"("}]}})"),
                        portal, 10)
                 .films.first()
                 .synopsis();
         }},
        {"Stalker series",
         [=](const QString &t) {
             return stalker::readSeriesPage(
                        json(R"({"js":{"data":[{"id":"1","name":"S","description":")", t, R"("}]}})"), portal, 10)
                 .series.first()
                 .plot();
         }},
        {"M3U films",
         [](const QString &t) {
             // With this address ending the entry is sorted among the films, while the .ts entries
             // of the name readers come out as live channels.
             return parseM3u(json("#EXTM3U\n#EXTINF:-1 tvg-description=\"", t, "\",Film\nhttp://l/1.mkv\n"))
                 .films.first()
                 .synopsis();
         }},
        {"M3U series",
         [](const QString &t) {
             // The address ends like that of the film above, but the title carries S01E01 and the
             // entry comes out as a series, whose plot is read from the tvg-plot attribute.
             return parseM3u(json("#EXTM3U\n#EXTINF:-1 tvg-plot=\"", t, "\",Serie S01E01\nhttp://l/1.mkv\n"))
                 .series.first()
                 .plot();
         }},
    };
}

} // namespace

// The same name goes in three ways, as a QString, as a QStringView and as UTF-8 bytes, and must
// come out the same, since readers may start from either encoding.
TEST(CappedNames, ANameOfAnyLengthIsKeptWholeUpToTheBoundAndCutBeyondIt)
{
    CatalogArenaBuilder builder;
    const QString umlaute(kNamenHoechstens, u'ä');                      // twice as many bytes as characters
    const QString emoji = QString(kNamenHoechstens - 1, u'e') + u"😀"_s; // its pair would be split at the bound
    // The bound counts UTF-16 units: as many umlauts as the bound allows stay whole although they
    // fill twice the bytes. The emoji needs two units where one is left, so it is dropped entirely
    // and the ellipsis follows the last e.
    const struct
    {
        QString name;
        QString kept;
    } cases[] = {
        {QString(kNamenHoechstens, u'n'), QString(kNamenHoechstens, u'n')},
        {umlaute, umlaute},
        {umlaute + u'ä', umlaute + u"…"_s},
        {emoji, QString(kNamenHoechstens - 1, u'e') + u"…"_s},
        {kRiesig, kGekappt},
    };
    for (const auto &[name, kept] : cases) {
        // The view passed to the builder does not own its bytes, so this array has to live until
        // the call is done.
        const QByteArray utf8 = name.toUtf8();
        EXPECT_EQ(cappedName(name), kept) << name.size();
        EXPECT_EQ(builder.name(QStringView(name)).toString(), kept) << name.size();
        EXPECT_EQ(builder.name(std::string_view(utf8.constData(), size_t(utf8.size()))).toString(), kept)
            << name.size();
    }
}

// Every reader of a provider's or server's names and titles keeps them cut: a row draws them in one piece.
TEST(CappedNames, EveryReaderOfNamesAndTitlesCutsAHugeOne)
{
    // 40,001 leaves a remainder of 1 when divided by four, which keeps the guide from decoding it,
    // and it is beyond the bound.
    for (const Reader<QString> &r : nameReaders())
        EXPECT_EQ(r.read(kRiesig), kGekappt) << r.reader;
}

// A name that forces its text the other way round reads in its order wherever it shows.
TEST(CappedNames, EveryReaderOfNamesAndTitlesDropsDirectionOverrides)
{
    // U+202E forces right-to-left order and U+202D left-to-right; both go, and the nine characters
    // between them stay in their stored order.
    for (const Reader<QString> &r : nameReaders())
        EXPECT_EQ(r.read(u"\u202EKANAL1001\u202D"_s), u"KANAL1001"_s) << r.reader;
}

// Cleaning removes what forces or nests direction and turns breaks and controls into spaces, but
// leaves letters, their marks and the plain direction mark U+200F alone.
TEST(CappedNames, NamesKeepTheirScriptAndOrderOnOneLine)
{
    CatalogArenaBuilder builder;
    // A run of breaks or controls gives one space: CR and LF together become one, as do U+0001 and
    // U+001F. At either end of a name no space is left over, and a name of nothing but such
    // characters ends up empty. In the last case one override and a full-length name come in, one
    // unit over the bound, yet no ellipsis appears because the override is gone before the length
    // is measured.
    const struct
    {
        const char *label;
        QString name;
        QString kept;
    } cases[] = {
        {"override and pop", u"\u202EKANAL1001\u202C"_s, u"KANAL1001"_s},
        {"embeddings", u"\u202ANews\u202C \u202BHD\u202C"_s, u"News HD"_s},
        {"isolates", u"\u2066Sport\u2069 \u2067\u05E2\u05E8\u05D5\u05E5\u2069"_s, u"Sport \u05E2\u05E8\u05D5\u05E5"_s},
        {"Arabic", u"\u0642\u0646\u0627\u0629 \u0661"_s, u"\u0642\u0646\u0627\u0629 \u0661"_s},
        {"Hebrew with its marks", u"\u05E2\u05B8\u05E8\u05D5\u05BC\u05E5 1\u200F"_s,
         u"\u05E2\u05B8\u05E8\u05D5\u05BC\u05E5 1\u200F"_s},
        {"line break", u"Tiefsee\r\nDirector's Cut"_s, u"Tiefsee Director's Cut"_s},
        {"separators", u"Eins\u2028Zwei\u2029Drei"_s, u"Eins Zwei Drei"_s},
        {"controls", u"Sport\u0001\u001FHD\tPlus"_s, u"Sport HD Plus"_s},
        {"controls at the ends", u"\u0007Kino\u202C\n"_s, u"Kino"_s},
        {"nothing but marks", u"\u202E\u2066\u0003"_s, QString()},
        {"short with a tab", u"A\tB"_s, u"A B"_s},
        {"short with an override", u"\u202EAB"_s, u"AB"_s},
        {"cut after cleaning", u"\u202E"_s + QString(kNamenHoechstens, u'n'), QString(kNamenHoechstens, u'n')},
    };
    for (const auto &c : cases) {
        // In UTF-8 an override takes three bytes and a control one, so the byte path has to
        // recognise them in another form than the QString path.
        const QByteArray utf8 = c.name.toUtf8();
        EXPECT_EQ(cappedName(c.name), c.kept) << c.label;
        EXPECT_EQ(builder.name(QStringView(c.name)).toString(), c.kept) << c.label;
        EXPECT_EQ(builder.name(std::string_view(utf8.constData(), size_t(utf8.size()))).toString(), c.kept) << c.label;
    }
}

// The list readers keep only items with a name: one that was only direction marks and controls has none.
TEST(CappedNames, AListItemWhoseNameIsOnlyMarksAndControlsIsDropped)
{
    // A raw string, so the backslashes reach the JSON parser, which turns them into U+202E, U+0007
    // and U+2069. JSON does not allow a bare control character inside a string, hence the escapes.
    const QByteArray name = R"(\u202e\u0007\u2069)";
    const auto job = [](QByteArray text) { return ParseJob{std::move(text), u"http://127.0.0.1"_s, u"u"_s, u"p"_s}; };
    // Both ids are present so that one document serves the channel, film and series parsers; the
    // missing name is then the one reason left to drop the item.
    const QByteArray list = R"([{"stream_id":1,"series_id":1,"name":")" + name + R"("}])";
    // Likewise shared by three Stalker readers, with the cmd that the channel and film documents
    // above carry too.
    const QByteArray page = R"({"js":{"data":[{"id":"1","cmd":"/f/1","name":")" + name + R"("}]}})";
    EXPECT_TRUE(parseLiveList(job(list)).value.isEmpty());
    EXPECT_TRUE(parseVodList(job(list)).value.isEmpty());
    EXPECT_TRUE(parseSeriesList(job(list)).value.isEmpty());
    EXPECT_TRUE(readCategories(R"([{"category_id":"1","category_name":")" + name + R"("}])").value.isEmpty());
    EXPECT_TRUE(stalker::readChannels(page, u"http://127.0.0.1/c/"_s, 10)->items.isEmpty());
    EXPECT_TRUE(stalker::readFilmPage(page, u"http://127.0.0.1/c/"_s, 10).films.isEmpty());
    EXPECT_TRUE(stalker::readSeriesPage(page, u"http://127.0.0.1/c/"_s, 10).series.isEmpty());
    EXPECT_TRUE(stalker::readCategories(R"({"js":[{"id":"1","title":")" + name + R"("}]})")->isEmpty());
}

// Every reader of a description keeps it cut: a label lays it out whole each time its size is asked.
TEST(CappedDescriptions, EveryReaderCutsAHugeOneAndAHugeStackOfMarks)
{
    // The results are optionals: one without a value does not equal any text, so a reader that
    // loses the description fails here as well.
    for (const Reader<std::optional<QString>> &r : descriptionReaders()) {
        EXPECT_EQ(r.read(kRiesig), kBeschreibungGekappt) << r.reader;
        // This text is over 100,000 units long, yet no ellipsis is expected: the marks are thinned
        // out first and the 31 units left are far from the bound.
        EXPECT_EQ(r.read(kGestapelt), kDreissig) << r.reader;
        // An ordinary sentence must pass unchanged, so that cleaning does not touch plain text.
        EXPECT_EQ(r.read(u"Eine Forscherin taucht hinab."_s), u"Eine Forscherin taucht hinab."_s) << r.reader;
    }
}

// Two limits work in order: each run of marks is shortened to thirty, then the length of what is
// left is held to the bound. The other order would spend the bound on marks that are dropped
// anyway.
TEST(CappedDescriptions, ARunOfMarksKeepsItsFirstThirtyAndTheCutComesAfter)
{
    // A combining mark outside the basic plane, two UTF-16 units long. Forty of them are 80 units,
    // and the thirty kept are 60; counting units instead of marks would keep just fifteen.
    const QString musik = QString::fromUcs4(U"\U0001D167");
    // Written with separate accents, two on one letter in each word, as real text may have them;
    // such short runs must not lose any.
    const QString vietnamesisch = u"Tie\u0302\u0301ng Vie\u0323\u0302t"_s;
    // The count starts anew after each run: left(50) is a letter with 49 marks, and both copies
    // keep thirty of their own. Where a stack is followed by the huge text, the 31 units kept from
    // the stack count towards the bound, so bound - 31 n's fit before the ellipsis.
    const struct
    {
        const char *label;
        QString text;
        QString kept;
    } cases[] = {
        {"one letter under 100,000 marks", kGestapelt, kDreissig},
        {"thirty marks", kDreissig, kDreissig},
        {"marks outside the basic plane", u'x' + musik.repeated(40) + u'y', u'x' + musik.repeated(30) + u'y'},
        {"short runs of accents", vietnamesisch.repeated(3), vietnamesisch.repeated(3)},
        {"long runs apart", (kGestapelt.left(50) + u' ').repeated(2), (kDreissig + u' ').repeated(2)},
        {"the cut counts what is kept", kGestapelt + kRiesig,
         kDreissig + QString(kBeschreibungHoechstens - 31, u'n') + u"…"_s},
        {"a pair not split at the bound", QString(kBeschreibungHoechstens - 1, u'e') + u"😀"_s,
         QString(kBeschreibungHoechstens - 1, u'e') + u"…"_s},
        {"text within the bound", QString(kBeschreibungHoechstens, u'n'), QString(kBeschreibungHoechstens, u'n')},
    };
    CatalogArenaBuilder builder;
    for (const auto &c : cases) {
        // The stack alone is 200,001 bytes, as each accent takes two, so the builder has to thin
        // out the marks while it works from UTF-8.
        const QByteArray utf8 = c.text.toUtf8();
        EXPECT_EQ(cappedDescription(c.text), c.kept) << c.label;
        EXPECT_EQ(builder.description(std::string_view(utf8.constData(), size_t(utf8.size()))).toString(), c.kept)
            << c.label;
    }
}
