#pragma once

#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QFont>
#include <QSize>
#include <QStringList>
#include <QWidget>

namespace tolvek::test {

/// The ground of every screen test: a top-level window of a television's size on the offscreen platform,
/// DejaVu Sans as the application font, scale 1, and a throw-away application root with its own "crash.log".
/// The focus registry waits on `scheduler()` and writes its lines through `CrashLog::note`, as at start-up.
///
/// How a screen test uses it:
///   ScreenHarness h;                       // or ScreenHarness h(ScreenHarness::k1080p)
///   h.show(new LiveScreen(h.window()));    // shown and activated before any focus is set
///   h.waitForFrames();                     // lets afterFrame callbacks run (focus requests, entries)
///   h.press(Qt::Key_Down);                 // to the focused widget, bubbling up like real input
///   h.press(Qt::Key_Down, true);           // a key-repeat event of a held key
///   EXPECT_EQ(h.focusLabel(), "tile-1");   // objectName of the focused widget, or the current row's key
///   h.advanceMs(120);                      // timers of 120 ms and more, on the fake scheduler, frames between
///   EXPECT_THAT(h.logLines(), ...);        // registry and CrashLog::note lines, in order
/// Timers shorter than a frame are not faked: code that waits 120 ms or more takes a `Scheduler`.
class ScreenHarness
{
public:
    static constexpr QSize k720p{1280, 720};
    static constexpr QSize k1080p{1920, 1080};

    explicit ScreenHarness(QSize size = k720p);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness &) = delete;
    ScreenHarness &operator=(const ScreenHarness &) = delete;

    /// The window; build screens as its children.
    QWidget *window() { return &m_window; }

    /// Fills the window with `screen` (when given), shows and activates the window and applies the layouts.
    void show(QWidget *screen = nullptr);

    /// Sends a key press (a key-repeat event with `repeat`) to `QApplication::focusWidget()` (the window when
    /// nothing has the focus); it travels up to the parents while they ignore it. A press first goes to the
    /// window's shortcuts, unless the focused widget claims the key, and printable keys carry their text, as
    /// with a real keyboard. Then runs the frames. True when a shortcut or some widget accepted it.
    bool press(int key, bool repeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool release(int key, bool repeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    /// Runs the event loop until every pending `afterFrame` callback has run, including the ones they start.
    void waitForFrames();

    /// Moves the fake time on by `ms`, running each scheduled callback when it comes due and the frames after it.
    void advanceMs(qint64 ms);

    /// The label of the focused node: its row key for a view, else the widget's objectName; empty when nothing
    /// has the focus.
    QString focusLabel() const;

    /// The texts of the log's notes written since the harness was made, in order (flushed first).
    QStringList logLines();

    FakeScheduler &scheduler() { return m_scheduler; }

private:
    bool sendKey(QEvent::Type type, int key, bool repeat, Qt::KeyboardModifiers modifiers);

    TempAppRoot m_root;
    FakeScheduler m_scheduler;
    QFont m_savedFont;
    QWidget m_window;
    qint64 m_logOffset = 0;
};

} // namespace tolvek::test
