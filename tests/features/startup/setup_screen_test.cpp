#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/config/branding.h"
#include "core/config/playlist_eintrag.h"
#include "core/utils/app_paths.h"
#include "features/pairing/pair_pages.h"
#include "features/shared/tv_text_field.h"
#include "features/startup/profile_picker_screen.h"
#include "features/startup/setup_screen.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/fake_profiles.h"
#include "support/http_test_server.h"
#include "support/desktop_tasten.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// Pairing that answers as the test says, and counts its openings.
class FakePairing final : public PairPages
{
public:
    QCoro::Task<bool> empfangen(QWidget *, bool flag) override
    {
        ++aufrufe;
        letzteFlagge = flag;
        co_return antwort;
    }
    bool antwort = false;
    int aufrufe = 0;
    bool letzteFlagge = true;
};

// The part of the settings and of the brand the setup changes, put back after each test.
struct Stand
{
    SourceKind art;
    QString host;
    QStringList hosts, modi, anzeige;
    SealedValue user, password, m3u;
    QList<PlaylistEintrag> linien;
    QString aktiv;
    bool ohneZugang;
    Branding branding;

    static Stand jetzt()
    {
        const AppSettings &s = AppSettings::instance();
        return {s.sourceKind,    s.xtreamHost,       s.xtreamHosts,    s.xtreamModi,
                s.xtreamAnzeige, s.xtreamUsername,   s.xtreamPassword, s.m3uUrl,
                s.playlists,     s.activePlaylistId, s.ohneZugang,     Branding::instance()};
    }
    void zurueck() const
    {
        AppSettings &s = AppSettings::instance();
        s.sourceKind = art;
        s.xtreamHost = host;
        s.xtreamHosts = hosts;
        s.xtreamModi = modi;
        s.xtreamAnzeige = anzeige;
        s.xtreamUsername = user;
        s.xtreamPassword = password;
        s.m3uUrl = m3u;
        s.playlists = linien;
        s.activePlaylistId = aktiv;
        s.ohneZugang = ohneZugang;
        Branding::instance() = branding;
    }
};

class SetupTest : public ::testing::Test
{
public:
    explicit SetupTest(QSize groesse = ScreenHarness::k720p) : h(groesse) { einrichten(); }
    explicit SetupTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    void einrichten()
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        store.liste = {testProfil("Anna"), testProfil("Ben")};
        store.aktiv = "anna";
        ProfileManager::install(&store);
        PairPages::install(&pairing);
        Messenger::instance().attach(h.window(), &h.scheduler());
        h.window()->layout()->addWidget(stack);
        Navigator::instance().attach(stack, &h.scheduler(), &h.scheduler().clock);
        h.useAppTheme();
        AppSettings &s = AppSettings::instance();
        // The store writes only once it knows its file: the screen goes on only after a save that landed.
        QCoro::waitFor(s.load());
        s.sourceKind = SourceKind::xtream;
        s.xtreamHost.clear();
        s.xtreamHosts.clear();
        s.xtreamUsername = QString();
        s.xtreamPassword = QString();
        s.m3uUrl = QString();
        s.playlists.clear();
        s.activePlaylistId.clear();
        s.ohneZugang = false;
        EXPECT_TRUE(server.start());
    }
    ~SetupTest() override
    {
        h.waitForFrames();
        Navigator::instance().attach(nullptr);
        Messenger::instance().attach(nullptr);
        PairPages::install(nullptr);
        ProfileManager::install(nullptr);
        vorher.zurueck();
    }

    void zeigen()
    {
        Navigator::instance().replaceAll([](QWidget *parent) { return new SetupScreen(parent); }, 0);
        if (!stack->isVisible())
            h.show();
        h.waitForFrames();
    }
    QString oben() { return Navigator::instance().top()->objectName(); }
    SetupScreen *setup() { return qobject_cast<SetupScreen *>(Navigator::instance().top()); }
    template <class T = QWidget> T *teil(const char *name)
    {
        return setup()->findChild<T *>(QString::fromLatin1(name));
    }
    QString feldText(const char *stop) { return teil(stop)->findChild<QLineEdit *>()->text(); }
    bool sichtbar(const char *name) { return teil(name) && teil(name)->isVisible(); }

    // Walks the focus with the arrow key until it reaches `ziel`.
    void hin(const char *ziel, int taste = Qt::Key_Down)
    {
        for (int i = 0; i < 30 && h.focusLabel() != QLatin1String(ziel); ++i)
            h.press(taste);
        ASSERT_EQ(h.focusLabel().toStdString(), ziel);
    }
    // OK on a field puts the caret in, the text is typed key by key, Escape leaves the field (Return in a kind's last
    // field would send the form); `abschicken` ends with Return instead.
    void tippen(const char *feld, const QString &text, bool abschicken = false)
    {
        hin(feld);
        h.press(Qt::Key_Return);
        for (const QChar c : text) {
            const bool gross = c.isUpper();
            h.press(c.isLetter() ? c.toUpper().unicode() : c.unicode(), false,
                    gross ? Qt::ShiftModifier : Qt::NoModifier);
        }
        h.press(abschicken ? Qt::Key_Return : Qt::Key_Escape);
    }
    // Reaches the kind button `ziel`: along the column to the kind row, then along the row.
    void zurArt(const char *ziel, int richtung = Qt::Key_Down)
    {
        for (int i = 0; i < 30 && !h.focusLabel().startsWith(QLatin1String("setup-art-")); ++i)
            h.press(richtung);
        for (int i = 0; i < 3; ++i)
            h.press(Qt::Key_Left);
        hin(ziel, Qt::Key_Right);
    }
    void weiter()
    {
        hin("setup-weiter");
        h.press(Qt::Key_Return);
    }
    // Waits for the probe's loopback round trip; the screen stays or the picker comes.
    void bisFertig()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !setup() || !setup()->beschaeftigt(); }, 15000));
        h.waitForFrames();
    }
    static void antwortet(HttpTestServer &s, const char *auth, int delayMs = 0)
    {
        s.fallback([auth, delayMs](const HttpTestServer::Request &) {
            return HttpTestServer::Reply{
                200, QByteArray("{\"user_info\":{\"auth\":") + auth + "}}", {}, delayMs, false};
        });
    }

    Stand vorher = Stand::jetzt();
    ScreenHarness h;
    FakeProfiles store;
    FakePairing pairing;
    HttpTestServer server;
    QStackedWidget *stack = new QStackedWidget;
};

class SetupTvTest : public SetupTest
{
public:
    SetupTvTest() : SetupTest(ScreenHarness::kTv) {}
};

} // namespace

// The screen opens on Xtream whatever kind is stored, with the stored portal in the Xtream fields, and no field
// takes the focus until an arrow key picks the first control.
TEST_F(SetupTest, OpensOnXtreamWithTheStoredValuesAndNothingFocused)
{
    AppSettings &s = AppSettings::instance();
    s.sourceKind = SourceKind::stalker;
    s.xtreamHost = QStringLiteral("http://portal.example");
    s.xtreamUsername = QStringLiteral("00:1A:79:12:34:56");
    zeigen();
    EXPECT_EQ(oben(), "SetupScreen");
    EXPECT_EQ(setup()->art(), SourceKind::xtream);
    EXPECT_TRUE(teil<QPushButton>("setup-art-xtream")->isChecked());
    EXPECT_FALSE(teil<QPushButton>("setup-art-mac")->isChecked());
    EXPECT_EQ(feldText("setup-server"), "http://portal.example");
    EXPECT_EQ(feldText("setup-user"), "00:1A:79:12:34:56");
    EXPECT_TRUE(sichtbar("setup-http-warnung")) << "a plain http address warns";
    EXPECT_EQ(teil<QLabel>("setup-titel")->text(), "Welcome to Tolvek");
    EXPECT_FALSE(sichtbar("setup-m3u"));
    EXPECT_FALSE(sichtbar("setup-mac"));
    EXPECT_LE(teil("setup-spalte")->width(), SetupScreen::kSpalteMax);
    EXPECT_EQ(h.focusLabel(), "SetupScreen") << "no control has the focus before the first arrow key";

    h.hoverSweep();
    EXPECT_EQ(h.savePicture(QStringLiteral("setup_screen")).size(), ScreenHarness::k720p);
    h.press(Qt::Key_Down);
    EXPECT_FALSE(h.focusLabel().isEmpty());
    EXPECT_NE(h.focusLabel(), "SetupScreen") << "the first control of the column";
}

TEST_F(SetupTvTest, TheSameScreenOnATelevision)
{
    zeigen();
    EXPECT_EQ(h.savePicture(QStringLiteral("setup_screen_tv")).size(), ScreenHarness::kTvScreen);
    // The chosen kind is filled with the accent; focused, it wears one mark that stands out from that face.
    hin("setup-art-xtream");
    h.savePicture(QStringLiteral("setup_art_fokus_tv"));
    const QImage knopf = teil("setup-art-xtream")->grab().toImage();
    const QColor rand = knopf.pixelColor(1, knopf.height() / 2);
    const QColor flaeche = knopf.pixelColor(10, knopf.height() / 2);
    EXPECT_GE(qAbs(rand.lightness() - flaeche.lightness()), 60)
        << "frame " << rand.name().toStdString() << " on face " << flaeche.name().toStdString();
    h.press(Qt::Key_Right);
    h.savePicture(QStringLiteral("setup_art_fokus_m3u_tv"));
    // The remote reaches every control of the column in order, the bottom ones by scrolling.
    zeigen();
    for (const char *ziel : {"setup-art-xtream", "setup-server", "setup-user", "setup-passwort", "setup-weiter",
                             "setup-koppeln", "setup-ohne-zugang"})
        hin(ziel);
}

// The kind buttons are reached and pressed by the remote; each kind shows its fields and keeps what was typed.
TEST_F(SetupTest, KindsSwitchByKeysAndKeepWhatWasTyped)
{
    zeigen();
    tippen("setup-server", QStringLiteral("https://tv.example"));
    EXPECT_FALSE(sichtbar("setup-http-warnung"));
    zurArt("setup-art-m3u", Qt::Key_Up);
    h.press(Qt::Key_Return);
    EXPECT_EQ(setup()->art(), SourceKind::m3u);
    EXPECT_TRUE(sichtbar("setup-m3u"));
    EXPECT_FALSE(sichtbar("setup-server"));
    EXPECT_FALSE(sichtbar("setup-user"));

    zurArt("setup-art-mac", Qt::Key_Up);
    h.press(Qt::Key_Enter);
    EXPECT_TRUE(sichtbar("setup-server"));
    EXPECT_TRUE(sichtbar("setup-mac"));
    EXPECT_FALSE(sichtbar("setup-passwort"));
    EXPECT_EQ(feldText("setup-server"), "https://tv.example") << "the text typed for another kind stays";

    // The warning follows the text as it changes.
    teil("setup-server")->findChild<QLineEdit *>()->setText(QStringLiteral("  http://tv.example"));
    EXPECT_TRUE(sichtbar("setup-http-warnung"));
    weiter();
    EXPECT_EQ(teil<QLabel>("setup-mac-fehler")->text(), "Sechs Zweiergruppen, z. B. 00:1A:79:12:34:56");
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(oben(), "SetupScreen");
}

// Invalid input shows its message under its field and never reaches the network.
TEST_F(SetupTest, InvalidInputStopsBeforeTheNetwork)
{
    zeigen();
    tippen("setup-server", QStringLiteral("http://"));
    weiter();
    EXPECT_EQ(teil<QLabel>("setup-server-fehler")->text(), "This address cannot be read");
    EXPECT_EQ(teil<QLabel>("setup-user-fehler")->text(), "Username missing");
    EXPECT_EQ(teil<QLabel>("setup-passwort-fehler")->text(), "Password missing");
    EXPECT_FALSE(setup()->beschaeftigt());
    EXPECT_TRUE(server.requests().isEmpty());
}

// An address without scheme is not tried over https, is probed with "http://" and stored so; the user name and
// password go trimmed to the probe and into the settings.
TEST_F(SetupTest, AnAcceptedXtreamAccessIsStoredAndThePickerFollows)
{
    antwortet(server, "1");
    zeigen();
    tippen("setup-server", QStringLiteral("127.0.0.1:%1").arg(server.port()));
    EXPECT_FALSE(sichtbar("setup-http-warnung"));
    tippen("setup-user", QStringLiteral("Anna "));
    tippen("setup-passwort", QStringLiteral("p+w"));
    weiter();
    bisFertig();
    ASSERT_EQ(server.requests().size(), 1);
    const QUrlQuery query(server.requests()[0].url());
    EXPECT_EQ(server.requests()[0].url().path(), "/player_api.php");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), "Anna");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), "p+w");
    const AppSettings &s = AppSettings::instance();
    EXPECT_EQ(s.xtreamHost, server.baseUrl());
    EXPECT_EQ(s.xtreamUsername.text(), "Anna");
    EXPECT_EQ(s.xtreamPassword.text(), "p+w");
    EXPECT_EQ(oben(), "ProfilePickerScreen");
}

// A new try takes the refusal off the screen at once: it would otherwise stand over the picker once the access goes
// through.
TEST_F(SetupTest, ANewTryTakesTheLastRefusalAway)
{
    antwortet(server, "0");
    zeigen();
    tippen("setup-server", server.baseUrl());
    tippen("setup-user", QStringLiteral("u"));
    tippen("setup-passwort", QStringLiteral("p"));
    weiter();
    bisFertig();
    ASSERT_EQ(Messenger::instance().sichtbarerText(), "The server does not know this user or password");
    antwortet(server, "1");
    weiter();
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());
    bisFertig();
    EXPECT_EQ(oben(), "ProfilePickerScreen");
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());
}

// A refusal shows its notice for six seconds and stores nothing; during the probe a second Next, pairing and
// skip do nothing.
TEST_F(SetupTest, ARefusedAccessShowsItsNoticeAndStoresNothing)
{
    antwortet(server, "0", 300);
    zeigen();
    tippen("setup-server", server.baseUrl().mid(7));
    tippen("setup-user", QStringLiteral("u"));
    tippen("setup-passwort", QStringLiteral("p"));
    weiter();
    EXPECT_TRUE(setup()->beschaeftigt());
    EXPECT_FALSE(teil<QPushButton>("setup-weiter")->isEnabled());
    EXPECT_FALSE(teil<QPushButton>("setup-koppeln")->isEnabled());
    EXPECT_FALSE(teil<QPushButton>("setup-ohne-zugang")->isEnabled());
    teil<QPushButton>("setup-weiter")->click();
    teil<QPushButton>("setup-ohne-zugang")->click();
    bisFertig();
    EXPECT_EQ(server.requests().size(), 1) << "one probe";
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "The server does not know this user or password");
    EXPECT_EQ(h.focusLabel(), "setup-passwort") << "the field to correct";
    h.press(Qt::Key_Backspace);
    EXPECT_EQ(feldText("setup-passwort"), "") << "a wrong password can be corrected, not only appended to";
    EXPECT_FALSE(AppSettings::instance().ohneZugang);
    EXPECT_TRUE(AppSettings::instance().xtreamHost.isEmpty());
    EXPECT_EQ(oben(), "SetupScreen");
    EXPECT_TRUE(teil<QPushButton>("setup-weiter")->isEnabled());
    h.advanceMs(SetupScreen::kHinweisMs - 100);
    EXPECT_FALSE(Messenger::instance().sichtbarerText().isEmpty());
    h.advanceMs(200);
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());
}

// With a keyboard, Tab reaches each field of each kind in reading order, and there the field edits as a desktop's
// line edit does; Shift+Tab goes back one field.
TEST_F(SetupTest, EveryFieldEditsWithTheDesktopKeysAfterTab)
{
    const struct
    {
        const char *art;
        QList<const char *> felder;
    } arten[] = {
        {"setup-art-xtream", {"setup-server", "setup-user", "setup-passwort"}},
        {"setup-art-m3u", {"setup-m3u"}},
        {"setup-art-mac", {"setup-server", "setup-mac"}},
    };
    for (const auto &art : arten) {
        zeigen();
        teil<QPushButton>(art.art)->click();
        h.waitForFrames();
        for (qsizetype i = 0; i < art.felder.size(); ++i) {
            QWidget *feld = teil(art.felder[i]);
            if (i == 0)
                ASSERT_TRUE(tabBis(h, feld)) << art.felder[i];
            else
                EXPECT_TRUE(feld->isAncestorOf(QApplication::focusWidget()) || feld->hasFocus())
                    << art.felder[i] << ": the next field in reading order, " << h.focusLabel().toStdString();
            desktopTastenPruefen(h, feld->findChild<QLineEdit *>(), QStringLiteral("abcd"), art.felder[i]);
            if (i + 1 < art.felder.size())
                h.press(Qt::Key_Tab);
        }
        if (art.felder.size() > 1) {
            h.press(Qt::Key_Backtab, false, Qt::ShiftModifier);
            QWidget *vorher = teil(art.felder[art.felder.size() - 2]);
            EXPECT_TRUE(vorher->hasFocus() || vorher->isAncestorOf(QApplication::focusWidget()))
                << art.art << ": Shift+Tab, " << h.focusLabel().toStdString();
        }
    }
}

// A playlist that answers is stored as typed; a portal's MAC in capitals with its dashes, its plain address kept
// when https does not answer; the portal is not probed.
TEST_F(SetupTest, APlaylistThatAnswersIsStoredAPortalWithoutProbe)
{
    server.on("/liste.m3u", HttpTestServer::Reply{200, "#EXTM3U\n#EXTINF:-1,Kanal A\nhttp://127.0.0.1:9/a.ts\n"});
    zeigen();
    zurArt("setup-art-m3u");
    h.press(Qt::Key_Return);
    tippen("setup-m3u", server.baseUrl() + QStringLiteral("/liste.m3u"));
    weiter();
    bisFertig();
    EXPECT_EQ(AppSettings::instance().sourceKind, SourceKind::m3u);
    EXPECT_EQ(AppSettings::instance().m3uUrl.text(), server.baseUrl() + QStringLiteral("/liste.m3u"));
    EXPECT_EQ(oben(), "ProfilePickerScreen");

    zeigen();
    zurArt("setup-art-mac");
    h.press(Qt::Key_Return);
    const QString portal = QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort());
    tippen("setup-server", portal + QStringLiteral("/"));
    tippen("setup-mac", QStringLiteral("00-1a-79-12-34-56"));
    weiter();
    bisFertig();
    const AppSettings &s = AppSettings::instance();
    EXPECT_EQ(s.sourceKind, SourceKind::stalker);
    EXPECT_EQ(s.xtreamHost, portal);
    EXPECT_EQ(s.xtreamUsername.text(), "00-1A-79-12-34-56");
    EXPECT_EQ(oben(), "ProfilePickerScreen");
}

// An M3U address is checked as the Xtream one is: one that answers no playlist is not stored, the screen says so
// and the field takes the focus back. Return in the field sends the form as Next does.
TEST_F(SetupTest, APlaylistAddressThatAnswersNoPlaylistIsRefused)
{
    server.on("/seite", HttpTestServer::Reply{200, "<html><body>Willkommen</body></html>"});
    zeigen();
    zurArt("setup-art-m3u");
    h.press(Qt::Key_Return);
    tippen("setup-m3u", server.baseUrl() + QStringLiteral("/seite"), true);
    bisFertig();
    EXPECT_EQ(server.requests().size(), 1) << "Return sent the form";
    EXPECT_EQ(oben(), "SetupScreen");
    EXPECT_EQ(Messenger::instance().sichtbarerText(), L::of(h.window()).m3uNichtErreichbar());
    EXPECT_EQ(h.focusLabel(), "setup-m3u");
    EXPECT_TRUE(AppSettings::instance().m3uUrl.isEmpty());
    EXPECT_TRUE(teil<QPushButton>("setup-weiter")->isEnabled());
}

// Opened over other pages (the way from a load error to the account details), Back returns to them; at the first
// start it leaves nothing.
TEST_F(SetupTest, OverAnotherPageBackReturnsToIt)
{
    zeigen();
    h.press(Qt::Key_Escape);
    EXPECT_EQ(oben(), "SetupScreen");
    Navigator::instance().push([](QWidget *parent) { return new SetupScreen(parent); });
    h.waitForFrames();
    ASSERT_EQ(Navigator::instance().depth(), 2);
    h.press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return Navigator::instance().depth() == 1; }));
}

// Down from any button of the kind row goes to the kind's first field, not along the row.
TEST_F(SetupTest, DownFromTheKindRowGoesToTheFirstField)
{
    zeigen();
    int richtung = Qt::Key_Down;
    for (const char *art : {"setup-art-xtream", "setup-art-m3u", "setup-art-mac"}) {
        SCOPED_TRACE(art);
        zurArt(art, std::exchange(richtung, Qt::Key_Up));
        h.press(Qt::Key_Down);
        EXPECT_EQ(h.focusLabel(), "setup-server");
    }
    zurArt("setup-art-m3u", Qt::Key_Up);
    h.press(Qt::Key_Return);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "setup-m3u");
}

// Skipping stores the choice; pairing goes on only when access data came.
TEST_F(SetupTest, SkipAndPairingLeadToThePicker)
{
    zeigen();
    hin("setup-koppeln");
    h.press(Qt::Key_Return);
    EXPECT_EQ(pairing.aufrufe, 1);
    EXPECT_FALSE(pairing.letzteFlagge);
    EXPECT_EQ(oben(), "SetupScreen") << "nothing received";
    pairing.antwort = true;
    h.press(Qt::Key_Return);
    EXPECT_EQ(oben(), "ProfilePickerScreen");

    zeigen();
    hin("setup-ohne-zugang");
    h.press(Qt::Key_Return);
    EXPECT_TRUE(AppSettings::instance().ohneZugang);
    EXPECT_TRUE(QTest::qWaitFor([this] { return oben() == "ProfilePickerScreen"; })) << "once the choice is stored";
}

// A choice that cannot be stored (here the settings file's place is taken by a folder) keeps the screen and says
// so; the next start would otherwise ask again without a word. A later try writes again.
TEST_F(SetupTest, AnAccessThatCannotBeStoredKeepsTheScreenAndSaysSo)
{
    const QString datei = AppPaths::supportDir() + QStringLiteral("/settings.json");
    QFile::remove(datei);
    ASSERT_TRUE(QDir().mkpath(datei));
    const QString nichtGespeichert = L::of(h.window()).zugangNichtGespeichert();
    zeigen();
    zurArt("setup-art-mac");
    h.press(Qt::Key_Return);
    tippen("setup-server", QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort()));
    tippen("setup-mac", QStringLiteral("00:1A:79:12:34:56"));
    weiter();
    bisFertig();
    EXPECT_EQ(oben(), "SetupScreen");
    EXPECT_EQ(Messenger::instance().sichtbarerText(), nichtGespeichert);
    EXPECT_TRUE(teil<QPushButton>("setup-weiter")->isEnabled()) << "the user may try again";

    Messenger::instance().schliessen();
    hin("setup-ohne-zugang");
    h.press(Qt::Key_Return);
    bisFertig();
    EXPECT_EQ(oben(), "SetupScreen");
    EXPECT_EQ(Messenger::instance().sichtbarerText(), nichtGespeichert);
    EXPECT_FALSE(AppSettings::instance().ohneZugang) << "a second try writes again instead of finding it made";

    ASSERT_TRUE(QDir(datei).removeRecursively());
    hin("setup-ohne-zugang");
    h.press(Qt::Key_Return);
    bisFertig();
    EXPECT_EQ(oben(), "ProfilePickerScreen");
}

// A brand with a fixed server: no kind, server or pairing; the probe goes to the brand's server and the brand's
// addresses are stored with their display forms.
TEST_F(SetupTest, AFixedServerIsProbedAndStoredWithTheBrandsAddresses)
{
    antwortet(server, "1");
    Branding &b = Branding::instance();
    b.lockDomain = true;
    b.hiddenDomain = server.baseUrl();
    b.hiddenDomains = {server.baseUrl(), QStringLiteral("http://zwei.example")};
    b.domainShow = {QStringLiteral("versteckt"), QStringLiteral("adresse")};
    zeigen();
    EXPECT_FALSE(sichtbar("setup-art"));
    EXPECT_FALSE(sichtbar("setup-server"));
    EXPECT_FALSE(sichtbar("setup-koppeln"));
    tippen("setup-user", QStringLiteral("u"));
    tippen("setup-passwort", QStringLiteral("p"));
    weiter();
    bisFertig();
    ASSERT_EQ(server.requests().size(), 1);
    const AppSettings &s = AppSettings::instance();
    EXPECT_EQ(s.xtreamHosts, b.hiddenDomains);
    EXPECT_EQ(s.xtreamAnzeige.size(), 2);
    EXPECT_EQ(oben(), "ProfilePickerScreen");
}

// A sealed line shows its note instead of the Xtream fields, prefills nothing and goes on without storing.
TEST_F(SetupTest, ASealedLineGoesOnWithoutStoring)
{
    AppSettings &s = AppSettings::instance();
    PlaylistEintrag linie;
    linie.insert(QStringLiteral("id"), QStringLiteral("l1"));
    linie.insert(QStringLiteral("hidden"), QStringLiteral("1"));
    s.playlists = {linie};
    s.activePlaylistId = QStringLiteral("l1");
    s.xtreamHost = QStringLiteral("http://geheim.example");
    zeigen();
    EXPECT_TRUE(sichtbar("setup-versiegelt"));
    EXPECT_FALSE(sichtbar("setup-server"));
    EXPECT_FALSE(sichtbar("setup-user"));
    zurArt("setup-art-mac");
    h.press(Qt::Key_Return);
    EXPECT_EQ(feldText("setup-server"), "") << "a sealed address never shows";
    hin("setup-art-xtream", Qt::Key_Left);
    h.press(Qt::Key_Return);
    weiter();
    EXPECT_EQ(s.xtreamHost, "http://geheim.example");
    EXPECT_EQ(oben(), "ProfilePickerScreen");
}

// A message stands under its field only as long as the text it was found for: typing in the field takes it away at
// once, the messages of the other fields stay until Next judges again. Every field of every kind.
TEST_F(SetupTest, AFieldsMessageGoesWhenTheFieldChanges)
{
    const struct
    {
        const char *art;
        QList<std::pair<const char *, const char *>> felder; ///< field, its message line
    } arten[] = {
        {"setup-art-xtream",
         {{"setup-server", "setup-server-fehler"},
          {"setup-user", "setup-user-fehler"},
          {"setup-passwort", "setup-passwort-fehler"}}},
        {"setup-art-m3u", {{"setup-m3u", "setup-m3u-fehler"}}},
        {"setup-art-mac", {{"setup-server", "setup-server-fehler"}, {"setup-mac", "setup-mac-fehler"}}},
    };
    for (const auto &art : arten) {
        SCOPED_TRACE(art.art);
        zeigen();
        teil<QPushButton>(art.art)->click();
        h.waitForFrames();
        weiter();
        for (const auto &[feld, fehler] : art.felder)
            ASSERT_TRUE(sichtbar(fehler)) << fehler << ": every empty field is refused";
        for (qsizetype i = 0; i < art.felder.size(); ++i) {
            const auto [feld, fehler] = art.felder[i];
            ASSERT_TRUE(tabBis(h, teil(feld))) << feld;
            desktopTippen(h, QStringLiteral("x"));
            EXPECT_FALSE(sichtbar(fehler)) << feld << ": its message goes with the first key";
            for (qsizetype j = i + 1; j < art.felder.size(); ++j)
                EXPECT_TRUE(sichtbar(art.felder[j].second)) << art.felder[j].second << ": not yet touched";
        }
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// An M3U address refused for its scheme, then replaced with the desktop keys by one over http: the red line goes as
// the field changes, not only at the next Next. "setup_m3u_error.png" and "setup_m3u_error_cleared.png".
TEST_F(SetupTest, AnM3uAddressCorrectedAfterItsRefusalLosesItsMessage)
{
    zeigen();
    zurArt("setup-art-m3u");
    h.press(Qt::Key_Return);
    tippen("setup-m3u", QStringLiteral("file:///tmp/liste.m3u"));
    weiter();
    ASSERT_EQ(teil<QLabel>("setup-m3u-fehler")->text(), "Must start with http:// or https://");
    ASSERT_TRUE(sichtbar("setup-m3u-fehler"));
    h.savePicture(QStringLiteral("setup_m3u_error"));

    ASSERT_TRUE(tabBis(h, teil("setup-m3u"), true));
    h.press(Qt::Key_A, false, Qt::ControlModifier);
    h.press(Qt::Key_Backspace);
    EXPECT_FALSE(sichtbar("setup-m3u-fehler")) << "the field changed";
    desktopTippen(h, QStringLiteral("http://tv.example/liste.m3u"));
    h.waitForFrames();
    EXPECT_EQ(feldText("setup-m3u"), "http://tv.example/liste.m3u");
    EXPECT_FALSE(sichtbar("setup-m3u-fehler"));
    h.savePicture(QStringLiteral("setup_m3u_error_cleared"));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(oben(), "SetupScreen");
}

// The same on a television, by the remote on the on-screen keyboard: the old address is deleted key by key, the new
// one typed, and the message is gone once the keyboard hands the field its text. "setup_m3u_error_tv.png" and
// "setup_m3u_error_cleared_tv.png".
TEST_F(SetupTvTest, AnM3uAddressCorrectedOnTheRemotesKeyboardLosesItsMessage)
{
    const auto tastatur = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            for (QDialog *d : w->findChildren<QDialog *>(QStringLiteral("tastatur-dialog")))
                if (d->isVisible())
                    return d;
        return static_cast<QDialog *>(nullptr);
    };
    // Walks the keyboard's focus by the arrows to the key of that name and presses OK on it `mal` times.
    const auto taste = [&](const QString &name, int mal = 1) {
        QDialog *dialog = tastatur();
        ASSERT_NE(dialog, nullptr);
        QWidget *ziel = dialog->findChild<QWidget *>(QStringLiteral("taste-") + name);
        ASSERT_NE(ziel, nullptr) << name.toStdString();
        for (int i = 0; i < 40 && QApplication::focusWidget() != ziel; ++i) {
            const QPoint hier = QApplication::focusWidget()->mapToGlobal(QApplication::focusWidget()->rect().center());
            const QPoint dort = ziel->mapToGlobal(ziel->rect().center());
            if (qAbs(dort.y() - hier.y()) > ziel->height() / 2)
                h.press(dort.y() < hier.y() ? Qt::Key_Up : Qt::Key_Down);
            else
                h.press(dort.x() < hier.x() ? Qt::Key_Left : Qt::Key_Right);
        }
        ASSERT_EQ(QApplication::focusWidget(), ziel) << name.toStdString();
        for (int i = 0; i < mal; ++i) {
            h.press(Qt::Key_Select);
            h.release(Qt::Key_Select);
        }
    };
    const auto fernTippen = [&](const char *feld, const QString &text, int loeschen = 0) {
        hin(feld);
        h.press(Qt::Key_Select);
        h.waitForFrames();
        if (loeschen > 0)
            taste(QStringLiteral("loeschen"), loeschen);
        for (const QChar c : text)
            taste(QString(c));
        taste(QStringLiteral("ok"));
        h.waitForFrames();
        ASSERT_EQ(tastatur(), nullptr);
    };

    zeigen();
    zurArt("setup-art-m3u");
    h.press(Qt::Key_Select);
    const QString falsch = QStringLiteral("ftp://tv");
    fernTippen("setup-m3u", falsch);
    weiter();
    ASSERT_TRUE(sichtbar("setup-m3u-fehler"));
    EXPECT_EQ(teil<QLabel>("setup-m3u-fehler")->text(), "Must start with http:// or https://");
    h.savePicture(QStringLiteral("setup_m3u_error_tv"));

    fernTippen("setup-m3u", QStringLiteral("http://tv"), int(falsch.size()));
    EXPECT_EQ(feldText("setup-m3u"), "http://tv");
    EXPECT_FALSE(sichtbar("setup-m3u-fehler"));
    h.savePicture(QStringLiteral("setup_m3u_error_cleared_tv"));
    EXPECT_EQ(oben(), "SetupScreen");
}
