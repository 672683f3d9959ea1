/*
 * Checks how the help client turns server replies into lists, topics or errors, and when it
 * answers from memory instead of asking. Requests go from the client through a TLS front to a
 * plain HTTP server, whose recorded requests show how often and for what it was asked. antworte()
 * sets the reply before a call, and it stays in force until the next antworte(). Kept answers and
 * the chosen language are shared by the whole process, so the fixture resets both around a test,
 * and time moves just through the fake clock.
 */
#include "core/config/locale_controller.h"
#include "core/support/hilfe_client.h"
#include "support/fake_clock.h"
#include "support/http_test_server.h"
#include "support/test_certificates.h"
#include "support/tls_test_front.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The help server on loopback behind a TLS front whose root only this client trusts, on a clock of the test.
class HilfeClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept answers outlive a client, so one left by another test could be served here without
        // a request.
        HilfeClient::cacheLeeren();
        // The language becomes part of the request and of the key for kept answers, so it is fixed
        // and not taken from the machine.
        LocaleController::instance().setChoice(u"de"_s);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(front.start(server.port()));
        // The client is built here and not as a plain member, because the front's address is taken
        // after the front has started.
        client.emplace(HilfeClient::Optionen{front.baseUrl(), QList<QSslCertificate>{certs.ca}, &uhr});
    }
    void TearDown() override
    {
        HilfeClient::cacheLeeren();
        LocaleController::instance().setChoice({});
    }
    HilfeClient::Themen themen() { return QCoro::waitFor(client->themenLaden()); }
    HilfeClient::Inhalt thema(const QString &id) { return QCoro::waitFor(client->themaLaden(id)); }
    void antworte(const QByteArray &body, int status = 200)
    {
        // List and topics share this path and differ in the query alone, so one reply serves both.
        server.on("/hilfe/api.php", HttpTestServer::Reply{status, body, {}, 0, false});
    }

    // The certificates are built before the front that uses them, and the clock before the client,
    // which keeps a pointer to it and is therefore destroyed first.
    TestCertificates certs = TestCertificates::make();
    HttpTestServer server;
    TlsTestFront front{certs.server, certs.serverKey};
    FakeClock uhr;
    std::optional<HilfeClient> client;
};

// The list is asked once within the hour, the full hour included, and again after it; only successes are kept.
TEST_F(HilfeClientTest, TheListIsServedFromTheCacheForAnHourAndFailuresAreNotKept)
{
    antworte(R"({"ok":true,"themen":[{"id":"start","titel":"Erste Schritte","unter":"Einrichten","symbol":"🚀"},)"
             R"(3,{"id":7}]})");
    HilfeClient::Themen erste = themen();
    ASSERT_TRUE(erste.ok()) << erste.fehler->text.toStdString();
    // Of the three entries the bare 3 is dropped, while the object with nothing but a numeric id
    // stays, with an empty title.
    ASSERT_EQ(erste.wert.size(), 2) << "entries that are no objects are skipped";
    EXPECT_EQ(erste.wert[0].titel, "Erste Schritte");
    EXPECT_EQ(erste.wert[0].symbol, "🚀");
    EXPECT_EQ(erste.wert[1].id, "7") << "a number becomes its text";
    EXPECT_EQ(erste.wert[1].titel, "");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/hilfe/api.php?lang=de");
    EXPECT_FALSE(server.requests()[0].headers.contains("x-app-token"));

    uhr.advanceMs(3'600'000);
    EXPECT_TRUE(themen().ok());
    EXPECT_EQ(server.requests().size(), 1) << "the full hour is still served from memory";
    // At an age of 3,600,000 ms the list was still served; one millisecond more makes it too old.
    // The failing reply then shows that the old list does not stand in for the failed request.
    uhr.advanceMs(1);
    antworte("kaputt", 500);
    EXPECT_FALSE(themen().ok());
    EXPECT_EQ(server.requests().size(), 2) << "older than an hour: asked again";
    EXPECT_FALSE(themen().ok());
    EXPECT_EQ(server.requests().size(), 3) << "a failure is not kept";
}

// The kept answers are bounded: one topic more than the bound pushes out the oldest, the newest stays.
TEST_F(HilfeClientTest, TheKeptAnswersAreBoundedAndTheOldestGoesFirst)
{
    antworte(R"({"ok":true,"abschnitte":[{"titel":"T","absaetze":[]}]})");
    // The bound is included, so one topic more than fits is asked for.
    for (int i = 0; i <= HilfeClient::kMaxGemerkt; ++i) {
        ASSERT_TRUE(thema(u"t%1"_s.arg(i)).ok());
        // Gives the answers different ages, so which one is the oldest is not left to chance.
        uhr.advanceMs(1);
    }
    const qsizetype gefragt = server.requests().size();
    EXPECT_TRUE(thema(u"t%1"_s.arg(HilfeClient::kMaxGemerkt)).ok());
    EXPECT_EQ(server.requests().size(), gefragt) << "the newest is served from memory";
    EXPECT_TRUE(thema(u"t0"_s).ok());
    EXPECT_EQ(server.requests().size(), gefragt + 1) << "the oldest made room";
}

// What the server sends and what the client makes of it.
TEST_F(HilfeClientTest, AnswersThatAreNoSuccessFailWithTheirReason)
{
    // "server" is true where the reply was readable JSON with status 200 but no success, and false
    // where it could not be used at all. The nested cases carry 400,000 brackets, far less than
    // the 2 MiB of the "too large" case, so it is their depth that fails.
    const struct
    {
        const char *fall;
        QByteArray body;
        int status;
        bool server;
        const char *text; // empty: any text
    } faelle[] = {
        {"the server's message", R"({"ok":false,"error":"Kaputt"})", 200, true, "Kaputt"},
        {"no message", R"({"ok":false})", 200, true, "Unbekannter Fehler"},
        {"ok not true", R"({"ok":"ja","themen":[]})", 200, true, "Unbekannter Fehler"},
        {"an array", R"([1,2])", 200, true, "Unerwartete Antwort"},
        {"no JSON", "<html>", 200, false, ""},
        {"cut off", R"({"ok":true,"themen":[)", 200, false, ""},
        {"an error status", R"({"ok":true})", 503, false, ""},
        {"too large", QByteArray(R"({"ok":true,"x":")") + QByteArray(2 * 1024 * 1024, 'a') + R"("})", 200, false, ""},
        // Nested far deeper than any guide, within the body cap: reading it must not overflow the stack.
        {"nested error", R"({"ok":false,"error":)" + QByteArray(200'000, '[') + QByteArray(200'000, ']') + "}", 200,
         false, ""},
        {"nested success", R"({"ok":true,"themen":[],"x":)" + QByteArray(200'000, '[') + QByteArray(200'000, ']') + "}",
         200, false, ""},
    };
    for (const auto &f : faelle) {
        antworte(f.body, f.status);
        const HilfeClient::Themen t = themen();
        ASSERT_FALSE(t.ok()) << f.fall;
        EXPECT_EQ(t.fehler->server, f.server) << f.fall;
        EXPECT_FALSE(t.fehler->text.isEmpty()) << f.fall;
        if (*f.text) {
            EXPECT_EQ(t.fehler->text, QString::fromLatin1(f.text)) << f.fall;
        }
        EXPECT_TRUE(t.wert.isEmpty()) << f.fall;
    }
    // One request per case: had a failure been kept, the next case would have been answered from
    // memory without one.
    EXPECT_EQ(server.requests().size(), std::size(faelle)) << "nothing was kept";

    antworte(R"({"ok":true})");
    const HilfeClient::Themen leer = themen();
    ASSERT_TRUE(leer.ok()) << "an answer without topics is an empty list";
    EXPECT_TRUE(leer.wert.isEmpty());
    EXPECT_TRUE(themen().ok());
    EXPECT_EQ(server.requests().size(), std::size(faelle) + 1) << "and it is kept like any other";
}

// A topic: its id and the language encoded as query components, the sections and paragraphs as sent.
TEST_F(HilfeClientTest, ATopicIsReadIntoSectionsAndParagraphs)
{
    // The reply mixes valid parts with strays: a number among the list points, a pair without
    // "was", a bare text among the pairs and a number among the sections.
    antworte(R"({"ok":true,"abschnitte":[{"titel":"Fernbedienung","absaetze":[)"
             R"({"art":"liste","punkte":["OK",3]},{"art":"paare","paare":[{"was":"Menü","text":"Einstellungen"},)"
             R"({"text":"ohne"},"x"]},{"art":"bild","url":"/bilder/a.png","url_handy":"/handy/a.png","unter":"Bild"},)"
             R"({"art":"neu","text":"<img src=x>"}]},{"titel":"Leer"},5]})");
    const HilfeClient::Inhalt inhalt = thema(u"a&b=c d"_s);
    ASSERT_TRUE(inhalt.ok()) << inhalt.fehler->text.toStdString();
    // Unencoded, the & would end the id after "a" and start a further parameter, so the server
    // would be asked for another topic.
    EXPECT_EQ(server.requests()[0].target, "/hilfe/api.php?t=a%26b%3Dc%20d&lang=de");
    ASSERT_EQ(inhalt.wert.size(), 2);
    const QList<HilfeClient::Absatz> &p = inhalt.wert[0].absaetze;
    ASSERT_EQ(p.size(), 4);
    // The number 3 becomes the text "3". Among the pairs below, the one without "was" keeps its
    // place with an empty first half, while the bare "x" is dropped.
    EXPECT_EQ(p[0].punkte, (QStringList{"OK", "3"}));
    ASSERT_EQ(p[1].paare.size(), 2);
    EXPECT_EQ(p[1].paare[0], (std::pair<QString, QString>{"Menü", "Einstellungen"}));
    EXPECT_EQ(p[1].paare[1], (std::pair<QString, QString>{"", "ohne"}));
    EXPECT_EQ(p[2].url, "/bilder/a.png");
    EXPECT_EQ(p[2].urlHandy, "/handy/a.png");
    EXPECT_EQ(p[2].unter, "Bild");
    // A kind of paragraph the other entries do not use is still handed on with its name, and its
    // text arrives as sent, markup included.
    EXPECT_EQ(p[3].art, "neu");
    EXPECT_EQ(p[3].text, "<img src=x>");
    EXPECT_EQ(inhalt.wert[1].titel, "Leer");
    EXPECT_TRUE(inhalt.wert[1].absaetze.isEmpty());

    // Kept under the unencoded id and the language; another language asks again.
    EXPECT_TRUE(thema(u"a&b=c d"_s).ok());
    EXPECT_EQ(server.requests().size(), 1);
    // The same id in another language must not be served from the German answer, so a second
    // request is expected.
    LocaleController::instance().setChoice(u"fr"_s);
    EXPECT_TRUE(thema(u"a&b=c d"_s).ok());
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests()[1].target.endsWith("&lang=fr"));
}

// Without the test's root the server is not trusted: the client uses the system's checks, and nothing is cached.
TEST_F(HilfeClientTest, AServerOutsideTheTrustedRootsIsAFailure)
{
    // The reply would be a success, so a failure below can come just from the connection.
    antworte(R"({"ok":true,"themen":[]})");
    HilfeClient fremd(HilfeClient::Optionen{front.baseUrl(), std::nullopt, &uhr});
    const HilfeClient::Themen t = QCoro::waitFor(fremd.themenLaden());
    ASSERT_FALSE(t.ok());
    // The failure does not count as an answer of the server: the handshake breaks off before a
    // request is sent, so the HTTP server behind the front records none.
    EXPECT_FALSE(t.fehler->server);
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
