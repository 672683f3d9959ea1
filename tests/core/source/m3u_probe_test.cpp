/*
 * Checks M3uProbe::antwortetPlaylist, which tells whether an address answers with a playlist. A
 * local server offers playlists, other bodies and an error status, and a table pairs each address
 * with the expected verdict; a refused connection or an unusable address must give false and not
 * an error.
 */
#include "core/source/m3u_probe.h"
#include "support/http_test_server.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace tolvek;
using test::HttpTestServer;

namespace {

// A playlist answers by its first bytes, whatever its status line says otherwise; anything else, or no answer,
// is not one.
TEST(M3uProbe, OnlyAPlaylistThatAnswersPasses)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    const QByteArray liste = "#EXTM3U\n#EXTINF:-1 tvg-id=\"a\",Kanal A\nhttp://127.0.0.1:9/a.ts\n";
    server.on("/liste.m3u", HttpTestServer::Reply{200, liste});
    // A byte-order mark and an empty line stand before the header, so the probe has to skip both
    // before it compares.
    server.on("/bom.m3u", HttpTestServer::Reply{200, "\xEF\xBB\xBF\r\n" + liste});
    server.on("/ohne-kopf.m3u", HttpTestServer::Reply{200, "#EXTINF:-1,Kanal A\nhttp://127.0.0.1:9/a.ts\n"});
    server.on("/seite", HttpTestServer::Reply{200, "<html><body>Willkommen</body></html>"});
    // The body is a valid playlist, so the 404 alone must decide.
    server.on("/fehlt.m3u", HttpTestServer::Reply{404, liste});
    server.on("/leer.m3u", HttpTestServer::Reply{200, ""});
    // 200 MB that the server sends copy by copy: the probe reads the first bytes and leaves.
    server.on("/gross.m3u", HttpTestServer::Reply{.status = 200, .body = liste.repeated(4096), .repeat = 800});

    const struct
    {
        const char *fall;
        QString adresse;
        bool playlist;
    } faelle[] = {
        {"a playlist", server.baseUrl() + "/liste.m3u", true},
        {"after a byte-order mark and a blank line", server.baseUrl() + "/bom.m3u", true},
        {"entries without the header line", server.baseUrl() + "/ohne-kopf.m3u", true},
        {"a list far larger than what is read", server.baseUrl() + "/gross.m3u", true},
        {"a web page", server.baseUrl() + "/seite", false},
        {"a playlist body under 404", server.baseUrl() + "/fehlt.m3u", false},
        {"an empty answer", server.baseUrl() + "/leer.m3u", false},
        {"nobody listening", QStringLiteral("http://127.0.0.1:%1/liste.m3u").arg(HttpTestServer::closedPort()), false},
        {"not http", QStringLiteral("ftp://127.0.0.1/liste.m3u"), false},
        {"no address", QStringLiteral("liste.m3u"), false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        EXPECT_EQ(QCoro::waitFor(M3uProbe::antwortetPlaylist(f.adresse)), f.playlist);
    }
}

} // namespace
