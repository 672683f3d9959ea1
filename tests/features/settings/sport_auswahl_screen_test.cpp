/*
 * Drives the sport selection screen through remote keys, clicks and direct calls on its state, and
 * checks rows, texts, focus and saved picks. SetUp writes two profiles, starts a loopback server
 * and gives it a small catalogue and match list; oeffnen then loads a profile's settings, puts the
 * test's picks into them and pushes the screen. Test and screen share that one settings object,
 * while saves of the active profile also show up in the profile manager, where some checks read
 * them. Two subclasses change just the harness, one to a TV with a remote and one to a narrow
 * phone size. Afterwards the screen has to be gone before the last save is awaited and the global
 * instances are cleared.
 */
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profil_einstellungen.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_kalender.h"
#include "core/sport/sport_ticker.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "features/settings/settings_row.h"
#include "features/settings/sport_auswahl_screen.h"
#include "features/settings/sport_auswahl_zeile.h"
#include "features/shared/antwort_dialog.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "sport_auswahl_hilfen.h"
#include "support/app_root.h"
#include "support/maker_server_loopback.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using test::HttpTestServer;
using test::ScreenHarness;
using Json = nlohmann::ordered_json;

namespace {

// One match as the calendar file holds it. The start time is the same for each match, so an order
// seen in a test cannot come from kick-off times.
Json schirmSpiel(const char *heim, const char *gast, const char *land, const char *liga)
{
    // The first operand has to be a std::string, because two plain character pointers cannot be
    // joined with +.
    return Json{{"sport", "fussball"},    {"heim", heim}, {"gast", gast}, {"titel", std::string(heim) + " - " + gast},
                {"start", 1'750'000'000}, {"land", land}, {"liga", liga}};
}

// The selection screen of Anna (the active profile) or Ben on the interface root, its catalogue and calendar on
// the loopback maker's server.
class SportAuswahlScreenTest : public ::testing::Test
{
public:
    // With tv set, the harness is built from its TV preset and groesse is ignored; the size counts
    // for pointer layouts only.
    explicit SportAuswahlScreenTest(bool tv = false, QSize groesse = ScreenHarness::k720p)
        : m_h(tv ? std::make_unique<ScreenHarness>(ScreenHarness::kTv) : std::make_unique<ScreenHarness>(groesse))
    {}

protected:
    // The order matters: profiles.json has to be on disk before the manager's init, and the server
    // has to be running before its base URL goes into the calendar's client.
    void SetUp() override
    {
        QCoro::waitFor(CrashLog::init());
        QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(R"({"profiles":[{"id":"anna","name":"Anna"},{"id":"ben","name":"Ben"}],"active":"anna"})");
        datei.close();
        ProfileManager::install(&store);
        QCoro::waitFor(store.init());
        SportTicker::install(&ticker);
        ASSERT_TRUE(maker.start());
        // The path without its "/sport/" prefix is the key into dateien, so "/sport/filter.json"
        // looks up "filter.json". The lookup happens on each request, which lets a test replace a
        // file after SetUp. A name that was never stored gets a 404 with an empty body.
        maker.server.fallback([this](const HttpTestServer::Request &request) {
            const QByteArray name = request.url().path().toUtf8().mid(int(qstrlen("/sport/")));
            return HttpTestServer::Reply{dateien.contains(name) ? 200 : 404, dateien.value(name), {}, 0, false};
        });
        kalender = std::make_unique<SportKalender>(SportKalender::neuerClient(maker.front.baseUrl()),
                                                   h.scheduler().clock, &SportUmzug::aus);
        // The numbers are picked to be told apart in the row texts. Deutschland's 9 is the sum of
        // its leagues, 7 + 2 + 0, and their "stufe" values 1 to 3 give the order in the leagues
        // column. Spanien has neither matches nor leagues, handball knows one country, and
        // eishockey has none, which covers the empty cases.
        datei_("filter.json",
               Json{{"sportarten",
                     {{"fussball",
                       {{"laender",
                         {{"Deutschland",
                           {{"anzahl", 9},
                            {"ligen",
                             {{"Bundesliga", {{"anzahl", 7}, {"stufe", 1}}},
                              {"2. Bundesliga", {{"anzahl", 2}, {"stufe", 2}}},
                              {"DFB-Pokal", {{"anzahl", 0}, {"stufe", 3}}}}}}},
                          {"England", {{"anzahl", 12}, {"ligen", {{"Premier League", {{"anzahl", 12}}}}}}},
                          {"Spanien", {{"anzahl", 0}, {"ligen", Json::object()}}}}}}},
                      {"handball",
                       {{"laender", {{"Deutschland", {{"anzahl", 2}, {"ligen", {{"HBL", {{"anzahl", 2}}}}}}}}}}},
                      {"eishockey", {{"laender", Json::object()}}}}}});
        // Four German sides and two English ones, stored out of alphabetical order so that the
        // sorting in the club picker shows. No match is in Spanien, which the notice about an
        // empty selection relies on.
        datei_("fussball.json",
               Json{{"ereignisse",
                     Json::array({schirmSpiel("Hamburger SV", "FC St. Pauli", "Deutschland", "2. Bundesliga"),
                                  schirmSpiel("FC Bayern München", "Borussia Dortmund", "Deutschland", "Bundesliga"),
                                  schirmSpiel("Arsenal", "Chelsea", "England", "Premier League")})}});
        // An empty widget serves as the first page. The selection screen is pushed above it, and
        // popToFirst in TearDown comes back to it.
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    // Takes things down in the reverse of their use: first the screen, then the settings it
    // edited, then the manager's pending writes, and last the global pointers, which must not
    // outlive the members they point to.
    void TearDown() override
    {
        Navigator::instance().popToFirst();
        // Objects released with deleteLater normally wait for the event loop. Sending the deferred
        // deletions by hand destroys the popped screen here, while the calendar and the settings
        // it uses still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // einst is null when a test never opened the screen.
        if (einst)
            QCoro::waitFor(einst->speichern());
        QCoro::waitFor(store.writePendingData());
        SportTicker::install(nullptr);
        ProfileManager::install(nullptr);
    }

    // Storing under an existing name replaces the content, so a test can swap the catalogue as
    // long as it does so before oeffnen waits for it.
    void datei_(const QByteArray &name, const Json &inhalt)
    {
        dateien.insert(name, QByteArray::fromStdString(inhalt.dump()));
    }

    // Opens the screen for profile `id` with the given picks and waits until the catalogue is shown.
    SportAuswahlScreen *oeffnen(const QString &id, QStringList sportarten, SportLigen ligen = {},
                                QStringList vereine = {})
    {
        // The picks overwrite the loaded settings in memory only. Nothing is written by this, so a
        // store value seen later in a test comes from an action on the screen.
        einst = std::make_shared<ProfilEinstellungen>(QCoro::waitFor(ProfilEinstellungen::laden(id)));
        einst->sportSportarten = std::move(sportarten);
        einst->sportLigen = std::move(ligen);
        einst->sportVereine = std::move(vereine);
        // The screen shares ownership of the settings but gets a bare pointer to the calendar, so
        // the calendar has to live until the screen is deleted.
        Navigator::instance().push([this](QWidget *parent) {
            return new SportAuswahlScreen(einst, SportAuswahlDienste{kalender.get()}, parent);
        });
        SportAuswahlScreen *s = screen();
        // An ASSERT needs a function returning void, so a timeout is only recorded here and the
        // test runs on with the screen as it is.
        EXPECT_TRUE(QTest::qWaitFor([s] { return s->state().katalog().has_value(); }, 10'000));
        h.waitForFrames();
        return s;
    }
    // Null as soon as another page is on top. The helpers zeile and gezeigt go through here, so
    // they work only while the selection screen itself is the top page.
    static SportAuswahlScreen *screen() { return qobject_cast<SportAuswahlScreen *>(Navigator::instance().top()); }
    // Also finds hidden rows, and gives null for an unknown name. Use gezeigt when the question is
    // whether the user can see the row.
    static SportAuswahlZeile *zeile(const QString &name) { return screen()->findChild<SportAuswahlZeile *>(name); }
    // The visible widget of that name (rebuilt rows may linger hidden until they are deleted).
    template <typename T = QWidget> static T *sichtbar(const QWidget *in, const QString &name)
    {
        for (T *w : in->findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    static bool gezeigt(const QString &name) { return sichtbar(screen(), name) != nullptr; }
    static AntwortDialog *dialog(const QString &name)
    {
        // findChildren searches below a window and does not test the window itself, so this finds
        // dialogs laid inside a window. The visibility check skips one that is closed but not yet
        // deleted.
        for (QWidget *w : QApplication::topLevelWidgets())
            for (AntwortDialog *d : w->findChildren<AntwortDialog *>(name))
                if (d->isVisible())
                    return d;
        return nullptr;
    }
    // Presses `key` until the focus is on `name`, at most `mal` times.
    bool geheZu(int key, const QString &name, int mal = 8)
    {
        // The focus is compared before each press, so no key is sent when it is already there.
        // From "auswahl-sport-fussball" down to "auswahl-verein" takes three presses: handball,
        // eishockey, then the footer.
        for (int i = 0; i < mal && h.focusLabel() != name; ++i)
            h.press(key);
        return h.focusLabel() == name;
    }

    // Members are built in this order and destroyed in reverse. The harness has to come first,
    // because h refers to it and both store and ticker take their clock and scheduler from it.
    std::unique_ptr<ScreenHarness> m_h;
    ScreenHarness &h = *m_h;
    ProfileManager store{h.scheduler().clock, h.scheduler()};
    test::ZaehlTicker ticker{SportTickerDienste{nullptr, &h.scheduler(), &h.scheduler().clock}};
    test::MakerServerLoopback maker;
    QHash<QByteArray, QByteArray> dateien;
    std::unique_ptr<SportKalender> kalender;
    std::shared_ptr<ProfilEinstellungen> einst;
};

// The same setup with a remote: the screen places a focus of its own, which the pointer variant is
// expected not to do.
class SportAuswahlScreenTvTest : public SportAuswahlScreenTest
{
public:
    SportAuswahlScreenTvTest() : SportAuswahlScreenTest(true) {}
};

// The same setup at 480 by 800, narrow enough for schmal() to hold, which brings the "handy-"
// widgets in place of the columns.
class SportAuswahlScreenHandyTest : public SportAuswahlScreenTest
{
public:
    SportAuswahlScreenHandyTest() : SportAuswahlScreenTest(false, QSize(480, 800)) {}
};

TEST_F(SportAuswahlScreenTest, ShowsTheCatalogueTheChoiceAndWhatNoScheduleListsAnyMore)
{
    // The picks mix listed and unlisted names. Darts, Regionalliga and Frankreich are missing from
    // the catalogue, while an empty league list, as for England, stands for the whole country.
    SportAuswahlScreen *s =
        oeffnen(QStringLiteral("ben"), {"fussball", "darts"},
                test::ligenAus({{"Deutschland", {"Bundesliga", "Regionalliga"}}, {"England", {}}, {"Frankreich", {}}}),
                {"Hamburger SV"});
    EXPECT_EQ(s->title(), "Sports – my selection");
    EXPECT_TRUE(h.focusLabel().isEmpty() || !h.focusLabel().startsWith("auswahl-")) << "pointer mode places no focus";
    // Sports: what the catalogue offers; darts stays chosen but unshown.
    EXPECT_TRUE(gezeigt("auswahl-sport-fussball"));
    // Offered although it has no countries: being named in the catalogue is enough.
    EXPECT_TRUE(gezeigt("auswahl-sport-eishockey"));
    EXPECT_FALSE(gezeigt("auswahl-sport-darts"));
    // Two separate properties: an() is the tick, markiert() says whose countries are being shown.
    // Handball is offered but has neither.
    EXPECT_TRUE(zeile("auswahl-sport-fussball")->an());
    EXPECT_TRUE(zeile("auswahl-sport-fussball")->markiert());
    EXPECT_FALSE(zeile("auswahl-sport-handball")->an());
    // Countries with their texts, and the block of what no schedule lists.
    EXPECT_EQ(zeile("auswahl-land-Deutschland")->zeile(), "2 leagues selected");
    // The 12 is the country's "anzahl". Deutschland above shows "2 leagues selected" instead, and
    // that count includes Regionalliga, which the catalogue does not list.
    EXPECT_EQ(zeile("auswahl-land-England")->zeile(), "12 fixtures · all leagues");
    EXPECT_EQ(zeile("auswahl-land-Spanien")->zeile(), "nothing scheduled in the next 8 days · all leagues");
    EXPECT_FALSE(zeile("auswahl-land-Spanien")->an());
    // League rows are named "country|league". Frankreich has no league part, because the whole
    // country was picked and the whole country is unlisted.
    EXPECT_TRUE(gezeigt("auswahl-ohne-Deutschland|Regionalliga"));
    EXPECT_EQ(zeile("auswahl-ohne-Frankreich")->zeile(), "All leagues");
    EXPECT_EQ(screen()->findChild<QLabel *>("auswahl-ligen-text")->text(),
              "Pick a country on the left — its leagues appear here, top tier first.");
    EXPECT_EQ(screen()->findChild<QLabel *>("auswahl-vereine-text")->text(), "Favourite clubs: Hamburger SV");
    // No mode was picked, so the text is derived from the picks: a favourite club leads to the
    // clubs mode, whereas football alone gives the mode for the selection, as the mode dialog test
    // shows.
    EXPECT_EQ(screen()->findChild<SettingsRow *>("auswahl-meldung")->zeile(), "Only my favourite clubs");
    EXPECT_TRUE(screen()->findChild<SettingsRow *>("auswahl-tore")->an());

    // Marking a country only fills the leagues column; it leaves the ticks alone. The row for all
    // leagues is off because Deutschland has a league list.
    s->state().landMarkieren("Deutschland");
    h.waitForFrames();
    EXPECT_TRUE(zeile("auswahl-land-Deutschland")->markiert());
    EXPECT_FALSE(zeile("auswahl-alle-Deutschland")->an());
    EXPECT_TRUE(zeile("auswahl-liga-Deutschland|Bundesliga")->an());
    EXPECT_EQ(zeile("auswahl-liga-Deutschland|DFB-Pokal")->zeile(), "nothing scheduled in the next 8 days");
    h.hoverSweep();
    h.savePicture("sport_selection");

    // One choice of countries for all sports; a sport without countries says so.
    s->state().sportMarkieren(Sportart::handball);
    // The rows are rebuilt for the newly marked sport. Deutschland keeps its tick from before, and
    // England disappears because handball's part of the catalogue does not name it.
    h.waitForFrames();
    EXPECT_TRUE(zeile("auswahl-land-Deutschland")->an());
    EXPECT_FALSE(gezeigt("auswahl-land-England"));
    s->state().sportMarkieren(Sportart::eishockey);
    h.waitForFrames();
    EXPECT_TRUE(gezeigt("auswahl-keine-laender"));
}

TEST_F(SportAuswahlScreenTvTest, TheRemoteWalksTheColumnsAndTheFooterAndTicksWithOk)
{
    // Frankreich comes from no schedule, so its row stands in the block above the listed countries
    // and is the first stop in that column.
    oeffnen(QStringLiteral("anna"), {"fussball"},
            test::ligenAus({{"Frankreich", {}}, {"Deutschland", {"Bundesliga"}}}));
    EXPECT_EQ(h.focusLabel(), "auswahl-sport-fussball") << "the remote starts on the marked sport";
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "auswahl-sport-handball");
    EXPECT_EQ(screen()->state().markierteSportart(), Sportart::handball) << "the focus marks";
    // The second argument makes the press a repeat of a held key. The first of the three reaches
    // eishockey, and the other two must not slip into the footer.
    for (int i = 0; i < 3; ++i)
        h.press(Qt::Key_Down, true);
    EXPECT_EQ(h.focusLabel(), "auswahl-sport-eishockey") << "a held key stops at the column's end";
    EXPECT_TRUE(h.press(Qt::Key_Left)) << "consumed";
    EXPECT_EQ(h.focusLabel(), "auswahl-sport-eishockey");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "auswahl-verein") << "a fresh press enters the footer";
    h.press(Qt::Key_Up, true);
    EXPECT_EQ(h.focusLabel(), "auswahl-verein") << "a held key stays in the footer";
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "auswahl-sport-eishockey") << "back to the column used last";
    // Going back up also marks football again, since the focus marks. Without it the country
    // column would still belong to eishockey, which has no countries.
    ASSERT_TRUE(geheZu(Qt::Key_Up, "auswahl-sport-fussball"));

    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "auswahl-ohne-Frankreich") << "no country marked: the topmost entry";
    // The unticked row vanishes from the block, so the focus needs a new place; it lands on the
    // next country and marks it too.
    h.press(Qt::Key_Select);
    EXPECT_FALSE(screen()->state().landGewaehlt("Frankreich")) << "unticked in the block of what no schedule lists";
    EXPECT_EQ(h.focusLabel(), "auswahl-land-Deutschland") << "the focus stays in the column";
    EXPECT_EQ(screen()->state().markiertesLand(), QStringLiteral("Deutschland"));
    // Deutschland shows as ticked because of its one league. The first OK removes the country
    // together with that list, and the second adds it back whole, so the list is empty afterwards.
    h.press(Qt::Key_Select);
    EXPECT_FALSE(screen()->state().landGewaehlt("Deutschland")) << "OK ticks the opposite of the shown tick";
    h.press(Qt::Key_Select);
    EXPECT_EQ(screen()->state().ligen(), test::ligenAus({{"Deutschland", {}}}));
    EXPECT_EQ(h.focusLabel(), "auswahl-land-Deutschland");

    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "auswahl-alle-Deutschland");
    EXPECT_TRUE(zeile("auswahl-alle-Deutschland")->an());
    // Two steps down from the row for all leagues pass Bundesliga and reach 2. Bundesliga,
    // following the tiers 1 and 2.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "auswahl-liga-Deutschland|2. Bundesliga");
    // Ticking a league in a country chosen whole narrows it to that league; the other leagues are
    // not filled in first.
    h.press(Qt::Key_Select);
    EXPECT_EQ(screen()->state().ligen(), test::ligenAus({{"Deutschland", {"2. Bundesliga"}}}));
    EXPECT_FALSE(zeile("auswahl-alle-Deutschland")->an());
    EXPECT_EQ(store.sportLigen(), screen()->state().ligen()) << "saved at once";
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_EQ(h.focusLabel(), "auswahl-liga-Deutschland|2. Bundesliga") << "nothing right of the leagues";
    // The first press reaches DFB-Pokal, the last league, and the second leaves the column for the
    // footer.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "auswahl-verein");
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "auswahl-liga-Deutschland|DFB-Pokal") << "the leagues column's last entry";
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), "auswahl-land-Deutschland") << "the marked country";
    h.savePicture("sport_selection_tv");
    // Four OK presses have changed the choice by now; the check sets a lower bound and not an
    // exact count.
    EXPECT_GE(ticker.neustarts, 3) << "every save of the active profile restarts the ticker";
}

TEST_F(SportAuswahlScreenTvTest, TheClubPickerOffersTheSidesOfTheChoiceAndSavesEachTick)
{
    // "Old Club" plays in none of the matches, so it can show what happens to a favourite that the
    // picker does not list.
    oeffnen(QStringLiteral("ben"), {"fussball"}, test::ligenAus({{"Deutschland", {}}}), {"Old Club"});
    // Through the countries: walking down the sports would mark another sport.
    h.press(Qt::Key_Right);
    ASSERT_TRUE(geheZu(Qt::Key_Down, "auswahl-verein"));
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([] { return dialog("auswahl-vereine-dialog") != nullptr; }, 10'000));
    h.waitForFrames();
    AntwortDialog *d = dialog("auswahl-vereine-dialog");
    EXPECT_EQ(d->titel()->text(), "Favourite club");
    EXPECT_EQ(h.focusLabel(), "auswahl-vereine-ok");
    QStringList namen;
    // Arsenal and Chelsea are missing because their match is in England and the choice names
    // Deutschland alone.
    for (SportAuswahlZeile *z : d->findChildren<SportAuswahlZeile *>())
        namen << z->text();
    EXPECT_EQ(namen, QStringList({"Borussia Dortmund", "FC Bayern München", "FC St. Pauli", "Hamburger SV"}))
        << "only German sides, sorted";
    ASSERT_TRUE(geheZu(Qt::Key_Up, "verein-FC St. Pauli"));
    h.press(Qt::Key_Select);
    // A new favourite goes behind the existing ones. The unlisted club survives a tick on another,
    // and only the clear button removes it.
    EXPECT_EQ(screen()->state().vereine(), QStringList({"Old Club", "FC St. Pauli"}));
    EXPECT_EQ(einst->sportVereine, screen()->state().vereine());
    EXPECT_TRUE(d->findChild<SportAuswahlZeile *>("verein-FC St. Pauli")->an());
    h.hoverSweep();
    h.savePicture("sport_selection_clubs");
    ASSERT_TRUE(geheZu(Qt::Key_Down, "auswahl-vereine-leeren"));
    h.press(Qt::Key_Select);
    EXPECT_TRUE(screen()->state().vereine().isEmpty()) << "a club of no listed match goes too";
    EXPECT_FALSE(d->findChild<SportAuswahlZeile *>("verein-FC St. Pauli")->an());
    ASSERT_EQ(dialog("auswahl-vereine-dialog"), d) << "the dialog stays open";
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Select);
    EXPECT_EQ(dialog("auswahl-vereine-dialog"), nullptr);
    EXPECT_EQ(screen()->findChild<QLabel *>("auswahl-vereine-text")->text(), "No favourite club yet.");

    // A choice in which nobody plays gives a notice instead.
    screen()->state().landUmschalten("Spanien", true);
    screen()->state().landUmschalten("Deutschland", false);
    h.waitForFrames();
    // Both changes rebuild rows in the columns, yet the focus has to stay on the footer button for
    // the next OK to reach it.
    ASSERT_EQ(h.focusLabel(), "auswahl-verein");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 10'000));
    EXPECT_EQ(Messenger::instance().sichtbarerText(),
              "Nobody is playing in your selection — pick a country and league first.");
    EXPECT_EQ(dialog("auswahl-vereine-dialog"), nullptr);
}

TEST_F(SportAuswahlScreenTvTest, TheTickerModeDialogAndTheGoalsSwitch)
{
    // Football without clubs or a picked mode: the mode is derived as "auswahl", and its entry
    // gets the focus when the dialog opens.
    oeffnen(QStringLiteral("anna"), {"fussball"});
    ASSERT_TRUE(geheZu(Qt::Key_Down, "auswahl-verein"));
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "auswahl-tore") << "below the club button on the right";
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), "auswahl-meldung");
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_NE(dialog("auswahl-meldung-dialog"), nullptr);
    EXPECT_EQ(h.focusLabel(), "meldung-auswahl") << "the shown mode";
    // Confirming the mode already shown closes the dialog and stores nothing, so modus() stays
    // empty and the mode keeps following the picks.
    h.press(Qt::Key_Select);
    EXPECT_EQ(dialog("auswahl-meldung-dialog"), nullptr);
    EXPECT_FALSE(screen()->state().modus()) << "the shown mode stays derived";

    // This works without moving first, because closing the dialog returns the focus to the row
    // that opened it.
    h.press(Qt::Key_Select);
    h.waitForFrames();
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "meldung-alle");
    h.press(Qt::Key_Select);
    // The mode reaches the store some time after the key press, hence the wait. The row's text is
    // read only after that.
    ASSERT_TRUE(QTest::qWaitFor([this] { return store.sportTickerModus() == QStringLiteral("alle"); }, 10'000));
    EXPECT_EQ(screen()->findChild<SettingsRow *>("auswahl-meldung")->zeile(), "All live matches");

    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "auswahl-tore");
    h.press(Qt::Key_Select);
    EXPECT_FALSE(screen()->state().tore());
    EXPECT_FALSE(store.sportTickerTore());
    EXPECT_FALSE(screen()->findChild<SettingsRow *>("auswahl-tore")->an());
}

TEST_F(SportAuswahlScreenHandyTest, StepsChipsAndCountryRowsThatASearchOpensAndCloses)
{
    // England is chosen whole, so it has no league list that would open its row at the start.
    SportAuswahlScreen *s = oeffnen(QStringLiteral("anna"), {"fussball"}, test::ligenAus({{"England", {}}}));
    EXPECT_TRUE(s->schmal());
    EXPECT_TRUE(gezeigt("auswahl-handy"));
    EXPECT_FALSE(gezeigt("auswahl-sportarten"));
    EXPECT_TRUE(gezeigt("handy-sport-handball"));
    EXPECT_FALSE(gezeigt("handy-sport-darts"));
    EXPECT_TRUE(gezeigt("handy-markiert-handball")) << "several sports offered: chips to mark one";
    // Rows start opened only where the country has a league list.
    EXPECT_TRUE(gezeigt("handy-land-Deutschland"));
    EXPECT_FALSE(gezeigt("handy-liga-Deutschland|Bundesliga"));
    // Reads as an implication: if England's league row is visible, its row for all leagues must be
    // visible too. It holds for a closed country as well.
    EXPECT_TRUE(gezeigt("handy-alle-England") || !gezeigt("handy-liga-England|Premier League"));
    h.hoverSweep();
    h.savePicture("sport_selection_phone");

    // The text is part of "2. Bundesliga", ignoring case, and of nothing in England. Deutschland
    // therefore stays and opens, and England goes.
    s->state().setLandSuche(QStringLiteral("2. bund"));
    h.waitForFrames();
    EXPECT_FALSE(gezeigt("handy-land-England"));
    EXPECT_TRUE(gezeigt("handy-liga-Deutschland|2. Bundesliga")) << "a hit in a league opens its country";
    // Opening a row through a hit is tied to the search. Emptying the search brings back both the
    // full list and the rows' earlier open or closed state.
    s->state().setLandSuche({});
    h.waitForFrames();
    EXPECT_TRUE(gezeigt("handy-land-England"));
    EXPECT_FALSE(gezeigt("handy-liga-Deutschland|2. Bundesliga")) << "the row is closed again";
    s->state().setLandSuche(QStringLiteral("atlantis"));
    h.waitForFrames();
    EXPECT_TRUE(gezeigt("handy-keine-treffer"));
}

TEST_F(SportAuswahlScreenHandyTest, WithOneSportOfferedThereAreNoChipsToMarkAndClubsArePickedOnAPage)
{
    // Replaces the catalogue from SetUp before the screen loads it. With football as the one sport
    // offered there is nothing to choose between, so the marking chips are left out.
    datei_("filter.json",
           Json{{"sportarten",
                 {{"fussball", {{"laender", {{"Deutschland", {{"anzahl", 9}, {"ligen", Json::object()}}}}}}}}}});
    SportAuswahlScreen *s = oeffnen(QStringLiteral("anna"), {"fussball"});
    EXPECT_FALSE(gezeigt("handy-markiert-fussball"));
    EXPECT_TRUE(gezeigt("handy-sport-fussball"));

    // The task is started without waiting for its end, because the test itself has to operate the
    // page that it opens.
    startDetached(s->vereinWaehlen());
    ASSERT_TRUE(QTest::qWaitFor([] { return Navigator::instance().top()->objectName() == "vereine-handy"; }, 10'000));
    h.waitForFrames();
    // From here the picker is the top page, so the lookups go through seite and s and not through
    // screen().
    QWidget *seite = Navigator::instance().top();
    QStringList namen;
    for (SportAuswahlZeile *z : seite->findChildren<SportAuswahlZeile *>())
        if (z->isVisible())
            namen << z->text();
    // No country is chosen, and that means no restriction: all six sides of the three matches are
    // offered, sorted by name.
    EXPECT_EQ(namen, QStringList({"Arsenal", "Borussia Dortmund", "Chelsea", "FC Bayern München", "FC St. Pauli",
                                  "Hamburger SV"}));
    sichtbar<SportAuswahlZeile>(seite, "verein-Chelsea")->click();
    EXPECT_EQ(s->state().vereine(), QStringList({"Chelsea"}));
    EXPECT_TRUE(sichtbar<SportAuswahlZeile>(seite, "verein-Chelsea")->an());
    seite->findChild<QPushButton *>("vereine-handy-ok")->click();
    h.waitForFrames();
    // Confirming pops the picker and uncovers the very same screen object, whose club text already
    // includes the pick.
    EXPECT_EQ(Navigator::instance().top(), s);
    EXPECT_EQ(screen()->findChild<QLabel *>("handy-vereine-text")->text(), "Favourite clubs: Chelsea");
}

} // namespace
