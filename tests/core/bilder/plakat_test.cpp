#include "core/bilder/plakat.h"
#include "core/diagnostics/crash_log.h"
#include "support/http_test_server.h"
#include "support/temp_app_root.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tolvek;
using test::HttpTestServer;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Stands in for the image decoder: anything that starts with "BILD" is a picture.
QImage bildOderNichts(const QByteArray &bytes)
{
    return bytes.startsWith("BILD") ? QImage(1, 1, QImage::Format_RGB32) : QImage();
}

QByteArray bildMitGroesse(qint64 groesse)
{
    QByteArray bytes = "BILD";
    bytes.resize(groesse, 'x');
    return bytes;
}

HttpTestServer::Reply antwort(int status, QByteArray body, int delayMs = 0)
{
    return HttpTestServer::Reply{status, std::move(body), {}, delayMs, false};
}

class PlakatTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    QString adresse(const QString &pfad) const { return server.baseUrl() + pfad; }
    BildErgebnis laden(const QString &adresse)
    {
        return QCoro::waitFor(Plakat(adresse).loadImage(bildOderNichts, &speicher));
    }
    QString datei(const QString &adresse) { return QCoro::waitFor(speicher.datei(adresse)).value_or(QString()); }
    qsizetype anfragen(const QByteArray &pfad) const
    {
        return std::ranges::count(server.requests(), pfad, &HttpTestServer::Request::target);
    }

    test::TempAppRoot root;
    HttpTestServer server;
    BildSpeicher speicher;
};

TEST_F(PlakatTest, AFetchedPictureIsStoredAndServedFromDiskAfterwards)
{
    server.on("/a.jpg", antwort(200, "BILD-a"));
    ASSERT_TRUE(laden(adresse("/a.jpg")).ok());
    const QString pfad = datei(adresse("/a.jpg"));
    ASSERT_EQ(QFileInfo(pfad).path(), root.root() + QStringLiteral("/temp/plakate"));
    EXPECT_EQ(QFileInfo(pfad).fileName(), BildSpeicher::schluessel(adresse("/a.jpg")));
    QFile gespeichert(pfad);
    ASSERT_TRUE(gespeichert.open(QIODevice::ReadWrite));
    EXPECT_EQ(gespeichert.readAll(), "BILD-a");
    EXPECT_FALSE(QFile::exists(pfad + BildSpeicher::kTeilEndung));

    const QDateTime lange = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    ASSERT_TRUE(gespeichert.setFileTime(lange, QFileDevice::FileAccessTime));
    gespeichert.close();
    server.on("/a.jpg", antwort(500, "weg"));
    EXPECT_TRUE(laden(adresse("/a.jpg")).ok());
    EXPECT_EQ(anfragen("/a.jpg"), 1);
    EXPECT_GT(QFileInfo(pfad).lastRead(), lange) << "serving marks the file as used";
}

TEST_F(PlakatTest, FileNameIsTheSha256OfTheAddress)
{
    EXPECT_EQ(BildSpeicher::schluessel(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST_F(PlakatTest, RequestsForOneAddressAtTheSameTimeShareOneDownload)
{
    server.on("/b.png", antwort(200, "BILD-b", 150));
    const Plakat eins(adresse("/b.png")), zwei(adresse("/b.png"), {{"Authorization", "Basic eA=="}});
    EXPECT_EQ(eins, zwei) << "headers take no part in equality";
    EXPECT_EQ(qHash(eins), qHash(zwei));

    auto erster = eins.loadImage(bildOderNichts, &speicher);
    auto zweiter = zwei.loadImage(bildOderNichts, &speicher);
    EXPECT_TRUE(QCoro::waitFor(std::move(erster)).ok());
    EXPECT_TRUE(QCoro::waitFor(std::move(zweiter)).ok());
    EXPECT_EQ(anfragen("/b.png"), 1);
}

TEST_F(PlakatTest, RequestHeadersAreSent)
{
    server.on("/privat.jpg", antwort(200, "BILD"));
    const Plakat plakat(adresse("/privat.jpg"), {{"Authorization", "Basic eA=="}});
    ASSERT_TRUE(QCoro::waitFor(plakat.loadImage(bildOderNichts, &speicher)).ok());
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Basic eA==");
}

TEST_F(PlakatTest, ASignInFollowsARedirectOnlyOnItsOwnOrigin)
{
    HttpTestServer fremd;
    ASSERT_TRUE(fremd.start(QHostAddress(QStringLiteral("127.0.0.2"))));
    fremd.on("/bild.jpg", antwort(200, "BILD"));
    server.on("/nas/bild.jpg",
              HttpTestServer::Reply{.status = 302, .headers = {{"Location", fremd.baseUrl().toUtf8() + "/bild.jpg"}}});
    server.on("/nas/alt.jpg", HttpTestServer::Reply{.status = 302, .headers = {{"Location", "/nas/neu.jpg"}}});
    server.on("/nas/neu.jpg", antwort(200, "BILD"));

    const QList<HttpHeader> anmeldung = {{"Authorization", "Basic eA=="}};
    EXPECT_FALSE(QCoro::waitFor(Plakat(adresse("/nas/bild.jpg"), anmeldung).loadImage(bildOderNichts, &speicher)).ok());
    EXPECT_TRUE(fremd.requests().isEmpty()) << "the password never reaches another host";
    ASSERT_TRUE(QCoro::waitFor(Plakat(adresse("/nas/alt.jpg"), anmeldung).loadImage(bildOderNichts, &speicher)).ok());
    EXPECT_EQ(server.requests().last().headers.value("authorization"), "Basic eA==");

    // Without a sign-in a redirect to another host is followed as before.
    ASSERT_TRUE(QCoro::waitFor(Plakat(adresse("/nas/bild.jpg")).loadImage(bildOderNichts, &speicher)).ok());
    ASSERT_EQ(fremd.requests().size(), 1);
    EXPECT_FALSE(fremd.requests().first().headers.contains("authorization"));
}

TEST_F(PlakatTest, OnlyAnswersUpToFourMiBAreStored)
{
    server.on("/genau.jpg", antwort(200, bildMitGroesse(4 * kMiB)));
    server.on("/gross.jpg", antwort(200, bildMitGroesse(5 * kMiB)));
    EXPECT_TRUE(laden(adresse("/genau.jpg")).ok());
    EXPECT_EQ(QFileInfo(datei(adresse("/genau.jpg"))).size(), 4 * kMiB);

    EXPECT_TRUE(laden(adresse("/gross.jpg")).ok()) << "shown all the same";
    EXPECT_FALSE(QFile::exists(datei(adresse("/gross.jpg"))));
    EXPECT_TRUE(laden(adresse("/gross.jpg")).ok());
    EXPECT_EQ(anfragen("/gross.jpg"), 2) << "fetched again next time";
    EXPECT_TRUE(QDir(root.root() + QStringLiteral("/temp/plakate")).entryList({QStringLiteral("*.teil")}).isEmpty());
}

TEST_F(PlakatTest, FailuresReachTheViewAndAreNotRemembered)
{
    server.on("/fehlt.jpg", antwort(404, "nicht da"));
    server.on("/leer.jpg", antwort(200, {}));
    server.on("/nichts.jpg", antwort(204, {}));
    server.on("/riesig.jpg", antwort(200, bildMitGroesse(BildSpeicher::kDownloadGrenze + 1)));
    const struct
    {
        QString adresse;
        QString fehler; ///< empty: any failure
    } cases[] = {
        {adresse("/fehlt.jpg"), QStringLiteral("HTTP 404")},
        {adresse("/nichts.jpg"), QStringLiteral("HTTP 204")},
        {adresse("/leer.jpg"), QStringLiteral("Leere Antwort fuer ") + adresse("/leer.jpg")},
        {adresse("/riesig.jpg"), {}},
        {QStringLiteral("http://127.0.0.1:%1/zu.jpg").arg(HttpTestServer::closedPort()), {}},
        {QStringLiteral("file:///etc/hostname"), QStringLiteral("Plakat-Adresse unlesbar")},
        {QStringLiteral("ftp://127.0.0.1/bild.jpg"), QStringLiteral("Plakat-Adresse unlesbar")},
        {QStringLiteral("kein bild"), QStringLiteral("Plakat-Adresse unlesbar")},
    };
    for (const auto &c : cases) {
        const BildErgebnis ergebnis = laden(c.adresse);
        EXPECT_FALSE(ergebnis.ok()) << c.adresse.toStdString();
        EXPECT_TRUE(ergebnis.bild.isNull());
        if (!c.fehler.isEmpty()) {
            EXPECT_EQ(ergebnis.fehler, c.fehler);
        }
        EXPECT_FALSE(QFile::exists(datei(c.adresse))) << c.adresse.toStdString();
    }

    server.on("/fehlt.jpg", antwort(200, "BILD"));
    EXPECT_TRUE(laden(adresse("/fehlt.jpg")).ok()) << "the next request tries again";
}

TEST_F(PlakatTest, ADamagedCacheFileIsAnErrorAndStays)
{
    const QString pfad = datei(adresse("/kaputt.jpg"));
    QFile kaputt(pfad);
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    kaputt.write("JFIF abgeschnitten");
    kaputt.close();

    EXPECT_FALSE(laden(adresse("/kaputt.jpg")).ok());
    EXPECT_EQ(anfragen("/kaputt.jpg"), 0);
    EXPECT_TRUE(QFile::exists(pfad));
}

TEST_F(PlakatTest, TheDecoderScalesARealPictureToTheCacheWidth)
{
    QImage bild(400, 200, QImage::Format_RGB32);
    bild.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(bild.save(&png, "PNG"));
    server.on("/logo.png", antwort(200, png.data()));

    const Plakat plakat(adresse("/logo.png"));
    const BildErgebnis klein = QCoro::waitFor(plakat.loadImage(Plakat::decoder(100), &speicher));
    ASSERT_TRUE(klein.ok()) << klein.fehler.toStdString();
    EXPECT_EQ(klein.bild.size(), QSize(100, 50));
    EXPECT_EQ(klein.bild.pixelColor(50, 25), QColor(Qt::red));
    EXPECT_EQ(QCoro::waitFor(plakat.loadImage(Plakat::decoder(), &speicher)).bild.size(), QSize(400, 200));
}

TEST_F(PlakatTest, TheFolderIsTheUsersOwnOrNone)
{
    const QString ordner = root.root() + QStringLiteral("/temp/plakate");
    ASSERT_TRUE(QDir().mkpath(ordner));
    QFile::setPermissions(ordner, QFileDevice::Permissions(0x7777));
    EXPECT_EQ(QCoro::waitFor(speicher.ordner()), ordner);
    EXPECT_EQ(QFileInfo(ordner).permissions() & 0x0077, QFileDevice::Permissions()) << "closed to others";

    // A link planted in place of the folder is not followed: pictures are shown but not stored.
    const QString fremd = root.root() + QStringLiteral("/fremd");
    ASSERT_TRUE(QDir().mkpath(fremd));
    ASSERT_TRUE(QDir().mkpath(root.root() + QStringLiteral("/andere")));
    ASSERT_TRUE(QFile::link(fremd, root.root() + QStringLiteral("/andere/plakate")));
    BildSpeicher verlinkt(root.root() + QStringLiteral("/andere"));
    EXPECT_EQ(QCoro::waitFor(verlinkt.ordner()), std::nullopt);
    server.on("/c.jpg", antwort(200, "BILD"));
    EXPECT_TRUE(QCoro::waitFor(Plakat(adresse("/c.jpg")).loadImage(bildOderNichts, &verlinkt)).ok());
    EXPECT_TRUE(QDir(fremd).isEmpty());
}

class AufraeumenTest : public PlakatTest
{
protected:
    void SetUp() override
    {
        PlakatTest::SetUp();
        QCoro::waitFor(CrashLog::init());
        ordner = QCoro::waitFor(speicher.ordner()).value_or(QString());
        ASSERT_FALSE(ordner.isEmpty());
    }

    // Sparse files: their size counts, but they take no disk space.
    void anlegen(const QString &name, qint64 groesse, int alterTage, const QString &in = {})
    {
        QFile f((in.isEmpty() ? ordner : in) + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(groesse));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-alterTage), QFileDevice::FileAccessTime));
    }
    QStringList dateien() const { return QDir(ordner).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name); }
    static QString logText()
    {
        CrashLog::spuelen();
        QFile f(CrashLog::path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString ordner;
};

TEST_F(AufraeumenTest, DropsTheLeastRecentlyUsedFilesDownTo110MiB)
{
    // Eight files of 20 MiB; the oldest is a partial file an interrupted store left behind.
    anlegen(QStringLiteral("h.teil"), 20 * kMiB, 80);
    for (int i = 0; i < 7; ++i)
        anlegen(QString(QChar(u'a' + i)), 20 * kMiB, 70 - 10 * i);

    QCoro::waitFor(speicher.aufraeumen());
    EXPECT_EQ(dateien(), (QStringList{QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e"),
                                      QStringLiteral("f"), QStringLiteral("g")}));
    EXPECT_TRUE(logText().contains(QStringLiteral("Plakat-Vorrat aufgeraeumt: 60 MB von 160 MB freigegeben")));
}

TEST_F(AufraeumenTest, ExactlyTheThresholdOfPlainFilesIsLeftAlone)
{
    for (int i = 0; i < 6; ++i)
        anlegen(QString(QChar(u'a' + i)), 25 * kMiB, i);
    // Neither a sub-folder nor a link counts.
    const QString unten = ordner + QStringLiteral("/unten");
    ASSERT_TRUE(QDir().mkpath(unten));
    anlegen(QStringLiteral("tief"), 50 * kMiB, 9, unten);
    anlegen(QStringLiteral("draussen"), 50 * kMiB, 9, root.root());
    ASSERT_TRUE(QFile::link(root.root() + QStringLiteral("/draussen"), ordner + QStringLiteral("/verweis")));

    QCoro::waitFor(speicher.aufraeumen());
    EXPECT_EQ(dateien().size(), 6);
    EXPECT_TRUE(QFile::exists(unten + QStringLiteral("/tief")));
    EXPECT_FALSE(logText().contains(QStringLiteral("Plakat-Vorrat")));
}

} // namespace
