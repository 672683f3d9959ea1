/*
 * Reads one row of pixels back from an OpenGL widget after each swap and judges from it whether
 * the picture has moved on. The row yields the step at which the marker block stands, and a step
 * unlike the last one found adds a timestamp. The callback runs last, so it sees the counters
 * already updated.
 */
#include "support/live_bild_zaehler.h"

#include "support/ffmpeg_stream.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <algorithm>
#include <chrono>
#include <vector>

namespace tolvek::test {

LiveBildZaehler::LiveBildZaehler(QOpenGLWidget *view) : m_view(view)
{
    connect(view, &QOpenGLWidget::frameSwapped, this, &LiveBildZaehler::gezeigt);
}

qint64 LiveBildZaehler::jetztMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LiveBildZaehler::gezeigt()
{
    ++m_swaps;
    const bool neu = neuesBild();
    if (neu)
        m_bilder.append(jetztMs());
    if (m_danach)
        m_danach(neu);
}

bool LiveBildZaehler::neuesBild()
{
    if (!m_view)
        return false;
    const qreal dpr = m_view->devicePixelRatioF();
    const int w = int(m_view->width() * dpr);
    const int h = int(m_view->height() * dpr);
    // The smaller ratio makes the whole picture fit. A view of 1000 x 720 pixels gives 0.78125, so
    // a picture of 1000 x 562 with 79 rows above it.
    const double skala = std::min(w / 1280.0, h / 720.0);
    const int bildBreite = int(1280 * skala);
    const int bildHoehe = int(720 * skala);
    if (bildBreite < LiveBildMarke::kSchritte || bildHoehe < 2)
        return false;
    // OpenGL counts rows from the bottom.
    const int zeile = h - 1 - ((h - bildHoehe) / 2 + int(LiveBildMarke::kZeile * bildHoehe));
    std::vector<uchar> pixel(size_t(bildBreite) * 4);
    m_view->makeCurrent();
    QOpenGLFunctions *gl = m_view->context()->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_view->defaultFramebufferObject());
    gl->glReadPixels((w - bildBreite) / 2, zeile, bildBreite, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    m_view->doneCurrent();
    // The block is the first white on the black band.
    std::optional<int> stelle;
    for (int x = 0; x < bildBreite && !stelle; ++x) {
        const uchar *p = &pixel[size_t(x) * 4];
        if (p[0] > 200 && p[1] > 200 && p[2] > 200)
            stelle = (x * LiveBildMarke::kSchritte + bildBreite / 2) / bildBreite;
    }
    // The first block found differs from the empty `m_stelle` and counts. A black view leaves
    // `m_stelle` as it was, so the same place seen again afterwards is not new.
    if (!stelle || stelle == m_stelle)
        return false;
    m_stelle = stelle;
    return true;
}

} // namespace tolvek::test
