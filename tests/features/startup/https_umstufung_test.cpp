#include "features/startup/https_umstufung.h"

#include "support/http_test_server.h"
#include "support/screen_harness.h"
#include "support/test_certificates.h"
#include "support/tls_test_front.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// A plain server with a TLS front whose root the probe trusts; the plain addresses point at the front's port, as
// a provider serves both schemes on one port.
class HttpsUmstufungTest : public ::testing::Test
{
public:
    HttpsUmstufungTest()
    {
        EXPECT_TRUE(server.start());
        EXPECT_TRUE(front.start(server.port()));
        setHttpsProbeZusatzWurzeln({certs.ca});
    }
    ~HttpsUmstufungTest() override { setHttpsProbeZusatzWurzeln({}); }

    QString plain(const char *rest = "") const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(front.port()) + QString::fromUtf8(rest);
    }
    QString umgestuft() const { return front.baseUrl(); }
    static QString probe(const QString &address) { return QCoro::waitFor(httpsWennMoeglich(address)); }

    ScreenHarness h; // the log and a throw-away application root
    TestCertificates certs = TestCertificates::make();
    HttpTestServer server;
    TlsTestFront front{certs.server, certs.serverKey};
};

} // namespace

// Any answer below 500 counts, a 404 of the web server too; the slash goes, the port stays, one GET without query.
TEST_F(HttpsUmstufungTest, AnAnswerBelow500MovesToHttps)
{
    for (const int status : {200, 401, 404, 499}) {
        server.clearRequests();
        server.fallback([status](const HttpTestServer::Request &) {
            return HttpTestServer::Reply{status, "{}", {}, 0, false};
        });
        EXPECT_EQ(probe(QStringLiteral("  ") + plain("//") + QStringLiteral(" ")), umgestuft()) << status;
        ASSERT_EQ(server.requests().size(), 1) << status;
        EXPECT_EQ(server.requests()[0].method, "GET");
        EXPECT_EQ(server.requests()[0].target, "/player_api.php");
    }
    EXPECT_TRUE(h.logLines().contains(
        QStringLiteral("https-Umstufung beim Einrichten: auf die verschluesselte Adresse gewechselt")));
}

// A server failure or no answer keeps the plain address, silently.
TEST_F(HttpsUmstufungTest, AServerFailureOrNoAnswerKeepsThePlainAddress)
{
    server.fallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{500, "{}", {}, 0, false}; });
    EXPECT_EQ(probe(plain("/")), plain());
    server.fallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{503, {}, {}, 0, true}; });
    EXPECT_EQ(probe(plain()), plain()) << "a hang-up without answer";
    const QString geschlossen = QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::closedPort());
    EXPECT_EQ(probe(geschlossen), geschlossen.chopped(1));
    // A root the probe does not trust is a failure like any other.
    setHttpsProbeZusatzWurzeln({});
    server.fallback([](const HttpTestServer::Request &) { return HttpTestServer::Reply{200, "{}", {}, 0, false}; });
    server.clearRequests();
    EXPECT_EQ(probe(plain()), plain());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(h.logLines().isEmpty());
}

// Without a scheme, on https already, or with the scheme in capitals: no request, only the trimming.
TEST_F(HttpsUmstufungTest, OtherAddressesAreOnlyCleaned)
{
    EXPECT_EQ(probe(QStringLiteral(" server.example:8080/ ")), QStringLiteral("server.example:8080"));
    EXPECT_EQ(probe(QStringLiteral("https://server.example//")), QStringLiteral("https://server.example"));
    EXPECT_EQ(probe(QStringLiteral("HTTP://127.0.0.1:%1").arg(front.port())),
              QStringLiteral("HTTP://127.0.0.1:%1").arg(front.port()));
    EXPECT_TRUE(server.requests().isEmpty());
}
