/*
 * Feeds replies of the player API to the parsers and checks the models that come out. The list
 * parsers take a ParseJob with text, base address and credentials, while the smaller replies go
 * through read functions that take the bytes directly. The rule tested throughout is that a bad
 * element is dropped from its list, whereas a reply that is broken or of the wrong kind fails as a
 * whole. Stream addresses are compared with those of the URL helpers. The last test sends such
 * replies through XtreamClient and a loopback server; it and the film details test change
 * process-wide state and reset it at their end.
 */
#include "core/models/title_year.h"
#include "core/utils/capped_text.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/provider_seams.h"
#include "core/xtream/xtream_client.h"
#include "core/xtream/xtream_parsers.h"
#include "core/xtream/xtream_urls.h"
#include "support/fake_player_api.h"
#include "support/fixtures.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tolvek;

namespace {

// The parsers only build addresses from this base; nothing is ever sent to it.
const QString kBase = QStringLiteral("http://panel.example:8080");

QByteArray fixture(const QString &name)
{
    return test::fixture(QStringLiteral("xtream/") + name);
}

// Only the password can be varied here. The test that needs other user names as well fills a
// ParseJob itself.
ParseJob job(QByteArray text, QString password = QStringLiteral("pw"))
{
    return ParseJob{std::move(text), kBase, QStringLiteral("user"), std::move(password)};
}

XtreamConfig configFor(const QString &base)
{
    XtreamConfig c;
    c.baseUrl = base;
    c.username = QStringLiteral("user");
    c.password = QStringLiteral("pw");
    c.alleAdressen = {base};
    return c;
}

TEST(XtreamListTest, LiveListKeepsGoodElementsAndSkipsBadOnes)
{
    // Shaped like real panels: numbers as strings, escaped slashes, nulls, missing fields.
    const QByteArray reply = R"([
      {"num":1,"name":" Das Erste HD ","stream_type":"live","stream_id":12,
       "stream_icon":"http:\/\/logo.example\/ard.png","epg_channel_id":"daserste.de","added":"1600000000",
       "category_id":"5","category_ids":[5],"tv_archive":1,"tv_archive_duration":"7"},
      {"name":"\u00d61 \u2605","stream_id":"13","stream_icon":null,"epg_channel_id":null,"category_id":7,"tv_archive":"1"},
      {"name":"Kein Archiv","stream_id":14,"tv_archive":0},
      {"name":"Buchstabe","stream_id":"1a"},
      {"name":42,"stream_id":15},
      {"name":"Falscher Guide","stream_id":16,"epg_channel_id":5},
      {"name":"","stream_id":17},
      {"stream_id":18},
      7, null, "text",
      {"name":"Letzter","stream_id":19,"category_id":null}
    ])";
    const QList<LiveChannel> channels = parseLiveList(job(reply)).value;

    // Left are the ids 12, 13, 14 and 19. "1a" is no number, the name 42 and the guide id 5 have
    // the wrong type, two elements have an empty or no name, and 7, null and "text" are no
    // objects. None of them may end the list, so the good element after them still has to arrive.
    ASSERT_EQ(channels.size(), 4);
    EXPECT_EQ(channels[0].streamId(), 12);
    EXPECT_EQ(channels[0].name(), QStringLiteral("Das Erste HD"));
    EXPECT_EQ(channels[0].logo(), QStringLiteral("http://logo.example/ard.png"));
    EXPECT_EQ(channels[0].categoryId(), QStringLiteral("5"));
    EXPECT_TRUE(channels[0].archive());
    EXPECT_EQ(channels[0].url(), kBase + QStringLiteral("/live/user/pw/12.ts"));

    // Ids are converted both ways: stream_id "13" becomes a number and category_id 7 becomes text.
    // A null logo counts as missing and does not cost the channel its place, unlike a value of the
    // wrong type.
    EXPECT_EQ(channels[1].streamId(), 13);
    EXPECT_EQ(channels[1].name(), QStringLiteral("\u00d61 \u2605"));
    EXPECT_FALSE(channels[1].logo().has_value());
    EXPECT_EQ(channels[1].categoryId(), QStringLiteral("7"));
    EXPECT_TRUE(channels[1].archive());

    EXPECT_FALSE(channels[2].archive());
    EXPECT_EQ(channels[3].name(), QStringLiteral("Letzter"));
    EXPECT_FALSE(channels[3].categoryId().has_value());
}

// Neither a reply that is not JSON nor JSON that is no list passes for an empty catalogue: each fails with what it
// is, the object panels send for a disabled or expired account with its own failure. Only a list, empty or not, is one.
TEST(XtreamListTest, BrokenRepliesAndRepliesThatAreNoListFailWithWhatTheyAre)
{
    // Taken from the function that makes the error, so the test does not depend on its wording.
    const QString notJson = notJsonError().message;
    // The cases form three groups. The first cannot be parsed as JSON, which includes a complete
    // list followed by a stray x and one with a trailing comma. The second is a user_info with
    // auth 0, as a number or as text; the Latin-1 byte in its message must not turn it into a JSON
    // error. The third is valid JSON of another shape, and an active account or an empty user_info
    // belongs there, not in the second.
    const struct
    {
        const char *reply;
        QString failure;
    } cases[] = {
        {"", notJson},
        {" ", notJson},
        {"[", notJson},
        {"[{\"stream_id\":1,\"name\":\"a\"}", notJson},
        {"<html>502 Bad Gateway</html>", notJson},
        {"[{\"stream_id\":1,\"name\":\"a\"}] x", notJson},
        {"[{\"stream_id\":1,\"name\":\"a\",}]", notJson},
        {"{\"a\":", notJson},
        {"\xFF", notJson},
        {"{\"user_info\":{\"auth\":0}}", ProviderError::kZugangInaktiv},
        {"{\"user_info\":{\"auth\":\"0\",\"status\":\"Disabled\",\"message\":\"Gesperrt f\xFCr Sie\"}}",
         ProviderError::kZugangInaktiv},
        {"{\"user_info\":{\"auth\":1,\"status\":\"Active\"}}", ProviderError::kKeineListe},
        {"{\"user_info\":{}}", ProviderError::kKeineListe},
        {"{}", ProviderError::kKeineListe},
        {"null", ProviderError::kKeineListe},
        {"\"text\"", ProviderError::kKeineListe},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        const ProviderResult<QList<LiveChannel>> live = parseLiveList(job(c.reply));
        ASSERT_FALSE(live.ok());
        EXPECT_EQ(live.error->message, c.failure);
        // If a parser wrongly succeeds there is no error to read. The default error put in its
        // place makes the comparison fail, where reading the empty optional would be undefined.
        EXPECT_EQ(parseVodList(job(c.reply)).error.value_or(ProviderError{}).message, c.failure);
        EXPECT_EQ(parseSeriesList(job(c.reply)).error.value_or(ProviderError{}).message, c.failure);
        // A category list fails as the big lists do, an empty body apart (it reads as an empty list).
        if (*c.reply) {
            EXPECT_EQ(readCategories(c.reply).error.value_or(ProviderError{}).message, c.failure);
        }
    }
    // The last reply is a list whose elements are all unusable. It is still a valid list, so the
    // result is ok and empty, not a failure.
    for (const char *reply : {"[]", " [ ] ", "[7, null]"}) {
        for (const bool ok : {parseLiveList(job(reply)).ok(), parseVodList(job(reply)).ok(),
                              parseSeriesList(job(reply)).ok(), readCategories(reply).ok()})
            EXPECT_TRUE(ok) << reply;
        EXPECT_TRUE(parseLiveList(job(reply)).value.isEmpty()) << reply;
    }
}

// The interesting keys last in their objects, so that white space and line ends follow their values.
TEST(XtreamListTest, PrettyPrintedRepliesReadLikeCompactOnes)
{
    const QByteArray live = "[\n  {\n    \"name\" : \"Eins\" ,\n    \"stream_id\" : 1 ,\n"
                            "    \"category_id\" : \"5\"\t,\n    \"tv_archive\" : 1\r\n  },\n"
                            "  {\n    \"name\": \"Zwei\",\n    \"stream_id\": \"2\",\n    \"tv_archive\": \"1\",\n"
                            "    \"category_id\": 5\n  }\n]\n";
    const QList<LiveChannel> channels = parseLiveList(job(live)).value;
    ASSERT_EQ(channels.size(), 2);
    // The two elements swap the forms: the first has category_id as text and tv_archive as a
    // number, the second the other way round. Each form is thus followed once by a blank, tab or
    // line end, and both channels must read the same.
    for (const LiveChannel &channel : channels) {
        EXPECT_TRUE(channel.archive()) << channel.name().toStdString();
        EXPECT_EQ(channel.categoryId(), QStringLiteral("5")) << channel.name().toStdString();
    }

    const QByteArray films = "[ {\n  \"name\": \"Heat (1995)\",\n  \"stream_id\": 3,\n  \"category_id\": 50\n} ]";
    // value(0) gives a default item if the list is empty, so a failed parse shows up as a missing
    // category and not as an access out of range.
    EXPECT_EQ(parseVodList(job(films)).value.value(0).categoryId(), QStringLiteral("50"));

    const QByteArray series = "[\n {\n  \"series_id\": 4,\n  \"name\": \"Manifest\",\n  \"category_id\": \"338\"  ,\n"
                              "  \"last_modified\": 1553135428\n },\n {\n  \"series_id\": 5,\n  \"name\": \"B\",\n"
                              "  \"last_modified\": \"1553135429\"\n }\n]";
    const QList<SeriesItem> items = parseSeriesList(job(series)).value;
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].categoryId(), QStringLiteral("338"));
    // The time is kept as text. Sent as a bare number or in quotes, it must come out as the same
    // digits, without the white space that follows it.
    EXPECT_EQ(items[0].lastModified(), QStringLiteral("1553135428"));
    EXPECT_EQ(items[1].lastModified(), QStringLiteral("1553135429"));
}

// Big replies are read piece by piece; nested lists of objects shaped like the elements must not confuse it.
TEST(XtreamListTest, BigListsReadTheSameWhateverTheyNest)
{
    // The second round adds objects inside each element that carry the same keys num and name. A
    // reader that took each opening brace or each name for a new element would find too many
    // channels or wrong names.
    for (const QByteArray &nested : {QByteArray(), QByteArray(R"(,"extra":[{"num":1},{"num":2,"name":"x"}])")}) {
        QByteArray reply = "[";
        constexpr int kCount = 36000;
        for (int i = 1; i <= kCount; ++i) {
            const QByteArray n = QByteArray::number(i);
            reply += (i > 1 ? "," : "") + QByteArray(R"({"num":)") + n + R"(,"name":"Sender )" + n +
                     R"(","stream_id":")" + n + R"(","stream_icon":"http:\/\/logo.example\/)" + n +
                     R"(.png","category_id":")" + QByteArray::number(i % 7) + '"' + nested + "}";
            // After element 18000 comes one without an id, which has to vanish without shifting
            // the others. The indexes 17999 and 18000 checked below lie on both sides of that gap
            // and must hold the ids 18000 and 18001.
            if (i == kCount / 2)
                reply += R"(,{"num":0,"name":"ohne Id"})";
        }
        reply += "]";
        // Guards the premise of the test: 3 MiB are 3,145,728 bytes, so the 36,000 elements must
        // average more than 87 bytes. If someone shortens them, this fails before the test quietly
        // stops covering big replies.
        ASSERT_GT(reply.size(), 3 << 20);

        const QList<LiveChannel> channels = parseLiveList(job(reply)).value;
        ASSERT_EQ(channels.size(), kCount) << nested.toStdString();
        for (int i : {0, kCount / 2 - 1, kCount / 2, kCount - 1}) {
            EXPECT_EQ(channels[i].streamId(), i + 1);
            EXPECT_EQ(channels[i].name(), QStringLiteral("Sender %1").arg(i + 1));
            EXPECT_EQ(channels[i].logo(), QStringLiteral("http://logo.example/%1.png").arg(i + 1));
            EXPECT_EQ(channels[i].categoryId(), QString::number((i + 1) % 7));
        }
        // Only the closing bracket is removed. Every element is still complete, yet the reply must
        // fail: a reader working in pieces may not hand out what it has collected before it has
        // seen the end.
        reply.chop(1);
        EXPECT_FALSE(parseLiveList(job(reply)).ok());
    }
}

TEST(XtreamListTest, FilmListReadsTitleYearExtensionAndIds)
{
    // The longer delimiter is needed because a name ending in a year contains a parenthesis
    // followed by a quote, which would close a plain raw string.
    const QByteArray reply = R"~([
      {"name":"Der Film (2019)","stream_id":"21","container_extension":"mkv","rating":"7.5","tmdb":"",
       "tmdb_id":"603","is_adult":"1","added":"1600000000","category_id":"50","stream_icon":"http:\/\/i\/a.jpg"},
      {"name":"Der Film (1850)","stream_id":22,"rating":8,"tmdb":604,"is_adult":0},
      {"name":"Alt (1850)","stream_id":23,"year":"1850","container_extension":" "},
      {"name":"Fehler","stream_id":24,"container_extension":5}
    ])~";
    const QList<VodItem> films = parseVodList(job(reply)).value;

    // The fourth film is dropped because its extension is a number. A missing or blank extension,
    // as in the second and third, is no fault and leads to mp4.
    ASSERT_EQ(films.size(), 3);
    EXPECT_EQ(films[0].title(), QStringLiteral("Der Film"));
    EXPECT_EQ(films[0].year(), 2019);
    EXPECT_EQ(films[0].url(), kBase + QStringLiteral("/movie/user/pw/21.mkv"));
    EXPECT_EQ(films[0].rating(), 7.5);
    // The field tmdb is present but empty, so the value comes from tmdb_id. In the next film tmdb
    // itself holds 604 and is used.
    EXPECT_EQ(films[0].tmdbId(), 603);
    EXPECT_TRUE(films[0].adult());
    EXPECT_EQ(films[0].added(), QDateTime::fromSecsSinceEpoch(1600000000));
    EXPECT_EQ(films[0].icon(), QStringLiteral("http://i/a.jpg"));
    EXPECT_EQ(films[0].categoryId(), QStringLiteral("50"));

    // 1850 in parentheses is not taken for a year, so it stays part of the title and the year
    // remains unset.
    EXPECT_EQ(films[1].title(), QStringLiteral("Der Film (1850)"));
    EXPECT_FALSE(films[1].year().has_value());
    EXPECT_EQ(films[1].url(), kBase + QStringLiteral("/movie/user/pw/22.mp4"));
    EXPECT_EQ(films[1].tmdbId(), 604);
    EXPECT_FALSE(films[1].adult());
    EXPECT_FALSE(films[1].added().has_value());

    // Here 1850 comes from the field year, which is taken as sent. The limit that applies to a
    // year in a title does not apply to it.
    EXPECT_EQ(films[2].year(), 1850);
    EXPECT_TRUE(films[2].url().endsWith(QStringLiteral("/23.mp4")));
}

TEST(XtreamListTest, SeriesListReadsARealReply)
{
    const QByteArray reply = fixture(QStringLiteral("get_series.json"));
    // A fixture that cannot be found would otherwise look like a fault of the parser.
    ASSERT_FALSE(reply.isEmpty());
    const QList<SeriesItem> series = parseSeriesList(job(reply)).value;

    ASSERT_EQ(series.size(), 3);
    EXPECT_EQ(series[0].seriesId(), 10);
    EXPECT_EQ(series[0].title(), QStringLiteral("Nordlicht"));
    EXPECT_EQ(series[0].lastModified(), QStringLiteral("1553135428"));
    EXPECT_EQ(series[0].rating(), 7.0);
    EXPECT_EQ(series[0].categoryId(), QStringLiteral("338"));
    EXPECT_TRUE(series[0].cover()->startsWith(QStringLiteral("http://portal.")));
    EXPECT_TRUE(series[0].plot()->startsWith(QStringLiteral("After a storm")));
    EXPECT_EQ(series[1].title(), QStringLiteral("Hafenwache"));
    EXPECT_EQ(series[1].year(), 2018);
}

TEST(XtreamUrlTest, CredentialsAreEncodedAsPathSegments)
{
    EXPECT_EQ(xtreamLiveUrl(kBase, QStringLiteral("Abc123"), QStringLiteral("xYz789"), 5),
              kBase + QStringLiteral("/live/Abc123/xYz789/5.ts"));
    // Left bare, each of these would change the address: # starts the fragment, ? the query, / a
    // new segment, and % an escape.
    const QString password = QStringLiteral("p#w?d/x y%");
    for (const QString &url : {xtreamLiveUrl(kBase, QStringLiteral("us er"), password, 5),
                               xtreamMovieUrl(kBase, QStringLiteral("us er"), password, 6, u"mkv"),
                               xtreamEpisodeUrl(kBase, QStringLiteral("us er"), password, 7, u"mp4")}) {
        // The default tolerant mode repairs a bare percent sign or blank without a word, which
        // would hide a missing encoding; strict mode rejects it.
        const QUrl parsed(url, QUrl::StrictMode);
        ASSERT_TRUE(parsed.isValid()) << url.toStdString();
        EXPECT_TRUE(parsed.query().isEmpty() && parsed.fragment().isEmpty()) << url.toStdString();
        // Split while still encoded, since decoding first would turn the slash of the password
        // into a separator. The leading slash gives an empty first segment, so the five are:
        // empty, kind, user, password and file. That puts the credentials at 2 and 3.
        const QStringList segments = parsed.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
        ASSERT_EQ(segments.size(), 5) << url.toStdString();
        EXPECT_EQ(QUrl::fromPercentEncoding(segments[2].toLatin1()), QStringLiteral("us er"));
        EXPECT_EQ(QUrl::fromPercentEncoding(segments[3].toLatin1()), password);
    }
    EXPECT_EQ(parseLiveList(job(R"([{"name":"a","stream_id":1}])", password)).value.value(0).url(),
              xtreamLiveUrl(kBase, QStringLiteral("user"), password, 1));
}

// Records build their addresses when asked, from the list's template, the id and the extension; the result
// must be the address that used to be built whole, to the byte, whatever the credentials hold.
TEST(XtreamUrlTest, AddressesBuiltOnDemandEqualWholeAddresses)
{
    // Besides a plain account there are reserved characters, letters outside ASCII that need
    // several UTF-8 bytes each, a slash in the user name, and a password made of nothing but
    // reserved characters.
    const struct
    {
        QString user, password;
    } accounts[] = {
        {QStringLiteral("user"), QStringLiteral("pw")},
        {QStringLiteral("us er"), QStringLiteral("p#w?d/x y%")},
        {QStringLiteral("J\u00fcrgen"), QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c#1")},
        {QStringLiteral("a/b"), QStringLiteral("?#")},
    };
    const QByteArray live = R"([{"name":"Eins","stream_id":7},{"name":"Zwei","stream_id":"8"}])";
    // The four extensions cover a usual one, a missing one, one with blanks around and inside it,
    // and one outside ASCII.
    const QByteArray films = R"([{"name":"A","stream_id":9,"container_extension":"mkv"},
        {"name":"B","stream_id":10},{"name":"C","stream_id":11,"container_extension":" m p4 "},
        {"name":"D","stream_id":12,"container_extension":"\u00e4vi"}])";
    const QByteArray series = R"({"episodes":{"1":[{"id":13,"container_extension":"mkv"},{"id":14}]}})";
    for (const auto &a : accounts) {
        const std::string what = (a.user + u'|' + a.password).toStdString();
        const ParseJob base{{}, kBase, a.user, a.password};
        ParseJob liveJob = base;
        liveJob.text = live;
        const QList<LiveChannel> channels = parseLiveList(liveJob).value;
        ASSERT_EQ(channels.size(), 2);
        for (const LiveChannel &channel : channels)
            EXPECT_EQ(channel.url(), xtreamLiveUrl(kBase, a.user, a.password, channel.streamId())) << what;
        ParseJob filmJob = base;
        filmJob.text = films;
        const QList<VodItem> list = parseVodList(filmJob).value;
        ASSERT_EQ(list.size(), 4);
        // The expected extensions after reading: the missing one has become mp4, and " m p4 " has
        // lost its outer blanks but kept the inner one, which the address then has to encode.
        const QString extensions[] = {QStringLiteral("mkv"), QStringLiteral("mp4"), QStringLiteral("m p4"),
                                      QStringLiteral("\u00e4vi")};
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString whole = xtreamMovieUrl(kBase, a.user, a.password, list[i].streamId(), extensions[i]);
            EXPECT_EQ(list[i].url(), whole) << what;
            // A changed copy must keep what its address is built from. If copyWith lost the
            // template or the extension, only the copy would point elsewhere.
            EXPECT_EQ(list[i].copyWith({.genre = QStringLiteral("Drama")}).url(), whole) << what;
        }
        XtreamConfig config = configFor(kBase);
        config.username = a.user;
        config.password = a.password;
        const SeriesDetails details = readSeriesDetails(series, config).value;
        ASSERT_EQ(details.episodes.value(1).size(), 2);
        EXPECT_EQ(details.episodes[1][0].url(), xtreamEpisodeUrl(kBase, a.user, a.password, 13, u"mkv")) << what;
        EXPECT_EQ(details.episodes[1][1].url(), xtreamEpisodeUrl(kBase, a.user, a.password, 14, u"mp4")) << what;
    }
    // The loop compares two computed addresses and would miss an error common to both. This one is
    // spelled out: # is %23, ? is %3F, / is %2F, the blank is %20 and % is %25.
    EXPECT_EQ(parseVodList(job(films, QStringLiteral("p#w?d/x y%"))).value.value(2).url(),
              kBase + QStringLiteral("/movie/user/p%23w%3Fd%2Fx%20y%25/11.m%20p4"));
}

// A new password reaches lists fetched after the change; the channels already shown keep theirs.
TEST(XtreamUrlTest, ListsKeepTheAddressesOfTheirFetch)
{
    const QByteArray reply = R"([{"name":"Eins","stream_id":7}])";
    // Both lists come from the same reply and exist side by side. If the credentials were kept in
    // one place for all lists, the second parse would change the addresses of the first.
    const QList<LiveChannel> before = parseLiveList(job(reply, QStringLiteral("alt"))).value;
    const QList<LiveChannel> after = parseLiveList(job(reply, QStringLiteral("neu"))).value;
    EXPECT_EQ(before.value(0).url(), kBase + QStringLiteral("/live/user/alt/7.ts"));
    EXPECT_EQ(after.value(0).url(), kBase + QStringLiteral("/live/user/neu/7.ts"));
}

// Names are trimmed and split on their bytes where that is safe; blanks of any script at either end, and
// before the year, must give what trimming and splitting the decoded name gives.
TEST(XtreamListTest, NamesAreTrimmedAndSplitLikeTheirDecodedText)
{
    // Blanks outside ASCII, such as U+00A0, U+2003 and U+3000, take two or three bytes in UTF-8,
    // so code looking for single blank bytes does not see them. Letters and stars of several bytes
    // stand at the edges as well, where trimming must not cut into them.
    const char *names[] = {
        "Heat (1995)",       " Heat (1995) ",        "Heat\t(1995)\n",    "Heat\u00a0(1995)", "\u3000Heat (1995)\u3000",
        "Heat (1995)\u00a0", "Heat\u2003(1995)",     "\u00c4rger (2001)", "Caf\u00e9 (2001)", "(1995)",
        "Heat (1870)",       "Heat (1995) Extended", "\u00a0\u2003",      "Sender\u00a0HD",   "\u2605 Sterne \u2605",
    };
    nlohmann::json liveReply = nlohmann::json::array();
    nlohmann::json filmReply = nlohmann::json::array();
    int id = 0;
    for (const char *name : names) {
        ++id;
        liveReply.push_back({{"name", name}, {"stream_id", id}});
        filmReply.push_back({{"name", name}, {"stream_id", id}});
    }
    const QList<LiveChannel> channels = parseLiveList(job(QByteArray::fromStdString(liveReply.dump()))).value;
    const QList<VodItem> films = parseVodList(job(QByteArray::fromStdString(filmReply.dump()))).value;
    // The same reply serves for series once its id key is renamed. No name contains the text
    // stream_id, so the replacement touches keys only.
    const QList<SeriesItem> series =
        parseSeriesList(job(QByteArray::fromStdString(filmReply.dump()).replace("stream_id", "series_id"))).value;
    qsizetype kept = 0;
    for (const char *name : names) {
        const QString trimmed = QString::fromUtf8(name).trimmed();
        // The name made only of U+00A0 and U+2003 is empty once trimmed, and the parsers drop it
        // like any empty name. From there on kept lags behind the position in names: 15 names give
        // 14 records.
        if (trimmed.isEmpty())
            continue;
        // The expected values come from the general functions applied to the decoded text. The
        // test fixes that both ways agree, not what a year or a title is.
        const TitleYear split = splitTitleYear(trimmed);
        ASSERT_LT(kept, channels.size()) << name;
        EXPECT_EQ(channels[kept].name(), cappedName(trimmed)) << name;
        EXPECT_EQ(films[kept].title(), cappedName(split.title)) << name;
        EXPECT_EQ(films[kept].year(), split.year) << name;
        EXPECT_EQ(series[kept].title(), cappedName(split.title)) << name;
        EXPECT_EQ(series[kept].year(), split.year) << name;
        ++kept;
    }
    // The loop looks only at expected records, so one too many at the end of a list would go
    // unnoticed without these counts.
    EXPECT_EQ(channels.size(), kept);
    EXPECT_EQ(films.size(), kept);
    EXPECT_EQ(series.size(), kept);
}

TEST(XtreamReplyTest, CategoriesFromARealReplyAndOddElements)
{
    const auto real = readCategories(fixture(QStringLiteral("get_vod_categories.json")));
    ASSERT_TRUE(real.ok());
    ASSERT_EQ(real.value.size(), 12);
    EXPECT_EQ(real.value[0].id, QStringLiteral("501"));
    EXPECT_EQ(real.value[9].name, QStringLiteral("FILME | T\u00fcrk\u00e7e: G\u00fcne\u015f"));

    const auto odd = readCategories(R"([{"category_id":3,"category_name":" Sport ","stream_count":"12","is_adult":"1"},
        {"category_name":"ohne Id"},{"category_id":"4","category_name":""},{"category_id":"5","category_name":9},
        {"category_id":"6","category_name":"Kino","is_adult":0}])");
    // The categories 3 and 6 are left. The others lack an id, have an empty name or have a number
    // as their name.
    ASSERT_EQ(odd.value.size(), 2);
    EXPECT_EQ(odd.value[0].id, QStringLiteral("3"));
    EXPECT_EQ(odd.value[0].name, QStringLiteral("Sport"));
    // The count was sent as text and the id above as a number; each is converted to the type of
    // its field.
    EXPECT_EQ(odd.value[0].count, 12);
    EXPECT_TRUE(odd.value[0].adult);
    EXPECT_FALSE(odd.value[1].adult);

    EXPECT_FALSE(readCategories("{}").ok()) << "no list";
    // An empty body reads as an empty category list here, while the parsers of the big lists
    // report it as not being JSON.
    EXPECT_TRUE(readCategories("").ok());
    EXPECT_FALSE(readCategories("[{\"category_id\":").ok());
}

// 10^5 nested lists where a scalar belongs: such a value has no text form and reads as missing.
TEST(XtreamReplyTest, DeeplyNestedValuesReadAsMissing)
{
    // This is valid JSON, so the parser may not reject the reply. Code that turned such a value
    // into text by recursion would need 100,000 nested calls and could exhaust the stack.
    const QByteArray deep = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    const auto categories = readCategories(R"([{"category_id":)" + deep +
                                           R"(,"category_name":"Tief"},{"category_id":1,"category_name":"Flach"}])");
    ASSERT_TRUE(categories.ok());
    // A category without an id cannot be used, so the missing value costs the first element its
    // place. The reply as a whole stays valid and the flat neighbour is kept.
    ASSERT_EQ(categories.value.size(), 1);
    EXPECT_EQ(categories.value[0].id, QStringLiteral("1"));

    const auto account = readAccount(R"({"user_info":{"exp_date":)" + deep + R"(,"is_trial":)" + deep +
                                     R"(,"max_connections":)" + deep + "}}");
    ASSERT_TRUE(account.ok());
    EXPECT_FALSE(account.value.expiresAt.has_value());
    EXPECT_FALSE(account.value.trial);
    EXPECT_FALSE(account.value.maxConnections.has_value());

    const auto details =
        readSeriesDetails(R"({"episodes":{"1":[{"id":7,"title":"","episode_num":)" + deep + "}]}}", configFor(kBase));
    // The title is empty and the number is unreadable, so the substitute title stands without a
    // number.
    EXPECT_EQ(details.value.episodes.value(1).value(0).title(), QStringLiteral("Episode"));

    const auto live = parseLiveList(
        job(R"([{"stream_id":1,"name":"Tief","category_id":)" + deep + R"(},{"stream_id":2,"name":"Flach"}])"));
    ASSERT_TRUE(live.ok());
    // Here the whole channel goes, although a category_id of null would have kept it. The element
    // behind the deep value must still be found.
    ASSERT_EQ(live.value.size(), 1);
    EXPECT_EQ(live.value.first().streamId(), 2);
}

// Records what the film details hand to the release-date cache.
class RecordingSink final : public ReleaseDateSink
{
public:
    // Appends each call, so the test sees the order and number of reports as well as their values.
    void put(qint64 streamId, std::optional<QDate> date) override { puts.append({streamId, date}); }
    QList<std::pair<qint64, std::optional<QDate>>> puts;
};

TEST(XtreamReplyTest, FilmDetailsEnrichTheFilmAndReportTheReleaseDate)
{
    auto sink = std::make_shared<RecordingSink>();
    ReleaseDateSink::install(sink);
    const VodItem film({.streamId = 21, .title = QStringLiteral("Der Film"), .tmdbId = 5});

    const nlohmann::json full = nlohmann::json::parse(R"({"info":{"releasedate":"2019-05-01","plot":" Spannend. ",
        "genre":"Drama","tmdb_id":"77","duration":"01:45:30"},"movie_data":{}})");
    const VodItem rich = vodDetailsFrom(film, full);
    EXPECT_EQ(rich.releaseDate(), QDate(2019, 5, 1));
    EXPECT_EQ(rich.year(), 2019);
    EXPECT_EQ(rich.synopsis(), QStringLiteral("Spannend."));
    EXPECT_EQ(rich.genre(), QStringLiteral("Drama"));
    // The film already had the id 5, and the 77 of the reply must not replace it. Details fill
    // gaps; they do not overrule the id the film came with.
    EXPECT_EQ(rich.tmdbId(), 5);
    // 01:45:30 is 3600 + 2700 + 30 = 6330 seconds.
    EXPECT_EQ(rich.durationSecs(), 6330);

    const nlohmann::json sparse = nlohmann::json::parse(
        R"({"info":{"release_date":"","description":"Kurz","genre":" ","duration_secs":"600","plot":null}})");
    // This reply uses the other spellings: description stands in for the null plot, and
    // duration_secs, sent as text, gives the length directly. A genre of blanks counts as none.
    const VodItem plain = vodDetailsFrom(film, sparse);
    EXPECT_FALSE(plain.releaseDate().has_value());
    EXPECT_EQ(plain.synopsis(), QStringLiteral("Kurz"));
    EXPECT_FALSE(plain.genre().has_value());
    EXPECT_EQ(plain.durationSecs(), 600);

    EXPECT_EQ(vodDetailsFrom(film, nlohmann::json::parse(R"({"info":[]})")).title(), film.title());
    // Three calls give two reports. An empty date is passed on as "no date", so that the film
    // counts as looked up, but a reply whose info is no object says nothing about the film and is
    // not reported.
    ASSERT_EQ(sink->puts.size(), 2);
    EXPECT_EQ(sink->puts[0], std::make_pair(qint64(21), std::optional<QDate>(QDate(2019, 5, 1))));
    EXPECT_EQ(sink->puts[1], std::make_pair(qint64(21), std::optional<QDate>()));
    ReleaseDateSink::install(nullptr);
}

TEST(XtreamReplyTest, SeriesDetailsGroupSortAndNameEpisodes)
{
    const QByteArray reply = R"({
      "info":{"description":"Eine Reise.","cast":"A, B","rating":"8.1","releaseDate":"2018-09-24",
              "episode_run_time":"42"},
      "episodes":{
        "1":[{"id":"103","episode_num":3,"title":"Serie - S01E03 - Die Reise","container_extension":"mkv",
              "info":{"releasedate":"2018-10-08","duration":"00:42:10","plot":"x"}},
             {"id":"101","episode_num":"1","title":"","info":{"duration_secs":2500}},
             {"episode_num":2,"title":"ohne Id"}],
        "2":[{"id":"201","title":"  ","episode_num":4}],
        "zwei":[{"id":"900","episode_num":1}],
        "3":[{"title":"kaputt"}, 5],
        "4":"keine Liste"}})";
    const auto details = readSeriesDetails(reply, configFor(kBase));
    ASSERT_TRUE(details.ok());
    const SeriesDetails &d = details.value;

    EXPECT_EQ(d.plot, QStringLiteral("Eine Reise."));
    EXPECT_EQ(d.cast, QStringLiteral("A, B"));
    EXPECT_EQ(d.rating, 8.1);
    EXPECT_EQ(d.releaseDate, QDate(2018, 9, 24));
    EXPECT_EQ(d.episodeRunTime, 42);
    // "zwei" is no season number, season 3 holds no usable episode and season 4 is no list. Such
    // seasons must be left out entirely, not appear as empty entries.
    ASSERT_EQ(d.episodes.keys(), QList<int>({1, 2}));
    ASSERT_EQ(d.episodes[1].size(), 2);
    // The reply sends 103 before 101; the order follows the episode numbers 1 and 3, one of them
    // sent as text. The element without an id is gone.
    EXPECT_EQ(d.episodes[1][0].id(), 101);
    EXPECT_EQ(d.episodes[1][0].title(), QStringLiteral("Episode 1"));
    EXPECT_EQ(d.episodes[1][0].durationSecs(), 2500);
    EXPECT_EQ(d.episodes[1][0].url(), kBase + QStringLiteral("/series/user/pw/101.mp4"));
    // The series name and the S01E03 mark in front are cut off, leaving the title of the episode
    // itself.
    EXPECT_EQ(d.episodes[1][1].title(), QStringLiteral("Die Reise"));
    EXPECT_EQ(d.episodes[1][1].season(), 1);
    EXPECT_EQ(d.episodes[1][1].episodeNumber(), 3);
    EXPECT_EQ(d.episodes[1][1].releaseDate(), QDate(2018, 10, 8));
    // 00:42:10 is 42 * 60 + 10 = 2530 seconds.
    EXPECT_EQ(d.episodes[1][1].durationSecs(), 2530);
    EXPECT_EQ(d.episodes[1][1].url(), kBase + QStringLiteral("/series/user/pw/103.mkv"));
    // A title of blanks is replaced like an empty one. The number comes from episode_num, not from
    // the position in the season, which would be 1.
    EXPECT_EQ(d.episodes[2][0].title(), QStringLiteral("Episode 4"));

    EXPECT_TRUE(readSeriesDetails("[]", configFor(kBase)).value.episodes.isEmpty());
    EXPECT_FALSE(readSeriesDetails("{\"episodes\":", configFor(kBase)).ok());
}

TEST(XtreamReplyTest, ShortGuideDecodesBase64Titles)
{
    const auto guide = readShortEpg(R"({"epg_listings":[
      {"title":"VGFnZXNzY2hhdQ==","description":"TmFjaHJpY2h0ZW4gw7xiZXIgYWxsZXM=","start_timestamp":"1700000000",
       "stop_timestamp":"1700000900"},
      {"title":"Kein Base64!","start_timestamp":1700000900,"stop_timestamp":1700001800},
      {"start_timestamp":"1700001800","stop_timestamp":"1700002700","description":""},
      {"title":"VGFnZXNzY2hhdQ==","start_timestamp":"1700002700"},
      {"title":"Far out","start_timestamp":"1700002700","stop_timestamp":"9223372036854775807"}]})");
    ASSERT_TRUE(guide.ok());
    // Two of the five listings are dropped: one has no stop time, and the stop time of the last is
    // the largest 64-bit number, which would overflow when seconds are multiplied by 1000.
    ASSERT_EQ(guide.value.size(), 3);
    EXPECT_EQ(guide.value[0].title, QStringLiteral("Tagesschau"));
    EXPECT_EQ(guide.value[0].description, QStringLiteral("Nachrichten \u00fcber alles"));
    EXPECT_EQ(guide.value[0].startMs, 1'700'000'000'000);
    EXPECT_EQ(guide.value[0].endMs, 1'700'000'900'000);
    EXPECT_EQ(guide.value[0].start(), QDateTime::fromSecsSinceEpoch(1700000000));
    // A blank and an exclamation mark do not occur in the Base64 alphabet, so this title is kept
    // as it was sent.
    EXPECT_EQ(guide.value[1].title, QStringLiteral("Kein Base64!"));
    // A listing without a title is kept and shown with a dash, since its times are still of use;
    // the empty description counts as none.
    EXPECT_EQ(guide.value[2].title, QStringLiteral("\u2014"));
    EXPECT_FALSE(guide.value[2].description.has_value());

    EXPECT_TRUE(readShortEpg("[]").value.isEmpty());
    EXPECT_FALSE(readShortEpg("<html>").ok());
}

// A guide text in Base64 is shown decoded, also where the panel encoded Latin-1 (never as its Base64); a plain title
// that only looks like Base64 (one word of a multiple of four letters) stays as sent.
TEST(XtreamReplyTest, ShortGuideReadsBase64OfLatin1AsTextAndKeepsPlainWordsAsSent)
{
    // Teleshopping, Programmende and Testbild have 12, 12 and 8 letters, all from the Base64
    // alphabet, so they decode without any error. Valid decoding alone therefore cannot decide;
    // the decoded bytes have to make sense as text. Where a byte cannot be read, the expected text
    // shows U+FFFD in its place.
    const struct
    {
        const char *sent;
        QString shown;
    } cases[] = {
        {"TmFjaHJpY2h0ZW4gQ2Fm6SBN/G5jaGVu", QString::fromUtf8("Nachrichten Café München")},
        {"RWluIEZpbG0g/GJlciBDYWbpLUJlc2l0emVyIGluIE38bmNoZW4sIDE5ODIu",
         QString::fromUtf8("Ein Film über Café-Besitzer in München, 1982.")},
        {"R3L232U=", QString::fromUtf8("Größe")},
        {"TcO8bGxlciBDYWbp", QString::fromUtf8("Müller Caf\uFFFD")},
        {"VGFnZXNzY2hhdQ==", QStringLiteral("Tagesschau")},
        {"Teleshopping", QStringLiteral("Teleshopping")},
        {"Programmende", QStringLiteral("Programmende")},
        {"Testbild", QStringLiteral("Testbild")},
        {"Kein Base64!", QStringLiteral("Kein Base64!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        // The same text goes into title and description, because both must follow the same rule.
        // The times 1 and 2 merely make the listing complete enough to be kept.
        const auto guide = readShortEpg(QByteArray(R"({"epg_listings":[{"title":")") + c.sent + R"(","description":")" +
                                        c.sent + R"(","start_timestamp":1,"stop_timestamp":2}]})");
        ASSERT_EQ(guide.value.size(), 1);
        EXPECT_EQ(guide.value[0].title, c.shown);
        EXPECT_EQ(guide.value[0].description, c.shown);
    }
}

// The small replies read texts that are not UTF-8 leniently and keep every value around them.
TEST(XtreamReplyTest, SmallRepliesWithTextsThatAreNotUtf8KeepTheirValues)
{
    const auto details = readSeriesDetails("{\"episodes\":{\"1\":[{\"id\":5,\"title\":\"Caf\xE9\",\"episode_num\":1},"
                                           "{\"id\":6,\"title\":\"Zwei \\udc00\",\"episode_num\":2}]},"
                                           "\"info\":{\"plot\":\"\xDC"
                                           "ber M\xFC"
                                           "nchen\",\"rating\":\"7.5\"}}",
                                           configFor(kBase));
    ASSERT_TRUE(details.ok());
    ASSERT_EQ(details.value.episodes.value(1).size(), 2);
    EXPECT_EQ(details.value.episodes[1][0].title(), QString::fromUtf8("Café"));
    EXPECT_EQ(details.value.episodes[1][1].title(), QString::fromUtf8("Zwei \uFFFD"));
    EXPECT_EQ(details.value.plot, QString::fromUtf8("Über München"));
    // The rating stands behind the bad bytes, so it shows that reading went on after them with
    // nothing lost.
    EXPECT_EQ(details.value.rating, 7.5);

    const auto info = readVodInfo("{\"info\":{\"genre\":\"Com\xE9"
                                  "die\",\"duration_secs\":5400}}");
    ASSERT_TRUE(info.ok());
    // Takes the repaired reply on to the film details, where genre and length must both arrive.
    const VodItem film = vodDetailsFrom(VodItem({.streamId = 1, .title = QStringLiteral("Film")}), info.value);
    EXPECT_EQ(film.genre(), QString::fromUtf8("Comédie"));
    EXPECT_EQ(film.durationSecs(), 5400);

    const auto guide = readShortEpg("{\"epg_listings\":[{\"title\":\"Sp\xE4t \\ud800\",\"start_timestamp\":1,"
                                    "\"stop_timestamp\":2},{\"title\":\"VGFnZXNzY2hhdQ==\",\"start_timestamp\":2,"
                                    "\"stop_timestamp\":3}]}");
    ASSERT_EQ(guide.value.size(), 2);
    // The raw Latin-1 byte is read as the letter it stands for, whereas the lone first half of a
    // surrogate pair has no letter and becomes U+FFFD. The next listing is decoded as usual.
    EXPECT_EQ(guide.value[0].title, QString::fromUtf8("Sp\u00e4t \uFFFD"));
    EXPECT_EQ(guide.value[1].title, QStringLiteral("Tagesschau"));

    const auto account = readAccount("{\"user_info\":{\"status\":\"Aktiv f\xFCr Sie\",\"max_connections\":\"2\"}}");
    ASSERT_TRUE(account.ok());
    EXPECT_EQ(account.value.status, QString::fromUtf8("Aktiv für Sie"));
    EXPECT_EQ(account.value.maxConnections, 2);
}

TEST(XtreamReplyTest, AccountReadsExpiryAndConnections)
{
    const auto account = readAccount(R"({"user_info":{"status":"Active","exp_date":"1700000000","is_trial":"1",
        "active_cons":"1","max_connections":2},"server_info":{}})");
    ASSERT_TRUE(account.ok());
    EXPECT_EQ(account.value.status, QStringLiteral("Active"));
    EXPECT_EQ(account.value.expiresAt, QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_TRUE(account.value.trial);
    EXPECT_EQ(account.value.activeConnections, 1);
    EXPECT_EQ(account.value.maxConnections, 2);

    // Zero, as a number or as text, means no expiry just as null and a missing field do. Read as a
    // time, it would show the account as expired since 1970.
    for (const char *expiry : {R"("exp_date":0)", R"("exp_date":null)", R"("exp_date":"0")", R"("x":1)"}) {
        const QByteArray reply = QByteArray(R"({"user_info":{)") + expiry + "}}";
        EXPECT_FALSE(readAccount(reply).value.expiresAt.has_value()) << expiry;
    }
    // The fraction is cut off, not rounded, so .9 does not move the expiry to the next second.
    EXPECT_EQ(readAccount(R"({"user_info":{"exp_date":1700000000.9}})").value.expiresAt,
              QDateTime::fromSecsSinceEpoch(1700000000));
    // A user_info of the wrong type leaves the fields at their defaults, but text that breaks off
    // is an error.
    EXPECT_FALSE(readAccount(R"({"user_info":"nein"})").value.trial);
    EXPECT_FALSE(readAccount("{\"user_info\":{").ok());
}

// Every request of the facade against a loopback player API; the lists are parsed off the main thread.
TEST(XtreamApiTest, FacadeReadsEveryReplyOfThePlayerApi)
{
    test::FakePlayerApi api;
    ASSERT_TRUE(api.start());
    AdressWahl::instance().uebernehmen({api.baseUrl()}, {});
    api.answer(QStringLiteral("get_live_streams"), R"([{"name":"Eins","stream_id":"1","tv_archive":"1"}])");
    api.answer(QStringLiteral("get_vod_streams"), R"~([{"name":"Heat (1995)","stream_id":"2"}])~");
    api.answer(QStringLiteral("get_series"), fixture(QStringLiteral("get_series.json")));
    api.answer(QStringLiteral("get_series_categories"), fixture(QStringLiteral("get_series_categories.json")));
    api.answer(QStringLiteral("get_vod_info"), R"({"info":{"genre":"Krimi"}})");
    api.answer(QStringLiteral("get_series_info"), R"({"episodes":{"1":[{"id":"5","episode_num":"1","title":"A"}]}})");
    api.answer(QStringLiteral("get_short_epg"), R"({"epg_listings":[]})");
    XtreamClient client(configFor(api.baseUrl()));

    const auto live = QCoro::waitFor(client.getLiveStreams());
    ASSERT_EQ(live.value.size(), 1);
    EXPECT_EQ(live.value[0].url(), api.baseUrl() + QStringLiteral("/live/user/pw/1.ts"));
    // The category goes to the server as a query field; the reply is fixed, so the query checked
    // below is the proof.
    const auto films = QCoro::waitFor(client.getVodStreams(QStringLiteral("50")));
    ASSERT_EQ(films.value.size(), 1);
    EXPECT_EQ(films.value[0].year(), 1995);
    EXPECT_EQ(QCoro::waitFor(client.getSeries()).value.size(), 3);
    EXPECT_EQ(QCoro::waitFor(client.getSeriesCategories()).value.size(), 5);
    EXPECT_EQ(QCoro::waitFor(client.getVodDetails(films.value[0])).value.genre(), QStringLiteral("Krimi"));
    EXPECT_EQ(QCoro::waitFor(client.getSeriesDetails(10)).value.episodes[1][0].title(), QStringLiteral("A"));
    EXPECT_TRUE(QCoro::waitFor(client.getShortEpg(1, 3)).ok());

    // The exact list also shows that each call sent one request and none was repeated. The indexes
    // into queries() below follow this order: 1 is the film list, 2 the series, 4 the film
    // details, 5 the series details, 6 the short guide.
    EXPECT_EQ(api.actions(), QStringList({"get_live_streams", "get_vod_streams", "get_series", "get_series_categories",
                                          "get_vod_info", "get_series_info", "get_short_epg"}));
    EXPECT_EQ(api.queries()[1].queryItemValue(QStringLiteral("category_id")), QStringLiteral("50"));
    EXPECT_FALSE(api.queries()[2].hasQueryItem(QStringLiteral("category_id")));
    // The id 2 was text in the film list; it has passed through the parsed film into this request.
    EXPECT_EQ(api.queries()[4].queryItemValue(QStringLiteral("vod_id")), QStringLiteral("2"));
    EXPECT_EQ(api.queries()[5].queryItemValue(QStringLiteral("series_id")), QStringLiteral("10"));
    EXPECT_EQ(api.queries()[6].queryItemValue(QStringLiteral("stream_id")), QStringLiteral("1"));
    EXPECT_EQ(api.queries()[6].queryItemValue(QStringLiteral("limit")), QStringLiteral("3"));

    // A maintenance page with status 200, a reply that breaks off mid-list, or the object of a disabled account,
    // fails: no cache may keep it as an empty catalogue.
    for (const QByteArray &broken : {QByteArray("<html><body>Wartungsarbeiten</body></html>"),
                                     QByteArray(R"([{"name":"Eins","stream_id":"1"},{"na)")}) {
        // Replaces the good reply from above, so the same client that just read a list now has to
        // report a failure.
        api.answer(QStringLiteral("get_live_streams"), broken);
        const auto failed = QCoro::waitFor(client.getLiveStreams());
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error->message, notJsonError().message);
    }
    api.answer(QStringLiteral("get_series"), R"({"user_info":{"auth":0}})");
    const auto otherShape = QCoro::waitFor(client.getSeries());
    ASSERT_FALSE(otherShape.ok());
    EXPECT_EQ(otherShape.error->message, ProviderError::kZugangInaktiv);
    // Empties the process-wide address list, so later tests do not follow it to a server that is
    // gone.
    AdressWahl::instance().uebernehmen({}, {});
}

} // namespace
