/*
 * Tests the state behind the sport selection without any widgets: how operations change the picks,
 * what gets saved and where, and which texts and lists are derived. The helper oeffnen finishes a
 * previous state's saves, loads a profile's settings, creates a state over them and normally waits
 * until the catalogue from the loopback server has arrived. The state edits the shared settings
 * object directly, so tests compare it, the profile manager and Ben's data file with each other.
 * Since saving is asynchronous, a check of stored data first awaits a save or polls for the
 * result. The last test needs none of this and calls a static function on matches made by hand.
 */
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profil_einstellungen.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_kalender.h"
#include "core/sport/sport_ticker.h"
#include "core/utils/app_paths.h"
#include "features/settings/sport_auswahl_state.h"
#include "l10n/app_localizations.h"
#include "sport_auswahl_hilfen.h"
#include "support/fake_scheduler.h"
#include "support/maker_server_loopback.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using test::HttpTestServer;
using Json = nlohmann::ordered_json;

namespace {

// Anna is the active profile, Ben one whose picks live only in his data file. The filter catalogue lists football
// (de with two leagues, en with none) and handball (de), and moves the old key "de|bl" to "de|Bundesliga".
class SportAuswahlStateTest : public ::testing::Test
{
protected:
    // The profile file has to exist before the manager's init, and the server has to run before
    // its address is handed to the calendar's client.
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
        // The part of the path after "/sport/" is looked up in dateien on each request, so a later
        // call of filter() changes the answer. Unknown names get a 404.
        maker.server.fallback([this](const HttpTestServer::Request &request) {
            const QByteArray name = request.url().path().toUtf8().mid(int(qstrlen("/sport/")));
            return HttpTestServer::Reply{dateien.contains(name) ? 200 : 404, dateien.value(name), {}, 0, false};
        });
        kalender = std::make_unique<SportKalender>(SportKalender::neuerClient(maker.front.baseUrl()), scheduler.clock,
                                                   &SportUmzug::aus);
        // Football's leagues in de add up to the country's 9 (7 + 2). "HBL" stands under handball
        // alone, which shows whether a lookup covers all sports or just the marked one. "umzug"
        // maps an old "country|league" key to a list of new ones.
        filter(Json{
            {"sportarten",
             {{"fussball",
               {{"laender",
                 {{"de",
                   {{"anzahl", 9}, {"ligen", {{"Bundesliga", {{"anzahl", 7}}}, {"2. Bundesliga", {{"anzahl", 2}}}}}}},
                  {"en", {{"anzahl", 0}, {"ligen", Json::object()}}}}}}},
              {"handball", {{"laender", {{"de", {{"ligen", {{"HBL", {{"anzahl", 2}}}}}}}}}}}}},
            {"umzug", {{"de|bl", {"de|Bundesliga"}}}}});
    }
    // The state's saves have to finish while the manager and the ticker are still installed; after
    // that the manager's own pending data is written, and the global pointers are cleared last.
    void TearDown() override
    {
        abwarten();
        zustand.reset();
        QCoro::waitFor(store.writePendingData());
        SportTicker::install(nullptr);
        ProfileManager::install(nullptr);
    }

    // Closes the open state once its saves are done. They take effect in call order: one more save, awaited,
    // means all before it are done.
    void abwarten()
    {
        if (zustand)
            QCoro::waitFor(zustand->speichern());
        zustand.reset();
    }

    // Only stores the answer for later requests. A calendar that has already loaded its catalogue
    // needs replacing before a change shows.
    void filter(const Json &inhalt) { dateien.insert("filter.json", QByteArray::fromStdString(inhalt.dump())); }

    // Ben's data file holds `daten`.
    void benHat(const Json &daten)
    {
        // A save still under way could otherwise overwrite the content written here.
        abwarten();
        QFile datei(store.datenDatei(QStringLiteral("ben")));
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(QByteArray::fromStdString(daten.dump()));
    }
    // A missing file reads as an empty object. With exceptions switched off, text that does not
    // parse gives a discarded value in place of a throw.
    Json benDatei() const
    {
        QFile datei(store.datenDatei(QStringLiteral("ben")));
        if (!datei.open(QIODevice::ReadOnly))
            return Json::object();
        return Json::parse(datei.readAll().toStdString(), nullptr, false);
    }

    // Opens the choice of profile `id` (with the league choice `ligen` when given) and waits for the catalogue.
    SportAuswahlState &oeffnen(const QString &id, bool warten = true, std::optional<SportLigen> ligen = {})
    {
        // Ends the previous state first, so the settings loaded next include its last saves. This
        // also means that a reference returned by an earlier call is dead once this has run.
        abwarten();
        einst = std::make_shared<ProfilEinstellungen>(QCoro::waitFor(ProfilEinstellungen::laden(id)));
        // Set before the state is created, so the state starts out from this choice; the profile's
        // file is not touched.
        if (ligen)
            einst->sportLigen = *ligen;
        zustand = std::make_unique<SportAuswahlState>(einst, SportAuswahlDienste{kalender.get()});
        zustand->beginnen();
        if (warten) {
            // The function returns a reference, which rules out an ASSERT; a timeout is recorded
            // and the test goes on.
            EXPECT_TRUE(QTest::qWaitFor([this] { return zustand->katalog().has_value(); }, 10'000));
        }
        return *zustand;
    }

    // Members are built in this order. The scheduler has to precede store and ticker, which are
    // given its clock and its address.
    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    ProfileManager store{scheduler.clock, scheduler};
    test::ZaehlTicker ticker{SportTickerDienste{nullptr, &scheduler, &scheduler.clock}};
    test::MakerServerLoopback maker;
    QHash<QByteArray, QByteArray> dateien;
    std::unique_ptr<SportKalender> kalender;
    std::shared_ptr<ProfilEinstellungen> einst;
    std::unique_ptr<SportAuswahlState> zustand;
};

TEST_F(SportAuswahlStateTest, EachOperationChangesTheChoiceAsTheRowsPromise)
{
    using Op = std::function<void(SportAuswahlState &)>;
    // In each row op turns vorher into nachher. An empty league list means the whole country and a
    // missing country means not chosen. That is why unticking the last league of de leaves de with
    // an empty list, while removing the last league of an unlisted country drops the country as
    // well.
    const struct
    {
        const char *was;
        SportLigen vorher;
        Op op;
        SportLigen nachher;
    } faelle[] = {
        {"ticking a country chooses it whole, replacing its leagues", test::ligenAus({{"de", {"HBL"}}, {"en", {}}}),
         [](SportAuswahlState &s) { s.landUmschalten("de", true); }, test::ligenAus({{"de", {}}, {"en", {}}})},
        {"a country unticked and ticked again goes to the end", test::ligenAus({{"de", {}}, {"en", {}}}),
         [](SportAuswahlState &s) {
             // Unticking deletes the entry instead of remembering its place, so ticking again
             // appends it.
             s.landUmschalten("de", false);
             s.landUmschalten("de", true);
         },
         test::ligenAus({{"en", {}}, {"de", {}}})},
        {"leagues join in the order ticked, once", test::ligenAus({}),
         [](SportAuswahlState &s) {
             // The leagues keep the order of the ticks, not that of the catalogue, and the second
             // tick of Bundesliga adds nothing.
             s.ligaUmschalten("de", "2. Bundesliga", true);
             s.ligaUmschalten("de", "Bundesliga", true);
             s.ligaUmschalten("de", "Bundesliga", true);
         },
         test::ligenAus({{"de", {"2. Bundesliga", "Bundesliga"}}})},
        {"unticking the only league leaves the country whole", test::ligenAus({{"de", {"Bundesliga"}}}),
         [](SportAuswahlState &s) { s.ligaUmschalten("de", "Bundesliga", false); }, test::ligenAus({{"de", {}}})},
        {"all leagues empties the country's list", test::ligenAus({{"de", {"Bundesliga"}}}),
         [](SportAuswahlState &s) { s.alleLigen("de"); }, test::ligenAus({{"de", {}}})},
        {"a league of the no-schedule block leaves the others", test::ligenAus({{"fr", {"L1", "L2"}}}),
         [](SportAuswahlState &s) { s.ohneKatalogAb("fr", QStringLiteral("L1")); }, test::ligenAus({{"fr", {"L2"}}})},
        {"the block's last league removes the country", test::ligenAus({{"fr", {"L1"}}, {"de", {}}}),
         [](SportAuswahlState &s) { s.ohneKatalogAb("fr", QStringLiteral("L1")); }, test::ligenAus({{"de", {}}})},
        {"a whole country of the block goes", test::ligenAus({{"fr", {}}}),
         [](SportAuswahlState &s) { s.ohneKatalogAb("fr", std::nullopt); }, test::ligenAus({})},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.was);
        SportAuswahlState &s = oeffnen(QStringLiteral("ben"), true, f.vorher);
        // Makes sure that loading the catalogue has not altered the starting choice; none of the
        // rows uses the moved key "de|bl", so what follows is the work of op alone.
        ASSERT_EQ(s.ligen(), f.vorher);
        f.op(s);
        EXPECT_EQ(s.ligen(), f.nachher) << sportLigenText(s.ligen()).toStdString();
        EXPECT_EQ(einst->sportLigen, f.nachher) << "the opening page sees the choice at once";
    }
}

TEST_F(SportAuswahlStateTest, SportsAreAppendedOnceAndTickingOneMarksIt)
{
    SportAuswahlState &s = oeffnen(QStringLiteral("anna"));
    // Country and search are set while football is marked, so that marking handball has something
    // to clear.
    s.landMarkieren("de");
    s.setLandSuche("bund");
    s.sportUmschalten(Sportart::handball, true);
    s.sportUmschalten(Sportart::fussball, true);
    // Handball is already in the list and keeps its first place, but the tick still marks it
    // again.
    s.sportUmschalten(Sportart::handball, true);
    EXPECT_EQ(s.sportarten(), QStringList({"handball", "fussball"}));
    EXPECT_EQ(s.markierteSportart(), Sportart::handball) << "the sport ticked last";
    EXPECT_FALSE(s.markiertesLand()) << "marking another sport clears the country and the search";
    EXPECT_TRUE(s.landSuche().isEmpty());
    s.landUmschalten("de", true);
    s.sportMarkieren(Sportart::handball);
    EXPECT_TRUE(s.landGewaehlt("de")) << "one choice of countries for every sport";
    s.sportUmschalten(Sportart::handball, false);
    EXPECT_EQ(s.sportarten(), QStringList({"fussball"}));
}

TEST_F(SportAuswahlStateTest, TheMarkedSportFollowsTheChoiceAndWhatTheCatalogueOffers)
{
    // A chosen sport is marked only if the catalogue offers it; otherwise the first sport offered
    // is taken. So darts with handball gives handball, and darts alone gives football.
    const struct
    {
        Json sportarten;
        Sportart erwartet;
    } faelle[] = {
        {Json::array({"handball"}), Sportart::handball},
        // Darts is not offered: the first offered sport that is chosen.
        {Json::array({"darts", "handball"}), Sportart::handball},
        {Json::array({"darts"}), Sportart::fussball},
        {Json::array({"nonsense"}), Sportart::fussball},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.sportarten.dump());
        // Goes through the data file, so reading the names is covered too. Even "nonsense" must
        // survive in the list, as the size check below shows.
        benHat(Json{{"sportSportarten", f.sportarten}});
        SportAuswahlState &s = oeffnen(QStringLiteral("ben"));
        EXPECT_EQ(s.angebot(), (QList<Sportart>{Sportart::fussball, Sportart::handball}));
        EXPECT_EQ(s.markierteSportart(), f.erwartet);
        EXPECT_EQ(s.sportarten().size(), f.sportarten.size()) << "a sport missing from the catalogue stays chosen";
    }
}

TEST_F(SportAuswahlStateTest, SavesOfTheActiveProfileRestartTheTickerAndOthersGoToTheirFile)
{
    SportAuswahlState &anna = oeffnen(QStringLiteral("anna"));
    anna.sportUmschalten(Sportart::fussball, true);
    anna.ligaUmschalten("de", "Bundesliga", true);
    anna.vereinUmschalten("FC Bayern München", true);
    anna.toreSetzen(false);
    // Four changes mean four saves and four restarts. They finish later than the calls, hence the
    // wait for the exact count before the store is read.
    ASSERT_TRUE(QTest::qWaitFor([this] { return ticker.neustarts == 4; }, 10'000)) << ticker.neustarts;
    EXPECT_EQ(store.sportSportarten(), QStringList({"fussball"}));
    EXPECT_EQ(store.sportLigen(), test::ligenAus({{"de", {"Bundesliga"}}}));
    EXPECT_EQ(store.sportVereine(), QStringList({"FC Bayern München"}));
    EXPECT_FALSE(store.sportTickerTore());

    // Opening Ben ends Anna's state, so anna must not be used any more. The restart count is taken
    // afterwards as the base for the comparison.
    SportAuswahlState &ben = oeffnen(QStringLiteral("ben"));
    const int neustarts = ticker.neustarts;
    // Quick changes: the file ends with the last one, whatever order the writes finish in.
    ben.landUmschalten("en", true);
    // Step by step: en, then en and de, then de narrowed to HBL, then en removed. What remains is
    // de with HBL, and the file has to hold exactly that.
    ben.landUmschalten("de", true);
    ben.ligaUmschalten("de", "HBL", true);
    ben.landUmschalten("en", false);
    // Saves take effect in the order of their calls, so awaiting this one also covers the four
    // before it.
    QCoro::waitFor(ben.speichern());
    EXPECT_EQ(benDatei()["sportLigen"], (Json{{"de", {"HBL"}}})) << benDatei().dump();
    EXPECT_EQ(ticker.neustarts, neustarts) << "Ben is not the active profile";
    EXPECT_EQ(store.sportLigen(), test::ligenAus({{"de", {"Bundesliga"}}})) << "Anna's choice is left alone";
}

TEST_F(SportAuswahlStateTest, ATickerModeIsStoredOnlyWhenItDiffersFromTheShownOne)
{
    SportAuswahlState &s = oeffnen(QStringLiteral("anna"));
    EXPECT_EQ(s.meldung(), SportMeldung::aus) << "derived: no sport chosen";
    // "aus" is already the mode shown, so there is nothing to store: modus() stays empty and no
    // restart follows.
    QCoro::waitFor(s.meldungWaehlen(SportMeldung::aus));
    EXPECT_FALSE(s.modus());
    EXPECT_EQ(ticker.neustarts, 0) << "nothing was saved";
    // With no mode stored, ticking a sport is enough to move the shown mode from "aus" to
    // "auswahl".
    s.sportUmschalten(Sportart::fussball, true);
    EXPECT_EQ(s.meldung(), SportMeldung::auswahl) << "a derived mode follows the sports";
    QCoro::waitFor(s.meldungWaehlen(SportMeldung::alle));
    EXPECT_EQ(s.modus(), QStringLiteral("alle"));
    EXPECT_EQ(store.sportTickerModus(), QStringLiteral("alle")) << "stored by the time the choice returns";
    // A club would change a derived mode, but a stored one wins and stays "alle".
    s.vereinUmschalten("FC X", true);
    EXPECT_EQ(s.meldung(), SportMeldung::alle);
}

TEST_F(SportAuswahlStateTest, LeagueMovesReplaceTheChoiceAndAreStoredWithoutAUserStamp)
{
    // "de|bl" is the key the catalogue moves, while en is there to show that other entries stay
    // untouched. The stamp of 5 is the starting point for the check on the stored file.
    benHat(Json{{"sportLigen", {{"de", {"bl"}}, {"en", Json::array()}}}, {"settingsAt", {{"sportLigen", 5}}}});
    SportAuswahlState &s = oeffnen(QStringLiteral("ben"));
    const SportLigen bewegt = test::ligenAus({{"de", {"Bundesliga"}}, {"en", {}}});
    EXPECT_EQ(s.ligen(), bewegt);
    EXPECT_EQ(einst->sportLigen, bewegt);
    // The choice in memory is already moved when the catalogue has arrived, but the file is
    // written later and has to be polled.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return benDatei()["sportLigen"] == (Json{{"de", {"Bundesliga"}}, {"en", Json::array()}});
        },
        10'000))
        << benDatei().dump();
    // The stamp goes from 5 to 6, whereas a change by the user would be stamped with the time.
    EXPECT_EQ(benDatei()["settingsAt"]["sportLigen"], 6) << "one above the old stamp, not the time";
    EXPECT_FALSE(benDatei().contains("sportSportarten")) << "nothing else is saved";
}

TEST_F(SportAuswahlStateTest, AStateClosedWhileTheCatalogueLoadsChangesNothing)
{
    benHat(Json{{"sportLigen", {{"de", {"bl"}}}}});
    // The snapshot is read inside a lambda, so the file is closed again before the state opens.
    const QByteArray vorher = [this] {
        QFile datei(store.datenDatei(QStringLiteral("ben")));
        return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
    }();
    oeffnen(QStringLiteral("ben"), false);
    // Dropped directly and not through abwarten, because the extra save there would itself write
    // Ben's file.
    zustand.reset();
    // The move list has to have arrived before the checks mean anything; until then the choice
    // would be unchanged in any case.
    ASSERT_TRUE(QTest::qWaitFor([this] { return kalender->umzug().has_value(); }, 10'000));
    // Gives work still queued for the closed state a chance to run, so that a late move would show
    // in the checks.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(einst->sportLigen, test::ligenAus({{"de", {"bl"}}})) << "no league move for a closed screen";
    QFile datei(store.datenDatei(QStringLiteral("ben")));
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    EXPECT_EQ(datei.readAll(), vorher);
}

TEST_F(SportAuswahlStateTest, WhatNoScheduleListsIsCollectedOverEverySport)
{
    // One case of each kind: fr is an unlisted country, Regionalliga an unlisted league in a
    // listed country, and en a listed country that has no leagues.
    benHat(Json{
        {"sportLigen", {{"fr", Json::array()}, {"de", {"HBL", "Regionalliga", "Bundesliga"}}, {"en", Json::array()}}}});
    SportAuswahlState &s = oeffnen(QStringLiteral("ben"));
    using O = SportAuswahlState::OhneKatalog;
    // "de|HBL" is handball's: a league counts when any sport lists it.
    EXPECT_EQ(s.ohneKatalog(), (QList<O>{{"fr", std::nullopt}, {"de", QStringLiteral("Regionalliga")}}));

    filter(Json{{"sportarten", Json::object()}});
    kalender = std::make_unique<SportKalender>(SportKalender::neuerClient(maker.front.baseUrl()), scheduler.clock,
                                               &SportUmzug::aus);
    SportAuswahlState &leer = oeffnen(QStringLiteral("ben"));
    EXPECT_EQ(leer.angebot().size(), 6) << "an empty catalogue offers every sport";
    // The five entries are fr, the three leagues of de, and en. A country without a list counts as
    // one entry, and a country with a list counts once per league.
    EXPECT_EQ(leer.ohneKatalog().size(), 5) << "and lists the whole choice for removal";
}

TEST_F(SportAuswahlStateTest, TheTextsOfCountriesLeaguesClubsAndModes)
{
    // The English texts are passed in directly, so the expectations do not depend on the language
    // the application is set to.
    const LEn t;
    SportAuswahlState &s = oeffnen(QStringLiteral("anna"));
    EXPECT_EQ(s.landText(t, "de"), "9 fixtures · all leagues");
    EXPECT_EQ(s.landText(t, "en"), "nothing scheduled in the next 8 days · all leagues");
    s.ligaUmschalten("de", "Bundesliga", true);
    // A league list replaces the match count in the text, and a single league takes the singular
    // form.
    EXPECT_EQ(s.landText(t, "de"), "1 league selected");
    EXPECT_EQ(SportAuswahlState::ligaText(t, 7), "7 fixtures");
    EXPECT_EQ(SportAuswahlState::ligaText(t, 0), "nothing scheduled in the next 8 days");
    EXPECT_EQ(s.vereineText(t), "No favourite club yet.");
    s.vereinUmschalten("Hamburger SV", true);
    s.vereinUmschalten("FC St. Pauli", true);
    // Clubs are listed in the order they were ticked, not alphabetically.
    EXPECT_EQ(s.vereineText(t), "Favourite clubs: Hamburger SV, FC St. Pauli");
    // Leagues and clubs are chosen by now, but no sport is, and without one the derived mode stays
    // off.
    EXPECT_EQ(SportAuswahlState::meldungText(t, s.meldung()), "Off");
}

TEST_F(SportAuswahlStateTest, TheCountrySearchMatchesCountriesAndLeagues)
{
    SportAuswahlState &s = oeffnen(QStringLiteral("anna"));
    // Puts a "+" behind a country that was found through one of its leagues, so one list shows
    // both the hits and their kind.
    const auto treffer = [&s] {
        QStringList out;
        for (const SportAuswahlState::LandTreffer &t : s.gesuchteLaender())
            out << t.land + (t.ligaTreffer ? QStringLiteral("+") : QString());
        return out;
    };
    EXPECT_EQ(treffer(), QStringList({"de", "en"}));
    // Spaces around the text and upper or lower case make no difference. An empty search, as
    // above, gives the countries of the marked sport without a "+".
    s.setLandSuche("  EN ");
    EXPECT_EQ(treffer(), QStringList({"en"}));
    s.setLandSuche("2. bund");
    EXPECT_EQ(treffer(), QStringList({"de+"})) << "a hit through a league opens the country";
}

TEST(SportAuswahlVereine, TheClubsOfTheChoiceExactlyAsWrittenSortedByCodeUnits)
{
    const auto spiel = [](const char *land, const char *liga, std::optional<QString> heim,
                          std::optional<QString> gast) {
        KalenderEreignis e;
        e.land = land;
        e.liga = liga;
        e.heim = std::move(heim);
        e.gast = std::move(gast);
        return e;
    };
    // The names differ in small ways on purpose. "FC X" occurs twice and is listed once, "fc x"
    // and "FC X " with its trailing space count as clubs of their own, and a side that is missing
    // or empty is left out.
    const QList<KalenderEreignis> ereignisse{
        spiel("de", "BL", "FC X", "Önspor"),        spiel("de", "Pokal", "fc x", "Zebra"),
        spiel("en", "PL", "Arsenal", std::nullopt), spiel("de", "BL", "FC X", QString()),
        spiel("fr", "L1", "FC X ", "Lyon"),
    };
    // An empty choice admits all matches and gives seven names. Restricting de to BL drops the
    // Pokal match with "fc x" and "Zebra", en adds "Arsenal", and a country without matches gives
    // an empty list.
    const struct
    {
        SportLigen ligen;
        QStringList erwartet;
    } faelle[] = {
        {test::ligenAus({}), {"Arsenal", "FC X", "FC X ", "Lyon", "Zebra", "fc x", "Önspor"}},
        {test::ligenAus({{"de", {}}}), {"FC X", "Zebra", "fc x", "Önspor"}},
        {test::ligenAus({{"de", {"BL"}}, {"en", {}}}), {"Arsenal", "FC X", "Önspor"}},
        {test::ligenAus({{"it", {}}}), {}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(sportLigenText(f.ligen).toStdString());
        // Sorting goes by code unit and not by language rules: "Zebra" comes before "fc x" because
        // capitals have lower values, and "Önspor" ends up last because Ö lies beyond the ASCII
        // letters.
        EXPECT_EQ(SportAuswahlState::vereineAus(ereignisse, f.ligen), f.erwartet);
    }
}

} // namespace
