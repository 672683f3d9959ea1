/*
 * Drives the start page settings of one profile by key presses and checks the rows on screen, the
 * live profile in the store and, in places, the JSON written to disk. The fixture writes that file
 * first, loads it into its own ProfileManager and installs this as the current one, so screen and
 * test work on the same store. Each test then pushes the settings screen over a plain page.
 * Opening a category row there asks the gated loader, and the picker stays in its loading state
 * until the test answers that call by its index.
 */
#include "core/config/category_order_store.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/app_paths.h"
#include "features/settings/kategorie_wahl.h"
#include "features/settings/settings_row.h"
#include "features/settings/start_settings_screen.h"
#include "features/shared/lade_ring.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/gated_calls.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

using Antwort = ProviderResult<QList<VodCategory>>;

Antwort startKategorien(std::initializer_list<VodCategory> liste)
{
    return Antwort{QList<VodCategory>(liste)};
}

// The start settings of Ben, who is not the active profile, over a plain first page; the pickers' categories come
// from `lader`, answered call by call.
class StartSettingsTest : public ::testing::Test
{
public:
    StartSettingsTest() { einrichten(); }
    explicit StartSettingsTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~StartSettingsTest() override
    {
        // A test that stops at a failed ASSERT can leave a loader call open; it gets an empty
        // result here, while the fixture's members still exist.
        lader.answerOpen(Antwort{});
        // The store's writes run one after another: once this one is done, the screen's have reached it too.
        QCoro::waitFor(store.saveProfiles());
        // The store is a member and dies after this body, so the installed pointer is cleared
        // before it can dangle.
        ProfileManager::install(nullptr);
    }

    // The order matters: the file must be on disk before store.init() reads it. Neither profile
    // carries start settings, so Ben begins with the defaults the tests rely on: a window of 24,
    // films and series both on, no categories selected.
    void einrichten()
    {
        QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
        EXPECT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(R"({"profiles":[{"id":"anna","name":"Anna"},{"id":"ben","name":"Ben"}],"active":"anna"})");
        datei.close();
        ProfileManager::install(&store);
        QCoro::waitFor(store.init());
        // Initialised for anna, the active profile, although the screen edits Ben. The store is a
        // singleton that outlives the fixture, so each test sets it up again.
        QCoro::waitFor(CategoryOrderStore::instance().initFor(QStringLiteral("anna")));
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }

    void oeffnen()
    {
        // The screen gets the live object, not a copy, so ben() shows a change at once, before the
        // file has been written.
        std::shared_ptr<Profile> profil = store.liveProfile(QStringLiteral("ben"));
        Navigator::instance().push([this, profil](QWidget *parent) {
            // Two steps: the outer function binds a section name, the inner one makes the gated
            // call. Building the screen therefore asks nothing; lader.asked grows only when a
            // loader is run.
            return new StartSettingsScreen(profil, parent, [this](QString section) -> KategorienLader {
                return [this, section] { return lader.fn()(section); };
            });
        });
        h.waitForFrames();
    }

    // Searches the top page only, so it finds a row just while the settings screen is uncovered;
    // with a picker on top the result is null.
    SettingsRow *row(const QString &name) const { return Navigator::instance().top()->findChild<SettingsRow *>(name); }
    // Null when the top page is no picker, which is also how the tests see that one has closed.
    KategorieWahl *wahl() const { return qobject_cast<KategorieWahl *>(Navigator::instance().top()); }
    // A snapshot per call. Writing to it would not reach the store; tests that prepare values go
    // through liveProfile() instead.
    Profile ben() const { return *store.liveProfile(QStringLiteral("ben")); }
    // Down until the focus is on `name`; fails when it never gets there.
    void runterBis(const QString &name)
    {
        // The cap of 12 presses keeps a missing or disabled row from looping forever.
        for (int i = 0; i < 12 && h.focusLabel() != name; ++i)
            h.press(Qt::Key_Down);
        // A failing ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(h.focusLabel(), name);
    }
    QString gespeicherteDatei() const
    {
        // A file that cannot be opened reads as empty, so a poll waiting for some text just tries
        // again.
        QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
        return datei.open(QIODevice::ReadOnly) ? QString::fromUtf8(datei.readAll()) : QString();
    }

    // Members are built in declaration order, and the store's initialiser uses the harness's
    // scheduler, so h has to stay first.
    ScreenHarness h;
    ProfileManager store{h.scheduler().clock, h.scheduler()};
    GatedCalls<QString, Antwort> lader;
};

class StartSettingsScreenTest : public StartSettingsTest
{};

TEST_F(StartSettingsScreenTest, ShowsTheProfilesSettingsAndOkOnAWindowSavesItForThatProfileOnly)
{
    oeffnen();
    const QString titel = Navigator::instance().top()->findChild<QLabel *>("start-settings-title")->text();
    EXPECT_EQ(titel, "Ben: Set up the start page");
    EXPECT_EQ(h.focusLabel(), "start-window-24");
    EXPECT_TRUE(row("start-window-24")->an());
    EXPECT_EQ(row("start-movie-categories")->zeile(), "All");
    h.hoverSweep();
    h.savePicture("start_settings");

    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "start-window-168");
    h.press(Qt::Key_Select);
    EXPECT_EQ(ben().startStunden, 168);
    EXPECT_EQ(store.active().startStunden, 24) << "the active profile stays as it was";
    for (const int stunden : {24, 72, 720})
        EXPECT_FALSE(row(QStringLiteral("start-window-%1").arg(stunden))->an()) << stunden;
    EXPECT_TRUE(row("start-window-168")->an());
    // The profile changes at once but the file follows asynchronously, hence the polling.
    ASSERT_TRUE(QTest::qWaitFor([this] { return gespeicherteDatei().contains(QStringLiteral(R"("startH":168)")); }));
}

TEST_F(StartSettingsScreenTest, OnlyTheStoredWindowIsMarkedAndAnyOtherMarksNone)
{
    const struct
    {
        int gespeichert;
        int markiert; // index into the windows, -1 for none
    } faelle[] = {{72, 1}, {48, -1}, {720, 3}};
    for (const auto &f : faelle) {
        store.liveProfile(QStringLiteral("ben"))->startStunden = f.gespeichert;
        // Each round pushes another settings screen over the last one; row() looks at the top
        // page, so only the newest is checked.
        oeffnen();
        for (int i = 0; i < 4; ++i) {
            const int stunden = StartSettingsScreen::kFenster[i];
            // With markiert at -1 the comparison is false for all four rows: a stored 48 matches
            // no window and marks none.
            EXPECT_EQ(row(QStringLiteral("start-window-%1").arg(stunden))->an(), i == f.markiert)
                << f.gespeichert << " " << stunden;
        }
    }
}

TEST_F(StartSettingsScreenTest, FilmsAndSeriesKeepOneOnAndAnOffSectionsCategoriesAreOutOfReach)
{
    oeffnen();
    EXPECT_TRUE(row("start-movies")->isEnabled());
    EXPECT_TRUE(row("start-series")->isEnabled()) << "with both on either can be turned off";
    runterBis("start-movies");
    h.press(Qt::Key_Select);
    EXPECT_FALSE(ben().startFilme);
    EXPECT_EQ(h.focusLabel(), "start-movies");
    EXPECT_TRUE(row("start-movies")->isEnabled()) << "films can come back";
    EXPECT_FALSE(row("start-series")->isEnabled()) << "series are the last section on";
    EXPECT_FALSE(row("start-movie-categories")->isEnabled());

    // One press skips both the film categories, disabled with their section, and the series
    // switch, locked as the last one on.
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "start-series-categories") << "the locked rows are passed over";
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "start-movies");
    h.press(Qt::Key_Select);
    EXPECT_TRUE(ben().startFilme);
    EXPECT_TRUE(row("start-series")->isEnabled());
    EXPECT_TRUE(lader.asked.isEmpty());
}

TEST_F(StartSettingsScreenTest, PickerTicksSaveTheWholeSelectionInFilmOrderWithoutAdultCategories)
{
    store.liveProfile(QStringLiteral("ben"))->startFilmKategorien = {QStringLiteral("99")};
    // Saved under "vod" only, yet the series picker must follow it too.
    QCoro::waitFor(CategoryOrderStore::instance().saveOrder(QStringLiteral("vod"), {"4", "1"}));
    oeffnen();
    EXPECT_EQ(row("start-series-categories")->zeile(), "All");
    EXPECT_EQ(row("start-movie-categories")->zeile(), "1 selected");
    runterBis("start-series-categories");
    h.press(Qt::Key_Select);
    ASSERT_NE(wahl(), nullptr);
    EXPECT_EQ(lader.asked, QStringList{"series"});
    EXPECT_EQ(wahl()->title(), "Ben: Categories of the series");
    EXPECT_TRUE(wahl()->findChild<LadeRing *>()->isVisible());
    EXPECT_FALSE(wahl()->findChild<QPushButton *>("kategorie-wahl-alle")->isVisible());

    // Category 2 carries no adult flag and goes by its name, 5 goes by its flag. The saved order
    // puts 4 before 1, and 3, which it doesn't mention, comes last.
    lader.answer(
        0, startKategorien(
               {{"1", "Action", 12}, {"2", "XXX Nacht", 3}, {"3", "Drama"}, {"4", "Kids"}, {"5", "Late", {}, true}}));
    h.waitForFrames();
    QStringList ids;
    for (const VodCategory &k : wahl()->kategorien())
        ids << k.id;
    EXPECT_EQ(ids, (QStringList{"4", "1", "3"})) << "the film order also in the series picker, adult ones gone";
    EXPECT_EQ(h.focusLabel(), "4");

    h.press(Qt::Key_Select);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    EXPECT_EQ(ben().startSerienKategorien, (QStringList{"4", "3"}));
    // From 3 up to 1. Ids are kept in the order they were ticked, not in list order, so 1 lands
    // behind 3; the second press takes it out again.
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Select);
    EXPECT_EQ(ben().startSerienKategorien, (QStringList{"4", "3", "1"}));
    h.press(Qt::Key_Select);
    EXPECT_EQ(ben().startSerienKategorien, (QStringList{"4", "3"}));
    EXPECT_TRUE(wahl()->findChild<QPushButton *>("kategorie-wahl-alle")->isVisible());
    h.hoverSweep();
    h.savePicture("category_picker");

    h.press(Qt::Key_Escape);
    EXPECT_EQ(wahl(), nullptr);
    EXPECT_EQ(h.focusLabel(), "start-series-categories");
    EXPECT_EQ(row("start-series-categories")->zeile(), "2 selected");
    EXPECT_EQ(ben().startFilmKategorien, QStringList{"99"}) << "the film selection is its own";
}

TEST_F(StartSettingsScreenTest, AllCategoriesShowsOnlyWithATickEmptiesTheSelectionAndKeepsUnknownIdsUntilThen)
{
    store.liveProfile(QStringLiteral("ben"))->startFilmKategorien = {"7", "8", "gone"};
    oeffnen();
    EXPECT_EQ(row("start-movie-categories")->zeile(), "3 selected");
    runterBis("start-movie-categories");
    h.press(Qt::Key_Select);
    lader.answer(0, startKategorien({{"7", "News"}, {"8", "Sport"}, {"9", "Docs"}}));
    h.waitForFrames();
    EXPECT_EQ(lader.asked, QStringList{"vod"});
    // The focus starts on 7, which is already selected, so this press unticks it.
    h.press(Qt::Key_Select);
    EXPECT_EQ(ben().startFilmKategorien, (QStringList{"8", "gone"})) << "an id the provider dropped stays";

    QPushButton *alle = wahl()->findChild<QPushButton *>("kategorie-wahl-alle");
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "kategorie-wahl-alle");
    h.press(Qt::Key_Select);
    EXPECT_TRUE(ben().startFilmKategorien.isEmpty());
    EXPECT_FALSE(alle->isVisible());
    EXPECT_EQ(h.focusLabel(), "7") << "the focus goes back to the list";
    // An empty selection is stored by leaving its key out of the file.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !gespeicherteDatei().contains(QStringLiteral("startFK")); }));

    h.press(Qt::Key_Escape);
    EXPECT_EQ(row("start-movie-categories")->zeile(), "All");
}

TEST_F(StartSettingsScreenTest, AFailedLoadShowsTheMaskedErrorAndChangesNothing)
{
    oeffnen();
    runterBis("start-movie-categories");
    h.press(Qt::Key_Select);
    // The login sits in the query of the failing address: the status must survive in the shown
    // text, the two values must not.
    lader.answer(0, Antwort::failed({QStringLiteral("HTTP 500 bei /player_api.php?username=max&password=geheim")}));
    h.waitForFrames();
    const QString text = wahl()->findChild<QLabel *>("kategorie-wahl-error")->text();
    EXPECT_TRUE(text.startsWith("Error while loading:\nHTTP 500")) << text.toStdString();
    EXPECT_FALSE(text.contains("geheim")) << text.toStdString();
    EXPECT_FALSE(text.contains("max")) << text.toStdString();
    EXPECT_TRUE(wahl()->kategorien().isEmpty());
    // Select on a picker without entries must leave the selection alone.
    h.press(Qt::Key_Select);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(wahl(), nullptr);
    EXPECT_TRUE(ben().startFilmKategorien.isEmpty());
}

TEST_F(StartSettingsScreenTest, APickerClosedWhileItLoadsIgnoresTheLateAnswer)
{
    oeffnen();
    runterBis("start-movie-categories");
    h.press(Qt::Key_Select);
    ASSERT_NE(wahl(), nullptr);
    h.press(Qt::Key_Escape);
    EXPECT_EQ(wahl(), nullptr);
    EXPECT_EQ(h.focusLabel(), "start-movie-categories");
    // Call 0 is still open although its picker has closed; answering it now must neither change
    // the profile nor bring a page back. Depth 2 is the plain page plus the settings screen.
    lader.answer(0, startKategorien({{"1", "Action"}}));
    h.waitForFrames();
    EXPECT_TRUE(ben().startFilmKategorien.isEmpty());
    EXPECT_EQ(Navigator::instance().depth(), 2);
}

class StartSettingsTvTest : public StartSettingsTest
{
public:
    StartSettingsTvTest() : StartSettingsTest(ScreenHarness::kTv) {}
};

TEST_F(StartSettingsTvTest, TheFocusedRowScrollsIntoTheTelevisionsPage)
{
    oeffnen();
    h.savePicture("start_settings_tv");
    runterBis("start-series-categories");
    const QWidget *fokus = QApplication::focusWidget();
    // visibleRegion() is clipped by the parent widgets, so a row partly scrolled out of view would
    // come out shorter than its own height.
    const QRect sichtbar = fokus->visibleRegion().boundingRect();
    EXPECT_EQ(sichtbar.height(), fokus->height()) << "the row is wholly on screen";
}

} // namespace
