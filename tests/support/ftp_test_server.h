#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>

#include <optional>
#include <utility>

namespace tolvek::test {

/// A minimal FTP server on a loopback address for tests of folder listings: it signs in (USER, PASS), answers
/// PWD, TYPE, CWD (250 for a scripted folder, 550 otherwise), EPSV and PASV (the data port on the address the
/// client reached), MLSD with each folder's scripted fact lines, and QUIT; anything else gets 502. Every command
/// line is logged.
class FtpTestServer : public QObject
{
    Q_OBJECT
public:
    explicit FtpTestServer(QObject *parent = nullptr);

    /// Starts listening on 127.0.0.1, port `port`, by default a free one; false when that fails.
    bool start(quint16 port = 0);
    /// Starts listening on `address`, which must be a loopback address; any other fails the test and the start.
    bool start(const QHostAddress &address, quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    /// "ftp://127.0.0.1:<port>", with the address the server listens on.
    QString baseUrl() const;

    /// Only this user with this password may sign in (530 otherwise); until it is set, every sign-in is taken.
    void acceptOnly(const QByteArray &user, const QByteArray &password);
    /// A folder ("/filme", "/") that CWD enters and MLSD lists with these fact lines, each as
    /// "type=file;size=1000; film.mkv". The folders above it and the root exist with no lines until given some.
    void folder(const QByteArray &path, QList<QByteArray> factLines);

    /// The command lines received, in order, as sent ("USER anonymous", "PASS anonymous@", "CWD filme").
    const QList<QByteArray> &commands() const { return m_commands; }

    /// The folder `argument` names when the client is in `current`: "/" joins, "." stays and ".." goes up.
    static QByteArray resolve(const QByteArray &current, const QByteArray &argument);

private:
    friend class FtpSession;
    void onConnection();
    bool exists(const QByteArray &folder) const;

    std::optional<std::pair<QByteArray, QByteArray>> m_login;
    QMap<QByteArray, QList<QByteArray>> m_folders;
    QList<QByteArray> m_commands;
    // Last, so that its connections and their sessions go before the state they read.
    QTcpServer m_server;
};

} // namespace tolvek::test
