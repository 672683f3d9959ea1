/*
 * Serves scripted folder listings over FTP. FtpTestServer holds what the clients share, namely the
 * login, the folders and the command log, and creates one FtpSession per control connection, which
 * keeps that client's sign-in, folder and data port. A listing takes two steps: EPSV or PASV opens
 * a data port, then MLSD names the folder, and the lines go out once the client has also connected
 * to that port. Everything runs on signals, without blocking.
 */
#include "support/ftp_test_server.h"

#include "support/loopback_only.h"

#include <QTcpSocket>

#include <algorithm>

namespace tolvek::test {

// One client's control connection: its sign-in, its current folder and its data port.
class FtpSession : public QObject
{
public:
    // The control socket owns the session and deletes itself on disconnect, which takes the
    // session and its data connections along.
    FtpSession(FtpTestServer &server, QTcpSocket *control) : QObject(control), m_server(server), m_control(control)
    {
        connect(control, &QTcpSocket::readyRead, this, &FtpSession::onReadyRead);
        connect(control, &QTcpSocket::disconnected, control, &QObject::deleteLater);
        reply("220 Tolvek test server ready");
    }

private:
    void onReadyRead()
    {
        // TCP does not keep line borders, so one read may hold part of a command or several. After
        // "PWD\r\nTY" the session handles PWD and keeps "TY" for the next read.
        m_buffer += m_control->readAll();
        for (qsizetype end = m_buffer.indexOf("\r\n"); end >= 0; end = m_buffer.indexOf("\r\n")) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            handle(line);
        }
    }

    void handle(const QByteArray &line)
    {
        // Logged before any check, so refused and unknown commands appear in the log too.
        m_server.m_commands.append(line);
        const qsizetype space = line.indexOf(' ');
        // Only the verb is upper-cased: "cwd Filme" becomes CWD with the argument "Filme".
        const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
        const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1);
        if (verb == "QUIT") {
            reply("221 Goodbye");
            m_control->disconnectFromHost();
        } else if (verb == "USER") {
            m_user = argument;
            m_signedIn = false;
            reply("331 Password required");
        } else if (verb == "PASS") {
            signIn(argument);
        } else if (!m_signedIn) {
            // The branches above work without a sign-in; those below rely on this check, so a new
            // command that needs one belongs below it.
            reply("530 Please sign in with USER and PASS");
        } else if (verb == "PWD") {
            reply("257 \"" + m_folder + "\" is the current folder");
        } else if (verb == "TYPE") {
            reply("200 Type set to " + argument);
        } else if (verb == "CWD") {
            const QByteArray folder = FtpTestServer::resolve(m_folder, argument);
            if (!m_server.exists(folder))
                return reply("550 No such folder");
            m_folder = folder;
            reply("250 Folder changed");
        } else if (verb == "EPSV" || verb == "PASV") {
            openDataPort(verb == "EPSV");
        } else if (verb == "MLSD") {
            list(argument.isEmpty() ? m_folder : FtpTestServer::resolve(m_folder, argument));
        } else {
            reply("502 Command not implemented");
        }
    }

    void signIn(const QByteArray &password)
    {
        if (m_user.isEmpty())
            return reply("503 Send USER first");
        // Without a set login any password will do, but USER must have come first.
        m_signedIn = !m_server.m_login || *m_server.m_login == std::pair{m_user, password};
        reply(m_signedIn ? "230 Signed in" : "530 Sign-in refused");
    }

    void openDataPort(bool extended)
    {
        // A repeated EPSV or PASV replaces a port that was not used yet.
        delete m_dataPort;
        m_dataPort = new QTcpServer(this);
        const QHostAddress address = m_control->localAddress();
        bool v4 = false;
        const quint32 ip = address.toIPv4Address(&v4);
        // The PASV reply has room for four address bytes only, so it is refused on an IPv6
        // connection; EPSV sends just the port.
        if ((!extended && !v4) || !m_dataPort->listen(address, 0))
            return reply("425 Cannot open a data port");
        connect(m_dataPort, &QTcpServer::newConnection, this, [this] {
            m_data = m_dataPort->nextPendingConnection();
            // The socket starts as a child of the data port. Without the new parent it would be
            // destroyed with the port in sendListing, before its lines are out.
            m_data->setParent(this);
            sendListing();
        });
        const quint16 port = m_dataPort->serverPort();
        if (extended)
            return reply("229 Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|)");
        QByteArray numbers;
        for (int shift : {24, 16, 8, 0})
            numbers += QByteArray::number((ip >> shift) & 0xff) + ',';
        // The port goes as two bytes: 50000 is sent as 195,80, since 195 * 256 + 80 = 50000.
        reply("227 Entering Passive Mode (" + numbers + QByteArray::number(port >> 8) + ',' +
              QByteArray::number(port & 0xff) + ')');
    }

    void list(const QByteArray &folder)
    {
        if (!m_server.exists(folder))
            return reply("550 No such folder");
        if (!m_dataPort)
            return reply("425 Use PASV or EPSV first");
        // A folder that exists only as the parent of a scripted one gives an empty list, which
        // still counts as a listing to send.
        m_listing = m_server.m_folders.value(folder);
        reply("150 Here comes the listing");
        sendListing();
    }

    // The listing goes once both the command and the data connection are there, in either order.
    void sendListing()
    {
        if (!m_data || !m_listing)
            return;
        // Both are taken out before writing, so one listing cannot go twice and the next one needs
        // a new data port.
        QTcpSocket *data = std::exchange(m_data, nullptr);
        const QList<QByteArray> lines = *std::exchange(m_listing, std::nullopt);
        for (const QByteArray &line : lines)
            data->write(line + "\r\n");
        // Deleted later, not at once, because this may be running inside the port's own
        // newConnection signal.
        m_dataPort->deleteLater();
        m_dataPort = nullptr;
        // The closed data connection marks the end of the listing, so 226 waits for it. It is
        // connected before disconnectFromHost, which first sends the bytes still queued.
        connect(data, &QTcpSocket::disconnected, this, [this, data] {
            data->deleteLater();
            reply("226 Listing sent");
        });
        data->disconnectFromHost();
    }

    void reply(const QByteArray &line) { m_control->write(line + "\r\n"); }

    FtpTestServer &m_server;
    QTcpSocket *m_control;
    QByteArray m_buffer;
    QByteArray m_user;
    bool m_signedIn = false;
    QByteArray m_folder = "/";
    QTcpServer *m_dataPort = nullptr;
    QTcpSocket *m_data = nullptr;
    // No value means that no MLSD is waiting; an empty list is an empty folder.
    std::optional<QList<QByteArray>> m_listing;
};

FtpTestServer::FtpTestServer(QObject *parent) : QObject(parent)
{
    m_folders.insert("/", {});
    connect(&m_server, &QTcpServer::newConnection, this, &FtpTestServer::onConnection);
}

bool FtpTestServer::start(quint16 port)
{
    return start(QHostAddress(QHostAddress::LocalHost), port);
}

bool FtpTestServer::start(const QHostAddress &address, quint16 port)
{
    return listenOnLoopback(m_server, address, port);
}

QString FtpTestServer::baseUrl() const
{
    return listeningUrl(m_server, QStringLiteral("ftp"));
}

void FtpTestServer::acceptOnly(const QByteArray &user, const QByteArray &password)
{
    m_login = std::pair{user, password};
}

void FtpTestServer::folder(const QByteArray &path, QList<QByteArray> factLines)
{
    // The path is normalised, so "filme" and "/filme/" both set "/filme". A second call replaces
    // the lines.
    m_folders.insert(resolve("/", path), std::move(factLines));
}

bool FtpTestServer::exists(const QByteArray &folder) const
{
    // The added slash keeps "/film" from matching "/filme", while "/filme" exists as soon as
    // "/filme/neu" is scripted.
    const QByteArray inside = folder == "/" ? folder : folder + '/';
    return std::any_of(m_folders.keyBegin(), m_folders.keyEnd(),
                       [&](const QByteArray &path) { return path == folder || path.startsWith(inside); });
}

// From "/filme/neu", "../alt" gives the parts filme, neu, .. and alt, hence "/filme/alt". Empty
// parts are dropped, so doubled and trailing slashes vanish, and ".." at the root stays there.
QByteArray FtpTestServer::resolve(const QByteArray &current, const QByteArray &argument)
{
    QList<QByteArray> parts;
    if (!argument.startsWith('/'))
        parts = current.split('/');
    parts += argument.split('/');
    QList<QByteArray> path;
    for (const QByteArray &part : parts) {
        if (part == "..") {
            if (!path.isEmpty())
                path.removeLast();
        } else if (!part.isEmpty() && part != ".") {
            path.append(part);
        }
    }
    return '/' + path.join('/');
}

void FtpTestServer::onConnection()
{
    // One signal may stand for several waiting clients, so all are taken. The session needs no
    // pointer here, as its socket owns it.
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new FtpSession(*this, socket);
}

} // namespace tolvek::test
