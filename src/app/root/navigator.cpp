/*
 * Keeps the application's pages in a QStackedWidget, whose last widget is the top page. Pages are
 * built from route functions, and the navigation calls do nothing until a stack is attached. A
 * page that someone awaits has a promise stored under its pointer; closing it stores the result
 * first, and the promise is fulfilled once the page has left the stack. Replacing the whole stack
 * can fade out a still of the old page, and a focus handler keeps the keyboard on the current
 * page.
 */
#include "root/navigator.h"

#include "core/diagnostics/crash_log.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"
#include "features/shared/fehler_ansicht.h"
#include "features/shared/timeline.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QEvent>
#include <QPainter>
#include <QPromise>
#include <QStackedWidget>

namespace tolvek {

namespace {

// A still of the screen that was replaced, laid over the new one and fading out, so that the new screen fades in.
// It takes neither input nor the focus: the new screen is live beneath it.
class Blende final : public QWidget
{
public:
    Blende(QPixmap bild, QStackedWidget *stack, int fadeMs, Scheduler &scheduler, Clock &clock)
        : QWidget(stack), m_bild(std::move(bild)), m_verlauf(fadeMs, scheduler, clock, this)
    {
        setObjectName(QStringLiteral("route-blende"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(stack->rect());
        // The fade is in no layout, so it follows the stack's size through this filter.
        stack->installEventFilter(this);
        connect(&m_verlauf, &Timeline::tick, this, qOverload<>(&QWidget::update));
        connect(&m_verlauf, &Timeline::finished, this, [this] {
            hide();
            deleteLater();
        });
        m_verlauf.start();
        raise();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget *>(watched)->rect());
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        // At progress 0.25 the still is drawn with opacity 0.75 over the live page.
        const qreal deckkraft = 1 - m_verlauf.progress();
        if (deckkraft <= 0)
            return;
        QPainter painter(this);
        painter.setOpacity(deckkraft);
        painter.drawPixmap(rect(), m_bild);
    }

private:
    QPixmap m_bild;
    Timeline m_verlauf;
};

} // namespace

Navigator &Navigator::instance()
{
    static Navigator navigator;
    return navigator;
}

void Navigator::attach(QStackedWidget *stack, Scheduler *scheduler, Clock *clock)
{
    m_stack = stack;
    m_scheduler = scheduler;
    m_clock = clock;
    // Attaching again must not connect a second time, or the handler would run twice for each
    // focus change.
    if (qApp)
        connect(qApp, &QApplication::focusChanged, this, &Navigator::fokusGewechselt, Qt::UniqueConnection);
}

void Navigator::fokusGewechselt(QWidget *old, QWidget *now)
{
    if (!m_stack || !now)
        return;
    // Climbs to the direct child of the stack that holds the focused widget; the result is null
    // when the focus lies outside the stack.
    QWidget *seite = now;
    while (seite && seite->parentWidget() != m_stack)
        seite = seite->parentWidget();
    // A page still being built is not in the stack yet: it takes its first focus before it shows.
    if (!seite || m_stack->indexOf(seite) < 0 || seite == m_stack->currentWidget())
        return;
    QWidget *oben = m_stack->currentWidget();
    // The focus goes back to the widget that had it, if that is still visible in the same window,
    // else to the current page's own last focus widget, else to the page itself.
    QWidget *zurueck = old && old->isVisible() && old->window() == now->window() ? old : nullptr;
    if (!zurueck && oben)
        zurueck = oben->focusWidget() && oben->focusWidget()->isVisible() ? oben->focusWidget() : oben;
    if (zurueck)
        zurueck->setFocus(Qt::OtherFocusReason);
    else
        now->clearFocus();
}

// Never returns null: a route that throws or yields nothing is logged and replaced by an error
// page, so callers add the result unchecked.
QWidget *Navigator::build(const Route &route)
{
    QString fehler;
    try {
        if (QWidget *screen = route(m_stack))
            return screen;
        fehler = QStringLiteral("Bildschirm fehlt");
    } catch (const std::exception &e) {
        fehler = QString::fromUtf8(e.what());
    } catch (...) {
        fehler = QStringLiteral("unbekannte Ausnahme");
    }
    CrashLog::write(CrashLog::kToolkitFehler, fehler, CrashLog::aktuellerStapel());
    return new FehlerAnsicht(fehler, m_stack);
}

void Navigator::push(const Route &route)
{
    if (!m_stack)
        return;
    QWidget *screen = build(route);
    m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    blendeOben();
    Q_EMIT changed();
}

QCoro::Task<bool> Navigator::pushUndWarten(Route route)
{
    if (!m_stack)
        co_return false;
    QWidget *screen = build(route);
    auto antwort = std::make_shared<QPromise<bool>>();
    antwort->start();
    QFuture<bool> ergebnis = antwort->future();
    // Registered before the stack changes and changed() is emitted, so a page closed in response
    // already has its promise in place.
    erwarten(screen, std::move(antwort));
    m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    blendeOben();
    Q_EMIT changed();
    // The awaiter goes on from the event loop, never inside the navigation that closed the page.
    co_return co_await ergebnis;
}

void Navigator::schliessen(QWidget *page, bool ergebnis)
{
    // Only the top page can be closed, and not the last one left; a second call for a page that
    // has already gone is ignored.
    if (!page || page != top() || m_stack->count() <= 1)
        return;
    // Stored before pop(), which fulfils the promise. Without an awaiter nothing is stored, so no
    // entry is left behind under a dead pointer.
    if (m_erwartet.contains(page))
        m_ergebnisse.insert(page, ergebnis);
    pop();
}

void Navigator::erwarten(QWidget *page, std::shared_ptr<QPromise<bool>> antwort)
{
    // The pointer serves only as a key. After a normal pop the later destroyed signal finds no
    // entry and does nothing.
    m_erwartet.insert(page, std::move(antwort));
    // A page destroyed with the stack never leaves it through the navigator.
    connect(page, &QObject::destroyed, this, [this, page] { gegangen({page}); });
}

void Navigator::replace(QWidget *page, const Route &route)
{
    if (!page || page != top())
        return;
    QWidget *screen = build(route);
    // The promise moves on to the new page: the awaiter is answered when that one goes, not by
    // this replacement.
    if (std::shared_ptr<QPromise<bool>> antwort = m_erwartet.take(page)) {
        m_ergebnisse.remove(page);
        erwarten(screen, std::move(antwort));
    }
    // The new screen is shown before the old one leaves, so the one beneath never shows in between.
    m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    m_stack->removeWidget(page);
    page->deleteLater();
    blendeOben();
    Q_EMIT changed();
}

void Navigator::pop()
{
    if (!m_stack || m_stack->count() <= 1)
        return;
    QWidget *screen = m_stack->widget(m_stack->count() - 1);
    m_stack->removeWidget(screen);
    // removeWidget() does not delete the page. Deletion waits for the event loop because the
    // page's own code may have asked for the pop.
    screen->deleteLater();
    blendeOben();
    Q_EMIT changed();
    gegangen({screen});
}

void Navigator::popToFirst()
{
    if (!m_stack)
        return;
    QList<QWidget *> weg;
    // The pages are collected first and their awaiters answered after the loop, when the stack has
    // reached its final state.
    while (m_stack->count() > 1) {
        QWidget *screen = m_stack->widget(m_stack->count() - 1);
        m_stack->removeWidget(screen);
        screen->deleteLater();
        weg << screen;
    }
    blendeOben();
    Q_EMIT changed();
    gegangen(weg);
}

void Navigator::replaceAll(const Route &route, int fadeMs)
{
    if (!m_stack)
        return;
    // Built while the old pages still stand; they are taken away only afterwards.
    QWidget *screen = build(route);
    delete m_blende;
    QWidget *shown = m_stack->currentWidget();
    // Grabbed before the page leaves the stack. The still stays null, and no fade follows, for the
    // first route, a page that is not visible or a fadeMs of 0.
    const QPixmap still = shown && shown->isVisible() && fadeMs > 0 ? shown->grab() : QPixmap();
    QList<QWidget *> weg;
    while (m_stack->count() > 0) {
        QWidget *old = m_stack->widget(0);
        m_stack->removeWidget(old);
        old->deleteLater();
        weg << old;
    }
    m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    if (!still.isNull())
        m_blende = new Blende(still, m_stack, fadeMs, m_scheduler ? *m_scheduler : Scheduler::system(),
                              m_clock ? *m_clock : Clock::system());
    Q_EMIT changed();
    gegangen(weg);
}

void Navigator::gegangen(const QList<QWidget *> &pages)
{
    for (QWidget *page : pages) {
        // take() removes the entry, so each promise is fulfilled at most once.
        const std::shared_ptr<QPromise<bool>> antwort = m_erwartet.take(page);
        if (!antwort)
            continue;
        // A page that went without a stored result, for example through a plain pop(), answers
        // false, the default of take().
        antwort->addResult(m_ergebnisse.take(page));
        antwort->finish();
    }
}

void Navigator::blendeOben()
{
    // The stack raises the screen it shows; a fade still lies above it until it has faded.
    if (m_blende)
        m_blende->raise();
}

QWidget *Navigator::blende() const
{
    // A finished fade hides itself before its deferred deletion, so it no longer counts here.
    return m_blende && m_blende->isVisible() ? m_blende.data() : nullptr;
}

int Navigator::depth() const
{
    return m_stack ? m_stack->count() : 0;
}

QWidget *Navigator::top() const
{
    return m_stack && m_stack->count() > 0 ? m_stack->widget(m_stack->count() - 1) : nullptr;
}

} // namespace tolvek
