#include "core/utils/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tolvek {

namespace {

constexpr int kAskTimeoutMs = 2000;
const QByteArray kShowRequest = "show\n";

} // namespace

InstanceLock::InstanceLock(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder)) {}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString InstanceLock::path(const char *name) const
{
    return QDir(m_folder).filePath(QString::fromLatin1(name));
}

InstanceLock::Anspruch InstanceLock::claim()
{
    if (m_fd >= 0 || m_folder.isEmpty())
        return Anspruch::gehalten;
    const int fd = ::open(QFile::encodeName(path("tolvek.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Anspruch::ordnerUnbrauchbar;
    // flock, not a pid in the file: the lock of a process that was killed goes with it, and a reused pid means
    // nothing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool belegt = errno == EWOULDBLOCK;
        ::close(fd);
        return belegt ? Anspruch::belegt : Anspruch::ordnerUnbrauchbar;
    }
    m_fd = fd;
    const QString socket = path("tolvek.socket");
    // The holder of the lock owns the socket name: one left by a killed holder is stale.
    QLocalServer::removeServer(socket);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            const auto read = [this, client] {
                if (client->readAll().contains(kShowRequest))
                    emit showRequested();
            };
            connect(client, &QLocalSocket::readyRead, this, read);
            if (client->bytesAvailable() > 0)
                read();
        }
    });
    // Without the socket the program still runs alone; only the window is not brought to the front.
    m_server->listen(socket);
    return Anspruch::gehalten;
}

bool InstanceLock::askHolderToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(path("tolvek.socket"));
    if (!socket.waitForConnected(kAskTimeoutMs))
        return false;
    socket.write(kShowRequest);
    const bool sent = socket.waitForBytesWritten(kAskTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

} // namespace tolvek
