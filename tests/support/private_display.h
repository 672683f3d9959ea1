#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <optional>

namespace tolvek::test {

/// The X display for tests and benchmarks that need a real window: the one in DISPLAY, else a private Xvfb
/// that lives as long as this object, optionally with a window manager (openbox) on it.
class PrivateDisplay
{
public:
    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    /// The display name (":1"); none when there is no display and Xvfb is missing or does not start. A private
    /// Xvfb has one screen of `screen` pixels.
    std::optional<QString> open(QSize screen = {1280, 800});
    /// A private Xvfb of `screen` pixels (never the one in DISPLAY) managed by openbox, once the manager runs;
    /// none when Xvfb, openbox or xprop is missing or does not start.
    std::optional<QString> openManaged(QSize screen);

private:
    std::optional<QString> startXvfb(QSize screen);

    QProcess m_xvfb;
    QProcess m_manager;
};

} // namespace tolvek::test
