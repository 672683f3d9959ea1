#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <optional>

namespace tolvek::test {

/// The X display for tests and benchmarks that need a real window: the one in DISPLAY, else a private Xvfb
/// that lives as long as this object.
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

private:
    QProcess m_xvfb;
};

} // namespace tolvek::test
