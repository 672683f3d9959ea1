#pragma once

#include <QProcessEnvironment>
#include <QSize>
#include <QString>

#include <optional>

namespace tolvek::test {

/// How long a child of `runOnDisplay` may take before it counts as hung.
constexpr int kDisplayRunHangMs = 360'000;

/// What the current test gave when it ran again on an X display.
struct DisplayRun
{
    /// No display could be had, or the child skipped; `output` then holds the reason.
    bool skipped = false;
    bool passed = false;
    QString output;
    /// The child's exit code; none when it did not end by itself (a crash, or killed after 90 s).
    std::optional<int> exitCode;
};

/// Runs the current test again in a child process of this test binary whose windows go to a real X display (DISPLAY,
/// else a private Xvfb) through the xcb platform, for tests that need OpenGL or a window system. The child finds
/// `childMarker` set in its environment, with `extra` added, and runs the test's real body there; it is ended after
/// `kDisplayRunHangMs`. A private Xvfb has one screen of `screen` pixels. With `windowManager` the display is always
/// a private Xvfb managed by openbox; the run is skipped when that cannot be had.
DisplayRun runOnDisplay(const char *childMarker, const QProcessEnvironment &extra = {}, QSize screen = {1280, 800},
                        bool windowManager = false);

} // namespace tolvek::test
