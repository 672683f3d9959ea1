/*
 * Drives the profile detail page with keys, clicks and waiting, and compares what it shows with
 * what the profile store holds. A fixture writes a JSON profile list to the support directory,
 * installs its own store as the program's ProfileManager and pushes the page through the Navigator
 * onto a plain first page. From there the tests find rows, dialogs and sheets by object name, walk
 * the focus to them and wait until a saved value shows on its row. Store, sync, settings,
 * navigator and messenger are program-wide, so what one test installs or sets has to be taken back
 * before the next.
 */
#include "core/config/app_settings.h"
#include "core/profiles/profil_einstellungen.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/app_paths.h"
#include "features/settings/profil_blaetter.h"
#include "features/settings/profile_detail_screen.h"
#include "features/settings/settings_row.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/profile_avatars.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// Remembers the profiles dropped from the sync vault.
class ProfilDetailPurgeRecorder final : public SyncService
{
public:
    // Both upload hooks do nothing, so saving a profile during a test leaves no trace here and
    // `gepurgt` holds nothing but vault deletions.
    void scheduleUpload() override {}
    void pushNow() override {}
    QCoro::Task<bool> purgeProfile(QString id) override
    {
        // There is no suspension point in this body: the id is noted and success reported in one
        // go, so the page under test takes the path of a deletion that worked.
        gepurgt << id;
        co_return true;
    }
    QStringList gepurgt;
};

// This is the bare array; einrichten() wraps it into the whole file. Ben has neither a PIN nor a
// picture, which several tests use as their starting point, and Mia's PIN is there although she is
// a kids profile.
constexpr const char *kProfilDetailDrei = R"([{"id":"anna","name":"Anna","pin":"1111"},{"id":"ben","name":"Ben"},)"
                                          R"({"id":"mia","name":"Mia","isKids":true,"pin":"2222","avatarIndex":3}])";

// Anna (active, PIN 1111), Ben and the kids profile Mia (with a PIN from before) in the store's file; the page
// is pushed over a plain first page of the program's root.
class ProfileDetailTest : public ::testing::Test
{
public:
    // The members `h` and `store` carry their own initialisers and are built before this body
    // runs, so einrichten() can already use both. A list handed in must contain the id "anna",
    // because the file names her as active.
    explicit ProfileDetailTest(const char *profile = kProfilDetailDrei) { einrichten(profile); }
    explicit ProfileDetailTest(ScreenHarness::Tv tv) : h(tv) { einrichten(kProfilDetailDrei); }
    // The order matters: open dialogs go first, then the event loop gets its frames to finish what
    // their closing started, then the save is awaited while the store is still installed. Last,
    // the program-wide pointer is cleared, because `store` dies with this fixture.
    ~ProfileDetailTest() override
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        QCoro::waitFor(store.saveProfiles());
        AppSettings::instance().tmdbApiKey = QString();
        ProfileManager::install(nullptr);
    }

    // Writes the file before init() reads it, and installs the store before the root is shown, so
    // that whatever the root builds finds it. For the list [{"id":"anna","name":"Anna"}] the file
    // becomes {"profiles":[{"id":"anna","name":"Anna"}],"active":"anna"}.
    void einrichten(const char *profile)
    {
        QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
        EXPECT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(QByteArray(R"({"profiles":)") + profile + R"(,"active":"anna"})");
        datei.close();
        ProfileManager::install(&store);
        QCoro::waitFor(store.init());
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }

    // Pushes the page on top of whatever is there, so a second call without a pop stacks two
    // detail pages. The ASSERT inside leaves this helper and not the calling test, which then runs
    // on and fails at its next check.
    void oeffnen(const QString &id)
    {
        std::shared_ptr<Profile> profil = store.liveProfile(id);
        // The lambda holds the shared pointer by value and thus its own share of the profile. The
        // page gets the live object and not a copy, which is why tests can change it from outside
        // and expect the page to follow.
        Navigator::instance().push([profil](QWidget *parent) { return new ProfileDetailScreen(profil, parent); });
        h.waitForFrames();
        // The sport, area and category rows come once the profile's settings are read.
        ASSERT_TRUE(QTest::qWaitFor([this] { return row("profil-sport") && row("profil-sport")->isVisible(); }));
        h.waitForFrames();
    }

    // Looked up anew at each call, so it follows the navigator: after a sub-page opens, seite() is
    // that sub-page and row() searches there, not on the detail page beneath.
    QWidget *seite() const { return Navigator::instance().top(); }
    SettingsRow *row(const QString &name) const { return seite()->findChild<SettingsRow *>(name); }
    // Gives a copy as the profile stands at the moment of the call, so a wait has to call it again
    // in its condition. The live pointer is dereferenced unchecked: for a profile that may be
    // gone, ask store.liveProfile() and compare with null.
    Profile profil(const QString &id) const { return *store.liveProfile(id); }
    // A closed dialog can still be a child of the window until it is destroyed. The visibility
    // check skips it, so null means that no dialog of this name is on screen.
    QDialog *dialog(const QString &name)
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>(name))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // This and pinTitel() use the found objects unchecked, so a test asserts first that the dialog
    // is there.
    QString titel(QDialog *d) { return d->findChild<QLabel *>(QStringLiteral("tafel-titel"))->text(); }
    QString pinTitel() { return dialog("pin-dialog")->findChild<QLabel *>("pin-titel")->text(); }

    // The focus stops from the one it stands on down to the last, blank-separated.
    std::string stopsNachUnten()
    {
        // The walk ends when Down no longer moves the focus, or when it comes round to the first
        // stop, so it works for a list that stops at its end and for one that wraps. Stops a, b, c
        // give "a b c". The limit of 30 presses keeps a focus that jumps about from looping
        // forever.
        QStringList stops{h.focusLabel()};
        for (int i = 0; i < 30; ++i) {
            h.press(Qt::Key_Down);
            if (h.focusLabel() == stops.back() || h.focusLabel() == stops.front())
                break;
            stops << h.focusLabel();
        }
        return stops.join(u' ').toStdString();
    }
    void runterBis(const QString &name)
    {
        // The focus is compared before a key is sent, so nothing is pressed when it already stands
        // there. Since Down is the one key used, a row above the focus is reached only by wrapping
        // past the end of the page.
        for (int i = 0; i < 30 && h.focusLabel() != name; ++i)
            h.press(Qt::Key_Down);
        ASSERT_EQ(h.focusLabel(), name);
    }
    // OK on a field opens it for typing; OK again submits.
    void tippe(const QString &text, bool absenden = true)
    {
        // "tv-field" is the stop around the editor. When the focus is elsewhere, as after a Return
        // that already opened the editor, this extra Return is left out, because it would submit
        // the entry.
        if (h.focusLabel() == "tv-field")
            h.press(Qt::Key_Return);
        for (const QChar c : text) {
            // Key codes are computed from the character: '4' is Key_0 + 4, and 'r' becomes 'R', 17
            // places after 'A', so Key_A + 17. That holds for the letters A to Z, digits and the
            // blank, and for no umlauts or punctuation. Shift is added for a capital.
            if (c.isDigit())
                h.press(Qt::Key_0 + c.digitValue());
            else if (c == u' ')
                h.press(Qt::Key_Space);
            else
                h.press(Qt::Key_A + (c.toUpper().unicode() - 'A'), false,
                        c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        }
        // Without submitting, the editor stays open. The tests for a new PIN need this, since a
        // second field still has to repeat the entry.
        if (!absenden)
            return;
        h.press(Qt::Key_Return);
        // A submitted entry may lead straight to another dialog, for instance from the name to a
        // PIN. Activating the main window would then take the focus away from it, so that happens
        // only when no dialog is left.
        if (!offenerDialog())
            fensterAktiv();
    }
    // Finds any visible dialog whatever its name, which lets a caller check that nothing is open
    // or that the one that opened is the expected one.
    QDialog *offenerDialog()
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // The offscreen platform gives the window back no activation once a dialog is gone; a window system does.
    void fensterAktiv()
    {
        h.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(h.window()));
        h.waitForFrames();
    }

    // Declaration order counts: the store is built from the harness's clock and scheduler, so `h`
    // has to come first, and on destruction the store goes before them.
    ScreenHarness h;
    ProfileManager store{h.scheduler().clock, h.scheduler()};
};

class ProfileDetailScreenTest : public ProfileDetailTest
{};

// Rows in the lower half of the page: a click opens a row's sheet or turns its switch at once, once, and the page
// stays where the hand found it.
TEST_F(ProfileDetailScreenTest, AClickOnALowerRowActsAtOnceAndThePageStays)
{
    oeffnen("anna");
    QScrollArea *flaeche = seite()->findChild<QScrollArea *>();
    QScrollBar *leiste = flaeche->verticalScrollBar();
    // Maps the row's centre into the coordinates of the visible part of the scroll area. In a
    // viewport 600 high, centres from 301 to 599 pass; a row scrolled out below fails, so the
    // clicks that follow hit something that is really on screen.
    const auto inDerUnterenHaelfte = [flaeche](QWidget *w) {
        const int mitte = w->mapTo(flaeche->viewport(), w->rect().center()).y();
        return mitte > flaeche->viewport()->height() / 2 && mitte < flaeche->viewport()->height();
    };
    const struct
    {
        const char *zeile, *blatt;
    } faelle[] = {
        {"profil-design", "design-blatt"}, {"profil-optik", "optik-blatt"}, {"profil-sprache", "sprach-blatt"}};
    for (const auto &f : faelle) {
        // The focus that comes back from a sheet has scrolled the page: the hand scrolls it back to the top.
        leiste->setValue(0);
        ASSERT_TRUE(inDerUnterenHaelfte(row(f.zeile))) << f.zeile;
        h.click(row(f.zeile));
        EXPECT_EQ(leiste->value(), 0) << f.zeile;
        ASSERT_NE(dialog(f.blatt), nullptr) << f.zeile;
        // findChildren counts hidden dialogs as well. One in total therefore also proves that the
        // sheet of the round before has been destroyed and not merely hidden.
        EXPECT_EQ(h.window()->findChildren<QDialog *>().size(), 1) << f.zeile << ": one sheet";
        h.press(Qt::Key_Escape);
        fensterAktiv();
    }
    leiste->setValue(0);
    // The old value is kept so that a double turn shows up: the wait ends at the first change,
    // further frames run, and a second turn would by then have brought the switch back to where it
    // began.
    const bool startseite = profil("anna").startseite;
    ASSERT_TRUE(inDerUnterenHaelfte(row("profil-startseite")));
    h.click(row("profil-startseite"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return profil("anna").startseite != startseite; }));
    h.waitForFrames();
    EXPECT_EQ(profil("anna").startseite, !startseite) << "turned once";
    EXPECT_EQ(leiste->value(), 0);
    h.savePicture("profile_detail_after_clicks");
}

TEST_F(ProfileDetailScreenTest, AnAdultAndAKidsProfileShowTheirRowsInOrder)
{
    oeffnen("anna");
    EXPECT_EQ(seite()->findChild<QLabel *>("profile-detail-title")->text(), "Anna");
    h.hoverSweep();
    h.savePicture("profile_detail");
    // On opening, the page itself holds the focus, and the first Down moves it onto the first row.
    // That is why the list of stops below starts with a row and not with the page.
    EXPECT_EQ(h.focusLabel(), "profile-detail") << "no row takes the focus by itself";
    h.press(Qt::Key_Down);
    // The stops show which rows apply, since hidden ones cannot take the focus. Anna is active, so
    // she has profil-aktiv in place of profil-wechseln; she has a PIN, so there is a row to remove
    // it; and as an adult she gets no age rating or allowed categories.
    EXPECT_EQ(stopsNachUnten(), "profil-aktiv profil-name profil-bild profil-design profil-optik profil-sprache "
                                "profil-startseite profil-sport profil-bereiche profil-kategorien "
                                "profil-start-einrichten profil-kids profil-pin profil-pin-weg profil-loeschen");
    EXPECT_EQ(row("profil-aktiv")->text(), "Active profile");
    EXPECT_EQ(row("profil-name")->zeile(), "Anna");
    EXPECT_EQ(row("profil-design")->zeile(), "Colour like the device  \u00B7  Glass like the device");
    EXPECT_EQ(row("profil-optik")->zeile(), "Match the device's look");
    EXPECT_EQ(row("profil-sprache")->zeile(), "Like the device");
    EXPECT_EQ(row("profil-sport")->zeile(), "Nothing chosen yet \u2014 the sports list then shows everything.");
    EXPECT_EQ(row("profil-pin")->text(), "Change PIN");
    EXPECT_EQ(row("profil-loeschen")->text(), "Delete profile");

    // Anna's page is still on the stack underneath. Mia's opens over it, which is the situation
    // the scroll check is about.
    oeffnen("mia");
    EXPECT_EQ(seite()->findChild<QScrollArea *>()->verticalScrollBar()->value(), 0)
        << "the page opens at its top, though a row of it had the focus for a moment while the page below went";
    h.hoverSweep();
    h.savePicture("profile_detail_kids");
    h.press(Qt::Key_Down);
    EXPECT_EQ(stopsNachUnten(), "profil-wechseln profil-name profil-bild profil-design profil-optik profil-sprache "
                                "profil-startseite profil-sport profil-bereiche profil-kategorien "
                                "profil-start-einrichten profil-kids profil-tmdb-knopf profil-fsk profil-erlaubt-live "
                                "profil-erlaubt-vod profil-erlaubt-series profil-loeschen")
        << "a kids profile has no PIN rows, even with a PIN from before";
    // Mia's entry in the JSON names no age rating, so 12 is what the page shows for a kids profile
    // where none was stored.
    EXPECT_EQ(row("profil-fsk")->zeile(), "Age rating 12");
    EXPECT_EQ(row("profil-erlaubt-vod")->text(), "Allowed categories: Movies");
    EXPECT_EQ(seite()->findChild<ProfileAvatar *>("profil-avatar")->bild(), 3);
    // The end of the page, for a look at the kids rows.
    for (int i = 0; i < 5; ++i)
        h.press(Qt::Key_Up);
    h.hoverSweep();
    h.savePicture("profile_detail_kids_end");
}

class ProfileDetailEinzelTest : public ProfileDetailTest
{
public:
    // One profile without a PIN: both rows checked in the next test depend on exactly these two
    // facts.
    ProfileDetailEinzelTest() : ProfileDetailTest(R"([{"id":"anna","name":"Anna"}])") {}
};

TEST_F(ProfileDetailEinzelTest, ASingleProfileHasNoDeleteRowAndAnAdultWithoutPinOffersSetPin)
{
    oeffnen("anna");
    // The row exists and is merely hidden. row() has to find it before isVisible() can be asked,
    // so leaving it out of the page altogether would crash here instead of passing.
    EXPECT_FALSE(row("profil-loeschen")->isVisible());
    EXPECT_FALSE(row("profil-pin-weg")->isVisible());
    EXPECT_EQ(row("profil-pin")->text(), "Set PIN");
    EXPECT_EQ(row("profil-pin")->zeile(), "Without a PIN, anyone can open this profile");
}

TEST_F(ProfileDetailScreenTest, SwitchingAsksTheProfilesPinAndThePageThenShowsItActive)
{
    // Mia's page shows no PIN rows, yet her PIN still guards the switch to her: 9999 is refused
    // and 2222 let through. After the switch profil-aktiv stands in place of profil-wechseln and
    // takes over its focus.
    oeffnen("mia");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "profil-wechseln");
    h.press(Qt::Key_Select);
    ASSERT_NE(dialog("pin-dialog"), nullptr);
    EXPECT_EQ(pinTitel(), "PIN for \"Mia\"");
    tippe("9999");
    EXPECT_EQ(store.activeId(), "anna") << "a wrong PIN switches nothing";
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Wrong PIN.");

    runterBis("profil-wechseln");
    h.press(Qt::Key_Select);
    tippe("2222");
    ASSERT_TRUE(QTest::qWaitFor([this] { return row("profil-aktiv")->isVisible(); }));
    h.waitForFrames();
    EXPECT_EQ(store.activeId(), "mia");
    EXPECT_FALSE(row("profil-wechseln")->isVisible());
    EXPECT_EQ(h.focusLabel(), "profil-aktiv");
}

TEST_F(ProfileDetailScreenTest, TurningAKidsProfileAdultAsksTheGuardsPinTurningOnAsksNothing)
{
    // The guards are the other profiles that have a PIN. With none, the switch turns at once; with
    // one, the dialog names that profile; with two, the title speaks of an adult profile in
    // general and either PIN will do. The refused 2222 is Mia's own PIN, so she cannot release
    // herself with it.
    const struct
    {
        const char *fall;
        const char *anderePins; // Anna's and Ben's PINs, "-" for none
        const char *titel;      // empty: no dialog
        const char *pin;
        bool erwachsen;
    } faelle[] = {
        {"no guard", "-,-", "", "", true},
        {"one guard, wrong PIN", "1111,-", "PIN for \"Anna\"", "2222", false},
        {"one guard", "1111,-", "PIN for \"Anna\"", "1111", true},
        {"two guards, either PIN", "1111,3333", "PIN of an adult profile", "3333", true},
    };
    for (const auto &f : faelle) {
        // "1111,-" splits into "1111" and "-": Anna gets the PIN 1111 and Ben an empty one, which
        // stands for no PIN. Both are set in each round, so no PIN is left over from the round
        // before.
        const QStringList pins = QString::fromLatin1(f.anderePins).split(u',');
        store.liveProfile("anna")->setzePin(pins[0] == "-" ? QString() : pins[0]);
        store.liveProfile("ben")->setzePin(pins[1] == "-" ? QString() : pins[1]);
        store.liveProfile("mia")->isKids = true;
        oeffnen("mia");
        // Read after the page has opened, so that the comparison below covers nothing but the
        // switch: one step up for a change that was saved, none for a refused one.
        const int revision = AppSettings::instance().revision.value();
        runterBis("profil-kids");
        h.press(Qt::Key_Select);
        if (*f.titel) {
            ASSERT_NE(dialog("pin-dialog"), nullptr) << f.fall;
            EXPECT_EQ(pinTitel(), QString::fromUtf8(f.titel)) << f.fall;
            tippe(QString::fromLatin1(f.pin));
        }
        EXPECT_EQ(dialog("pin-dialog"), nullptr) << f.fall;
        // A refused change has no visible effect to wait for. That case relies on the frames
        // below, after which the profile must still be a kids profile.
        if (f.erwachsen) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return row("profil-pin")->isVisible(); })) << f.fall;
        }
        h.waitForFrames();
        EXPECT_EQ(profil("mia").isKids, !f.erwachsen) << f.fall;
        EXPECT_EQ(AppSettings::instance().revision.value(), revision + (f.erwachsen ? 1 : 0)) << f.fall;
        EXPECT_EQ(row("profil-pin")->isVisible(), f.erwachsen) << f.fall;
        EXPECT_EQ(row("profil-fsk")->isVisible(), !f.erwachsen) << f.fall;
        if (f.erwachsen) {
            runterBis("profil-kids");
            h.press(Qt::Key_Select);
            EXPECT_EQ(dialog("pin-dialog"), nullptr) << f.fall << ": turning on asks nothing";
            ASSERT_TRUE(QTest::qWaitFor([this] { return profil("mia").isKids; })) << f.fall;
        }
        Navigator::instance().popToFirst();
    }
}

TEST_F(ProfileDetailScreenTest, RenamingOntoAPinGuardedNameNeedsThatPinToo)
{
    oeffnen("ben");
    // The first round enters a wrong PIN and must leave "Ben"; the second enters Anna's and gets
    // the new name. Both go through the same dialogs, so the PIN alone makes the difference.
    const struct
    {
        const char *annasPin;
        const char *name;
    } versuche[] = {{"1234", "Ben"}, {"1111", "anna"}};
    for (const auto &v : versuche) {
        runterBis("profil-name");
        h.press(Qt::Key_Select);
        ASSERT_NE(dialog("namens-dialog"), nullptr);
        EXPECT_EQ(titel(dialog("namens-dialog")), "Change name");
        // Return opens the field, and three Backspaces take away "Ben". The entry " anna " then
        // has blanks around it and a small a, and still counts as Anna's name, which is why her
        // PIN is asked.
        h.press(Qt::Key_Return);
        for (int i = 0; i < 3; ++i)
            h.press(Qt::Key_Backspace);
        tippe(QStringLiteral(" anna "));
        ASSERT_NE(dialog("pin-dialog"), nullptr) << "Ben has no PIN, Anna has " << h.focusLabel().toStdString();
        EXPECT_EQ(pinTitel(), "PIN for \"Anna\"");
        tippe(QString::fromLatin1(v.annasPin));
        EXPECT_EQ(offenerDialog(), nullptr);
        // In the first round the row already shows "Ben" and the wait ends at once. The frames and
        // the check of the stored name after it are what would catch a late rename.
        ASSERT_TRUE(QTest::qWaitFor([&] { return row("profil-name")->zeile() == QString::fromLatin1(v.name); }));
        h.waitForFrames();
        EXPECT_EQ(profil("ben").name, QString::fromLatin1(v.name));
    }
    EXPECT_EQ(profil("ben").name, "anna") << "trimmed, as typed";
    EXPECT_EQ(row("profil-name")->zeile(), "anna");
    EXPECT_EQ(seite()->findChild<QLabel *>("profile-detail-title")->text(), "anna");
}

TEST_F(ProfileDetailScreenTest, ASyncTakeOverDuringTheRenameKeepsBothTheNameAndThePulledFields)
{
    oeffnen("ben");
    runterBis("profil-name");
    h.press(Qt::Key_Select);
    ASSERT_NE(dialog("namens-dialog"), nullptr);
    // The file is replaced and reloaded while the name dialog is open, as a pull would do it. Ben
    // comes back with picture 5, which the page did not know when the dialog opened.
    QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.write(R"({"profiles":[{"id":"anna","name":"Anna","pin":"1111"},{"id":"ben","name":"Ben","avatarIndex":5},)"
                R"({"id":"mia","name":"Mia","isKids":true}],"active":"anna"})");
    datei.close();
    QCoro::waitFor(store.reload());
    h.press(Qt::Key_Return);
    // One Backspace turns "Ben" into "Be", and "rt" makes it "Bert". Writing back the whole
    // profile as it was before the reload would save the name but lose picture 5.
    h.press(Qt::Key_Backspace);
    tippe(QStringLiteral("rt"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return row("profil-name")->zeile() == "Bert"; }));
    EXPECT_EQ(profil("ben").avatarIndex, 5);
    EXPECT_EQ(seite()->findChild<ProfileAvatar *>("profil-avatar")->bild(), 5);
}

TEST_F(ProfileDetailScreenTest, APullThatDeletesTheProfileClosesThePage)
{
    oeffnen("ben");
    QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    // Ben's entry stays in the file, marked with "del". After the reload the store no longer hands
    // him out as a live profile, and the page open on him has to go.
    datei.write(R"({"profiles":[{"id":"anna","name":"Anna","pin":"1111"},{"id":"ben","name":"Ben","del":true},)"
                R"({"id":"mia","name":"Mia","isKids":true}],"active":"anna"})");
    datei.close();
    QCoro::waitFor(store.reload());
    // What the sync raises after taking over pulled files.
    AppSettings::instance().revision.set(AppSettings::instance().revision.value() + 1);
    h.waitForFrames();
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(store.liveProfile("ben"), nullptr) << "and nothing wrote it back";
}

TEST_F(ProfileDetailScreenTest, AnAllowedCategoriesRowOpensTheKidsCategoriesOfItsSection)
{
    oeffnen("mia");
    runterBis("profil-erlaubt-series");
    h.press(Qt::Key_Select);
    // seite() now means the sub-page, since it is on top. After Escape the same call gives the
    // detail page again.
    ASSERT_EQ(seite()->objectName(), "kids-categories");
    EXPECT_EQ(seite()->findChild<QLabel *>("kids-categories-title")->text(), "Mia: Series");
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(seite()->objectName(), "profile-detail");
}

TEST_F(ProfileDetailScreenTest, AgeRatingSixteenIsSavedOnceAndEighteenMarksNoRow)
{
    store.liveProfile("mia")->maxFsk = 18;
    oeffnen("mia");
    runterBis("profil-fsk");
    h.press(Qt::Key_Select);
    QDialog *d = dialog("fsk-dialog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(titel(d), "Maximum age rating for \"Mia\"");
    // With 18 stored, none of the offered steps may show as chosen. The 16 picked afterwards is
    // therefore a real change, and the revision must rise by exactly one for it.
    for (const int stufe : kFskStufen)
        EXPECT_FALSE(d->findChild<SettingsRow *>(QStringLiteral("fsk-%1").arg(stufe))->an()) << stufe;
    const int revision = AppSettings::instance().revision.value();
    runterBis("fsk-16");
    h.press(Qt::Key_Select);
    fensterAktiv();
    ASSERT_TRUE(QTest::qWaitFor([this] { return row("profil-fsk")->zeile() == "Age rating 16"; }));
    EXPECT_EQ(profil("mia").maxFsk, 16);
    h.waitForFrames();
    EXPECT_EQ(AppSettings::instance().revision.value(), revision + 1);
    EXPECT_EQ(row("profil-fsk")->zeile(), "Age rating 16");
    EXPECT_EQ(profil("mia").hatPin(), true) << "no PIN asked, none changed";
}

TEST_F(ProfileDetailScreenTest, SetChangeAndRemoveThePin)
{
    oeffnen("ben");
    runterBis("profil-pin");
    h.press(Qt::Key_Select);
    ASSERT_NE(dialog("pin-dialog"), nullptr) << "Set PIN asks no old one";
    EXPECT_EQ(pinTitel(), "New PIN for \"Ben\"");
    // The first entry is left unsent. Escape closes just the editor and not the dialog, Down moves
    // to the second field, and the next tippe() opens that one and submits both.
    tippe("4321", false);
    // Out of the editor, down to the field that repeats the entry.
    h.press(Qt::Key_Escape);
    h.press(Qt::Key_Down);
    tippe("4321");
    ASSERT_TRUE(QTest::qWaitFor([this] { return row("profil-pin")->text() == "Change PIN"; }));
    EXPECT_TRUE(profil("ben").pinPasst("4321"));
    h.waitForFrames();
    EXPECT_EQ(row("profil-pin")->text(), "Change PIN");
    EXPECT_EQ(row("profil-pin")->zeile(), "PIN protected");
    EXPECT_TRUE(row("profil-pin-weg")->isVisible());

    h.press(Qt::Key_Up);
    runterBis("profil-pin");
    h.press(Qt::Key_Select);
    ASSERT_NE(dialog("pin-dialog"), nullptr);
    EXPECT_EQ(pinTitel(), "PIN for \"Ben\"") << "changing asks the current PIN first";
    tippe("4321");
    // The check of the old PIN and the entry of the new one use the same object name, so the title
    // is what tells the two steps apart.
    ASSERT_NE(dialog("pin-dialog"), nullptr);
    EXPECT_EQ(pinTitel(), "New PIN for \"Ben\"");
    tippe("5678", false);
    h.press(Qt::Key_Escape);
    h.press(Qt::Key_Down);
    tippe("5678");
    // The row reads "Change PIN" before and after this step, so waiting for its text would end too
    // early. The wait asks the profile itself.
    ASSERT_TRUE(QTest::qWaitFor([this] { return profil("ben").pinPasst("5678"); }));

    runterBis("profil-pin-weg");
    h.press(Qt::Key_Select);
    ASSERT_NE(dialog("pin-dialog"), nullptr);
    EXPECT_EQ(pinTitel(), "PIN for \"Ben\"");
    tippe("5678");
    ASSERT_TRUE(QTest::qWaitFor([this] { return row("profil-pin")->text() == "Set PIN"; }));
    EXPECT_FALSE(profil("ben").hatPin());
    h.waitForFrames();
    EXPECT_EQ(row("profil-pin")->text(), "Set PIN");
    EXPECT_FALSE(row("profil-pin-weg")->isVisible());
}

TEST_F(ProfileDetailScreenTest, ThePageClosedUnderAnOpenPinDialogChangesNothing)
{
    oeffnen("anna");
    runterBis("profil-pin-weg");
    h.press(Qt::Key_Select);
    ASSERT_NE(dialog("pin-dialog"), nullptr);
    // The page is popped while its dialog waits for an answer. The dialog must close with it, and
    // the unanswered question must count as a no: Anna keeps 1111.
    Navigator::instance().pop();
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog("pin-dialog") == nullptr; })) << "the dialog goes with its page";
    EXPECT_TRUE(profil("anna").pinPasst("1111"));
}

TEST_F(ProfileDetailScreenTest, DeletingAsksThenRemovesTheProfileEverywhereAndClosesThePage)
{
    ProfilDetailPurgeRecorder sync;
    // The recorder lives on this test's stack and the fixture's destructor does not uninstall a
    // sync, hence the install(nullptr) as the last step.
    SyncService::install(&sync);
    oeffnen("ben");
    runterBis("profil-loeschen");
    h.press(Qt::Key_Select);
    QDialog *frage = dialog("loesch-frage");
    ASSERT_NE(frage, nullptr);
    EXPECT_EQ(titel(frage), "Delete profile \"Ben\"?");
    h.press(Qt::Key_Escape);
    fensterAktiv();
    EXPECT_NE(store.liveProfile("ben"), nullptr) << "dismissing deletes nothing";

    runterBis("profil-loeschen");
    h.press(Qt::Key_Select);
    h.hoverSweep();
    h.savePicture("profile_detail_delete");
    EXPECT_EQ(h.focusLabel(), "loesch-abbrechen") << "a deletion opens on Cancel";
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "loesch-ja");
    h.press(Qt::Key_Select);
    fensterAktiv();
    ASSERT_TRUE(QTest::qWaitFor([] { return Navigator::instance().depth() == 1; }));
    // Comparing the whole list proves both the right id and a single purge; the earlier Escape
    // must have added nothing.
    EXPECT_EQ(sync.gepurgt, QStringList{"ben"});
    h.waitForFrames();
    EXPECT_EQ(store.liveProfile("ben"), nullptr);
    EXPECT_EQ(Navigator::instance().depth(), 1) << "the page closed";
    SyncService::install(nullptr);
}

class ProfileDetailTvTest : public ProfileDetailTest
{
public:
    ProfileDetailTvTest() : ProfileDetailTest(ScreenHarness::kTv) {}
};

TEST_F(ProfileDetailTvTest, TheDeleteQuestionOpensOnCancelAndADoubledOkDeletesNothing)
{
    ProfilDetailPurgeRecorder sync;
    SyncService::install(&sync);
    oeffnen("ben");
    runterBis("profil-loeschen");
    h.press(Qt::Key_Select);
    ASSERT_NE(dialog("loesch-frage"), nullptr);
    // Time passes before the focus is read, so a button that took the focus shortly after opening
    // would be noticed. The second OK then falls on Cancel.
    h.advanceMs(FokusKnopf::kRetakeMs * 3);
    h.savePicture("profile_detail_delete_tv");
    EXPECT_EQ(h.focusLabel(), "loesch-abbrechen");
    h.press(Qt::Key_Select);
    fensterAktiv();
    EXPECT_EQ(dialog("loesch-frage"), nullptr);
    EXPECT_NE(store.liveProfile("ben"), nullptr);
    EXPECT_TRUE(sync.gepurgt.isEmpty());
    SyncService::install(nullptr);
}

// Each dialog and sheet of the page, opened by OK on its row and closed by Back or by a choice, leaves the remote's
// focus on that row, also where the choice changes the settings and the pages beneath rebuild (the home shell takes
// the focus for its new area then, as it does when it shows).
TEST_F(ProfileDetailTvTest, EveryDialogAndSheetGivesTheFocusBackToItsRow)
{
    // The pages are widgets of one stacked widget, and index 0 is the plain first page. The button
    // put there plays the home shell: it grabs the focus whenever the settings revision changes,
    // although a page lies over it.
    auto *stapel = qobject_cast<QStackedWidget *>(Navigator::instance().top()->parentWidget());
    ASSERT_NE(stapel, nullptr);
    auto *darunter = new QPushButton(QStringLiteral("shell"), stapel->widget(0));
    darunter->setObjectName(QStringLiteral("shell-eintrag"));
    QObject::connect(&AppSettings::instance().revision, &ObservableSignal::changed, darunter,
                     [darunter] { darunter->setFocus(Qt::OtherFocusReason); });
    const struct
    {
        const char *profil;
        const char *zeile;
        const char *dialog;
        // The keys that close the dialog. Most rounds use Back; for loesch-frage, Select lands on
        // Cancel, and the last round picks an age rating. That pick saves, raises the revision and
        // so sets off the button's grab for the focus.
        QList<int> schliessen;
    } faelle[] = {
        {"ben", "profil-name", "namens-dialog", {Qt::Key_Back}},
        {"ben", "profil-bild", "avatar-auswahl", {Qt::Key_Back}},
        {"ben", "profil-design", "design-blatt", {Qt::Key_Back}},
        {"ben", "profil-optik", "optik-blatt", {Qt::Key_Back}},
        {"ben", "profil-sprache", "sprach-blatt", {Qt::Key_Back}},
        {"ben", "profil-pin", "pin-dialog", {Qt::Key_Back}},
        {"ben", "profil-loeschen", "loesch-frage", {Qt::Key_Select}},
        {"mia", "profil-fsk", "fsk-dialog", {Qt::Key_Back}},
        {"mia", "profil-fsk", "fsk-dialog", {Qt::Key_Down, Qt::Key_Select}},
    };
    for (const auto &f : faelle) {
        oeffnen(f.profil);
        runterBis(f.zeile);
        h.press(Qt::Key_Select);
        h.advanceMs(FokusKnopf::kRetakeMs * 3);
        QDialog *d = offenerDialog();
        ASSERT_NE(d, nullptr) << f.zeile;
        EXPECT_EQ(d->objectName(), f.dialog) << f.zeile;
        for (const int taste : f.schliessen)
            h.press(taste);
        ASSERT_TRUE(QTest::qWaitFor([this] { return offenerDialog() == nullptr; })) << f.zeile;
        h.advanceMs(FokusKnopf::kRetakeMs * 3);
        h.waitForFrames();
        // The number of keys in the message tells the two profil-fsk rounds apart: 1 is Back, 2 is
        // the choice.
        EXPECT_EQ(h.focusLabel(), f.zeile) << f.zeile << " " << f.schliessen.size();
        // The keys work on the page: the next arrow moves from the row, Back does not reach the shell.
        h.press(Qt::Key_Up);
        EXPECT_NE(h.focusLabel(), f.zeile) << f.zeile;
        EXPECT_NE(h.focusLabel(), "shell-eintrag") << f.zeile;
        Navigator::instance().popToFirst();
        h.waitForFrames();
    }
}

TEST_F(ProfileDetailScreenTest, StartPageAndLookShowTheNextStartNoticeForThreeSeconds)
{
    oeffnen("ben");
    runterBis("profil-startseite");
    h.press(Qt::Key_Select);
    // With the start page off there is nothing to set up for it, so its set-up row disappears. Its
    // absence is the sign that the change has arrived.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !row("profil-start-einrichten")->isVisible(); }));
    EXPECT_FALSE(profil("ben").startseite);
    h.waitForFrames();
    EXPECT_FALSE(row("profil-start-einrichten")->isVisible());
    EXPECT_EQ(row("profil-startseite")->zeile(), "The app begins straight at live TV.");
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Applies from the next start of the app.");
    // Two of the first notice's three seconds go by here. The second notice has the same text, so
    // only timing can show whether it got its own: 2000 ms after it the first would long be over,
    // and after another 1000 ms the text must be gone.
    h.advanceMs(2000);

    runterBis("profil-optik");
    for (int i = 0; i < 3 && h.focusLabel() != "profil-optik"; ++i)
        h.press(Qt::Key_Up);
    h.press(Qt::Key_Select);
    ASSERT_NE(dialog("optik-blatt"), nullptr);
    EXPECT_EQ(h.focusLabel(), "optik-blatt-geraet") << "the profile's choice";
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "optik-blatt-kacheln");
    h.press(Qt::Key_Select);
    fensterAktiv();
    ASSERT_TRUE(QTest::qWaitFor([this] { return row("profil-optik")->zeile().startsWith("Tiles"); }));
    EXPECT_EQ(profil("ben").optik, "kacheln");
    h.waitForFrames();
    EXPECT_EQ(row("profil-optik")->zeile(), "Tiles \u2014 start menu with showcase");
    h.advanceMs(2000);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Applies from the next start of the app.")
        << "the second notice keeps its own three seconds";
    h.advanceMs(1000);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "");
}

TEST_F(ProfileDetailScreenTest, TheDesignSheetStaysOpenAndSavesEachPickAlone)
{
    oeffnen("ben");
    runterBis("profil-design");
    h.press(Qt::Key_Select);
    // The pointer is kept to show that the sheet is the same object after a pick, neither closed
    // nor opened anew.
    QDialog *blatt = dialog("design-blatt");
    ASSERT_NE(blatt, nullptr);
    runterBis("design-akzent-lagoon");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blatt->findChild<BlattZeile *>("design-akzent-lagoon")->gewaehlt(); }));
    EXPECT_EQ(profil("ben").accent, "lagoon");
    h.waitForFrames();
    EXPECT_EQ(dialog("design-blatt"), blatt) << "the sheet stays open";
    EXPECT_TRUE(blatt->findChild<BlattZeile *>("design-akzent-lagoon")->gewaehlt());
    EXPECT_FALSE(blatt->findChild<BlattZeile *>("design-akzent-geraet")->gewaehlt());

    runterBis("design-glas-aus");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blatt->findChild<BlattZeile *>("design-glas-aus")->gewaehlt(); }));
    EXPECT_EQ(profil("ben").glass, "aus");
    h.waitForFrames();
    // The accent picked before must survive the glass pick, so a pick may write nothing but its
    // own field. Anna, who is active, stays unchanged as the picks go to Ben, whose page is open.
    EXPECT_EQ(profil("ben").accent, "lagoon");
    EXPECT_TRUE(blatt->findChild<BlattZeile *>("design-glas-aus")->gewaehlt());
    EXPECT_EQ(store.active().accent, "") << "Anna keeps her look";
    h.hoverSweep();
    h.savePicture("profile_detail_design");

    h.press(Qt::Key_Escape);
    fensterAktiv();
    EXPECT_EQ(dialog("design-blatt"), nullptr);
    EXPECT_EQ(row("profil-design")->zeile(), "Lagoon  \u00B7  Glass off");
}

TEST_F(ProfileDetailScreenTest, LanguageSheetListsTheDeviceAndTwentyFourLanguages)
{
    oeffnen("ben");
    runterBis("profil-sprache");
    h.press(Qt::Key_Select);
    QDialog *blatt = dialog("sprach-blatt");
    ASSERT_NE(blatt, nullptr);
    // One row for the device and 24 for the languages make 25.
    EXPECT_EQ(blatt->findChildren<BlattZeile *>().size(), 25);
    runterBis("sprach-blatt-de");
    h.press(Qt::Key_Select);
    fensterAktiv();
    ASSERT_TRUE(QTest::qWaitFor([this] { return row("profil-sprache")->zeile() == "Deutsch"; }));
    EXPECT_EQ(profil("ben").language, "de");
    h.waitForFrames();
    EXPECT_EQ(row("profil-sprache")->zeile(), "Deutsch");
    // Unlike the start page and the look, a language leaves no notice about the next start.
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "");
}

TEST_F(ProfileDetailScreenTest, TheAvatarPickerSavesThePicture)
{
    oeffnen("ben");
    runterBis("profil-bild");
    h.press(Qt::Key_Select);
    // Ben's entry names no picture. One step to the right in the picker leads to index 1, which
    // must reach both the profile and the avatar on the page.
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Select);
    fensterAktiv();
    ASSERT_TRUE(QTest::qWaitFor([this] { return seite()->findChild<ProfileAvatar *>("profil-avatar")->bild() == 1; }));
    EXPECT_EQ(profil("ben").avatarIndex, 1);
    h.waitForFrames();
    EXPECT_EQ(seite()->findChild<ProfileAvatar *>("profil-avatar")->bild(), 1);
}

TEST_F(ProfileDetailScreenTest, EachSubPageOpensAndThePageShowsTheProfileAgainAfterIt)
{
    const struct
    {
        const char *profil;
        const char *zeile;
        const char *seite;
    } faelle[] = {
        {"ben", "profil-sport", "sport-auswahl"},
        {"ben", "profil-bereiche", "bereiche"},
        {"ben", "profil-kategorien", "categories-settings"},
        {"ben", "profil-start-einrichten", "start-settings"},
        {"mia", "profil-tmdb-knopf", "tmdb-settings"},
    };
    for (const auto &f : faelle) {
        oeffnen(f.profil);
        // Kept to check that Escape returns to the same page object. A page built anew would show
        // the new name without having read anything again.
        QWidget *detail = seite();
        runterBis(f.zeile);
        h.press(Qt::Key_Select);
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite()->objectName() == f.seite; })) << f.zeile;
        // What the sub-page changes: the name stands for anything the page reads again.
        store.liveProfile(f.profil)->name = "Neu";
        // The key is set behind the page's back as well. It matters in Mia's round, where the
        // film-data card was on show and has to be hidden on return.
        AppSettings::instance().tmdbApiKey = QStringLiteral("schluessel");
        h.press(Qt::Key_Escape);
        h.waitForFrames();
        ASSERT_EQ(seite(), detail) << f.zeile;
        EXPECT_EQ(row("profil-name")->zeile(), "Neu") << f.zeile;
        EXPECT_FALSE(detail->findChild<QWidget *>("profil-tmdb-karte")->isVisible()) << f.zeile;
        AppSettings::instance().tmdbApiKey = QString();
        store.liveProfile(f.profil)->name = f.profil;
        Navigator::instance().popToFirst();
    }
}

TEST(ProfileDetailTexte, SportLineJoinsSportsCountriesAndClubs)
{
    const LEn t;
    ProfilEinstellungen einst;
    // A club is set and neither sport nor country, and the text is the one for nothing chosen.
    einst.sportVereine = {"FC X"};
    EXPECT_EQ(ProfileDetailScreen::sportText(t, einst), t.profilSportNichts()) << "clubs alone count as nothing";
    einst.sportSportarten = {"fussball", "handball"};
    // Deutschland has an empty league list and is still named. Sports, countries and clubs are
    // joined by a middle dot, entries within a part by a comma, and clubs carry a star. In the
    // case after this the empty parts leave no dot behind.
    einst.sportLigen.insert("Deutschland", {});
    EXPECT_EQ(ProfileDetailScreen::sportText(t, einst), "Football, Handball  \u00B7  Deutschland  \u00B7  \u2605 FC X");
    einst.sportSportarten = {"eishockey", "curling"};
    einst.sportLigen = {};
    einst.sportVereine = {};
    EXPECT_EQ(ProfileDetailScreen::sportText(t, einst), "Ice hockey, curling");

    Profile p;
    // An empty value reads as "like the device", "an" and "aus" as on and off. An accent the
    // program does not know falls back to Aurum instead of showing the raw word.
    const struct
    {
        const char *accent;
        const char *glass;
        const char *text;
    } faelle[] = {{"", "an", "Colour like the device  \u00B7  Glass on"},
                  {"ember", "", "Ember  \u00B7  Glass like the device"},
                  {"unbekannt", "aus", "Aurum  \u00B7  Glass off"}};
    for (const auto &f : faelle) {
        p.accent = QString::fromLatin1(f.accent);
        p.glass = QString::fromLatin1(f.glass);
        EXPECT_EQ(ProfileDetailScreen::designText(t, p), QString::fromUtf8(f.text)) << f.accent;
    }
}

} // namespace
