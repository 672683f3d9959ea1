#pragma once

#include <QtCore/qnamespace.h>

class QWidget;

namespace tolvek {

/// Tells the focus that a hand gave with the pointer (a press or a wheel step on a control) from the focus that keys,
/// the remote or the program moved. A control the pointer picked lies under the pointer already: scrolling it into
/// view between the press and the release would move it away, and the release would land on something else.
class PointerFocus
{
public:
    /// Starts watching where the focus comes from, as an application event filter; later calls do nothing. Whoever
    /// asks `gave` installs it first, before the focus moves.
    static void install();

    /// Whether the focus that `widget` holds came to it from the pointer. Answers within a `focusChanged` handler
    /// for the widget that has just taken the focus.
    static bool gave(const QWidget *widget);

    /// The reason to pass the focus on with from `from` to a control that takes its place (a rebuilt one): the
    /// pointer's when `from` had it from the pointer, so that the page stays under the hand, else the program's.
    static Qt::FocusReason handOn(const QWidget *from);
};

} // namespace tolvek
