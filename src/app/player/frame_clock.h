#pragma once

#include <QObject>

namespace tolvek {

/// Counts the frames the video views draw; Qt Widgets gives no frame-timing reports of its own.
class FrameClock : public QObject
{
    Q_OBJECT
public:
    static FrameClock &instance();

    /// A view drew one frame.
    void gezeichnet() { emit frames(1); }

signals:
    void frames(int count);

private:
    FrameClock() = default;
};

} // namespace tolvek
