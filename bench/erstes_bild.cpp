/*
 * Times how long a video view takes to show a picture. beimErstenBild checks one pixel after each
 * buffer swap until it is bright enough, then calls back; plainErstesBild uses that callback to
 * stop its clock.
 */
#include "erstes_bild.h"

#include "plain_mpv_view.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTest>
#include <memory>

namespace tolvek::bench {

void beimErstenBild(QOpenGLWidget *view, std::function<void()> daBild)
{
    auto gesehen = std::make_shared<bool>(false);
    QObject::connect(view, &QOpenGLWidget::frameSwapped, view, [view, gesehen, daBild] {
        if (*gesehen)
            return;
        view->makeCurrent();
        QOpenGLFunctions *gl = view->context()->functions();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, view->defaultFramebufferObject());
        unsigned char pixel[4] = {};
        const qreal dpr = view->devicePixelRatioF();
        // OpenGL counts rows from the bottom, so this point lies in the upper part of the picture,
        // in physical pixels: 960 x 540 at ratio 1 gives (480, 405).
        gl->glReadPixels(int(view->width() * dpr / 2), int(view->height() * dpr * 3 / 4), 1, 1, GL_RGBA,
                         GL_UNSIGNED_BYTE, pixel);
        view->doneCurrent();
        // A dark grey of 16, 16, 16 sums to 48 and still counts as black.
        if (pixel[0] + pixel[1] + pixel[2] > 48) {
            *gesehen = true;
            daBild();
        }
    });
}

std::optional<double> plainErstesBild(const QString &adresse)
{
    // The engine's defaults (audio too).
    PlainMpvView view({{QStringLiteral("vo"), QStringLiteral("libmpv")}}, {});
    view.resize(960, 540);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view, 10'000))
        return std::nullopt;
    std::optional<double> dauer;
    QElapsedTimer uhr;
    // Connected before the open, so that no early frame is missed.
    beimErstenBild(&view, [&] { dauer = double(uhr.nsecsElapsed()) / 1e6; });
    uhr.start();
    view.oeffnen(adresse);
    (void)QTest::qWaitFor([&] { return dauer.has_value(); }, 20'000);
    return dauer;
}

} // namespace tolvek::bench
