#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/diagnostics/perf_probe.h"
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/profiles/profile_manager.h"
#include "core/radio/my_radio_stations.h"
#include "core/radio/radio_upkeep.h"
#include "core/support/remote_service.h"
#include "core/sync/sync_service.h"
#include "core/update/update_service.h"
#include "core/xtream/account_status.h"
#include "features/home/home_screens.h"
#include "features/home/home_shell.h"
#include "features/home/shell_banner.h"
#include "features/home/shell_fakes.h"
#include "features/home/untere_leiste.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "features/series/series_list_screen.h"
#include "features/shared/after_frame.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/bremse_zeit.h"
#include "features/shared/start_ansicht.h"
#include "features/shared/tv_focus_registry.h"
#include "features/support/support_fakes.h"
#include "l10n/app_localizations.h"
#include "root/lifecycle_observer.h"
#include "root/messenger.h"
#include "support/fake_profiles.h"
#include "support/gated_calls.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// A profile store whose list, look and start page the test sets; the rail order is the store's own.
class ShellProfiles final : public ProfileManager
{
public:
    ShellProfiles(Clock &clock, Scheduler &scheduler) : ProfileManager(clock, scheduler) {}
    QList<Profile> profiles() const override { return liste; }
    QString activeId() const override { return aktiv; }
    Profile active() const override
    {
        for (const Profile &p : liste)
            if (p.id == aktiv)
                return p;
        return {};
    }
    Optik effectiveOptik() const override { return kacheln ? Optik::kacheln : Optik::klassisch; }
    // What a switch does to the shell: the new profile's rail order, a new revision, then the rail signal.
    void wechseln(const QString &id, QList<int> leiste)
    {
        aktiv = id;
        AppSettings::instance().revision.set(AppSettings::instance().revision.value() + 1);
        QCoro::waitFor(saveBereichsleiste(std::move(leiste)));
    }

    QList<Profile> liste;
    QString aktiv;
    bool kacheln = false;
};

// Every area a labelled page that counts how often it was built and keeps the callbacks it was given.
class Bildschirme final : public HomeScreens
{
public:
    QWidget *bauen(int bereich, bool kacheln, const BereichsRueckrufe &r, QWidget *parent) override
    {
        ++gebaut[bereich];
        rueckrufe[bereich] = r;
        auto *seite = new QLabel(u"Bereich %1"_s.arg(bereich), parent);
        seite->setObjectName(kacheln && bereich == 0 ? u"kacheln"_s : u"seite-%1"_s.arg(bereich));
        return seite;
    }
    bool hatStartseite() const override { return true; }
    QHash<int, int> gebaut;
    QHash<int, BereichsRueckrufe> rueckrufe;
};

class HomeShellTest : public ::testing::Test
{
public:
    explicit HomeShellTest(QSize groesse = ScreenHarness::k720p) : h(groesse) { einrichten(); }
    explicit HomeShellTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    void einrichten()
    {
        setLocalizationScope(h.window(), u"en"_s);
        Profile anna = testProfil(u"Anna"_s);
        anna.startseite = false;
        store.liste = {anna};
        store.aktiv = u"anna"_s;
        ProfileManager::install(&store);
        HomeScreens::install(&bildschirme);
        SyncService::install(&sync);
        MemoryJanitor::install(&hausmeister);
        Messenger::instance().attach(h.window(), &h.scheduler());
        AppSettings::instance().radio = true;
        AppSettings::instance().tmdbHintShown = true;
    }
    ~HomeShellTest() override
    {
        delete shell;
        h.waitForFrames();
        Messenger::instance().attach(nullptr);
        MemoryJanitor::install(nullptr);
        SyncService::install(nullptr);
        HomeScreens::install(nullptr);
        ProfileManager::install(nullptr);
    }

    HomeShell *zeigen()
    {
        HomeShell::Umgebung u;
        u.scheduler = &h.scheduler();
        u.clock = &h.scheduler().clock;
        u.lebenslauf = &lebenslauf;
        u.update = update.get();
        u.beenden = [this] { ++beendet; };
        shell = new HomeShell(u, h.window());
        h.show(shell);
        h.waitForFrames();
        return shell;
    }
    QString seite() const { return shell->findChild<QStackedWidget *>()->currentWidget()->objectName(); }
    QList<int> leiste() const { return shell->untereLeiste()->bereiche(); }
    QToolButton *ziel(const QString &name) const { return shell->findChild<QToolButton *>(name); }
    void startseiteAn(bool an) { store.liste[0].startseite = an; }

    ScreenHarness h;
    ShellProfiles store{h.scheduler().clock, h.scheduler()};
    Bildschirme bildschirme;
    ZaehlSync sync;
    Hausmeister hausmeister;
    SyncLifecycleObserver lebenslauf{&h.scheduler().clock};
    std::unique_ptr<UpdateService> update;
    QPointer<HomeShell> shell;
    int beendet = 0;
};

class HomeShellTvTest : public HomeShellTest
{
public:
    HomeShellTvTest() : HomeShellTest(ScreenHarness::kTv) {}
};

} // namespace

// Without the start page the shell opens on live with the navigation; with it, on the start page, which keeps the
// navigation until its boards show.
TEST_F(HomeShellTest, TheFirstAreaFollowsTheStartPageAndTheLook)
{
    const struct
    {
        const char *fall;
        bool startseite;
        bool kacheln;
        int bereich;
        bool navigation;
        QList<int> leiste;
    } faelle[] = {
        {"start page off", false, false, 1, true, {8, 1, 2, 3, 9, 7}},
        {"start page on, waiting for its provider", true, false, 0, true, {0, 8, 1, 2, 3, 9, 7}},
        {"tile look", false, true, 0, false, {8, 1, 2, 3, 9, 7}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        startseiteAn(f.startseite);
        store.kacheln = f.kacheln;
        bildschirme.gebaut.clear();
        delete shell;
        zeigen();
        EXPECT_EQ(shell->current(), f.bereich);
        EXPECT_EQ(activeSection().value(), f.bereich);
        EXPECT_EQ(shell->navigationDa(), f.navigation);
        EXPECT_EQ(shell->shownSections(), f.leiste);
        EXPECT_EQ(bildschirme.gebaut, (QHash<int, int>{{f.bereich, 1}})) << "only the first area is built";
    }
    EXPECT_EQ(seite(), "kacheln");
}

// Selecting from the bottom bar: the area is built once and kept, and each selection runs its steps.
TEST_F(HomeShellTest, SelectingBuildsAnAreaOnceAndRunsItsSteps)
{
    zeigen();
    QWidget *live = shell->bildschirm(1);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(ziel(u"nav-live"_s)->isChecked());
    EXPECT_EQ(ziel(u"nav-live"_s)->text(), "Live TV");
    EXPECT_EQ(ziel(u"nav-live"_s)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << "labels from 600 px on";
    EXPECT_EQ(shell->findChild<QToolButton *>(u"nav-profil"_s), nullptr) << "one profile: no profile button";

    ziel(u"nav-vod"_s)->click();
    EXPECT_EQ(shell->current(), 2);
    EXPECT_EQ(seite(), "seite-2");
    EXPECT_TRUE(ziel(u"nav-vod"_s)->isChecked());
    EXPECT_EQ(activeSection().value(), 2);
    EXPECT_EQ(sync.holen, 1);
    EXPECT_EQ(store.lastTab(), 2);
    EXPECT_EQ(PerfProbe::instance().lage, "vod");
    EXPECT_EQ(hausmeister.gruende, QStringList{u"Bereichswechsel \u2192 vod"_s});

    ziel(u"nav-live"_s)->click();
    EXPECT_EQ(shell->bildschirm(1), live) << "kept, not built again";
    EXPECT_EQ(bildschirme.gebaut[1], 1);

    shell->select(4);
    EXPECT_EQ(shell->bildschirm(4), nullptr);
    EXPECT_EQ(seite(), "leer") << "area 4 is an empty page";
    EXPECT_EQ(store.lastTab(), 1) << "only areas 0 to 3 are stored";
    EXPECT_TRUE(ziel(u"nav-weitere"_s)->isChecked()) << "an area off the bar stands there as More";

    shell->resize(560, 700);
    EXPECT_EQ(ziel(u"nav-live"_s)->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(HomeShellTest, SettingsBackReturnsToTheLastMainArea)
{
    zeigen();
    shell->select(7);
    bildschirme.rueckrufe[7].zurueck();
    EXPECT_EQ(shell->current(), 0) << "before any choice the last main area is 0";

    shell->select(8);
    shell->select(6);
    shell->select(7);
    bildschirme.rueckrufe[7].zurueck();
    EXPECT_EQ(shell->current(), 8) << "recordings and settings are no main areas";
}

// A new revision replaces the screens that depend on the access and keeps the others.
TEST_F(HomeShellTest, ARevisionReplacesTheKeyedScreensOnly)
{
    zeigen();
    for (const int b : {8, 7, 2, 1})
        shell->select(b);
    const QPointer<QWidget> live = shell->bildschirm(1), vod = shell->bildschirm(2);
    QWidget *suche = shell->bildschirm(8);
    QWidget *einstellungen = shell->bildschirm(7);

    AppSettings::instance().revision.set(AppSettings::instance().revision.value() + 1);
    h.waitForFrames();
    EXPECT_NE(shell->bildschirm(1), live.data());
    EXPECT_NE(shell->bildschirm(2), vod.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(live.isNull()) << "the old screen goes";
    EXPECT_TRUE(vod.isNull());
    EXPECT_EQ(bildschirme.gebaut[1], 2);
    EXPECT_EQ(bildschirme.gebaut[2], 2);
    EXPECT_EQ(shell->bildschirm(8), suche);
    EXPECT_EQ(shell->bildschirm(7), einstellungen);
    EXPECT_FALSE(bildschirme.gebaut.contains(3)) << "an area never visited stays unbuilt";
    EXPECT_EQ(seite(), "seite-1");
}

// A switch to a profile whose rail lacks the current area moves to More; area, flags and visits stay otherwise.
TEST_F(HomeShellTest, AProfileSwitchKeepsTheShellAndFollowsTheNewRail)
{
    Profile ben = testProfil(u"Ben"_s, {}, false, 5);
    ben.startseite = false;
    store.liste << ben;
    zeigen();
    QToolButton *profil = ziel(u"nav-profil"_s);
    ASSERT_NE(profil, nullptr);
    EXPECT_EQ(profil->toolTip(), "Switch profile \u00B7 Anna");
    shell->select(8);
    QWidget *suche = shell->bildschirm(8);
    shell->select(2);

    store.wechseln(u"ben"_s, {3, 8});
    EXPECT_EQ(shell->current(), 9) << "films are not on Ben's rail";
    EXPECT_EQ(activeSection().value(), 9);
    EXPECT_EQ(PerfProbe::instance().lage, "weitere");
    EXPECT_EQ(leiste(), (QList<int>{3, 8, 9, 7}));
    EXPECT_TRUE(ziel(u"nav-weitere"_s)->isChecked());
    EXPECT_EQ(ziel(u"nav-profil"_s)->toolTip(), "Switch profile \u00B7 Ben");
    EXPECT_TRUE(shell->besucht(1) && shell->besucht(2) && shell->besucht(8));
    EXPECT_EQ(shell->bildschirm(8), suche);

    store.wechseln(u"anna"_s, {});
    EXPECT_EQ(shell->current(), 9) << "a rail that shows the area again does not move back";
    EXPECT_EQ(leiste(), (QList<int>{8, 1, 2, 3, 9, 7}));
}

// The first back on the showcase start page leaves it for good: live without the sync poll or a stored tab.
TEST_F(HomeShellTest, BackOnTheStartPageLeavesItForGood)
{
    startseiteAn(true);
    zeigen();
    EXPECT_TRUE(shell->navigationDa()) << "while the page waits for its boards";
    bildschirme.rueckrufe[0].startZeigtTafeln(true);
    EXPECT_FALSE(shell->navigationDa()) << "the boards cover the shell";
    bildschirme.rueckrufe[0].startBeruehrt();
    EXPECT_TRUE(shell->navigationDa()) << "a used start page shows the navigation";
    EXPECT_EQ(leiste().first(), 0);

    h.press(Qt::Key_Escape);
    EXPECT_EQ(shell->current(), 1);
    EXPECT_EQ(activeSection().value(), 1);
    EXPECT_EQ(sync.holen, 0);
    EXPECT_EQ(store.lastTab(), 0);
    EXPECT_EQ(leiste(), (QList<int>{8, 1, 2, 3, 9, 7})) << "area 0 leaves the navigation";
    EXPECT_FALSE(shell->weitere().contains(0));
    EXPECT_EQ(shell->weitere(), (QList<int>{10, 5, 6, 11}));
}

// Back from an area under More goes to More; in the tile look any area goes back to the tiles.
TEST_F(HomeShellTest, BackReturnsToMoreOrToTheTiles)
{
    zeigen();
    shell->select(10);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(shell->current(), 9);
    EXPECT_EQ(beendet, 0);
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());

    delete shell;
    store.kacheln = true;
    zeigen();
    EXPECT_EQ(shell->weitere(), (QList<int>{8, 10, 5, 6, 11}));
    AppSettings::instance().radio = false;
    EXPECT_EQ(shell->weitere(), (QList<int>{8, 5, 6, 11}));
    shell->select(3);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(shell->current(), 0);
}

// Back on a main area asks; a second back within 2 s quits, one 2 s later asks again.
TEST_F(HomeShellTest, BackTwiceWithinTwoSecondsQuits)
{
    zeigen();
    Messenger::instance().zeigen(u"Eine andere Meldung"_s);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Press \"Back\" again to exit");
    h.press(Qt::Key_Escape, true);
    EXPECT_EQ(beendet, 0) << "a held key does not answer";
    h.advanceMs(HomeShell::kHinweisMs);
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty()) << "the hint shows for 2 s";
    h.press(Qt::Key_Escape);
    EXPECT_EQ(beendet, 0) << "2 s apart: asked again";
    EXPECT_FALSE(Messenger::instance().sichtbarerText().isEmpty());
    h.advanceMs(1999);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(beendet, 1);
    EXPECT_EQ(shell->current(), 1);
}

TEST_F(HomeShellTest, TheBackgroundUnpublishesTheAreaAndTheReturnRestoresIt)
{
    HttpTestServer hersteller;
    ASSERT_TRUE(hersteller.start());
    hersteller.on("/version.json", HttpTestServer::Reply{200, "{}", {}, 0, false});
    update =
        std::make_unique<UpdateService>(UpdateUmgebung{hersteller.baseUrl(), &h.scheduler().clock, &h.scheduler()});
    zeigen();
    shell->select(3);
    QSignalSpy vorne(shell.data(), &HomeShell::wiederVorne);
    const int vorher = StartAnsicht::signal().value();

    emit lebenslauf.phaseGeaendert(LebensPhase::paused);
    EXPECT_EQ(activeSection().value(), -1);
    EXPECT_EQ(sync.pushes, 1) << "pending profile data go out at once";
    h.advanceMs(StartAnsicht::kAbwesenheitMs + 1000);
    emit lebenslauf.phaseGeaendert(LebensPhase::inactive);
    EXPECT_EQ(activeSection().value(), -1);
    emit lebenslauf.phaseGeaendert(LebensPhase::resumed);
    EXPECT_EQ(activeSection().value(), 3);
    EXPECT_EQ(StartAnsicht::signal().value(), vorher + 1) << "after 5 minutes the lists return to their start";
    EXPECT_EQ(vorne.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hersteller.requests().size() == 1; })) << "the update check runs";
}

// On a television the rail hooks belong to the shell while it is built in TV mode, and go with it.
TEST_F(HomeShellTvTest, TheRailHooksFollowTheModeAndTheTilesHaveNoRail)
{
    zeigen();
    EXPECT_TRUE(shell->navigationDa());
    EXPECT_FALSE(shell->untereLeiste()->isVisible());
    ASSERT_TRUE(TvFocusRegistry::showAndFocusRail());
    ASSERT_TRUE(TvFocusRegistry::showAndFocusRailTop());

    AppSettings::instance().tvMode = false;
    AppSettings::instance().revision.set(AppSettings::instance().revision.value() + 1);
    EXPECT_FALSE(TvFocusRegistry::showAndFocusRail()) << "a pointer build clears them";
    EXPECT_TRUE(shell->untereLeiste()->isVisible());
    AppSettings::instance().tvMode = true;
    AppSettings::instance().revision.set(AppSettings::instance().revision.value() + 1);
    EXPECT_TRUE(TvFocusRegistry::showAndFocusRail());

    delete shell;
    EXPECT_FALSE(TvFocusRegistry::showAndFocusRail()) << "a gone shell leaves no hook behind";
    EXPECT_FALSE(TvFocusRegistry::showAndFocusRailTop());

    store.kacheln = true;
    zeigen();
    shell->select(2);
    EXPECT_FALSE(shell->navigationDa()) << "the tile look has no rail";
}

// A tile page whose one tile the remote's focus is on.
class EineKachel final : public HomeScreens
{
public:
    QWidget *bauen(int bereich, bool, const BereichsRueckrufe &, QWidget *parent) override
    {
        auto *seite = new QWidget(parent);
        seite->setObjectName(u"seite-%1"_s.arg(bereich));
        if (bereich == 0) {
            auto *kachel = new QPushButton(u"Live"_s, seite);
            kachel->setObjectName(u"kachel-live"_s);
            kachel->setGeometry(200, 200, 160, 90);
            afterFrame(kachel, [kachel] { kachel->setFocus(Qt::OtherFocusReason); });
        }
        return seite;
    }
    bool hatStartseite() const override { return true; }
};

// A showcase page that takes the remote's focus as the real one does, and keeps the shell's callbacks.
class WartendeStartseite final : public HomeScreens
{
public:
    QWidget *bauen(int bereich, bool, const BereichsRueckrufe &r, QWidget *parent) override
    {
        auto *seite = new QWidget(parent);
        seite->setObjectName(u"seite-%1"_s.arg(bereich));
        if (bereich == 0) {
            rueckrufe = r;
            seite->setObjectName(u"start-show"_s);
            seite->setFocusPolicy(Qt::StrongFocus);
            TvFocusRegistry::registerCategory(u"start"_s, FocusNode(seite));
            start = seite;
        }
        return seite;
    }
    bool hatStartseite() const override { return true; }
    BereichsRueckrufe rueckrufe;
    QPointer<QWidget> start;
};

// On a television the rail stands beside a start page that waits for its provider, without taking the remote's
// focus from the page; the boards, once they show, cover the shell until the page is used.
TEST_F(HomeShellTvTest, TheRailStandsBesideAWaitingStartPageWithoutTakingTheFocus)
{
    WartendeStartseite seiten;
    HomeScreens::install(&seiten);
    startseiteAn(true);
    zeigen();
    ASSERT_EQ(shell->current(), 0);
    EXPECT_TRUE(shell->navigationDa());
    EXPECT_EQ(h.focusLabel(), u"start-show"_s);
    seiten.rueckrufe.startZeigtTafeln(true);
    EXPECT_FALSE(shell->navigationDa());
    seiten.rueckrufe.startZeigtTafeln(false);
    EXPECT_TRUE(shell->navigationDa()) << "a page that loads anew shows the rail again";
    seiten.rueckrufe.startZeigtTafeln(true);
    seiten.rueckrufe.startBeruehrt();
    EXPECT_TRUE(shell->navigationDa());
    EXPECT_EQ(h.focusLabel(), u"start-show"_s);
    TvFocusRegistry::unregisterCategory(u"start"_s, FocusNode(seiten.start));
    delete shell;
    HomeScreens::install(&bildschirme);
}

// The tile look shows no rail on a television: Back on the tiles asks the exit question as Back on the rail does,
// and neither Back nor Left puts the remote's focus into the rail that nobody sees.
TEST_F(HomeShellTvTest, BackOnTheTilesAsksTheExitQuestionAndTheHiddenRailNeverTakesTheFocus)
{
    EineKachel kacheln;
    HomeScreens::install(&kacheln);
    store.kacheln = true;
    zeigen();
    ASSERT_EQ(shell->current(), 0);
    ASSERT_EQ(h.focusLabel(), u"kachel-live"_s);

    h.press(Qt::Key_Left);
    h.advanceMs(2000);
    EXPECT_EQ(h.focusLabel(), u"kachel-live"_s) << "Left from the last tile stays";

    h.press(Qt::Key_Escape);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Press \"Back\" again to exit");
    h.advanceMs(1000);
    EXPECT_EQ(h.focusLabel(), u"kachel-live"_s);
    EXPECT_EQ(beendet, 0);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(beendet, 1) << "the second Back within 2 s leaves";
    delete shell;
    HomeScreens::install(&bildschirme);
}

namespace {

using Kanaele = ProviderResult<QList<LiveChannel>>;
using Kategorien = ProviderResult<QList<VodCategory>>;
using Guide = ProviderResult<QList<EpgEntry>>;

template <typename T> QCoro::Task<T> sofort(T wert)
{
    co_return wert;
}

LiveChannel sender(qint64 id, const QString &name, const QString &kategorie)
{
    return LiveChannel({.streamId = id,
                        .name = name,
                        .url = u"http://127.0.0.1:9/%1"_s.arg(id),
                        .logo = std::nullopt,
                        .categoryId = kategorie});
}

// The program's own screens, with a channel list of the test's in the live area.
class MitLive final : public HomeScreens
{
public:
    MitLive(EpgRepository &epg, FakeScheduler &scheduler) : m_epg(epg), m_scheduler(scheduler) {}
    QWidget *bauen(int bereich, bool kacheln, const BereichsRueckrufe &r, QWidget *parent) override
    {
        if (bereich != 1)
            return HomeScreens::bauen(bereich, kacheln, r, parent);
        LiveQuelle quelle{
            [] {
                return sofort(Kanaele{{sender(1, u"Das Erste HD"_s, u"c1"_s), sender(2, u"ZDF HD"_s, u"c1"_s),
                                       sender(3, u"arte"_s, u"c1"_s), sender(4, u"Eurosport 1"_s, u"c2"_s)}});
            },
            [] {
                return sofort(Kategorien{{{u"c1"_s, u"Nachrichten"_s, 3, false}, {u"c2"_s, u"Sport"_s, 1, false}}});
            }};
        return new LiveScreen(std::move(quelle), m_epg, m_scheduler, m_scheduler.clock, parent);
    }

private:
    EpgRepository &m_epg;
    FakeScheduler &m_scheduler;
};

class HomeShellBild : public HomeShellTest
{
public:
    explicit HomeShellBild(QSize groesse = ScreenHarness::k720p) : HomeShellTest(groesse) { vorbereiten(); }
    explicit HomeShellBild(ScreenHarness::Tv tv) : HomeShellTest(tv) { vorbereiten(); }
    void vorbereiten()
    {
        HomeScreens::install(&mitLive);
        LiveScreenState::sitzung().clear();
        store.liste << testProfil(u"Ben"_s, {}, false, 4);
        h.useAppTheme();
    }
    ~HomeShellBild() override
    {
        delete shell;
        m_fetch.answerOpen(Guide{});
        LiveScreenState::sitzung().clear();
    }

    Observable<int> m_revision{0};
    EpgVorrat m_vorrat{&h.scheduler().clock, &h.scheduler()};
    GatedCalls<qint64, Guide> m_fetch;
    EpgRepository m_epg{m_vorrat, m_revision, &h.scheduler().clock, m_fetch.fn()};
    MitLive mitLive{m_epg, h.scheduler()};
};

class HomeShellTvBild : public HomeShellBild
{
public:
    HomeShellTvBild() : HomeShellBild(ScreenHarness::kTv) {}
};

} // namespace

TEST_F(HomeShellBild, LiveWithTheBottomBar)
{
    zeigen();
    EXPECT_NE(qobject_cast<LiveScreen *>(shell->bildschirm(1)), nullptr);
    EXPECT_TRUE(shell->untereLeiste()->isVisible());
    shell->select(Bereich::series);
    EXPECT_NE(qobject_cast<SeriesListScreen *>(shell->bildschirm(Bereich::series)), nullptr)
        << "an area is built when it is first chosen";
    shell->select(1);
    h.hoverSweep();
    h.savePicture(u"home_shell"_s);
}

TEST_F(HomeShellTvBild, LiveOnATelevision)
{
    zeigen();
    EXPECT_FALSE(shell->untereLeiste()->isVisible());
    h.savePicture(u"home_shell_tv"_s);
}

namespace {

QRect imFenster(QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint()), w->size());
}

} // namespace

// A notice that comes while a page lies over the shell (a player without a sound device says so as it starts) stands
// at the bottom of the window; back on the shell it moves above the tab bar, a click on it reaches what lies below,
// and a click on a tab right away acts. "shell_notice.png".
TEST_F(HomeShellBild, ANoticeStandsAboveTheTabBarAndAClickOnATabActsWhileItShows)
{
    zeigen();
    auto *seite = new QWidget(h.window());
    seite->setGeometry(h.window()->rect());
    shell->hide();
    seite->show();
    Messenger::instance().zeigen(AppTexte::texte().playerNoSound());
    auto *notiz = h.window()->findChild<QLabel *>(u"Messenger"_s);
    ASSERT_NE(notiz, nullptr);
    EXPECT_EQ(imFenster(notiz).bottom(), h.window()->height() - 1 - Messenger::kAbstand)
        << "at the bottom of the page over the shell";

    delete seite;
    shell->show();
    h.waitForFrames();
    ASSERT_TRUE(notiz->isVisible());
    const QRect leiste = imFenster(shell->untereLeiste());
    EXPECT_EQ(imFenster(notiz).bottom(), leiste.top() - 1 - Messenger::kAbstand) << "above the tab bar";
    EXPECT_NE(QApplication::widgetAt(notiz->mapToGlobal(notiz->rect().center())), notiz)
        << "a click on the notice reaches what lies below";
    h.savePicture(u"shell_notice"_s);

    h.click(ziel(u"nav-vod"_s));
    EXPECT_EQ(shell->current(), Bereich::vod) << "the click on Movies acts while the notice shows";
    EXPECT_TRUE(notiz->isVisible());
}

// On a television the notice stands beside the rail, never over it. "shell_notice_tv.png".
TEST_F(HomeShellTvBild, ANoticeStandsBesideTheRail)
{
    zeigen();
    ASSERT_TRUE(shell->rail()->isVisible());
    Messenger::instance().zeigen(AppTexte::texte().playerNoSound());
    auto *notiz = h.window()->findChild<QLabel *>(u"Messenger"_s);
    ASSERT_TRUE(notiz && notiz->isVisible());
    EXPECT_GT(imFenster(notiz).left(), imFenster(shell->rail()).right());
    EXPECT_EQ(imFenster(notiz).bottom(), h.window()->height() - 1 - Messenger::kAbstand);
    h.savePicture(u"shell_notice_tv"_s);
}

namespace {

// The program's own radio area and More page; every other area a plain page.
class MitRadio final : public HomeScreens
{
public:
    QWidget *bauen(int bereich, bool kacheln, const BereichsRueckrufe &r, QWidget *parent) override
    {
        if (bereich == Bereich::radio || bereich == Bereich::weitere)
            return HomeScreens::bauen(bereich, kacheln, r, parent);
        auto *seite = new QLabel(u"Bereich %1"_s.arg(bereich), parent);
        seite->setObjectName(u"seite-%1"_s.arg(bereich));
        return seite;
    }
    bool hatStartseite() const override { return true; }
};

RadioStation radioSender(const QString &id, const QString &group)
{
    RadioStation s;
    s.stationuuid = id;
    s.name = id;
    s.url = u"http://127.0.0.1:9/"_s + id;
    s.group = group;
    return s;
}

} // namespace

// The radio area as the program builds it, reached by keys: down the rail to More, its radio entry, OK: the area
// shows with the focus in it.
TEST_F(HomeShellTvTest, TheRadioAreaIsReachedByKeysThroughTheMorePage)
{
    MyRadioStations stations;
    MyRadioStations::install(&stations);
    RadioUpkeep upkeep;
    RadioUpkeep::install(&upkeep);
    MitRadio mitRadio;
    HomeScreens::install(&mitRadio);
    QCoro::waitFor(
        stations.uebernehmen(u"anna"_s, {radioSender(u"Alpha"_s, u"Pop"_s), radioSender(u"Beta"_s, {})}, {}));
    zeigen();
    ASSERT_TRUE(TvFocusRegistry::showAndFocusRail());
    TvFocusRegistry::showAndFocusRail()(false);
    h.waitForFrames();
    for (int i = 0; i < 12 && h.focusLabel() != u"rail-weitere"_s; ++i)
        h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), u"rail-weitere"_s);
    h.press(Qt::Key_Select);
    h.advanceMs(200);
    const QString eintrag = u"weitere-%1"_s.arg(Bereich::radio);
    for (int i = 0; i < 12 && h.focusLabel() != eintrag; ++i)
        h.press(i < 6 ? Qt::Key_Down : Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), eintrag);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    EXPECT_EQ(shell->current(), Bereich::radio);
    auto *radio = shell->findChild<QWidget *>(u"radio-screen"_s);
    ASSERT_TRUE(radio);
    EXPECT_TRUE(radio->isVisible());
    EXPECT_TRUE(radio->isAncestorOf(QApplication::focusWidget())) << h.focusLabel().toStdString();
    delete shell;
    h.waitForFrames();
    HomeScreens::install(nullptr);
    RadioUpkeep::install(nullptr);
    MyRadioStations::install(nullptr);
}

// The support notice comes after the first frame and on every report of the unread counter.
TEST_F(HomeShellTest, TheSupportNoticeOpensAfterTheFirstFrameAndOnEveryCount)
{
    test::FakeSupport support;
    SupportService::install(&support);
    AppSettings::instance().supportHinweisId = 0;
    const auto offen = [this] {
        for (AntwortDialog *dialog : h.window()->findChildren<AntwortDialog *>(u"support-hinweis"_s))
            if (dialog->isVisible())
                return dialog;
        return static_cast<AntwortDialog *>(nullptr);
    };
    const auto schliessen = [&] {
        const int vorher = support.gesehen;
        offen()->closeNow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return support.gesehen > vorher; }, 5000));
    };
    support.antwort.nachrichten = {test::FakeSupport::nachricht(5, true, u"Hallo"_s)};
    support.ungelesen().melden(1);
    zeigen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return offen() != nullptr; }, 5000)) << "after the first frame";
    schliessen();

    support.antwort.nachrichten = {test::FakeSupport::nachricht(6, true, u"Noch da?"_s)};
    support.ungelesen().melden(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return offen() != nullptr; }, 5000)) << "on a report of the counter";
    schliessen();

    delete shell;
    SupportService::install(nullptr);
}

// An update that waits for this device's turn is announced once per version code.
TEST_F(HomeShellTest, AWaitingUpdateIsAnnouncedOncePerVersion)
{
    update =
        std::make_unique<UpdateService>(UpdateUmgebung{u"https://127.0.0.1:9"_s, &h.scheduler().clock, &h.scheduler()});
    zeigen();
    const auto wartet = [this](qint64 code, const QString &version, int stunden) {
        UpdatePending p;
        p.dueAt = QDateTime::fromSecsSinceEpoch(1'800'000'000 + stunden * 3600);
        p.info.versionCode = code;
        p.info.version = version;
        update->pending.set(p);
        h.waitForFrames();
    };
    wartet(391, u"1.19.320"_s, 1);
    EXPECT_TRUE(Messenger::instance().sichtbarerText().startsWith(u"New version 1.19.320 is here."_s))
        << Messenger::instance().sichtbarerText().toStdString();
    Messenger::instance().schliessen();
    wartet(391, u"1.19.320"_s, 2);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), QString()) << "the same version once";
    wartet(392, u"1.19.321"_s, 3);
    EXPECT_TRUE(Messenger::instance().sichtbarerText().startsWith(u"New version 1.19.321 is here."_s));
}

// An optional update is offered at once for a higher version code and else at most once in 24 hours.
TEST_F(HomeShellTest, AnOptionalUpdateIsOfferedOncePerDayAndAHigherOneAtOnce)
{
    update =
        std::make_unique<UpdateService>(UpdateUmgebung{u"https://127.0.0.1:9"_s, &h.scheduler().clock, &h.scheduler()});
    const auto angebot = [this] {
        for (AntwortDialog *dialog : h.window()->findChildren<AntwortDialog *>(u"update-angebot"_s))
            if (dialog->isVisible())
                return dialog;
        return static_cast<AntwortDialog *>(nullptr);
    };
    const auto verfuegbar = [this](qint64 code) {
        UpdateInfo eintrag;
        eintrag.version = u"1.20."_s + QString::number(code);
        eintrag.versionCode = code;
        eintrag.url = u"https://127.0.0.1:9/tolvek.deb"_s;
        eintrag.sha256 = QString(64, u'a');
        update->available.set(std::nullopt);
        update->available.set(eintrag);
        h.waitForFrames();
    };
    const auto ablehnen = [&] {
        ASSERT_NE(angebot(), nullptr);
        angebot()->closeNow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return angebot() == nullptr; }, 5000));
        h.waitForFrames();
    };
    verfuegbar(400);
    zeigen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return angebot() != nullptr; }, 5000)) << "after the first frame";
    ablehnen();
    verfuegbar(400);
    EXPECT_EQ(angebot(), nullptr) << "the same version not again within a day";
    h.scheduler().clock.advanceMs(24 * 3600 * 1000 + 1000);
    verfuegbar(400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return angebot() != nullptr; }, 5000)) << "a day later";
    ablehnen();
    verfuegbar(401);
    EXPECT_TRUE(QTest::qWaitFor([&] { return angebot() != nullptr; }, 5000)) << "a higher version at once";
    ablehnen();
}

namespace {

// The account with its expiry `stunden` hours from now (none: an account that does not expire).
void kontoMit(std::optional<qint64> stunden)
{
    XtreamAccount account;
    if (stunden)
        account.expiresAt = QDateTime::currentDateTime().addSecs(*stunden * 3600);
    AccountStatus::instance().account.set(account);
}

// Leaves the process-wide values of the banners as the next test expects them.
struct BannerWerte
{
    ~BannerWerte()
    {
        AccountStatus::instance().account.set(std::nullopt);
        AnbieterBremse::instance().gesperrtBis().set(std::nullopt);
        RemoteService::instance().active.set(false);
    }
};

QWidget *bannerLeiste(HomeShell *shell, const QString &name)
{
    return shell->banner()->findChild<QWidget *>(name);
}

QString bannerText(HomeShell *shell, const QString &name)
{
    return shell->banner()->findChild<QLabel *>(name + u"-text"_s)->text();
}

QRgb bannerFarbe(HomeShell *shell, const QString &name)
{
    QWidget *l = bannerLeiste(shell, name);
    return l->grab().toImage().pixel(4, l->height() / 2);
}

} // namespace

// The account bar follows the days left: hidden without an expiry and above seven days, "today" for an expiry a few
// hours past (the days are cut toward zero), expired a day after; hidden bars take no room.
TEST_F(HomeShellTest, TheAccountBarFollowsTheDaysLeftAndTakesNoRoomWhenHidden)
{
    BannerWerte werte;
    h.useAppTheme();
    zeigen();
    auto *stack = shell->findChild<QStackedWidget *>();
    const int oben = stack->mapTo(shell, QPoint()).y();
    EXPECT_EQ(oben, 0) << "no bar shows, none takes room";

    struct Fall
    {
        std::optional<qint64> stunden;
        const char *text; // empty: hidden
        QRgb farbe;
    };
    const Fall faelle[] = {
        {std::nullopt, "", 0},
        {8 * 24 + 1, "", 0},
        {7 * 24 - 1, "Your IPTV access expires in 6 days.", ShellBanner::kWarnFarbe},
        {2 * 24 + 1, "Your IPTV access expires in 2 days.", ShellBanner::kWarnFarbe},
        {-12, "Your IPTV access expires today.", ShellBanner::kWarnFarbe},
        {-24 - 1, "Your IPTV access has expired \u2014 please renew it.", ShellBanner::kAbgelaufenFarbe},
    };
    for (const Fall &f : faelle) {
        kontoMit(f.stunden);
        h.waitForFrames();
        const QString name = f.stunden ? QString::number(*f.stunden) : u"none"_s;
        if (!*f.text) {
            EXPECT_FALSE(bannerLeiste(shell, u"banner-konto"_s)->isVisible()) << name.toStdString();
            continue;
        }
        ASSERT_TRUE(bannerLeiste(shell, u"banner-konto"_s)->isVisible()) << name.toStdString();
        EXPECT_EQ(bannerText(shell, u"banner-konto"_s), QString::fromUtf8(f.text)) << name.toStdString();
        EXPECT_EQ(bannerFarbe(shell, u"banner-konto"_s), f.farbe) << name.toStdString();
        EXPECT_EQ(stack->mapTo(shell, QPoint()).y(), bannerLeiste(shell, u"banner-konto"_s)->height());
    }

    // Closed, it stays hidden for the life of the shell, whatever the account does.
    QTest::mouseClick(shell->banner()->findChild<QPushButton *>(u"banner-konto-zu"_s), Qt::LeftButton);
    EXPECT_FALSE(bannerLeiste(shell, u"banner-konto"_s)->isVisible());
    kontoMit(2 * 24 + 1);
    h.waitForFrames();
    EXPECT_FALSE(bannerLeiste(shell, u"banner-konto"_s)->isVisible()) << "dismissed";
    EXPECT_EQ(stack->mapTo(shell, QPoint()).y(), 0);
}

// The brake bar shows while the provider's pause lies ahead, with its moment; a moment passed shows nothing, and a
// closed bar stays closed when the value changes.
TEST_F(HomeShellTest, TheBrakeBarShowsAPauseAheadUntilItIsClosed)
{
    BannerWerte werte;
    Observable<std::optional<QDateTime>> &bis = AnbieterBremse::instance().gesperrtBis();
    const QDateTime jetzt = h.scheduler().clock.now();
    bis.set(jetzt.addSecs(-60));
    zeigen();
    EXPECT_FALSE(bannerLeiste(shell, u"banner-bremse"_s)->isVisible()) << "a pause that has passed";
    bis.set(jetzt.addSecs(3 * 3600));
    h.waitForFrames();
    ASSERT_TRUE(bannerLeiste(shell, u"banner-bremse"_s)->isVisible());
    EXPECT_EQ(bannerText(shell, u"banner-bremse"_s),
              L::of(shell).setMetaProviderPaused(bremseZeitText(shell, jetzt.addSecs(3 * 3600), h.scheduler().clock)));
    EXPECT_EQ(bannerFarbe(shell, u"banner-bremse"_s), ShellBanner::kWarnFarbe);

    // The moment passing alone changes nothing; the next rebuild of the shell looks again.
    h.scheduler().clock.advanceMs(4 * 3600 * 1000);
    h.waitForFrames();
    EXPECT_TRUE(bannerLeiste(shell, u"banner-bremse"_s)->isVisible());
    shell->select(Bereich::vod);
    EXPECT_FALSE(bannerLeiste(shell, u"banner-bremse"_s)->isVisible()) << "looked at again on a rebuild";

    bis.set(h.scheduler().clock.now().addSecs(3600));
    ASSERT_TRUE(bannerLeiste(shell, u"banner-bremse"_s)->isVisible());
    QTest::mouseClick(shell->banner()->findChild<QPushButton *>(u"banner-bremse-zu"_s), Qt::LeftButton);
    EXPECT_FALSE(bannerLeiste(shell, u"banner-bremse"_s)->isVisible());
    bis.set(h.scheduler().clock.now().addSecs(7200));
    EXPECT_FALSE(bannerLeiste(shell, u"banner-bremse"_s)->isVisible()) << "dismissed";
}

namespace {

// Counts the ends of the remote session it is asked for.
class ZaehlFern final : public RemoteService
{
public:
    void startCodeRotation() override {}
    void stopCodeRotation() override {}
    void cancelSession() override
    {
        ++beendet;
        active.set(false);
    }
    int beendet = 0;
};

} // namespace

// All three bars over the live area with a pointer; "End" ends the remote session, and its bar goes.
TEST_F(HomeShellBild, AllThreeBannersOverTheShell)
{
    BannerWerte werte;
    ZaehlFern fern;
    RemoteService::install(&fern);
    fern.active.set(true);
    kontoMit(3 * 24 + 1);
    AnbieterBremse::instance().gesperrtBis().set(h.scheduler().clock.now().addSecs(2 * 3600));
    zeigen();
    QList<QWidget *> leisten;
    for (const QString &name : {u"banner-fern"_s, u"banner-konto"_s, u"banner-bremse"_s}) {
        leisten << bannerLeiste(shell, name);
        ASSERT_TRUE(leisten.last()->isVisible()) << name.toStdString();
    }
    EXPECT_LT(leisten[0]->y(), leisten[1]->y());
    EXPECT_LT(leisten[1]->y(), leisten[2]->y());
    EXPECT_EQ(bannerText(shell, u"banner-fern"_s), "Support is working on your device right now.");
    EXPECT_EQ(bannerFarbe(shell, u"banner-fern"_s), ShellBanner::kFernFarbe);
    h.hoverSweep();
    h.savePicture(u"shell_banners"_s);

    QTest::mouseClick(shell->banner()->findChild<QPushButton *>(u"banner-fern-ende"_s), Qt::LeftButton);
    EXPECT_EQ(fern.beendet, 1);
    EXPECT_FALSE(leisten[0]->isVisible());
    delete shell;
    RemoteService::install(nullptr);
}

// On a television the bars stand above the area beside the rail. Up from the area's first control reaches the
// lowest button, Up and Down go between the buttons, OK on "End" ends the session and Down from the lowest button
// goes back into the area.
TEST_F(HomeShellTvBild, TheBannersAreReachedByTheRemote)
{
    BannerWerte werte;
    ZaehlFern fern;
    RemoteService::install(&fern);
    fern.active.set(true);
    kontoMit(-12);
    AnbieterBremse::instance().gesperrtBis().set(h.scheduler().clock.now().addSecs(2 * 3600));
    zeigen();
    ASSERT_TRUE(TvFocusRegistry::showAndFocusRail());
    TvFocusRegistry::showAndFocusRail()(false);
    h.waitForFrames();
    ASSERT_EQ(h.focusLabel(), u"rail-live"_s);
    EXPECT_GE(bannerLeiste(shell, u"banner-fern"_s)->mapTo(shell, QPoint()).x(), shell->rail()->width())
        << "beside the rail";
    // Into the area and on to its channel list; from there Up climbs to the toolbar and on to the bars.
    h.press(Qt::Key_Right);
    h.advanceMs(300);
    ASSERT_TRUE(shell->bildschirm(1)->isAncestorOf(QApplication::focusWidget())) << h.focusLabel().toStdString();
    h.press(Qt::Key_Right);
    for (int i = 0; i < 8 && !h.focusLabel().startsWith(u"banner-"_s); ++i)
        h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), u"banner-bremse-zu"_s);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"banner-konto-zu"_s);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"banner-fern-ende"_s);
    h.savePicture(u"shell_banners_tv"_s);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"live-appbar"_s) << "back where it came from";

    for (int i = 0; i < 8 && h.focusLabel() != u"banner-fern-ende"_s; ++i)
        h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), u"banner-fern-ende"_s);
    h.press(Qt::Key_Select);
    EXPECT_EQ(fern.beendet, 1);
    EXPECT_FALSE(bannerLeiste(shell, u"banner-fern"_s)->isVisible());
    EXPECT_EQ(h.focusLabel(), u"banner-konto-zu"_s) << "the focus moves on to the next bar";
    h.press(Qt::Key_Return);
    EXPECT_EQ(h.focusLabel(), u"banner-bremse-zu"_s);
    h.press(Qt::Key_Return);
    EXPECT_TRUE(shell->bildschirm(1)->isAncestorOf(QApplication::focusWidget())) << "the last bar gives it back";
    delete shell;
    RemoteService::install(nullptr);
}
