/*
 * Checks how posters are fetched, decoded, cached and painted, from the loader up to the widget
 * and the delegate's helper. A local HTTP server answers with generated pictures or failures and
 * records its requests, so request counts tell a download from a reuse. The fixture's loader,
 * cache and store are shared by the posters of one test and start anew for the next. Loading is
 * asynchronous: a result arrives while an event loop runs, so the tests wait before they judge the
 * final state. Two-coloured pictures make scaling and cropping visible in single pixels.
 */
#include "core/bilder/plakat_lader.h"
#include "features/shared/plakat_bild.h"
#include "support/fake_clock.h"
#include "support/http_test_server.h"
#include "support/temp_app_root.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tolvek;
using test::HttpTestServer;

namespace {

// A poster whose left half is red and right half blue.
QImage zweifarbig(QSize groesse)
{
    QImage bild(groesse, QImage::Format_ARGB32);
    bild.fill(Qt::blue);
    // The temporary painter is gone at the end of this statement, so painting has ended before the
    // picture is returned.
    QPainter(&bild).fillRect(0, 0, groesse.width() / 2, groesse.height(), Qt::red);
    return bild;
}

QByteArray png(const QImage &bild)
{
    QByteArray bytes;
    // The buffer writes into `bytes`, which must therefore outlive it; declared later, it is
    // destroyed first.
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

QImage plakatGemalt(QWidget &widget)
{
    QImage bild(widget.size(), QImage::Format_ARGB32);
    bild.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves out the widget's own background, so pixels
    // no one painted stay transparent. leer() depends on that.
    widget.render(&bild, {}, {}, QWidget::DrawChildren);
    return bild;
}

HttpTestServer::Reply plakatAntwort(int status, QByteArray body, int delayMs = 0)
{
    return HttpTestServer::Reply{status, std::move(body), {}, delayMs, false};
}

// Looks at alpha alone and stops at the first pixel that is not fully transparent. A picture
// without pixels counts as empty.
bool leer(const QImage &bild)
{
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            if (qAlpha(bild.pixel(x, y)) != 0)
                return false;
    return true;
}

TEST(PlakatBildMalen, CentresThePictureInItsBoxByTheFit)
{
    struct Fall
    {
        Qt::AspectRatioMode fit;
        QColor oben;        // (50, 10): above a contained picture
        QColor linksMitte;  // (10, 50)
        QColor rechtsMitte; // (90, 50)
    };
    const QColor nichts(0, 0, 0, 0);
    // Twice as wide as the square box, so the fits differ. Contained, it shrinks to 100x50 and
    // fills only y 25 to 75. Expanded, it stays 200x100 and shows its columns 50 to 150. Ignoring
    // proportions, it is squeezed to 100x100. The colours meet in the middle of the box each time.
    const QImage quer = zweifarbig({200, 100});
    for (const Fall &f : {Fall{Qt::KeepAspectRatio, nichts, Qt::red, Qt::blue},
                          Fall{Qt::KeepAspectRatioByExpanding, Qt::red, Qt::red, Qt::blue},
                          Fall{Qt::IgnoreAspectRatio, Qt::red, Qt::red, Qt::blue}}) {
        SCOPED_TRACE(int(f.fit));
        QImage leinwand(140, 100, QImage::Format_ARGB32);
        leinwand.fill(Qt::transparent);
        QPainter painter(&leinwand);
        // The box begins at x = 20, which leaves 20 pixels of canvas free on both sides. The
        // expanded picture would reach from x = -30 to 170 if it were not clipped to the box.
        PlakatBild::malen(painter, QRectF(20, 0, 100, 100), quer, f.fit);
        painter.end();
        // Canvas x = 48 is 28 inside the box, left of the colour boundary at 50, so a picture
        // reaching this high shows red here.
        EXPECT_EQ(leinwand.pixelColor(48, 10), f.oben);
        EXPECT_EQ(leinwand.pixelColor(30, 50), f.linksMitte);
        EXPECT_EQ(leinwand.pixelColor(110, 50), f.rechtsMitte);
        EXPECT_EQ(leinwand.pixelColor(10, 50), nichts) << "nothing outside the box";
        EXPECT_EQ(leinwand.pixelColor(130, 50), nichts);
    }
}

// Gives each test its own server, store, cache and loader, so request and cache counts begin at
// zero.
class PlakatBildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(server.start());
        // The short delay holds the answer back, so a second caller can join while the first
        // request is still open.
        server.on("/poster.png", plakatAntwort(200, png(zweifarbig({400, 600})), 30));
    }

    QString adresse(const QString &pfad) const { return server.baseUrl() + pfad; }
    qsizetype anfragen(const QByteArray &pfad) const
    {
        // Compares the whole request target, so the path must be given exactly as it was asked
        // for, with its leading slash.
        return std::ranges::count(server.requests(), pfad, &HttpTestServer::Request::target);
    }
    // True for a shown and for a failed poster alike; a test that waits on it must still check
    // which of the two it got.
    static bool fertig(const PlakatBild &bild) { return bild.stand() != PlakatBild::Stand::laedt; }

    // The order of the members matters: they are destroyed from the bottom up, so the loader goes
    // before the cache and the store it was given.
    test::TempAppRoot root;
    HttpTestServer server;
    BildSpeicher speicher;
    BildCache cache;
    PlakatLader lader{cache, &speicher};
};

TEST_F(PlakatBildTest, CallersOfOneAddressAndWidthShareOneLoadKeptDecodedAtThatWidth)
{
    QCoro::Task<BildErgebnis> erster = lader.laden(adresse("/poster.png"), 100);
    // Started before the first task is awaited. A QCoro task runs as soon as it is called, so both
    // loads are under way together and the second has one to join.
    QCoro::Task<BildErgebnis> zweiter = lader.laden(adresse("/poster.png"), 100);
    const BildErgebnis a = QCoro::waitFor(erster);
    const BildErgebnis b = QCoro::waitFor(zweiter);
    ASSERT_TRUE(a.ok() && b.ok()) << a.fehler.toStdString();
    EXPECT_EQ(a.bild.size(), QSize(100, 150)) << "height by the picture's proportions";
    EXPECT_EQ(anfragen("/poster.png"), 1);
    EXPECT_EQ(cache.count(), 1);

    // Another width is another decoded picture, from the file already on disk.
    const BildErgebnis klein = QCoro::waitFor(lader.laden(adresse("/poster.png"), 40));
    // 400x600 at width 40 gives the height 40 * 600 / 400 = 60.
    EXPECT_EQ(klein.bild.size(), QSize(40, 60));
    EXPECT_EQ(anfragen("/poster.png"), 1);
    EXPECT_EQ(cache.count(), 2);
}

TEST_F(PlakatBildTest, AnAddressTheServerRefusedIsNotAskedAgainForAWhileOtherFailuresAre)
{
    // This clock moves only when told to, so the rounds below take no time as far as the refusal
    // is concerned.
    test::FakeClock uhr;
    PlakatLader mitUhr{cache, &speicher, &uhr};
    const auto laden = [&](const QString &pfad, int breite = 100) {
        return QCoro::waitFor(mitUhr.laden(adresse(pfad), breite));
    };
    server.on("/weg.png", plakatAntwort(404, "nein"));
    server.on("/kaputt.png", plakatAntwort(500, "gleich wieder"));
    server.on("/leer.png", plakatAntwort(200, {}));
    for (int zap = 0; zap < 5; ++zap) { // every zap and every repaint asks again
        // Rounds 0, 2 and 4 ask for width 40, rounds 1 and 3 for width 100. A single request in
        // the end shows that the refusal belongs to the address, not to address and width.
        EXPECT_EQ(laden("/weg.png", zap % 2 ? 100 : 40).fehler, "HTTP 404") << "at any width";
        EXPECT_EQ(laden("/kaputt.png").fehler, "HTTP 500");
        EXPECT_FALSE(laden("/leer.png").ok());
    }
    // Nothing listens on this port, so the load fails without any HTTP status. The count of one
    // refused address below shows that such a failure is not remembered as a refusal.
    const QString zu = QStringLiteral("http://127.0.0.1:%1/zu.png").arg(HttpTestServer::closedPort());
    EXPECT_FALSE(QCoro::waitFor(mitUhr.laden(zu, 100)).ok());
    EXPECT_FALSE(QCoro::waitFor(mitUhr.laden(zu, 100)).ok());
    EXPECT_EQ(anfragen("/weg.png"), 1);
    EXPECT_EQ(anfragen("/kaputt.png"), 5) << "a server error may pass";
    EXPECT_EQ(anfragen("/leer.png"), 5);
    EXPECT_EQ(mitUhr.abgewiesen(), 1);
    EXPECT_EQ(cache.count(), 0);

    // Mended on the server: asked again once the time is over.
    server.on("/weg.png", plakatAntwort(200, png(zweifarbig({10, 10}))));
    // Tests both sides of the limit: one millisecond before kAbgewiesenMs the old refusal still
    // holds although the server is mended, and exactly at it the address is asked again.
    uhr.advanceMs(PlakatLader::kAbgewiesenMs - 1);
    EXPECT_FALSE(laden("/weg.png").ok());
    uhr.advanceMs(1);
    EXPECT_TRUE(laden("/weg.png").ok());
    EXPECT_EQ(anfragen("/weg.png"), 2);
    // The successful load has also removed the address from the refused ones.
    EXPECT_EQ(mitUhr.abgewiesen(), 0);
}

TEST_F(PlakatBildTest, TheRefusedAddressesAreBoundedTheOldestGoFirst)
{
    test::FakeClock uhr;
    PlakatLader mitUhr{cache, &speicher, &uhr};
    // The test server answers every path it does not know with 404: each is another refused address.
    const auto laden = [&](int i) {
        return QCoro::waitFor(mitUhr.laden(adresse("/weg") + QString::number(i) + ".png", 1));
    };
    // One address more than the limit: the last one, with the number kAbgewiesenHoechstens, pushes
    // out number 0.
    for (int i = 0; i < PlakatLader::kAbgewiesenHoechstens + 1; ++i) {
        // Gives each refusal a time of its own, so which one is oldest is never a tie.
        uhr.advanceMs(1);
        ASSERT_FALSE(laden(i).ok());
    }
    EXPECT_EQ(mitUhr.abgewiesen(), PlakatLader::kAbgewiesenHoechstens);
    const qsizetype bisher = server.requests().size();
    // The newest is tried before the oldest because it is still remembered and changes nothing,
    // while asking for number 0 again brings a new refusal into the full list.
    EXPECT_FALSE(laden(PlakatLader::kAbgewiesenHoechstens).ok());
    EXPECT_EQ(server.requests().size(), bisher) << "the newest is kept";
    EXPECT_FALSE(laden(0).ok());
    EXPECT_EQ(server.requests().size(), bisher + 1) << "the oldest went";
}

TEST_F(PlakatBildTest, TwoPostersOfOneAddressMakeOneDownloadAndShowNothingUntilThen)
{
    PlakatBild a(adresse("/poster.png"), 100, {.fit = Qt::KeepAspectRatioByExpanding, .breite = 100, .hoehe = 150},
                 nullptr, lader);
    PlakatBild b(adresse("/poster.png"), 100, {.breite = 100, .hoehe = 150}, nullptr, lader);
    // The size comes from the options and holds before the picture has arrived, so a layout need
    // not wait for the download.
    EXPECT_EQ(a.size(), QSize(100, 150));
    EXPECT_EQ(a.stand(), PlakatBild::Stand::laedt);
    EXPECT_TRUE(leer(plakatGemalt(a)));

    // qWaitFor runs the event loop, without which the loads could not finish; the ten seconds are
    // only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fertig(a) && fertig(b); }, 10000));
    EXPECT_EQ(a.stand(), PlakatBild::Stand::gezeigt);
    EXPECT_EQ(b.stand(), PlakatBild::Stand::gezeigt);
    EXPECT_EQ(anfragen("/poster.png"), 1);
    EXPECT_EQ(lader.imSpeicher(adresse("/poster.png"), 100).size(), QSize(100, 150));
    const QImage bild = plakatGemalt(a);
    // Picture and widget are both 2:3, so nothing is cropped and the colours meet at x = 50.
    EXPECT_EQ(bild.pixelColor(10, 75), QColor(Qt::red));
    EXPECT_EQ(bild.pixelColor(90, 75), QColor(Qt::blue));

    // A poster made later finds the decoded picture at once.
    PlakatBild spaeter(adresse("/poster.png"), 100, {}, nullptr, lader);
    // Checked without running the event loop in between: the constructor itself must take the
    // picture from the cache.
    EXPECT_EQ(spaeter.stand(), PlakatBild::Stand::gezeigt);
}

TEST_F(PlakatBildTest, PostersKeepTheCountsOfLivePicturesAndPendingDecodesTrue)
{
    // Held by pointer so that the test decides when each poster ends and can read the counts in
    // between.
    auto a = std::make_unique<PlakatBild>(adresse("/poster.png"), 100, PlakatOptionen{}, nullptr, lader);
    EXPECT_EQ(cache.ausstehend(), 1);
    EXPECT_EQ(cache.lebend(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fertig(*a); }, 10000));
    EXPECT_EQ(cache.ausstehend(), 0);
    EXPECT_EQ(cache.lebend(), 1);

    auto b = std::make_unique<PlakatBild>(adresse("/poster.png"), 100, PlakatOptionen{}, nullptr, lader);
    EXPECT_EQ(cache.lebend(), 1) << "one picture, two holders";
    a.reset();
    EXPECT_EQ(cache.lebend(), 1);
    b.reset();
    EXPECT_EQ(cache.lebend(), 0);
}

TEST_F(PlakatBildTest, AnyFailureShowsTheErrorBuilderOrNothingAndIsNotRetried)
{
    server.on("/404.png", plakatAntwort(404, "nein"));
    server.on("/leer.png", plakatAntwort(200, {}));
    server.on("/kaputt.png", plakatAntwort(200, "kein Bild"));
    // One address for each way to fail: a refusing status, an empty body, a body that is no
    // picture, a scheme other than HTTP, and text that is no address.
    const QStringList adressen{adresse("/404.png"), adresse("/leer.png"), adresse("/kaputt.png"),
                               QStringLiteral("ftp://127.0.0.1/x.png"), QStringLiteral("nur Text")};
    for (const QString &ziel : adressen) {
        SCOPED_TRACE(ziel.toStdString());
        int gebaut = 0;
        PlakatBild mitErsatz(ziel, 100,
                             {.breite = 60,
                              .hoehe = 90,
                              .fehler =
                                  [&](QWidget *parent) {
                                      ++gebaut;
                                      // The parent passed in owns the replacement, so it is
                                      // deleted together with the poster.
                                      auto *ersatz = new QLabel(QStringLiteral("?"), parent);
                                      ersatz->setObjectName(QStringLiteral("ersatz"));
                                      return ersatz;
                                  }},
                             nullptr, lader);
        PlakatBild ohne(ziel, 100, {.breite = 60, .hoehe = 90}, nullptr, lader);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fertig(mitErsatz) && fertig(ohne); }, 10000));
        EXPECT_EQ(mitErsatz.stand(), PlakatBild::Stand::fehlgeschlagen);
        ASSERT_NE(mitErsatz.fehlerAnsicht(), nullptr);
        EXPECT_EQ(mitErsatz.fehlerAnsicht()->objectName(), "ersatz");
        // The geometry is compared only after showing and processing events, when pending layout
        // and resize events have been delivered.
        mitErsatz.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(mitErsatz.fehlerAnsicht()->geometry(), mitErsatz.rect());
        EXPECT_EQ(ohne.fehlerAnsicht(), nullptr);
        EXPECT_TRUE(leer(plakatGemalt(ohne)));

        const qsizetype bisher = server.requests().size();
        // Asks for a repaint of the failed poster, which must neither send a request nor call the
        // builder a second time.
        mitErsatz.update();
        QCoreApplication::processEvents();
        EXPECT_EQ(server.requests().size(), bisher) << "no retry";
        EXPECT_EQ(gebaut, 1);
    }
    EXPECT_EQ(anfragen("/404.png"), 1) << "the two posters shared the one request";
}

TEST_F(PlakatBildTest, ADelegatePaintsFromTheSameLoaderWithoutAWidgetPerPoster)
{
    PlakatAbruf abruf(nullptr, lader);
    // Connected before the first paint, so no signal can be missed.
    QSignalSpy geaendert(&abruf, &PlakatAbruf::geaendert);
    server.on("/weg.png", plakatAntwort(404, "nein"));
    QImage leinwand(100, 150, QImage::Format_ARGB32);
    leinwand.fill(Qt::transparent);
    const auto malen = [&](const QString &ziel) {
        // The painter lives only for this call, so painting on the canvas has ended before its
        // pixels are read or the next call begins a painter on it.
        QPainter painter(&leinwand);
        return abruf.malen(painter, QRectF(0, 0, 100, 150), ziel, 100);
    };

    // Painting is also what starts the load: the first call for an address asks for it, returns
    // the state and leaves the canvas untouched.
    EXPECT_EQ(malen(adresse("/poster.png")), PlakatBild::Stand::laedt);
    EXPECT_EQ(malen(adresse("/poster.png")), PlakatBild::Stand::laedt) << "repaints while loading";
    EXPECT_EQ(malen(adresse("/weg.png")), PlakatBild::Stand::laedt);
    EXPECT_TRUE(leer(leinwand));
    // Three paints but two addresses: the signal comes once for each finished load, whether it
    // succeeded or failed, and tells the view to paint again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return geaendert.count() == 2; }, 10000));

    EXPECT_EQ(malen(adresse("/poster.png")), PlakatBild::Stand::gezeigt);
    EXPECT_EQ(leinwand.pixelColor(10, 75), QColor(Qt::red));
    EXPECT_EQ(malen(adresse("/weg.png")), PlakatBild::Stand::fehlgeschlagen);
    EXPECT_EQ(malen(adresse("/weg.png")), PlakatBild::Stand::fehlgeschlagen);
    EXPECT_EQ(anfragen("/poster.png"), 1);
    EXPECT_EQ(anfragen("/weg.png"), 1) << "a failed poster is not loaded again for every paint";
}

} // namespace
