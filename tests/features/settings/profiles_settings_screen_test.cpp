/*
 * Runs the profiles page against a real store and a sync that records its calls, and checks cards,
 * focus, dialogs and messages. A test loads its JSON into the store and then opens the page, which
 * starts a pull at once. Keys then lead into adding, deleting or syncing; the sync notes what the
 * page asks of it and can hold a pull or an upload at a gate, so that the state in between can be
 * looked at. Store and sync are installed program-wide, and the destructor lets held calls finish
 * before it uninstalls them.
 */
#include "core/config/app_settings.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/app_paths.h"
#include "features/settings/profil_zeile.h"
#include "features/settings/profile_detail_screen.h"
#include "features/settings/profiles_settings_screen.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/lade_ring.h"
#include "features/shared/profile_avatars.h"
#include "features/shared/tv_text_field.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/gated_calls.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

// GoogleTest finds PrintTo through the namespace of the argument's type, so it must stand where
// QString is declared; the macros cover a Qt built inside a namespace of its own. With it, a
// failed comparison shows the quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

/// The sync as the profiles page sees it: every call recorded; a pull or an upload held open while `halten`; the
/// finds it is given; an import that adds the chosen profiles to the store by name, as a merge would.
class ProfilSeitenSync final : public SyncService
{
public:
    explicit ProfilSeitenSync(ProfileManager &store) : m_store(store) {}

    // These calls leave nothing in `aufrufe`. The lists compared in the tests therefore hold pull,
    // upload, find, import and purge, and no noise from ordinary saves.
    void scheduleUpload() override {}
    void pushNow() override {}
    QCoro::Task<> flush() override { co_return; }
    QCoro::Task<> pullAndMerge() override { co_return; }
    QCoro::Task<> holenWennNeuer() override { co_return; }
    QCoro::Task<> pullAfterSetup() override { co_await schritt(QStringLiteral("pull")); }
    QCoro::Task<bool> uploadNow(bool) override
    {
        // The result is read after the step, so a test can still change `hochladenKlappt` while
        // the upload is held.
        co_await schritt(QStringLiteral("upload"));
        co_return hochladenKlappt;
    }
    QCoro::Task<QList<FoundProfile>> findProfiles() override
    {
        aufrufe << QStringLiteral("find");
        co_return funde;
    }
    QCoro::Task<std::optional<int>> importProfiles(QList<FoundProfile> chosen) override
    {
        // The ids are joined in the order the page hands them over: dora and emil give
        // "import:dora,emil", an empty choice gives "import:". The note is made before the failure
        // check, so a failed import shows up as well.
        QStringList ids;
        for (const FoundProfile &f : chosen)
            ids << f.profile.id;
        aufrufe << QStringLiteral("import:") + ids.join(QLatin1Char(','));
        // No value means that the import failed. That differs from 0, which is a successful import
        // of nothing.
        if (!importKlappt)
            co_return std::nullopt;
        for (const FoundProfile &f : chosen) {
            // Name and kids flag are all that goes over; the new profile does not get the find's
            // id. Tests therefore compare imported profiles by name. `chosen` is taken by value
            // and stays alive in the coroutine while createProfile() is awaited.
            const QString name = f.profile.name;
            co_await m_store.createProfile(name, f.profile.isKids);
        }
        co_return int(chosen.size());
    }
    QCoro::Task<bool> purgeProfile(QString id) override
    {
        aufrufe << QStringLiteral("purge:") + id;
        co_return loeschenKlappt;
    }

    QStringList aufrufe;
    QList<FoundProfile> funde;
    // By default all three operations work. A test turns one off to see the message for that
    // failure.
    bool hochladenKlappt = true;
    bool importKlappt = true;
    bool loeschenKlappt = true;
    bool halten = false;
    // The gate behind `halten`: calls wait in it until a test answers them by index, 0 being the
    // first one that was held.
    GatedCalls<QString, bool> tor;

private:
    QCoro::Task<> schritt(QString name)
    {
        // The call is noted before the gate, so a test sees that it has begun while it is still
        // held. `halten` is asked once at the start: setting it later holds just the calls that
        // follow, and clearing it does not release one that already waits.
        aufrufe << name;
        if (!halten)
            co_return;
        auto warten = tor.fn();
        co_await warten(name);
    }

    ProfileManager &m_store;
};

// Builds a find as the vault search would give it. `name` must not be empty, since its first
// letter picks the picture: "Dora" takes 'D', which is 68, modulo kAvatarAnzahl, so the index
// stays in range. Without a `pin` the profile stays unprotected.
FoundProfile gefundenesProfil(const QString &id, const QString &name, bool hier, const QString &pin = {})
{
    FoundProfile f;
    f.profile.id = id;
    f.profile.name = name;
    f.profile.avatarIndex = name.front().unicode() % kAvatarAnzahl;
    if (!pin.isEmpty())
        f.profile.setzePin(pin);
    f.label = QStringLiteral("Konto");
    f.existsHere = hier;
    return f;
}

// The profiles page over a plain first page, on a store read from `profilesJson`.
class ProfilesSettingsTest : public ::testing::Test
{
public:
    ProfilesSettingsTest() { einrichten(); }
    explicit ProfilesSettingsTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    // Held calls are answered first, because a coroutine still waiting at the gate would otherwise
    // outlive the store and sync it uses. Then dialogs are deleted, frames run to let the
    // coroutines end, and the save is awaited, all before the program-wide pointers are cleared.
    ~ProfilesSettingsTest() override
    {
        sync.tor.answerOpen(true);
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        QCoro::waitFor(store.saveProfiles());
        SyncService::install(nullptr);
        ProfileManager::install(nullptr);
        AppSettings::instance().tmdbApiKey = SealedValue();
    }

    // Installs store and sync but reads no profiles; that is left to laden(), so each test chooses
    // its own list.
    void einrichten()
    {
        ProfileManager::install(&store);
        SyncService::install(&sync);
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }

    // Can be called several times in one test: opening for writing empties the file, and init()
    // reads the new list into the same store. It belongs before oeffnen(), since the page draws
    // its cards from the store.
    void laden(const char *profilesJson)
    {
        QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(profilesJson);
        datei.close();
        QCoro::waitFor(store.init());
    }

    void oeffnen()
    {
        // Opening also starts the page's pull, so "pull" is the first entry in `aufrufe`. Later
        // checks skip it with mid(1).
        Navigator::instance().push([](QWidget *parent) { return new ProfilesSettingsScreen(parent); });
        h.waitForFrames();
    }

    ProfilesSettingsScreen *seite() const
    {
        // The cast gives null when another page is on top, which tests use to see that this one
        // has closed. karte(), loeschen() and namen() do not check for that and need the page on
        // top.
        return qobject_cast<ProfilesSettingsScreen *>(Navigator::instance().top());
    }
    ProfilZeile *karte(const QString &id) const
    {
        return seite()->findChild<ProfilZeile *>(QStringLiteral("profile-open-") + id);
    }
    QToolButton *loeschen(const QString &id) const
    {
        return seite()->findChild<QToolButton *>(QStringLiteral("profile-delete-") + id);
    }
    /// The card titles in the order shown.
    QStringList namen() const
    {
        QStringList liste;
        // The cards for adding and syncing are of the same type, so the object name's prefix is
        // what picks out the profiles.
        for (const ProfilZeile *z : seite()->findChildren<ProfilZeile *>())
            if (z->objectName().startsWith(QStringLiteral("profile-open-")))
                liste << z->titel();
        return liste;
    }
    QDialog *dialog(const QString &name)
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>(name))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    QString dialogTitel(const QString &name)
    {
        return dialog(name)->findChild<QLabel *>(QStringLiteral("tafel-titel"))->text();
    }
    // Arrows (down, then right within a card) until the focus is on `name`; fails when it never gets there.
    void gehe(const QString &name, int key = Qt::Key_Down)
    {
        // At most 12 presses in one direction. A delete button lies sideways from its card, so
        // reaching one takes two calls: down to the card, then with Key_Right.
        for (int i = 0; i < 12 && h.focusLabel() != name; ++i)
            h.press(key);
        ASSERT_EQ(h.focusLabel(), name);
    }
    /// Down from the import dialog's rows to its buttons, then sideways onto "Import and sync".
    void zumImport()
    {
        // Down from the rows may land on either button, so the first loop stops at any name with
        // the common prefix. From Cancel one step to the right leads to the import button.
        for (int i = 0; i < 12 && !h.focusLabel().startsWith(QStringLiteral("profil-import-")); ++i)
            h.press(Qt::Key_Down);
        if (h.focusLabel() == QStringLiteral("profil-import-abbrechen"))
            h.press(Qt::Key_Right);
        ASSERT_EQ(h.focusLabel(), "profil-import-los");
    }
    void ok() { h.press(Qt::Key_Select); }
    /// Types `pin` into the open PIN dialog, whose field has the focus, and sends it.
    void pinEingeben(const QString &pin)
    {
        // The first OK opens the field for typing and Return sends the PIN. A wrong PIN closes the
        // dialog, so a second try has to open it again.
        ASSERT_NE(dialog(QStringLiteral("pin-dialog")), nullptr);
        ok();
        for (const QChar ziffer : pin)
            h.press(Qt::Key_0 + ziffer.digitValue());
        h.press(Qt::Key_Return);
    }
    // Asks the store, while namen() asks the page. Comparing the two shows whether a change has
    // been made but not yet drawn.
    QStringList profilIds() const
    {
        QStringList ids;
        for (const Profile &p : store.profiles())
            ids << p.id;
        return ids;
    }

    // Each member is built from the one before it: the store from the harness's clock and
    // scheduler, the sync from the store. Destruction runs the other way round, so none outlives
    // what it refers to.
    ScreenHarness h;
    ProfileManager store{h.scheduler().clock, h.scheduler()};
    ProfilSeitenSync sync{store};
};

class ProfilesSettingsScreenTest : public ProfilesSettingsTest
{};

// The three differ in what their cards and guards show: Anna is active, a kids profile and has a
// PIN, Ben has none of these, and Cem has just a PIN.
constexpr char kProfilSeiteDrei[] =
    R"({"profiles":[{"id":"anna","name":"Anna","isKids":true,"pin":"1234","avatarIndex":3},)"
    R"({"id":"ben","name":"Ben","avatarIndex":6},{"id":"cem","name":"Cem","pin":"4321","avatarIndex":1}],)"
    R"("active":"anna"})";

TEST_F(ProfilesSettingsScreenTest, CardsShowEachProfilesTagsAndThePageDrawsAnewAfterItsPull)
{
    laden(kProfilSeiteDrei);
    // Set before the page opens, so that its first pull is held and the drawing from before its
    // end can be checked.
    sync.halten = true;
    oeffnen();
    EXPECT_EQ(seite()->title(), "Profiles");
    EXPECT_EQ(sync.aufrufe, QStringList{"pull"});
    EXPECT_EQ(namen(), (QStringList{"Anna", "Ben", "Cem"}));
    // Tags are joined by a bullet. "Adult profile" stands in when there is no other tag: Ben gets
    // it, while Cem, equally an adult, shows just his PIN.
    EXPECT_EQ(karte("anna")->zeile(), "Active • Kids profile • PIN protected");
    EXPECT_EQ(karte("ben")->zeile(), "Adult profile");
    EXPECT_EQ(karte("cem")->zeile(), "PIN protected");
    EXPECT_EQ(h.focusLabel(), "profile-open-anna");
    for (const char *id : {"anna", "ben", "cem"})
        EXPECT_NE(loeschen(QString::fromLatin1(id)), nullptr) << id;
    EXPECT_EQ(loeschen("ben")->toolTip(), "Delete");
    ProfilZeile *syncKarte = seite()->findChild<ProfilZeile *>("profile-sync");
    EXPECT_EQ(syncKarte->titel(), "Sync now");
    EXPECT_EQ(syncKarte->zeile(), "Fetch profiles, history and favourites from your other devices");
    EXPECT_EQ(seite()->findChild<ProfilZeile *>("profile-add")->titel(), "Add profile");
    EXPECT_FALSE(seite()->findChild<LadeRing *>()->isVisible());

    // The pull brings a profile from another device; the page shows it once the pull is done.
    QCoro::waitFor(store.createProfile(QStringLiteral("Dora"), false));
    // Dora is already in the store but not on the page. Her card must come from the redraw after
    // the pull, which the answer to call 0 sets off.
    EXPECT_EQ(namen().size(), 3) << "nothing is drawn before the pull ends";
    sync.tor.answer(0, true);
    h.waitForFrames();
    EXPECT_EQ(namen(), (QStringList{"Anna", "Ben", "Cem", "Dora"}));
    EXPECT_EQ(h.focusLabel(), "profile-open-anna") << "the focus stays on its card";
    h.hoverSweep();
    h.savePicture("profiles_settings");

    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "profile-delete-anna");
    gehe("profile-sync");
}

TEST_F(ProfilesSettingsScreenTest, OnlyTwoOrMoreProfilesCanBeDeleted)
{
    const struct
    {
        const char *json;
        // The ids whose card has a delete button. With a single profile there is none, as deleting
        // it would leave the program without a profile.
        QStringList mitKnopf;
    } faelle[] = {
        {R"({"profiles":[{"id":"anna","name":"Anna"}],"active":"anna"})", {}},
        {R"({"profiles":[{"id":"anna","name":"Anna"},{"id":"ben","name":"Ben"}],"active":"anna"})", {"anna", "ben"}},
    };
    for (const auto &f : faelle) {
        laden(f.json);
        oeffnen();
        QStringList mitKnopf;
        for (const Profile &p : store.profiles())
            if (loeschen(p.id))
                mitKnopf << p.id;
        EXPECT_EQ(mitKnopf, f.mitKnopf) << f.json;
        Navigator::instance().pop();
        h.waitForFrames();
    }
}

TEST_F(ProfilesSettingsScreenTest, TheChevronOpensTheDetailPageAndTheCardShowsItsChangesAfterIt)
{
    laden(kProfilSeiteDrei);
    oeffnen();
    gehe("profile-open-ben");
    ok();
    ASSERT_NE(qobject_cast<ProfileDetailScreen *>(Navigator::instance().top()), nullptr);
    // What the detail page would change in the live profile.
    store.liveProfile(QStringLiteral("ben"))->name = QStringLiteral("Benno");
    store.liveProfile(QStringLiteral("ben"))->isKids = true;
    h.press(Qt::Key_Escape);
    ASSERT_NE(seite(), nullptr);
    EXPECT_EQ(karte("ben")->titel(), "Benno");
    EXPECT_EQ(karte("ben")->zeile(), "Kids profile");
    EXPECT_EQ(h.focusLabel(), "profile-open-ben");
}

TEST_F(ProfilesSettingsScreenTest, TheKidsWarningFollowsTheSwitchAndCreateAddsTheProfileWithoutSwitching)
{
    laden(kProfilSeiteDrei);
    oeffnen();
    gehe("profile-add");
    ok();
    ASSERT_NE(dialog("profil-neu"), nullptr);
    EXPECT_EQ(dialogTitel("profil-neu"), "New profile");
    QLabel *warnung = dialog("profil-neu")->findChild<QLabel *>("profil-neu-tmdb");
    EXPECT_EQ(h.focusLabel(), "profil-neu-anlegen");
    EXPECT_FALSE(warnung->isVisible());

    // The switch is turned three times in all: on shows the warning, off hides it, and on again
    // leaves the new profile a kids profile, as checked at the end.
    gehe("profil-neu-kids", Qt::Key_Up);
    ok();
    EXPECT_TRUE(warnung->isVisible()) << "kids on without a film-data key";
    EXPECT_TRUE(warnung->text().startsWith("The app finds out from TMDB")) << warnung->text().toStdString();
    h.hoverSweep();
    h.savePicture("profiles_new");
    ok();
    EXPECT_FALSE(warnung->isVisible());
    ok();
    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), "tv-field");
    ok();
    // Typed without Shift, so the name is "lena" with a small l and must be kept just like that.
    for (const int taste : {Qt::Key_L, Qt::Key_E, Qt::Key_N, Qt::Key_A})
        h.press(taste);
    // Return in the field answers the dialog as its main button does.
    h.press(Qt::Key_Return);
    EXPECT_EQ(dialog("profil-neu"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return namen().size() == 4; }));
    EXPECT_EQ(namen(), (QStringList{"Anna", "Ben", "Cem", "lena"}));
    // A new profile goes to the end of the list, so back() is the one just made. Its id is
    // generated, which is why the card is looked up through it.
    const std::shared_ptr<Profile> lena = store.liveProfiles().back();
    EXPECT_TRUE(lena->isKids);
    EXPECT_EQ(karte(lena->id)->zeile(), "Kids profile");
    EXPECT_EQ(store.activeId(), "anna");
    EXPECT_EQ(h.focusLabel(), "profile-add");
}

TEST_F(ProfilesSettingsScreenTest, AWarningNeedsNoKeyWhenOneIsSetAndCancelOrAKnownNameAddsNothing)
{
    laden(kProfilSeiteDrei);
    // With a key set, the kids switch has nothing to warn about. The four rounds turn it on and
    // expect the warning to stay hidden.
    AppSettings::instance().tmdbApiKey = SealedValue(QStringLiteral("0123456789abcdef"));
    oeffnen();
    gehe("profile-add");
    const struct
    {
        // Left stands for the Cancel button, Select for Create. " bEn " is taken as the Ben who is
        // already there, despite blanks and capitals, and adds nothing. An empty name is accepted:
        // with three profiles present it becomes "Profil 4".
        int knopf; // Escape, or the button to press
        const char *name;
        QStringList danach;
    } faelle[] = {
        {Qt::Key_Escape, "Lena", {"Anna", "Ben", "Cem"}},
        {Qt::Key_Left, "Lena", {"Anna", "Ben", "Cem"}}, // the Cancel button
        {Qt::Key_Select, " bEn ", {"Anna", "Ben", "Cem"}},
        {Qt::Key_Select, "", {"Anna", "Ben", "Cem", "Profil 4"}},
    };
    for (const auto &f : faelle) {
        ok();
        ASSERT_NE(dialog("profil-neu"), nullptr);
        gehe("profil-neu-kids", Qt::Key_Up);
        ok();
        EXPECT_FALSE(dialog("profil-neu")->findChild<QLabel *>("profil-neu-tmdb")->isVisible());
        h.press(Qt::Key_Up);
        ok();
        // For the letters A to Z the Qt key code equals the capital's character code, so 'b' is
        // sent as 66, which is Key_B. Shift is added for capitals, so " bEn " arrives exactly as
        // written.
        for (const QChar c : QString::fromLatin1(f.name))
            h.press(c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode()), false,
                    c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        // Out of the editor, back to the field's stop: Return there would already answer the dialog.
        h.press(Qt::Key_Escape);
        // The Escape before this one left the editor; this second one closes the dialog.
        if (f.knopf == Qt::Key_Escape) {
            h.press(Qt::Key_Escape);
        } else {
            // Down reaches Cancel first. Select moves on to Create with one step to the right,
            // while the Left case stays where it is and presses Cancel.
            gehe("profil-neu-abbrechen");
            if (f.knopf == Qt::Key_Select)
                h.press(Qt::Key_Right);
            ok();
        }
        EXPECT_EQ(dialog("profil-neu"), nullptr) << f.name;
        (void)QTest::qWaitFor([&] { return namen() == f.danach; });
        // The wait above drops its result, and this comparison reports a list that never came. In
        // the rounds that add nothing the list fits from the start.
        EXPECT_EQ(namen(), f.danach) << f.name;
        EXPECT_EQ(h.focusLabel(), "profile-add");
    }
}

TEST_F(ProfilesSettingsScreenTest, DeletingTheActiveProfileMakesTheFirstRemainingOneActiveEverywhere)
{
    laden(R"({"profiles":[{"id":"anna","name":"Anna"},{"id":"ben","name":"Ben"},{"id":"cem","name":"Cem"}],)"
          R"("active":"anna"})");
    oeffnen();
    gehe("profile-delete-anna", Qt::Key_Right);
    ok();
    ASSERT_NE(dialog("profil-loeschen"), nullptr) << "no PIN, no question for one";
    EXPECT_EQ(dialogTitel("profil-loeschen"), "Delete profile \"Anna\"?");
    EXPECT_EQ(dialog("profil-loeschen")->findChild<QLabel *>("profil-loeschen-ueberall")->text(),
              "Removed on all devices and dropped from sync — including older backups.");
    EXPECT_EQ(h.focusLabel(), "profil-loeschen-abbrechen") << "a deletion opens on Cancel";
    gehe("profil-loeschen-ja", Qt::Key_Right);
    ok();
    // The purge is the last outside sign of the deletion, so the store and the page are checked
    // after it. Ben follows Anna as the active profile because he is the first one left.
    ASSERT_TRUE(QTest::qWaitFor([this] { return sync.aufrufe.contains("purge:anna"); }));
    h.waitForFrames();
    EXPECT_EQ(profilIds(), (QStringList{"ben", "cem"}));
    EXPECT_EQ(store.activeId(), "ben");
    EXPECT_EQ(namen(), (QStringList{"Ben", "Cem"}));
    EXPECT_EQ(karte("ben")->zeile(), "Active");
    EXPECT_EQ(h.focusLabel(), "profile-open-ben") << "the focus takes the next card";

    gehe("profile-delete-ben", Qt::Key_Right);
    // The first OK opens the question and the second one falls on Cancel, where the dialog has its
    // focus.
    ok();
    ok();
    EXPECT_EQ(dialog("profil-loeschen"), nullptr);
    EXPECT_EQ(profilIds(), (QStringList{"ben", "cem"})) << "a doubled OK only cancels";
    EXPECT_EQ(h.focusLabel(), "profile-delete-ben");
}

TEST_F(ProfilesSettingsScreenTest, AProtectedProfileIsDeletedOnlyWithItsPin)
{
    laden(kProfilSeiteDrei);
    oeffnen();
    gehe("profile-open-cem");
    gehe("profile-delete-cem", Qt::Key_Right);
    ok();
    // After the wrong PIN the question must not follow. The focus is back on the delete button, so
    // the next OK asks for the PIN anew.
    pinEingeben("1111");
    EXPECT_EQ(dialog("pin-dialog"), nullptr);
    EXPECT_EQ(dialog("profil-loeschen"), nullptr);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Wrong PIN.");
    ok();
    pinEingeben("4321");
    ASSERT_NE(dialog("profil-loeschen"), nullptr);
    gehe("profil-loeschen-ja", Qt::Key_Right);
    ok();
    ASSERT_TRUE(QTest::qWaitFor([this] { return sync.aufrufe.contains("purge:cem"); }));
    h.waitForFrames();
    EXPECT_EQ(namen(), (QStringList{"Anna", "Ben"}));
    EXPECT_EQ(h.focusLabel(), "profile-open-ben") << "the card that took the place of the last one";
}

TEST_F(ProfilesSettingsScreenTest, SyncWithoutFindsIsBusyUntilTheSearchEndsAndReportsTheProfiles)
{
    laden(kProfilSeiteDrei);
    oeffnen();
    // Set after opening, so the pull of the page has already gone through. The upload is then the
    // first held call, which makes it number 0 at the gate.
    sync.halten = true;
    gehe("profile-sync");
    ok();
    EXPECT_TRUE(seite()->busy());
    EXPECT_TRUE(seite()->findChild<LadeRing *>()->isVisible());
    EXPECT_EQ(seite()->findChild<LadeRing *>()->size(), QSize(22, 22));
    // An OK while the page is busy must be ignored; a second "upload" in the list would show that
    // it was not.
    ok();
    EXPECT_EQ(sync.aufrufe, (QStringList{"pull", "upload"})) << "a second OK starts nothing";
    EXPECT_EQ(h.focusLabel(), "profile-sync");
    sync.tor.answer(0, true);
    h.waitForFrames();
    EXPECT_EQ(sync.aufrufe, (QStringList{"pull", "upload", "find"}));
    EXPECT_FALSE(seite()->busy());
    EXPECT_FALSE(seite()->findChild<LadeRing *>()->isVisible());
    EXPECT_EQ(dialog("profil-import"), nullptr);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Sync complete — 3 profile(s).");
}

TEST_F(ProfilesSettingsScreenTest, TheImportDialogListsTheFindsTickedAndImportsTheTickedOnesInListOrder)
{
    laden(kProfilSeiteDrei);
    sync.funde = {gefundenesProfil("ben", "Ben", true), gefundenesProfil("dora", "Dora", false),
                  gefundenesProfil("emil", "Emil", false)};
    oeffnen();
    gehe("profile-sync");
    ok();
    ASSERT_NE(dialog("profil-import"), nullptr);
    QDialog *d = dialog("profil-import");
    EXPECT_EQ(dialogTitel("profil-import"), "3 profile(s) found");
    const auto reihe = [d](const char *id) {
        return d->findChild<ProfilZeile *>(QStringLiteral("import-row-") + QString::fromLatin1(id));
    };
    EXPECT_EQ(reihe("ben")->zeile(), "Already here · from: Konto");
    EXPECT_EQ(reihe("dora")->zeile(), "New · from: Konto");
    for (const char *id : {"ben", "dora", "emil"})
        EXPECT_TRUE(reihe(id)->isChecked()) << id;
    EXPECT_EQ(h.focusLabel(), "profil-import-los");
    h.hoverSweep();
    h.savePicture("profiles_import");

    gehe("import-row-ben", Qt::Key_Up);
    ok();
    EXPECT_FALSE(reihe("ben")->isChecked());
    zumImport();
    ok();
    EXPECT_EQ(dialog("profil-import"), nullptr);
    EXPECT_TRUE(seite()->busy()) << "busy again while the import runs";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !seite()->busy(); }));
    // mid(1) leaves out the opening pull. Ben was unticked, and the other two go over in the order
    // of the list.
    EXPECT_EQ(sync.aufrufe.mid(1), (QStringList{"upload", "find", "import:dora,emil"}));
    EXPECT_EQ(namen(), (QStringList{"Anna", "Ben", "Cem", "Dora", "Emil"}));
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "2 profile(s) added — now 5.");
    EXPECT_FALSE(seite()->busy());
}

TEST_F(ProfilesSettingsScreenTest, TheImportMessageCountsTheNetChange)
{
    // The message counts the difference between before and after, not the finds. In the second
    // round three profiles become four, since the untouched placeholder Ben makes room for Dora
    // and Emil: 4 - 3 = 1 added. With nothing ticked the import still runs, with an empty list,
    // and the message is that of a plain sync.
    const struct
    {
        bool platzhalter; // Ben is an untouched placeholder
        bool allesAbwaehlen;
        const char *import;
        const char *meldung;
        bool importKlappt = true;
    } faelle[] = {
        {false, false, "import:dora,emil", "2 profile(s) added — now 5."},
        {true, false, "import:dora,emil", "1 profile(s) added — now 4."},
        {false, true, "import:", "Sync complete — 3 profile(s)."},
        {false, false, "import:dora,emil",
         "Sync did not work — your changes stay on this device and go with the next sync.", false},
    };
    for (const auto &f : faelle) {
        laden(kProfilSeiteDrei);
        sync.aufrufe.clear();
        sync.importKlappt = f.importKlappt;
        if (f.platzhalter)
            store.liveProfile(QStringLiteral("ben"))->isAuto = true;
        sync.funde = {gefundenesProfil("dora", "Dora", false), gefundenesProfil("emil", "Emil", false)};
        oeffnen();
        gehe("profile-sync");
        ok();
        ASSERT_NE(dialog("profil-import"), nullptr);
        if (f.allesAbwaehlen)
            for (const char *id : {"import-row-dora", "import-row-emil"}) {
                gehe(QString::fromLatin1(id), Qt::Key_Up);
                ok();
            }
        zumImport();
        // The button stays enabled with no row ticked, since importing nothing is a valid answer.
        EXPECT_TRUE(dialog("profil-import")->findChild<QWidget *>("profil-import-los")->isEnabled());
        ok();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !seite()->busy(); }));
        EXPECT_EQ(sync.aufrufe.last(), f.import);
        EXPECT_EQ(Messenger::instance().sichtbarerText(), f.meldung);
        Navigator::instance().pop();
        h.waitForFrames();
    }
}

TEST_F(ProfilesSettingsScreenTest, AFailedUploadOrVaultDeletionIsSaidAsSuch)
{
    laden(kProfilSeiteDrei);
    // Both failures are set up at once. The upload fails first; later the deletion works in the
    // store, and just the part for the other devices is reported as failed.
    sync.hochladenKlappt = false;
    sync.loeschenKlappt = false;
    oeffnen();
    gehe("profile-sync");
    ok();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !seite()->busy(); }));
    EXPECT_EQ(Messenger::instance().sichtbarerText(),
              "Sync did not work — your changes stay on this device and go with the next sync.");

    gehe("profile-open-ben", Qt::Key_Up);
    gehe("profile-delete-ben", Qt::Key_Right);
    ok();
    gehe("profil-loeschen-ja", Qt::Key_Right);
    ok();
    ASSERT_TRUE(QTest::qWaitFor([this] { return sync.aufrufe.contains("purge:ben"); }));
    h.waitForFrames();
    EXPECT_EQ(profilIds(), (QStringList{"anna", "cem"}));
    EXPECT_EQ(Messenger::instance().sichtbarerText(),
              "Deleted on this device. Removing it on your other devices did not work — please sync again later.");
}

// Profiles found in other vaults do not hide an upload that failed: the failure stands beside the import dialog,
// and is what the run ends with when nothing is imported.
TEST_F(ProfilesSettingsScreenTest, AFailedUploadIsSaidAlsoWhenOtherVaultsHoldProfiles)
{
    const QString fehlgeschlagen =
        QStringLiteral("Sync did not work — your changes stay on this device and go with the next sync.");
    laden(kProfilSeiteDrei);
    sync.hochladenKlappt = false;
    sync.funde = {gefundenesProfil("dora", "Dora", false)};
    oeffnen();
    gehe("profile-sync");
    ok();
    ASSERT_NE(dialog("profil-import"), nullptr);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), fehlgeschlagen);

    // The message is cleared so that the same text after Escape must have been shown anew.
    Messenger::instance().schliessen();
    h.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialog("profil-import") == nullptr; }));
    h.waitForFrames();
    // Cancelling makes no import call at all, unlike the import button with nothing ticked, which
    // records "import:".
    EXPECT_EQ(sync.aufrufe.mid(1), (QStringList{"upload", "find"})) << "nothing imported";
    EXPECT_EQ(Messenger::instance().sichtbarerText(), fehlgeschlagen);
}

TEST_F(ProfilesSettingsScreenTest, TheImportRowOfTheOnlyProfileHereOffersNoDelete)
{
    laden(R"({"profiles":[{"id":"anna","name":"Anna"}],"active":"anna"})");
    sync.funde = {gefundenesProfil("anna", "Anna", true), gefundenesProfil("dora", "Dora", false)};
    oeffnen();
    gehe("profile-sync");
    ok();
    QDialog *d = dialog("profil-import");
    ASSERT_NE(d, nullptr);
    // Anna is the only profile in the store, so her find cannot be deleted. Dora exists in the
    // vault alone, and removing her leaves this device as it is.
    EXPECT_EQ(d->findChild<QWidget *>("import-delete-anna"), nullptr);
    EXPECT_NE(d->findChild<QWidget *>("import-delete-dora"), nullptr);
    gehe("import-row-anna", Qt::Key_Up);
    h.press(Qt::Key_Right);
    EXPECT_NE(h.focusLabel(), "import-delete-anna");
}

TEST_F(ProfilesSettingsScreenTest, DeletingAFindAsksThePinThatGuardsItAndDropsItsRow)
{
    laden(kProfilSeiteDrei);
    // Cem is here with the PIN 4321; the vault's copy of him carries another one, which does not count.
    sync.funde = {gefundenesProfil("cem", "Cem", true, "9999"), gefundenesProfil("dora", "Dora", false, "5555"),
                  gefundenesProfil("emil", "Emil", false)};
    oeffnen();
    gehe("profile-sync");
    ok();
    QDialog *d = dialog("profil-import");
    ASSERT_NE(d, nullptr);

    gehe("import-row-dora", Qt::Key_Up);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "import-delete-dora");
    ok();
    // Dora is not in the store, so the PIN that came with the find guards her.
    pinEingeben("5555");
    ASSERT_NE(dialog("import-loeschen-frage"), nullptr) << "the find's own PIN";
    EXPECT_EQ(dialogTitel("import-loeschen-frage"), "Delete profile \"Dora\"?");
    gehe("import-loeschen-ja", Qt::Key_Right);
    ok();
    ASSERT_TRUE(QTest::qWaitFor([this] { return sync.aufrufe.last() == "purge:dora"; }));
    h.waitForFrames();
    EXPECT_EQ(profilIds(), (QStringList{"anna", "ben", "cem"})) << "only the vault loses her";
    EXPECT_EQ(d->findChild<QWidget *>("import-row-dora"), nullptr);
    EXPECT_EQ(dialogTitel("profil-import"), "2 profile(s) found");
    EXPECT_EQ(h.focusLabel(), "import-row-emil") << "the row that took her place";

    gehe("import-row-cem", Qt::Key_Up);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "import-delete-cem");
    ok();
    // 9999 is the PIN in the vault's copy. As Cem exists here, the store's 4321 counts and this
    // one is refused.
    pinEingeben("9999");
    EXPECT_EQ(dialog("import-loeschen-frage"), nullptr) << "the PIN of the profile here guards it";
    ok();
    pinEingeben("4321");
    ASSERT_NE(dialog("import-loeschen-frage"), nullptr);
    gehe("import-loeschen-ja", Qt::Key_Right);
    ok();
    ASSERT_TRUE(QTest::qWaitFor([this] { return sync.aufrufe.last() == "purge:cem"; }));
    h.waitForFrames();
    // Deleting the find of a profile that is also here removes it from the store as well, while
    // the page behind the dialog still shows the old cards.
    EXPECT_EQ(profilIds(), (QStringList{"anna", "ben"}));
    EXPECT_EQ(namen(), (QStringList{"Anna", "Ben", "Cem"})) << "the page is drawn anew once the import is done";

    // Down to Cancel, then right to the import button. Emil is the one row left and still ticked,
    // so he alone is imported.
    gehe("profil-import-abbrechen");
    h.press(Qt::Key_Right);
    ok();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !seite()->busy(); }));
    EXPECT_EQ(sync.aufrufe.last(), "import:emil");
    EXPECT_EQ(namen(), (QStringList{"Anna", "Ben", "Emil"}));
}

TEST_F(ProfilesSettingsScreenTest, APageClosedDuringTheSyncStopsQuietly)
{
    laden(kProfilSeiteDrei);
    sync.funde = {gefundenesProfil("dora", "Dora", false)};
    oeffnen();
    sync.halten = true;
    gehe("profile-sync");
    ok();
    // The page is closed while its upload waits at the gate. Once that is answered, the run still
    // makes its search, but with the page gone it must open no dialog and show no message.
    h.press(Qt::Key_Escape);
    EXPECT_EQ(seite(), nullptr);
    sync.tor.answer(0, true);
    h.waitForFrames();
    EXPECT_EQ(sync.aufrufe, (QStringList{"pull", "upload", "find"})) << "the search still belongs to the upload";
    EXPECT_EQ(dialog("profil-import"), nullptr);
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());
}

class ProfilesSettingsTvTest : public ProfilesSettingsTest
{
public:
    ProfilesSettingsTvTest() : ProfilesSettingsTest(ScreenHarness::kTv) {}
};

TEST_F(ProfilesSettingsTvTest, TheTelevisionShowsTheCardsAndTheImportDialogInsideItsPage)
{
    laden(kProfilSeiteDrei);
    sync.funde = {gefundenesProfil("ben", "Ben", true), gefundenesProfil("dora", "Dora", false)};
    oeffnen();
    h.savePicture("profiles_settings_tv");
    gehe("profile-sync");
    const QWidget *fokus = QApplication::focusWidget();
    // The visible region is what the scroll area leaves uncovered. If its height equals the
    // card's, no edge is cut off at the top or bottom.
    EXPECT_EQ(fokus->visibleRegion().boundingRect().height(), fokus->height()) << "the sync card is wholly on screen";
    ok();
    ASSERT_NE(dialog("profil-import"), nullptr);
    h.savePicture("profiles_import_tv");
}

// Up and down land on a card's row, never on its delete button: that is reached sideways from its own row only, so
// that an arrow too many and OK never start a deletion. The import dialog's rows keep the same rule, and its buttons
// stay in reach.
TEST_F(ProfilesSettingsTvTest, UpAndDownLandOnTheRowsAndADeleteButtonOnlyFromItsOwnRow)
{
    laden(kProfilSeiteDrei);
    sync.funde = {gefundenesProfil("ben", "Ben", true), gefundenesProfil("dora", "Dora", false)};
    oeffnen();
    ASSERT_EQ(h.focusLabel(), "profile-open-anna");
    QStringList weg;
    // Four presses from Anna's card give one stop each. Were the delete buttons part of the
    // vertical path, they would turn up in this list.
    for (int i = 0; i < 4; ++i) {
        h.press(Qt::Key_Down);
        weg << h.focusLabel();
    }
    EXPECT_EQ(weg, (QStringList{"profile-open-ben", "profile-open-cem", "profile-add", "profile-sync"}));
    h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), "profile-add");
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "profile-open-cem") << "Up from Add profile";
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "profile-delete-cem") << "sideways from its own row";
    h.savePicture("profiles_delete_from_its_row_tv");
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "profile-open-ben") << "on to the row above, not its delete button";
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "profile-delete-ben");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "profile-open-cem") << "on to the row below, not its delete button";
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), "profile-open-cem") << "Left from the delete button goes back to its row";
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "profile-add");

    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "profile-sync");
    ok();
    ASSERT_NE(dialog("profil-import"), nullptr);
    h.waitForFrames();
    ASSERT_EQ(h.focusLabel(), "profil-import-los");
    weg.clear();
    // The two finds take two presses; the third goes round to the buttons. Which of the two gets
    // the focus is left open, so the check accepts either.
    for (int i = 0; i < 3; ++i) {
        h.press(Qt::Key_Up);
        weg << h.focusLabel();
    }
    EXPECT_EQ(weg.mid(0, 2), (QStringList{"import-row-dora", "import-row-ben"})) << "Up from the import button";
    EXPECT_TRUE(weg[2] == "profil-import-los" || weg[2] == "profil-import-abbrechen") << "around to the buttons";
    gehe("import-row-ben", Qt::Key_Up);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "import-delete-ben");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "import-row-dora") << "on to the row below, not its delete button";
    h.press(Qt::Key_Down);
    const QString unten = h.focusLabel();
    ASSERT_TRUE(unten == "profil-import-los" || unten == "profil-import-abbrechen") << unten.toStdString();
    // Cancel lies to the left of the import button, so the arrow is chosen to point at the other
    // one, wherever Down had landed.
    h.press(unten == "profil-import-los" ? Qt::Key_Left : Qt::Key_Right);
    EXPECT_NE(h.focusLabel(), unten) << "both buttons are in reach from the last row";
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "import-row-dora") << "from either button back to the last row, not its delete button";
}

TEST_F(ProfilesSettingsTvTest, EveryDeleteQuestionOpensOnCancel)
{
    laden(kProfilSeiteDrei);
    sync.funde = {gefundenesProfil("dora", "Dora", false)};
    oeffnen();
    gehe("profile-open-ben");
    gehe("profile-delete-ben", Qt::Key_Right);
    ok();
    ASSERT_NE(dialog("profil-loeschen"), nullptr);
    // Time passes before the check, so a focus that moved on to the delete button after opening
    // would be caught here. The same wait is used for the question inside the import dialog.
    h.advanceMs(FokusKnopf::kRetakeMs * 3);
    EXPECT_EQ(h.focusLabel(), "profil-loeschen-abbrechen");
    ok();
    EXPECT_EQ(dialog("profil-loeschen"), nullptr);

    gehe("profile-sync");
    ok();
    ASSERT_NE(dialog("profil-import"), nullptr);
    gehe("import-row-dora", Qt::Key_Up);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "import-delete-dora");
    ok();
    ASSERT_NE(dialog("import-loeschen-frage"), nullptr);
    h.advanceMs(FokusKnopf::kRetakeMs * 3);
    EXPECT_EQ(h.focusLabel(), "import-loeschen-abbrechen");
    ok();
    EXPECT_EQ(dialog("import-loeschen-frage"), nullptr);
    // Both questions were answered with OK on the button they opened on. Neither the store nor the
    // vault may have lost a profile.
    EXPECT_EQ(profilIds(), (QStringList{"anna", "ben", "cem"}));
    EXPECT_FALSE(sync.aufrufe.contains("purge:ben") || sync.aufrufe.contains("purge:dora"));
}

} // namespace
