#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace tolvek {

/// Keeps the program's files to one process: the first start holds an exclusive lock on "tolvek.lock" in the
/// application folder for as long as this object lives (the system drops it when the process ends, however it
/// ends), and listens on "tolvek.socket" there; a later start finds the lock held, asks the holder to show its
/// window and writes nothing. The holder answers once its window is on the screen; a holder that hangs, or whose
/// window is gone, gives no such answer.
class InstanceLock : public QObject
{
    Q_OBJECT

public:
    /// Brings the holder's window to the front; true once it is on the screen.
    using ShowWindow = std::function<QCoro::Task<bool>()>;

    explicit InstanceLock(QString folder, QObject *parent = nullptr);
    ~InstanceLock() override;

    enum class Anspruch {
        gehalten,          ///< this process holds the lock
        belegt,            ///< another process holds it
        ordnerUnbrauchbar, ///< there is no folder, or the lock file cannot be opened or locked in it: nothing could
                           ///< be kept there
    };

    /// Takes the lock.
    Anspruch claim();

    /// What the holder does when a later start asks for its window; without it the holder never answers yes.
    void setShowWindow(ShowWindow show) { m_show = std::move(show); }

    /// For a start that could not claim the lock: asks the holder to bring its window to the front. True when the
    /// holder answered that its window is on the screen. Blocks for at most a few seconds.
    bool askHolderToShow() const;

private:
    QString path(const char *name) const;

    QString m_folder;
    int m_fd = -1;
    QLocalServer *m_server = nullptr;
    ShowWindow m_show;
};

} // namespace tolvek
