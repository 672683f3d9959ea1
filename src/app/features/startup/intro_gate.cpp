/*
 * Holds awaiting callers back until freigeben() runs, called from outside or by the timer that the
 * first done() starts.
 */
#include "features/startup/intro_gate.h"

#include "core/utils/scheduler.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>

namespace tolvek {

IntroGate::IntroGate(Scheduler *scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler ? scheduler : &Scheduler::system())
{}

IntroGate &IntroGate::instance()
{
    static IntroGate *gate = new IntroGate(nullptr, QCoreApplication::instance());
    return *gate;
}

QCoro::Task<> IntroGate::done()
{
    if (!m_scharf) {
        m_scharf = true;
        m_scheduler->nachMs(kSpaetestensMs, this, [this] { freigeben(); });
    }
    // The signal comes only once, so a caller arriving after the release must not wait for it.
    if (!m_frei)
        co_await qCoro(this, &IntroGate::freigegeben);
}

void IntroGate::freigeben()
{
    if (m_frei)
        return;
    m_frei = true;
    Q_EMIT freigegeben();
}

} // namespace tolvek
