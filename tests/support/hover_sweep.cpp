#include "support/hover_sweep.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace tolvek::test {

namespace {

// How long one move may take to come back from the window system: a display answers in a few milliseconds.
constexpr int kAnkunftMs = 1000;

// Whether the window system has reported the pointer at `ziel` to a window of the program since it was made.
class PointerReport : public QObject
{
public:
    explicit PointerReport(QPoint ziel) : m_ziel(ziel) { qApp->installEventFilter(this); }
    ~PointerReport() override { qApp->removeEventFilter(this); }

    bool arrived() const { return m_arrived; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched->isWindowType() && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)) {
            if (const auto *pointer = dynamic_cast<const QSinglePointEvent *>(event))
                m_arrived = m_arrived || (pointer->globalPosition() - m_ziel).manhattanLength() <= 1;
        }
        return false;
    }

private:
    QPoint m_ziel;
    bool m_arrived = false;
};

} // namespace

bool restPointerAt(QPoint ziel)
{
    // A window system reports no move to the place the pointer already has.
    if (QCursor::pos() == ziel)
        return true;
    PointerReport report(ziel);
    QCursor::setPos(ziel);
    QCoreApplication::processEvents();
    // The offscreen platform reports at once or never (it finds no window under the far part of a scaled screen).
    if (report.arrived() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return report.arrived();
    QElapsedTimer uhr;
    uhr.start();
    // Wakes the wait below should no event come at all.
    QTimer wecker;
    wecker.start(kAnkunftMs);
    while (!report.arrived() && !uhr.hasExpired(kAnkunftMs))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return report.arrived();
}

bool restPointerOn(QWidget *widget)
{
    if (!widget->isVisible())
        return false;
    const QRegion sichtbar = widget->visibleRegion();
    return !sichtbar.isEmpty() && restPointerAt(widget->mapToGlobal(sichtbar.begin()->center()));
}

void wheelNotch(QWidget *widget, int angle)
{
    QWidget *ziel = widget->childAt(widget->rect().center());
    if (!ziel)
        ziel = widget;
    const QPoint dort = ziel->mapFrom(widget, widget->rect().center());
    QWheelEvent rad(QPointF(dort), QPointF(ziel->mapToGlobal(dort)), {}, {0, angle}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&rad);
    qApp->notify(ziel, &rad);
}

int hoverSweep(QWidget *window, const std::function<void()> &frames)
{
    frames();
    QList<QPointer<QWidget>> widgets;
    const auto collect = [&widgets](QWidget *fenster) {
        for (QWidget *widget : fenster->findChildren<QWidget *>())
            if (widget->window() == fenster)
                widgets << widget;
    };
    collect(window);
    for (QWidget *oben : window->findChildren<QWidget *>())
        if (oben->isWindow() && oben->isVisible())
            collect(oben);

    int geruht = 0;
    for (const QPointer<QWidget> &widget : std::as_const(widgets)) {
        // One that an earlier one's hover hid or removed is passed over, as is one the scroll areas clip away.
        if (!widget || widget->rect().isEmpty() || !restPointerOn(widget))
            continue;
        ++geruht;
        if (widget)
            widget->repaint();
    }
    frames();
    return geruht;
}

} // namespace tolvek::test
