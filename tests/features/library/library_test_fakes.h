#pragma once

#include "core/library/library_scanner.h"
#include "core/library/network_discovery.h"
#include "features/library/folder_picker.h"
#include "features/library/network_scan_screen.h"
#include "support/fake_network_discovery.h"
#include "support/screen_harness.h"

#include <QCoreApplication>
#include <QHash>

#include <functional>
#include <ostream>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tolvek::test {

// Answers probes from a table by address (three media files when the address is not in it), each after its delay
// on the harness's scheduler; records every probe.
class FakeScanner final : public LibraryScanner
{
public:
    explicit FakeScanner(FakeScheduler &scheduler) : m_scheduler(scheduler) {}
    QCoro::Task<SourceProbe> probeSource(LibrarySource source) override
    {
        probes << source;
        const qint64 ms = delayMs.value(source.path());
        if (ms > 0)
            co_await SchedulerPause{m_scheduler, ms};
        co_return answers.value(source.path(), SourceProbe{ProbeStatus::ok, 3, std::nullopt});
    }

    QHash<QString, SourceProbe> answers;
    QHash<QString, qint64> delayMs;
    QList<LibrarySource> probes;

private:
    FakeScheduler &m_scheduler;
};

class FakeFolderPicker final : public FolderPicker
{
public:
    bool available() const override { return true; }
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *, QString title) override
    {
        titles << title;
        co_return folder;
    }
    std::optional<QString> folder;
    QStringList titles;
};

// The searches of the scan page, on fake interfaces, ports and names and the harness's time: the device's own
// address is 192.168.1.20, so that the hosts of 192.168.1.0/24 are probed (as strings: nothing is sent anywhere).
// By default three hosts answer, one after the other: .77 with a web interface, .30 with DSM ports (5006 found in
// the second pass) and .5 with an SMB share and a name.
class FakeNetwork
{
public:
    explicit FakeNetwork(FakeScheduler &scheduler) : prober(std::make_shared<FakeProber>(scheduler))
    {
        prober->table = {{QStringLiteral("192.168.1.77"), {80}},
                         {QStringLiteral("192.168.1.30"), {5000, 5006}},
                         {QStringLiteral("192.168.1.5"), {445}}};
        prober->hostDelayMs = {{QStringLiteral("192.168.1.77"), 100},
                               {QStringLiteral("192.168.1.30"), 200},
                               {QStringLiteral("192.168.1.5"), 300}};
        resolver->names = {{QStringLiteral("192.168.1.5"), QStringLiteral("<b>Keller-NAS</b>")}};
        NetworkScanScreen::setDiscoveryFactory([this, &scheduler](QObject *parent) {
            ++made;
            NetworkDiscovery::Parts parts{std::make_shared<FakeInterfaces>(interfaces), prober, resolver, &scheduler,
                                          {}};
            return new NetworkDiscovery(std::move(parts), parent);
        });
    }
    ~FakeNetwork() { NetworkScanScreen::setDiscoveryFactory({}); }

    std::shared_ptr<FakeProber> prober;
    std::shared_ptr<FakeResolver> resolver = std::make_shared<FakeResolver>();
    QStringList interfaces{QStringLiteral("192.168.1.20")};
    int made = 0;
};

// Moves the harness's time on in steps of 50 ms until `done` holds, for at most `maxMs`.
inline bool laufeBis(ScreenHarness &h, const std::function<bool()> &done, qint64 maxMs = 30'000)
{
    for (qint64 t = 0; t <= maxMs; t += 50) {
        if (done())
            return true;
        h.advanceMs(50);
        QCoreApplication::processEvents();
    }
    return done();
}

} // namespace tolvek::test
