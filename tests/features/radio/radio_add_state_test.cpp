/*
 * Drives RadioAddState against a local HTTP server that stands in for the station directory, with
 * a scheduler the test advances by hand. A test sets the server's antwort, makes a change to the
 * state, moves the clock and then waits for stand() to leave loading. The replies name their only
 * station after the searched value, so the station ids show which request filled the list, and the
 * recorded requests show what was really asked.
 */
#include "features/radio/radio_add_state.h"
#include "radio_test_verzeichnis.h"
#include "support/fake_scheduler.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tolvek;
using test::HttpTestServer;

namespace {

QStringList idsOf(const QList<RadioStation> &stations)
{
    QStringList ids;
    for (const RadioStation &s : stations)
        ids << s.stationuuid;
    return ids;
}

// What the directory was asked: the path with the search's key and value, without the fixed tail.
QStringList anfragen(const HttpTestServer &server)
{
    QStringList out;
    for (const HttpTestServer::Request &request : server.requests())
        out << QString::fromUtf8(request.target.left(request.target.indexOf("&hidebroken")));
    return out;
}

} // namespace

TEST(RadioAddState, SearchesByNameFromTwoCharactersSixHundredMillisecondsAfterTheLastKey)
{
    test::TestVerzeichnis verzeichnis;
    verzeichnis.antwort = [](const HttpTestServer::Request &request) {
        const QUrlQuery query(request.url());
        QString wert = query.hasQueryItem(QStringLiteral("name")) ? query.queryItemValue(QStringLiteral("name"))
                                                                  : query.queryItemValue(QStringLiteral("countrycode"));
        // The value searched for becomes the station's id. QUrlQuery leaves a plus sign undecoded,
        // so Rock+Antenne is turned into Rock-Antenne here.
        return HttpTestServer::Reply{200, test::TestVerzeichnis::stations(QStringList{wert.replace(u'+', u'-')})};
    };
    test::FakeScheduler scheduler;
    RadioAddState state(scheduler);
    QCoro::waitFor(state.laden());
    EXPECT_EQ(idsOf(state.stations()), QStringList{QStringLiteral("DE")});
    EXPECT_EQ(state.zielGruppe(), QStringLiteral("Deutschland"));

    // One letter keeps the category's stations and group.
    state.textGeaendert(QStringLiteral("R"));
    scheduler.advanceMs(RadioAddState::kWarteMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.stand() == RadioAddState::Stand::fertig; }, 10000));
    EXPECT_EQ(state.zielGruppe(), QStringLiteral("Deutschland"));
    EXPECT_EQ(anfragen(verzeichnis.m_server).size(), 1) << "the answer for the country is kept";

    // The second text has to restart the wait. Without that "Ro" would come due after kWarteMs,
    // which lies inside the 300 + kWarteMs - 1 ms advanced before the next check.
    state.textGeaendert(QStringLiteral("Ro"));
    scheduler.advanceMs(300);
    state.textGeaendert(QStringLiteral(" Rock Antenne "));
    scheduler.advanceMs(RadioAddState::kWarteMs - 1);
    // One millisecond early the state still holds the earlier text: typed text is taken over only
    // when the wait ends.
    EXPECT_EQ(state.suchtext(), QStringLiteral("R"));
    scheduler.advanceMs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.stand() == RadioAddState::Stand::fertig; }, 10000));
    // The blanks around the typed text are gone from the group and from the request, while the
    // inner one is sent as a plus sign.
    EXPECT_EQ(state.zielGruppe(), QStringLiteral("Suche: Rock Antenne"));
    EXPECT_EQ(anfragen(verzeichnis.m_server), (QStringList{QStringLiteral("/json/stations/search?countrycode=DE"),
                                                           QStringLiteral("/json/stations/search?name=Rock+Antenne")}))
        << "the text typed 300 ms before the last key is never searched";

    state.waehleKategorie(QStringLiteral("hiphop"));
    // Choosing a category clears the search and switches the target group at once, with no advance
    // of the clock.
    EXPECT_TRUE(state.suchtext().isEmpty());
    EXPECT_EQ(state.zielGruppe(), QStringLiteral("Hip-Hop"));
}

TEST(RadioAddState, AnOlderAnswerIsDroppedAndAFailureIsNoEmptyList)
{
    test::TestVerzeichnis verzeichnis;
    test::FakeScheduler scheduler;
    // Server and state share one scheduler, so the late reply's 5000 ms pass by advanceMs and not
    // in real time.
    verzeichnis.m_server.setScheduler(scheduler);
    verzeichnis.antwort = [](const HttpTestServer::Request &request) {
        const QString land = QUrlQuery(request.url()).queryItemValue(QStringLiteral("countrycode"));
        HttpTestServer::Reply reply{200, test::TestVerzeichnis::stations(QStringList{land})};
        // The first country answers late.
        if (request.target.contains("countrycode=DE"))
            reply.delayMs = 5000;
        return reply;
    };
    RadioAddState state(scheduler);
    QCoro::Task<> ersteLadung = state.laden();
    // The request for DE must have arrived before the category changes, or there would be no older
    // answer to drop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return verzeichnis.m_server.requests().size() == 1; }, 10000));
    state.waehleKategorie(QStringLiteral("at"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.stand() == RadioAddState::Stand::fertig; }, 10000));
    scheduler.advanceMs(5000);
    // Waiting for the first load to end makes sure its late answer had its chance to overwrite AT
    // before the list is read.
    QCoro::waitFor(std::move(ersteLadung));
    EXPECT_EQ(idsOf(state.stations()), QStringList{QStringLiteral("AT")});

    verzeichnis.antwort = [](const HttpTestServer::Request &) { return HttpTestServer::Reply{503}; };
    state.waehleKategorie(QStringLiteral("ch"));
    // Waits for any end of the load, so that a wrong one shows up in the next line instead of as a
    // timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.stand() != RadioAddState::Stand::laedt; }, 10000));
    EXPECT_EQ(state.stand(), RadioAddState::Stand::fehler);
    EXPECT_FALSE(state.fehler().isEmpty());
}
