#include "core/config/app_settings.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/zugang_probe.h"
#include "features/pairing/pair_pages.h"
#include "features/settings/access_settings_screen.h"
#include "features/settings/adress_modus_wahl.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_ziele.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/auswahl_chip.h"
#include "features/shared/tv_text_field.h"
#include "features/support/tastatur_tippen.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/desktop_tasten.h"
#include "support/fake_player_api.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

class ZugangsPaarung final : public PairPages
{
public:
    QCoro::Task<bool> empfangen(QWidget *, bool) override
    {
        if (vorher)
            vorher();
        co_return antwort;
    }
    bool antwort = false;
    std::function<void()> vorher;
};

QByteArray kontoJson(const QByteArray &felder)
{
    return "{\"user_info\":{\"auth\":1" + felder + "}}";
}

// The access settings over a plain first page, on the test root's settings file; the provider is a loopback API.
class AccessSettingsTest : public ::testing::Test
{
public:
    AccessSettingsTest() { einrichten(); }
    explicit AccessSettingsTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    explicit AccessSettingsTest(QSize fenster) : h(fenster) { einrichten(); }
    ~AccessSettingsTest() override
    {
        h.waitForFrames();
        Messenger::instance().schliessen();
        PairPages::install(nullptr);
        AppSettings &e = AppSettings::instance();
        e.sourceKind = m_vorher.sourceKind;
        e.xtreamHost = m_vorher.xtreamHost;
        e.xtreamHosts = m_vorher.xtreamHosts;
        e.xtreamModi = m_vorher.xtreamModi;
        e.xtreamAnzeige = m_vorher.xtreamAnzeige;
        e.xtreamUsername = m_vorher.xtreamUsername;
        e.xtreamPassword = m_vorher.xtreamPassword;
        e.playlists = m_vorher.playlists;
        e.activePlaylistId = m_vorher.activePlaylistId;
        e.anzeigeName = m_vorher.anzeigeName;
        e.anzeigeLogoUrl = m_vorher.anzeigeLogoUrl;
    }

    void einrichten()
    {
        const bool tv = AppSettings::instance().tvMode;
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings &e = AppSettings::instance();
        e.tvMode = tv;
        m_vorher = {e.sourceKind,       e.xtreamHost,     e.xtreamHosts,    e.xtreamModi,
                    e.xtreamAnzeige,    e.xtreamUsername, e.xtreamPassword, e.playlists,
                    e.activePlaylistId, e.anzeigeName,    e.anzeigeLogoUrl};
        e.sourceKind = SourceKind::xtream;
        e.xtreamHost.clear();
        e.xtreamHosts.clear();
        e.xtreamModi.clear();
        e.xtreamAnzeige.clear();
        e.xtreamUsername = QString();
        e.xtreamPassword = QString();
        e.playlists.clear();
        e.activePlaylistId.clear();
        e.anzeigeName.clear();
        e.anzeigeLogoUrl.clear();
        PairPages::install(&paarung);
        EXPECT_TRUE(api.start());
        api.answer(QString(), kontoJson(",\"status\":\"Active\""));
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    /// A stored line on the loopback provider with the given extra addresses.
    void gespeicherteLinie(QStringList extra = {}, QStringList anzeige = {}, bool versiegelt = false)
    {
        QStringList hosts{api.baseUrl()};
        hosts += extra;
        AccessOptions optionen;
        optionen.hidden = versiegelt;
        optionen.hosts = hosts;
        optionen.anzeige = anzeige;
        QCoro::waitFor(AppSettings::instance().saveAccess(api.baseUrl(), u"pw"_s, u"anna"_s, std::move(optionen)));
    }
    void oeffnen()
    {
        Navigator::instance().push(settingsZielRoute(SettingsZiel::zugangsdaten, u"Access"_s));
        h.waitForFrames();
        ASSERT_NE(seite(), nullptr);
    }
    AccessSettingsScreen *seite() { return qobject_cast<AccessSettingsScreen *>(Navigator::instance().top()); }
    /// The New playlist dialog, opened by a click on its button; null when it does not show.
    AntwortDialog *neuePlaylist()
    {
        h.click(teil<QPushButton>(u"playlist-neu"_s));
        AntwortDialog *dialog = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    dialog = h.window()->findChild<AntwortDialog *>(u"playlist-neu-dialog"_s);
                    return dialog && dialog->isVisible();
                },
                10'000))
            return nullptr;
        h.waitForFrames();
        return dialog;
    }
    template <class T = QWidget> T *teil(const QString &name)
    {
        for (T *w : Navigator::instance().top()->findChildren<T *>(name)) {
            if (w->isVisible())
                return w;
        }
        return nullptr;
    }
    QLineEdit *editor(const QString &stop) { return teil(stop)->parentWidget()->findChild<QLineEdit *>(); }
    void setzen(const QString &stop, const QString &text) { editor(stop)->setText(text); }
    QString fehler(const QString &name)
    {
        QLabel *l = teil<QLabel>(name);
        return l ? l->text() : QString();
    }
    void speichern()
    {
        teil<QPushButton>(u"zugang-speichern"_s)->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !seite() || !seite()->speichert(); }, 15'000));
        h.waitForFrames();
    }
    /// Every text the page shows.
    QString allesSichtbar()
    {
        QStringList alles;
        for (SettingsRow *r : Navigator::instance().top()->findChildren<SettingsRow *>())
            alles << r->text() << r->zeile();
        for (QLabel *l : Navigator::instance().top()->findChildren<QLabel *>()) {
            if (l->isVisible())
                alles << l->text();
        }
        for (QLineEdit *f : Navigator::instance().top()->findChildren<QLineEdit *>())
            alles << f->text();
        return alles.join(u'\n');
    }
    QString meldung()
    {
        const QString text = Messenger::instance().sichtbarerText();
        Messenger::instance().schliessen();
        return text;
    }
    QList<AdressModus> modi()
    {
        QList<AdressModus> m;
        for (int i = 0; i < 3; ++i) {
            auto *wahl = teil<AdressModusWahl>(u"zugang-modus-%1"_s.arg(i));
            m << (wahl ? wahl->modus() : AdressModus::automatisch);
        }
        return m;
    }
    void waehle(int slot, const char *modus)
    {
        teil<AuswahlChip>(u"zugang-modus-%1-%2"_s.arg(slot).arg(QString::fromLatin1(modus)))->click();
        h.waitForFrames();
    }

    ScreenHarness h;
    FakePlayerApi api;
    ZugangsPaarung paarung;

private:
    struct
    {
        SourceKind sourceKind;
        QString xtreamHost;
        QStringList xtreamHosts, xtreamModi, xtreamAnzeige;
        SealedValue xtreamUsername, xtreamPassword;
        QList<PlaylistEintrag> playlists;
        QString activePlaylistId, anzeigeName, anzeigeLogoUrl;
    } m_vorher;
};

class AccessSettingsScreenTest : public AccessSettingsTest
{};

class AccessSettingsPointerTest : public AccessSettingsTest
{
public:
    AccessSettingsPointerTest() : AccessSettingsTest(QSize(1280, 800)) {}
};

// The mode chips under the main address lie in the lower half of a 1280 × 800 window: each click chooses its mode at
// once, the chosen one included, and the page stays where the hand found it.
TEST_F(AccessSettingsPointerTest, EachClickOnAModeChipChoosesItAndThePageStays)
{
    gespeicherteLinie();
    oeffnen();
    // The account card comes from the provider and moves what lies below it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return teil(u"konto-karte"_s) != nullptr; }, 10'000));
    h.waitForFrames();
    QWidget *erster = teil(u"zugang-modus-0-auto"_s);
    QScrollArea *flaeche = nullptr;
    for (QWidget *w = erster; w && !flaeche; w = w->parentWidget())
        flaeche = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(flaeche, nullptr);
    const int mitte = erster->mapTo(flaeche->viewport(), erster->rect().center()).y();
    ASSERT_GT(mitte, flaeche->viewport()->height() / 2);
    ASSERT_LT(mitte, flaeche->viewport()->height());
    const int stand = flaeche->verticalScrollBar()->value();

    const struct
    {
        const char *chip;
        AdressModus modus;
    } klicks[] = {{"auto", AdressModus::automatisch},
                  {"aus", AdressModus::aus},
                  {"an", AdressModus::an},
                  {"auto", AdressModus::automatisch}};
    for (const auto &k : klicks) {
        h.click(teil(u"zugang-modus-0-%1"_s.arg(QLatin1String(k.chip))));
        EXPECT_EQ(modi().at(0), k.modus) << k.chip;
        EXPECT_EQ(flaeche->verticalScrollBar()->value(), stand) << k.chip;
    }
    h.savePicture(u"access_settings_chip_clicks"_s);
}

// A main address without scheme is stored with "http://" and warns of nothing; two empty extra fields leave the
// main address alone; the probe got the trimmed user name that is stored.
TEST_F(AccessSettingsScreenTest, AMainAddressWithoutSchemeIsStoredAloneWithHttp)
{
    oeffnen();
    const QString ohneSchema = api.baseUrl().mid(7);
    setzen(u"zugang-host-0"_s, ohneSchema);
    setzen(u"zugang-user"_s, u" anna "_s);
    setzen(u"zugang-passwort"_s, u"p+w"_s);
    EXPECT_EQ(teil(u"zugang-http-warnung-0"_s), nullptr);
    speichern();

    const AppSettings &e = AppSettings::instance();
    EXPECT_EQ(e.xtreamHost, api.baseUrl());
    EXPECT_EQ(e.xtreamHosts, QStringList{api.baseUrl()});
    EXPECT_EQ(e.xtreamUsername.text(), "anna");
    EXPECT_EQ(e.xtreamPassword.text(), "p+w");
    ASSERT_FALSE(api.queries().isEmpty());
    EXPECT_EQ(api.queries().first().queryItemValue(u"username"_s, QUrl::FullyDecoded), "anna");
    EXPECT_EQ(api.queries().first().queryItemValue(u"password"_s, QUrl::FullyDecoded), "p+w");
    EXPECT_EQ(meldung(), "Saved — sections are reloading.");
    EXPECT_EQ(editor(u"zugang-user"_s)->text(), " anna ") << "the page stays open with the typed values";
    EXPECT_TRUE(QTest::qWaitFor([this] { return teil(u"konto-karte"_s) != nullptr; }, 10'000));
}

// An address typed only into the third field becomes the second stored one and keeps the third slot's mode.
TEST_F(AccessSettingsScreenTest, AnAddressOnlyInTheThirdFieldBecomesTheSecond)
{
    oeffnen();
    setzen(u"zugang-host-0"_s, api.baseUrl());
    setzen(u"zugang-host-2"_s, u"https://drei.example"_s);
    setzen(u"zugang-user"_s, u"anna"_s);
    setzen(u"zugang-passwort"_s, u"pw"_s);
    waehle(2, "an");
    EXPECT_EQ(modi(), (QList{AdressModus::aus, AdressModus::aus, AdressModus::an}));
    speichern();
    const AppSettings &e = AppSettings::instance();
    EXPECT_EQ(e.xtreamHosts, (QStringList{api.baseUrl(), u"https://drei.example"_s}));
    EXPECT_EQ(e.xtreamModi, (QStringList{u"aus"_s, u"an"_s}));
}

// Each rule of the form shows its message under its field, and nothing reaches the network.
TEST_F(AccessSettingsScreenTest, TheFormCheckStopsBeforeTheNetwork)
{
    oeffnen();
    setzen(u"zugang-host-1"_s, u"ftp://zwei.example"_s);
    setzen(u"zugang-host-2"_s, u"http://"_s);
    speichern();
    EXPECT_EQ(fehler(u"zugang-host-0-fehler"_s), "Server URL missing");
    EXPECT_EQ(fehler(u"zugang-host-1-fehler"_s), "This address cannot be read");
    EXPECT_EQ(fehler(u"zugang-host-2-fehler"_s), "This address cannot be read");
    EXPECT_EQ(fehler(u"zugang-user-fehler"_s), "Username missing");
    EXPECT_EQ(fehler(u"zugang-passwort-fehler"_s), "Password missing");

    setzen(u"zugang-host-0"_s, api.baseUrl());
    setzen(u"zugang-user"_s, u"anna"_s);
    setzen(u"zugang-passwort"_s, u"pw"_s);
    speichern();
    EXPECT_EQ(fehler(u"zugang-host-0-fehler"_s), QString());
    EXPECT_EQ(fehler(u"zugang-host-1-fehler"_s), "This address cannot be read") << "an optional field still counts";
    EXPECT_TRUE(api.queries().isEmpty());
    EXPECT_TRUE(AppSettings::instance().xtreamHost.isEmpty());
}

// A refused or unanswered probe says why for 6 s, keeps every field as typed and stores nothing.
TEST_F(AccessSettingsScreenTest, AFailedProbeKeepsTheFieldsAndStoresNothing)
{
    oeffnen();
    const struct
    {
        const char *fall;
        std::function<QString()> adresse;
        const char *meldung;
    } faelle[] = {
        {"refused", [this] { return api.baseUrl(); }, "The server does not know this user or password"},
        {"unreachable", [] { return u"http://127.0.0.1:1"_s; }, "Server not reachable – check the address and port"},
    };
    api.answer(QString(), QByteArray("{\"user_info\":{\"auth\":0}}"));
    for (const auto &f : faelle) {
        setzen(u"zugang-host-0"_s, f.adresse());
        setzen(u"zugang-user"_s, u"anna"_s);
        setzen(u"zugang-passwort"_s, u"falsch"_s);
        speichern();
        EXPECT_EQ(meldung(), QString::fromUtf8(f.meldung)) << f.fall;
        EXPECT_EQ(editor(u"zugang-passwort"_s)->text(), "falsch") << f.fall;
        EXPECT_EQ(editor(u"zugang-host-0"_s)->text(), f.adresse()) << f.fall;
        EXPECT_TRUE(teil<QPushButton>(u"zugang-speichern"_s)->isEnabled()) << f.fall;
        EXPECT_TRUE(AppSettings::instance().xtreamHost.isEmpty()) << f.fall;
    }
}

// The page closed while the probe runs stores nothing.
TEST_F(AccessSettingsScreenTest, ThePageClosedDuringTheProbeStoresNothing)
{
    api.answer(QString(), QList{HttpTestServer::Reply{200, kontoJson({}), {}, 400}});
    oeffnen();
    setzen(u"zugang-host-0"_s, api.baseUrl());
    setzen(u"zugang-user"_s, u"anna"_s);
    setzen(u"zugang-passwort"_s, u"pw"_s);
    teil<QPushButton>(u"zugang-speichern"_s)->click();
    EXPECT_FALSE(teil<QPushButton>(u"zugang-speichern"_s)->isEnabled());
    Navigator::instance().pop();
    // A second probe sent after the page's, answered as late: once it is back, the page's probe is back too.
    EXPECT_EQ(QCoro::waitFor(ZugangProbe::pruefe(api.baseUrl(), u"pw"_s, u"anna"_s)), ZugangBefund::gut);
    EXPECT_EQ(api.queries().size(), 2);
    EXPECT_TRUE(AppSettings::instance().xtreamHost.isEmpty());
}

// "Only this one" turns the other slots off, "Automatic" turns all on, "Off" changes only its slot; in the form
// nothing is stored before Save.
TEST_F(AccessSettingsScreenTest, TheModeChoiceFollowsItsRules)
{
    gespeicherteLinie();
    const QStringList gespeichert = AppSettings::instance().xtreamModi;
    oeffnen();
    EXPECT_EQ(modi(), (QList{AdressModus::automatisch, AdressModus::automatisch, AdressModus::automatisch}));
    waehle(1, "an");
    EXPECT_EQ(modi(), (QList{AdressModus::aus, AdressModus::an, AdressModus::aus}));
    EXPECT_EQ(teil<QLabel>(u"zugang-modus-1-text"_s)->text(), "Only this address is used. The other two go to Off.");
    waehle(0, "auto");
    EXPECT_EQ(modi(), (QList{AdressModus::automatisch, AdressModus::automatisch, AdressModus::automatisch}));
    waehle(2, "aus");
    EXPECT_EQ(modi(), (QList{AdressModus::automatisch, AdressModus::automatisch, AdressModus::aus}));
    EXPECT_EQ(AppSettings::instance().xtreamModi, gespeichert);
}

// A sealed line has no field and no Save; its fixed boxes show no address, a hidden one no box, and with two
// addresses the mode choice is stored at once.
TEST_F(AccessSettingsScreenTest, ASealedLineShowsFixedBoxesAndStoresItsModesAtOnce)
{
    gespeicherteLinie({u"http://zwei.example"_s, u"http://drei.example"_s}, {u"adresse"_s, u"name:Reserve"_s, u"aus"_s},
                      true);
    oeffnen();
    EXPECT_NE(teil(u"zugang-versiegelt"_s), nullptr);
    for (const char *weg : {"zugang-host-0", "zugang-user", "zugang-passwort", "zugang-speichern", "zugang-fest-2",
                            "zugang-fest-adresse-0", "zugang-fest-adresse-1"})
        EXPECT_EQ(teil(QString::fromLatin1(weg)), nullptr) << weg;
    EXPECT_EQ(teil<QLabel>(u"zugang-fest-titel-0"_s)->text(), "Main URL");
    EXPECT_EQ(teil<QLabel>(u"zugang-fest-titel-1"_s)->text(), "Reserve");
    waehle(1, "an");
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
            return AppSettings::instance().xtreamModi == QStringList{u"aus"_s, u"an"_s, u"aus"_s};
        },
        10'000));
}

// A name display shows its name in place of the address on an unsealed line too, and one address alone gives no
// mode choice.
TEST_F(AccessSettingsScreenTest, ANamedAddressIsFixedAndOneAddressHasNoChoice)
{
    gespeicherteLinie({}, {u"name:Mein Anbieter"_s});
    oeffnen();
    EXPECT_EQ(teil(u"zugang-host-0"_s), nullptr);
    EXPECT_EQ(teil<QLabel>(u"zugang-fest-titel-0"_s)->text(), "Mein Anbieter");
    EXPECT_EQ(teil(u"zugang-fest-adresse-0"_s), nullptr);
    EXPECT_EQ(teil(u"zugang-modus-0"_s), nullptr);
    EXPECT_NE(teil(u"zugang-host-1"_s), nullptr);
    EXPECT_EQ(editor(u"zugang-user"_s)->text(), "anna");
}

// The account card shows the provider's answer: the end in red once past, else with the days left; status,
// trial and connections; nothing for an answer without expiry and status.
TEST_F(AccessSettingsScreenTest, TheAccountCardShowsTheProvidersAnswer)
{
    const qint64 jetzt = QDateTime::currentSecsSinceEpoch();
    const auto datum = [](qint64 s) { return QDateTime::fromSecsSinceEpoch(s).toString(u"dd.MM.yyyy"_s); };
    const struct
    {
        const char *fall;
        QByteArray felder;
        QString ablauf, status, verbindungen;
    } faelle[] = {
        {"36 h ahead",
         ",\"exp_date\":\"" + QByteArray::number(jetzt + 36 * 3600) + "\",\"status\":\"Active\"",
         u"Runs until "_s + datum(jetzt + 36 * 3600) + u"  (1 days left)"_s,
         u"Status: Active"_s,
         {}},
        {"expired",
         ",\"exp_date\":\"" + QByteArray::number(jetzt - 3600) + "\"",
         u"Expired on "_s + datum(jetzt - 3600),
         {},
         {}},
        {"trial",
         ",\"status\":\"Active\",\"is_trial\":\"1\",\"max_connections\":\"2\"",
         {},
         u"Status: Active (Trial)"_s,
         u"Connections: 0 / 2"_s},
    };
    gespeicherteLinie();
    for (const auto &f : faelle) {
        api.answer(QString(), kontoJson(f.felder));
        oeffnen();
        ASSERT_TRUE(QTest::qWaitFor([this] { return teil(u"konto-karte"_s) != nullptr; }, 10'000)) << f.fall;
        const auto text = [this](const QString &name) {
            QLabel *l = teil<QLabel>(name);
            return l ? l->text() : QString();
        };
        EXPECT_EQ(text(u"konto-ablauf"_s), f.ablauf) << f.fall;
        EXPECT_EQ(text(u"konto-status"_s), f.status) << f.fall;
        EXPECT_EQ(text(u"konto-verbindungen"_s), f.verbindungen) << f.fall;
        Navigator::instance().pop();
        h.waitForFrames();
    }
    api.answer(QString(), kontoJson({}));
    oeffnen();
    ASSERT_TRUE(QTest::qWaitFor([this] { return teil(u"konto-laedt"_s) == nullptr; }, 10'000));
    EXPECT_EQ(teil(u"konto"_s), nullptr);
}

// A pairing that received data refills the fields from the new active line; the display card saves both values.
TEST_F(AccessSettingsScreenTest, AReceivedPairingRefillsTheFormAndTheDisplayCardSaves)
{
    oeffnen();
    setzen(u"zugang-user"_s, u"getippt"_s);
    paarung.antwort = true;
    paarung.vorher = [this] { gespeicherteLinie({u"http://zwei.example"_s}); };
    teil<QPushButton>(u"zugang-pair-empfangen"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor(u"zugang-user"_s)->text() == u"anna"_s; }, 10'000));
    EXPECT_EQ(editor(u"zugang-host-0"_s)->text(), api.baseUrl());
    EXPECT_EQ(editor(u"zugang-host-1"_s)->text(), "http://zwei.example");
    EXPECT_EQ(editor(u"zugang-passwort"_s)->text(), "pw");
    ASSERT_NE(teil<SettingsRow>(u"playlist-0"_s), nullptr) << "the card lists the received line";
    EXPECT_EQ(teil<SettingsRow>(u"playlist-0"_s)->zeile(), api.baseUrl());
    EXPECT_TRUE(teil<SettingsRow>(u"playlist-0"_s)->an());

    setzen(u"zugang-anzeige-name"_s, u" Wohnzimmer "_s);
    setzen(u"zugang-anzeige-logo"_s, u"https://logo.example/l.png"_s);
    teil<QPushButton>(u"zugang-anzeige-speichern"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 10'000));
    EXPECT_EQ(AppSettings::instance().anzeigeName, "Wohnzimmer");
    EXPECT_EQ(AppSettings::instance().anzeigeLogoUrl, "https://logo.example/l.png");
    h.hoverSweep();
    h.savePicture(u"access_settings"_s);
}

// The playlists card names each line by its kind; a line without a name reads "List", a sealed one never shows an
// address.
TEST_F(AccessSettingsScreenTest, ThePlaylistsCardNamesEachLineByItsKind)
{
    const struct
    {
        const char *fall;
        std::initializer_list<std::pair<const char *, const char *>> felder;
        const char *titel, *untertitel;
    } faelle[] = {
        {"portal",
         {{"kind", "stalker"}, {"name", "Box"}, {"host", "http://portal.example"}},
         "Box",
         "Portal · http://portal.example"},
        {"broadcaster", {{"kind", "ard"}, {"name", "ARD Mediathek"}}, "ARD Mediathek", "ARD Mediathek"},
        {"m3u",
         {{"kind", "m3u"}, {"url", "http://liste.example/get.php?username=anna&password=geheim99&type=m3u"}},
         "List",
         "M3U · http://liste.example/get.php?username=***&password=***&type=m3u"},
        {"sealed",
         {{"host", "http://geheim.example"}, {"user", "kunde"}, {"hidden", "1"}},
         "List",
         "Versiegelt · kunde"},
        {"named display",
         {{"host", "http://a.example"}, {"user", "u"}, {"hostshow", "name:Mein Anbieter"}},
         "List",
         "Mein Anbieter"},
        {"hidden display", {{"host", "http://a.example"}, {"user", "u"}, {"hostshow", "aus"}}, "List", "u"},
        {"plain", {{"kind", "quatsch"}, {"host", "http://a.example"}, {"user", "u"}}, "List", "http://a.example"},
    };
    AppSettings &e = AppSettings::instance();
    for (const auto &f : faelle) {
        PlaylistEintrag eintrag;
        eintrag.insert(u"id"_s, SealedValue(QString::fromLatin1(f.fall)));
        for (const auto &[key, value] : f.felder)
            eintrag.insert(QString::fromLatin1(key), SealedValue(QString::fromUtf8(value)));
        e.playlists.append(eintrag);
    }
    e.activePlaylistId = u"m3u"_s;
    oeffnen();
    for (int i = 0; i < int(std::size(faelle)); ++i) {
        const SettingsRow *zeile = teil<SettingsRow>(u"playlist-%1"_s.arg(i));
        ASSERT_NE(zeile, nullptr) << faelle[i].fall;
        EXPECT_EQ(zeile->text(), QString::fromUtf8(faelle[i].titel)) << faelle[i].fall;
        EXPECT_EQ(zeile->zeile(), QString::fromUtf8(faelle[i].untertitel)) << faelle[i].fall;
        EXPECT_EQ(zeile->an(), i == 2) << faelle[i].fall;
    }
    EXPECT_FALSE(allesSichtbar().contains(u"geheim.example"_s));
    EXPECT_FALSE(allesSichtbar().contains(u"geheim99"_s));
    h.hoverSweep();
    h.savePicture(u"playlists_card"_s);
}

// A tap on another line switches to it and the form shows that line; deleting one of two lines does not ask, and
// the other becomes active with its data in the form.
TEST_F(AccessSettingsScreenTest, SwitchingAndDeletingALineRefillsTheForm)
{
    gespeicherteLinie();
    QCoro::waitFor(AppSettings::instance().addSourcePlaylist(u"http://zwei.example"_s, SourceKind::xtream, u"Zwei"_s,
                                                             u"pw2"_s, {}, u"ben"_s));
    QCoro::waitFor(AppSettings::instance().switchPlaylist(AppSettings::instance().playlists[0].value(u"id"_s)));
    oeffnen();
    EXPECT_EQ(editor(u"zugang-user"_s)->text(), "anna");
    teil<SettingsRow>(u"playlist-1"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor(u"zugang-user"_s)->text() == u"ben"_s; }, 10'000));
    EXPECT_EQ(editor(u"zugang-host-0"_s)->text(), "http://zwei.example");
    EXPECT_EQ(editor(u"zugang-passwort"_s)->text(), "pw2");
    EXPECT_TRUE(teil<SettingsRow>(u"playlist-1"_s)->an());

    teil<QPushButton>(u"playlist-loeschen-1"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().playlists.size() == 1; }, 10'000));
    EXPECT_EQ(h.window()->findChild<AntwortDialog *>(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return editor(u"zugang-user"_s)->text() == u"anna"_s; }, 10'000));
    EXPECT_EQ(editor(u"zugang-host-0"_s)->text(), api.baseUrl());
    EXPECT_EQ(teil(u"playlist-1"_s), nullptr);
}

// On an M3U line the Xtream form saves a line of its own: the list keeps its address, the new line is the active
// one, and the card shows both at once.
TEST_F(AccessSettingsScreenTest, AnXtreamSaveOnAnM3uLineAddsALineAndTheCardFollows)
{
    QCoro::waitFor(AppSettings::instance().saveM3u(u"http://liste.example/l.m3u"_s));
    oeffnen();
    EXPECT_EQ(teil<SettingsRow>(u"playlist-0"_s)->zeile(), "M3U · http://liste.example/l.m3u");
    setzen(u"zugang-host-0"_s, api.baseUrl());
    setzen(u"zugang-user"_s, u"anna"_s);
    setzen(u"zugang-passwort"_s, u"pw"_s);
    speichern();
    const AppSettings &e = AppSettings::instance();
    ASSERT_EQ(e.playlists.size(), 2);
    EXPECT_EQ(e.playlists[0].value(u"kind"_s), "m3u");
    EXPECT_EQ(e.playlists[0].value(u"url"_s), "http://liste.example/l.m3u");
    EXPECT_EQ(e.activePlaylistId, e.playlists[1].value(u"id"_s));
    EXPECT_EQ(e.sourceKind, SourceKind::xtream);
    EXPECT_EQ(e.xtreamUsername.text(), "anna");
    EXPECT_EQ(teil<SettingsRow>(u"playlist-0"_s)->zeile(), "M3U · http://liste.example/l.m3u");
    EXPECT_FALSE(teil<SettingsRow>(u"playlist-0"_s)->an());
    ASSERT_NE(teil<SettingsRow>(u"playlist-1"_s), nullptr);
    EXPECT_EQ(teil<SettingsRow>(u"playlist-1"_s)->zeile(), api.baseUrl());
    EXPECT_TRUE(teil<SettingsRow>(u"playlist-1"_s)->an());
    h.savePicture(u"playlists_card_after_save"_s);
}

// The last line goes only after a question; Cancel and Back keep it, Delete hands over to the setup.
TEST_F(AccessSettingsScreenTest, DeletingTheLastLineAsksFirst)
{
    gespeicherteLinie();
    oeffnen();
    const auto frage = [this] { return h.window()->findChild<AntwortDialog *>(u"playlist-letzte-loeschen"_s); };
    teil<QPushButton>(u"playlist-loeschen-0"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frage() && frage()->isVisible(); }, 10'000));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "playlist-letzte-abbrechen") << "a doubled OK only cancels";
    h.hoverSweep();
    h.savePicture(u"playlist_delete_last"_s);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frage(); }, 10'000));
    EXPECT_EQ(AppSettings::instance().playlists.size(), 1);

    teil<QPushButton>(u"playlist-loeschen-0"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frage() && frage()->isVisible(); }, 10'000));
    h.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frage(); }, 10'000));
    EXPECT_EQ(AppSettings::instance().playlists.size(), 1);

    teil<QPushButton>(u"playlist-loeschen-0"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frage() && frage()->isVisible(); }, 10'000));
    frage()->findChild<QPushButton *>(u"playlist-letzte-ja"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().playlists.isEmpty(); }, 10'000));
    // As the question said: the setup takes over, as the only screen.
    ASSERT_TRUE(QTest::qWaitFor([] { return Navigator::instance().top()->objectName() == u"SetupScreen"_s; }, 10'000));
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_TRUE(AppSettings::instance().xtreamHost.isEmpty());
    EXPECT_TRUE(AppSettings::instance().xtreamPassword.isEmpty());
}

// Rename opens on the present name; Save stores the new one, a blank name is refused with a notice and the old
// name stays.
TEST_F(AccessSettingsScreenTest, RenamingALineStoresTheNameAndRefusesABlankOne)
{
    gespeicherteLinie();
    oeffnen();
    const auto dialog = [this] { return h.window()->findChild<AntwortDialog *>(u"playlist-umbenennen"_s); };
    const auto umbenennen = [&](const QString &text) {
        teil<QPushButton>(u"playlist-umbenennen-0"_s)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 10'000));
        h.waitForFrames();
        auto *feld = dialog()->findChild<QLineEdit *>();
        EXPECT_EQ(feld->selectedText(), feld->text());
        feld->setText(text);
        dialog()->findChild<QPushButton *>(u"playlist-umbenennen-speichern"_s)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog(); }, 10'000));
    };
    const QString vorher = teil<SettingsRow>(u"playlist-0"_s)->text();
    umbenennen(u"Wohnzimmer"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return teil<SettingsRow>(u"playlist-0"_s)->text() == u"Wohnzimmer"_s; }, 10'000));
    EXPECT_EQ(AppSettings::instance().playlists[0].value(u"name"_s), "Wohnzimmer");
    EXPECT_NE(vorher, "Wohnzimmer");
    umbenennen(u"  "_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 10'000));
    EXPECT_EQ(meldung(), "The name must not be empty.");
    EXPECT_EQ(AppSettings::instance().playlists[0].value(u"name"_s), "Wohnzimmer");
}

// A portal added with a MAC in small letters is stored in capitals; M3U text typed before the kind changed goes with
// the line; an unreadable address keeps the dialog and its fields and stores nothing, and its error goes with the next
// edit.
TEST_F(AccessSettingsScreenTest, AddingALineStoresEveryTypedField)
{
    oeffnen();
    const auto dialog = [this] { return h.window()->findChild<AntwortDialog *>(u"playlist-neu-dialog"_s); };
    const auto feld = [&](const QString &stop) -> QLineEdit * {
        for (TvTextField *f : dialog()->findChildren<TvTextField *>()) {
            if (f->focusStop()->objectName() == stop)
                return f->editor();
        }
        return nullptr;
    };
    const auto oeffnenDialog = [&] {
        teil<QPushButton>(u"playlist-neu"_s)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 10'000));
        h.waitForFrames();
    };
    const auto hinzu = [&] { dialog()->findChild<QPushButton *>(u"playlist-neu-hinzufuegen"_s)->click(); };

    oeffnenDialog();
    dialog()->findChild<AuswahlChip *>(u"playlist-neu-stalker"_s)->click();
    feld(u"playlist-neu-server"_s)->setText(u"ftp://portal"_s);
    feld(u"playlist-neu-user"_s)->setText(u"00:1a:79:12:34:56"_s);
    hinzu();
    h.waitForFrames();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild<QLabel *>(u"playlist-neu-server-fehler"_s)->text(), "This address cannot be read");
    EXPECT_EQ(feld(u"playlist-neu-user"_s)->text(), "00:1a:79:12:34:56");
    EXPECT_TRUE(AppSettings::instance().playlists.isEmpty());
    h.hoverSweep();
    h.savePicture(u"playlist_add"_s);
    // Typing in the address takes the error away before Add is pressed again.
    feld(u"playlist-neu-server"_s)->selectAll();
    QTest::keyClicks(feld(u"playlist-neu-server"_s), u"http://portal.example"_s);
    EXPECT_FALSE(dialog()->findChild<QLabel *>(u"playlist-neu-server-fehler"_s)->isVisible());
    hinzu();
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().playlists.size() == 1; }, 10'000));
    EXPECT_EQ(AppSettings::instance().playlists[0].value(u"user"_s), "00:1A:79:12:34:56");
    EXPECT_EQ(AppSettings::instance().playlists[0].value(u"kind"_s), "stalker");

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog(); }, 10'000));
    oeffnenDialog();
    dialog()->findChild<AuswahlChip *>(u"playlist-neu-m3u"_s)->click();
    feld(u"playlist-neu-m3u"_s)->setText(u"http://liste.example/l.m3u"_s);
    dialog()->findChild<AuswahlChip *>(u"playlist-neu-xtream"_s)->click();
    feld(u"playlist-neu-server"_s)->setText(api.baseUrl());
    hinzu();
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().playlists.size() == 2; }, 10'000));
    EXPECT_EQ(AppSettings::instance().playlists[1].value(u"url"_s), "http://liste.example/l.m3u");
    EXPECT_TRUE(api.queries().size() <= 1) << "an added line is not probed";
}

// The kind chips stay under the hand while the dialog changes its fields: a quick second click where "MAC" stood
// before M3U shrank the dialog still lands on "MAC". The dialog keeps its top edge and grows and shrinks downwards.
TEST_F(AccessSettingsScreenTest, TheNewPlaylistDialogKeepsItsChipsUnderThePointerWhenTheKindChanges)
{
    oeffnen();
    AntwortDialog *dialog = neuePlaylist();
    ASSERT_NE(dialog, nullptr);
    const auto chip = [&](const char *kind) { return dialog->findChild<AuswahlChip *>(u"playlist-neu-"_s + kind); };
    const QRect xtream = dialog->tafel()->geometry();
    const QPoint mac = chip("stalker")->mapTo(h.window(), chip("stalker")->rect().center());

    h.click(chip("m3u"));
    ASSERT_TRUE(chip("m3u")->gewaehlt());
    EXPECT_EQ(dialog->tafel()->geometry().top(), xtream.top());
    EXPECT_LT(dialog->tafel()->geometry().height(), xtream.height()) << "M3U asks for fewer fields";
    h.savePicture(u"playlist_add_m3u"_s);
    h.click(h.window(), mac);
    EXPECT_TRUE(chip("stalker")->gewaehlt()) << "the second click lands on MAC";
    EXPECT_EQ(dialog->tafel()->geometry().top(), xtream.top());
    h.savePicture(u"playlist_add_mac"_s);
    h.press(Qt::Key_Escape);
}

// With a keyboard the New-playlist dialog is a desktop form: Tab goes from field to field in reading order, each
// edits with the desktop's keys, and Return in a field adds the line as the dialog's main button does.
TEST_F(AccessSettingsScreenTest, TheNewPlaylistDialogEditsWithTheDesktopKeysAndReturnAdds)
{
    oeffnen();
    AntwortDialog *dialog = neuePlaylist();
    ASSERT_NE(dialog, nullptr);
    const auto feld = [&](const QString &stop) -> TvTextField * {
        for (TvTextField *f : dialog->findChildren<TvTextField *>())
            if (f->focusStop()->objectName() == stop)
                return f;
        return nullptr;
    };
    const QStringList felder{u"playlist-neu-name"_s, u"playlist-neu-server"_s, u"playlist-neu-user"_s,
                             u"playlist-neu-passwort"_s};
    ASSERT_TRUE(tabBis(h, feld(felder[0])->focusStop()));
    for (const QString &name : felder) {
        EXPECT_TRUE(feld(name)->isFocused())
            << name.toStdString() << ": in reading order, not " << h.focusLabel().toStdString();
        desktopTastenPruefen(h, feld(name)->editor(), u"abcd"_s, name.toStdString());
        h.press(Qt::Key_Tab);
    }
    ASSERT_TRUE(tabBis(h, feld(felder[1])->focusStop(), true));
    h.press(Qt::Key_A, false, Qt::ControlModifier);
    desktopTippen(h, api.baseUrl());
    EXPECT_EQ(feld(felder[1])->text(), api.baseUrl());
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().playlists.size() == 1; }, 10'000))
        << "Return in the address field adds the line";
    EXPECT_EQ(AppSettings::instance().playlists[0].value(u"name"_s), "bca");
}

// A page closed while one of its dialogs is open takes the dialog along, and nothing is stored.
TEST_F(AccessSettingsScreenTest, ThePageClosedDuringADialogTakesItAlongAndStoresNothing)
{
    const struct
    {
        const char *knopf, *dialog;
    } faelle[] = {
        {"playlist-neu", "playlist-neu-dialog"},
        {"playlist-umbenennen-0", "playlist-umbenennen"},
        {"playlist-loeschen-0", "playlist-letzte-loeschen"},
    };
    gespeicherteLinie();
    const QString name = AppSettings::instance().playlists[0].value(u"name"_s);
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.dialog);
        oeffnen();
        teil<QPushButton>(QString::fromLatin1(f.knopf))->click();
        const auto offen = [&] { return h.window()->findChild<AntwortDialog *>(QString::fromLatin1(f.dialog)); };
        ASSERT_TRUE(QTest::qWaitFor([&] { return offen() != nullptr; }, 10'000));
        const QPointer<AntwortDialog> dialog = offen();
        Navigator::instance().pop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 10'000));
        h.waitForFrames();
        ASSERT_EQ(AppSettings::instance().playlists.size(), 1);
        EXPECT_EQ(AppSettings::instance().playlists[0].value(u"name"_s), name);
    }
}

class AccessSettingsTvTest : public AccessSettingsTest
{
public:
    AccessSettingsTvTest() : AccessSettingsTest(ScreenHarness::kTv) {}
};

// On the television the remote walks the form, the password is typed on the on-screen keyboard and the mode chosen
// by OK; Save checks the access with the provider and stores it.
TEST_F(AccessSettingsTvTest, TheRemoteChangesThePasswordAndSaves)
{
    gespeicherteLinie({u"http://zwei.example"_s});
    oeffnen();
    EXPECT_EQ(h.focusLabel(), "box-nr-karte");
    const auto hin = [this](const QString &ziel, int taste = Qt::Key_Down) {
        for (int i = 0; i < 40 && h.focusLabel() != ziel; ++i)
            h.press(taste);
        return h.focusLabel() == ziel;
    };
    ASSERT_TRUE(hin(u"zugang-host-0"_s));
    ASSERT_TRUE(hin(u"zugang-modus-1-an"_s));
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), "zugang-modus-1-auto");
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Select);
    EXPECT_EQ(modi(), (QList{AdressModus::aus, AdressModus::an, AdressModus::aus}));
    ASSERT_TRUE(hin(u"zugang-passwort"_s));
    h.press(Qt::Key_Select);
    h.waitForFrames();
    for (int i = 0; i < 2; ++i)
        h.press(Qt::Key_Backspace);
    ASSERT_TRUE(tastaturTippen(h, u"neu 2"_s));
    EXPECT_EQ(editor(u"zugang-passwort"_s)->text(), "neu 2");
    h.savePicture(u"access_settings_tv"_s);
    ASSERT_TRUE(hin(u"zugang-speichern"_s));
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !seite()->speichert(); }, 15'000));
    EXPECT_EQ(AppSettings::instance().xtreamPassword.text(), "neu 2");
    EXPECT_EQ(AppSettings::instance().xtreamModi, (QStringList{u"aus"_s, u"an"_s}));
    EXPECT_EQ(meldung(), "Saved — sections are reloading.");
}

// The remote reaches each line and its delete button; OK on a line switches to it.
TEST_F(AccessSettingsTvTest, TheRemoteSwitchesLinesOnThePlaylistsCard)
{
    gespeicherteLinie();
    AppSettings &e = AppSettings::instance();
    QCoro::waitFor(
        e.addSourcePlaylist(u"http://portal.example"_s, SourceKind::stalker, u"Box"_s, {}, {}, u"00:1a:79:12:34:56"_s));
    QCoro::waitFor(e.addSourcePlaylist({}, SourceKind::m3u, u"Liste"_s, {}, u"http://liste.example/l.m3u"_s, {}));
    oeffnen();
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "playlist-0");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "playlist-umbenennen-0") << "down lands on rename, never on delete";
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "playlist-loeschen-0") << "delete is reached sideways";
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "playlist-1");
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "playlist-umbenennen-0") << "up from the next line lands on rename, never on delete";
    h.press(Qt::Key_Down);
    h.savePicture(u"playlists_card_tv"_s);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([this] { return teil<SettingsRow>(u"playlist-1"_s)->an(); }, 10'000));
    EXPECT_EQ(AppSettings::instance().sourceKind, SourceKind::stalker);
    EXPECT_EQ(teil<SettingsRow>(u"playlist-1"_s)->zeile(), "Portal · http://portal.example");
    EXPECT_EQ(teil<SettingsRow>(u"playlist-2"_s)->zeile(), "M3U · http://liste.example/l.m3u");
    EXPECT_EQ(AppSettings::instance().xtreamUsername.text(), "00:1A:79:12:34:56");
}

// The remote adds a portal: the dialog opens on its name field, the kind by OK on its chip, every field typed on the
// on-screen keyboard (the name's capitals by a held OK, the address's ":", "/" and "."); an address without a server
// is refused until it is completed, and its error goes with the edit; the MAC typed in small letters is stored in
// capitals.
TEST_F(AccessSettingsTvTest, TheRemoteFillsTheAddDialogOnTheKeyboard)
{
    gespeicherteLinie();
    oeffnen();
    const auto hin = [this](const QString &ziel, int taste = Qt::Key_Down) {
        for (int i = 0; i < 40 && h.focusLabel() != ziel; ++i)
            h.press(taste);
        return h.focusLabel() == ziel;
    };
    const auto dialog = [this] { return h.window()->findChild<AntwortDialog *>(u"playlist-neu-dialog"_s); };
    ASSERT_TRUE(hin(u"playlist-neu"_s));
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, 10'000));
    // The dialog opens on its first field; the kinds are the row above it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return h.focusLabel() == u"playlist-neu-name"_s; }, 10'000))
        << h.focusLabel().toStdString();
    const QStringList arten{u"playlist-neu-xtream"_s, u"playlist-neu-m3u"_s, u"playlist-neu-stalker"_s};
    h.press(Qt::Key_Up);
    EXPECT_TRUE(arten.contains(h.focusLabel())) << h.focusLabel().toStdString();
    ASSERT_TRUE(hin(u"playlist-neu-stalker"_s, Qt::Key_Right));
    h.press(Qt::Key_Select);
    const auto tippen = [&](const QString &feld, const QString &text, int taste = Qt::Key_Down) {
        ASSERT_TRUE(hin(feld, taste));
        h.press(Qt::Key_Select);
        h.waitForFrames();
        ASSERT_TRUE(tastaturTippen(h, text)) << feld.toStdString();
    };
    tippen(u"playlist-neu-name"_s, u"Box Wohnzimmer"_s);
    tippen(u"playlist-neu-server"_s, u"http://"_s);
    tippen(u"playlist-neu-user"_s, u"00:1a:79:12:34:56"_s);
    ASSERT_TRUE(hin(u"playlist-neu-hinzufuegen"_s, Qt::Key_Right));
    h.press(Qt::Key_Select);
    h.waitForFrames();
    const auto fehler = [&] { return dialog()->findChild<QLabel *>(u"playlist-neu-server-fehler"_s); };
    ASSERT_TRUE(dialog());
    EXPECT_TRUE(fehler()->isVisible()) << "an address without a server is refused";
    // The address is completed: the error goes with the edit, before Add is pressed again.
    tippen(u"playlist-neu-server"_s, u"portal.example:8080/c"_s, Qt::Key_Up);
    h.waitForFrames();
    EXPECT_FALSE(fehler()->isVisible());
    h.savePicture(u"playlist_add_tv"_s);
    ASSERT_TRUE(hin(u"playlist-neu-abbrechen"_s));
    ASSERT_TRUE(hin(u"playlist-neu-hinzufuegen"_s, Qt::Key_Right));
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().playlists.size() == 2; }, 10'000));
    const PlaylistEintrag neu = AppSettings::instance().playlists[1];
    EXPECT_EQ(neu.value(u"kind"_s), "stalker");
    EXPECT_EQ(neu.value(u"name"_s), "Box Wohnzimmer");
    EXPECT_EQ(neu.value(u"host"_s), "http://portal.example:8080/c");
    EXPECT_EQ(neu.value(u"user"_s), "00:1A:79:12:34:56");
    // The focus is on the added line, not lost with the closed dialog.
    EXPECT_TRUE(QTest::qWaitFor([this] { return h.focusLabel() == u"playlist-1"_s; }, 10'000))
        << h.focusLabel().toStdString();
}

// By the remote on an M3U line: each address confirmed on the on-screen keyboard goes on to the next text field,
// never onto a mode chip; Save adds the Xtream line beside the list and the card shows it at once.
TEST_F(AccessSettingsTvTest, TheRemoteSavesAnXtreamLineBesideAnM3uLine)
{
    QCoro::waitFor(AppSettings::instance().saveM3u(u"http://liste.example/get.php?username=u&password=geheim99"_s));
    oeffnen();
    const auto hin = [this](const QString &ziel, int taste = Qt::Key_Down) {
        for (int i = 0; i < 40 && h.focusLabel() != ziel; ++i)
            h.press(taste);
        return h.focusLabel() == ziel;
    };
    const auto tippen = [&](const QString &feld, const QString &text) {
        ASSERT_TRUE(hin(feld)) << feld.toStdString();
        h.press(Qt::Key_Select);
        h.waitForFrames();
        ASSERT_TRUE(tastaturTippen(h, text)) << feld.toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(tippen(u"zugang-host-0"_s, api.baseUrl()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return h.focusLabel() == u"zugang-host-1"_s; }, 10'000))
        << h.focusLabel().toStdString();
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_TRUE(tastaturTippen(h, u"http://zwei.example"_s));
    EXPECT_TRUE(QTest::qWaitFor([this] { return h.focusLabel() == u"zugang-host-2"_s; }, 10'000))
        << h.focusLabel().toStdString();
    ASSERT_NO_FATAL_FAILURE(tippen(u"zugang-user"_s, u"anna"_s));
    ASSERT_NO_FATAL_FAILURE(tippen(u"zugang-passwort"_s, u"pw"_s));
    ASSERT_TRUE(hin(u"zugang-speichern"_s));
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return AppSettings::instance().playlists.size() == 2 && !seite()->speichert(); }, 15'000));
    h.waitForFrames();
    const AppSettings &e = AppSettings::instance();
    EXPECT_EQ(e.playlists[0].value(u"kind"_s), "m3u");
    EXPECT_EQ(e.activePlaylistId, e.playlists[1].value(u"id"_s));
    EXPECT_EQ(e.alleAdressen(), (QStringList{api.baseUrl(), u"http://zwei.example"_s}));
    EXPECT_EQ(teil<SettingsRow>(u"playlist-0"_s)->zeile(),
              "M3U · http://liste.example/get.php?username=***&password=***");
    EXPECT_TRUE(teil<SettingsRow>(u"playlist-1"_s)->an());
    EXPECT_EQ(teil<SettingsRow>(u"playlist-1"_s)->zeile(), api.baseUrl());
    h.savePicture(u"playlists_card_after_save_tv"_s);
}

// By the remote: after a switch the focus is on the line chosen, after a delete on the line that took the deleted
// one's place, else on the one above, never on a hidden button; the last line deleted hands over to the setup.
TEST_F(AccessSettingsTvTest, TheFocusStaysOnTheCardAfterEachActionAndTheLastLineLeadsToTheSetup)
{
    gespeicherteLinie();
    QCoro::waitFor(AppSettings::instance().addSourcePlaylist({}, SourceKind::m3u, u"Liste"_s, {},
                                                             u"http://liste.example/l.m3u"_s, {}));
    QCoro::waitFor(AppSettings::instance().addSourcePlaylist({}, SourceKind::m3u, u"Dritte"_s, {},
                                                             u"http://drei.example/l.m3u"_s, {}));
    oeffnen();
    const auto hin = [this](const QString &ziel, int taste = Qt::Key_Down) {
        for (int i = 0; i < 40 && h.focusLabel() != ziel; ++i)
            h.press(taste);
        return h.focusLabel() == ziel;
    };
    // A line's delete button is reached from its own line: down to its rename button, then right.
    const auto zumLoeschen = [&](int zeile, int taste) {
        const QString nr = QString::number(zeile);
        if (!hin(u"playlist-"_s + nr, taste))
            return false;
        h.press(Qt::Key_Down);
        h.press(Qt::Key_Right);
        return h.focusLabel() == u"playlist-loeschen-"_s + nr;
    };
    // The card is drawn anew once the line is gone: until then the pressed button keeps the focus.
    const auto neuGezeichnet = [this](const QString &gedrueckt) {
        return QTest::qWaitFor(
            [&] {
                const QWidget *fokus = QApplication::focusWidget();
                return fokus && fokus->isVisible() && fokus->objectName() != gedrueckt;
            },
            10'000);
    };
    // Wholly inside the page's view, not scrolled away by a detour of the focus.
    const auto imBild = [] {
        const QWidget *fokus = QApplication::focusWidget();
        return fokus && fokus->visibleRegion().boundingRect().height() == fokus->height();
    };
    ASSERT_TRUE(hin(u"playlist-0"_s));
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([this] { return teil<SettingsRow>(u"playlist-0"_s)->an(); }, 10'000));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "playlist-0");

    // The middle line: the one below moves up into its place and takes the focus.
    ASSERT_TRUE(zumLoeschen(1, Qt::Key_Down));
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().playlists.size() == 2; }, 10'000));
    ASSERT_TRUE(neuGezeichnet(u"playlist-loeschen-1"_s));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "playlist-1") << "the line that moved up into the deleted one's place";
    EXPECT_TRUE(imBild());
    EXPECT_EQ(qobject_cast<SettingsRow *>(QApplication::focusWidget())->text(), "Dritte");
    h.savePicture(u"playlists_card_after_delete_tv"_s);

    // The last line: the one above takes the focus.
    ASSERT_TRUE(zumLoeschen(1, Qt::Key_Down));
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().playlists.size() == 1; }, 10'000));
    ASSERT_TRUE(neuGezeichnet(u"playlist-loeschen-1"_s));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "playlist-0") << "the line above the deleted last one";
    EXPECT_TRUE(imBild());
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "playlist-umbenennen-0") << "the keys go on from there";

    ASSERT_TRUE(zumLoeschen(0, Qt::Key_Up));
    h.press(Qt::Key_Select);
    const auto frage = [this] { return h.window()->findChild<AntwortDialog *>(u"playlist-letzte-loeschen"_s); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return frage() && frage()->isVisible(); }, 10'000));
    h.waitForFrames();
    ASSERT_TRUE(hin(u"playlist-letzte-ja"_s, Qt::Key_Right));
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([] { return Navigator::instance().top()->objectName() == u"SetupScreen"_s; }, 10'000));
    EXPECT_TRUE(AppSettings::instance().playlists.isEmpty());
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

} // namespace
