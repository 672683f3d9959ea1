#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

namespace tolvek::runner {

/// Ends the program on SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, a service manager, Ctrl+C in a terminal)
/// as closing its window does: the application is asked to quit, its windows close and the event loop ends, so that
/// App's end runs. The handler only writes a byte into a pipe; the quit comes on the event loop, which reads it.
/// A signal that was ignored when it came (nohup) stays ignored. One per process; the handlers from before come back
/// when it goes, unless a signal ended the program: a repeated one then finds nothing left to do.
class QuitOnSignals final : public QObject
{
public:
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

    QuitOnSignals(const QuitOnSignals &) = delete;
    QuitOnSignals &operator=(const QuitOnSignals &) = delete;

    /// False when the pipe could not be made; the signals then keep their former handling.
    bool installed() const { return m_notifier != nullptr; }

private:
    void received();

    int m_read = -1;
    int m_write = -1;
    QSocketNotifier *m_notifier = nullptr;
    bool m_endedBySignal = false;
    std::array<struct sigaction, kSignals.size()> m_former{};
};

} // namespace tolvek::runner
