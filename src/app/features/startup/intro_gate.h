#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

namespace tolvek {

class Scheduler;

/// Completes when the intro has ended: released by the splash screen, or at the latest 25 seconds after
/// it was first awaited.
class IntroGate : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kSpaetestensMs = 25000;

    explicit IntroGate(Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    static IntroGate &instance();

    QCoro::Task<> done();
    void freigeben();
    bool istFrei() const { return m_frei; }

Q_SIGNALS:
    void freigegeben();

private:
    Scheduler *m_scheduler;
    bool m_frei = false;
    bool m_scharf = false;
};

} // namespace tolvek
