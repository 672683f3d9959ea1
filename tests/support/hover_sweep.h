#pragma once

#include <QWidget>

#include <functional>

namespace tolvek::test {

/// Puts the window system's own pointer at `global` and runs the events until the window system has reported it
/// there to a window of the program (the offscreen platform does so at once, a display after its round trip), so
/// that enter and leave events and `QCursor::pos()` follow it. False when no report came within a second.
bool restPointerAt(QPoint global);

/// `restPointerAt` the middle of the visible part of `widget`; false when the widget shows nothing.
bool restPointerOn(QWidget *widget);

/// One notch of the mouse wheel (down for a negative `angle`) over the middle of `widget`, delivered to the widget
/// under that point as the window system delivers it, so that it travels up to the parents.
void wheelNotch(QWidget *widget, int angle = -120);

/// Rests the pointer (`restPointerOn`) on every visible widget of `window` and of the windows open over it
/// (dialogs, menus), one after the other, as a user's hand would, and paints each at once with the pointer on it;
/// `frames` runs the pending frames before and after. Answers how many widgets the pointer rested on. The pointer
/// stays where it rested last.
int hoverSweep(QWidget *window, const std::function<void()> &frames);

} // namespace tolvek::test
