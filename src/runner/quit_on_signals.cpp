#include "quit_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tolvek::runner {

namespace {

// Read by the handler, which may only use what is safe in a signal handler: an atomic load and write(2).
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void onSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request to quit.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd.load(std::memory_order_relaxed), &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject *parent) : QObject(parent)
{
    int ends[2];
    // Not inherited by the programs the application starts; the handler never waits on a full pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_read = ends[0];
    m_write = ends[1];
    g_writeEnd.store(m_write);
    m_notifier = new QSocketNotifier(m_read, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::received);

    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // The interrupted calls of whatever thread takes the signal go on as if nothing happened.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &m_former[i]);
        // A signal ignored at the start stays ignored: "nohup tolvek" keeps running when its terminal closes.
        if (m_former[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
}

QuitOnSignals::~QuitOnSignals()
{
    if (!m_notifier)
        return;
    // After a signal the process is ending: a repeated one (Ctrl+C pressed twice) would kill it in its last moments,
    // after a clean end. The handler stays and writes nowhere.
    if (!m_endedBySignal)
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &m_former[i], nullptr);
    g_writeEnd.store(-1);
    delete m_notifier;
    ::close(m_read);
    ::close(m_write);
}

void QuitOnSignals::received()
{
    char bytes[64];
    while (::read(m_read, bytes, sizeof bytes) > 0) {
    }
    m_endedBySignal = true;
    // The path of a closed last window: every window is asked to close, then the event loop ends with 0.
    QCoreApplication::quit();
}

} // namespace tolvek::runner
