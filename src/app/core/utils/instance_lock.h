#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tolvek {

/// Keeps the program's files to one process: the first start holds an exclusive lock on "tolvek.lock" in the
/// application folder for as long as this object lives (the system drops it when the process ends, however it
/// ends), and listens on "tolvek.socket" there; a later start finds the lock held, asks the holder to show its
/// window and writes nothing.
class InstanceLock : public QObject
{
    Q_OBJECT

public:
    explicit InstanceLock(QString folder, QObject *parent = nullptr);
    ~InstanceLock() override;

    enum class Anspruch {
        gehalten,          ///< this process holds the lock (also when there is no folder to guard)
        belegt,            ///< another process holds it
        ordnerUnbrauchbar, ///< the lock file cannot be opened or locked in the folder: nothing could be kept there
    };

    /// Takes the lock.
    Anspruch claim();

    /// For a start that could not claim the lock: asks the holder to bring its window to the front. True when the
    /// request was delivered.
    bool askHolderToShow() const;

signals:
    /// A later start asked for the window.
    void showRequested();

private:
    QString path(const char *name) const;

    QString m_folder;
    int m_fd = -1;
    QLocalServer *m_server = nullptr;
};

} // namespace tolvek
