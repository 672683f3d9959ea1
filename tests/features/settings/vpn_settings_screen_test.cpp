/*
 * Tests the VPN settings page and its profile dialog with a real VpnStore and VpnService, while
 * secrets and the address check go to fakes. The fixture owns store and service and installs raw
 * pointers to them globally. A test first fills the store with zugaenge() if it needs accesses,
 * then calls dienstStarten() and then oeffnen(), which waits on the service. From there it works
 * the page by remote keys or clicks and compares the rows shown with what the store holds. Two
 * tests without the fixture check how a profile file is named and read.
 */
#include "core/config/geheimfach.h"
#include "core/vpn/vpn_engine.h"
#include "core/vpn/vpn_service.h"
#include "core/vpn/vpn_store.h"
#include "features/settings/file_browser_screen.h"
#include "features/settings/settings_row.h"
#include "features/settings/vpn_profil_dialog.h"
#include "features/settings/vpn_settings_screen.h"
#include "features/settings/zeilen_liste.h"
#include "features/shared/focus_node.h"
#include "features/shared/tv_text_field.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/fake_maker_server.h"
#include "support/fake_secret_store.h"
#include "support/screen_harness.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// User name and password are the same for every access; tests tell accesses apart by id, name and
// configuration.
VpnProfile vpnZugang(const QString &id, const QString &name, const QString &ovpn)
{
    VpnProfile p;
    p.id = id;
    p.name = name;
    p.ovpn = ovpn;
    p.username = u"svc"_s;
    p.password = u"geheim"_s;
    return p;
}

// The VPN page over a plain first page, on a store in the test's folder and an address check against the fake
// maker server (or, `ohneNetz`, against a closed loopback port).
class VpnSettingsTest : public ::testing::Test
{
public:
    VpnSettingsTest() { einrichten(); }
    explicit VpnSettingsTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~VpnSettingsTest() override
    {
        // The destructor body runs before the members are destroyed, so the global pointers are
        // cleared while service and store still exist.
        VpnService::install(nullptr);
        VpnStore::install(nullptr);
    }

    void einrichten()
    {
        // The fake secret store is in place before the VPN store is loaded, and the load has
        // finished before a page can be shown.
        Geheimfach::instance().setStore(std::make_shared<FakeSecretStore>());
        EXPECT_TRUE(server.start());
        VpnStore::install(&store);
        QCoro::waitFor(store.load());
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    // Needed before oeffnen(), which reads the service. The fixture keeps ownership and install()
    // gets a bare pointer. The fake server's own CA is handed over as root so that its TLS
    // certificate can be verified.
    void dienstStarten(bool ohneNetz = false)
    {
        VpnService::Optionen optionen;
        optionen.adressServer = ohneNetz ? u"https://127.0.0.1:9"_s : server.baseUrl();
        optionen.wurzeln = QList<QSslCertificate>{server.ca()};
        dienst = std::make_unique<VpnService>(std::make_unique<VpnEngine>(), std::move(optionen));
        VpnService::install(dienst.get());
    }
    // Stores accesses id0, id1 and so on, at most three because there are three configurations:
    // one with port and protocol, one with a bare address, one without a remote line. Given
    // `fest`, it also switches to the fixed mode with that id. A failed ASSERT leaves just this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void zugaenge(int anzahl, std::optional<QString> fest = {})
    {
        const QString ovpn[] = {u"client\nremote berlin.example 1194 udp\n"_s, u"remote 198.51.100.4\n"_s,
                                u"client\ndev tun\n"_s};
        for (int i = 0; i < anzahl; ++i) {
            ASSERT_TRUE(QCoro::waitFor(store.upsert(vpnZugang(u"id%1"_s.arg(i), u"Zugang %1"_s.arg(i), ovpn[i]))));
        }
        if (fest) {
            ASSERT_TRUE(QCoro::waitFor(store.saveSettings({}, {}, VpnMode::fixed, *fest)));
        }
    }
    void oeffnen()
    {
        Navigator::instance().push([](QWidget *parent) { return new VpnSettingsScreen(parent); });
        h.waitForFrames();
        ASSERT_NE(seite(), nullptr);
        // The address check the page starts on opening ends, one way or the other.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !dienst->checking.value(); }, 10'000));
        // A second round of frames lets the page show the outcome of the address check before a
        // test reads it.
        h.waitForFrames();
    }
    VpnSettingsScreen *seite() const { return qobject_cast<VpnSettingsScreen *>(Navigator::instance().top()); }
    // Searches the whole window and not just the top page, so the dialog can still be looked up
    // while the file browser is on top. Gives null when no child has both the name and the type.
    template <typename T = QWidget> T *kind(const QString &name) const
    {
        return Navigator::instance().top()->window()->findChild<T *>(name);
    }
    QString text(const QString &name) const { return kind<QLabel>(name)->text(); }
    // A missing widget counts as not visible, so a false result does not tell hidden from absent.
    bool sichtbar(const QString &name) const
    {
        const QWidget *w = kind(name);
        return w && w->isVisibleTo(w->window());
    }
    SettingsRow *konto(int i) const { return kind<SettingsRow>(u"vpn-konto-%1"_s.arg(i)); }
    // Stops at the label or after 20 presses, so a control that cannot be reached ends in a failed
    // assertion instead of an endless loop.
    void runterBis(const QString &label)
    {
        for (int i = 0; i < 20 && h.focusLabel() != label; ++i)
            h.press(Qt::Key_Down);
        ASSERT_EQ(h.focusLabel(), label);
    }
    // Triggers the button directly, without pointer position or focus, so it also works on a row
    // scrolled out of view.
    void klick(const QString &name)
    {
        auto *knopf = kind<QAbstractButton>(name);
        ASSERT_NE(knopf, nullptr) << name.toStdString();
        knopf->click();
        h.waitForFrames();
    }
    bool dialogOffen() const { return sichtbar(u"vpn-dialog"_s); }

    // Members are destroyed in reverse order: the service ends before the store and the server,
    // and the harness goes last.
    ScreenHarness h;
    FakeMakerServer server;
    VpnStore store;
    std::unique_ptr<VpnService> dienst;
};

class VpnSettingsScreenTest : public VpnSettingsTest
{};

class VpnSettingsTvTest : public VpnSettingsTest
{
public:
    VpnSettingsTvTest() : VpnSettingsTest(ScreenHarness::kTv) {}
};

TEST(VpnProfilDatei, TheFileNameNamesTheAccessWithoutATrailingOvpnInAnyCase)
{
    // The two middle cases keep their full name: another ending is not cut, and .ovpn counts only
    // at the very end.
    const std::pair<QString, QString> faelle[] = {
        {u"/x/Berlin.OVPN"_s, u"Berlin"_s},
        {u"/x/berlin.conf"_s, u"berlin.conf"_s},
        {u"/x/de.ovpn.txt"_s, u"de.ovpn.txt"_s},
        {u"/x/nord.ovpn"_s, u"nord"_s},
    };
    for (const auto &[pfad, name] : faelle)
        EXPECT_EQ(VpnProfilDialog::nameAusDatei(pfad), name) << pfad.toStdString();
}

TEST(VpnProfilDatei, OnlyUtf8FilesUpToOneMebibyteAreRead)
{
    QTemporaryDir dir;
    // The file object is closed when the lambda returns, so the content is flushed to disk before
    // dateiLesen() opens it.
    const auto schreiben = [&dir](const QString &name, const QByteArray &inhalt) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        return f.fileName();
    };
    EXPECT_EQ(VpnProfilDialog::dateiLesen(schreiben(u"a.ovpn"_s, "remote b\xc3\xa4r 1194\n")), u"remote bär 1194\n"_s);
    // The limit is inclusive: a file of exactly kDateiMax bytes is still read whole.
    EXPECT_EQ(
        VpnProfilDialog::dateiLesen(schreiben(u"genau.ovpn"_s, QByteArray(VpnProfilDialog::kDateiMax, 'a')))->size(),
        VpnProfilDialog::kDateiMax);
    EXPECT_FALSE(VpnProfilDialog::dateiLesen(schreiben(u"gross.ovpn"_s, QByteArray(5 << 20, 'a'))));
    // The byte 0xff never occurs in UTF-8, so this content is refused although it is tiny.
    EXPECT_FALSE(VpnProfilDialog::dateiLesen(schreiben(u"bild.ovpn"_s, "\xff\xd8\xff\xe0")));
    EXPECT_FALSE(VpnProfilDialog::dateiLesen(dir.filePath(u"fehlt.ovpn"_s)));
}

// Two accesses in the fixed mode: radios instead of locks, the fixed one filled and named as the active choice,
// the address and the connect times in the subtitles; the remote walks from the switches to the accesses.
TEST_F(VpnSettingsTvTest, TheFixedModeShowsRadiosAndTheRemoteReachesEveryControl)
{
    ASSERT_NO_FATAL_FAILURE(zugaenge(2, u"id1"_s));
    dienstStarten();
    // Connect times are set by hand: 42 shows as "42 ms", and -1 as not available. The address of
    // id1 has no port in its configuration and is shown with 1194.
    dienst->measurements.set({{u"id0"_s, 42}, {u"id1"_s, -1}});
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    EXPECT_EQ(seite()->title(), "VPN");
    EXPECT_EQ(text(u"vpn-aussen"_s), "Outgoing address: 203.0.113.7");
    EXPECT_TRUE(sichtbar(u"vpn-aussen-pruefen"_s));
    EXPECT_EQ(text(u"vpn-konten-kopf"_s), "VPN accounts (2/3)");
    EXPECT_EQ(konto(0)->art(), SettingsRow::Art::radio);
    EXPECT_FALSE(konto(0)->an());
    EXPECT_EQ(konto(0)->zeile(), "berlin.example:1194 · 42 ms");
    EXPECT_TRUE(konto(1)->an());
    EXPECT_EQ(konto(1)->zeile(), "198.51.100.4:1194 · Latency n/a (UDP) · selected as active");
    EXPECT_TRUE(sichtbar(u"vpn-neu"_s));
    EXPECT_EQ(h.focusLabel(), "vpn-nutzen");

    runterBis(u"vpn-konto-0"_s);
    h.savePicture(u"vpn_settings_tv"_s);
    h.press(Qt::Key_Select);
    // The row is looked up again on each turn of the wait, so the check holds even if the page
    // replaces its rows after the choice is stored.
    ASSERT_TRUE(QTest::qWaitFor([this] { return konto(0)->an(); }, 5'000));
    h.waitForFrames();
    EXPECT_EQ(store.fixedId(), u"id0"_s);
    EXPECT_FALSE(konto(1)->an());
    // Storing the choice must not throw the remote's focus off the row; the steps to the right
    // start from it.
    EXPECT_EQ(h.focusLabel(), "vpn-konto-0");
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "vpn-konto-0-bearbeiten");
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "vpn-konto-0-loeschen");
    runterBis(u"vpn-neu"_s);
}

// By the remote the add button opens the dialog on its name field; Back closes it without storing.
TEST_F(VpnSettingsTvTest, TheRemoteOpensTheDialogOnItsNameFieldAndBackStoresNothing)
{
    ASSERT_NO_FATAL_FAILURE(zugaenge(1));
    dienstStarten();
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    runterBis(u"vpn-neu"_s);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_TRUE(dialogOffen());
    // The field's own focus stop is asked, as the remote lands on that and not necessarily on the
    // text input inside.
    EXPECT_TRUE(kind<TvTextField>(u"vpn-name"_s)->focusStop()->hasFocus());
    h.savePicture(u"vpn_edit_tv"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "vpn-laden");
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_FALSE(dialogOffen());
    EXPECT_EQ(store.lebende().size(), 1);
}

// Switches and modes save at once; the fastest mode turns the radios into locks; the third access hides the add
// button and deleting the fixed one brings it back with no radio filled.
TEST_F(VpnSettingsScreenTest, SwitchesModesAndTheThreeAccessLimit)
{
    ASSERT_NO_FATAL_FAILURE(zugaenge(3, u"id2"_s));
    dienstStarten();
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    EXPECT_EQ(text(u"vpn-konten-kopf"_s), "VPN accounts (3/3)");
    EXPECT_FALSE(sichtbar(u"vpn-neu"_s));
    EXPECT_EQ(konto(2)->zeile(), "selected as active") << "no remote line, no address";
    h.hoverSweep();
    h.savePicture(u"vpn_settings"_s);

    // One click deletes without a question in between. The header is waited for because it changes
    // only once the deletion has reached the page.
    klick(u"vpn-konto-2-loeschen"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(u"vpn-konten-kopf"_s) == u"VPN accounts (2/3)"_s; }, 5'000));
    h.waitForFrames();
    EXPECT_EQ(store.lebende().size(), 2);
    EXPECT_TRUE(sichtbar(u"vpn-neu"_s));
    EXPECT_FALSE(konto(0)->an() || konto(1)->an());
    // Deleting the fixed access clears the stored id as well; no remaining access takes its place.
    EXPECT_EQ(store.fixedId(), std::nullopt);

    // Each row must show its new state before the next is clicked. Both switches have to start
    // off, since a click on one already on would turn it off and the wait would run out.
    for (const QString &name : {u"vpn-nutzen"_s, u"vpn-auto"_s, u"vpn-modus-fastest"_s}) {
        klick(name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return kind<SettingsRow>(name)->an(); }, 5'000)) << name.toStdString();
    }
    h.waitForFrames();
    EXPECT_TRUE(store.enabled());
    EXPECT_TRUE(store.autoConnect());
    EXPECT_EQ(store.mode(), VpnMode::fastest);
    EXPECT_FALSE(kind<SettingsRow>(u"vpn-modus-fixed"_s)->an());
    EXPECT_EQ(konto(0)->art(), SettingsRow::Art::schlicht);
}

TEST_F(VpnSettingsScreenTest, WithoutNetworkTheAddressStaysUnmeasuredAndTheButtonReturns)
{
    // With nothing answering, the check ends in failure; oeffnen() waits for its end, not for
    // success, so it passes here too.
    dienstStarten(true);
    ASSERT_NO_FATAL_FAILURE(oeffnen());
    EXPECT_EQ(text(u"vpn-aussen"_s), "Outgoing address: not measured yet");
    EXPECT_TRUE(sichtbar(u"vpn-aussen-pruefen"_s));
    EXPECT_EQ(text(u"vpn-konten-kopf"_s), "VPN accounts (0/3)");
}

// The dialog: a new access from a loaded file named after it, trimmed fields and the password as typed; a blank
// configuration stores nothing; an unreadable file keeps what the dialog held.
TEST_F(VpnSettingsScreenTest, TheDialogAddsAnAccessFromALoadedFileAndABlankOneStoresNothing)
{
    const QString home = qEnvironmentVariable("HOME");
    {
        // The inner scope closes both files, which writes them out before the browser lists them
        // and the dialog reads them.
        QFile f(home + u"/Berlin.OVPN"_s);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("client\nremote berlin.example 443 tcp\n");
        QFile gross(home + u"/riesig.conf"_s);
        ASSERT_TRUE(gross.open(QIODevice::WriteOnly));
        gross.write(QByteArray(5 << 20, 'a'));
    }
    dienstStarten();
    ASSERT_NO_FATAL_FAILURE(oeffnen());

    klick(u"vpn-neu"_s);
    ASSERT_TRUE(dialogOffen());
    h.hoverSweep();
    h.savePicture(u"vpn_edit"_s);
    // Picks a file the way a user would: the browser replaces the dialog, its listing is awaited,
    // and the row whose key is the path is pressed. The file must lie in the folder the browser
    // opens with, as no folder is entered; without a matching row the wait for the dialog runs
    // out.
    const auto datei = [this](const QString &pfad) {
        klick(u"vpn-laden"_s);
        auto *browser = qobject_cast<FileBrowserScreen *>(Navigator::instance().top());
        ASSERT_NE(browser, nullptr);
        EXPECT_FALSE(dialogOffen()) << "the browser is not hidden under the dialog";
        ASSERT_TRUE(QTest::qWaitFor([browser] { return browser->offen().has_value(); }, 10'000));
        h.waitForFrames();
        auto *liste = browser->findChild<ZeilenListe *>(u"file-browser-list"_s);
        for (int i = 0; i < liste->model()->rowCount(); ++i)
            if (rowKey(liste->model()->index(i, 0)) == pfad)
                emit liste->gedrueckt(liste->model()->index(i, 0));
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialogOffen(); }, 10'000));
        h.waitForFrames();
    };
    // This pointer is used across both visits to the browser, which requires the dialog to be
    // hidden meanwhile and not rebuilt.
    auto *ovpn = kind<QPlainTextEdit>(u"vpn-ovpn"_s);
    ovpn->setPlainText(u"bleibt"_s);
    ASSERT_NO_FATAL_FAILURE(datei(home + u"/riesig.conf"_s));
    EXPECT_EQ(ovpn->toPlainText(), "bleibt");
    EXPECT_EQ(kind<TvTextField>(u"vpn-name"_s)->text(), "");
    // The refusal is said in the dialog, above its dimming, not beneath it.
    ASSERT_TRUE(sichtbar(u"vpn-datei-fehler"_s));
    EXPECT_EQ(text(u"vpn-datei-fehler"_s), "File not readable.");
    EXPECT_TRUE(kind(u"vpn-dialog"_s)->isAncestorOf(kind(u"vpn-datei-fehler"_s)));
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());
    h.savePicture(u"vpn_file_refused"_s);

    ASSERT_NO_FATAL_FAILURE(datei(home + u"/Berlin.OVPN"_s));
    EXPECT_EQ(ovpn->toPlainText(), "client\nremote berlin.example 443 tcp\n");
    EXPECT_EQ(kind<TvTextField>(u"vpn-name"_s)->text(), "Berlin");
    EXPECT_FALSE(sichtbar(u"vpn-datei-fehler"_s)) << "a file taken puts the refusal away";
    // The spaces show which fields are trimmed: the user name is stored as "svc-user" while the
    // password keeps both blanks. The configuration loses its final line break too.
    kind<TvTextField>(u"vpn-user"_s)->setText(u"  svc-user  "_s);
    kind<TvTextField>(u"vpn-passwort"_s)->setText(u" pw "_s);
    klick(u"vpn-speichern"_s);
    // konto(0) is null until the page has added the row, so its appearance marks the end of
    // saving.
    ASSERT_TRUE(QTest::qWaitFor([this] { return konto(0) != nullptr; }, 5'000));
    ASSERT_EQ(store.lebende().size(), 1);
    // A copy, so the checks below do not depend on the store's list staying unchanged.
    const VpnProfile neu = store.lebende().front();
    EXPECT_EQ(neu.name, "Berlin");
    EXPECT_EQ(neu.ovpn, "client\nremote berlin.example 443 tcp");
    EXPECT_EQ(neu.username, "svc-user");
    EXPECT_EQ(neu.password, " pw ");
    EXPECT_FALSE(neu.id.isEmpty());
    h.waitForFrames();
    EXPECT_EQ(konto(0)->text(), "Berlin");
    EXPECT_EQ(konto(0)->zeile(), "berlin.example:443");

    klick(u"vpn-konto-0-bearbeiten"_s);
    ASSERT_TRUE(dialogOffen());
    // Blanks and a line break count as an empty configuration: saving closes the dialog, yet the
    // access keeps the configuration it had.
    kind<QPlainTextEdit>(u"vpn-ovpn"_s)->setPlainText(u"   \n  "_s);
    klick(u"vpn-speichern"_s);
    EXPECT_FALSE(dialogOffen());
    EXPECT_EQ(store.lebende().front().ovpn, "client\nremote berlin.example 443 tcp");
}

} // namespace
