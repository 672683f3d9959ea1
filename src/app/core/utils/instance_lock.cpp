#include "core/utils/instance_lock.h"

#include "core/utils/detached_task.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tolvek {

namespace {

constexpr int kAskTimeoutMs = 2000;
// Longer than the holder gives its window to come up.
constexpr int kAnswerTimeoutMs = 5000;
const QByteArray kShowRequest = "show\n";
const QByteArray kShown = "shown\n";

// The holder's answer to one request: "shown" once its window is on the screen, else the connection closes unanswered.
QCoro::Task<> answerShow(InstanceLock::ShowWindow show, QPointer<QLocalSocket> client)
{
    const bool shown = show && co_await show();
    if (!client)
        co_return;
    if (shown)
        client->write(kShown);
    client->disconnectFromServer();
}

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
    if (m_fd >= 0)
        return Anspruch::gehalten;
    // No folder at all (it could not be made): the program would run on without its files, saving nothing.
    if (m_folder.isEmpty())
        return Anspruch::ordnerUnbrauchbar;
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
                    startDetached(answerShow(m_show, client));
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
    if (!socket.waitForBytesWritten(kAskTimeoutMs))
        return false;
    // That the request arrived says nothing yet: the system takes it for a holder whose interface hangs, too.
    const QDeadlineTimer deadline(kAnswerTimeoutMs);
    QByteArray answer = socket.readAll();
    while (!answer.contains(kShown) && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.readAll();
    return (answer + socket.readAll()).contains(kShown);
}

} // namespace tolvek
