/*
 * Tests a network discovery that probes the hosts next to the machine's own private IPv4 addresses
 * for open ports and returns them as sorted devices. Plain tests first pin down how a device is
 * described, ranked and ordered. The fixture tests then run whole searches against fake
 * interfaces, prober and resolver on a simulated clock: a test fills the fakes, starts the run,
 * steps the time on, then checks the result, the recorded probes and the progress values. The last
 * tests use real sockets, on loopback addresses alone.
 */
#include "core/library/network_discovery.h"
#include "core/library/network_discovery_system.h"
#include "support/fake_network_discovery.h"
#include "support/fake_scheduler.h"
#include "support/loopback_only.h"

#include <QCoreApplication>
#include <QHash>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <utility>

using namespace tolvek;

namespace {

using test::FakeInterfaces;
using test::FakeProber;
using test::FakeResolver;

class NetworkDiscoveryTest : public ::testing::Test
{
protected:
    // The fixture keeps its own shared pointers to the prober and resolver, so a test can go on
    // filling them and reading their records while the discovery uses them. The scheduler is
    // passed as a plain pointer and must outlive the discovery; it does, because the returned
    // object lives in the test body and the scheduler in the fixture.
    std::unique_ptr<NetworkDiscovery> discovery(QStringList addresses)
    {
        NetworkDiscovery::Parts parts{
            std::make_shared<FakeInterfaces>(std::move(addresses)), prober, resolver, &scheduler, {}};
        auto made = std::make_unique<NetworkDiscovery>(std::move(parts));
        // The raw pointer in the capture stays valid when the unique_ptr is returned, since only
        // ownership moves. Naming the discovery as context object ends the connection with it.
        QObject::connect(&made->progress(), &ObservableSignal::changed, made.get(),
                         [this, d = made.get()] { progress << d->progress().value(); });
        return made;
    }
    // Moves the test's time on in small steps and lets every resumed step run.
    void laufe(qint64 ms)
    {
        // Time moves in whole steps of 50 ms, so other values are rounded up: 1250 gives 25 steps,
        // while 70 would advance 100 ms.
        for (qint64 done = 0; done < ms; done += 50) {
            scheduler.advanceMs(50);
            // Several passes give continuations queued by an earlier pass their turn before the
            // clock moves again.
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
        }
    }
    QList<NetworkDevice> ergebnis(QCoro::Task<QList<NetworkDevice>> &lauf)
    {
        // At most 600 steps of 50 ms, which is 30 simulated seconds. That has to stay above the
        // discovery's cap of 25 seconds, or the cap test would give up too early.
        for (int i = 0; i < 600 && !lauf.isReady(); ++i)
            laufe(50);
        // EXPECT is used because gtest's ASSERT macros need a function returning void. The wait
        // below happens only on a finished task: waiting on an unfinished one would spin the event
        // loop while the simulated clock stands still, and never return.
        EXPECT_TRUE(lauf.isReady());
        return lauf.isReady() ? QCoro::waitFor(lauf) : QList<NetworkDevice>{};
    }
    static QStringList ips(const QList<NetworkDevice> &devices)
    {
        QStringList out;
        for (const NetworkDevice &d : devices)
            out << d.ip;
        return out;
    }

    // Must stay declared before the prober, whose initializer uses it; members are initialized in
    // the order of declaration.
    test::FakeScheduler scheduler;
    std::shared_ptr<FakeProber> prober = std::make_shared<FakeProber>(scheduler);
    std::shared_ptr<FakeResolver> resolver = std::make_shared<FakeResolver>();
    // Each value the progress signal reported, in order, collected by the connection made in
    // discovery().
    QList<double> progress;
};

} // namespace

TEST(NetworkDevice, DescribesAHostByItsOpenPorts)
{
    // One row holds the open ports and everything expected to follow from them. Rank 0 goes with a
    // readable host, 1 with a share that is not readable, 2 with web ports alone.
    struct Fall
    {
        QSet<int> ports;
        QString url;
        int rank;
        bool readable, share, web;
    };
    // The rows with several ports fix the precedence of the address: 5005 wins over 5000, 5006
    // over 21, 21 over 80, 8080 over 80, and 80 over both 443 and 445. The rank does not follow
    // the address: {80, 443, 445} suggests http but still ranks 1 for its share.
    const QList<Fall> faelle = {
        {{21, 80}, QStringLiteral("ftp://192.168.1.7/"), 0, true, false, true},
        {{445}, QStringLiteral("smb://192.168.1.7/"), 1, false, true, false},
        {{139, 443}, QStringLiteral("https://192.168.1.7/"), 1, false, true, true},
        {{5000}, QStringLiteral("http://192.168.1.7:5000/"), 2, false, false, true},
        {{5000, 5005}, QStringLiteral("http://192.168.1.7:5005/"), 0, true, false, true},
        {{5006, 21}, QStringLiteral("https://192.168.1.7:5006/"), 0, true, false, false},
        {{8080, 80}, QStringLiteral("http://192.168.1.7:8080/"), 2, false, false, true},
        {{80, 443, 445}, QStringLiteral("http://192.168.1.7/"), 1, false, true, true},
        {{5001}, QStringLiteral("http://192.168.1.7/"), 2, false, false, true},
    };
    for (const Fall &f : faelle) {
        const NetworkDevice device{QStringLiteral("192.168.1.7"), std::nullopt, f.ports};
        EXPECT_EQ(device.suggestedUrl(), f.url) << f.url.toStdString();
        EXPECT_EQ(device.rank(), f.rank) << f.url.toStdString();
        EXPECT_EQ(device.readable(), f.readable) << f.url.toStdString();
        EXPECT_EQ(device.hasShare(), f.share) << f.url.toStdString();
        EXPECT_EQ(device.hasWeb(), f.web) << f.url.toStdString();
        EXPECT_EQ(device.lastOctet(), 7);
    }
    // A last part that is not a number counts as 0.
    EXPECT_EQ((NetworkDevice{QStringLiteral("192.168.1.x"), std::nullopt, {}}).lastOctet(), 0);
}

TEST(NetworkDevice, PrivateAddressesAreTheThreeRangesOfIPv4)
{
    // The rows sit on both sides of the edges: 172.16 and 172.31 are inside, 172.15 and 172.32
    // outside. Link-local, loopback and IPv6 addresses are not private here, and neither is text
    // without four numeric parts, such as 10.0.1 or 10.x.1.2.
    const QList<std::pair<const char *, bool>> faelle = {
        {"10.0.0.1", true},    {"192.168.178.20", true}, {"172.16.0.1", true},   {"172.31.9.9", true},
        {"172.15.0.1", false}, {"172.32.0.1", false},    {"192.169.0.1", false}, {"169.254.3.4", false},
        {"100.64.0.1", false}, {"203.0.113.5", false},   {"127.0.0.1", false},   {"::1", false},
        {"fe80::1", false},    {"10.0.1", false},        {"10.x.1.2", false},    {"", false},
    };
    for (const auto &[adresse, privat] : faelle)
        EXPECT_EQ(isPrivateV4(QString::fromLatin1(adresse)), privat) << adresse;
}

TEST(NetworkDevice, ResultsSortByRankThenNetworkThenLastNumber)
{
    // Port 21 puts .200 first and port 445 puts .9 second, whatever their numbers. The other three
    // share rank 2, so network 192.168.0 comes before 192.168.1, and .2 before .10, which a
    // comparison as text would reverse.
    QList<NetworkDevice> devices = {
        {QStringLiteral("192.168.1.10"), std::nullopt, {80}},  {QStringLiteral("192.168.1.2"), std::nullopt, {80}},
        {QStringLiteral("192.168.0.30"), std::nullopt, {80}},  {QStringLiteral("192.168.1.9"), std::nullopt, {445}},
        {QStringLiteral("192.168.1.200"), std::nullopt, {21}},
    };
    std::sort(devices.begin(), devices.end(), devicesInOrder);
    QStringList order;
    for (const NetworkDevice &d : devices)
        order << d.ip;
    EXPECT_EQ(order, (QStringList{"192.168.1.200", "192.168.1.9", "192.168.0.30", "192.168.1.2", "192.168.1.10"}));
}

TEST_F(NetworkDiscoveryTest, ASingleAddressProbesItsWholeNetworkButItself)
{
    // The loopback address comes first in the list but is not private, so it adds no network to
    // the search.
    auto suche = discovery({QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.20")});
    auto lauf = suche->run();
    EXPECT_TRUE(ergebnis(lauf).isEmpty());

    // 254 host numbers less the own .20 leave 253, with four ports each, so 1012 probes. As no
    // host answers, a second pass adds none.
    ASSERT_EQ(prober->calls.size(), 253 * 4);
    QSet<QString> hosts;
    for (const auto &[ip, port] : std::as_const(prober->calls))
        hosts.insert(ip);
    EXPECT_EQ(hosts.size(), 253);
    EXPECT_TRUE(hosts.contains(QStringLiteral("192.168.1.1")) && hosts.contains(QStringLiteral("192.168.1.254")));
    EXPECT_FALSE(hosts.contains(QStringLiteral("192.168.1.20")));
    // The order of the four ports is checked too: these calls belong to the first host and come
    // before any of the next.
    EXPECT_EQ(prober->calls.mid(0, 4),
              (QList<std::pair<QString, int>>{
                  {"192.168.1.1", 445}, {"192.168.1.1", 5000}, {"192.168.1.1", 80}, {"192.168.1.1", 21}}));
    EXPECT_EQ(prober->timeouts.value(445), NetworkDiscovery::kErsteFristMs);
    EXPECT_EQ(progress.last(), 1.0) << "nobody answered";
}

TEST_F(NetworkDiscoveryTest, OnlyTheFirstTwoPrivateNetworksAreSearched)
{
    // The first two addresses share the network 10.1.2 and count as one, and the public one is
    // skipped. That makes 172.20.0 the second network and leaves 192.168.5 out as the third.
    auto suche = discovery({QStringLiteral("10.1.2.3"), QStringLiteral("10.1.2.4"), QStringLiteral("203.0.113.5"),
                            QStringLiteral("172.20.0.9"), QStringLiteral("192.168.5.5")});
    auto lauf = suche->run();
    ergebnis(lauf);
    QSet<QString> netze;
    for (const auto &[ip, port] : std::as_const(prober->calls))
        netze.insert(ip.section(QLatin1Char('.'), 0, 2));
    EXPECT_EQ(netze, (QSet<QString>{QStringLiteral("10.1.2"), QStringLiteral("172.20.0")}));
    EXPECT_EQ(prober->calls.size(), (252 + 253) * 4) << "both own addresses of the first network are left out";
}

TEST_F(NetworkDiscoveryTest, WithoutAPrivateAddressTheRunEndsAtOnceEmpty)
{
    auto suche = discovery({QStringLiteral("169.254.3.4"), QStringLiteral("100.64.0.1"), QStringLiteral("203.0.113.5"),
                            QStringLiteral("::1")});
    auto lauf = suche->run();
    // A QCoro task starts running when it is called, so a run that never suspends is finished here
    // without any step of the clock. Progress then stays at 0.0 instead of going to 1.0.
    ASSERT_TRUE(lauf.isReady());
    EXPECT_TRUE(QCoro::waitFor(lauf).isEmpty());
    EXPECT_TRUE(prober->calls.isEmpty());
    EXPECT_EQ(suche->progress().value(), 0.0);
}

// The hosts found are reported as the first pass finds them, completed by the second pass and named by the third,
// and returned with the readable ones first.
TEST_F(NetworkDiscoveryTest, AFullRunFindsCompletesNamesAndSortsTheHosts)
{
    // The first pass asks only for 445, 5000, 80 and 21. So 5001, 139 and 5005 turn up only in the
    // second pass, which is limited to hosts already found; .50 has nothing but 8080 open and
    // therefore appears in no result.
    prober->table = {{QStringLiteral("192.168.1.10"), {80}},
                     {QStringLiteral("192.168.1.2"), {5000, 5001}},
                     {QStringLiteral("192.168.1.30"), {445, 139}},
                     {QStringLiteral("192.168.1.40"), {80, 5005}},
                     {QStringLiteral("192.168.1.50"), {8080}}};
    // The three names cover the clean-up: surrounding blanks and trailing dots are removed, a name
    // that merely repeats the address is dropped, and markup is left untouched.
    resolver->names = {{QStringLiteral("192.168.1.2"), QStringLiteral(" nas.fritz.box.. ")},
                       {QStringLiteral("192.168.1.10"), QStringLiteral("192.168.1.10")},
                       {QStringLiteral("192.168.1.30"), QStringLiteral("<b>Keller</b>")}};
    prober->delayMs = 100;
    QStringList gefunden;
    auto suche = discovery({QStringLiteral("192.168.1.20")});
    auto lauf = suche->run([&gefunden](const NetworkDevice &d) { gefunden << d.ip; });
    const QList<NetworkDevice> devices = ergebnis(lauf);

    EXPECT_EQ(gefunden, (QStringList{"192.168.1.2", "192.168.1.10", "192.168.1.30", "192.168.1.40"}))
        << "found in the first pass, in the order they answered; port 8080 only in the second";
    // Port 5005, found in the second pass, lifts .40 to rank 0, so sorting has to come after that
    // pass. Next is the share on .30, then .2 and .10, both of rank 2, by number.
    ASSERT_EQ(ips(devices), (QStringList{"192.168.1.40", "192.168.1.30", "192.168.1.2", "192.168.1.10"}));
    EXPECT_EQ(devices[0].ports, (QSet<int>{80, 5005}));
    EXPECT_EQ(devices[0].suggestedUrl(), QStringLiteral("http://192.168.1.40:5005/"));
    EXPECT_EQ(devices[1].name, QStringLiteral("<b>Keller</b>")) << "kept as plain text";
    EXPECT_EQ(devices[1].ports, (QSet<int>{445, 139}));
    EXPECT_EQ(devices[2].name, QStringLiteral("nas.fritz.box"));
    EXPECT_EQ(devices[2].ports, (QSet<int>{5000, 5001}));
    EXPECT_EQ(devices[3].name, std::nullopt) << "a name equal to the address is none";
    EXPECT_EQ(prober->timeouts.value(5005), NetworkDiscovery::kZweiteFristMs);

    // Guards the index size() - 3 below against a list that is too short.
    ASSERT_GE(progress.size(), 3);
    EXPECT_DOUBLE_EQ(progress[progress.size() - 3], 0.85);
    EXPECT_DOUBLE_EQ(progress[progress.size() - 2], 0.93);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.cbegin(), progress.cend()));
}

TEST_F(NetworkDiscoveryTest, ACancelDuringTheFirstPassReturnsTheHostsFoundSortedWithoutNames)
{
    for (int last : {200, 3, 10, 100})
        prober->table.insert(QStringLiteral("192.168.1.%1").arg(last), {80});
    // This name would be found if the resolver were asked, so its absence from the result shows
    // that a cancelled run skips the naming.
    resolver->names.insert(QStringLiteral("192.168.1.3"), QStringLiteral("drucker"));
    prober->delayMs = 300;
    QStringList gefunden;
    auto suche = discovery({QStringLiteral("192.168.1.20")});
    auto lauf = suche->run([&gefunden](const NetworkDevice &d) { gefunden << d.ip; });
    // 32 hosts at a time, 300 ms each: .1 to .128 are done after 1.2 seconds, .200 is not.
    laufe(1250);
    ASSERT_FALSE(lauf.isReady());
    suche->cancel();
    const QList<NetworkDevice> devices = ergebnis(lauf);

    EXPECT_EQ(ips(devices), (QStringList{"192.168.1.3", "192.168.1.10", "192.168.1.100"}));
    EXPECT_EQ(gefunden.size(), 3) << "no late answer is reported after the cancel";
    EXPECT_TRUE(resolver->asked.isEmpty());
    EXPECT_EQ(devices[0].name, std::nullopt);
    EXPECT_EQ(progress.last(), 1.0);
    // Four finished rounds plus the one in flight at the cancel make 5 * 32 = 160 hosts.
    EXPECT_LE(prober->calls.size(), 160 * 4) << "hosts left over are not probed";
}

// A prober that never answers some ports: every probe still ends with its time-out, and the 25-second cap ends the
// second pass that 253 slow hosts would otherwise keep going for over a minute.
TEST_F(NetworkDiscoveryTest, TheCapEndsARunThatWouldOutlastIt)
{
    // The own address .20 is in the table as well but is not probed, hence 253 results and not
    // 254.
    for (int last = 1; last <= 254; ++last)
        prober->table.insert(QStringLiteral("192.168.1.%1").arg(last), {445});
    // Each port but 445 stays silent, so every host uses up the full time-out in both passes. The
    // first pass takes 8 * 800 ms = 6.4 s, and the cap falls in the second.
    prober->silent = {5000, 80, 21, 139, 443, 5001, 5005, 5006, 8080};
    auto suche = discovery({QStringLiteral("192.168.1.20")});
    const qint64 start = scheduler.clock.monotonicMs();
    auto lauf = suche->run();
    const QList<NetworkDevice> devices = ergebnis(lauf);

    const qint64 dauer = scheduler.clock.monotonicMs() - start;
    EXPECT_GE(dauer, NetworkDiscovery::kKappeMs);
    // Probes already started at the cap may still run to their own time-out; the extra 100 ms
    // allow for two steps of the test clock.
    EXPECT_LE(dauer, NetworkDiscovery::kKappeMs + NetworkDiscovery::kZweiteFristMs + 100);
    EXPECT_EQ(devices.size(), 253) << "the hosts of the first pass, whose 8 rounds of 800 ms fit in the cap";
    EXPECT_TRUE(resolver->asked.isEmpty());
    EXPECT_EQ(progress.last(), 1.0);
}

TEST_F(NetworkDiscoveryTest, ADisposeDuringTheSecondPassLetsNothingThroughAfterIt)
{
    prober->table = {{QStringLiteral("192.168.1.5"), {80, 443}}, {QStringLiteral("192.168.1.6"), {21}}};
    prober->delayMs = 500;
    int gefunden = 0;
    auto suche = discovery({QStringLiteral("192.168.1.20")});
    auto lauf = suche->run([&gefunden](const NetworkDevice &) { ++gefunden; });
    // The additional 200 ms are less than the 500 ms a probe takes, so the second pass has started
    // but none of its answers has arrived yet.
    laufe(8 * 500 + 200); // the first pass takes 8 rounds of 500 ms
    ASSERT_EQ(gefunden, 2);
    ASSERT_GT(prober->calls.size(), 253 * 4) << "the second pass is under way";
    ASSERT_FALSE(lauf.isReady());
    const qsizetype gemeldet = progress.size();

    // The second call checks that disposing twice does no harm. The run must still finish
    // afterwards, which ergebnis() checks, so that a caller waiting for it is not left hanging.
    suche->dispose();
    suche->dispose();
    const QList<NetworkDevice> devices = ergebnis(lauf);
    EXPECT_EQ(gefunden, 2);
    EXPECT_EQ(progress.size(), gemeldet) << "no progress after the dispose";
    EXPECT_TRUE(resolver->asked.isEmpty());
    // 443 is not among the ports of the first pass, so finding it on .5 would mean that an answer
    // given after the dispose was still taken in.
    for (const NetworkDevice &d : devices)
        EXPECT_FALSE(d.ports.contains(443)) << "a late second-pass answer is dropped";
}

// The one prober that opens sockets, against listeners on loopback: an open port connects, a closed one does not.
TEST(TcpPortProber, TellsAnOpenPortFromAClosedOne)
{
    QTcpServer offen;
    ASSERT_TRUE(test::listenOnLoopback(offen, QHostAddress(QStringLiteral("127.0.0.1")), 0));
    // Listening and closing again yields a port number that was free a moment ago. The other
    // listener is still open meanwhile, so the two numbers differ.
    QTcpServer zu;
    ASSERT_TRUE(test::listenOnLoopback(zu, QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const int zuPort = zu.serverPort();
    zu.close();

    TcpPortProber prober;
    ASSERT_TRUE(test::expectLoopback(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(QCoro::waitFor(prober.probe(QStringLiteral("127.0.0.1"), offen.serverPort(), 5000)));
    EXPECT_FALSE(QCoro::waitFor(prober.probe(QStringLiteral("127.0.0.1"), zuPort, 5000)));
    // The port is the open one, so only the name can be the cause of the refusal.
    EXPECT_FALSE(QCoro::waitFor(prober.probe(QStringLiteral("localhost"), offen.serverPort(), 5000)))
        << "a name is never looked up";
}

namespace {

// The production prober behind a map from the discovery's ports to listeners of the test; every target passes the
// loopback check first, and an address or port without a listener answers closed without a connection.
struct LoopbackPortMap final : PortProber
{
    // The parameters are taken by value because the coroutine may suspend, and references to the
    // caller's strings could dangle by then.
    QCoro::Task<bool> probe(QString ip, int port, qint64 timeoutMs) override
    {
        if (!test::expectLoopback(ip))
            co_return false;
        const int echterPort = ports.value(ip + QLatin1Char(':') + QString::number(port));
        if (echterPort == 0)
            co_return false;
        auto versuch = tcp.probe(ip, echterPort, timeoutMs);
        co_return co_await std::move(versuch);
    }
    QHash<QString, int> ports;
    TcpPortProber tcp;
};

} // namespace

// A whole run on the event loop's timers over real sockets, with a network admitted only here: 127.0.0.0/8.
TEST(NetworkDiscoveryOnLoopback, FindsAndDescribesListenersThroughRealConnections)
{
    QTcpServer teilen, ftp, webdav, geschlossen;
    ASSERT_TRUE(test::listenOnLoopback(teilen, QHostAddress(QStringLiteral("127.0.0.5")), 0));
    ASSERT_TRUE(test::listenOnLoopback(ftp, QHostAddress(QStringLiteral("127.0.0.9")), 0));
    ASSERT_TRUE(test::listenOnLoopback(webdav, QHostAddress(QStringLiteral("127.0.0.9")), 0));
    ASSERT_TRUE(test::listenOnLoopback(geschlossen, QHostAddress(QStringLiteral("127.0.0.9")), 0));
    const int zu = geschlossen.serverPort();
    geschlossen.close();

    auto prober = std::make_shared<LoopbackPortMap>();
    prober->ports = {{QStringLiteral("127.0.0.5:445"), teilen.serverPort()},
                     {QStringLiteral("127.0.0.9:21"), ftp.serverPort()},
                     {QStringLiteral("127.0.0.9:80"), zu},
                     {QStringLiteral("127.0.0.9:5005"), webdav.serverPort()}};
    // With no scheduler given, the run uses real time, so QCoro::waitFor can drive it here. The
    // function in the last place admits the 127 network, which isPrivateV4 rejects.
    NetworkDiscovery::Parts parts{std::make_shared<FakeInterfaces>(QStringList{QStringLiteral("127.0.0.200")}), prober,
                                  std::make_shared<FakeResolver>(), nullptr,
                                  [](const QString &ip) { return ip.startsWith(QLatin1String("127.")); }};
    NetworkDiscovery suche(std::move(parts));
    const QList<NetworkDevice> devices = QCoro::waitFor(suche.run());

    ASSERT_EQ(devices.size(), 2);
    // .9 comes before .5 although its number is higher: ports 21 and 5005 give it rank 0, while
    // the share on .5 has rank 1. Port 80 is absent from its set because that connection failed.
    EXPECT_EQ(devices[0].ip, QStringLiteral("127.0.0.9"));
    EXPECT_EQ(devices[0].ports, (QSet<int>{21, 5005}));
    EXPECT_EQ(devices[0].suggestedUrl(), QStringLiteral("http://127.0.0.9:5005/"));
    EXPECT_EQ(devices[1].ip, QStringLiteral("127.0.0.5"));
    EXPECT_EQ(devices[1].suggestedUrl(), QStringLiteral("smb://127.0.0.5/"));
    EXPECT_EQ(suche.progress().value(), 1.0);
}
