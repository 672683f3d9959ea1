#include "features/library/bild_pager.h"
#include "features/library/image_viewer_screen.h"
#include "features/library/image_viewer_state.h"
#include "features/library/lib_image.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/fake_scheduler.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;
using test::ScreenHarness;

namespace {

TEST(LibImage, APhotoOnTheDeviceHasTheBoundOfOneFromTheNetworkAndIsDecodedScaled)
{
    QTemporaryDir dir;
    const QString gross = dir.filePath(u"gross.png"_s);
    QImage(2000, 1000, QImage::Format_RGB32).save(gross);
    const BildErgebnis bild = QCoro::waitFor(libImageLaden(LibImage{u"g"_s, gross, {}, {}}, 320));
    ASSERT_TRUE(bild.ok()) << bild.fehler.toStdString();
    EXPECT_EQ(bild.bild.size(), QSize(320, 160));

    // A file beyond the bound is not read into memory at all, readable picture or not.
    const QString riesig = dir.filePath(u"riesig.png"_s);
    QImage(20, 10, QImage::Format_RGB32).save(riesig);
    QFile datei(riesig);
    ASSERT_TRUE(datei.open(QIODevice::ReadWrite));
    ASSERT_TRUE(datei.resize(BildSpeicher::kDownloadGrenze + 1));
    datei.close();
    EXPECT_FALSE(QCoro::waitFor(libImageLaden(LibImage{u"r"_s, riesig, {}, {}}, 320)).ok());
}

TEST(ImageViewerState, UpAndDownWalkTheIntervalsRoundAndOkTogglesFiveSeconds)
{
    test::FakeScheduler uhr;
    ImageViewerState state(3, 0, false, uhr);
    QList<int> gesehen;
    for (int i = 0; i < 5; ++i) {
        state.intervallSchritt(+1);
        gesehen << state.intervall();
    }
    EXPECT_EQ(gesehen, (QList<int>{3, 5, 10, 20, 0}));
    state.intervallSchritt(-1);
    EXPECT_EQ(state.intervall(), 20);
    state.slideshowUmschalten();
    EXPECT_EQ(state.intervall(), 0);
    state.slideshowUmschalten();
    EXPECT_EQ(state.intervall(), 5);
}

TEST(ImageViewerState, TheSlideshowMovesOnEachIntervalAndJumpsFromTheLastToTheFirst)
{
    test::FakeScheduler uhr;
    ImageViewerState state(3, 1, true, uhr);
    QSignalSpy blaettern(&state, &ImageViewerState::blaettern);
    EXPECT_EQ(state.intervall(), 5) << "opened with the slideshow";
    uhr.advanceMs(4'999);
    EXPECT_EQ(state.index(), 1);
    uhr.advanceMs(1);
    EXPECT_EQ(state.index(), 2);
    uhr.advanceMs(5'000);
    EXPECT_EQ(state.index(), 0);
    ASSERT_EQ(blaettern.size(), 2);
    EXPECT_EQ(blaettern.at(0), (QVariantList{2, true}));
    EXPECT_EQ(blaettern.at(1), (QVariantList{0, false})) << "the wrap does not slide through every page";

    // The arrows stop at the ends.
    state.setIntervall(0);
    state.vorige();
    EXPECT_EQ(state.index(), 0);
    EXPECT_FALSE(state.hatVorige());
    uhr.advanceMs(60'000);
    EXPECT_EQ(state.index(), 0) << "off means off";
}

TEST(ImageViewerState, ControlsHideFourSecondsAfterTheLastShow)
{
    test::FakeScheduler uhr;
    ImageViewerState state(2, 0, false, uhr);
    QSignalSpy ausgeblendet(&state, &ImageViewerState::ausgeblendet);
    uhr.advanceMs(3'000);
    state.zeigen();
    uhr.advanceMs(3'999);
    EXPECT_TRUE(state.steuerungSichtbar());
    uhr.advanceMs(1);
    EXPECT_FALSE(state.steuerungSichtbar());
    EXPECT_EQ(ausgeblendet.size(), 1);
    state.zeigen();
    EXPECT_TRUE(state.steuerungSichtbar());
}

QByteArray jpeg(QSize groesse, QColor farbe)
{
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(farbe);
    QPainter maler(&bild);
    maler.fillRect(QRect(QPoint(), groesse / 2), Qt::white);
    maler.end();
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPEG", 85);
    return bytes;
}

/// The viewer pushed as the library pushes it, over photos in a temporary
/// folder.
class ImageViewerScreenTest : public ::testing::Test
{
protected:
    ImageViewerScreenTest() { aufbauen(); }
    explicit ImageViewerScreenTest(ScreenHarness::Tv tv) : h(tv) { aufbauen(); }
    ~ImageViewerScreenTest() override
    {
        Navigator::instance().attach(nullptr);
        delete stapel;
    }
    void aufbauen()
    {
        setLocalizationScope(h.window(), u"en"_s);
        h.useAppTheme();
        stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(stapel, &h.scheduler(), &h.scheduler().clock);
        Navigator::instance().replaceAll([](QWidget *parent) { return new QWidget(parent); }, 0);
        h.show(stapel);
    }
    LibImage foto(const QString &name, const QByteArray &bytes)
    {
        const QString pfad = ordner.filePath(name);
        QFile datei(pfad);
        datei.open(QIODevice::WriteOnly);
        datei.write(bytes);
        return LibImage{name, pfad, {}, {}};
    }
    QList<LibImage> fotos(int anzahl)
    {
        const QList<QColor> farben{Qt::darkCyan, Qt::darkRed, Qt::darkGreen, Qt::darkBlue, Qt::darkMagenta};
        QList<LibImage> liste;
        for (int i = 0; i < anzahl; ++i)
            liste << foto(u"Strand %1.jpg"_s.arg(i + 1), jpeg({640, 480}, farben.at(i % farben.size())));
        return liste;
    }
    void oeffnen(QList<LibImage> bilder, int start = 0, bool slideshow = false)
    {
        Navigator::instance().push([=, this](QWidget *parent) {
            seite = new ImageViewerScreen(bilder, start, slideshow, parent, &h.scheduler());
            return seite.data();
        });
        h.waitForFrames();
        ASSERT_EQ(Navigator::instance().top(), seite.data());
    }
    void geladen(int index)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite->pager()->stand(index) != BildPager::Stand::laedt; }));
        h.waitForFrames();
    }
    QString text(const char *name) const { return seite->findChild<QLabel *>(QString::fromLatin1(name))->text(); }
    QToolButton *knopf(const char *name) const { return seite->findChild<QToolButton *>(QString::fromLatin1(name)); }

    ScreenHarness h;
    QTemporaryDir ordner;
    QStackedWidget *stapel = nullptr;
    QPointer<ImageViewerScreen> seite;
};

TEST_F(ImageViewerScreenTest, ArrowsTurnThePagesAndTheBarsFollow)
{
    oeffnen(fotos(3));
    geladen(0);
    EXPECT_EQ(h.focusLabel(), u"image-viewer"_s);
    EXPECT_EQ(text("image-viewer-zaehler"), u"1 / 3"_s);
    EXPECT_EQ(text("image-viewer-name"), u"Strand 1.jpg"_s);
    EXPECT_FALSE(knopf("image-viewer-voriges")->isEnabled());
    h.press(Qt::Key_Left);
    EXPECT_EQ(seite->state().index(), 0);
    h.press(Qt::Key_Right);
    h.press(Qt::Key_MediaNext);
    EXPECT_EQ(seite->state().index(), 2);
    EXPECT_EQ(text("image-viewer-zaehler"), u"3 / 3"_s);
    EXPECT_FALSE(knopf("image-viewer-naechstes")->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return seite->pager()->seite() == 2; }));
    h.press(Qt::Key_MediaPrevious);
    EXPECT_EQ(seite->state().index(), 1);
    knopf("image-viewer-voriges")->click();
    EXPECT_EQ(seite->state().index(), 0);
}

TEST_F(ImageViewerScreenTest, OnlyTheCurrentPageAndItsNeighboursHoldDecodedPhotos)
{
    oeffnen(fotos(8), 0);
    geladen(0);
    geladen(1);
    EXPECT_EQ(seite->pager()->gehalteneBilder(), 2);
    for (int i = 0; i < 5; ++i)
        h.press(Qt::Key_Right);
    geladen(4);
    geladen(5);
    geladen(6);
    EXPECT_LE(seite->pager()->gehalteneBilder(), 3);
    EXPECT_TRUE(seite->pager()->bild(0).isNull());
    EXPECT_FALSE(seite->pager()->bild(5).isNull());
}

TEST_F(ImageViewerScreenTest, PhotosAreDecodedAtTheScreenWidthFromFilesAndSignedInShares)
{
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    const QByteArray gross = jpeg({4000, 3000}, Qt::darkGreen);
    server.on("/Fotos/berg.jpg", [&](const test::HttpTestServer::Request &r) {
        return r.headers.value("authorization") == "Basic YTpi" ? test::HttpTestServer::Reply{200, gross}
                                                                : test::HttpTestServer::Reply{401, "sign in"};
    });
    LibImage teilung{u"Berg"_s, {}, server.baseUrl() + u"/Fotos/berg.jpg"_s, {{u"Authorization"_s, u"Basic YTpi"_s}}};
    oeffnen({foto(u"gross.jpg"_s, gross), teilung});
    geladen(0);
    geladen(1);
    const int breite = seite->pager()->decodeBreite();
    ASSERT_LT(breite, 4000);
    for (int i : {0, 1}) {
        EXPECT_EQ(seite->pager()->stand(i), BildPager::Stand::gezeigt) << i;
        EXPECT_EQ(seite->pager()->bild(i).size(), QSize(breite, breite * 3 / 4)) << i;
    }
}

TEST_F(ImageViewerScreenTest, ABrokenPhotoSaysSoOnItsPageAndTheOthersStillTurn)
{
    QList<LibImage> bilder = fotos(3);
    bilder[1] = foto(u"kaputt.jpg"_s, QByteArray("\xFF\xD8\xFF\xE0 not a picture", 20));
    oeffnen(bilder);
    h.press(Qt::Key_Right);
    geladen(1);
    EXPECT_EQ(seite->pager()->stand(1), BildPager::Stand::fehler);
    h.press(Qt::Key_Right);
    EXPECT_EQ(seite->state().index(), 2);
    geladen(2);
    EXPECT_EQ(seite->pager()->stand(2), BildPager::Stand::gezeigt);
}

TEST_F(ImageViewerScreenTest, KeysShowTheBarsAndActAtOnceUnlessAButtonHoldsTheFocus)
{
    oeffnen(fotos(3));
    h.advanceMs(ImageViewerState::kAusblendenMs);
    EXPECT_FALSE(seite->state().steuerungSichtbar());
    h.press(Qt::Key_Right);
    EXPECT_TRUE(seite->state().steuerungSichtbar());
    EXPECT_EQ(seite->state().index(), 1) << "on the viewer the arrow acts at once";

    // A button of the bars holds the focus: the key is the button's, and it shows
    // the bars.
    h.press(Qt::Key_Tab);
    ASSERT_NE(h.focusLabel(), u"image-viewer"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(seite->state().intervall(), 0);
    EXPECT_EQ(seite->state().index(), 1);

    // Hiding gives the focus back to the viewer.
    h.advanceMs(ImageViewerState::kAusblendenMs);
    EXPECT_EQ(h.focusLabel(), u"image-viewer"_s);
}

TEST_F(ImageViewerScreenTest, PictureWithTheBarsShown)
{
    oeffnen(fotos(4), 1, true);
    geladen(1);
    h.hoverSweep();
    h.savePicture(u"image_viewer"_s);
}

TEST_F(ImageViewerScreenTest, WithoutPhotosItSaysSo)
{
    oeffnen({});
    EXPECT_EQ(text("image-viewer-leer"), u"No photos found."_s);
}

class ImageViewerScreenTvTest : public ImageViewerScreenTest
{
protected:
    ImageViewerScreenTvTest() : ImageViewerScreenTest(ScreenHarness::kTv) {}
};

TEST_F(ImageViewerScreenTvTest, ArrowsTurnDownWalksTheSlideshowAndBackCloses)
{
    oeffnen(fotos(5));
    geladen(0);
    h.press(Qt::Key_Right);
    EXPECT_EQ(seite->state().index(), 1);
    for (int erwartet : {3, 5, 10}) {
        h.press(Qt::Key_Down);
        EXPECT_EQ(seite->state().intervall(), erwartet);
    }
    geladen(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seite->pager()->seite() == 1; }));
    // The picture once the page has turned all the way.
    auto *blaettern = seite->pager()->findChild<QVariantAnimation *>({}, Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(blaettern);
    EXPECT_TRUE(QTest::qWaitFor([&] { return blaettern->state() == QAbstractAnimation::Stopped; }));
    h.waitForFrames();
    h.savePicture(u"image_viewer_tv"_s);
    h.press(Qt::Key_Escape);
    EXPECT_NE(Navigator::instance().top(), seite.data());
}

} // namespace
