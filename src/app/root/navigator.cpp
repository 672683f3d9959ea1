#include "root/navigator.h"

#include "core/diagnostics/crash_log.h"
#include "features/shared/fehler_ansicht.h"

#include <QStackedWidget>

namespace tolvek {

Navigator &Navigator::instance()
{
    static Navigator navigator;
    return navigator;
}

void Navigator::attach(QStackedWidget *stack)
{
    m_stack = stack;
}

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
    Q_EMIT changed();
}

void Navigator::pop()
{
    if (!m_stack || m_stack->count() <= 1)
        return;
    QWidget *screen = m_stack->widget(m_stack->count() - 1);
    m_stack->removeWidget(screen);
    screen->deleteLater();
    Q_EMIT changed();
}

void Navigator::popToFirst()
{
    if (!m_stack)
        return;
    while (m_stack->count() > 1) {
        QWidget *screen = m_stack->widget(m_stack->count() - 1);
        m_stack->removeWidget(screen);
        screen->deleteLater();
    }
    Q_EMIT changed();
}

void Navigator::replaceAll(const Route &route)
{
    if (!m_stack)
        return;
    QWidget *screen = build(route);
    while (m_stack->count() > 0) {
        QWidget *old = m_stack->widget(0);
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    Q_EMIT changed();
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
