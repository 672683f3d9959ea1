#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <coroutine>

namespace tolvek {

class Scheduler;

/// Watches for the first paint of a shown window from its making on, so that work which blocks the interface
/// thread for a while (the first request of a network stack, say) can wait until the user sees the first screen.
/// Counts as painted at once when the window is missing or hidden, and after `grenzeMs` for a window that is
/// never drawn (covered, minimised). Lives in the awaiting coroutine's frame.
class ErstesBild : public QObject
{
public:
    ErstesBild(QWidget *fenster, Scheduler &scheduler, qint64 grenzeMs);
    ~ErstesBild() override;

    struct Warten
    {
        ErstesBild *bild;
        bool await_ready() const { return bild->m_gemalt; }
        void await_suspend(std::coroutine_handle<> handle) const { bild->m_wartend = handle; }
        void await_resume() const {}
    };
    /// `co_await erstesBild.warten();` goes on at once when the window has been painted since the watcher was made.
    Warten warten() { return {this}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void gemalt();

    QPointer<QWidget> m_fenster;
    bool m_gemalt = false;
    std::coroutine_handle<> m_wartend;
};

} // namespace tolvek
