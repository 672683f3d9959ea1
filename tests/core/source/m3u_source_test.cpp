/*
 * Checks how M3uSource downloads a playlist once, keeps it and answers its queries from the copy.
 * What is kept belongs to the address and not to the source object, so sources share it, and
 * forget() clears it. The tests count requests at a local server while a fake clock moves time,
 * which shows when a copy is reused, when it expires and which answers are not kept.
 */
#include "core/source/m3u_source.h"
#include "support/fake_clock.h"
#include "support/http_test_server.h"

#include <gtest/gtest.h>

using namespace tolvek;
using test::FakeClock;
using test::HttpTestServer;

namespace {

// One channel, one film and one series whose second episode comes first, so that sorting of the
// episodes can be seen.
const QByteArray kPlaylist = "#EXTM3U\n"
                             "#EXTINF:-1 group-title=\"News\",Nachrichten\nhttp://h/1.ts\n"
                             "#EXTINF:-1 group-title=\"Kino\",Film\nhttp://h/movie/2.mkv\n"
                             "#EXTINF:-1 group-title=\"Serien\",Show S01E02\nhttp://h/series/3.mp4\n"
                             "#EXTINF:-1 group-title=\"Serien\",Show S01E01\nhttp://h/series/4.mp4\n";

// Gives each test a running server, a clock under its control and an empty store of playlists.
class M3uSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store outlives the sources, so it is cleared before and after each test; otherwise
        // download counts would depend on the order of tests.
        M3uSource::forget();
        ASSERT_TRUE(server.start());
        // The handler reads the member at each request, so a test changes the next answer by
        // assigning to reply.
        server.on("/list.m3u", [this](const HttpTestServer::Request &) { return reply; });
    }
    void TearDown() override { M3uSource::forget(); }

    // The address is wrapped in blanks on purpose: they must be trimmed before the download. The
    // source gets a pointer to the fixture's clock, so it must not outlive the fixture.
    M3uSource source() { return M3uSource(QStringLiteral(" %1/list.m3u ").arg(server.baseUrl()), &clock); }
    qsizetype downloads() const { return server.requests().size(); }

    HttpTestServer server;
    FakeClock clock;
    HttpTestServer::Reply reply{200, kPlaylist, {}, 0, false};
};

TEST_F(M3uSourceTest, ServesEveryOperationFromOneDownload)
{
    M3uSource s = source();
    const auto live = QCoro::waitFor(s.getLiveStreams());
    ASSERT_TRUE(live.ok());
    ASSERT_EQ(live.value.size(), 1);
    EXPECT_EQ(live.value.first().name(), QStringLiteral("Nachrichten"));
    EXPECT_EQ(server.requests().first().headers.value("user-agent"), "Tolvek/1.19.319");

    EXPECT_EQ(QCoro::waitFor(s.getVodStreams()).value.first().title(), QStringLiteral("Film"));
    const auto series = QCoro::waitFor(s.getSeries()).value;
    ASSERT_EQ(series.size(), 1);
    const auto episodes = QCoro::waitFor(s.episodesOf(series.first().seriesId())).value;
    ASSERT_EQ(episodes.size(), 2);
    EXPECT_EQ(episodes.first().episodeNumber(), 1);
    // An unknown series id gives an empty list.
    EXPECT_TRUE(QCoro::waitFor(s.episodesOf(12345)).value.isEmpty());
    const auto categories = QCoro::waitFor(s.categoriesFor(QStringLiteral("series"))).value;
    ASSERT_EQ(categories.size(), 1);
    EXPECT_EQ(categories.first().name, QStringLiteral("Serien"));

    // Another source for the same address shares the kept playlist.
    EXPECT_EQ(QCoro::waitFor(source().getLiveStreams()).value.size(), 1);
    EXPECT_EQ(downloads(), 1);
}

TEST_F(M3uSourceTest, KeepsAPlaylistForLessThanSixHours)
{
    M3uSource s = source();
    QCoro::waitFor(s.getLiveStreams());
    // Five hours and 59 minutes: still kept. The further minute below makes exactly six hours, at
    // which the copy has expired.
    clock.advanceMs((5 * 60 + 59) * 60 * 1000);
    QCoro::waitFor(s.getLiveStreams());
    EXPECT_EQ(downloads(), 1);
    clock.advanceMs(60 * 1000);
    QCoro::waitFor(s.getLiveStreams());
    EXPECT_EQ(downloads(), 2);

    M3uSource::forget();
    QCoro::waitFor(s.getLiveStreams());
    EXPECT_EQ(downloads(), 3);

    // A playlist without a usable entry is kept like any other.
    reply.body = "#EXTM3U\n<html>Wartung</html>\n";
    M3uSource::forget();
    EXPECT_TRUE(QCoro::waitFor(s.getLiveStreams()).value.isEmpty());
    QCoro::waitFor(s.getLiveStreams());
    EXPECT_EQ(downloads(), 4);
}

TEST_F(M3uSourceTest, BlankBodiesAndFailuresAreNotKept)
{
    M3uSource s = source();
    // Blank answers succeed with an empty list, but each call downloads again. A byte-order mark
    // and a no-break space count as blank too.
    for (const QByteArray &blank : {QByteArray(), QByteArray(" \r\n\t\n"), QByteArray("\xEF\xBB\xBF\n\xC2\xA0")}) {
        reply.body = blank;
        const auto live = QCoro::waitFor(s.getLiveStreams());
        EXPECT_TRUE(live.ok());
        EXPECT_TRUE(live.value.isEmpty());
    }
    EXPECT_EQ(downloads(), 3);

    reply = {500, "kaputt", {}, 0, false};
    const auto failed = QCoro::waitFor(s.getVodStreams());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error->art, HttpFehlerArt::status);
    EXPECT_EQ(failed.error->status, 500);

    reply = {200, kPlaylist, {}, 0, false};
    EXPECT_EQ(QCoro::waitFor(s.getLiveStreams()).value.size(), 1);
    // Six hours expire the kept list, and the connection then breaks. The caller gets the failure,
    // not the expired list.
    clock.advanceMs(6 * 60 * 60 * 1000);
    reply = {200, {}, {}, 0, true};
    EXPECT_EQ(QCoro::waitFor(s.getLiveStreams()).error->art, HttpFehlerArt::verbindung);
    reply = {200, kPlaylist, {}, 0, false};
    const qsizetype before = downloads();
    EXPECT_EQ(QCoro::waitFor(s.getLiveStreams()).value.size(), 1);
    // One more download shows that the failure was not kept.
    EXPECT_EQ(downloads(), before + 1);
}

// Two screens asking for one playlist while it downloads get one download, its result or its failure.
TEST_F(M3uSourceTest, CallersWhileTheDownloadRunsShareIt)
{
    // The delay keeps the first download running while the second caller asks. QCoro tasks start
    // when called, so both are under way before either is awaited.
    reply.delayMs = 100;
    M3uSource first = source();
    M3uSource second = source();
    auto live = first.getLiveStreams();
    auto films = second.getVodStreams();
    // The later caller is awaited first; the result must not depend on who collects it first.
    EXPECT_EQ(QCoro::waitFor(std::move(films)).value.size(), 1);
    EXPECT_EQ(QCoro::waitFor(std::move(live)).value.size(), 1);
    EXPECT_EQ(downloads(), 1);

    M3uSource::forget();
    reply = {503, "busy", {}, 100, false};
    auto a = first.getSeries();
    auto b = second.categoriesFor(QStringLiteral("live"));
    EXPECT_EQ(QCoro::waitFor(std::move(a)).error->status, 503);
    EXPECT_EQ(QCoro::waitFor(std::move(b)).error->status, 503);
    EXPECT_EQ(downloads(), 2);

    // The failure is not kept: the next call downloads again.
    reply = {200, kPlaylist, {}, 0, false};
    EXPECT_EQ(QCoro::waitFor(first.getSeries()).value.size(), 1);
    EXPECT_EQ(downloads(), 3);
}

TEST_F(M3uSourceTest, WithoutAnAddressNothingIsDownloaded)
{
    M3uSource blank(QStringLiteral("  "), &clock);
    const auto live = QCoro::waitFor(blank.getLiveStreams());
    // A blank address is an empty success and not an error.
    EXPECT_TRUE(live.ok() && live.value.isEmpty());
    EXPECT_EQ(downloads(), 0);

    M3uSource unreachable(QStringLiteral("http://127.0.0.1:%1/x.m3u").arg(HttpTestServer::closedPort()), &clock);
    EXPECT_EQ(QCoro::waitFor(unreachable.categoriesFor(QStringLiteral("live"))).error->art, HttpFehlerArt::verbindung);
}

} // namespace
