/*
 * Checks that names and titles from outside are held to kNamenHoechstens characters plus an
 * ellipsis. The first test probes the bound itself, through cappedName() and through both forms of
 * the arena builder's name(). The second wraps one huge text in a small document for each reader,
 * lets the reader parse it and compares the name of the first item with the same cut text. A new
 * reader joins by adding a row to that table.
 */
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

// Longer than the bound and no multiple of four, so that the guide does not read it as Base64.
const QString kRiesig(20'001, u'n');
// The ellipsis comes on top of the bound, so a cut name is one character longer than the longest
// name kept whole.
const QString kGekappt = QString(kNamenHoechstens, u'n') + u"…"_s;

// The text goes in unescaped, which works because a row of n's needs no escaping in JSON or M3U.
// The two halves must make a document that yields an item, since the callers take first() and that
// needs a list that is not empty.
QByteArray json(const char *vorher, const char *nachher)
{
    return QByteArray(vorher) + kRiesig.toUtf8() + nachher;
}

} // namespace

TEST(CappedNames, ANameOfAnyLengthIsKeptWholeUpToTheBoundAndCutBeyondIt)
{
    CatalogArenaBuilder builder;
    const QString umlaute(kNamenHoechstens, u'ä');                      // twice as many bytes as characters
    const QString emoji = QString(kNamenHoechstens - 1, u'e') + u"😀"_s; // its pair would be split at the bound
    // A name at the bound stays whole and one character more brings the cut. The umlauts would be
    // cut too early if bytes were counted. The emoji takes two UTF-16 units, so its name is one
    // unit too long, and the cut falls before the pair instead of leaving half of it.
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
        // Held in a local because the string_view below points into these bytes.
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
    // Used by the episode reader; the list readers get the same three values in their ParseJob.
    const XtreamConfig config{.baseUrl = u"http://127.0.0.1"_s, .username = u"u"_s, .password = u"p"_s};
    const auto job = [](QByteArray text) { return ParseJob{std::move(text), u"http://127.0.0.1"_s, u"u"_s, u"p"_s}; };
    const QString portal = u"http://127.0.0.1/c/"_s;
    // The lambdas capture by reference, which holds because they run in the loop below while the
    // locals are still alive.
    const struct
    {
        const char *reader;
        std::function<QString()> name;
    } cases[] = {
        {"Xtream channels",
         [&] { return parseLiveList(job(json(R"([{"stream_id":1,"name":")", R"("}])")))->first().name(); }},
        {"Xtream films",
         [&] { return parseVodList(job(json(R"([{"stream_id":1,"name":")", R"("}])")))->first().title(); }},
        {"Xtream series",
         [&] { return parseSeriesList(job(json(R"([{"series_id":1,"name":")", R"("}])")))->first().title(); }},
        {"Xtream categories",
         [&] { return readCategories(json(R"([{"category_id":"1","category_name":")", R"("}])")).value.first().name; }},
        {"Xtream episodes",
         [&] {
             // Episodes are grouped by season: the key "1" in the document becomes the number 1 in
             // the lookup.
             return readSeriesDetails(json(R"({"episodes":{"1":[{"id":"7","title":")", R"("}]}})"), config)
                 .value.episodes.value(1)
                 .first()
                 .title();
         }},
        {"Xtream guide",
         [&] {
             // 20,001 is 4 × 5,000 + 1, so the length alone rules out padded Base64 and the title
             // is taken as plain text.
             return readShortEpg(json(R"({"epg_listings":[{"title":")",
                                      R"(","start_timestamp":"1700000000","stop_timestamp":"1700003600"}]})"))
                 .value.first()
                 .title;
         }},
        {"Stalker channels",
         [&] {
             return stalker::readChannels(
                        json(R"({"js":{"data":[{"id":"1","name":")", R"(","cmd":"ffrt http://l/1"}]}})"), portal, 10)
                 ->items.first()
                 .name();
         }},
        {"Stalker categories",
         [&] { return stalker::readCategories(json(R"({"js":[{"id":"1","title":")", R"("}]})"))->first().name; }},
        {"Stalker films",
         [&] {
             return stalker::readFilmPage(json(R"({"js":{"data":[{"id":"1","name":")", R"(","cmd":"/f/1.mpg"}]}})"),
                                          portal, 10)
                 .films.first()
                 .title();
         }},
        {"Stalker series",
         [&] {
             return stalker::readSeriesPage(json(R"({"js":{"data":[{"id":"1","name":")", R"("}]}})"), portal, 10)
                 .series.first()
                 .title();
         }},
        {"M3U channels",
         [&] { return parseM3u(json("#EXTM3U\n#EXTINF:-1,", "\nhttp://l/1.ts\n")).liveChannels.first().name(); }},
        {"M3U groups",
         [&] {
             // Here the huge text is the group and the channel itself is called Eins. The group's
             // name comes out through categoriesFor(), which gathers the live categories from the
             // parsed content.
             const M3uContent content =
                 parseM3u(json("#EXTM3U\n#EXTINF:-1 group-title=\"", "\",Eins\nhttp://l/1.ts\n"));
             return categoriesFor(content, u"live").first().name;
         }},
        {"radio stations",
         [&] {
             // The station is built as a JSON object directly, so json() is not needed;
             // toStdString() supplies the UTF-8 that the library expects.
             return RadioStation::fromJson(nlohmann::ordered_json{{"stationuuid", "u"},
                                                                  {"name", kRiesig.toStdString()},
                                                                  {"url", "http://r"}})
                 ->name;
         }},
        {"film-data cast",
         [&] {
             // castOf() takes parsed JSON, so the text goes through the parser first.
             return castOf(nlohmann::ordered_json::parse(json(R"({"cast":[{"id":1,"name":")", R"("}]})")), {})
                 .first()
                 .name;
         }},
        {"film-data films",
         [&] {
             return movieCreditsOf(nlohmann::ordered_json::parse(json(R"({"cast":[{"id":1,"title":")", R"("}]})")))
                 .first()
                 .title;
         }},
    };
    // The label names the reader at fault, as the compared texts look the same for all of them.
    for (const auto &c : cases)
        EXPECT_EQ(c.name(), kGekappt) << c.reader;
}
