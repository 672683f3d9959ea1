#include "core/config/app_settings.h"
#include "core/config/fremde_lizenzen.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/app_paths.h"
#include "features/home/home_screens.h"
#include "features/home/home_shell.h"
#include "features/home/rail_order.h"
#include "features/home/shell_fakes.h"
#include "features/settings/lizenzen_screen.h"
#include "features/settings/profile_detail_screen.h"
#include "features/settings/profiles_settings_screen.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_screen.h"
#include "features/shared/scroll_text.h"
#include "features/shared/tv_focus_registry.h"
#include "l10n/app_localizations.h"
#include "root/lifecycle_observer.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

constexpr char kErwachsene[] = R"({"profiles":[{"id":"anna","name":"Anna"}],"active":"anna"})";
// A kids profile, an adult with a PIN and one without.
constexpr char kKindMitLuecke[] =
    R"({"profiles":[{"id":"mia","name":"Mia","isKids":true},{"id":"anna","name":"Anna","pin":"1234"},)"
    R"({"id":"ben","name":"Ben"}],"active":"mia"})";
// A kids profile beside an adult without a PIN.
constexpr char kKindOhnePin[] =
    R"({"profiles":[{"id":"mia","name":"Mia","isKids":true},{"id":"ben","name":"Ben"}],"active":"mia"})";
// A kids profile and an adult with a PIN: nothing leaks.
constexpr char kKindGeschuetzt[] =
    R"({"profiles":[{"id":"mia","name":"Mia","isKids":true},{"id":"anna","name":"Anna","pin":"1234"}],"active":"mia"})";

// Notices of this test program: two long ones that scroll, a short one between them, one that looks like markup.
void lizenzenAnmelden()
{
    static const bool angemeldet = [] {
        const auto lang = [](const QString &name, int zeilen) {
            QStringList text;
            for (int i = 1; i <= zeilen; ++i)
                text << u"%1: Zeile %2 der Lizenzbedingungen, die jeder Nutzer lesen kann."_s.arg(name).arg(i);
            return text.join(u'\n');
        };
        FremdeLizenzen::anmelden([lang](const L &) { return LizenzEintrag{{u"Alpha"_s}, lang(u"Alpha"_s, 40)}; });
        FremdeLizenzen::anmelden([](const L &) { return LizenzEintrag{{u"Beta"_s}, u"Kurz und frei."_s}; });
        FremdeLizenzen::anmelden([lang](const L &) {
            return LizenzEintrag{{u"Gamma"_s, u"Delta"_s}, lang(u"Gamma"_s, 30)};
        });
        FremdeLizenzen::anmelden([](const L &) { return LizenzEintrag{{u"Markup"_s}, u"<b>fett</b> <img src=x>"_s}; });
        return true;
    }();
    (void)angemeldet;
}

const QString kVersionZeile = u"Tolvek · Your TV. Your lists.  •  Version "_s + QStringLiteral(TOLVEK_VERSION);

// The settings root on a store read from a profiles file, in the interface root of the program.
class SettingsRootTest : public ::testing::Test
{
public:
    SettingsRootTest() { einrichten(); }
    explicit SettingsRootTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    explicit SettingsRootTest(QSize fenster) : h(fenster) { einrichten(); }
    ~SettingsRootTest() override
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        ProfileManager::install(nullptr);
        AppSettings::instance().recordingsPath.reset();
        AppSettings::instance().radio = true;
        activeSection().set(0);
    }

    void einrichten()
    {
        ProfileManager::install(&store);
        AppSettings::instance().tmdbHintShown = true;
        h.useAppTheme();
    }

    void laden(const char *profilesJson)
    {
        QFile datei(AppPaths::supportDir() + u"/profiles.json"_s);
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(profilesJson);
        datei.close();
        QCoro::waitFor(store.init());
    }

    /// The root as the first route, as the failure page pushes it, or with a back callback.
    void zeigen(std::function<void()> zurueck = {})
    {
        showAppRoot(h, [zurueck](QWidget *parent) { return new SettingsScreen(zurueck, parent); });
        h.waitForFrames();
    }

    SettingsScreen *root() { return h.window()->findChild<SettingsScreen *>(); }
    SettingsRow *row(const QString &name) { return root()->findChild<SettingsRow *>(name); }
    QString text(const QString &name) { return root()->findChild<QLabel *>(name)->text(); }
    /// The titles of the root's rows, top to bottom.
    QStringList titel()
    {
        QStringList liste;
        for (const SettingsRow *r : root()->findChildren<SettingsRow *>())
            liste << r->text();
        return liste;
    }
    QDialog *dialog(const QString &name)
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>(name))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    void runterBis(const QString &name)
    {
        for (int i = 0; i < 30 && h.focusLabel() != name; ++i)
            h.press(Qt::Key_Down);
        ASSERT_EQ(h.focusLabel(), name);
    }
    /// OK on the focused control, and the PIN typed into the dialog it opens.
    void pinEingeben(const QString &pin)
    {
        ASSERT_NE(dialog(u"pin-dialog"_s), nullptr);
        if (h.focusLabel() == u"tv-field"_s)
            h.press(Qt::Key_Return);
        for (const QChar ziffer : pin)
            h.press(Qt::Key_0 + ziffer.digitValue());
        h.press(Qt::Key_Return);
        h.waitForFrames();
    }
    QString oben() const { return Navigator::instance().top()->objectName(); }

    ScreenHarness h;
    ProfileManager store{h.scheduler().clock, h.scheduler()};
};

class SettingsScreenTest : public SettingsRootTest
{};

// A desktop window of 1280 × 800, where the lower rows lie in the lower half of the list.
class SettingsScreenPointerTest : public SettingsRootTest
{
public:
    SettingsScreenPointerTest() : SettingsRootTest(QSize(1280, 800)) {}
};

// A click on a row in the lower half opens its page at once, and the list stays where the hand found it.
TEST_F(SettingsScreenPointerTest, OneClickOnALowerRowOpensItsPageAndTheListStays)
{
    laden(kErwachsene);
    zeigen();
    QScrollArea *liste = root()->findChild<QScrollArea *>();
    QScrollBar *leiste = liste->verticalScrollBar();
    const struct
    {
        const char *zeile, *seite;
    } faelle[] = {{"settings-support", "gruppe-support"},
                  {"settings-wiedergabe", "gruppe-wiedergabe"},
                  {"settings-profile", "profiles"}};
    for (const auto &f : faelle) {
        // The focus that comes back with Back has scrolled the list: the hand scrolls it back to the top.
        leiste->setValue(0);
        SettingsRow *zeile = row(QString::fromLatin1(f.zeile));
        ASSERT_GT(zeile->mapTo(liste->viewport(), zeile->rect().center()).y(), liste->viewport()->height() / 2)
            << f.zeile;
        h.click(zeile);
        EXPECT_EQ(oben().toStdString(), f.seite) << f.zeile;
        EXPECT_EQ(Navigator::instance().depth(), 2) << f.zeile << ": opened once";
        EXPECT_EQ(leiste->value(), 0) << f.zeile;
        h.press(Qt::Key_Escape);
        h.waitForFrames();
        ASSERT_EQ(oben(), "settings-root");
    }
    h.savePicture(u"settings_root_after_clicks"_s);
}

// An adult: no card, no lock, the rows of the tree with their lines; the recordings row is the area's entry.
TEST_F(SettingsScreenTest, AnAdultSeesEveryRowWithItsLineAndTheRecordingsRowFirst)
{
    laden(kErwachsene);
    AppSettings::instance().radio = false;
    int zurueck = 0;
    zeigen([&zurueck] { ++zurueck; });
    EXPECT_FALSE(root()->gesperrt());
    EXPECT_EQ(root()->findChild<QWidget *>(u"settings-warnkarte"_s), nullptr);
    EXPECT_EQ(root()->title(), "Settings");
    EXPECT_EQ(titel(), (QStringList{"Recordings", "Extra content", "Help", "Subscriptions & IPTV access",
                                    "Open-source licences", "Profiles", "Support", "Playback"}))
        << "no screen-margin row with a pointer";
    EXPECT_EQ(row(u"settings-first"_s)->text(), "Recordings");
    EXPECT_EQ(row(u"settings-first"_s)->zeile(), "Default (Downloads/IPTV-Aufnahmen)");
    EXPECT_EQ(row(u"settings-extras"_s)->zeile(), "alles aus");
    EXPECT_EQ(row(u"settings-hilfe"_s)->zeile(), "Guides on setup, controls and portal");
    EXPECT_EQ(row(u"settings-zugaenge"_s)->zeile(), "Playlists with their own support, VPN");
    EXPECT_NE(row(u"settings-zugaenge"_s)->findChild<QWidget *>(u"support-abzeichen"_s), nullptr);
    EXPECT_EQ(row(u"settings-lizenzen"_s)->zeile(), "Licence texts of all components used");
    EXPECT_EQ(row(u"settings-profile"_s)->zeile(), "Active: Anna • 1 profile");
    EXPECT_EQ(row(u"settings-support"_s)->zeile(), "Report bug, performance test, updates, memory");
    EXPECT_EQ(row(u"settings-wiedergabe"_s)->zeile(), "Buffer, picture size, picture path, start, controls");
    EXPECT_TRUE(text(u"settings-quellen"_s).startsWith("This software contains no content"));
    EXPECT_EQ(text(u"settings-version"_s), kVersionZeile);
    EXPECT_TRUE(TvFocusRegistry::enterCategory(u"settings"_s));
    EXPECT_EQ(h.focusLabel(), "settings-first") << "the area is entered on the recordings row";

    QToolButton *knopf = root()->findChild<QToolButton *>(u"settings-root-back"_s);
    ASSERT_TRUE(knopf->isVisible());
    EXPECT_EQ(knopf->toolTip(), "Back");
    knopf->click();
    EXPECT_EQ(zurueck, 1);
    h.hoverSweep();
    h.savePicture(u"settings_root"_s);

    // A chosen folder and the radio: the lines follow once a page closes.
    AppSettings::instance().recordingsPath = u"/media/filme"_s;
    AppSettings::instance().radio = true;
    runterBis(u"settings-hilfe"_s);
    h.press(Qt::Key_Select);
    EXPECT_EQ(oben(), "hilfe");
    EXPECT_EQ(qobject_cast<SettingsPage *>(Navigator::instance().top())->title(), "Help");
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(row(u"settings-first"_s)->zeile(), "/media/filme");
    EXPECT_EQ(row(u"settings-extras"_s)->zeile(), "Radio");
    EXPECT_EQ(h.focusLabel(), "settings-hilfe") << "the focus is back on the row that opened the page";
}

// Pushed from the failure page the root has no back button; Back leaves it.
TEST_F(SettingsScreenTest, OpenedAsAPageItHasNoBackButton)
{
    laden(kErwachsene);
    showAppRoot(h, [](QWidget *parent) { return new QLabel(u"Fehler"_s, parent); });
    Navigator::instance().push([](QWidget *parent) { return new SettingsScreen({}, parent); });
    h.waitForFrames();
    EXPECT_FALSE(root()->findChild<QToolButton *>(u"settings-root-back"_s)->isVisible());
    row(u"settings-first"_s)->setFocus();
    h.press(Qt::Key_Escape);
    EXPECT_EQ(Navigator::instance().depth(), 1);
}

// A kids profile beside adults without a PIN: the settings open with the card that says so, whose entry leads to the
// one adult without a PIN.
TEST_F(SettingsScreenTest, AKidsProfileWithoutAnyAdultPinOpensWithTheOpenSettingsCard)
{
    laden(kKindOhnePin);
    zeigen();
    EXPECT_FALSE(root()->gesperrt());
    EXPECT_EQ(text(u"settings-warnkarte-titel"_s), "In the kids profile, anyone can change anything");
    EXPECT_TRUE(text(u"settings-warnkarte-text"_s).startsWith("No adult profile has a PIN."));
    EXPECT_EQ(row(u"settings-first"_s)->text(), "Give an adult profile a PIN");
    EXPECT_NE(row(u"settings-aufnahmen"_s), nullptr);
    row(u"settings-first"_s)->click();
    h.waitForFrames();
    ASSERT_EQ(oben(), "profile-detail");
}

// One adult with a PIN and one without: locked first; a wrong or cancelled PIN changes nothing; the right one opens
// the rows below the card that names the adult without a PIN, whose entry opens that adult's page.
TEST_F(SettingsScreenTest, LockedUntilAnAdultsPinThenTheGapCardNamesTheAdultWithoutOne)
{
    laden(kKindMitLuecke);
    zeigen();
    EXPECT_TRUE(root()->gesperrt());
    EXPECT_EQ(titel(), QStringList{}) << "only the locked card";
    EXPECT_EQ(text(u"settings-gesperrt-titel"_s), "Open with PIN");
    h.hoverSweep();
    EXPECT_TRUE(TvFocusRegistry::enterCategory(u"settings"_s));
    EXPECT_EQ(h.focusLabel(), "settings-first");

    h.press(Qt::Key_Select);
    pinEingeben(u"9999"_s);
    EXPECT_TRUE(root()->gesperrt()) << "a wrong PIN";
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Wrong PIN.");
    row(u"settings-first"_s);
    TvFocusRegistry::enterCategory(u"settings"_s);
    h.press(Qt::Key_Select);
    ASSERT_NE(dialog(u"pin-dialog"_s), nullptr);
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(dialog(u"pin-dialog"_s), nullptr);
    EXPECT_TRUE(root()->gesperrt()) << "a cancelled PIN";

    TvFocusRegistry::enterCategory(u"settings"_s);
    h.press(Qt::Key_Select);
    pinEingeben(u"1234"_s);
    EXPECT_FALSE(root()->gesperrt());
    EXPECT_EQ(text(u"settings-warnkarte-titel"_s), "Profiles without a PIN");
    EXPECT_EQ(text(u"settings-warnkarte-text"_s),
              "From the kids profile, you can switch to these profiles without a PIN, and from there into the "
              "settings: Ben. Give them a PIN to close that route.");
    row(u"settings-first"_s)->click();
    h.waitForFrames();
    ASSERT_EQ(oben(), "profile-detail");
    EXPECT_EQ(Navigator::instance().top()->findChild<QLabel *>(u"profile-detail-title"_s)->text(), "Ben");
}

// The PIN holds while the settings are shown: the background or another area locks the root again and closes the
// pages above it.
TEST_F(SettingsScreenTest, ThePinHoldsOnlyWhileTheAreaStaysShown)
{
    laden(kKindGeschuetzt);
    activeSection().set(Bereich::settings);
    zeigen();
    for (const int weg : {-1, int(Bereich::live)}) {
        ASSERT_TRUE(root()->gesperrt());
        row(u"settings-first"_s);
        TvFocusRegistry::enterCategory(u"settings"_s);
        h.press(Qt::Key_Select);
        pinEingeben(u"1234"_s);
        ASSERT_FALSE(root()->gesperrt()) << weg;
        row(u"settings-support"_s)->click();
        h.waitForFrames();
        ASSERT_EQ(oben(), "gruppe-support") << weg;
        activeSection().set(weg);
        activeSection().set(Bereich::settings);
        h.waitForFrames();
        EXPECT_TRUE(root()->gesperrt()) << weg;
        EXPECT_EQ(Navigator::instance().depth(), 1) << weg << ": the page above the root is closed";
    }
}

// The profiles row opens the profile list; a profile added there shows in its line on return.
TEST_F(SettingsScreenTest, TheProfilesLineFollowsAProfileAddedOnItsPage)
{
    laden(kErwachsene);
    zeigen();
    row(u"settings-profile"_s)->click();
    h.waitForFrames();
    ASSERT_NE(qobject_cast<ProfilesSettingsScreen *>(Navigator::instance().top()), nullptr);
    QCoro::waitFor(store.createProfile(u"Ben"_s, false));
    Navigator::instance().pop();
    h.waitForFrames();
    EXPECT_EQ(row(u"settings-profile"_s)->zeile(), "Active: Anna • 2 profiles");
}

// The licence page names the application and lists every notice in order, as plain text.
TEST_F(SettingsScreenTest, TheLicencePageShowsEveryNoticeInOrder)
{
    lizenzenAnmelden();
    laden(kErwachsene);
    zeigen();
    row(u"settings-lizenzen"_s)->click();
    h.waitForFrames();
    auto *seite = qobject_cast<LizenzenScreen *>(Navigator::instance().top());
    ASSERT_NE(seite, nullptr);
    EXPECT_EQ(seite->title(), "Open-source licences");
    EXPECT_EQ(seite->findChild<QLabel *>(u"lizenzen-name"_s)->text(), "Tolvek · Your TV. Your lists.");
    EXPECT_EQ(seite->findChild<QLabel *>(u"lizenzen-version"_s)->text(), u"Version "_s + TOLVEK_VERSION);
    const QList<LizenzEintrag> alle = FremdeLizenzen::alle(L::of(seite));
    const QList<ScrollText *> bloecke = seite->findChildren<ScrollText *>();
    ASSERT_EQ(bloecke.size(), alle.size());
    for (qsizetype i = 0; i < alle.size(); ++i) {
        EXPECT_EQ(bloecke[i]->text(), alle[i].text) << i;
        EXPECT_EQ(bloecke[i]->parentWidget()->findChild<QLabel *>(u"lizenz-pakete"_s)->text(),
                  alle[i].pakete.join(u", "_s))
            << i;
    }
    EXPECT_EQ(bloecke.last()->findChild<QLabel *>()->textFormat(), Qt::PlainText);
    EXPECT_EQ(h.focusLabel(), "lizenz-text-0") << "the first long notice takes the focus";
    h.hoverSweep();
    h.savePicture(u"licences"_s);
}

// ---- on a television, by the remote ----

// The program's settings area in a home shell; every other area a plain page.
class MitEinstellungen final : public HomeScreens
{
public:
    QWidget *bauen(int bereich, bool kacheln, const BereichsRueckrufe &r, QWidget *parent) override
    {
        if (bereich == Bereich::settings)
            return HomeScreens::bauen(bereich, kacheln, r, parent);
        auto *seite = new QLabel(u"Bereich %1"_s.arg(bereich), parent);
        seite->setObjectName(u"seite-%1"_s.arg(bereich));
        return seite;
    }
    bool hatStartseite() const override { return false; }
};

class SettingsScreenTvTest : public SettingsRootTest
{
public:
    SettingsScreenTvTest() : SettingsRootTest(ScreenHarness::kTv)
    {
        HomeScreens::install(&bildschirme);
        MemoryJanitor::install(&hausmeister);
        SyncService::install(&sync);
    }
    ~SettingsScreenTvTest() override
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        // The shell follows the lifecycle observer, which goes first.
        delete h.window()->findChild<HomeShell *>();
        h.waitForFrames();
        SyncService::install(nullptr);
        MemoryJanitor::install(nullptr);
        HomeScreens::install(nullptr);
    }

    void shellZeigen()
    {
        showAppRoot(h, [this](QWidget *parent) {
            HomeShell::Umgebung u;
            u.scheduler = &h.scheduler();
            u.clock = &h.scheduler().clock;
            u.lebenslauf = &lebenslauf;
            u.beenden = [] {};
            return new HomeShell(u, parent);
        });
        h.waitForFrames();
    }
    /// The PIN typed with the remote's number keys into the dialog's field, then OK on the dialog's OK button.
    void pinAmFernseher(const QString &pin)
    {
        ASSERT_NE(dialog(u"pin-dialog"_s), nullptr);
        for (const QChar ziffer : pin)
            h.press(Qt::Key_0 + ziffer.digitValue());
        h.press(Qt::Key_Down);
        for (int i = 0; i < 3 && h.focusLabel() != u"pin-ok"_s; ++i)
            h.press(Qt::Key_Right);
        ASSERT_EQ(h.focusLabel(), u"pin-ok"_s);
        h.press(Qt::Key_Return);
        h.waitForFrames();
    }
    /// Down the rail to the settings and into them by OK.
    void ueberDieLeiste()
    {
        ASSERT_TRUE(TvFocusRegistry::showAndFocusRail());
        TvFocusRegistry::showAndFocusRail()(false);
        h.waitForFrames();
        for (int i = 0; i < 14 && h.focusLabel() != u"rail-settings"_s; ++i)
            h.press(Qt::Key_Down);
        ASSERT_EQ(h.focusLabel(), u"rail-settings"_s);
        h.press(Qt::Key_Select);
        h.advanceMs(300);
    }

    MitEinstellungen bildschirme;
    Hausmeister hausmeister;
    ZaehlSync sync;
    SyncLifecycleObserver lebenslauf{&h.scheduler().clock};
};

// The rail leads into the settings onto the recordings row; the rows, a page and the licence blocks are walked by
// the remote, Back returns to the row, and arrow-left from the rows to the rail.
TEST_F(SettingsScreenTvTest, TheRemoteWalksFromTheRailThroughTheRowsAndTheLicences)
{
    lizenzenAnmelden();
    laden(kErwachsene);
    shellZeigen();
    ASSERT_NO_FATAL_FAILURE(ueberDieLeiste());
    EXPECT_EQ(h.focusLabel(), "settings-first");
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->findChild<QToolButton *>(u"settings-root-back"_s)->isVisible(), true);
    EXPECT_EQ(titel(),
              (QStringList{"Recordings", "Screen margin", "Extra content", "Help", "Subscriptions & IPTV access",
                           "Open-source licences", "Profiles", "Support", "Playback"}));
    EXPECT_EQ(row(u"settings-bildrand"_s)->zeile(), "No margin: the app fills the whole screen.");
    h.savePicture(u"settings_root_tv"_s);

    runterBis(u"settings-lizenzen"_s);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_NE(qobject_cast<LizenzenScreen *>(Navigator::instance().top()), nullptr);
    h.waitForFrames();
    ASSERT_EQ(h.focusLabel(), "lizenz-text-0");
    // Down scrolls a long text to its end, then passes the short one by and moves on to the next long one.
    QStringList besucht{h.focusLabel()};
    for (int i = 0; i < 40 && besucht.size() < 2; ++i) {
        auto *block = qobject_cast<ScrollText *>(QApplication::focusWidget());
        ASSERT_NE(block, nullptr) << h.focusLabel().toStdString();
        const QScrollBar *leiste = block->bereich()->verticalScrollBar();
        const int ziel = std::min(leiste->maximum(), leiste->value() + int(0.8 * LizenzenScreen::kBlockHoehe) - 1);
        h.press(Qt::Key_Down);
        if (h.focusLabel() != besucht.last())
            besucht << h.focusLabel();
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return leiste->value() >= ziel; }, 5'000));
    }
    EXPECT_EQ(besucht, (QStringList{"lizenz-text-0", "lizenz-text-2"}));
    h.savePicture(u"licences_tv"_s);
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "settings-lizenzen");
    // The remote's own Back key leaves the page the same way.
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_NE(qobject_cast<LizenzenScreen *>(Navigator::instance().top()), nullptr);
    h.press(Qt::Key_Back);
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "settings-lizenzen");

    h.press(Qt::Key_Left);
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "rail-settings") << "arrow-left from the rows goes to the rail";
}

// The extra-content row leads to the radio switch: off takes the radio area out of the shell's navigation and the
// More page at once, on brings it back, without a restart; the row's line follows.
TEST_F(SettingsScreenTvTest, TheRadioSwitchTakesTheAreaOutOfTheShellAndBringsItBack)
{
    laden(kErwachsene);
    // The switch stores its choice; a store without its file refuses, and the page puts the choice back.
    QCoro::waitFor(AppSettings::instance().load());
    shellZeigen();
    ASSERT_NO_FATAL_FAILURE(ueberDieLeiste());
    const HomeShell *shell = h.window()->findChild<HomeShell *>();
    const auto radioDa = [shell] {
        return shell->shownSections().contains(Bereich::radio) || shell->weitere().contains(Bereich::radio);
    };
    ASSERT_TRUE(radioDa());
    runterBis(u"settings-extras"_s);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_EQ(oben(), "extra-inhalte");
    EXPECT_EQ(h.focusLabel(), "extra-inhalte-radio");
    h.savePicture(u"extra_contents_tv"_s);

    // The page takes the next OK once its own switch shows the stored choice; the shell may follow before that.
    const auto schalter = [this] { return h.window()->findChild<SettingsRow *>(u"extra-inhalte-radio"_s); };
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !radioDa() && !schalter()->an(); }, 10'000));
    EXPECT_FALSE(AppSettings::instance().radio);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return radioDa() && schalter()->an(); }, 10'000));
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(row(u"settings-extras"_s)->zeile(), "Radio");
    EXPECT_EQ(h.focusLabel(), "settings-extras");
}

// A kids profile whose adult has a PIN: the locked card, opened by the PIN typed on the remote; the focus lands on
// the first row of the open list.
TEST_F(SettingsScreenTvTest, TheLockedCardOpensByThePinTypedOnTheRemote)
{
    laden(kKindGeschuetzt);
    shellZeigen();
    ASSERT_NO_FATAL_FAILURE(ueberDieLeiste());
    EXPECT_EQ(h.focusLabel(), "settings-first");
    EXPECT_TRUE(root()->gesperrt());
    h.savePicture(u"settings_locked_tv"_s);
    h.press(Qt::Key_Select);
    ASSERT_NO_FATAL_FAILURE(pinAmFernseher(u"1234"_s));
    // The window takes the keyboard back from the closed dialog; the focus request waits for it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return h.window()->isActiveWindow(); }));
    h.advanceMs(300);
    EXPECT_FALSE(root()->gesperrt());
    EXPECT_EQ(h.focusLabel(), "settings-first");
    EXPECT_EQ(row(u"settings-first"_s)->text(), "Recordings");
}

} // namespace
