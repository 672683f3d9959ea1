#include "features/library/network_scan_screen.h"
#include "features/library/library_test_fakes.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// The scan page pushed as the network dialog pushes it, over a plain first page of the program's root.
class NetworkScanTest : public ::testing::Test
{
public:
    NetworkScanTest() { showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); }); }
    ~NetworkScanTest() override { h.waitForFrames(); }

    void oeffnen()
    {
        wahl.emplace(NetworkScanScreen::waehlen());
        h.waitForFrames();
        ASSERT_NE(seite(), nullptr);
    }
    NetworkScanScreen *seite() const { return qobject_cast<NetworkScanScreen *>(Navigator::instance().top()); }
    QStringList ips() const
    {
        QStringList out;
        for (const NetworkDevice &d : seite()->devices())
            out << d.ip;
        return out;
    }
    QString text(const QString &name) const
    {
        auto *label = seite()->findChild<QLabel *>(name);
        return label && label->isVisibleTo(seite()) ? label->text() : QString();
    }
    bool sichtbar(const QString &name) const
    {
        QWidget *w = seite()->findChild<QWidget *>(name);
        return w && w->isVisibleTo(seite());
    }
    QPushButton *sucheKnopf() const { return seite()->findChild<QPushButton *>("netzsuche-suche"); }

    ScreenHarness h;
    FakeNetwork netz{h.scheduler()};
    std::optional<QCoro::Task<std::optional<QString>>> wahl;
};

} // namespace

// Hosts appear in the order the search finds them, the first one taking the focus; the finished search replaces them
// by its sorted result with names and second-pass ports, and the card keeps the device the focus was on.
TEST_F(NetworkScanTest, DevicesAppearAsFoundAndThenInTheSortedOrder)
{
    oeffnen();
    EXPECT_EQ(h.focusLabel(), "netzsuche-suche");
    EXPECT_EQ(sucheKnopf()->text(), "Cancel search");
    EXPECT_TRUE(sichtbar("netzsuche-fortschritt"));
    EXPECT_EQ(text("netzsuche-laeuft"), "Search running — this takes a few seconds.");
    EXPECT_FALSE(sichtbar("netzsuche-nichts")) << "a running search without results shows an empty list";

    ASSERT_TRUE(laufeBis(h, [this] { return !seite()->devices().isEmpty(); }));
    EXPECT_EQ(ips(), QStringList{"192.168.1.77"});
    EXPECT_EQ(h.focusLabel(), "geraet-192.168.1.77") << "the first card takes the focus";
    ASSERT_TRUE(laufeBis(h, [this] { return seite()->devices().size() == 3; }));
    EXPECT_EQ(ips(), (QStringList{"192.168.1.77", "192.168.1.30", "192.168.1.5"}));
    EXPECT_GT(seite()->findChild<QProgressBar *>()->value(), 0);
    EXPECT_EQ(text("geraet-192.168.1.30-dienste"), "Web interface") << "5006 is not known yet";

    ASSERT_TRUE(laufeBis(h, [this] { return seite()->finished(); }));
    EXPECT_EQ(ips(), (QStringList{"192.168.1.30", "192.168.1.5", "192.168.1.77"}));
    EXPECT_EQ(h.focusLabel(), "geraet-192.168.1.77") << "the focus stays on its device";
    EXPECT_EQ(sucheKnopf()->text(), "Search again");
    EXPECT_FALSE(sichtbar("netzsuche-fortschritt"));
    EXPECT_FALSE(sichtbar("netzsuche-laeuft"));

    struct Karte
    {
        const char *ip, *titel, *ipZeile, *dienste, *urteil;
    };
    const Karte karten[] = {
        {"192.168.1.30", "192.168.1.30", "", "WebDAV", "Can be read directly"},
        {"192.168.1.5", "<b>Keller-NAS</b>", "192.168.1.5", "Share (SMB)",
         "Starting point — you add the folder later"},
        {"192.168.1.77", "192.168.1.77", "", "Web interface", "Starting point — you add the folder later"},
    };
    for (const Karte &k : karten) {
        const QString name = QStringLiteral("geraet-") + k.ip;
        EXPECT_EQ(text(name + "-titel"), k.titel) << k.ip;
        EXPECT_EQ(text(name + "-ip"), k.ipZeile) << k.ip;
        EXPECT_EQ(text(name + "-dienste"), k.dienste) << k.ip;
        EXPECT_EQ(text(name + "-urteil"), k.urteil) << k.ip;
    }
    EXPECT_EQ(seite()->findChild<QLabel *>("geraet-192.168.1.5-titel")->textFormat(), Qt::PlainText)
        << "a name from the network is never markup";
    h.hoverSweep();
    h.savePicture("network_scan");

    // Choosing a device closes the page with the address it proposes.
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), "geraet-192.168.1.30");
    h.press(Qt::Key_Return);
    h.waitForFrames();
    ASSERT_TRUE(wahl->isReady());
    EXPECT_EQ(QCoro::waitFor(*wahl), "https://192.168.1.30:5006/");
    EXPECT_EQ(seite(), nullptr);
}

// A cancel keeps the devices in the order found and ignores the late result; a new search starts empty and nothing
// of the old one reaches it.
TEST_F(NetworkScanTest, CancelKeepsWhatWasFoundAndAnOlderSearchNeverReachesTheNewOne)
{
    oeffnen();
    ASSERT_TRUE(laufeBis(h, [this] { return seite()->devices().size() == 2; }));
    h.press(Qt::Key_Up);
    for (int i = 0; i < 3 && h.focusLabel() != "netzsuche-suche"; ++i)
        h.press(Qt::Key_Left);
    ASSERT_EQ(h.focusLabel(), "netzsuche-suche");
    h.press(Qt::Key_Return);
    EXPECT_TRUE(seite()->finished());
    EXPECT_EQ(sucheKnopf()->text(), "Search again");
    EXPECT_FALSE(sichtbar("netzsuche-fortschritt"));
    h.advanceMs(30'000);
    EXPECT_EQ(ips(), (QStringList{"192.168.1.77", "192.168.1.30"})) << "still in the order found";

    // The next search finds only .99; the first one's hosts are out of the table by now.
    netz.prober->table = {{QStringLiteral("192.168.1.99"), {21}}};
    netz.prober->hostDelayMs[QStringLiteral("192.168.1.99")] = 100;
    h.press(Qt::Key_Return);
    EXPECT_EQ(netz.made, 2);
    EXPECT_FALSE(seite()->finished());
    EXPECT_TRUE(ips().isEmpty());
    EXPECT_EQ(sucheKnopf()->text(), "Cancel search");
    ASSERT_TRUE(laufeBis(h, [this] { return seite()->finished(); }));
    EXPECT_EQ(ips(), QStringList{"192.168.1.99"});
    EXPECT_EQ(text("geraet-192.168.1.99-dienste"), "FTP");
}

// A search without any answer shows the nothing-found panel; "search again" runs a new one, "enter address
// yourself" leaves without an address.
TEST_F(NetworkScanTest, NothingFoundShowsThePanelAndTheManualButtonLeavesWithoutAnAddress)
{
    netz.prober->table.clear();
    oeffnen();
    ASSERT_TRUE(laufeBis(h, [this] { return seite()->finished(); }));
    EXPECT_TRUE(sichtbar("netzsuche-nichts"));
    EXPECT_EQ(text("netzsuche-nichts-titel"), "No device found.");
    EXPECT_EQ(h.focusLabel(), "netzsuche-suche");
    EXPECT_EQ(sucheKnopf()->text(), "Search again");
    h.press(Qt::Key_Return);
    EXPECT_EQ(netz.made, 2);
    EXPECT_FALSE(sichtbar("netzsuche-nichts")) << "not while the new search runs";
    ASSERT_TRUE(laufeBis(h, [this] { return seite()->finished(); }));

    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "netzsuche-manuell");
    h.press(Qt::Key_Return);
    ASSERT_TRUE(wahl->isReady());
    EXPECT_EQ(QCoro::waitFor(*wahl), std::nullopt);
}

// Leaving the page while the search runs ends the search: no probe starts after it.
TEST_F(NetworkScanTest, LeavingThePageEndsTheSearch)
{
    oeffnen();
    ASSERT_TRUE(laufeBis(h, [this] { return !seite()->devices().isEmpty(); }));
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_TRUE(wahl->isReady());
    EXPECT_EQ(QCoro::waitFor(*wahl), std::nullopt);
    const qsizetype probes = netz.prober->calls.size();
    h.advanceMs(30'000);
    EXPECT_EQ(netz.prober->calls.size(), probes);
}
