/*
 * Checks the HTTP client that tolvekDio builds: which certificates it accepts, which headers and
 * time-outs it uses and which redirects it follows. Requests pass through a TLS front to a plain
 * loopback server, whose request list shows what got past the handshake. The accepted roots are
 * state shared by the clients; tests replace them with setTolvekDioWurzeln and TearDown resets
 * them.
 */
#include "core/config/build_values.h"
#include "core/config/tolvek_dio.h"
#include "support/http_test_server.h"
#include "support/test_certificates.h"
#include "support/tls_test_front.h"

#include <QSslConfiguration>
#include <gtest/gtest.h>

using namespace tolvek;
using test::HttpTestServer;

namespace {

using namespace std::chrono_literals;

// A maker's server on loopback: plain HTTP behind a TLS front whose certificate comes from a fresh test root.
class TolvekDioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server starts first because the front needs its port to forward to.
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(front.start(server.port()));
        server.on("/version.json", HttpTestServer::Reply{200, "{}", {}, 0, false});
    }
    void TearDown() override { setTolvekDioWurzeln(std::nullopt); }

    HttpAntwort get(HttpClient &client, const QString &path, QList<HttpHeader> headers = {})
    {
        HttpRequest request;
        request.path = front.baseUrl() + path;
        request.headers = std::move(headers);
        return QCoro::waitFor(client.senden(request));
    }

    // Must stay above the front: members are built in declaration order, and the front takes its
    // certificate and key from here.
    test::TestCertificates certs = test::TestCertificates::make();
    HttpTestServer server;
    test::TlsTestFront front{certs.server, certs.serverKey};
};

TEST_F(TolvekDioTest, TrustsOnlyItsOwnRootsEvenWhenTheProcessTrustsAnother)
{
    // The process-wide trust store (what every other client uses) accepts the test root ...
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(certs.ca);
    QSslConfiguration::setDefaultConfiguration(trusting);
    HttpClient plain({});
    EXPECT_TRUE(get(plain, QStringLiteral("/version.json")).ok());

    // ... but the maker's client knows only its two roots, so the handshake fails before any request.
    HttpClient pinned = tolvekDio(8s, 8s);
    const HttpAntwort refused = get(pinned, QStringLiteral("/version.json"));
    // Put back before the first ASSERT, which would leave the test at once and let later tests run
    // with the changed default.
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.fehler->art, HttpFehlerArt::sonstiges) << qPrintable(refused.fehler->message);
    EXPECT_EQ(server.requests().size(), 1) << "only the plain client's request arrived";

    // The pinned client was built before this call, so the roots have to be looked up when a
    // request is sent, not when the client is made.
    setTolvekDioWurzeln(QList<QSslCertificate>{certs.ca});
    EXPECT_TRUE(get(pinned, QStringLiteral("/version.json")).ok()) << "accepted once the root is its own";
}

TEST_F(TolvekDioTest, RejectsACertificateForAnotherHostUnderATrustedRoot)
{
    const test::TestCertificates other = test::TestCertificates::make({QStringLiteral("updates.example")});
    test::TlsTestFront wrongName(other.server, other.serverKey);
    ASSERT_TRUE(wrongName.start(server.port()));
    // Both roots are accepted here, so the host name is the one thing left to refuse: the
    // certificate is for updates.example, the URL names the front's own address.
    setTolvekDioWurzeln(QList<QSslCertificate>{certs.ca, other.ca});
    HttpClient client = tolvekDio(8s, 8s);

    HttpRequest request;
    request.path = wrongName.baseUrl() + QStringLiteral("/version.json");
    EXPECT_FALSE(QCoro::waitFor(client.senden(request)).ok());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TolvekDioTest, EveryClientSendsTheTokenAndJsonTypeWithItsOwnTimeOuts)
{
    setTolvekDioWurzeln(QList<QSslCertificate>{certs.ca});
    // The reply is held back for 400 ms, longer than the 100 ms of the impatient client and well
    // within the 5 s of the patient one.
    server.on("/slow", HttpTestServer::Reply{200, "{}", {}, 400, false});
    HttpClient impatient = tolvekDio(8s, 100ms);
    HttpClient patient = tolvekDio(8s, 5s);

    EXPECT_EQ(get(impatient, QStringLiteral("/slow")).fehler->art, HttpFehlerArt::empfangsTimeout);
    EXPECT_TRUE(get(patient, QStringLiteral("/slow"), {{"X-Extra", "1"}}).ok());
    // The request that timed out counts too: it had reached the server, and just its answer came
    // too late.
    ASSERT_EQ(server.requests().size(), 2);
    for (const HttpTestServer::Request &r : server.requests()) {
        EXPECT_EQ(r.headers.value("x-app-token"), TOLVEK_APP_TOKEN);
        EXPECT_EQ(r.headers.value("content-type"), "application/json");
    }
    EXPECT_EQ(server.requests().last().headers.value("x-extra"), "1") << "the caller's header comes on top";
}

TEST_F(TolvekDioTest, FollowsRedirectsOnlyWithinTheSameOrigin)
{
    setTolvekDioWurzeln(QList<QSslCertificate>{certs.ca});
    HttpTestServer foreign;
    ASSERT_TRUE(foreign.start());
    // Uses the same certificate as the first front, so TLS would succeed and the port alone makes
    // this another origin.
    test::TlsTestFront foreignFront(certs.server, certs.serverKey);
    ASSERT_TRUE(foreignFront.start(foreign.port()));
    // Answers whatever path is asked for with 200, so a redirect that was followed would show up
    // both as a success and as a recorded request.
    foreign.fallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{200, "fremd", {}, 0, false}; });
    server.on("/hier", HttpTestServer::Reply{302, {}, {{"Location", "/ziel"}}, 0, false});
    server.on("/ziel", HttpTestServer::Reply{200, "angekommen", {}, 0, false});
    server.on("/weg", HttpTestServer::Reply{302, {}, {{"Location", foreignFront.baseUrl().toUtf8() + "/x"}}, 0, false});
    HttpClient client = tolvekDio(8s, 8s);

    const HttpAntwort same = get(client, QStringLiteral("/hier"));
    ASSERT_TRUE(same.ok());
    EXPECT_EQ(same.body, "angekommen");
    // The last request is the one for /ziel, so the token has to go along when a redirect stays
    // within the origin.
    EXPECT_EQ(server.requests().last().headers.value("x-app-token"), TOLVEK_APP_TOKEN);

    EXPECT_FALSE(get(client, QStringLiteral("/weg")).ok());
    EXPECT_TRUE(foreign.requests().isEmpty()) << "the token never reaches another origin";
}

} // namespace
