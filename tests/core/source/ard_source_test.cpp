/*
 * Drives ArdSource with canned JSON pages and a fake clock, so no network or real time is
 * involved. The source asks FakePages for pages by address: the empty address stands for the home
 * page, which yields channels, films, series and categories, while a show's or player's own
 * address yields episodes or a stream. Coroutines are run to their end with QCoro::waitFor, and
 * the recorded addresses show when a fetch took place and when a kept page was used. Since a home
 * page is kept beyond a single ArdSource, the fixture calls ArdSource::forget() around every test.
 */
#include "core/models/stable_id.h"
#include "core/source/ard_source.h"
#include "support/fake_clock.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace tolvek;
using test::FakeClock;

namespace {

/// Page objects by address; an address without one gets the empty object.
class FakePages final : public ArdPageFetch
{
public:
    // The address is taken by value so that the coroutine frame owns its copy and no reference can
    // dangle after a suspension.
    QCoro::Task<QByteArray> page(QString address) override
    {
        // Recorded before the answer is looked up, so a request for an address without a page
        // counts as a fetch too.
        asked << address;
        co_return pages.value(address, QByteArrayLiteral("{}"));
    }

    QHash<QString, QByteArray> pages;
    QStringList asked;
};

// Builds the expected form of a library address: the prefix, then the target in URL-safe Base64.
// Trailing "=" padding is kept, and comparisons are on the whole string, so ArdSource has to
// encode in exactly this way.
QString wrapped(const QString &target)
{
    return QStringLiteral("ard://") + QString::fromLatin1(target.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

// Besides plain teasers this page carries the awkward ones: padded titles, a duration as text and
// as a number, a null image, targets listed twice (t1, t3), a teaser without target, a blank
// title, an unknown type, a section without title and one whose teasers are a string. Changing a
// teaser shifts the sizes and indexes expected below.
const QByteArray kHome = R"({"widgets":[
  {"title":" Neu ","teasers":[
    {"type":"ondemand","longTitle":" Film A ","shortTitle":"A","links":{"target":{"href":"https://a/t1"}},
     "images":{"aspect16x9":{"src":"https://img/a?w={width}"},"aspect1x1":{"src":"https://img/a1"}},
     "synopsis":"Worum es geht","duration":"5400"},
    {"type":"poster","shortTitle":"Film B","links":{"target":{"href":"https://a/t2"}},
     "images":{"aspect3x4":null,"aspect1x1":{"src":"https://img/b"}},"synopsis":"  ","duration":90},
    {"type":"live","title":"Das Erste  im Livestream","links":{"target":{"href":"https://a/t3"}},
     "images":{"aspect16x9":{"src":"https://img/live"}}},
    {"type":"show","title":"Serie S","links":{"target":{"href":"https://a/t4"}}},
    {"type":"external","title":"Fremd","links":{"target":{"href":"https://a/x"}}}]},
  {"teasers":[
    {"type":"ondemand","title":"Film A noch einmal","links":{"target":{"href":"https://a/t1"}}},
    {"type":"ondemand","title":"Film C","links":{"target":{"href":"https://a/t5"}}},
    {"type":"ondemand","title":"Ohne Ziel"},
    {"type":"ondemand","title":"  ","links":{"target":{"href":"https://a/leer"}}},
    {"type":"live","title":"Das Erste","links":{"target":{"href":"https://a/t3"}}},
    {"type":"compilation","title":"Sammlung K","links":{"target":{"href":"https://a/t6"}}}]},
  {"title":"Serien","teasers":"keine Liste"},
  {"title":"Mehr Serien","teasers":[
    {"type":"compilation","title":"Sammlung L","links":{"target":{"href":"https://a/t7"}}}]}]})";

class ArdSourceTest : public ::testing::Test
{
protected:
    // Without this, a home page kept by an earlier test would be served here and the fetch counts
    // would be off.
    void SetUp() override { ArdSource::forget(); }
    void TearDown() override { ArdSource::forget(); }

    // The source gets a plain pointer to the clock, so it must not outlive the fixture; a local in
    // the test body satisfies that.
    ArdSource source() { return ArdSource(pages, &clock); }

    // Shared with the source, which lets a test add or replace pages after the source has been
    // built.
    std::shared_ptr<FakePages> pages = std::make_shared<FakePages>();
    FakeClock clock;
};

TEST_F(ArdSourceTest, WithoutPagesOnlyTheLiveCategoryIsThere)
{
    ArdSource s;
    const auto live = QCoro::waitFor(s.categoriesFor(QStringLiteral("live")));
    ASSERT_TRUE(live.ok());
    ASSERT_EQ(live.value.size(), 1);
    EXPECT_EQ(live.value[0].id, QStringLiteral("Live"));
    EXPECT_EQ(live.value[0].name, QStringLiteral("Live"));
    EXPECT_EQ(live.value[0].count, std::nullopt);
    EXPECT_FALSE(live.value[0].adult);

    EXPECT_TRUE(QCoro::waitFor(s.categoriesFor(QStringLiteral("vod"))).value.isEmpty());
    EXPECT_TRUE(QCoro::waitFor(s.categoriesFor(QStringLiteral("series"))).value.isEmpty());
    EXPECT_TRUE(QCoro::waitFor(s.getLiveStreams()).value.isEmpty());
    EXPECT_TRUE(QCoro::waitFor(s.getVodStreams()).value.isEmpty());
    EXPECT_TRUE(QCoro::waitFor(s.getSeries()).value.isEmpty());
    EXPECT_TRUE(QCoro::waitFor(s.episodesOf(42)).value.isEmpty());
    const QString address = wrapped(QStringLiteral("https://a/t1"));
    EXPECT_TRUE(ArdSource::isWrapped(address));
    // The address is recognised as wrapped, yet with no pages to ask it comes back unchanged.
    EXPECT_EQ(QCoro::waitFor(s.resolve(address)), address);
}

TEST_F(ArdSourceTest, ReadsTheSectionsOfTheHomePage)
{
    pages->pages.insert(QString(), kHome);
    ArdSource s = source();

    const auto channels = QCoro::waitFor(s.getLiveStreams()).value;
    // Both live teasers point to t3 and collapse into one channel, which has the logo of the
    // first.
    ASSERT_EQ(channels.size(), 1);
    EXPECT_EQ(channels[0].name(), QStringLiteral("Das Erste"));
    // The id is derived from a prefix for the kind plus the target, not from the title, so a
    // renamed teaser keeps its id.
    EXPECT_EQ(channels[0].streamId(), stableId(u"ard-live:https://a/t3"));
    EXPECT_EQ(channels[0].url(), wrapped(QStringLiteral("https://a/t3")));
    EXPECT_EQ(channels[0].logo(), QStringLiteral("https://img/live"));
    EXPECT_EQ(channels[0].categoryId(), QStringLiteral("Live"));

    const auto films = QCoro::waitFor(s.getVodStreams()).value;
    // Six teasers are film candidates: the repeated t1, the one without a target and the one with
    // a blank title drop out, leaving three.
    ASSERT_EQ(films.size(), 3);
    EXPECT_EQ(films[0].title(), QStringLiteral("Film A"));
    EXPECT_EQ(films[0].streamId(), stableId(u"ard-vod:https://a/t1"));
    EXPECT_EQ(films[0].categoryId(), QStringLiteral("Neu")); // the first section keeps a target seen twice
    // The 16x9 image wins over the square one, and its {width} placeholder is filled with 640.
    EXPECT_EQ(films[0].icon(), QStringLiteral("https://img/a?w=640"));
    EXPECT_EQ(films[0].synopsis(), QStringLiteral("Worum es geht"));
    EXPECT_EQ(films[0].durationSecs(), 5400);
    EXPECT_EQ(films[1].title(), QStringLiteral("Film B"));
    // The 3x4 entry is null, so the square image is the fallback.
    EXPECT_EQ(films[1].icon(), QStringLiteral("https://img/b"));
    // A synopsis of nothing but spaces counts as absent, not as an empty text.
    EXPECT_EQ(films[1].synopsis(), std::nullopt);
    EXPECT_EQ(films[1].durationSecs(), 90);
    EXPECT_EQ(films[2].title(), QStringLiteral("Film C"));
    // Items of a section without title fall under "ARD".
    EXPECT_EQ(films[2].categoryId(), QStringLiteral("ARD"));
    EXPECT_EQ(films[2].durationSecs(), std::nullopt);

    const auto series = QCoro::waitFor(s.getSeries()).value;
    ASSERT_EQ(series.size(), 3);
    EXPECT_EQ(series[0].title(), QStringLiteral("Serie S"));
    EXPECT_EQ(series[0].seriesId(), stableId(u"ard-show:https://a/t4"));
    EXPECT_EQ(series[0].categoryId(), QStringLiteral("Neu"));
    EXPECT_EQ(series[1].categoryId(), QStringLiteral("ARD"));
    EXPECT_EQ(series[2].categoryId(), QStringLiteral("Mehr Serien"));

    // Categories: titled sections with teasers of the kind, counted.
    QStringList vod, shows;
    for (const VodCategory &c : QCoro::waitFor(s.categoriesFor(QStringLiteral("vod"))).value)
        vod << c.name + QLatin1Char('=') + QString::number(c.count.value_or(-1));
    // A missing count would show up as -1 instead of passing for a real number.
    for (const VodCategory &c : QCoro::waitFor(s.categoriesFor(QStringLiteral("series"))).value)
        shows << c.id + QLatin1Char('=') + QString::number(c.count.value_or(-1));
    EXPECT_EQ(vod, QStringList({"Neu=1"}));
    // The untitled section holds a series filed under "ARD", but gets no entry in this list.
    EXPECT_EQ(shows, QStringList({"Neu=1", "Mehr Serien=1"}));

    // One fetch served all of it.
    EXPECT_EQ(pages->asked, QStringList({QString()}));
}

// A page whose titles are not UTF-8 is read leniently: every teaser stays.
TEST_F(ArdSourceTest, TitlesThatAreNotUtf8KeepTheirTeasers)
{
    // The byte E9 on its own is é in Latin-1 and invalid in UTF-8. The escaped quote right after
    // it also ends the hex escape, which would otherwise swallow any following hex digits.
    pages->pages.insert(
        QString(), "{\"widgets\":[{\"title\":\"Neu\",\"teasers\":["
                   "{\"type\":\"ondemand\",\"title\":\"Caf\xE9\",\"links\":{\"target\":{\"href\":\"https://a/1\"}}},"
                   "{\"type\":\"ondemand\",\"title\":\"Zwei\",\"links\":{\"target\":{\"href\":\"https://a/2\"}}}]}]}");
    ArdSource s = source();
    const QList<VodItem> films = QCoro::waitFor(s.getVodStreams()).value;
    ASSERT_EQ(films.size(), 2);
    // The stray byte must come out as é, not as a replacement character.
    EXPECT_EQ(films[0].title(), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(films[1].title(), QStringLiteral("Zwei"));
}

TEST_F(ArdSourceTest, KeepsTheHomePageForHalfAnHourButNeverAnEmptyOne)
{
    ArdSource s = source();
    QCoro::waitFor(s.getVodStreams());
    QCoro::waitFor(s.getVodStreams());
    // No home page is set yet, so both calls got the empty object; it is not kept, and the second
    // call asks again.
    EXPECT_EQ(pages->asked.size(), 2);

    pages->pages.insert(QString(), kHome);
    QCoro::waitFor(s.getVodStreams());
    // One millisecond short of 1,800,000 the page still holds, and it serves the series although
    // the films had fetched it.
    clock.advanceMs(30 * 60 * 1000 - 1);
    QCoro::waitFor(s.getSeries());
    EXPECT_EQ(pages->asked.size(), 3);
    // At exactly 1,800,000 ms the page has expired, which makes this the fourth fetch.
    clock.advanceMs(1);
    QCoro::waitFor(s.getSeries());
    EXPECT_EQ(pages->asked.size(), 4);

    // The page fetched just now is still fresh and would hide the broken one inserted next.
    ArdSource::forget();
    pages->pages.insert(QString(), "<html>kein JSON</html>");
    EXPECT_TRUE(QCoro::waitFor(s.getVodStreams()).value.isEmpty());
    EXPECT_EQ(pages->asked.size(), 5);
}

TEST_F(ArdSourceTest, ReadsTheEpisodesOfAShowFromItsPage)
{
    // Show targets are remembered for the life of the process: a target no earlier run has listed.
    static int run = 0;
    // The counter gives a new target when the test is repeated within one process; with a fixed
    // one the show would already be known and the home page fetch expected below would not happen.
    const QString target = QStringLiteral("https://a/show-%1").arg(++run);
    pages->pages.insert(QString(), R"({"widgets":[{"title":"Serien","teasers":[
        {"type":"show","title":"Serie T","links":{"target":{"href":")" +
                                       target.toUtf8() + R"("}}}]}]})");
    pages->pages.insert(target, R"({"widgets":[
        {"title":"Folgen","teasers":[
          {"type":"ondemand","title":"Folge eins","links":{"target":{"href":"https://a/e1"}},"duration":"1800"},
          {"type":"live","title":"Nebenbei live","links":{"target":{"href":"https://a/l"}}}]},
        {"teasers":[{"type":"ondemand","title":"Folge zwei","links":{"target":{"href":"https://a/e2"}}}]}]})");
    ArdSource s = source();
    // The id alone cannot be turned back into an address, which is why the source needs the home
    // page to find the target.
    const qint64 show = stableId(QStringLiteral("ard-show:") + target);

    // Without the series list the show's target is looked up first.
    const auto episodes = QCoro::waitFor(s.episodesOf(show)).value;
    // The live teaser on the show's page is left out.
    ASSERT_EQ(episodes.size(), 2);
    EXPECT_EQ(episodes[0].id(), stableId(u"ard-ep:https://a/e1"));
    EXPECT_EQ(episodes[0].title(), QStringLiteral("Folge eins"));
    EXPECT_EQ(episodes[0].url(), wrapped(QStringLiteral("https://a/e1")));
    EXPECT_EQ(episodes[0].durationSecs(), 1800);
    // Numbering runs on across sections: the second section's first teaser is episode 2, not 1.
    EXPECT_EQ(episodes[1].episodeNumber(), 2);
    EXPECT_EQ(episodes[1].season(), 1);

    QCoro::waitFor(s.episodesOf(show));
    // Two entries after two calls: the second was answered without any fetch.
    EXPECT_EQ(pages->asked, QStringList({QString(), target}));
    EXPECT_TRUE(QCoro::waitFor(s.episodesOf(12345)).value.isEmpty());
}

// Splices the media value in as raw JSON, so a case can also pass something that is not a list.
// The second widget offers a 3840 wide file that would win if streams beyond the first widget were
// considered.
QByteArray playerPage(const QByteArray &media)
{
    return R"({"widgets":[{"mediaCollection":{"embedded":{"streams":[{"media":)" + media + R"(}]}}},
        {"mediaCollection":{"embedded":{"streams":[{"media":[{"url":"https://other/3840x2160.mp4"}]}]}}}]})";
}

TEST_F(ArdSourceTest, ResolvesToTheWidestFileElseTheHlsStream)
{
    struct Case
    {
        const char *name;
        QByteArray media;
        QString expected;
    };
    const QString target = QStringLiteral("https://a/player/1");
    // The width is read from the file name: of 640, 1280 and 1280 the first 1280 wins, so an equal
    // width must not replace the earlier find. Entries with an empty or null url are passed over,
    // and when nothing usable remains the wrapped address itself is expected.
    const QList<Case> cases{
        {"widest file, first of equals",
         R"([{"url":"https://v/640x360.mp4","mimeType":"video/mp4"},{"url":"https://v/a_1280x720.mp4"},
             {"url":"https://v/b_1280x720.mp4"},{"url":"https://v/master.m3u8","mimeType":"application/vnd.apple.mpegurl"}])",
         QStringLiteral("https://v/a_1280x720.mp4")},
        {"only HLS, the first one",
         R"([{"url":"","mimeType":"video/mp4"},{"url":"https://v/1.m3u8","mimeType":"application/vnd.apple.mpegurl"},
             {"url":"https://v/2.m3u8","mimeType":"application/vnd.apple.mpegurl"}])",
         QStringLiteral("https://v/1.m3u8")},
        {"a file without size beats HLS",
         R"([{"url":"https://v/1.m3u8","mimeType":"application/vnd.apple.mpegurl"},{"url":"https://v/film.mp4"}])",
         QStringLiteral("https://v/film.mp4")},
        {"no stream", R"([{"url":null}])", wrapped(target)},
        {"media not a list", R"("keine")", wrapped(target)},
    };
    ArdSource s = source();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the page under the same address while the source stays the same, so a
        // resolved stream must not be remembered per target.
        pages->pages.insert(target + QStringLiteral("?embedded=false&mcV6=true"), playerPage(c.media));
        EXPECT_EQ(QCoro::waitFor(s.resolve(wrapped(target))), c.expected);
    }

    // A target with a query gets the player options appended to it.
    const QString withQuery = QStringLiteral("https://a/player/2?x=1");
    // No page exists for this target; what counts is the address asked for, joined with "&"
    // because a "?" is already there.
    QCoro::waitFor(s.resolve(wrapped(withQuery)));
    EXPECT_EQ(pages->asked.last(), withQuery + QStringLiteral("&embedded=false&mcV6=true"));

    // Addresses that are not the library's go back untouched, without a fetch.
    pages->asked.clear();
    // The first address lacks the prefix; the second has it, but "%" is not part of the Base64
    // alphabet.
    for (const QString &other : {QStringLiteral("https://cdn/film.mp4"), QStringLiteral("ard://%%%")})
        EXPECT_EQ(QCoro::waitFor(s.resolve(other)), other);
    EXPECT_TRUE(pages->asked.isEmpty());
}

} // namespace
