/*
 * Connects the discovery to Qt's interface list, TCP sockets and host lookup. A probe and a lookup
 * each race an event against a timer: both sides report to one EineAntwort, the first settles the
 * promise, and the coroutine waits on its future. The socket or context object is deleted after
 * the answer, which also ends the callbacks bound to it.
 */
#include "core/library/network_discovery_system.h"

#include <QCoro/QCoroFuture>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QPromise>
#include <QTcpSocket>
#include <QTimer>

namespace tolvek {

namespace {

class SystemInterfaces final : public InterfaceLister
{
public:
    QStringList addresses() override
    {
        QStringList out;
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        // Loopback and IPv6 addresses are listed too; choosing among them is left to the subnet
        // policy of the discovery.
        for (const QNetworkInterface &interface : interfaces)
            for (const QNetworkAddressEntry &entry : interface.addressEntries())
                out << entry.ip().toString();
        return out;
    }
};

// One answer, given once, from whichever of the racing events comes first.
template <typename T> struct EineAntwort
{
    EineAntwort() { promise.start(); }
    bool geben(T wert)
    {
        // The flag is set in the same step that tests it, so a second event gets false and leaves
        // the finished promise alone.
        if (std::exchange(da, true))
            return false;
        promise.addResult(std::move(wert));
        promise.finish();
        return true;
    }
    QPromise<T> promise;
    bool da = false;
};

class HostInfoResolver final : public ReverseResolver
{
public:
    QCoro::Task<std::optional<QString>> lookup(QString ip, qint64 timeoutMs) override
    {
        auto antwort = std::make_shared<EineAntwort<std::optional<QString>>>();
        // Lookup and timer are both bound to this object, so deleting it silences the one that
        // lost. It goes by deleteLater because its own callbacks ask for the deletion.
        auto *kontext = new QObject;
        const int id = QHostInfo::lookupHost(ip, kontext, [antwort, kontext](const QHostInfo &info) {
            antwort->geben(info.error() == QHostInfo::NoError ? std::optional(info.hostName()) : std::nullopt);
            kontext->deleteLater();
        });
        QTimer::singleShot(timeoutMs, kontext, [antwort, kontext, id] {
            QHostInfo::abortHostLookup(id);
            antwort->geben(std::nullopt);
            kontext->deleteLater();
        });
        const QFuture<std::optional<QString>> ende = antwort->promise.future();
        co_return co_await ende;
    }
};

} // namespace

QCoro::Task<bool> TcpPortProber::probe(QString ip, int port, qint64 timeoutMs)
{
    const QHostAddress address(ip);
    // QHostAddress parses only numeric addresses, so a host name is null here and gives false
    // without a lookup.
    if (address.isNull() || port <= 0 || port > 65535)
        co_return false;
    auto antwort = std::make_shared<EineAntwort<bool>>();
    auto *socket = new QTcpSocket;
    auto ende = [antwort, socket](bool offen) {
        // Only the first event cleans up; an error or time-out that follows finds the answer given
        // and leaves the socket alone.
        if (!antwort->geben(offen))
            return;
        socket->abort();
        socket->deleteLater();
    };
    // The handlers are connected before connectToHost so that an immediate failure is not missed.
    QObject::connect(socket, &QTcpSocket::connected, socket, [ende] { ende(true); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [ende] { ende(false); });
    QTimer::singleShot(timeoutMs, socket, [ende] { ende(false); });
    socket->connectToHost(address, quint16(port));
    const QFuture<bool> offen = antwort->promise.future();
    co_return co_await offen;
}

std::unique_ptr<NetworkDiscovery> makeSystemNetworkDiscovery(QObject *parent)
{
    NetworkDiscovery::Parts parts;
    parts.interfaces = std::make_shared<SystemInterfaces>();
    parts.prober = std::make_shared<TcpPortProber>();
    parts.resolver = std::make_shared<HostInfoResolver>();
    return std::make_unique<NetworkDiscovery>(std::move(parts), parent);
}

} // namespace tolvek
