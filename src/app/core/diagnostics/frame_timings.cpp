/*
 * Measures how long a top-level window takes to handle an update request by resending that request
 * from an application-wide event filter and reading the clock before and after. Paint events that
 * pass through the same filter meanwhile mark the first widget drawn and whether anything besides
 * a video view was drawn. The signal goes out only if both marks are set and the window still
 * exists.
 */
#include "core/diagnostics/frame_timings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace tolvek {

namespace {

QElapsedTimer &uhr()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

} // namespace

FrameTimings &FrameTimings::instance()
{
    static FrameTimings *source = new FrameTimings; // lives as long as the application's event filters
    return *source;
}

FrameTimings::FrameTimings()
{
    uhr();
    // The filter is installed only here, so the first use must come after the application object
    // exists; otherwise no frame is ever reported.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void FrameTimings::videoMelden(QWidget *video)
{
    // Entries whose widget was destroyed have turned null and are dropped before the new one is
    // added.
    m_videos.removeAll(nullptr);
    m_videos.append(video);
}

bool FrameTimings::gehoertZumVideo(const QWidget *widget) const
{
    return std::any_of(m_videos.cbegin(), m_videos.cend(), [widget](const QPointer<QWidget> &video) {
        return video && (video == widget || widget->isAncestorOf(video) || video->isAncestorOf(widget));
    });
}

qint64 FrameTimings::jetzt() const
{
    return uhr().nsecsElapsed() / 1000;
}

bool FrameTimings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        const auto *widget = watched->isWidgetType() ? static_cast<QWidget *>(watched) : nullptr;
        if (m_imSync && widget && widget->window() == m_imSync) {
            if (!m_gemalt) {
                m_gemalt = true;
                m_rasterStart = jetzt();
            }
            // One widget outside the video views is enough to make the whole paint count as an
            // interface frame.
            m_oberflaeche = m_oberflaeche || !gehoertZumVideo(widget);
        }
        return false;
    }
    // The resent request passes through this filter again. With m_imSync set it returns false and
    // reaches the window; without that test it would be resent endlessly.
    if (event->type() != QEvent::UpdateRequest || m_imSync || !watched->isWidgetType() ||
        !static_cast<QWidget *>(watched)->isWindow())
        return false;

    // The window paints and flushes while it handles its update request: deliver the request here, inside the
    // measurement, and take it as handled.
    QPointer<QWidget> fenster = static_cast<QWidget *>(watched);
    FrameTiming timing;
    timing.vsyncStart = jetzt();
    timing.buildStart = timing.buildFinish = timing.vsyncStart;
    m_imSync = fenster;
    m_gemalt = false;
    m_oberflaeche = false;
    QCoreApplication::sendEvent(watched, event);
    m_imSync = nullptr;
    // Without a paint this still holds an older frame's value, which m_gemalt keeps from being
    // reported.
    timing.rasterStart = m_rasterStart;
    timing.rasterFinish = jetzt();
    if (m_gemalt && m_oberflaeche && fenster)
        emit gemeldet(timing, fenster);
    return true;
}

} // namespace tolvek
