#include "features/shared/hover_shade.h"

#include "core/config/app_settings.h"
#include "features/shared/after_frame.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace tolvek {

namespace {

// Knows where the window system last had the pointer and repaints the widgets that paint the shade when the
// pointer comes onto one or leaves it. The place is taken from the events the windows get (asking the window
// system for it on every painted row would cost a round trip each). Enter and leave events come only when the
// pointer moves; when the widgets move under a resting pointer (a scroll, a layout), the ones that show the shade
// and the one now under the pointer are repainted once the moves of that turn of the event loop are done.
class HoverTracker : public QObject
{
public:
    static HoverTracker &instance()
    {
        static QPointer<HoverTracker> tracker;
        if (!tracker)
            tracker = new HoverTracker(qApp);
        return *tracker;
    }

    // The widget directly under the pointer, in the window that has it; null when no window of ours has it.
    QWidget *widgetUnderPointer() const
    {
        if (!m_window || !m_window->isVisible())
            return nullptr;
        const QPoint local = m_window->mapFromGlobal(m_pos);
        if (!m_window->rect().contains(local))
            return nullptr;
        QWidget *child = m_window->childAt(local);
        return child ? child : m_window.data();
    }

    // On a television the pointer that the window system leaves somewhere on the screen is nobody's hand: the
    // shade shows only once it was moved, and goes again with the remote's next key.
    bool pointerInUse() const { return m_inUse || !AppSettings::instance().tvMode; }

    void painted(QWidget *widget, bool shaded)
    {
        if (!m_widgets.contains(widget)) {
            m_widgets.insert(widget);
            connect(widget, &QObject::destroyed, this, [this, widget] {
                m_widgets.remove(widget);
                m_shaded.remove(widget);
            });
        }
        if (shaded)
            m_shaded.insert(widget);
        else
            m_shaded.remove(widget);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched->isWindowType()) {
            windowEvent(static_cast<QWindow *>(watched), event);
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            if (m_inUse && AppSettings::instance().tvMode) {
                m_inUse = false;
                for (QWidget *widget : std::as_const(m_shaded))
                    widget->update();
            }
            break;
        case QEvent::Enter:
        case QEvent::Leave:
            if (watched->isWidgetType() && m_widgets.contains(static_cast<QWidget *>(watched)))
                static_cast<QWidget *>(watched)->update();
            break;
        case QEvent::Move:
            if (watched->isWidgetType())
                scheduleRecheck();
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit HoverTracker(QObject *parent) : QObject(parent)
    {
        qApp->installEventFilter(this);
        // Once, for a pointer that came before the first widget with a shade.
        m_pos = QCursor::pos();
        if (QWidget *at = QApplication::widgetAt(m_pos))
            m_window = at->window();
    }

    void scheduleRecheck()
    {
        if (m_pending || m_widgets.isEmpty())
            return;
        m_pending = true;
        afterFrame(this, [this] {
            m_pending = false;
            recheck();
        });
    }

    void windowEvent(QWindow *window, QEvent *event)
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            const auto *pointer = dynamic_cast<const QSinglePointEvent *>(event);
            if (!pointer)
                break;
            m_pos = pointer->globalPosition().toPoint();
            // A window that appears under a resting pointer gets an enter event too: only a hand moves or clicks.
            if (event->type() != QEvent::Enter && !m_inUse) {
                m_inUse = true;
                scheduleRecheck();
            }
            if (!m_window || m_window->windowHandle() != window) {
                m_window = nullptr;
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->windowHandle() == window)
                        m_window = top;
                // Whatever showed the shade in the window left behind loses it, with or without a leave event.
                scheduleRecheck();
            }
            break;
        }
        case QEvent::Leave:
            if (m_window && m_window->windowHandle() == window) {
                m_window = nullptr;
                scheduleRecheck();
            }
            break;
        default:
            break;
        }
    }

    void recheck()
    {
        for (QWidget *widget : QSet<QWidget *>(m_shaded))
            if (!pointerRestsOn(widget))
                widget->update();
        for (QWidget *widget = widgetUnderPointer(); widget;
             widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
            if (m_widgets.contains(widget) && !m_shaded.contains(widget))
                widget->update();
        }
    }

    QPointer<QWidget> m_window; // the window the pointer is in
    QPoint m_pos;               // and where, on the screen
    QSet<QWidget *> m_widgets;  // every widget that paints the shade
    QSet<QWidget *> m_shaded;   // those whose last picture shows it
    bool m_pending = false;
    bool m_inUse = false;       // moved or clicked since the remote's last key
};

} // namespace

bool pointerRestsOn(const QWidget *widget)
{
    if (!widget->isVisible() || !HoverTracker::instance().pointerInUse())
        return false;
    const QWidget *at = HoverTracker::instance().widgetUnderPointer();
    return at && (at == widget || widget->isAncestorOf(at));
}

void paintHover(QPainter &painter, QWidget *widget, qreal radius)
{
    const bool shaded = pointerRestsOn(widget);
    HoverTracker::instance().painted(widget, shaded);
    if (!shaded)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 20));
    painter.drawRoundedRect(QRectF(widget->rect()), radius, radius);
    painter.restore();
}

} // namespace tolvek
