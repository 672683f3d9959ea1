/*
 * Filters key presses for the whole application and decides for each arrow whether the receiving
 * widget may see it. The key must be an arrow, the widget's class and state must call for passing
 * it on, and a scope or wrap must lie above the widget. If all three hold, the event is stopped
 * but left ignored, so Qt carries it to the parent, where the same filter judges it afresh.
 */
#include "features/shared/arrow_key_guard.h"

#include "features/shared/focus_wrap.h"
#include "features/shared/tv_focus_scope.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace tolvek {

namespace {

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// The search starts at the parent, so a scope does not count as inside itself.
bool insideScope(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const TvFocusScope *>(w) || qobject_cast<const FocusWrap *>(w))
            return true;
    return false;
}

// The scroll area a widget belongs to as the area itself or as its viewport.
const QAbstractScrollArea *scrollAreaOf(const QWidget *widget)
{
    if (auto *area = qobject_cast<const QAbstractScrollArea *>(widget))
        return area;
    auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget ? area : nullptr;
}

bool sliderKeeps(const QAbstractSlider *slider, int key)
{
    const bool horizontal = slider->orientation() == Qt::Horizontal;
    if (horizontal != (key == Qt::Key_Left || key == Qt::Key_Right))
        return false;
    // With a range of 0 to 100, a horizontal slider at 100 passes Right on and keeps Left;
    // inverted controls swap the two.
    bool up = key == Qt::Key_Right || key == Qt::Key_Up;
    if (slider->invertedControls())
        up = !up;
    return up ? slider->value() < slider->maximum() : slider->value() > slider->minimum();
}

bool lineEditKeeps(const QLineEdit *edit, int key)
{
    // A selection keeps Left and Right even at the text's ends, since the key still has the
    // selection to clear.
    if (edit->hasSelectedText())
        return key == Qt::Key_Left || key == Qt::Key_Right;
    if (key == Qt::Key_Left)
        return edit->cursorPosition() > 0;
    if (key == Qt::Key_Right)
        return edit->cursorPosition() < edit->text().size();
    return false;
}

// Whether the widget must not see the arrow, so that it passes on to the parents as if ignored.
bool passesOn(const QWidget *widget, int key)
{
    // A viewport counts as its area here. The area keeps arrows only while it holds the focus
    // itself, not when a child does.
    if (const QAbstractScrollArea *area = scrollAreaOf(widget))
        return QApplication::focusWidget() != area;
    if (qobject_cast<const QAbstractButton *>(widget))
        return true;
    if (qobject_cast<const QComboBox *>(widget))
        return key == Qt::Key_Up || key == Qt::Key_Down;
    if (auto *slider = qobject_cast<const QAbstractSlider *>(widget))
        return !sliderKeeps(slider, key);
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return !lineEditKeeps(edit, key);
    return false;
}

class Guard final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An application filter also sees objects that are not widgets, so this test must come
        // before the cast below.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        const auto *widget = static_cast<const QWidget *>(watched);
        if (!isArrow(key) || !passesOn(widget, key) || !insideScope(widget))
            return false;
        // Taken by the filter but left ignored: Qt then offers the event to the parent, as when the widget
        // itself ignores a key.
        event->ignore();
        return true;
    }
};

} // namespace

void ArrowKeyGuard::install()
{
    static Guard *guard = nullptr;
    // A call before the application exists leaves the pointer null, so a later one can still
    // install.
    if (guard || !qApp)
        return;
    guard = new Guard;
    guard->setParent(qApp);
    qApp->installEventFilter(guard);
}

} // namespace tolvek
