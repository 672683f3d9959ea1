#include "features/shared/trailer_web_modul.h"
#include "support/display_run.h"

#include <QColor>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tolvek;

namespace {

#ifdef TOLVEK_TRAILER_WEB_MODULE
// Set in the child process that runs the window test on an X display.
constexpr char kImFenster[] = "TOLVEK_TRAILERTEST_IM_FENSTER";

// A video view's stand-in: an OpenGL widget that sets up the window's OpenGL before the web module loads.
class GruenesBild final : public QOpenGLWidget, private QOpenGLFunctions
{
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override
    {
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

QStringList gemeldet;

void seiteInEinemFenster()
{
    ASSERT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "the process started with a shared context";
    QWidget fenster;
    fenster.resize(640, 360);
    auto *layout = new QVBoxLayout(&fenster);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *video = new GruenesBild;
    layout->addWidget(video);
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    if (!video->isValid())
        GTEST_SKIP() << "no OpenGL on this display";
    delete video;

    const TrailerWebEintrag erzeuge = ladeTrailerWebModul(QStringLiteral(TOLVEK_TRAILER_WEB_MODULE));
    ASSERT_NE(erzeuge, nullptr);
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);

    // Red until the load script runs, then blue; the page reports through the bridge once it is connected.
    const TrailerWebSeite seite{
        QStringLiteral("<html><body style=\"margin:0;background:#ff0000\"><script>"
                       "new QWebChannel(qt.webChannelTransport, function (c) { c.objects.probe.post('verbunden'); });"
                       "</script></body></html>"),
        QStringLiteral("http://127.0.0.1/"), QStringLiteral("probe"),
        QStringLiteral("document.body.style.background = '#0000ff';")};
    QWidget *web = erzeuge(
        seite, [](void *, const QString &nachricht) { gemeldet << nachricht; }, nullptr, &fenster);
    layout->addWidget(web);
    web->show();

    EXPECT_TRUE(QTest::qWaitFor([] { return !gemeldet.isEmpty(); }, 30'000)) << "the page's bridge said nothing";
    EXPECT_EQ(gemeldet, QStringList{QStringLiteral("verbunden")});
    QRgb mitte = 0;
    const bool blau = QTest::qWaitFor(
        [&] {
            const QImage bild = fenster.screen()->grabWindow(fenster.winId()).toImage();
            mitte = bild.pixel(bild.width() / 2, bild.height() / 2);
            return qBlue(mitte) > 200 && qRed(mitte) < 60 && qGreen(mitte) < 60;
        },
        20'000);
    EXPECT_TRUE(blau) << "the window shows " << qPrintable(QColor(mitte).name()) << ", not the loaded page";
    delete web;
}
#endif

// The program makes no shared OpenGL context at start; the web engine, which crashes without one, still draws its
// page and talks to it when its module loads later, in a window whose OpenGL was set up before.
TEST(TrailerWebModul, DrawsItsPageInAWindowAfterAStartWithoutSharedContext)
{
#ifndef TOLVEK_TRAILER_WEB_MODULE
    GTEST_SKIP() << "this build has no trailer web module";
#else
    if (qEnvironmentVariableIsSet(kImFenster)) {
        seiteInEinemFenster();
        return;
    }
    QProcessEnvironment umgebung;
    // The engine's sandbox refuses to run as root, as tests may; the test is about drawing, not the sandbox.
    umgebung.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    const test::DisplayRun lauf = test::runOnDisplay(kImFenster, umgebung);
    if (lauf.skipped)
        GTEST_SKIP() << lauf.output.toStdString();
    EXPECT_TRUE(lauf.passed) << lauf.output.toStdString();
#endif
}

} // namespace
