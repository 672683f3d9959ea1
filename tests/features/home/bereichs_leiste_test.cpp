/*
 * Drives the home shell's navigation rail, the entry into its areas and the More page with
 * simulated key presses, and checks the outcome through focus labels, the selected area, log lines
 * and saved pictures. The fixture installs fakes for profiles, pages, sync and memory clean-up in
 * process-wide slots before a shell is built, and takes them out again after the shell is gone.
 * Pages come from a fake factory that decides when an area's control becomes reachable. Shell and
 * pages share the harness's scheduler, so delays pass when a test advances time. A test therefore
 * sets up its data first, calls zeigen(), then sends keys.
 */
#include "core/config/app_settings.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "features/home/bereichs_leiste.h"
#include "features/home/betreten_ziele.h"
#include "features/home/home_screens.h"
#include "features/home/home_shell.h"
#include "features/home/rail_order.h"
#include "features/home/shell_fakes.h"
#include "features/home/weitere_screen.h"
#include "features/shared/tv_focus_registry.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "support/fake_profiles.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// Each area a page with one control that it registers as its category column: at once, after a delay, or never.
class Flaechen final : public HomeScreens
{
public:
    explicit Flaechen(FakeScheduler &scheduler) : m_scheduler(scheduler) {}
    // The More area is passed to the base class, so tests of that page run against the real
    // screen. The other areas get a button named "kat-" plus the area's key, which is the label
    // the tests expect once an area has been entered.
    QWidget *bauen(int bereich, bool kacheln, const BereichsRueckrufe &r, QWidget *parent) override
    {
        if (bereich == Bereich::weitere)
            return HomeScreens::bauen(bereich, kacheln, r, parent);
        auto *seite = new QWidget(parent);
        auto *spalte = new QVBoxLayout(seite);
        auto *knopf = new QPushButton(u"Kategorie"_s, seite);
        const QString schluessel = bereichsSchluessel(bereich);
        knopf->setObjectName(u"kat-"_s + schluessel);
        spalte->addWidget(knopf, 0, Qt::AlignLeft | Qt::AlignTop);
        spalte->addWidget(new QLabel(bereichsName(LEn(), bereich), seite), 1, Qt::AlignCenter);
        // The button is still on the page here, but the registry never hears of it. An area in
        // both sets counts as never registering, because this return comes before the delay is
        // looked up.
        if (ohne.contains(bereich))
            return seite;
        // A delayed registration can outlive the page, for instance when the shell is deleted
        // first. The guarded pointer is then null and nothing is registered.
        const QPointer<QPushButton> ziel(knopf);
        const auto anmelden = [ziel, schluessel] {
            if (ziel)
                TvFocusRegistry::registerCategory(schluessel, ziel.data());
        };
        // value() yields 0 for an area without an entry, so the default is to register while the
        // page is being built.
        if (const qint64 ms = spaeter.value(bereich); ms > 0)
            m_scheduler.nachMs(ms, seite, anmelden);
        else
            anmelden();
        return seite;
    }
    // Both containers are read while a page is being built, so a test fills them before zeigen().
    QSet<int> ohne;
    QHash<int, qint64> spaeter;

private:
    FakeScheduler &m_scheduler;
};

class RailTest : public ::testing::Test
{
public:
    explicit RailTest(QSize groesse) : h(groesse) { einrichten(); }
    RailTest() : h(ScreenHarness::kTv) { einrichten(); }
    // Runs from both constructors, after the members exist, since it hands out their addresses.
    // Settings and messenger are shared by the whole process, so the values a test relies on are
    // set afresh for each one.
    void einrichten()
    {
        setLocalizationScope(h.window(), u"en"_s);
        Profile anna = testProfil(u"Anna"_s, {}, false, 2);
        anna.startseite = false;
        store.liste = {anna};
        store.aktiv = u"anna"_s;
        ProfileManager::install(&store);
        HomeScreens::install(&flaechen);
        SyncService::install(&sync);
        MemoryJanitor::install(&hausmeister);
        Messenger::instance().attach(h.window(), &h.scheduler());
        AppSettings::instance().radio = true;
        AppSettings::instance().tmdbHintShown = true;
        h.useAppTheme();
    }
    // The shell goes first, while the fakes it may still call are installed, and the frames after
    // it let pending work finish. The slots are then cleared in reverse order of installation,
    // before the members they point to are destroyed.
    ~RailTest() override
    {
        delete shell;
        h.waitForFrames();
        Messenger::instance().attach(nullptr);
        MemoryJanitor::install(nullptr);
        SyncService::install(nullptr);
        HomeScreens::install(nullptr);
        ProfileManager::install(nullptr);
    }
    void zweitesProfil()
    {
        Profile ben = testProfil(u"Ben"_s, {}, false, 7);
        ben.startseite = false;
        store.liste << ben;
    }
    // The shell gets the clock that sits inside the scheduler, so key timing and delayed calls see
    // the same time. Quitting only raises a counter. A second call overwrites the pointer, so the
    // old shell has to be deleted before it.
    HomeShell *zeigen()
    {
        HomeShell::Umgebung u;
        u.scheduler = &h.scheduler();
        u.clock = &h.scheduler().clock;
        u.beenden = [this] { ++beendet; };
        shell = new HomeShell(u, h.window());
        h.show(shell);
        h.waitForFrames();
        return shell;
    }
    bool railSichtbar() const { return shell->rail()->isVisible(); }
    void ok()
    {
        h.press(Qt::Key_Return);
        h.waitForFrames();
    }

    // Has to stay ahead of flaechen, whose initialiser takes the scheduler from it. Members are
    // destroyed in reverse order, so the harness also outlives the fakes.
    ScreenHarness h;
    FakeProfiles store;
    Flaechen flaechen{h.scheduler()};
    ZaehlSync sync;
    Hausmeister hausmeister;
    // The window is the shell's parent and may delete it. The guarded pointer then turns null, and
    // the delete in the destructor does nothing.
    QPointer<HomeShell> shell;
    int beendet = 0;
};

class WeitereTest : public RailTest
{
public:
    WeitereTest() : RailTest(ScreenHarness::k720p) {}
};

QString navZeile(const QString &schluessel, int uebrig)
{
    return u"NAVIGATION: %1 meldete Erfolg, Fokus blieb in der Leiste \u2014 neuer Anlauf (%2 uebrig)"_s.arg(schluessel)
        .arg(uebrig);
}

} // namespace

// The flag says whether more attempts follow, the number how many are left. Without further
// attempts all four targets are open at once. Otherwise "live" and "radio" stay with their column
// even at 2 left, while other areas widen step by step: "weitere" has two targets at 13 and gains
// the toolbar at 12. List comparison also fixes the order in which targets are tried.
TEST(BetretenZiele, CategoryAreasTryTheirColumnUntilTheLastAttempt)
{
    using enum Ziel;
    const QList<Ziel> alle{kategorien, inhalt, symbolleiste, richtungssuche};
    const struct
    {
        bool weitere;
        const char *schluessel;
        int uebrig;
        QList<Ziel> ziele;
    } faelle[] = {
        {true, "live", 16, {kategorien}},
        {true, "radio", 2, {kategorien}},
        {false, "live", 1, alle},
        {false, "search", 1, alle},
        {true, "search", 16, {kategorien, inhalt}},
        {true, "weitere", 13, {kategorien, inhalt}},
        {true, "weitere", 12, {kategorien, inhalt, symbolleiste}},
        {true, "settings", 2, {kategorien, inhalt, symbolleiste}},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(zieleBeimBetreten(f.weitere, QString::fromLatin1(f.schluessel), f.uebrig), f.ziele)
            << f.schluessel << " " << f.uebrig;
}

// Up and down walk the rail without wrapping; up from the first entry reaches the profile button only with two
// profiles; a held key moves at most once in 100 ms.
TEST_F(RailTest, ArrowsWalkTheRailToTheProfileButton)
{
    zeigen();
    EXPECT_EQ(h.focusLabel(), "rail-live") << "the first focus is the current area's entry";
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "rail-search");
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "rail-search") << "one profile: no profile button";
    EXPECT_EQ(shell->rail()->profilKnopf(), nullptr);

    delete shell;
    zweitesProfil();
    zeigen();
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "rail-profil");
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "rail-profil");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "rail-search");

    // The second argument marks a held key. The repeat at 0 ms moves to live, the one at 50 ms is
    // dropped, and the one at 100 ms moves to vod. Exactly 100 ms is thus enough, and a dropped
    // repeat does not restart the wait.
    h.press(Qt::Key_Down, true);
    EXPECT_EQ(h.focusLabel(), "rail-live");
    h.scheduler().clock.advanceMs(50);
    h.press(Qt::Key_Down, true);
    EXPECT_EQ(h.focusLabel(), "rail-live") << "a repeat within 100 ms is swallowed";
    h.scheduler().clock.advanceMs(50);
    h.press(Qt::Key_Down, true);
    EXPECT_EQ(h.focusLabel(), "rail-vod");
    // Single presses are not throttled: the test leaves the clock alone here, yet they run to the
    // end of the rail. Six is more than the remaining entries, so the surplus would show a wrap.
    for (int i = 0; i < 6; ++i)
        h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "rail-settings") << "the rail does not wrap";
    EXPECT_EQ(shell->current(), 1) << "walking selects nothing";
}

// Left on the rail leads nowhere and asks nothing: only Back asks the exit question, so that pressing Left once too
// often on the way to the rail never ends the program.
TEST_F(RailTest, LeftOnTheRailIsNotBack)
{
    zeigen();
    const QString eintrag = h.focusLabel();
    // Without this check the comparison after the Left presses could pass with the focus somewhere
    // other than the rail.
    ASSERT_TRUE(eintrag.startsWith(u"rail-"_s)) << eintrag.toStdString();
    h.press(Qt::Key_Left);
    h.press(Qt::Key_Left, true);
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), eintrag);
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty()) << "no exit question";
    EXPECT_EQ(beendet, 0);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Press \"Back\" again to exit");
    h.press(Qt::Key_Escape);
    EXPECT_EQ(beendet, 1);
}

// OK on the current area's entry enters it without selecting again; OK on another entry selects and enters; Back in
// the content brings the rail back on the current entry.
TEST_F(RailTest, OkEntersTheAreaAndBackReturnsToTheRail)
{
    zeigen();
    ok();
    EXPECT_EQ(h.focusLabel(), "kat-live");
    EXPECT_EQ(sync.holen, 0) << "not selected again";
    EXPECT_FALSE(railSichtbar()) << "the rail goes with the focus";

    h.press(Qt::Key_Escape);
    EXPECT_TRUE(railSichtbar());
    EXPECT_EQ(h.focusLabel(), "rail-live");
    EXPECT_EQ(beendet, 0);

    h.press(Qt::Key_Down);
    ok();
    EXPECT_EQ(shell->current(), 2);
    EXPECT_EQ(sync.holen, 1);
    EXPECT_EQ(h.focusLabel(), "kat-vod");
    EXPECT_FALSE(railSichtbar());
    // The hook is tested for being set before it is called. The focus is on kat-vod with the rail
    // hidden at this point, so the call has to bring back both the rail and the focus on its
    // current entry.
    EXPECT_EQ(TvFocusRegistry::showAndFocusRail() ? 1 : 0, 1);
    TvFocusRegistry::showAndFocusRail()(false);
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), "rail-vod") << "the content areas' hook shows the rail";
}

// Live registers its column only after 1.2 s: the attempts, 250 ms apart, still reach it.
TEST_F(RailTest, AnAreaThatRegistersLateIsStillEntered)
{
    flaechen.spaeter.insert(Bereich::live, 1200);
    zeigen();
    ok();
    EXPECT_EQ(h.focusLabel(), "rail-live");
    // At 1000 ms the column is still unknown. It registers at 1200 ms, so the attempt at 1250 ms
    // is the first that can succeed, well inside the 1500 ms reached by the second step.
    h.advanceMs(1000);
    EXPECT_EQ(h.focusLabel(), "rail-live");
    h.advanceMs(500);
    EXPECT_EQ(h.focusLabel(), "kat-live");
    // Joining the lines makes this a substring search. On the list itself, contains() would match
    // whole lines only.
    EXPECT_FALSE(h.logLines().join(u'\n').contains(u"NAVIGATION"_s));
}

// An area that registers nothing: the last attempt says so and, with nothing to the right, the focus goes back.
TEST_F(RailTest, AnAreaThatRegistersNothingLogsAndReturnsToTheRail)
{
    flaechen.ohne.insert(Bereich::search);
    zeigen();
    h.press(Qt::Key_Up);
    ok();
    EXPECT_EQ(shell->current(), 8);
    // Sixteen intervals are enough for the whole series of attempts to run out, and using the
    // shell's constant keeps the test in step with its spacing.
    h.advanceMs(16 * HomeShell::kInhaltAbstandMs);
    const QStringList zeilen = h.logLines();
    EXPECT_TRUE(zeilen.contains(u"NAVIGATION: search liess sich nicht betreten \u2014 weder Kategorien noch Inhalt "
                                u"noch Symbolleiste"_s))
        << zeilen.join(u'\n').toStdString();
    EXPECT_TRUE(zeilen.contains(u"NAVIGATION: Fokus zurueck in die Leiste"_s));
    EXPECT_EQ(h.focusLabel(), "rail-search");
    EXPECT_FALSE(zeilen.contains(navZeile(u"search"_s, 1)));
}

// A newer selection stops the attempts for the area before it.
TEST_F(RailTest, ANewerSelectionStopsTheOlderAttempts)
{
    flaechen.spaeter.insert(Bereich::vod, 1000);
    zeigen();
    h.press(Qt::Key_Down);
    ok();
    EXPECT_EQ(shell->current(), 2);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(h.focusLabel(), "rail-vod");
    h.press(Qt::Key_Down);
    ok();
    EXPECT_EQ(h.focusLabel(), "kat-series");
    // Passes the 1000 ms at which vod registers, so a leftover attempt for it would now find its
    // column and pull the focus away from series.
    h.advanceMs(2000);
    EXPECT_EQ(h.focusLabel(), "kat-series") << "films registering later take nothing";
}

// The More page lists what the rail lacks; OK on a card selects it.
TEST_F(RailTest, TheMorePageListsTheAreasOffTheRailAndOkSelects)
{
    zeigen();
    for (int i = 0; i < 3; ++i)
        h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "rail-weitere");
    ok();
    EXPECT_EQ(shell->current(), 9);
    EXPECT_EQ(h.focusLabel(), "weitere-10") << "the More page is entered";
    auto *seite = qobject_cast<WeitereScreen *>(shell->bildschirm(9));
    ASSERT_NE(seite, nullptr);
    // The order counts too: the first area is the card focused on entry, and Down leads to the
    // second.
    EXPECT_EQ(seite->bereiche(), (QList<int>{10, 5, 6, 11}));
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "weitere-5");
    ok();
    EXPECT_EQ(shell->current(), 5);
    EXPECT_EQ(h.focusLabel(), "kat-library") << "the lost focus goes into the new area";
}

TEST_F(RailTest, PictureWithTheRail)
{
    zweitesProfil();
    zeigen();
    // Moves the focus to vod while live stays selected, so the picture shows both states apart,
    // along with the profile button.
    h.press(Qt::Key_Down);
    h.savePicture(u"home_rail_tv"_s);
}

TEST(HinweisFuer, CardsOfStartSettingsAndMoreHaveNoSubtitle)
{
    const LEn en;
    EXPECT_EQ(hinweisFuer(en, 1), std::optional<QString>(u"Watch channels live"_s));
    EXPECT_EQ(hinweisFuer(en, 10), std::optional<QString>(u"Thousands of free radio stations. Needs no access."_s));
    // The expected result is no value at all, which differs from an empty string.
    for (const int b : {0, 7, 9, 12})
        EXPECT_EQ(hinweisFuer(en, b), std::nullopt) << b;
}

// With radio off More offers 5, 6 and 11; a rail that holds every area but 4 leaves it empty.
TEST_F(WeitereTest, TheListFollowsTheRadioSwitchAndAFullRailLeavesTheEmptyLine)
{
    zeigen();
    shell->select(9);
    auto *seite = qobject_cast<WeitereScreen *>(shell->bildschirm(9));
    ASSERT_NE(seite, nullptr);
    EXPECT_EQ(seite->findChild<QLabel *>(u"weitere-titel"_s)->text(), "More");
    h.hoverSweep();
    h.savePicture(u"weitere"_s);

    AppSettings::instance().radio = false;
    // Raising the revision after the switch has changed means that whoever listens to it reads the
    // new value.
    AppSettings::instance().revision.set(AppSettings::instance().revision.value() + 1);
    EXPECT_EQ(seite->bereiche(), (QList<int>{5, 6, 11})) << "the page is kept and takes the new list";
    EXPECT_EQ(shell->bildschirm(9), seite);

    // Goes straight to the store without touching the revision, so the page has to follow the
    // stored rail by itself. Waiting for the coroutine ensures the save is done before the list is
    // checked.
    QCoro::waitFor(store.saveBereichsleiste({0, 8, 1, 2, 3, 10, 5, 6, 11}));
    EXPECT_TRUE(seite->bereiche().isEmpty());
    EXPECT_EQ(seite->findChild<QLabel *>(u"weitere-leer"_s)->text(), "Nothing \u2014 every section is in the sidebar.");
    // The settings object outlives this test, so the switch is put back for whatever runs next.
    AppSettings::instance().radio = true;
}

TEST_F(RailTest, MorePictureOnATelevision)
{
    zeigen();
    for (int i = 0; i < 3; ++i)
        h.press(Qt::Key_Down);
    ok();
    h.savePicture(u"weitere_tv"_s);
}
