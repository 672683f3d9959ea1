/*
 * Pins down how playlist bytes become a catalogue. parseM3uEntries pairs title lines with
 * addresses and reads their attributes; parseM3u sorts such entries into live channels, films and
 * series with episodes; categoriesFor counts the groups of one kind. Tables of small playlists
 * cover the format, large and random input covers robustness, a pair of regular expressions serves
 * as reference for the episode search, and fixture files cover longer lists. The helpers flatten
 * results into strings, so that one comparison checks content, order and count together.
 */
#include "core/source/m3u_parser.h"
#include "support/fixtures.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// Joins the six fields of an entry with bars, in the order EntryCase documents. An absent optional
// shows as "-", while one that is present but empty would leave nothing between its bars, so the
// two stay distinguishable in a failure.
QString describe(const M3uEntry &e)
{
    const QString none = QStringLiteral("-");
    return QStringList{e.title,
                       e.address,
                       e.logo.value_or(none),
                       e.group.value_or(none),
                       e.description.value_or(none),
                       e.guideId.value_or(none)}
        .join(u'|');
}

// Keeps the parser's order, so a comparison with the expected list also fails on a swapped,
// missing or additional entry.
QStringList describeAll(const QByteArray &playlist)
{
    QStringList out;
    for (const M3uEntry &e : parseM3uEntries(playlist))
        out.append(describe(e));
    return out;
}

QByteArray fixture(const char *name)
{
    return test::fixture(QStringLiteral("m3u/") + QLatin1String(name));
}

// Lets one helper serve channels, which have name(), and films, series and episodes, which have
// title(). The choice is made at compile time; the branch not taken is discarded, so a type needs
// just one of the two methods.
template <typename T> QStringList titles(const QList<T> &items)
{
    QStringList out;
    for (const T &item : items) {
        if constexpr (requires { item.name(); })
            out.append(item.name());
        else
            out.append(item.title());
    }
    return out;
}

// One playlist and the entries it must give; an empty list means that the parser finds nothing
// usable.
struct EntryCase
{
    const char *what;
    QByteArray playlist;
    QStringList entries; ///< title|address|logo|group|description|guide id, "-" for none
};

TEST(M3uEntries, ReadsTheFormatAndItsRealWorldVariants)
{
    // Two rows are worth tracing. In the unclosed-quote row the third quote opens a value that
    // never ends, so no comma lies outside quotes; the line is split at its first comma, inside
    // "a,b", which leaves no logo and the title b" x=",Titel. In the row with five addresses only
    // "Eins" survives: the others have an empty title, no title line of their own, a title line
    // without a comma, or a directive in lower case.
    const EntryCase cases[] = {
        {"byte order mark, CRLF and no header",
         "\xEF\xBB\xBF#EXTINF:-1 group-title=\"News\",Eins\r\nhttp://h/1\r\n#EXTINF:-1,Zwei\r\nhttp://h/2\r\n",
         {"Eins|http://h/1|-|News|-|-", "Zwei|http://h/2|-|-|-|-"}},
        {"other directives between title and address are skipped",
         "#EXTM3U x-tvg-url=\"http://epg\"\n#EXTINF:-1,Eins\n#EXTVLCOPT:http-user-agent=VLC\n#EXTGRP:Kino\n"
         "\n   \nhttp://h/1\n",
         {"Eins|http://h/1|-|-|-|-"}},
        {"all attributes, any case, later ones win, empty ones are ignored",
         "#EXTINF:-1 TVG-ID=\"id1\" tvg-logo=\"a.png\" tvg-logo=\"b.png\" Group-Title=\"G1\" group-title=\"\" "
         "tvg-plot=\"Plot\" tvg-country=\"DE\",Eins\nhttp://h/1\n",
         {"Eins|http://h/1|b.png|G1|Plot|id1"}},
        {"attributes without quotes are not attributes",
         "#EXTINF:-1 tvg-id=abc group-title=News tvg-logo=\"l.png\",Eins\nhttp://h/1\n",
         {"Eins|http://h/1|l.png|-|-|-"}},
        {"commas inside quoted values stay there",
         "#EXTINF:-1 tvg-name=\"A, B\" group-title=\"Filme, neu\",Titel, mit Komma\nhttp://h/1\n",
         {"Titel, mit Komma|http://h/1|-|Filme, neu|-|-"}},
        {"tvg-name titles an entry only when the text after the comma is empty",
         "#EXTINF:-1 tvg-name=\"Name\" group-title=\"G\",\nhttp://h/1\n#EXTINF:-1 tvg-name=\"Name\",Text\nhttp://h/2\n",
         {"Name|http://h/1|-|G|-|-", "Text|http://h/2|-|-|-|-"}},
        {"an unclosed quote falls back to the first comma",
         "#EXTINF:-1 tvg-logo=\"a,b\" x=\",Titel\nhttp://h/1\n",
         {"b\" x=\",Titel|http://h/1|-|-|-|-"}},
        {"entries without a title, a second address, a line without comma and lower-case directives",
         "#EXTINF:-1,\nhttp://h/1\n#EXTINF:-1,Eins\nhttp://h/2\nhttp://h/3\n#EXTINF:-1 tvg-logo=\"l\"\nhttp://h/4\n"
         "#extinf:-1,Klein\nhttp://h/5\n",
         {"Eins|http://h/2|-|-|-|-"}},
        {"a title line replaced by the next one before any address",
         "#EXTINF:-1 group-title=\"A\",Alt\n#EXTINF:-1,Neu\nhttp://h/1\n",
         {"Neu|http://h/1|-|-|-|-"}},
        {"blanks around titles and addresses, Unicode blanks included",
         "#EXTINF:-1 ,\xC2\xA0 Eins \xE3\x80\x80\n\t http://h/1 \xC2\xA0\n",
         {"Eins|http://h/1|-|-|-|-"}},
        {"a truncated last line still counts as an address",
         "#EXTINF:-1,Eins\nhttp://h/1\n#EXTINF:-1,Zwei\nhttp://h/2.t",
         {"Eins|http://h/1|-|-|-|-", "Zwei|http://h/2.t|-|-|-|-"}},
        {"a file cut inside the title line gives nothing for it",
         "#EXTINF:-1,Eins\nhttp://h/1\n#EXTINF:-1 tvg-name=\"Zw",
         {"Eins|http://h/1|-|-|-|-"}},
        {"an HTML error page",
         "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>\n<body>#EXTINF</body></html>\n",
         {}},
    };
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the row's
    // text names it in the output.
    for (const EntryCase &c : cases)
        EXPECT_EQ(describeAll(c.playlist), c.entries) << c.what;
}

TEST(M3uEntries, SurvivesVeryLongLinesAndArbitraryBytes)
{
    const QByteArray longTitle(2'000'000, 'x');
    // 200,000 attributes of six bytes make a title line of about 1.2 MB. The title after its comma
    // must still be found.
    const QByteArray longAttrs =
        QByteArray("#EXTINF:-1 ") + QByteArray("a=\"b\" ").repeated(200'000) + ",Lang\nhttp://h/1\n";
    EXPECT_EQ(parseM3uEntries("#EXTINF:-1," + longTitle + "\nhttp://h/1\n").first().title.size(), longTitle.size());
    EXPECT_EQ(describeAll(longAttrs), QStringList{"Lang|http://h/1|-|-|-|-"});

    // Titles that keep the episode search busy: a film-like address and no episode anywhere.
    const QByteArray dots = "#EXTINF:-1," + QByteArray(".s1 ").repeated(300'000) + "\nhttp://h/movie/1\n";
    // The title is 1.2 MB of season marks with no episode number behind them. A search that
    // scanned the rest of the title again from each mark would need quadratic time. With no
    // episode found, the "/movie/" address makes the entry a film.
    EXPECT_EQ(parseM3u(dots).films.size(), 1);

    // The buffer starts uninitialised, and its size is a multiple of four, so filling it as 32-bit
    // words covers it to the last byte. The fixed seed gives the same bytes on each run, which
    // makes the expectation of an empty catalogue repeatable.
    QByteArray binary(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(14);
    generator.fillRange(reinterpret_cast<quint32 *>(binary.data()), binary.size() / 4);
    const M3uContent fromBinary = parseM3u(binary);
    EXPECT_TRUE(fromBinary.liveChannels.isEmpty() && fromBinary.films.isEmpty() && fromBinary.series.isEmpty());

    // Invalid UTF-8 (a byte that is no Latin-1 text either) and NUL bytes end up as replacement characters, not as
    // a cut.
    static const char oddBytes[] = "#EXTINF:-1,A\x9F\x00Z\nhttp://h/1\n";
    // The explicit length carries the bytes behind the embedded NUL into the view; the minus one
    // leaves out the terminator of the literal.
    const QList<M3uEntry> odd = parseM3uEntries(QByteArrayView(oddBytes, sizeof oddBytes - 1));
    ASSERT_EQ(odd.size(), 1);
    // Four characters remain: "A", the replacement for 0x9F, the NUL itself and "Z".
    EXPECT_EQ(odd.first().title, QStringLiteral(u"A\uFFFD") + QChar(0) + u'Z');
    // A name in Latin-1 keeps its channel and the channels after it, and reads as meant.
    const M3uContent latin1 = parseM3u("#EXTINF:-1,Caf\xE9 M\xFC"
                                       "nchen\nhttp://h/1\n#EXTINF:-1,Zwei\nhttp://h/2\n");
    // Stops the test here if a channel is missing, because the next lines index into the list.
    ASSERT_EQ(latin1.liveChannels.size(), 2);
    EXPECT_EQ(latin1.liveChannels[0].name(), QStringLiteral(u"Café München"));
    EXPECT_EQ(latin1.liveChannels[1].name(), QStringLiteral("Zwei"));
}

// Texts that are not UTF-8 are read by the lenient rule of every reader, each text on its own: plainly Latin-1 reads
// as Latin-1, valid UTF-8 stays, and anything else keeps its UTF-8 with U+FFFD for each ill-formed part. Addresses
// and logos keep their bytes.
TEST(M3uEntries, ReadsTextsThatAreNotUtf8ByTheLenientRule)
{
    // Whether a text counts as Latin-1 is decided on its undecoded bytes. In "Caf\xC3\xA9
    // M\xFCnchen" the pair C3 A9 is a valid "é", so the text is held to be UTF-8 and the lone FC
    // becomes U+FFFD. In "Caf\xC3 \x85" the C3 lacks its second byte and 0x85 is a control code in
    // Latin-1, so both turn into U+FFFD. Trimming comes after decoding: the byte A0 has to become
    // a no-break space before it can be removed.
    const EntryCase cases[] = {
        {"a Latin-1 title, group, description and guide id",
         "#EXTM3U\n#EXTINF:-1 tvg-id=\"m\xFC.de\" group-title=\"M\xFCnchen\" tvg-plot=\"Caf\xE9\",Caf\xE9 M\xFCnchen\n"
         "http://h/1\n",
         {u"Café München|http://h/1|-|München|Café|mü.de"_s}},
        {"a Latin-1 tvg-name standing in for the title",
         "#EXTINF:-1 tvg-name=\"Caf\xE9\",\nhttp://h/1\n",
         {u"Café|http://h/1|-|-|-|-"_s}},
        {"valid UTF-8 stays beside a Latin-1 text, in the same line and in the next entry",
         "#EXTINF:-1 group-title=\"M\xC3\xBCnchen\",Caf\xE9\nhttp://h/1\n#EXTINF:-1,Caf\xC3\xA9\nhttp://h/2\n",
         {u"Café|http://h/1|-|München|-|-"_s, u"Café|http://h/2|-|-|-|-"_s}},
        {"a text with valid UTF-8 and a stray byte keeps its UTF-8",
         "#EXTINF:-1,Caf\xC3\xA9 M\xFCnchen\nhttp://h/1\n",
         {u"Café M\uFFFDnchen|http://h/1|-|-|-|-"_s}},
        {"a sequence cut short and a control byte of Latin-1 are no Latin-1 text",
         "#EXTINF:-1,Caf\xC3 \x85\nhttp://h/1\n",
         {u"Caf\uFFFD \uFFFD|http://h/1|-|-|-|-"_s}},
        {"a Latin-1 no-break space is a blank to trim",
         "#EXTINF:-1,Caf\xE9\xA0\nhttp://h/1\n",
         {u"Café|http://h/1|-|-|-|-"_s}},
        {"an address and a logo are not read as Latin-1",
         "#EXTINF:-1 tvg-logo=\"http://h/\xE9.png\",Caf\xE9\nhttp://h/\xE9\n",
         {u"Café|http://h/\uFFFD|http://h/\uFFFD.png|-|-|-"_s}},
    };
    for (const EntryCase &c : cases)
        EXPECT_EQ(describeAll(c.playlist), c.entries) << c.what;

    // The sorted catalogue reads them the same: names, categories and series.
    const M3uContent content = parseM3u("#EXTINF:-1 group-title=\"M\xFCnchen\",Caf\xE9\nhttp://h/1.ts\n"
                                        "#EXTINF:-1 group-title=\"S\xE9ries\",Caf\xE9 S01E02\nhttp://h/2.mkv\n");
    ASSERT_EQ(content.liveChannels.size(), 1);
    EXPECT_EQ(content.liveChannels[0].name(), u"Café"_s);
    EXPECT_EQ(content.liveChannels[0].categoryId(), u"München"_s);
    EXPECT_EQ(categoriesFor(content, u"live").value(0).name, u"München"_s);
    ASSERT_EQ(content.series.size(), 1);
    // The episode mark is cut from the decoded text "Café S01E02", leaving the name of the series.
    EXPECT_EQ(content.series[0].title(), u"Café"_s);
    EXPECT_EQ(content.series[0].categoryId(), u"Séries"_s);
}

TEST(M3uContent, SortsEntriesIntoLiveChannelsFilmsAndSeries)
{
    // Nine entries that must split into two channels, three films and four episodes of two series.
    // The address can outweigh the title: "Show S01E01 (2011)" has an episode mark and yet stays a
    // channel, because its address ends in ".ts".
    const QByteArray playlist =
        "#EXTM3U\n"
        "#EXTINF:-1 tvg-logo=\"l.png\" group-title=\" Nachrichten \",DE:  Nachrichten\t24\nhttp://h/1.ts\n"
        "#EXTINF:-1 group-title=\"Kino\" tvg-description=\"Ein Film\",Der.Film.(2019)\nhttp://h/movie/u/p/7\n"
        "#EXTINF:-1,Live am See\nhttps://fl1.moveonjoy.com/SEE/index.m3u8\n"
        "#EXTINF:-1 tvg-logo=\"c.png\" group-title=\"Serien\",Die.Serie.S01E02.Der.Anfang\nhttp://h/series/u/p/9.mp4\n"
        "#EXTINF:-1,DIE SERIE s01 e01 - Pilot\nhttp://h/series/u/p/8.MKV\n"
        "#EXTINF:-1,Die Serie S02E01\nhttp://h/x.avi\n"
        "#EXTINF:-1 tvg-logo=\"s.png\",Show 2x05\nhttp://h/show.mp4\n"
        "#EXTINF:-1,Show S01E01 (2011)\nhttp://h/1.ts\n"
        "#EXTINF:-1,S01E01 Ohne Namen (1800)\nhttp://h/2.mpeg\n";
    const M3uContent c = parseM3u(playlist);

    ASSERT_EQ(c.liveChannels.size(), 2);
    const LiveChannel &news = c.liveChannels.first();
    // Ids are hashes of a prefix for the kind plus the address, or the lower-case name for a
    // series. The literal numbers hold them fixed: a change to the hash or a prefix would give
    // known items new ids.
    EXPECT_EQ(news.streamId(), 583139020); // "m3u-live:http://h/1.ts", worked out by hand
    // Runs of blanks and tabs inside a title shrink to one blank: two spaces after "DE:" and a tab
    // before "24" in the source.
    EXPECT_EQ(news.name(), QStringLiteral("DE: Nachrichten 24"));
    EXPECT_EQ(news.url(), QStringLiteral("http://h/1.ts"));
    EXPECT_EQ(news.logo(), QStringLiteral("l.png"));
    EXPECT_EQ(news.categoryId(), QStringLiteral("Nachrichten"));
    EXPECT_EQ(c.liveChannels.last().name(), QStringLiteral("Show S01E01 (2011)"));

    // Dots in "Der.Film.(2019)" become blanks. "S01E01 Ohne Namen (1800)" has no name in front of
    // its episode mark, so there is no series to put it in and it counts as a film.
    EXPECT_EQ(titles(c.films), (QStringList{"Der Film (2019)", "Live am See", "S01E01 Ohne Namen (1800)"}));
    const VodItem &film = c.films.first();
    EXPECT_EQ(film.streamId(), 296593540); // "m3u-vod:http://h/movie/u/p/7"
    EXPECT_EQ(film.year(), 2019);
    EXPECT_EQ(film.synopsis(), QStringLiteral("Ein Film"));
    EXPECT_EQ(film.categoryId(), QStringLiteral("Kino"));
    // "(1800)" has the form of a year but is not accepted as one, unlike "(2019)" above.
    EXPECT_EQ(c.films.last().year(), std::nullopt);

    // "Die.Serie", "DIE SERIE" and "Die Serie" fall together once dots are blanks and case is
    // ignored; the title shown is that of the first entry.
    ASSERT_EQ(titles(c.series), (QStringList{"Die Serie", "Show"}));
    const SeriesItem &serie = c.series.first();
    EXPECT_EQ(serie.seriesId(), 812758354); // "m3u-series:die serie"
    EXPECT_EQ(serie.cover(), QStringLiteral("c.png"));
    EXPECT_EQ(serie.categoryId(), QStringLiteral("Serien"));
    const QList<Episode> episodes = c.episodes.value(serie.seriesId());
    ASSERT_EQ(episodes.size(), 3);
    // The playlist lists S01E02, S01E01 and S02E01; the result is ordered by season and number. A
    // title is the text behind the episode mark, and where none follows, as in "Die Serie S02E01",
    // it is built as "S2 E1".
    EXPECT_EQ(titles(episodes), (QStringList{"Pilot", "Der Anfang", "S2 E1"}));
    EXPECT_EQ(episodes[1].id(), 232350306); // "m3u-ep:http://h/series/u/p/9.mp4"
    EXPECT_EQ(episodes[1].url(), QStringLiteral("http://h/series/u/p/9.mp4"));
    EXPECT_EQ((std::pair{episodes[1].season(), episodes[1].episodeNumber()}), (std::pair{1, 2}));
    const QList<Episode> show = c.episodes.value(c.series.last().seriesId());
    ASSERT_EQ(show.size(), 1);
    EXPECT_EQ(show.first().title(), QStringLiteral("S2 E5"));
    EXPECT_EQ((std::pair{show.first().season(), show.first().episodeNumber()}), (std::pair{2, 5}));
    EXPECT_EQ(c.series.last().cover(), QStringLiteral("s.png"));

    EXPECT_TRUE(parseM3u("#EXTM3U\n").liveChannels.isEmpty());
}

// The episode forms are matched by hand for speed; random titles over the characters that matter must be
// sorted as the two patterns say.
TEST(M3uContent, RecognisesEpisodesAsTheirPatternsDo)
{
    // The name is matched lazily, so the first possible mark counts, and the digit limits cut long
    // numbers: "a s1 e123456" is season 1, episode 123, with "456" left over as text. "a-s-1-e-2"
    // does not match, since a digit has to follow the "s" directly.
    const QRegularExpression seasonForm(QStringLiteral("(.*?)[\\s._-]*[sS](\\d{1,2})[\\s._-]*[eE](\\d{1,3})(.*)$"));
    // The cross form needs a separator and at most two digits before the "x": "x 1x1" matches,
    // "a1x1" and "a 123x4" do not.
    const QRegularExpression crossForm(QStringLiteral("(.*?)[\\s._-]+(\\d{1,2})x(\\d{1,3})(.*)$"));
    const QRegularExpression blankName(QStringLiteral("^[\\s._]*$"));
    // A small alphabet of mark letters, digits and separators makes episode forms, and near misses
    // of them, frequent in short random titles.
    const QString alphabet = QStringLiteral("sSeEx0123 ._-\tab");
    QRandomGenerator generator(14);
    QStringList titles{"Die.Serie.S01E02.Der.Anfang",
                       "Show 2x05",
                       "S01E01",
                       "a s1 e123456",
                       "x 1x1",
                       "a1x1",
                       "a 123x4",
                       "._S1E1",
                       ". S1E1",
                       "a-s-1-e-2"};
    for (int i = 0; i < 20000; ++i) {
        QString title;
        // The upper bound is exclusive: titles have 1 to 15 characters.
        for (int n = int(generator.bounded(1, 16)); n > 0; --n)
            title += alphabet[int(generator.bounded(alphabet.size()))];
        titles.append(title);
    }
    // The running number in the address identifies a title again after parsing, and ".mkv" keeps
    // the entries away from the live channels.
    QByteArray playlist;
    for (qsizetype i = 0; i < titles.size(); ++i)
        playlist += "#EXTINF:-1," + titles[i].toUtf8() + "\nhttp://h/" + QByteArray::number(i) + ".mkv\n";
    const M3uContent c = parseM3u(playlist);
    QHash<QString, std::pair<int, int>> episodes;
    for (const QList<Episode> &list : c.episodes)
        for (const Episode &e : list)
            episodes.insert(e.url(), {e.season(), e.episodeNumber()});

    int checked = 0;
    // Runs over the parsed entries and not over the titles made above, because the parser trims
    // titles and gives no entry for a blank one.
    for (const M3uEntry &entry : parseM3uEntries(playlist)) {
        QRegularExpressionMatch m = seasonForm.match(entry.title);
        // The order matters: the cross form is consulted only for a title in which the season form
        // finds nothing.
        if (!m.hasMatch())
            m = crossForm.match(entry.title);
        const QString name = m.captured(1).trimmed();
        // A mark without a name before it is no episode. For "S01E01" and "._S1E1" the captured
        // name is empty, as the separators in front of the "S" belong to the mark.
        const bool blank = name.isEmpty() || (!name.contains(u' ') && blankName.match(name).hasMatch());
        const bool episode = m.hasMatch() && !blank;
        ASSERT_EQ(episodes.contains(entry.address), episode) << entry.title.toStdString();
        if (episode) {
            EXPECT_EQ(episodes.value(entry.address), (std::pair{m.captured(2).toInt(), m.captured(3).toInt()}))
                << entry.title.toStdString();
            ++checked;
        }
    }
    // Guards against a run that proves nothing because hardly any random title was an episode.
    EXPECT_GT(checked, 100);
}

TEST(M3uContent, CountsCategoriesPerKindSortedWithoutRegardToCase)
{
    // "beta" and "beta " are one category after trimming, with two films. "D" has no group and
    // shows up in no count. The two episodes of "Show" count as one series, so "Serien" gets 1 and
    // not 2.
    const QByteArray playlist = "#EXTINF:-1 group-title=\"beta\",A\nhttp://h/a.mkv\n"
                                "#EXTINF:-1 group-title=\"Alpha\",B\nhttp://h/b.mkv\n"
                                "#EXTINF:-1 group-title=\"beta \",C\nhttp://h/c.mkv\n"
                                "#EXTINF:-1,D\nhttp://h/d.mkv\n"
                                "#EXTINF:-1 group-title=\"Gamma\",E\nhttp://h/e.ts\n"
                                "#EXTINF:-1 group-title=\"Serien\",Show S01E01\nhttp://h/f.mkv\n"
                                "#EXTINF:-1 group-title=\"Serien\",Show S01E02\nhttp://h/g.mkv\n";
    const M3uContent c = parseM3u(playlist);
    // Writes categories as "name=count", with -1 for a missing count, and checks on the way that a
    // playlist category uses its name as id.
    auto describe = [&](QStringView kind) {
        QStringList out;
        for (const VodCategory &cat : categoriesFor(c, kind)) {
            EXPECT_EQ(cat.id, cat.name);
            out.append(cat.name + u'=' + QString::number(cat.count.value_or(-1)));
        }
        return out;
    };
    EXPECT_EQ(describe(u"vod"), (QStringList{"Alpha=1", "beta=2"}));
    EXPECT_EQ(describe(u"live"), QStringList{"Gamma=1"});
    EXPECT_EQ(describe(u"series"), QStringList{"Serien=1"});
    // A kind other than "vod" or "live" is answered like "series".
    EXPECT_EQ(describe(u"anything"), QStringList{"Serien=1"});
}

// Expected numbers for one fixture file; liveCategories is compared in the order categoriesFor
// returns.
struct FixtureCase
{
    const char *file;
    qsizetype live, films, series;
    QStringList liveCategories;
};

TEST(M3uContent, ParsesRealPlaylists)
{
    const FixtureCase cases[] = {
        {"cjk_groups.m3u", 12, 0, 0, {"4K超清", "体育频道", "新闻频道"}},
        {"crlf_bare_titles.m3u", 12, 0, 0, {}},
        {"de_at_groups.m3u", 6, 0, 0, {"IPTV-AT", "IPTV-DE"}},
        {"iptv-org_2020_channels_de.m3u", 50, 0, 0, {"Music", "News", "XXX"}},
        {"iptv-org_generated_countries_ca.m3u",
         15,
         14,
         0,
         {"Entertainment", "General", "Music", "News", "Outdoor", "Religious", "Shop", "Sports", "Undefined"}},
        {"iptv-org_streams_ad.m3u", 2, 0, 0, {}},
    };
    // Collects the failures of all files in one run, each marked with its file name.
    for (const FixtureCase &f : cases) {
        const M3uContent c = parseM3u(fixture(f.file));
        EXPECT_EQ(c.liveChannels.size(), f.live) << f.file;
        EXPECT_EQ(c.films.size(), f.films) << f.file;
        EXPECT_EQ(c.series.size(), f.series) << f.file;
        QStringList categories;
        for (const VodCategory &cat : categoriesFor(c, u"live"))
            categories.append(cat.name);
        EXPECT_EQ(categories, f.liveCategories) << f.file;
    }

    const M3uContent deAt = parseM3u(fixture("de_at_groups.m3u"));
    ASSERT_FALSE(deAt.liveChannels.isEmpty());
    EXPECT_EQ(deAt.liveChannels.first().name(), QStringLiteral("Kanal Eins HD"));
    EXPECT_EQ(deAt.liveChannels.first().url(),
              QStringLiteral("https://kanaleins-live.cdn.example.org/kanaleins/live/hls/de/master.m3u8"));
    EXPECT_EQ(deAt.liveChannels.first().logo(), QStringLiteral("https://logos.example.org/tv/kanaleinshd.png"));
    EXPECT_EQ(deAt.liveChannels.first().categoryId(), QStringLiteral("IPTV-DE"));

    const QList<M3uEntry> cjk = parseM3uEntries(fixture("cjk_groups.m3u"));
    ASSERT_EQ(cjk.size(), 12);
    EXPECT_EQ(cjk[2].title, QStringLiteral("体育-高清(1)"));
    // The bare "?" at the end belongs to the address and must survive.
    EXPECT_EQ(cjk[2].address,
              QStringLiteral("http://192.0.2.11/iptv.example.cn/PLTV/88888890/224/3221220011/index.m3u8?"));
    EXPECT_EQ(cjk[2].logo, QStringLiteral("https://logo.example.cn/tv/sport.png"));
    EXPECT_EQ(cjk[0].guideId, cjk[1].guideId);

    const QList<M3uEntry> crlf = parseM3uEntries(fixture("crlf_bare_titles.m3u"));
    ASSERT_FALSE(crlf.isEmpty());
    EXPECT_EQ(crlf.first().title, QStringLiteral("综合频道高清"));
    EXPECT_EQ(
        crlf.first().address,
        QStringLiteral("rtsp://198.51.100.7/PLTV/88888905/224/3221220001/10000100000000060000000000000001_0.smil"));
    // A title line without attributes leaves the group unset, not empty.
    EXPECT_EQ(crlf.first().group, std::nullopt);

    const QList<M3uEntry> ad = parseM3uEntries(fixture("iptv-org_streams_ad.m3u"));
    ASSERT_FALSE(ad.isEmpty());
    EXPECT_EQ(ad.last().guideId, QStringLiteral("AndorraTV.ad@SD"));
    EXPECT_EQ(ad.last().title, QStringLiteral("Andorra TV (1080p)"));

    const M3uContent de = parseM3u(fixture("iptv-org_2020_channels_de.m3u"));
    ASSERT_GE(de.liveChannels.size(), 3);
    EXPECT_EQ(de.liveChannels[2].name(), QStringLiteral("Allgäu TV"));
    // No category is reported as an absent value, not as an empty name or a made-up group.
    EXPECT_EQ(de.liveChannels[2].categoryId(), std::nullopt);

    const M3uContent ca = parseM3u(fixture("iptv-org_generated_countries_ca.m3u"));
    ASSERT_FALSE(ca.films.isEmpty());
    EXPECT_EQ(ca.films.first().title(), QStringLiteral("CHBL-TV"));
    EXPECT_EQ(ca.films.first().url(), QStringLiteral("https://fl1.moveonjoy.com/CA_GLOBAL/index.m3u8"));
    QStringList filmCategories;
    // The count is read without a check, so categories of a playlist must have one. The expected
    // counts add up to 14, the number of films in the table above. "Movies;Series" stays a single
    // category: a semicolon does not split a group.
    for (const VodCategory &cat : categoriesFor(ca, u"vod"))
        filmCategories.append(cat.name + u'=' + QString::number(*cat.count));
    EXPECT_EQ(filmCategories,
              (QStringList{"Movies=4", "Movies;Series=1", "Music=1", "Outdoor=1", "Sports=5", "Undefined=2"}));
}

} // namespace
