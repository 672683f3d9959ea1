#pragma once

class QPainter;
class QWidget;

namespace tolvek {

/// True while the mouse pointer lies on `widget`, or on a child of it, where the window system last put it: also
/// after the widget moved under a resting pointer (a list that scrolls sends no enter or leave events), and not
/// while another window or a widget over it has the pointer. In TV mode only while a hand uses the pointer: moved or
/// clicked since the remote's last key.
bool pointerRestsOn(const QWidget *widget);

/// Draws with `painter`, the one painter of `widget`'s own paint event, the faint light fill over the widget that a
/// row or tile shows while the mouse pointer rests on it; nothing otherwise. The painter's state is kept. A widget
/// that paints it is repainted when the pointer comes onto it or leaves it because something under the pointer
/// moved, as a list does when it scrolls.
void paintHover(QPainter &painter, QWidget *widget, qreal radius);

} // namespace tolvek
