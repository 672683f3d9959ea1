#pragma once

#include <QObject>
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
/// flushed, and reports each to its listeners. An update request that paints nothing reports nothing.
class FrameTimings : public QObject
{
    Q_OBJECT
public:
    /// The one source of the process; it starts watching on first use.
    static FrameTimings &instance();

signals:
    void gemeldet(const tolvek::FrameTiming &timing, QWidget *fenster);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FrameTimings();
    qint64 jetzt() const;

    QWidget *m_imSync = nullptr;
    bool m_gemalt = false;
    qint64 m_rasterStart = 0;
};

} // namespace tolvek
