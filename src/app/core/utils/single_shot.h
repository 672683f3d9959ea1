#pragma once

#include <QtGlobal>
#include <functional>

class QObject;

namespace tolvek {

class Scheduler;

/// A one-shot timer on a `Scheduler` that can be restarted and cancelled: starting it again replaces the
/// pending call. The call is dropped once `context` is gone; the timer must not outlive `context`.
class SingleShot
{
public:
    SingleShot(Scheduler &scheduler, QObject *context) : m_scheduler(&scheduler), m_context(context) {}

    void start(qint64 ms, std::function<void()> fn);
    void cancel();
    bool isActive() const { return m_active; }

private:
    Scheduler *m_scheduler;
    QObject *m_context;
    quint64 m_serial = 0;
    bool m_active = false;
};

} // namespace tolvek
