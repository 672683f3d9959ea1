/*
 * Tests the poster loader against a local HTTP server, from the request through the file on disk
 * to the decoded picture in the cache. The server's list of requests shows whether a picture came
 * over the network or from what was kept. Loads are coroutines, and waitFor runs the event loop
 * until one is done.
 */
#include "core/bilder/plakat_lader.h"
#include "support/http_test_server.h"
#include "support/temp_app_root.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tolvek;
using test::HttpTestServer;

namespace {

QByteArray png(QSize groesse)
{
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(Qt::red);
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

HttpTestServer::Reply antwort(int status, QByteArray body, int delayMs = 0)
{
    return HttpTestServer::Reply{status, std::move(body), {}, delayMs, false};
}

class PlakatLaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    QString adresse(const QString &pfad) const { return server.baseUrl() + pfad; }
    // Counts the requests whose target equals the path exactly.
    qsizetype anfragen(const QByteArray &pfad) const
    {
        return std::ranges::count(server.requests(), pfad, &HttpTestServer::Request::target);
    }

    // Members are destroyed in reverse order: the loader goes before the cache and the store it
    // was given, and the root goes last.
    test::TempAppRoot root;
    HttpTestServer server;
    BildSpeicher speicher;
    BildCache cache;
    PlakatLader lader{cache, &speicher};
};

TEST_F(PlakatLaderTest, CallersOfOneAddressAndWidthShareOneLoadKeptDecodedAtThatWidth)
{
    // The delay of 50 ms keeps the first load under way while the second caller asks.
    server.on("/p.png", antwort(200, png({400, 600}), 50));
    QCoro::Task<BildErgebnis> erster = lader.laden(adresse("/p.png"), 100);
    QCoro::Task<BildErgebnis> zweiter = lader.laden(adresse("/p.png"), 100);
    // The source is 400 × 600, so width 100 gives a height of 600 × 100 / 400 = 150.
    const BildErgebnis a = QCoro::waitFor(erster);
    const BildErgebnis b = QCoro::waitFor(zweiter);
    ASSERT_TRUE(a.ok() && b.ok()) << a.fehler.toStdString();
    EXPECT_EQ(a.bild.size(), QSize(100, 150)) << "height by the picture's proportions";
    EXPECT_EQ(anfragen("/p.png"), 1);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(lader.imSpeicher(adresse("/p.png"), 100).size(), QSize(100, 150));

    // Another width is another decoded picture, from the file already on disk.
    const BildErgebnis klein = QCoro::waitFor(lader.laden(adresse("/p.png"), 40));
    // 600 × 40 / 400 = 60; the request count below stays at 1.
    EXPECT_EQ(klein.bild.size(), QSize(40, 60));
    EXPECT_EQ(anfragen("/p.png"), 1);
    EXPECT_EQ(cache.count(), 2);
}

TEST_F(PlakatLaderTest, FailuresAreNotKeptSoTheNextCallerTriesAgain)
{
    server.on("/weg.png", antwort(404, "nein"));
    const BildErgebnis ergebnis = QCoro::waitFor(lader.laden(adresse("/weg.png"), 100));
    EXPECT_EQ(ergebnis.fehler, "HTTP 404");
    EXPECT_EQ(cache.count(), 0);
    server.on("/weg.png", antwort(200, png({10, 10})));
    EXPECT_TRUE(QCoro::waitFor(lader.laden(adresse("/weg.png"), 100)).ok());
    // The failed request and the second try; a failure kept in the cache or on disk would leave
    // this at 1.
    EXPECT_EQ(anfragen("/weg.png"), 2);
}

} // namespace
