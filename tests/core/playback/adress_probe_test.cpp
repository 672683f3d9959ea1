/*
 * Tests how the answer of an Xtream server becomes a verdict on its address: true for reachable,
 * false for unreachable, no value for undecided. adressUrteil() is checked alone on prepared
 * results, and frageAdresse() with real requests to local listeners. Its deadline runs on a fake
 * scheduler, so the timeout needs no real waiting.
 */
#include "core/playback/adress_probe.h"
#include "support/fake_scheduler.h"
#include "support/http_test_server.h"
#include "support/stalled_listener.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

XtreamConfig zugang(const QString &base, SourceKind kind = SourceKind::xtream)
{
    XtreamConfig c;
    c.baseUrl = base;
    c.username = u"u"_s;
    c.password = u"p"_s;
    c.kind = kind;
    return c;
}

TEST(AdressUrteil, UnreachableIsFalseCancelledUndecidedAndAnyOtherAnswerTrue)
{
    // Builds a result that failed with the given kind of HTTP error; without a kind the error
    // stays unset, which stands for success.
    const auto mit = [](std::optional<HttpFehlerArt> art) {
        ProviderResult<XtreamAccount> r;
        if (art)
            r.error = ProviderError{u"x"_s, HttpFehler{*art, u"x"_s}};
        return r;
    };
    // Only a failed connection and the two timeouts speak against the address. An error without an
    // HttpFehler, such as unreadable JSON, still means that somebody answered.
    const std::pair<ProviderResult<XtreamAccount>, std::optional<bool>> faelle[] = {
        {mit(std::nullopt), true},
        {mit(HttpFehlerArt::verbindung), false},
        {mit(HttpFehlerArt::verbindungsTimeout), false},
        {mit(HttpFehlerArt::empfangsTimeout), false},
        {mit(HttpFehlerArt::abgebrochen), std::nullopt},
        {mit(HttpFehlerArt::status), true},
        {mit(HttpFehlerArt::sonstiges), true},
        {ProviderResult<XtreamAccount>::failed(ProviderError{u"kein JSON"_s}), true},
    };
    int i = 0;
    for (const auto &[antwort, urteil] : faelle)
        EXPECT_EQ(adressUrteil(antwort), urteil) << i++;
}

TEST(FrageAdresse, AServerThatAnswersEvenWithAnErrorIsReachable)
{
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    test::FakeScheduler scheduler;
    for (const int status : {200, 500}) {
        // Replaces the reply for the same path on each pass; the body stays the same, so only the
        // status differs.
        server.on("/player_api.php",
                  test::HttpTestServer::Reply{status, R"({"user_info":{"status":"Active"}})", {}, 0, false});
        EXPECT_EQ(QCoro::waitFor(frageAdresse(zugang(server.baseUrl()), scheduler)), true) << status;
    }
}

TEST(FrageAdresse, NoAnswerWithinSixSecondsIsUnreachable)
{
    test::StalledListener still;
    ASSERT_TRUE(still.isReady());
    test::FakeScheduler scheduler;
    QCoro::Task<std::optional<bool>> frage = frageAdresse(zugang(still.baseUrl()), scheduler);
    // Stops 1 ms before the deadline and lets pending events run, so a deadline that fires too
    // early is noticed. The next millisecond then has to settle the question.
    scheduler.advanceMs(kAdressFristMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frage.isReady());
    scheduler.advanceMs(1);
    EXPECT_EQ(QCoro::waitFor(std::move(frage)), false);
}

TEST(FrageAdresse, OnlyAnXtreamAccessCanBeAsked)
{
    test::FakeScheduler scheduler;
    // A refused connection would give false, so the missing value tells "not asked" apart from
    // "not reachable".
    for (const SourceKind kind : {SourceKind::m3u, SourceKind::stalker, SourceKind::ard})
        EXPECT_EQ(QCoro::waitFor(frageAdresse(zugang(u"http://127.0.0.1:9"_s, kind), scheduler)), std::nullopt)
            << int(kind);
}

} // namespace
