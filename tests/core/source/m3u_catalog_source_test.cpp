/*
 * Checks that an XtreamClient configured for a playlist answers its live and film queries from
 * that playlist. A local HTTP server hands out the list, the client fetches it on the first query,
 * and later queries are served from the kept copy until M3uSource::forget() drops it.
 */
#include "core/source/m3u_catalog_source.h"
#include "core/xtream/xtream_client.h"
#include "core/xtream/xtream_config.h"
#include "support/http_test_server.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

TEST(M3uCatalogSourceTest, TheFacadeServesAPlaylistAccessFromThePlaylist)
{
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/liste.m3u", test::HttpTestServer::Reply{200,
                                                       "#EXTM3U\n"
                                                       "#EXTINF:-1 group-title=\"Nachrichten\",Eins HD\n"
                                                       "http://tv.example/live/1.ts\n"
                                                       "#EXTINF:-1 group-title=\"Filme\",Heat (1995)\n"
                                                       "http://tv.example/movie/heat.mp4\n"
                                                       "#EXTINF:-1 group-title=\"Kino\",Alien (1979)\n"
                                                       "http://tv.example/movie/alien.mkv\n",
                                                       {},
                                                       0,
                                                       false});
    M3uCatalogSource::anmelden();
    // Playlists are kept outside the source objects, so one left by an earlier test has to go
    // before requests are counted here.
    M3uSource::forget();
    XtreamConfig config;
    config.kind = SourceKind::m3u;
    config.m3uUrl = server.baseUrl() + QStringLiteral("/liste.m3u");
    XtreamClient client(config);

    const auto live = QCoro::waitFor(client.getLiveStreams());
    ASSERT_TRUE(live.ok());
    ASSERT_EQ(live.value.size(), 1);
    EXPECT_EQ(live.value.first().name(), QStringLiteral("Eins HD"));

    const auto kino = QCoro::waitFor(client.getVodStreams(QStringLiteral("Kino")));
    ASSERT_TRUE(kino.ok());
    ASSERT_EQ(kino.value.size(), 1) << "only the films of the category";
    // The year comes out of the title, "Alien (1979)"; the film in "Filme" is left out by the
    // category.
    EXPECT_EQ(kino.value.first().year(), 1979);
    EXPECT_EQ(server.requests().size(), 1) << "the playlist is fetched once and kept";

    server.on("/liste.m3u", test::HttpTestServer::Reply{404, {}, {}, 0, false});
    // Needed for the 404 to be seen: while the copy is kept, a query does not reach the server.
    M3uSource::forget();
    EXPECT_FALSE(QCoro::waitFor(client.getLiveStreams()).ok()) << "a download failure reaches the caller";
}

} // namespace
