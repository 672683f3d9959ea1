/*
 * Drives the profile picker as a real route of the navigator, with a fake store that records the
 * switches asked of it. A test fills the store's list and active id, shows the picker, then sends
 * keys or clicks and reads back the focused tile, the screen on top and the recorded switches.
 * Navigator, Messenger, ProfileManager and AppSettings are shared by the whole process, so the
 * fixture attaches them to its own objects on entry and detaches the first three before those
 * objects die. The store has to be filled before the picker is shown, or the change announced
 * through the settings revision.
 */
#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "features/shared/focus_ring.h"
#include "features/shared/focus_traversal.h"
#include "features/shared/profile_avatars.h"
#include "features/shared/tv_text_field.h"
#include "features/startup/profil_kachel.h"
#include "features/startup/profile_picker_screen.h"
#include "features/startup/setup_screen.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/fake_profiles.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// The picker as a route of the navigator, over a profile store of the test's; the theme of the application.
class PickerTest : public ::testing::Test
{
public:
    explicit PickerTest(QSize groesse = ScreenHarness::k720p) : h(groesse) { einrichten(); }
    explicit PickerTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    // Runs from the constructor bodies, when the harness, the store and the stack have all been
    // built by their member initialisers. Both constructors share it, so the window and the
    // television fixture differ in the harness alone.
    void einrichten()
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        ProfileManager::install(&store);
        Messenger::instance().attach(h.window(), &h.scheduler());
        // In the window from the start: screens find the message catalogue while they are built.
        h.window()->layout()->addWidget(stack);
        // The navigator gets the harness's scheduler and clock, the same pair the picker receives
        // in zeigen(), so the screen and the route change run on one time.
        Navigator::instance().attach(stack, &h.scheduler(), &h.scheduler().clock);
        AppSettings::instance().tmdbHintShown = true;
        h.useAppTheme();
    }
    // The members are destroyed after this body. Navigator, Messenger and ProfileManager outlive
    // the test, so they must let go of the stack, the scheduler and the store here or they would
    // keep dangling pointers into the next test.
    ~PickerTest() override
    {
        // A test can end, or stop at a failed ASSERT, with a PIN dialog still open. findChildren
        // returns a finished list, so deleting while walking it does not disturb the loop.
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        Navigator::instance().attach(nullptr);
        Messenger::instance().attach(nullptr);
        ProfileManager::install(nullptr);
    }

    // Can be called several times in one test: replaceAll drops the earlier routes and builds a
    // new picker, while the window is shown just the first time. The wait at the end gives a lone
    // profile its automatic choice, so another screen may already be on top when this returns.
    void zeigen()
    {
        Navigator::instance().replaceAll(
            [this](QWidget *parent) { return new ProfilePickerScreen(parent, &h.scheduler(), &h.scheduler().clock); });
        if (!stack->isVisible())
            h.show();
        h.waitForFrames();
    }
    QString oben() { return Navigator::instance().top()->objectName(); }
    // Null as soon as another screen is on top, so use it while the picker is known to be showing.
    ProfilePickerScreen *picker() { return qobject_cast<ProfilePickerScreen *>(Navigator::instance().top()); }
    QDialog *pinDialog()
    {
        // A closed dialog can remain a child of the window until it is deleted; the visibility
        // check keeps it from counting as open.
        for (QDialog *d : h.window()->findChildren<QDialog *>(QStringLiteral("pin-dialog")))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // OK on the field opens it for typing; OK again submits.
    void pinEingeben(const QString &pin)
    {
        if (h.focusLabel() == "tv-field")
            h.press(Qt::Key_Return);
        // Qt's digit keys are consecutive, so '4' becomes Key_0 + 4, which is Key_4. This holds
        // for digits alone: digitValue() gives -1 for other characters.
        for (const QChar ziffer : pin)
            h.press(Qt::Key_0 + ziffer.digitValue());
        h.press(Qt::Key_Return);
        fensterAktiv();
    }
    // The offscreen platform gives the window back no activation once a dialog is gone; a window system does.
    void fensterAktiv()
    {
        h.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(h.window()));
        h.waitForFrames();
    }

    ScreenHarness h;
    FakeProfiles store;
    // A raw pointer without a delete: adding it to the window's layout makes it a child of that
    // window, which then owns it.
    QStackedWidget *stack = new QStackedWidget;
};

class ProfilePickerTest : public PickerTest
{};

class ProfilePickerTvTest : public PickerTest
{
public:
    ProfilePickerTvTest() : PickerTest(ScreenHarness::kTv) {}
};

// One profile with a PIN, one plain and one for a child, so each badge appears on exactly one
// tile. The last number is the picture; 6 for Ben and 3 for Mia differ from their list positions 1
// and 2, so mixing up the two would show.
const QList<Profile> kDrei{testProfil("Anna", "4321", false, 0), testProfil("Ben", "", false, 6),
                           testProfil("Mia", "", true, 3)};

TEST_F(ProfilePickerTest, TilesShowPictureBadgesAndNameAndTheActiveOneHasTheFocus)
{
    store.liste = kDrei;
    store.aktiv = "ben";
    zeigen();
    EXPECT_EQ(oben(), "ProfilePickerScreen");
    EXPECT_EQ(h.focusLabel(), "profil-ben") << "the active profile, not the first";
    EXPECT_EQ(picker()->findChild<QLabel *>(QStringLiteral("picker-titel"))->text(), "Who's watching?");
    EXPECT_EQ(picker()->findChild<QLabel *>(QStringLiteral("picker-fusszeile"))->text(),
              "Tolvek \u00B7 Your TV. Your lists. \u2022 Version 1.19.319")
        << "the product's tagline in the user's language";

    const struct
    {
        const char *id;
        const char *name;
        int bild;
        bool schloss;
        bool kind;
    } kacheln[] = {{"anna", "Anna", 0, true, false}, {"ben", "Ben", 6, false, false}, {"mia", "Mia", 3, false, true}};
    // Starts below any position in the window, so the first tile passes; after that each tile must
    // lie strictly to the right of the one before.
    qreal links = -1;
    for (const auto &k : kacheln) {
        ProfilKachel *kachel = picker()->kachel(QString::fromLatin1(k.id));
        ASSERT_NE(kachel, nullptr) << k.id;
        EXPECT_EQ(kachel->findChild<QLabel *>(QStringLiteral("profil-name"))->text(), k.name);
        EXPECT_EQ(kachel->findChild<ProfileAvatar *>()->bild(), k.bild);
        // The badge must exist exactly when the profile calls for it, so a lock on Ben fails as
        // surely as a missing one on Anna.
        EXPECT_EQ(kachel->findChild<QWidget *>(QStringLiteral("profil-schloss")) != nullptr, k.schloss) << k.id;
        EXPECT_EQ(kachel->findChild<QWidget *>(QStringLiteral("profil-kind")) != nullptr, k.kind) << k.id;
        EXPECT_NE(qobject_cast<FocusRing *>(kachel->parentWidget()), nullptr);
        const QRectF platz = windowRect(kachel);
        EXPECT_GT(platz.left(), links) << "in stored order";
        links = platz.left();
    }
    const QRectF erste = windowRect(picker()->kachel("anna"));
    const QRectF letzte = windowRect(picker()->kachel("mia"));
    // In a centred row the left margin equals the right one, so both edges add up to the window
    // width: a row from 340 to 940 gives 1280. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(erste.left() + letzte.right(), 1280, 2) << "the row is centred";
    // The tiles are measured, not the rings around them, so the inset of the two facing rings adds
    // to the gap.
    EXPECT_EQ(windowRect(picker()->kachel("ben")).left() - erste.right(), 28 + 2 * FocusRing::kInset)
        << "28 px between the tiles";

    h.hoverSweep();
    EXPECT_FALSE(h.savePicture(QStringLiteral("profile_picker")).isNull());
}

TEST_F(ProfilePickerTvTest, TheSamePickerOnATelevision)
{
    store.liste = kDrei;
    store.aktiv = "anna";
    zeigen();
    EXPECT_EQ(h.window()->size(), ScreenHarness::kTvWindow);
    // The window and the saved picture are held against different constants, so the layout size
    // and the output size are both pinned.
    EXPECT_EQ(h.savePicture(QStringLiteral("profile_picker_tv")).size(), ScreenHarness::kTvScreen);
    EXPECT_EQ(h.focusLabel(), "profil-anna");
}

TEST_F(ProfilePickerTest, NineProfilesWrapIntoRowsThatTheArrowsWalk)
{
    for (int i = 1; i <= 9; ++i)
        store.liste << testProfil(QStringLiteral("P%1").arg(i), {}, false, i);
    store.aktiv = "p1";
    zeigen();
    QList<qreal> reihen;
    // Collects the distinct top edges, one for each row. Tiles of a row share the same top, so an
    // exact comparison is enough.
    for (const Profile &p : std::as_const(store.liste))
        if (const qreal oben = windowRect(picker()->kachel(p.id)).top(); !reihen.contains(oben))
            reihen << oben;
    // An ASSERT, because the next line reads the second entry. With p8 as the first tile down
    // there, the first row holds p1 to p7.
    ASSERT_EQ(reihen.size(), 2) << "seven tiles fit into 1280 px";
    EXPECT_EQ(windowRect(picker()->kachel("p8")).top(), reihen[1]);

    // Each step starts where the one before ended, so the order matters. Counting in tiles, the
    // first row is centred on p4; the second row's pair is centred there too, which puts p8 at 3.5
    // and p9 at 4.5. Down from p3 therefore meets p8, and Up from p9 is half a tile from both p4
    // and p5.
    const struct
    {
        int taste;
        const char *ziel;
    } wege[] = {
        {Qt::Key_Left, "profil-p1"},  // nothing further left: the focus stays
        {Qt::Key_Right, "profil-p2"}, //
        {Qt::Key_Right, "profil-p3"}, //
        {Qt::Key_Down, "profil-p8"},  // the second row's two tiles lie centred under p3 to p5
        {Qt::Key_Right, "profil-p9"}, //
        {Qt::Key_Down, "profil-p9"},  // the last row
        {Qt::Key_Up, "profil-p4"},    // p4 and p5 lie equally near: the first of them
    };
    for (const auto &w : wege) {
        EXPECT_TRUE(h.press(w.taste));
        EXPECT_EQ(h.focusLabel(), w.ziel);
    }
    // Moving the focus must not choose a profile.
    EXPECT_TRUE(store.gewechselt.isEmpty());
}

// The store changes while the picker shows (a pull of synchronised data, a switch elsewhere): the tiles follow it,
// and the focus stays on its profile.
TEST_F(ProfilePickerTest, TheTilesFollowTheStoreAndKeepTheFocus)
{
    store.liste = kDrei;
    store.aktiv = "anna";
    zeigen();
    h.press(Qt::Key_Right);
    // Prepending shifts every tile by one. Ben had position 1, which is now Anna's, so a focus
    // kept by position or reset to the active profile would land on Anna and fail the test.
    store.liste.prepend(testProfil("Cem"));
    Observable<int> &revision = AppSettings::instance().revision;
    // The fake's list is a plain member whose change announces nothing; raising the revision is
    // what tells the picker to read it again.
    revision.set(revision.value() + 1);
    h.waitForFrames();
    ASSERT_NE(picker()->kachel("cem"), nullptr);
    EXPECT_LT(windowRect(picker()->kachel("cem")).left(), windowRect(picker()->kachel("anna")).left());
    EXPECT_EQ(h.focusLabel(), "profil-ben");
}

TEST_F(ProfilePickerTest, ChoosingChecksThePinThenSwitchesAndOpensTheHomeShell)
{
    // All cases use the same three profiles, so Anna is the one with a PIN. An empty entry for the
    // switch means that the store must not have been asked at all.
    const struct
    {
        const char *fall;
        const char *aktiv;
        int rechts;      // arrow-right presses from the active tile
        const char *pin; // empty: no PIN dialog expected
        const char *gewechselt;
        const char *oben;
    } faelle[] = {
        {"no PIN", "anna", 1, "", "ben", "HomeShell"},
        {"wrong PIN", "ben", -1, "1111", "", "ProfilePickerScreen"},
        {"right PIN", "ben", -1, "4321", "anna", "HomeShell"},
        {"the active profile still asks its PIN", "anna", 0, "4321", "anna", "HomeShell"},
    };
    for (const auto &f : faelle) {
        store.liste = kDrei;
        store.aktiv = QString::fromLatin1(f.aktiv);
        store.gewechselt.clear();
        zeigen();
        // The sign gives the direction and the amount the number of presses: -1 from Ben is one
        // Left to Anna, 0 stays on the active tile.
        for (int i = 0; i < std::abs(f.rechts); ++i)
            h.press(f.rechts > 0 ? Qt::Key_Right : Qt::Key_Left);
        // Kept for the wrong PIN, after which the focus has to be back on this very tile.
        const QString gewaehlt = h.focusLabel();
        h.press(Qt::Key_Select);
        // Tests the first character, so an empty string means that no dialog is expected.
        if (*f.pin) {
            ASSERT_NE(pinDialog(), nullptr) << f.fall;
            pinEingeben(QString::fromLatin1(f.pin));
        }
        EXPECT_EQ(pinDialog(), nullptr) << f.fall;
        // Joining an empty list gives an empty string, which matches the case where nothing may be
        // switched.
        EXPECT_EQ(store.gewechselt.join(','), QString::fromLatin1(f.gewechselt)) << f.fall;
        EXPECT_EQ(oben(), QString::fromLatin1(f.oben)) << f.fall;
        if (oben() == "ProfilePickerScreen") {
            EXPECT_EQ(h.focusLabel(), gewaehlt) << f.fall << ": the tile can be chosen again";
            EXPECT_EQ(Messenger::instance().sichtbarerText(), "Wrong PIN.");
        } else {
            EXPECT_NE(Navigator::instance().blende(), nullptr) << f.fall << ": the shell fades in";
        }
    }
}

TEST_F(ProfilePickerTest, AClickChoosesToo)
{
    store.liste = kDrei;
    store.aktiv = "anna";
    zeigen();
    // Mia has no PIN, so the click leads to the shell without a dialog in between.
    QTest::mouseClick(picker()->kachel("mia"), Qt::LeftButton);
    h.waitForFrames();
    EXPECT_EQ(store.gewechselt, QStringList{"mia"});
    EXPECT_EQ(oben(), "HomeShell");
}

// A single profile is chosen after the first frame: without a PIN the shell follows without input, with one the
// PIN is asked at once.
TEST_F(ProfilePickerTest, ASingleProfileIsChosenAtOnce)
{
    store.liste = {testProfil("Anna")};
    store.aktiv = "anna";
    int gezeigt = 0;
    // By the time zeigen() returns the shell has replaced the picker, so a look at the top screen
    // could not tell that the picker was ever there. Each route change with the picker on top adds
    // one.
    QObject::connect(&Navigator::instance(), &Navigator::changed, stack,
                     [&] { gezeigt += oben() == "ProfilePickerScreen"; });
    zeigen();
    EXPECT_EQ(gezeigt, 1);
    EXPECT_EQ(store.gewechselt, QStringList{"anna"});
    EXPECT_EQ(oben(), "HomeShell");

    store.liste = {testProfil("Anna", "4321")};
    // Emptied so that the list at the end shows the switch made after the right PIN, and that the
    // cancelled prompt made none.
    store.gewechselt.clear();
    zeigen();
    ASSERT_NE(pinDialog(), nullptr) << "the PIN is asked at once";
    h.press(Qt::Key_Escape);
    fensterAktiv();
    EXPECT_EQ(pinDialog(), nullptr);
    EXPECT_EQ(oben(), "ProfilePickerScreen") << "cancelling leaves the picker";
    EXPECT_EQ(h.focusLabel(), "profil-anna");
    h.press(Qt::Key_Return);
    ASSERT_NE(pinDialog(), nullptr) << "and the tile can be chosen again";
    pinEingeben(QStringLiteral("4321"));
    EXPECT_EQ(store.gewechselt, QStringList{"anna"});
    EXPECT_EQ(oben(), "HomeShell");
}

// The PIN asked at the start, by keys alone: the digits go into the field, and OK there or OK reached by going down
// confirms them. Down from the field lands on OK, never on Cancel.
void startPinPerTasten(PickerTest &t, int okTaste, const QString &bild)
{
    const struct
    {
        const char *weg;
        bool runter;
    } wege[] = {{"down to OK", true}, {"OK in the field", false}};
    // Each pass starts from a fresh picker with an emptied record, so the second way cannot pass
    // on the switch of the first.
    for (const auto &w : wege) {
        t.store.liste = {testProfil("Anna", "4321")};
        t.store.aktiv = "anna";
        t.store.gewechselt.clear();
        t.zeigen();
        ASSERT_NE(t.pinDialog(), nullptr) << w.weg;
        ASSERT_EQ(t.h.focusLabel(), "tv-field") << w.weg;
        for (const int ziffer : {Qt::Key_4, Qt::Key_3, Qt::Key_2, Qt::Key_1})
            t.h.press(ziffer);
        // Read before confirming, since the dialog is gone afterwards. It shows that the digits
        // reached the field without an OK to open it first.
        EXPECT_EQ(t.pinDialog()->findChild<TvTextField *>("pin-feld")->text(), "4321") << w.weg;
        if (w.runter) {
            t.h.press(Qt::Key_Down);
            EXPECT_EQ(t.h.focusLabel(), "pin-ok") << w.weg;
            EXPECT_FALSE(t.h.savePicture(bild).isNull());
        }
        t.h.press(okTaste);
        t.fensterAktiv();
        EXPECT_EQ(t.pinDialog(), nullptr) << w.weg;
        EXPECT_EQ(t.store.gewechselt, QStringList{"anna"}) << w.weg;
        EXPECT_EQ(t.oben(), "HomeShell") << w.weg;
    }
}

TEST_F(ProfilePickerTvTest, TheStartPinIsConfirmedByOkInTheFieldOrByGoingDownToOk)
{
    // The remote's OK arrives as Key_Select, the keyboard's in the next test as Key_Return; both
    // must confirm in either place.
    startPinPerTasten(*this, Qt::Key_Select, QStringLiteral("pin_prompt_tv"));
}

TEST_F(ProfilePickerTest, TheStartPinIsConfirmedByReturnInTheFieldOrByGoingDownToOk)
{
    startPinPerTasten(*this, Qt::Key_Return, QStringLiteral("pin_prompt"));
}

// While the profile store lists none, the implicit profile counts as the one profile: a fresh start goes on.
TEST_F(ProfilePickerTest, WithoutStoredProfilesTheStartGoesStraightOn)
{
    // Takes the fixture's store out again, so it records no switch here and the screen on top is
    // the one thing left to check.
    ProfileManager::install(nullptr);
    zeigen();
    EXPECT_EQ(oben(), "HomeShell");
}

TEST_F(ProfilePickerTest, ASwitchThatEndsAfterThePickerClosedOpensNothing)
{
    store.liste = kDrei;
    store.aktiv = "anna";
    // A switch operated by hand: the store's coroutine waits for this object's name to change, so
    // the test decides when the profile switch ends.
    QObject signal;
    store.vorDemWechsel = [&signal]() -> QCoro::Task<> { co_await qCoro(&signal, &QObject::objectNameChanged); };
    zeigen();
    QTest::mouseClick(picker()->kachel("ben"), Qt::LeftButton);
    h.waitForFrames();
    EXPECT_EQ(store.gewechselt, QStringList{"ben"});
    // The first switch is still waiting, so this second choice must be ignored rather than queued.
    h.press(Qt::Key_Select);
    EXPECT_EQ(store.gewechselt, QStringList{"ben"}) << "one choice at a time";

    Navigator::instance().replaceAll([](QWidget *parent) { return new SetupScreen(parent); });
    // Deletions posted with deleteLater run here, so that the picker can be gone before its switch
    // resumes. Without this the old picker might still be alive and the case would go untested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The name goes from empty to a new text, which emits the signal; setting an unchanged name
    // would emit nothing and leave the switch waiting.
    signal.setObjectName(QStringLiteral("fertig"));
    h.waitForFrames();
    // The switch itself still completes in the store; what must not follow is the shell opening
    // over the setup screen.
    EXPECT_EQ(store.aktiv, "ben");
    EXPECT_EQ(oben(), "SetupScreen");
}

} // namespace
