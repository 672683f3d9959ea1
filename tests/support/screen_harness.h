#pragma once

#include "support/fake_scheduler.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace tolvek::test {

/// The ground of every screen test: a top-level window on the offscreen platform, DejaVu Sans as the application
/// font, and a throw-away application root with its own "crash.log". The focus registry waits on `scheduler()`
/// and writes its lines through `CrashLog::note`, as at start-up; the remote's OK keys press the focused control,
/// as in the program.
///
/// Two cases: pointer mode, a 1280 × 720 (or 1920 × 1080) window at scale 1; and the television, `kTv`, a 1920 ×
/// 1080 screen at the TV scale 2, so that the window is 960 × 540 logical pixels (the sizes every screen is laid
/// out in) and its pictures have 1920 × 1080 device pixels; TV mode is on while that harness lives.
///
/// How a screen test uses it:
///   ScreenHarness h;                       // or ScreenHarness h(ScreenHarness::k1080p), h(ScreenHarness::kTv)
///   h.useAppTheme();                       // the program's own look, for a picture
///   h.show(new LiveScreen(h.window()));    // shown and activated before any focus is set
///   h.waitForFrames();                     // lets afterFrame callbacks run (focus requests, entries)
///   h.press(Qt::Key_Down);                 // to the focused widget, bubbling up like real input
///   h.press(Qt::Key_Down, true);           // a key-repeat event of a held key
///   EXPECT_EQ(h.focusLabel(), "tile-1");   // objectName of the focused widget, or the current row's key
///   h.advanceMs(120);                      // timers of 120 ms and more, on the fake scheduler, frames between
///   EXPECT_THAT(h.logLines(), ...);        // registry and CrashLog::note lines, in order
///   h.savePicture("live_tv");              // the screen with its open dialogs, as "live_tv.png" in the output folder
///   h.hoverSweep();                        // the pointer rests on every control in turn, each painted under it
///   h.click(button);                       // a real click, the frames run between the press and the release
/// Timers shorter than a frame are not faked: code that waits 120 ms or more takes a `Scheduler`.
class ScreenHarness
{
public:
    static constexpr QSize k720p{1280, 720};
    static constexpr QSize k1080p{1920, 1080};

    /// The television case.
    struct Tv
    {};
    static constexpr Tv kTv{};
    /// Its screen in device pixels, and its window in logical ones.
    static constexpr QSize kTvScreen{1920, 1080};
    static constexpr QSize kTvWindow{960, 540};

    /// Pointer mode: a window of `size` at scale 1.
    explicit ScreenHarness(QSize size = k720p);
    /// The television: TV mode, the TV scale 2, a window of 960 × 540.
    explicit ScreenHarness(Tv);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness &) = delete;
    ScreenHarness &operator=(const ScreenHarness &) = delete;

    /// The window; build screens as its children.
    QWidget *window() { return m_window.get(); }

    /// Fills the window with `screen` (when given), shows and activates the window and applies the layouts.
    void show(QWidget *screen = nullptr);

    /// Rests the mouse pointer on every visible widget of the window and of the windows open over it (dialogs,
    /// menus), one after the other, as a user's hand would, and paints each at once with the pointer on it; then
    /// takes the pointer out of every window again. The pointer is the window system's own, so enter and leave
    /// events and `QCursor::pos()` follow it.
    void hoverSweep();

    /// A hand's click with the left button on the middle of `widget` (on `at`, in its coordinates, where given),
    /// through the window system: the pointer comes to rest there, then the press and the release each come in a turn
    /// of the event loop of their own, with the frames between them run, as a user's do. The pointer stays where it
    /// clicked.
    void click(QWidget *widget, std::optional<QPoint> at = std::nullopt);

    /// One notch of the mouse wheel (down for a negative `angle`) over the middle of `widget`, delivered to the widget
    /// under that point as the window system delivers it, so that it travels up to the parents.
    void wheel(QWidget *widget, int angle = -120);

    /// Sends a key press (a key-repeat event with `repeat`) to the open popup, else to `QApplication::focusWidget()`
    /// (the window when nothing has the focus); it travels up to the parents while they ignore it. A press first goes
    /// to the window's shortcuts, unless the focused widget claims the key, and printable keys carry their text, as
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

    bool isTv() const { return m_tv; }

    /// Gives the application the program's look while the harness lives: the palette and style sheet of the
    /// active accent, as the running program applies them.
    void useAppTheme();

    /// What the screen shows: the window with the dialogs and menus open over it, at device size.
    QImage picture();
    /// Writes `picture()` as "<name>.png" into the test output folder (see test_artifacts.h) and answers it.
    QImage savePicture(const QString &name);

private:
    bool sendKey(QEvent::Type type, int key, bool repeat, Qt::KeyboardModifiers modifiers);

    TempAppRoot m_root;
    FakeScheduler m_scheduler;
    QFont m_savedFont;
    bool m_tv = false;
    std::optional<QPalette> m_savedPalette;
    QString m_savedStyleSheet;
    std::unique_ptr<QWidget> m_window = std::make_unique<QWidget>();
    LogNotes m_notes;
};

} // namespace tolvek::test
