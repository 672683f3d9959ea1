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
const QString kGekappt = QString(kNamenHoechstens, u'n') + u"…"_s;
const QString kBeschreibungGekappt = QString(kBeschreibungHoechstens, u'n') + u"…"_s;
const QString kAkut(1, QChar(0x0301));
const QString kGestapelt = u'a' + kAkut.repeated(100'000);
const QString kDreissig = u'a' + kAkut.repeated(30);

QByteArray json(const char *vorher, const QString &text, const char *nachher)
{
    return QByteArray(vorher) + text.toUtf8() + nachher;
}

template <typename Text> struct Reader
{
    const char *reader;
    std::function<Text(const QString &)> read;
};

// Every reader of a provider's or server's names and titles, each giving the name of its first item.
QList<Reader<QString>> nameReaders()
{
    const XtreamConfig config{.baseUrl = u"http://127.0.0.1"_s, .username = u"u"_s, .password = u"p"_s};
    const auto job = [](QByteArray text) { return ParseJob{std::move(text), u"http://127.0.0.1"_s, u"u"_s, u"p"_s}; };
    const QString portal = u"http://127.0.0.1/c/"_s;
    return {
        {"Xtream channels",
         [=](const QString &n) {
             return parseLiveList(job(json(R"([{"stream_id":1,"name":")", n, R"("}])")))->first().name();
         }},
        {"Xtream films",
         [=](const QString &n) {
             return parseVodList(job(json(R"([{"stream_id":1,"name":")", n, R"("}])")))->first().title();
         }},
        {"Xtream series",
         [=](const QString &n) {
             return parseSeriesList(job(json(R"([{"series_id":1,"name":")", n, R"("}])")))->first().title();
         }},
        {"Xtream categories",
         [=](const QString &n) {
             return readCategories(json(R"([{"category_id":"1","category_name":")", n, R"("}])")).value.first().name;
         }},
        {"Xtream episodes",
         [=](const QString &n) {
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
             const M3uContent content =
                 parseM3u(json("#EXTM3U\n#EXTINF:-1 group-title=\"", n, "\",Eins\nhttp://l/1.ts\n"));
             return categoriesFor(content, u"live").first().name;
         }},
        {"radio stations",
         [=](const QString &n) {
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
    const XtreamConfig config{.baseUrl = u"http://127.0.0.1"_s, .username = u"u"_s, .password = u"p"_s};
    const QString portal = u"http://127.0.0.1/c/"_s;
    return {
        {"Xtream film details",
         [](const QString &t) {
             const auto info = readVodInfo(json(R"({"info":{"plot":")", t, R"("}})"));
             return vodDetailsFrom(VodItem({.streamId = 1, .title = u"Film"_s}), info.value).synopsis();
         }},
        {"Xtream series details",
         [=](const QString &t) {
             return readSeriesDetails(json(R"({"info":{"plot":")", t, R"("}})"), config).value.plot;
         }},
        {"Xtream series list",
         [](const QString &t) {
             const ParseJob job{json(R"([{"series_id":1,"name":"Serie","plot":")", t, R"("}])"), u"http://127.0.0.1"_s,
                                u"u"_s, u"p"_s};
             return parseSeriesList(job)->first().plot();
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
             return parseM3u(json("#EXTM3U\n#EXTINF:-1 tvg-description=\"", t, "\",Film\nhttp://l/1.mkv\n"))
                 .films.first()
                 .synopsis();
         }},
        {"M3U series",
         [](const QString &t) {
             return parseM3u(json("#EXTM3U\n#EXTINF:-1 tvg-plot=\"", t, "\",Serie S01E01\nhttp://l/1.mkv\n"))
                 .series.first()
                 .plot();
         }},
    };
}

} // namespace

TEST(CappedNames, ANameOfAnyLengthIsKeptWholeUpToTheBoundAndCutBeyondIt)
{
    CatalogArenaBuilder builder;
    const QString umlaute(kNamenHoechstens, u'ä');                      // twice as many bytes as characters
    const QString emoji = QString(kNamenHoechstens - 1, u'e') + u"😀"_s; // its pair would be split at the bound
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
    for (const Reader<QString> &r : nameReaders())
        EXPECT_EQ(r.read(kRiesig), kGekappt) << r.reader;
}

// Every reader of a description keeps it cut: a label lays it out whole each time its size is asked.
TEST(CappedDescriptions, EveryReaderCutsAHugeOneAndAHugeStackOfMarks)
{
    for (const Reader<std::optional<QString>> &r : descriptionReaders()) {
        EXPECT_EQ(r.read(kRiesig), kBeschreibungGekappt) << r.reader;
        EXPECT_EQ(r.read(kGestapelt), kDreissig) << r.reader;
        EXPECT_EQ(r.read(u"Eine Forscherin taucht hinab."_s), u"Eine Forscherin taucht hinab."_s) << r.reader;
    }
}

TEST(CappedDescriptions, ARunOfMarksKeepsItsFirstThirtyAndTheCutComesAfter)
{
    const QString musik = QString::fromUcs4(U"\U0001D167");
    const QString vietnamesisch = u"Tie\u0302\u0301ng Vie\u0323\u0302t"_s;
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
        const QByteArray utf8 = c.text.toUtf8();
        EXPECT_EQ(cappedDescription(c.text), c.kept) << c.label;
        EXPECT_EQ(builder.description(std::string_view(utf8.constData(), size_t(utf8.size()))).toString(), c.kept)
            << c.label;
    }
}
