#include "core/library/private_library.h"
#include "core/utils/safe_file.h"
#include "features/library/image_viewer_screen.h"
#include "features/library/image_viewer_state.h"
#include "features/library/library_entry_views.h"
#include "features/library/library_test_fakes.h"
#include "features/library/private_category_screen.h"
#include "features/library/private_library_screen.h"
#include "features/shared/tv_focus_registry.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/fake_profiles.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

TEST(VideoAngaben, SizeFolderAndNetworkJoined)
{
    const LEn l;
    MediaEntry gross;
    gross.size = 1'610'612'736;
    EXPECT_EQ(videoAngaben(l, gross), u"1.50 GB"_s);
    MediaEntry netz;
    netz.size = 524'288'000;
    netz.folder = u"Urlaub"_s;
    netz.url = u"ftp://anna:geheim@127.0.0.1/Urlaub/a.mkv"_s;
    EXPECT_EQ(videoAngaben(l, netz), u"500 MB  •  Urlaub  •  Network"_s) << "the address itself is never shown";
    EXPECT_EQ(videoAngaben(l, MediaEntry{}), QString());
}

/// A scanner whose whole scan fails.
class KaputterScanner final : public LibraryScanner
{
public:
    QCoro::Task<std::optional<CategoryScan>> scanCategory(PrivateCategory) override { co_return std::nullopt; }
};

QByteArray jpeg(QColor farbe)
{
    QImage bild(QSize(400, 300), QImage::Format_RGB32);
    bild.fill(farbe);
    QPainter(&bild).fillRect(QRect(0, 0, 200, 150), Qt::white);
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPEG");
    return bytes;
}

const QByteArray kNasFilm =
    "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/nas/Film.mkv</d:href></d:response></d:multistatus>";

class PrivateCategoryScreenTest : public ::testing::Test
{
public:
    PrivateCategoryScreenTest() { einrichten(); }
    explicit PrivateCategoryScreenTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~PrivateCategoryScreenTest() override
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        QCoro::waitFor(queuedFileWorkDone());
        LibraryScanner::install(nullptr);
        PrivateLibrary::install(nullptr);
        ProfileManager::install(nullptr);
    }
    void einrichten()
    {
        profile.liste = {testProfil(u"Anna"_s)};
        profile.aktiv = u"anna"_s;
        ProfileManager::install(&profile);
        PrivateLibrary::install(&library);
        QCoro::waitFor(library.init());
    }
    void datei(const QString &name, const QByteArray &inhalt = QByteArray(64, 'x'))
    {
        const QString pfad = ordner.filePath(name);
        QDir().mkpath(QFileInfo(pfad).absolutePath());
        QFile f(pfad);
        f.open(QIODevice::WriteOnly);
        f.write(inhalt);
    }
    QString kategorie(const QString &name, PrivateKind art, bool mitQuelle = true)
    {
        const QString id = QCoro::waitFor(library.addCategory(name, art, false)).id;
        if (mitQuelle)
            QCoro::waitFor(library.addLocalFolder(id, ordner.path()));
        return id;
    }
    PrivateCategoryScreen *oeffnen(const QString &id, std::optional<QString> folder = std::nullopt)
    {
        showAppRoot(h, [=, this](QWidget *parent) {
            KategorieOeffner oeffner;
            oeffner.video = [this](const MediaEntry &e) { gespielt << e.name; };
            oeffner.bilder = [this](const QList<LibImage> &bilder, int start, bool slideshow) {
                gezeigt = {int(bilder.size()), start, slideshow ? 1 : 0};
            };
            seite = new PrivateCategoryScreen(id, folder, parent, oeffner);
            return seite.data();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return seite && seite->fertig(); }));
        h.waitForFrames();
        return seite;
    }
    QStringList texte(QWidget *w, const QString &name) const
    {
        QStringList out;
        for (QLabel *l : w->findChildren<QLabel *>(name))
            if (l->isVisibleTo(w))
                out << l->text();
        return out;
    }
    /// Opens, with the program's scanner, a video category on a WebDAV folder of `nas` that lists `nasListe` as it
    /// stands at each request: at first a listing over the cap.
    void nasUeberDemDeckelOeffnen()
    {
        LibraryScanner::install(&echterScanner);
        ASSERT_TRUE(nas.start());
        nasListe = kNasFilm + QByteArray(4'200 * 1024 - kNasFilm.size(), ' ');
        nas.on("/nas/", [this](const HttpTestServer::Request &r) {
            return r.method == "PROPFIND" ? HttpTestServer::Reply{.status = 207, .body = nasListe}
                                          : HttpTestServer::Reply{.status = 404};
        });
        const QString id = kategorie(u"NAS"_s, PrivateKind::video, false);
        QCoro::waitFor(library.addNetworkSource(id, nas.baseUrl() + u"/nas/"_s, {}, {}));
        oeffnen(id);
        EXPECT_EQ(
            texte(seite, u"kategorie-leer-text"_s),
            QStringList{u"Error while loading:\nThe folder's file list is too large: 4200 KB, the limit is 4096 KB."_s})
            << "never \"No videos found\"";
    }
    QStringList zeilen() const
    {
        QStringList out;
        if (QListView *view = seite->ansicht(); view && view->isVisibleTo(seite))
            for (int i = 0; i < view->model()->rowCount(); ++i)
                out << view->model()->index(i, 0).data().toString();
        return out;
    }

    ScreenHarness h;
    FakeProfiles profile;
    PrivateLibrary library;
    QTemporaryDir ordner;
    QPointer<PrivateCategoryScreen> seite;
    QStringList gespielt;
    QList<int> gezeigt;
    LibraryScanner echterScanner;
    HttpTestServer nas;
    QByteArray nasListe;
};

TEST_F(PrivateCategoryScreenTest, SeriesFoldersAndTheLooseFilesWithAnEmptyTitle)
{
    LibraryScanner scanner;
    LibraryScanner::install(&scanner);
    datei(u"Nordlicht/S01E01.mkv"_s);
    datei(u"Nordlicht/S01E02.mkv"_s);
    datei(u"Nordlicht/folder.jpg"_s, jpeg(Qt::darkBlue));
    datei(u"Arena/E1.mp4"_s);
    datei(u"Lose.mkv"_s);
    const QString id = kategorie(u"Serien"_s, PrivateKind::series);
    oeffnen(id);
    QStringList karten;
    for (QPushButton *k : seite->findChildren<QPushButton *>())
        if (k->objectName().startsWith(u"serie:"_s))
            karten << k->objectName();
    EXPECT_EQ(karten, (QStringList{u"serie:Arena"_s, u"serie:Nordlicht"_s, u"serie:Einzeldateien"_s}));
    EXPECT_TRUE(texte(seite, u"serie-folgen"_s).contains(u"2 episodes"_s));
    auto *cover = seite->findChild<QPushButton *>(u"serie:Nordlicht"_s)->findChild<QLabel *>(u"serie-cover"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cover->property("cover").toBool(); })) << "the folder's own picture";

    seite->findChild<QPushButton *>(u"serie:Einzeldateien"_s)->click();
    auto *lose = qobject_cast<PrivateCategoryScreen *>(Navigator::instance().top());
    ASSERT_TRUE(lose);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lose->fertig(); }));
    EXPECT_EQ(texte(lose, u"kategorie-titel"_s), QStringList{QString()});
    EXPECT_FALSE(lose->findChild<QPushButton *>(u"kategorie-quellen"_s)) << "a folder page has no sources button";
    seite = lose;
    EXPECT_EQ(zeilen(), QStringList{u"Lose.mkv"_s});
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), u"eintrag:Lose.mkv"_s);
    h.press(Qt::Key_Return);
    EXPECT_EQ(gespielt, QStringList{u"Lose.mkv"_s});
}

TEST_F(PrivateCategoryScreenTest, VideoRowsShowTheCoverFoundBesideTheFile)
{
    LibraryScanner scanner;
    LibraryScanner::install(&scanner);
    datei(u"Reise.nach.Rom.2019.mkv"_s);
    datei(u"Reise.nach.Rom.2019.jpg"_s, jpeg(Qt::darkRed));
    datei(u"Ohne Bild.mp4"_s);
    oeffnen(kategorie(u"Filme"_s, PrivateKind::video));
    EXPECT_EQ(zeilen(), (QStringList{u"Ohne Bild.mp4"_s, u"Reise.nach.Rom.2019.mkv"_s}));
    auto *zeilenDelegate = seite->findChild<VideoZeilenDelegate *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return zeilenDelegate->gehalten() == 1; })) << "one cover, decoded once";
    h.waitForFrames();
    h.hoverSweep();
    h.savePicture(u"private_category_videos"_s);
}

TEST_F(PrivateCategoryScreenTest, NoSourcesNoImagesAndAFailedScanEachSayTheirOwn)
{
    LibraryScanner scanner;
    LibraryScanner::install(&scanner);
    oeffnen(kategorie(u"Leer"_s, PrivateKind::video, false));
    EXPECT_TRUE(seite->findChild<QPushButton *>(u"kategorie-quelle-hinzu"_s)->isVisibleTo(seite));

    oeffnen(kategorie(u"Fotos"_s, PrivateKind::image));
    EXPECT_EQ(texte(seite, u"kategorie-leer-text"_s), QStringList{L::of(seite).libnoImagesFoundHint()});
    EXPECT_FALSE(seite->findChild<QPushButton *>(u"kategorie-slideshow"_s)->isEnabled());

    KaputterScanner kaputt;
    LibraryScanner::install(&kaputt);
    datei(u"Film.mkv"_s);
    oeffnen(kategorie(u"Filme"_s, PrivateKind::video));
    ASSERT_EQ(texte(seite, u"kategorie-leer-text"_s).size(), 1);
    EXPECT_TRUE(texte(seite, u"kategorie-leer-text"_s).first().startsWith(u"Error while loading:"_s));
    EXPECT_TRUE(seite->findChild<QPushButton *>(u"kategorie-leer-neu"_s)->isVisibleTo(seite));
}

TEST_F(PrivateCategoryScreenTest, AListingOverTheCapSaysSoAndTryAgainReadsTheFolderAgain)
{
    nasUeberDemDeckelOeffnen();
    auto *nochmal = seite->findChild<QPushButton *>(u"kategorie-leer-neu"_s);
    EXPECT_EQ(nochmal->text(), u"Try again"_s);
    h.hoverSweep();
    h.savePicture(u"private_category_listing_too_large"_s);

    nasListe = kNasFilm;
    h.click(nochmal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->fertig(); }));
    EXPECT_EQ(zeilen(), QStringList{u"Film.mkv"_s});
}

TEST_F(PrivateCategoryScreenTest, PhotosFormAGridThatOpensTheViewerAndTheSlideshow)
{
    LibraryScanner scanner;
    LibraryScanner::install(&scanner);
    const QList<QColor> farben{Qt::darkCyan, Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkMagenta, Qt::darkYellow};
    for (int i = 0; i < farben.size(); ++i)
        datei(u"Foto %1.jpg"_s.arg(i + 1), jpeg(farben.at(i)));
    datei(u"kaputt.jpg"_s, "nicht");
    oeffnen(kategorie(u"Urlaub"_s, PrivateKind::image));
    EXPECT_EQ(zeilen().size(), 7);
    auto *kacheln = seite->findChild<BildKachelDelegate *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kacheln->gehalten() == 6; }));
    h.waitForFrames();
    h.hoverSweep();
    h.savePicture(u"private_category"_s);
    auto *slideshow = seite->findChild<QPushButton *>(u"kategorie-slideshow"_s);
    ASSERT_TRUE(slideshow->isEnabled());
    slideshow->click();
    EXPECT_EQ(gezeigt, (QList<int>{7, 0, 1}));
    EXPECT_EQ(h.focusLabel(), u"eintrag:Foto 1.jpg"_s);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"eintrag:Foto 2.jpg"_s);
    h.press(Qt::Key_Return);
    EXPECT_EQ(gezeigt, (QList<int>{7, 1, 0}));
}

class PrivateCategoryScreenTvTest : public PrivateCategoryScreenTest
{
public:
    PrivateCategoryScreenTvTest() : PrivateCategoryScreenTest(ScreenHarness::kTv) {}
};

TEST_F(PrivateCategoryScreenTvTest, AListingOverTheCapSaysSoAndOkOnTryAgainReadsTheFolderAgain)
{
    nasUeberDemDeckelOeffnen();
    EXPECT_EQ(h.focusLabel(), u"kategorie-leer-neu"_s) << "the remote lands on Try again";
    h.savePicture(u"private_category_listing_too_large_tv"_s);

    nasListe = kNasFilm;
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->fertig(); }));
    EXPECT_EQ(zeilen(), QStringList{u"Film.mkv"_s});
}

TEST_F(PrivateCategoryScreenTvTest, FromTheCardsIntoTheGridToTheViewerAndBackToTheSameTile)
{
    LibraryScanner scanner;
    LibraryScanner::install(&scanner);
    const QList<QColor> farben{Qt::darkCyan, Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkMagenta};
    for (int i = 0; i < farben.size(); ++i)
        datei(u"Foto %1.jpg"_s.arg(i + 1), jpeg(farben.at(i)));
    kategorie(u"Urlaub"_s, PrivateKind::image);
    showAppRoot(h, [](QWidget *parent) { return new PrivateLibraryScreen(parent); });
    h.waitForFrames();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"library"_s));
    h.waitForFrames();
    ASSERT_EQ(h.focusLabel(), u"kategorie:"_s + library.categories().first().id);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        seite = qobject_cast<PrivateCategoryScreen *>(Navigator::instance().top());
        return seite && seite->fertig();
    }));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), u"eintrag:Foto 1.jpg"_s);
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"eintrag:Foto 3.jpg"_s);
    auto *kacheln = seite->findChild<BildKachelDelegate *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kacheln->gehalten() == 5; }));
    h.waitForFrames();
    h.savePicture(u"private_category_tv"_s);
    h.press(Qt::Key_Return);
    auto *viewer = qobject_cast<ImageViewerScreen *>(Navigator::instance().top());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->state().index(), 2);
    h.waitForFrames();
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_EQ(Navigator::instance().top(), seite.data());
    EXPECT_EQ(h.focusLabel(), u"eintrag:Foto 3.jpg"_s) << "back on the same tile";
}

} // namespace
