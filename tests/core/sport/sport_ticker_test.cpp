/*
 * Drives the score ticker through whole polls against a loopback HTTP server, with time moved by a
 * fake scheduler. A test saves picks, sets the scores the server will send, starts the ticker and
 * compares the texts handed to the display. Later polls are judged against what earlier ones saw,
 * so the steps within a test build on each other. The last two tests call the static rules for
 * mode and choice directly, without a server.
 */
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_kalender.h"
#include "core/sport/sport_ticker.h"
#include "support/fake_scheduler.h"
#include "support/maker_server_loopback.h"
#include "support/temp_app_root.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using test::HttpTestServer;
using Json = nlohmann::ordered_json;

namespace {

Json tickerSpiel(const char *heim, const char *gast, int h, int g, const char *stand, const char *sport = "fussball",
                 const char *liga = "Bundesliga")
{
    // Pairs that start with a string make this an object, while {h, g} starts with a number and
    // becomes an array.
    return Json{{"sport", sport}, {"liga", liga}, {"heim", heim}, {"gast", gast}, {"tore", {h, g}}, {"stand", stand}};
}

// The live scores on the loopback maker's server, the ticker on a fake scheduler, a profile store of its own whose
// picks each test sets, and a display that records what it is handed.
class SportTickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Started first, so that logText() can later find the line the ticker writes when it
        // starts.
        QCoro::waitFor(CrashLog::init());
        ASSERT_TRUE(maker.start());
        // The handler reads live on each request, so spiele() changes the next answer without a
        // new handler.
        maker.server.fallback([this](const HttpTestServer::Request &request) {
            if (request.url().path() == QLatin1String("/sport/live.json"))
                return HttpTestServer::Reply{200, live, {}, 0, false};
            // The catalogue request ends here too, so these polls run without a catalogue and must
            // still report scores.
            return HttpTestServer::Reply{404, {}, {}, 0, false};
        });
        ProfileManager::install(&profile);
        // The server's address is known once it listens.
        kalender = std::make_unique<SportKalender>(SportKalender::neuerClient(maker.front.baseUrl()), scheduler.clock);
        tickerLebt = std::make_unique<SportTicker>(SportTickerDienste{kalender.get(), &scheduler, &scheduler.clock});
        // The text is recorded before the answer is given, so gezeigt also holds texts the display
        // refused.
        ticker().setAusgabe([this](const QString &text) {
            gezeigt.append(text);
            return marqueeDa;
        });
    }
    void TearDown() override
    {
        // The ticker stops while the profile is still installed; the profile is uninstalled before
        // the fixture destroys it.
        ticker().stoppen();
        ProfileManager::install(nullptr);
    }

    // Without modus the mode follows from the picks. The call waits for the save, so a starten()
    // after it finds the new settings.
    void picks(QStringList sportarten, SportLigen ligen = {}, QStringList vereine = {}, bool tore = true,
               std::optional<QString> modus = std::nullopt)
    {
        QCoro::waitFor(profile.saveSportAuswahl(std::move(sportarten), std::move(ligen), std::move(vereine), tore,
                                                std::move(modus)));
    }

    void spiele(const Json &liste) { live = QByteArray::fromStdString(Json{{"spiele", liste}}.dump()); }

    // Every poll asks for the catalogue first (its league moves), so the catalogue requests count the polls.
    int runden() const
    {
        // Counts over the whole test, not since the last round.
        int n = 0;
        for (const HttpTestServer::Request &r : maker.server.requests())
            n += r.url().path() == QLatin1String("/sport/filter.json");
        return n;
    }

    // Moves on by one tick and waits until the display has been handed `n` texts in all.
    void naechsteRunde(qsizetype n)
    {
        // Time is fake but the request is real, so the test still has to wait for the answer. More
        // than n texts also pass, which is why callers compare the contents afterwards. A failed
        // ASSERT leaves this helper, not the calling test.
        scheduler.advanceMs(SportTicker::kTaktMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gezeigt.size() >= n; }, 10'000)) << gezeigt.join('\n').toStdString();
    }

    // Gives a surplus text the chance to arrive. When nothing more is expected, there is no
    // condition to wait for.
    void ruhig()
    {
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }

    // An unreadable log gives an empty text, so a search for a line finds nothing.
    static QString logText()
    {
        CrashLog::spuelen();
        QFile f(CrashLog::path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Members are built in this order and destroyed in reverse: the scheduler has to stand above
    // the profile, which is built from it.
    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    test::MakerServerLoopback maker;
    QByteArray live = R"({"spiele": []})";
    ProfileManager profile{scheduler.clock, scheduler};
    // Built in SetUp, and declared before the ticker so that it outlives it: the ticker holds a
    // plain pointer to it.
    std::unique_ptr<SportKalender> kalender;
    std::unique_ptr<SportTicker> tickerLebt;
    SportTicker &ticker() { return *tickerLebt; }
    QStringList gezeigt;
    // The display's answer to each text; false means it could not show it.
    bool marqueeDa = true;
};

TEST_F(SportTickerTest, ReportsFirstSightingsThenGoalsInListOrder)
{
    picks({"fussball", "handball"});
    spiele(Json::array({tickerSpiel("Hertha", "Union", 1, 0, "1H"), tickerSpiel("Kiel", "Flensburg", 0, 0, "NS"),
                        tickerSpiel("Bochum", "Mainz", 0, 0, "1H", "darts"),
                        tickerSpiel("Köln", "Essen", 0, 0, "", "handball", "HBL")}));
    ticker().starten();
    EXPECT_TRUE(ticker().aktiv());
    // No time is advanced here: starten() has to poll at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gezeigt.isEmpty(); }, 10'000));
    ruhig();
    EXPECT_EQ(gezeigt, QStringList({"Hertha - Union  1:0  1H  ·  Bundesliga"}))
        << "a match not started and one without a state are remembered silently; darts is not picked";
    EXPECT_TRUE(logText().contains("SPORTTICKER an: auswahl, fussball,handball"));

    // Half time alone says nothing; the match first seen not started reports its goal, not a first sighting.
    spiele(Json::array({tickerSpiel("Hertha", "Union", 1, 0, "HT"), tickerSpiel("Kiel", "Flensburg", 0, 1, "1H"),
                        tickerSpiel("Köln", "Essen", 1, 0, "1H", "handball", "HBL")}));
    // One text so far plus two goals makes three. Hertha stays at 1:0 and adds none.
    naechsteRunde(3);
    // A goal line has a prefix and leaves out the league, unlike a first sighting.
    EXPECT_EQ(gezeigt.mid(1), QStringList({"GOAL:  Kiel - Flensburg  0:1  1H", "GOAL:  Köln - Essen  1:0  1H"}));

    // A score that goes down counts; an unchanged one is skipped.
    spiele(Json::array({tickerSpiel("Hertha", "Union", 0, 0, "2H"), tickerSpiel("Kiel", "Flensburg", 0, 1, "1H")}));
    // Hertha goes from 1:0 to 0:0, the fourth text. Köln has left the list, which must not produce
    // a text.
    naechsteRunde(4);
    ruhig();
    EXPECT_EQ(gezeigt.mid(3), QStringList({"GOAL:  Hertha - Union  0:0  2H"}));

    // After new settings everything running counts as first seen again.
    ticker().neuEinstellen();
    // Four texts plus two running matches make six, again without advancing time, so
    // neuEinstellen() polls at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gezeigt.size() == 6; }, 10'000));
    EXPECT_EQ(gezeigt.mid(4),
              QStringList({"Hertha - Union  0:0  2H  ·  Bundesliga", "Kiel - Flensburg  0:1  1H  ·  Bundesliga"}));
}

TEST_F(SportTickerTest, WithoutGoalsOnlyFirstSightingsAreReported)
{
    picks({"fussball"}, {}, {}, false);
    // Hertha is remembered here as not started. Its later 1:0 is therefore no first sighting, and
    // with goals switched off it stays unreported.
    spiele(Json::array({tickerSpiel("Hertha", "Union", 0, 0, "NS"), tickerSpiel("Bayern", "Dortmund", 0, 0, "1H")}));
    ticker().starten();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gezeigt.size() == 1; }, 10'000));
    // Hertha starts with a goal, Bayern scores: silence; a new match, last in the list, shows the poll is over.
    spiele(Json::array({tickerSpiel("Hertha", "Union", 1, 0, "1H"), tickerSpiel("Bayern", "Dortmund", 1, 0, "1H"),
                        tickerSpiel("Schalke", "Bochum", 0, 0, "1H")}));
    naechsteRunde(2);
    EXPECT_EQ(gezeigt,
              QStringList({"Bayern - Dortmund  0:0  1H  ·  Bundesliga", "Schalke - Bochum  0:0  1H  ·  Bundesliga"}));
}

TEST_F(SportTickerTest, ATextTheMarqueeCannotShowIsLostAndEndsThePoll)
{
    picks({"fussball"});
    spiele(Json::array({tickerSpiel("Hertha", "Union", 0, 0, "1H"), tickerSpiel("Bayern", "Dortmund", 0, 0, "1H")}));
    marqueeDa = false;
    ticker().starten();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gezeigt.size() == 1; }, 10'000));
    ruhig();
    EXPECT_EQ(gezeigt.size(), 1) << "the poll ends at the first refusal";
    marqueeDa = true;
    // Two texts in all: Hertha, refused in the first poll, and now Bayern. Bayern must not have
    // been marked as seen when the first poll broke off, or it would never be reported.
    naechsteRunde(2);
    ruhig();
    EXPECT_EQ(gezeigt.last(), "Bayern - Dortmund  0:0  1H  ·  Bundesliga") << "the refused one is not offered again";
    EXPECT_EQ(gezeigt.size(), 2);
}

TEST_F(SportTickerTest, StaysOffWithoutAModeAndFollowsNothingInClubsModeWithoutAClub)
{
    // No sports picked and no mode: off, no timer, no line.
    const qsizetype vorher = logText().count("SPORTTICKER an:");
    ticker().starten();
    EXPECT_FALSE(ticker().aktiv());
    EXPECT_EQ(logText().count("SPORTTICKER an:"), vorher);

    picks({"fussball"}, {}, {}, true, QStringLiteral("verein"));
    spiele(Json::array({tickerSpiel("Hertha", "Union", 0, 0, "1H")}));
    // A second starten() after one that stayed off must read the settings again.
    ticker().starten();
    EXPECT_TRUE(ticker().aktiv());
    EXPECT_TRUE(logText().contains("SPORTTICKER an: verein, fussball"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return runden() == 1; }, 10'000));
    // The catalogue request shows just that the poll has begun. Waiting for the scores as well
    // gives it time to reach the point where a text would come.
    QCoro::waitFor(kalender->live());
    ruhig();
    EXPECT_TRUE(gezeigt.isEmpty());
}

TEST(SportTickerRegeln, TheModeComesFromItsNameOrFromThePicks)
{
    const struct
    {
        // No name and an empty QString are different inputs. With a sport picked and no club, the
        // empty one gives auswahl, as does "Alle", because names must match exactly. An explicit
        // "aus" beats the picks, and without a name a club alone, with no sport, leaves the ticker
        // off.
        std::optional<QString> name;
        QStringList sportarten;
        QStringList vereine;
        SportMeldung erwartet;
    } faelle[] = {
        {QStringLiteral("alle"), {}, {}, SportMeldung::alle},
        {QStringLiteral("aus"), {"fussball"}, {"Hertha"}, SportMeldung::aus},
        {std::nullopt, {}, {"Hertha"}, SportMeldung::aus},
        {std::nullopt, {"fussball"}, {"Hertha"}, SportMeldung::verein},
        {QStringLiteral("Alle"), {"fussball"}, {}, SportMeldung::auswahl},
        {QString(), {"fussball"}, {}, SportMeldung::auswahl},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(SportTicker::meldungAus(f.name, f.sportarten, f.vereine), f.erwartet)
            << f.name.value_or("none").toStdString();
}

TEST(SportTickerRegeln, TheChoiceDecidesWhichScoresAreFollowed)
{
    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    ProfileManager profile(scheduler.clock, scheduler);
    // passt() is given no profile, so the picks reach it through the installed one.
    ProfileManager::install(&profile);
    SportLigen nurBl;
    nurBl.insert(QStringLiteral("de"), {QStringLiteral("Bundesliga")});
    // The key is a country, the list its leagues; an empty list stands for the whole country.
    SportLigen ganzEngland = nurBl;
    ganzEngland.insert(QStringLiteral("en"), {});
    // With no sports picked, the sport does not narrow the choice: darts passes on its league
    // alone. In club mode the league plays no part, and "alle" needs no picks.
    const struct
    {
        QStringList sportarten;
        SportLigen ligen;
        QStringList vereine;
        std::optional<QString> modus;
        QString sport;
        QString liga;
        bool erwartet;
    } faelle[] = {
        {{"fussball"}, {}, {}, std::nullopt, "fussball", "Serie A", true},
        {{"fussball"}, {}, {}, std::nullopt, "handball", "HBL", false},
        {{"fussball"}, nurBl, {}, std::nullopt, "fussball", "Serie A", false},
        {{"fussball"}, nurBl, {}, std::nullopt, "fussball", "Bundesliga", true},
        // A whole country lets every league of the picked sports through: scores name no country.
        {{"fussball"}, ganzEngland, {}, std::nullopt, "fussball", "Serie A", true},
        {{}, nurBl, {}, QStringLiteral("auswahl"), "darts", "Bundesliga", true},
        {{"fussball"}, {}, {"Hertha"}, QStringLiteral("verein"), "fussball", "Serie A", true},
        {{"fussball"}, {}, {"Hertha BSC"}, QStringLiteral("verein"), "fussball", "Serie A", false},
        {{}, {}, {}, QStringLiteral("alle"), "eishockey", "", true},
        {{"fussball"}, {}, {}, QStringLiteral("aus"), "fussball", "Serie A", false},
    };
    for (const auto &f : faelle) {
        // Each row replaces all picks, and the save is complete before passt() is asked.
        QCoro::waitFor(profile.saveSportAuswahl(f.sportarten, f.ligen, f.vereine, true, f.modus));
        // The teams stay the same for all rows, so the club "Hertha" matches while the longer
        // "Hertha BSC" does not.
        EXPECT_EQ(SportTicker::passt(f.sport, f.liga, QStringLiteral("Hertha"), QStringLiteral("Union")), f.erwartet)
            << f.sport.toStdString() << " " << f.liga.toStdString() << " " << sportLigenText(f.ligen).toStdString();
    }
    // The installed pointer must go before the local profile leaves scope.
    ProfileManager::install(nullptr);
}

} // namespace
