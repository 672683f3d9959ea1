/*
 * Remembers which widget received the application's latest FocusIn and whether the mouse caused
 * it. One event filter on the application object writes that record, and the static methods read
 * it, answering no for other widgets and before the filter is installed.
 */
#include "features/shared/pointer_focus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

namespace tolvek {

namespace {

// Qt delivers a FocusIn, with its reason, before it tells `focusChanged`.
class FocusOriginWatch final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            m_widget = static_cast<QWidget *>(watched);
            m_byPointer = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
        }
        return false;
    }

    bool gave(const QWidget *widget) const { return widget && widget == m_widget && m_byPointer; }

private:
    // Becomes null when the widget is destroyed, so a new widget at the same address cannot
    // inherit the answer.
    QPointer<QWidget> m_widget;
    bool m_byPointer = false;
};

FocusOriginWatch *focusOriginWatch = nullptr;

} // namespace

void PointerFocus::install()
{
    if (focusOriginWatch || !qApp)
        return;
    focusOriginWatch = new FocusOriginWatch;
    focusOriginWatch->setParent(qApp);
    qApp->installEventFilter(focusOriginWatch);
}

bool PointerFocus::gave(const QWidget *widget)
{
    return focusOriginWatch && focusOriginWatch->gave(widget);
}

Qt::FocusReason PointerFocus::handOn(const QWidget *from)
{
    return gave(from) ? Qt::MouseFocusReason : Qt::OtherFocusReason;
}

} // namespace tolvek
