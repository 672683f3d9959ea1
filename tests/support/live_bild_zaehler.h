#pragma once

#include <QList>
#include <QObject>
#include <QOpenGLWidget>
#include <QPointer>
#include <functional>
#include <optional>

namespace tolvek::test {

/// Counts the frames of the live clip (`liveClip`) that an OpenGL view puts on screen: at each of the view's swaps it
/// reads where the clip's moving block stands in the picture drawn (scaled to fit the view and centred, as the
/// players draw it); a new place is a new frame. Frames drawn again and black views count nothing.
class LiveBildZaehler : public QObject
{
public:
    explicit LiveBildZaehler(QOpenGLWidget *view);

    /// When each new frame reached the screen, in ms of the system's monotonic clock (`jetztMs`).
    const QList<qint64> &bilder() const { return m_bilder; }
    /// The view's swaps, new frames or not.
    int swaps() const { return m_swaps; }
    /// Called at the end of each swap, with whether it put a new frame on screen.
    void nachJedemSwap(std::function<void(bool neuesBild)> danach) { m_danach = std::move(danach); }

    static qint64 jetztMs();

private:
    void gezeigt();
    bool neuesBild();

    QPointer<QOpenGLWidget> m_view;
    std::optional<int> m_stelle;
    QList<qint64> m_bilder;
    int m_swaps = 0;
    std::function<void(bool)> m_danach;
};

} // namespace tolvek::test
