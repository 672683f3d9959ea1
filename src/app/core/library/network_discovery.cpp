/*
 * Runs the search as coroutines that share one Lauf through a shared pointer. Interface addresses
 * become a list of hosts, which passes through pools of workers: the first pass fills the device
 * list, the second adds ports and the third adds names. Sorting comes last because added ports can
 * change a device's rank. Cancelling only sets a flag, which each pass reads again after its wait,
 * so devices found before it are still returned.
 */
#include "core/library/network_discovery.h"

#include "core/utils/detached_task.h"
#include "core/utils/mit_frist.h"
#include "core/utils/scheduler.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <algorithm>

namespace tolvek {

// Every host is tried on these ports, and one that answers on none of them is not looked at again.
// With two full subnets of 253 hosts, 32 workers need about 16 rounds of 800 ms, some 13 seconds,
// which fits into the cap.
const QList<int> NetworkDiscovery::kErstePorts = {445, 5000, 80, 21};
// Tried only on hosts from the first pass. The WebDAV ports 5005 and 5006 are among them, so a
// host found by 445 alone can still rise from rank 1 to 0.
const QList<int> NetworkDiscovery::kZweitePorts = {139, 443, 5001, 5005, 5006, 8080};

// The state of a run, shared by its steps; it outlives the discovery object when that goes while probes are out.
struct NetworkDiscovery::Lauf
{
    Parts parts;
    // Points into the discovery object, so dispose has to clear it before that object goes.
    Observable<double> *progress = nullptr;
    std::function<void(const NetworkDevice &)> onFound;
    bool cancelled = false;
    bool disposed = false;
    /// The context of the 25-second cap: gone, the cap does not fire.
    std::unique_ptr<QObject> kappe;
    QList<NetworkDevice> devices;
    qsizetype hosts = 0;
    qsizetype hostsDone = 0;

    void melde(double value)
    {
        if (!disposed && progress)
            progress->set(value);
    }
};

namespace {

using Lauf = NetworkDiscovery::Lauf;

// The answers of several probes of one host that run at the same time.
struct Sammler
{
    explicit Sammler(qsizetype count) : offen(count)
    {
        // With no ports no answer would ever come, so the promise is finished at once.
        fertig.start();
        if (count == 0)
            fertig.finish();
    }
    void antwort(qsizetype index, bool open)
    {
        // Each probe writes to the slot of its port, so the result keeps the order of the ports
        // and not that of the answers.
        offen[index] = open;
        if (++gekommen == offen.size())
            fertig.finish();
    }

    QList<bool> offen;
    qsizetype gekommen = 0;
    QPromise<void> fertig;
};

// The parameters are taken by value because the coroutine outlives the call that starts it.
QCoro::Task<> probeEinen(std::shared_ptr<Lauf> lauf, QString ip, int port, qint64 fristMs,
                         std::shared_ptr<Sammler> sammler, qsizetype index)
{
    bool open = false;
    try {
        // The discovery keeps every time-out itself, whatever the prober does.
        auto frage = lauf->parts.prober->probe(ip, port, fristMs);
        auto mitZeit = mitFrist(*lauf->parts.scheduler, fristMs, std::move(frage), lauf);
        const std::optional<bool> antwort = co_await std::move(mitZeit);
        // A time-out gives an empty optional and counts as closed.
        open = antwort.value_or(false);
    } catch (...) {
        open = false;
    }
    // Stands after the try block so that a probe that threw is counted too; a missing answer would
    // leave offenePorts waiting forever.
    sammler->antwort(index, open);
}

// Probes `ports` of `ip` at the same time; the open ones.
QCoro::Task<QList<int>> offenePorts(std::shared_ptr<Lauf> lauf, QString ip, QList<int> ports, qint64 fristMs)
{
    auto sammler = std::make_shared<Sammler>(ports.size());
    const QFuture<void> alle = sammler->fertig.future();
    for (qsizetype i = 0; i < ports.size(); ++i)
        startDetached(probeEinen(lauf, ip, ports[i], fristMs, sammler, i));
    co_await alle;
    QList<int> offen;
    for (qsizetype i = 0; i < ports.size(); ++i)
        if (sammler->offen[i])
            offen << ports[i];
    co_return offen;
}

// A pool of workers over `count` items that share one counter of the next item; a cancelled run takes no new item.
struct Pool
{
    std::shared_ptr<Lauf> lauf;
    qsizetype count = 0;
    qsizetype next = 0;
    qsizetype active = 0;
    std::function<QCoro::Task<>(qsizetype)> schritt;
    QPromise<void> fertig;
};

QCoro::Task<> arbeiter(std::shared_ptr<Pool> pool)
{
    for (;;) {
        if (pool->lauf->cancelled)
            break;
        // The counter moves on before the worker suspends, so no two workers get the same item.
        // This and the other plain counters rely on the steps running on one thread.
        const qsizetype item = pool->next++;
        if (item >= pool->count)
            break;
        try {
            auto schritt = pool->schritt(item);
            co_await std::move(schritt);
        } catch (...) {
            // A failed step is skipped like a host that did not answer.
        }
    }
    // A worker gets here after a cancel as well as at the end of the items, and the last one to
    // leave completes the pool.
    if (--pool->active == 0)
        pool->fertig.finish();
}

QCoro::Task<> imPool(std::shared_ptr<Lauf> lauf, int limit, qsizetype count,
                     std::function<QCoro::Task<>(qsizetype)> schritt)
{
    // Without items no worker would start and nothing would finish the promise.
    if (count == 0)
        co_return;
    auto pool = std::make_shared<Pool>();
    pool->lauf = lauf;
    pool->count = count;
    // Set in full before the first worker starts; counted up one by one, a worker that ends at
    // once would finish the pool too early. Five devices with a limit of 8 give five workers.
    pool->active = std::min<qsizetype>(limit, count);
    pool->schritt = std::move(schritt);
    pool->fertig.start();
    const QFuture<void> fertig = pool->fertig.future();
    // A copy, because active already falls while the loop is still starting workers.
    const qsizetype arbeitende = pool->active;
    for (qsizetype i = 0; i < arbeitende; ++i)
        startDetached(arbeiter(pool));
    co_await fertig;
}

QCoro::Task<> ersterDurchgang(std::shared_ptr<Lauf> lauf, QString ip)
{
    auto probe = offenePorts(lauf, ip, NetworkDiscovery::kErstePorts, NetworkDiscovery::kErsteFristMs);
    const QList<int> offen = co_await std::move(probe);
    // A late answer of a cancelled run adds no device, calls no callback and moves no progress.
    if (lauf->cancelled)
        co_return;
    if (!offen.isEmpty()) {
        NetworkDevice device;
        device.ip = ip;
        device.ports = QSet<int>(offen.cbegin(), offen.cend());
        lauf->devices.append(device);
        if (lauf->onFound)
            lauf->onFound(device);
    }
    ++lauf->hostsDone;
    // The first pass fills the range up to 0.85: after 100 of 200 hosts the value is 0.425. The
    // divisor is not zero, as the pool starts only with hosts.
    lauf->melde(double(lauf->hostsDone) / double(lauf->hosts) * 0.85);
}

QCoro::Task<> zweiterDurchgang(std::shared_ptr<Lauf> lauf, qsizetype index)
{
    auto probe =
        offenePorts(lauf, lauf->devices[index].ip, NetworkDiscovery::kZweitePorts, NetworkDiscovery::kZweiteFristMs);
    const QList<int> offen = co_await std::move(probe);
    if (lauf->cancelled)
        co_return;
    // The index stays valid because the list no longer grows once the first pool has completed.
    for (int port : offen)
        lauf->devices[index].ports.insert(port);
}

QCoro::Task<> namensDurchgang(std::shared_ptr<Lauf> lauf, qsizetype index)
{
    const QString ip = lauf->devices[index].ip;
    auto frage = lauf->parts.resolver->lookup(ip, NetworkDiscovery::kNamensFristMs);
    auto mitZeit = mitFrist(*lauf->parts.scheduler, NetworkDiscovery::kNamensFristMs, std::move(frage), lauf);
    const std::optional<std::optional<QString>> antwort = co_await std::move(mitZeit);
    // The outer optional is empty on a time-out, the inner one when the lookup found no name.
    if (lauf->cancelled || !antwort || !*antwort)
        co_return;
    QString name = (**antwort).trimmed();
    // A fully qualified name can end in a dot, so nas.local. becomes nas.local. A name equal to
    // the address says nothing new and is dropped.
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (!name.isEmpty() && name != ip)
        lauf->devices[index].name = name;
}

QCoro::Task<QList<NetworkDevice>> suchen(std::shared_ptr<Lauf> lauf)
{
    QList<NetworkDevice> ergebnis;
    try {
        QStringList adressen;
        try {
            adressen = lauf->parts.interfaces->addresses();
        } catch (...) {
            // A failing interface list counts as no network, and the search ends with no devices.
            adressen.clear();
        }
        const QList<OwnSubnet> netze = ownSubnets(adressen, lauf->parts.subnetPolicy);
        const QStringList hosts = hostsToProbe(netze);
        if (!lauf->cancelled && !hosts.isEmpty()) {
            lauf->hosts = hosts.size();
            auto erster = imPool(lauf, NetworkDiscovery::kErsteArbeiter, hosts.size(),
                                 [lauf, hosts](qsizetype i) { return ersterDurchgang(lauf, hosts[i]); });
            co_await std::move(erster);
            if (lauf->devices.isEmpty()) {
                lauf->melde(1.0);
            } else {
                auto zweiter = imPool(lauf, NetworkDiscovery::kZweiteArbeiter, lauf->devices.size(),
                                      [lauf](qsizetype i) { return zweiterDurchgang(lauf, i); });
                co_await std::move(zweiter);
                lauf->melde(lauf->cancelled ? 1.0 : 0.93);
                auto namen = imPool(lauf, NetworkDiscovery::kNamensArbeiter, lauf->devices.size(),
                                    [lauf](qsizetype i) { return namensDurchgang(lauf, i); });
                co_await std::move(namen);
                lauf->melde(1.0);
                ergebnis = lauf->devices;
                std::stable_sort(ergebnis.begin(), ergebnis.end(), devicesInOrder);
            }
        }
    } catch (...) {
        ergebnis.clear();
    }
    // The run is over, so its cap must not fire any more.
    lauf->kappe.reset();
    co_return ergebnis;
}

} // namespace

NetworkDiscovery::NetworkDiscovery(Parts parts, QObject *parent) : QObject(parent), m_lauf(std::make_shared<Lauf>())
{
    if (!parts.scheduler)
        parts.scheduler = &Scheduler::system();
    if (!parts.subnetPolicy)
        parts.subnetPolicy = isPrivateV4;
    m_lauf->parts = std::move(parts);
    // The run reports into this object until dispose cuts the link.
    m_lauf->progress = &m_progress;
}

NetworkDiscovery::~NetworkDiscovery()
{
    dispose();
}

QCoro::Task<QList<NetworkDevice>> NetworkDiscovery::run(std::function<void(const NetworkDevice &)> onFound)
{
    const std::shared_ptr<Lauf> lauf = m_lauf;
    // A disposed run stays cancelled, so suchen starts no probe and returns an empty list.
    if (lauf->disposed)
        return suchen(lauf);
    lauf->cancelled = false;
    lauf->onFound = std::move(onFound);
    lauf->devices.clear();
    lauf->hostsDone = 0;
    lauf->melde(0.0);
    lauf->kappe = std::make_unique<QObject>();
    // The timer holds the run itself and not this object; when it fires, the run ends early with
    // the devices it has.
    lauf->parts.scheduler->nachMs(kKappeMs, lauf->kappe.get(), [lauf] { lauf->cancelled = true; });
    return suchen(lauf);
}

void NetworkDiscovery::cancel()
{
    m_lauf->cancelled = true;
}

void NetworkDiscovery::dispose()
{
    if (m_lauf->disposed)
        return;
    m_lauf->disposed = true;
    m_lauf->cancelled = true;
    m_lauf->kappe.reset();
    // Coroutines still waiting keep the run alive after this object, so its pointer and the
    // caller's callback are released here.
    m_lauf->progress = nullptr;
    m_lauf->onFound = {};
}

} // namespace tolvek
