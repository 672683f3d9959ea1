#pragma once

#include "core/library/network_device.h"
#include "core/utils/observable.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class Scheduler;

/// The addresses of the device's network interfaces, as text, in the platform's order.
class InterfaceLister
{
public:
    virtual ~InterfaceLister() = default;
    virtual QStringList addresses() = 0;
};

/// Tries one TCP connection and closes it at once: true when it opened within the time-out.
class PortProber
{
public:
    virtual ~PortProber() = default;
    virtual QCoro::Task<bool> probe(QString ip, int port, qint64 timeoutMs) = 0;
};

/// The name of an address by reverse lookup; none on failure or time-out.
class ReverseResolver
{
public:
    virtual ~ReverseResolver() = default;
    virtual QCoro::Task<std::optional<QString>> lookup(QString ip, qint64 timeoutMs) = 0;
};

/// One search of the device's own local networks for file servers: probes every host of at most two /24 networks
/// on the file-sharing and web ports, completes the hosts found with more ports and their names, and returns them
/// with the most useful first. Nothing blocks: every probe is an asynchronous step on the interface thread. Made
/// for one run; a run that is cancelled, capped or disposed lets no late answer through.
class NetworkDiscovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int kErsteArbeiter = 32;
    static constexpr qint64 kErsteFristMs = 800;
    static constexpr int kZweiteArbeiter = 8;
    static constexpr qint64 kZweiteFristMs = 1'200;
    static constexpr int kNamensArbeiter = 8;
    static constexpr qint64 kNamensFristMs = 2'000;
    static constexpr qint64 kKappeMs = 25'000;
    static const QList<int> kErstePorts;
    static const QList<int> kZweitePorts;

    struct Parts
    {
        std::shared_ptr<InterfaceLister> interfaces;
        std::shared_ptr<PortProber> prober;
        std::shared_ptr<ReverseResolver> resolver;
        /// Null takes the event loop's timers.
        Scheduler *scheduler = nullptr;
        /// Which interface addresses give a network to search; empty means the private IPv4 ranges.
        std::function<bool(const QString &)> subnetPolicy;
    };

    explicit NetworkDiscovery(Parts parts, QObject *parent = nullptr);
    ~NetworkDiscovery() override;

    /// Searches and completes with the devices found, sorted (possibly none). `onFound` hears of each host as the
    /// first pass finds it, never after a cancel or dispose.
    QCoro::Task<QList<NetworkDevice>> run(std::function<void(const NetworkDevice &)> onFound = {});
    /// From 0.0 to 1.0; nothing is published after `dispose`.
    const Observable<double> &progress() const { return m_progress; }
    /// The run takes no new host and completes with what it has.
    void cancel();
    /// Cancels and publishes nothing more. Once; later calls do nothing.
    void dispose();

    struct Lauf;

private:
    Observable<double> m_progress{0.0};
    std::shared_ptr<Lauf> m_lauf;
};

} // namespace tolvek
