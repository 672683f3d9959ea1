/*
 * Checks the profile chooser, the avatar picker and the rule that finds adult profiles a child can
 * open without a PIN. The fixture installs a fake store as the global ProfileManager, which one
 * test replaces with a real one, and starts the dialogs as detached coroutines over a screen in a
 * test window. A test then finds the open dialog by its object name, clicks or presses keys, and
 * lets the frames run. The coroutine sets fertig as its last act, so that flag tells whether the
 * flow is over, while the store's list of switches tells what it did.
 */
#include "core/profiles/profile_manager.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "features/shared/focus_ring.h"
#include "features/shared/profil_wechsel.h"
#include "features/shared/profile_avatars.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "support/fake_profiles.h"
#include "support/screen_harness.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <climits>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

Profile profil(const QString &name, const QString &pin = {}, bool kids = false, int avatar = 0)
{
    return testProfil(name, pin, kids, avatar);
}

TEST(Kinderschutz, AKidsProfileReachesTheAdultProfilesWithoutPin)
{
    // Ben is left out for his PIN and Kind2 for being a kids profile itself.
    const QList<Profile> alle{profil("Kind", "", true), profil("Anna"), profil("Ben", "1234"), profil("Cem"),
                              profil("Kind2", "", true)};
    QStringList namen;
    for (const Profile &p : kinderschutzLuecke(alle[0], alle))
        namen << p.name;
    EXPECT_EQ(namen, (QStringList{"Anna", "Cem"}));
    EXPECT_TRUE(kinderschutzLuecke(alle[1], alle).isEmpty()) << "an adult profile leaves no gap";
}

class ProfilWechselTest : public ::testing::Test
{
public:
    ProfilWechselTest()
    {
        // The store is not a parameter of profilWechseln; it is reached through the global
        // ProfileManager, so it has to be installed before a dialog opens.
        ProfileManager::install(&store);
        setLocalizationScope(h.window(), QStringLiteral("en"));
        Messenger::instance().attach(h.window(), &h.scheduler());
        screen = new QWidget(h.window());
        h.show(screen);
    }
    ~ProfilWechselTest() override
    {
        // Deleting a dialog lets the coroutine that waits on it go on, and that coroutine writes
        // to this fixture. So the dialogs go first, the frames run next, and only then is the
        // store taken away.
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        ProfileManager::install(nullptr);
    }

    void wechseln()
    {
        fertig = false;
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine's frame, while captures would die with the lambda object at the end
        // of this statement. The QPointer turns null if the screen is deleted while the dialog is
        // open.
        startDetached([](ProfilWechselTest *t, QPointer<QWidget> s) -> QCoro::Task<> {
            co_await profilWechseln(s, t->h.scheduler().clock, t->h.scheduler());
            t->fertig = true;
        }(this, screen));
        h.waitForFrames();
    }
    void avatarWahl(int current)
    {
        fertig = false;
        startDetached([](ProfilWechselTest *t, QPointer<QWidget> s, int c) -> QCoro::Task<> {
            const std::optional<int> wahl = co_await showAvatarPicker(s, c);
            // The answer is stored before the flag, so a test that sees fertig reads the answer of
            // this round and not of an earlier one.
            t->avatar = wahl;
            t->fertig = true;
        }(this, screen, current));
        h.waitForFrames();
    }

    QDialog *dialog(const char *name)
    {
        // A closed dialog can stay a child of the window for a while, so only a visible one
        // counts; nullptr means that none is open.
        for (QDialog *d : h.window()->findChildren<QDialog *>(QString::fromLatin1(name)))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    QDialog *waehler() { return dialog("profil-wechsel"); }
    QAbstractButton *zeile(const QString &id)
    {
        // Needs an open chooser, because the result of waehler() is used unchecked.
        return waehler()->findChild<QAbstractButton *>(QStringLiteral("profil-") + id);
    }
    QString marken(const QString &id)
    {
        // A row without marks has this label too, with an empty text.
        return zeile(id)->findChild<QLabel *>(QStringLiteral("profil-marken"))->text();
    }
    void klick(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        h.waitForFrames();
    }

    // Declared before the harness, so the window and what hangs on it are destroyed while the
    // store still exists.
    FakeProfiles store;
    ScreenHarness h;
    // Owned by the window. A test may delete it earlier to play a screen that goes away, and must
    // not use it afterwards.
    QWidget *screen;
    bool fertig = false;
    std::optional<int> avatar;
};

TEST_F(ProfilWechselTest, FewerThanTwoProfilesOpenNoDialog)
{
    // With no other profile to choose, the coroutine has to reach its end without the user, so
    // fertig is already true when wechseln() returns.
    for (const QList<Profile> &liste : {QList<Profile>{}, QList<Profile>{profil("Anna")}}) {
        store.liste = liste;
        store.aktiv = liste.isEmpty() ? QString() : liste.first().id;
        wechseln();
        EXPECT_TRUE(fertig);
        EXPECT_EQ(waehler(), nullptr);
        EXPECT_TRUE(store.gewechselt.isEmpty());
    }
}

TEST_F(ProfilWechselTest, RowsShowMarksTheActiveProfileAndTheGapOfTheChildProtection)
{
    store.liste = {profil("Kind", "", true, 3), profil("Anna"), profil("Ben", "1234"), profil("Cem")};
    store.aktiv = "kind";
    wechseln();
    ASSERT_NE(waehler(), nullptr);
    EXPECT_EQ(waehler()->findChild<QLabel *>(QStringLiteral("tafel-titel"))->text(), "Switch profile");
    EXPECT_EQ(marken("kind"), "Active · Kids profile");
    EXPECT_EQ(marken("anna"), "");
    EXPECT_EQ(marken("ben"), "PIN protected");
    EXPECT_NE(zeile("kind")->findChild<QLabel *>(QStringLiteral("profil-aktiv")), nullptr);
    EXPECT_EQ(zeile("anna")->findChild<QLabel *>(QStringLiteral("profil-aktiv")), nullptr);
    EXPECT_EQ(zeile("kind")->findChild<ProfileAvatar *>()->bild(), 3);
    EXPECT_NE(qobject_cast<FocusRing *>(zeile("anna")->parentWidget()), nullptr);
    EXPECT_EQ(h.focusLabel(), "profil-kind") << "the active profile's row takes the focus";
    h.hoverSweep();
    const QLabel *warnung = waehler()->findChild<QLabel *>(QStringLiteral("kinderschutz-warnung"));
    ASSERT_NE(warnung, nullptr);
    // Ben is not named because he has a PIN. The colon before and the full stop after the names
    // enclose the whole list, so one name too many would fail as well.
    EXPECT_TRUE(warnung->text().contains(": Anna, Cem. Give them a PIN")) << warnung->text().toStdString();
    EXPECT_EQ(waehler()->findChild<QLabel *>(QStringLiteral("profil-wechsel-hinweis"))->text(),
              "Create and edit profiles: Settings → Profiles");
    h.press(Qt::Key_Escape);
    EXPECT_TRUE(fertig);

    // Every adult guarded, or an adult active: no warning.
    for (const QString &aktiv : {QStringLiteral("kind"), QStringLiteral("anna")}) {
        store.liste = {profil("Kind", "", true), profil("Anna", "1111"), profil("Ben", "2222")};
        store.aktiv = aktiv;
        wechseln();
        ASSERT_NE(waehler(), nullptr);
        EXPECT_EQ(waehler()->findChild<QLabel *>(QStringLiteral("kinderschutz-warnung")), nullptr);
        // The marks are joined by a dot with the active one first, so Anna's text depends on which
        // profile is active in this round.
        EXPECT_EQ(marken("anna"), aktiv == "anna" ? "Active · PIN protected" : "PIN protected");
        h.press(Qt::Key_Escape);
    }
    EXPECT_TRUE(store.gewechselt.isEmpty());
}

TEST_F(ProfilWechselTest, OnlyAnotherProfileWithItsPinPassedIsSwitchedTo)
{
    // A failed ASSERT leaves only this lambda, which is why it returns nothing; the checks of the
    // test that calls it still run.
    const auto pinEingeben = [this](const QString &pin) {
        QDialog *pinDialog = dialog("pin-dialog");
        ASSERT_NE(pinDialog, nullptr);
        QLineEdit *edit = pinDialog->findChild<TvTextField *>(QStringLiteral("pin-feld"))->editor();
        edit->setFocus();
        QTest::keyClicks(edit, pin);
        klick(pinDialog->findChild<QPushButton *>(QStringLiteral("pin-ok")));
    };
    const struct
    {
        const char *wahl;
        const char *pin; // empty: no PIN dialog expected
        const char *gewechselt;
    } faelle[] = {
        {"anna", "", ""},       // the active profile: nothing to switch
        {"ben", "", "ben"},     // no PIN
        {"cem", "9999", ""},    // wrong PIN
        {"cem", "4321", "cem"}, // right PIN
    };
    for (const auto &f : faelle) {
        // Set up again for every case, so that a switch made by one case does not carry over into
        // the next.
        store.liste = {profil("Anna"), profil("Ben"), profil("Cem", "4321")};
        store.aktiv = "anna";
        store.gewechselt.clear();
        wechseln();
        klick(zeile(QString::fromLatin1(f.wahl)));
        // The pick itself closes the chooser, before a PIN is asked for and also when the active
        // profile was picked.
        EXPECT_EQ(waehler(), nullptr) << f.wahl;
        if (*f.pin)
            pinEingeben(QString::fromLatin1(f.pin));
        // A wrong PIN ends the flow as well: fertig is true and nothing was switched, so one run
        // asks for the PIN once.
        EXPECT_TRUE(fertig) << f.wahl << "/" << f.pin;
        EXPECT_EQ(store.gewechselt.join(','), QString::fromLatin1(f.gewechselt)) << f.wahl << "/" << f.pin;
    }

    // With the remote: down from the active row, then OK.
    store.aktiv = "anna";
    store.gewechselt.clear();
    // The three profiles of the last case are still in the store, with Ben, who has no PIN, right
    // below Anna.
    wechseln();
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "profil-ben");
    h.press(Qt::Key_Select);
    EXPECT_TRUE(fertig);
    EXPECT_EQ(store.gewechselt, QStringList{"ben"});
}

TEST_F(ProfilWechselTest, DismissingOrLosingTheScreenSwitchesNothing)
{
    store.liste = {profil("Anna"), profil("Ben")};
    store.aktiv = "anna";
    wechseln();
    klick(waehler()->findChild<QPushButton *>(QStringLiteral("profil-wechsel-abbrechen")));
    EXPECT_TRUE(fertig);

    wechseln();
    QTest::mouseClick(waehler(), Qt::LeftButton, {}, QPoint(2, 2)); // beside the panel
    h.waitForFrames();
    EXPECT_TRUE(fertig);
    EXPECT_EQ(waehler(), nullptr);

    wechseln();
    // This comes last in the test because screen dangles from here on, and wechseln() would build
    // a QPointer from it.
    delete screen;
    h.waitForFrames();
    EXPECT_TRUE(fertig);
    EXPECT_EQ(waehler(), nullptr) << "the chooser goes with its screen";
    EXPECT_TRUE(store.gewechselt.isEmpty());
}

TEST_F(ProfilWechselTest, TheStoreSwitchesBetweenItsStoredProfilesAndTheAccentFollows)
{
    // The real manager takes its profiles from this file in init(), so the file has to be written
    // and closed before that call.
    QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.write(R"({"profiles":[{"id":"anna","name":"Anna","accent":"nova"},)"
                R"({"id":"ben","name":"Ben","accent":"ember"}],"active":"anna"})");
    datei.close();
    ProfileManager echt(h.scheduler().clock, h.scheduler());
    ProfileManager::install(&echt);
    // Declared after echt and therefore run before echt is destroyed, even if an assertion leaves
    // the test early. The global manager then points to the fixture's store again and not to a
    // dead object.
    const auto zurueck = qScopeGuard([this] { ProfileManager::install(&store); });
    QCoro::waitFor(echt.init());
    EXPECT_EQ(echt.effectiveAccent(), "nova");

    wechseln();
    EXPECT_EQ(h.focusLabel(), "profil-anna");
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    // The fake store's tests check fertig straight after the key press; with the real manager the
    // event loop is run until the switch is through.
    ASSERT_TRUE(QTest::qWaitFor([this] { return fertig; }));
    EXPECT_EQ(echt.activeId(), "ben");
    EXPECT_EQ(ProfileManager::instance().effectiveAccent(), "ember");
}

QImage bildVon(int index)
{
    // Renders the avatar without showing it, so that two pictures can be compared pixel by pixel.
    ProfileAvatar avatar(index, 20);
    return avatar.grab().toImage();
}

TEST(ProfileAvatar, AnyIndexShowsOneOfTheTwelvePictures)
{
    const struct
    {
        int index;
        // The index wraps into 0 to 11, and negative ones count from the end: 25 leaves 1, and -13
        // leaves -1, which becomes 11. INT_MIN leaves -8 and becomes 4; it has no positive
        // counterpart in an int, so a solution that negates the index would overflow here.
        int bild;
    } faelle[] = {{0, 0}, {11, 11}, {12, 0}, {-1, 11}, {25, 1}, {-13, 11}, {INT_MIN, 4}, {INT_MAX, 7}};
    for (const auto &f : faelle) {
        EXPECT_EQ(avatarBild(f.index), f.bild) << f.index;
        EXPECT_EQ(ProfileAvatar(f.index, 10).bild(), f.bild) << f.index;
    }
    EXPECT_EQ(avatarFarbe(-1), QColor::fromRgba(0xFF9CCC65));
    EXPECT_EQ(avatarSymbol(12), MaterialSymbol::face);

    const QImage null = bildVon(0);
    EXPECT_EQ(bildVon(12), null);
    EXPECT_EQ(bildVon(-1), bildVon(11));
    EXPECT_NE(bildVon(1), null);
    EXPECT_EQ(null.size(), QSize(40, 40)) << "a disc whose radius is the size";
    // This pixel lies 17 above the centre: inside the disc of radius 20 but away from the icon, so
    // it shows the bare colour of the disc.
    EXPECT_EQ(null.pixelColor(20, 3), avatarFarbe(0));
    // Only pure white counts, so edge pixels blended with the disc's colour are left out.
    int weiss = 0;
    for (int y = 0; y < null.height(); ++y)
        for (int x = 0; x < null.width(); ++x)
            weiss += null.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(weiss, 40) << "the icon is drawn in white from the bundled font";
}

TEST_F(ProfilWechselTest, AvatarPickerMarksAndFocusesTheCurrentPicture)
{
    // 17 wraps to 5, so both rounds must mark and focus the same button.
    for (const int current : {5, 17}) {
        avatarWahl(current);
        QDialog *picker = dialog("avatar-auswahl");
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->findChild<QLabel *>(QStringLiteral("tafel-titel"))->text(), "Choose clipart");
        QStringList aktuell;
        for (int i = 0; i < kAvatarAnzahl; ++i) {
            auto *knopf = picker->findChild<QAbstractButton *>(QStringLiteral("avatar-%1").arg(i));
            ASSERT_NE(knopf, nullptr) << i;
            if (knopf->property("aktuell").toBool())
                aktuell << knopf->objectName();
        }
        EXPECT_EQ(aktuell, QStringList{"avatar-5"});
        EXPECT_EQ(h.focusLabel(), "avatar-5");
        h.press(Qt::Key_Right);
        EXPECT_EQ(h.focusLabel(), "avatar-6");
        h.press(Qt::Key_Escape);
        EXPECT_TRUE(fertig);
        EXPECT_EQ(avatar, std::nullopt);
    }

    avatarWahl(0);
    QDialog *picker = dialog("avatar-auswahl");
    // x() and y() of a button count from its direct parent; mapping to the picker makes the places
    // comparable whatever the layout nests.
    const auto ort = [picker](int i) {
        return picker->findChild<QAbstractButton *>(QStringLiteral("avatar-%1").arg(i))->mapTo(picker, QPoint(0, 0));
    };
    for (int i = 0; i < kAvatarAnzahl; ++i) {
        // Each button is held against the top one of its column and the first one of its row: 6
        // shares its x with 2 and its y with 4, as 6 / 4 * 4 is 4 in whole numbers.
        EXPECT_EQ(ort(i).x(), ort(i % 4).x()) << "four to a row: " << i;
        EXPECT_EQ(ort(i).y(), ort(i / 4 * 4).y()) << i;
    }
    EXPECT_LT(ort(3).y(), ort(4).y());
    auto *sieben = picker->findChild<QAbstractButton *>(QStringLiteral("avatar-7"));
    klick(sieben);
    EXPECT_TRUE(fertig);
    EXPECT_EQ(avatar, 7);

    avatarWahl(3);
    // Down moves one row on, which is four pictures, from 3 to 7.
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "avatar-7");
    h.press(Qt::Key_Select);
    EXPECT_TRUE(fertig);
    EXPECT_EQ(avatar, 7) << "the remote's OK picks the focused picture";
}

} // namespace
