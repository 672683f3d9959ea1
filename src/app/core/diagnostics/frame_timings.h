#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

class QWidget;

namespace tolvek {

/// The timing of one completed paint of a top-level window, in microseconds of a monotonic clock. Widgets build no
/// frame description before they paint, so the build span is always empty.
struct FrameTiming
{
    qint64 vsyncStart = 0; ///< the window took up its update request
    qint64 buildStart = 0;
    qint64 buildFinish = 0;
    qint64 rasterStart = 0;  ///< the first widget began to paint
    qint64 rasterFinish = 0; ///< the window's picture was flushed

    qint64 totalSpan() const { return rasterFinish - vsyncStart; }
    qint64 buildDuration() const { return buildFinish - buildStart; }
    qint64 rasterDuration() const { return rasterFinish - rasterStart; }
};

/// Times the paints of the program's top-level windows, from the window's update request until its picture is
/// flushed, and reports each to its listeners. An update request that paints nothing reports nothing, nor does one
/// that paints only a video view (with what lies under it or on it): the engine's pictures are not interface frames.
class FrameTimings : public QObject
{
    Q_OBJECT
public:
    /// The one source of the process; it starts watching on first use.
    static FrameTimings &instance();

    /// Marks `video` as a view that repaints for every picture of a stream, for as long as it exists.
    void videoMelden(QWidget *video);

signals:
    void gemeldet(const tolvek::FrameTiming &timing, QWidget *fenster);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FrameTimings();
    qint64 jetzt() const;
    /// `widget` is a video view, lies under one or on one.
    bool gehoertZumVideo(const QWidget *widget) const;

    QWidget *m_imSync = nullptr;
    bool m_gemalt = false;
    bool m_oberflaeche = false;
    QList<QPointer<QWidget>> m_videos;
    qint64 m_rasterStart = 0;
};

} // namespace tolvek
