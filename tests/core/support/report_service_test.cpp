/*
 * Sends problem reports through ReportService to a fake server, then checks the JSON that arrived
 * and the text handed back to the caller. A send first asks /report.php for the server's public
 * keys and then posts the report to the same path, sealed for the keys it got, or in plain if none
 * was usable. The attached log comes from CrashLog, where SetUp leaves a line that the tests look
 * for. Except for one test, no access is configured.
 */
#include "core/support/report_service.h"

#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/diagnostics/crash_log.h"
#include "core/support/chat_crypto.h"
#include "core/support/support_service.h"
#include "core/utils/device_label.h"
#include "support/fake_clock.h"
#include "support/fake_maker_server.h"
#include "support/fake_secret_store.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QTcpServer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using Json = nlohmann::ordered_json;

namespace {

const QString kZugangsHost = QStringLiteral("http://tv.example:8080");

class ReportServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makerStarted);
        ChatCrypto::instance().setStore(std::make_shared<test::FakeSecretStore>());
        QCoro::waitFor(settings.load());
        CrashLog::note(QStringLiteral("PLAYER Stream lief an"));
        // Flushes the note before any report is sent, because the tests expect to find this line
        // in the attached log.
        CrashLog::spuelen();
    }

    // Returns nothing on success and otherwise the text to show to the user, so comparing with
    // std::nullopt means "sent".
    std::optional<QString> send(const QString &text = QStringLiteral("Bild friert ein"), bool withLog = true)
    {
        return QCoro::waitFor(service.send(QStringLiteral("crash"), text, withLog));
    }
    /// The last report the server received.
    QByteArray report() const
    {
        // The request for the keys goes to the same path before the report, so only the last POST
        // is the report itself.
        const auto reports = maker.requestsTo("/report.php", "POST");
        return reports.isEmpty() ? QByteArray() : reports.last().body;
    }
    Json reportJson() const { return Json::parse(report().toStdString()); }
    // Gives the field names in the order they were sent. This works because Json is ordered_json;
    // the default nlohmann::json sorts its keys and would hide a changed order.
    static QStringList keysOf(const Json &object)
    {
        QStringList out;
        for (auto it = object.begin(); it != object.end(); ++it)
            out << QString::fromStdString(it.key());
        return out;
    }

    test::TempAppRoot root;
    test::LogNotes notes;
    test::FakeClock clock;
    test::FakeMakerServer maker;
    const bool makerStarted = maker.start();
    AppSettings settings{&clock};
    ReportService service{maker.baseUrl(), settings};
};

// Without report keys nothing can be sealed: the report still goes out, in plain, and the log says so.
TEST_F(ReportServiceTest, WithoutKeysTextAndLogGoInPlainInTheFixedFieldOrder)
{
    // An empty list, no JSON, entries of the wrong type, and a string that is no key. In all four
    // cases the report must still go out.
    const struct
    {
        const char *fall;
        QByteArray keysAnswer;
    } faelle[] = {
        {"empty list", R"({"pubs":[]})"},
        {"not JSON", "<html>Wartung</html>"},
        {"no texts", R"({"pubs":[7,null]})"},
        {"not a key", R"({"pubs":["abc"]})"},
    };
    for (const auto &f : faelle) {
        maker.berichtKeysAnswer = f.keysAnswer;
        EXPECT_EQ(send(), std::nullopt) << f.fall;
        const Json sent = reportJson();
        EXPECT_EQ(keysOf(sent), (QStringList{"key", "area", "body", "appVersion", "platform", "device", "log"}))
            << f.fall;
        EXPECT_EQ(sent["key"], "") << "no access configured";
        EXPECT_EQ(sent["area"], "crash");
        EXPECT_EQ(sent["body"], "Bild friert ein");
        EXPECT_EQ(sent["appVersion"], "1.19.319 (391)");
        EXPECT_EQ(sent["platform"], "linux");
        EXPECT_EQ(QString::fromStdString(sent["device"]), deviceLabel());
        EXPECT_TRUE(QString::fromStdString(sent["log"]).contains(QStringLiteral("PLAYER Stream lief an"))) << f.fall;
    }
    // One line for each of the four cases, so the note is written on each send and not just the
    // first time.
    EXPECT_EQ(notes.lines().count(QStringLiteral("BERICHT unversiegelt (keine Schluessel vom Server)")), 4);

    const auto keyRequest = maker.requestsTo("/report.php", "POST").first();
    EXPECT_EQ(QUrlQuery(keyRequest.url()).queryItemValue(QStringLiteral("do")), QStringLiteral("keys"));
    // Compared as a whole object: the request for the keys carries the device label and nothing
    // else.
    EXPECT_EQ(Json::parse(keyRequest.body.toStdString()), Json({{"device", deviceLabel().toStdString()}}));

    maker.berichtKeysAnswer.clear();
    send(QStringLiteral("ohne Log"), false);
    EXPECT_FALSE(reportJson().contains("log")) << "no log asked for, none sent";
}

// With keys neither the text nor the log travel in plain; each server key can open them.
TEST_F(ReportServiceTest, WithKeysTextAndLogTravelSealedForEveryKey)
{
    maker.berichtSchluessel = 2;
    ASSERT_TRUE(QCoro::waitFor(settings.saveAccess(kZugangsHost, QStringLiteral("geheim"), QStringLiteral("anna"))));

    EXPECT_EQ(send(), std::nullopt);
    const Json sent = reportJson();
    // `enc` takes the place of `log`, while `body` stays in its position as an empty string.
    EXPECT_EQ(keysOf(sent), (QStringList{"key", "area", "body", "appVersion", "platform", "device", "enc"}));
    EXPECT_EQ(QString::fromStdString(sent["key"]),
              SupportService::keyFuerListe(kZugangsHost, QStringLiteral("geheim"), QStringLiteral("anna")));
    EXPECT_EQ(sent["body"], "");
    EXPECT_FALSE(report().contains("Bild friert ein"));
    EXPECT_FALSE(report().contains("PLAYER Stream"));
    // The report names each of the server's two keys, in the order the server listed them.
    EXPECT_EQ(keysOf(sent["enc"]["keys"]), maker.berichtPubs());
    EXPECT_EQ(maker.berichtLiest(report(), "body"), QByteArray("Bild friert ein"));
    EXPECT_TRUE(maker.berichtLiest(report(), "log").value_or(QByteArray()).contains("PLAYER Stream lief an"));
    // The note about an unsealed report must not appear when sealing worked.
    EXPECT_TRUE(notes.lines().filter(QStringLiteral("BERICHT")).isEmpty());

    send(QStringLiteral("ohne Log"), false);
    EXPECT_EQ(keysOf(reportJson()["enc"]), (QStringList{"body", "keys"})) << "no log, no sealed log";
}

// What the server answers becomes the text the caller shows; only {"ok":true} is success.
TEST_F(ReportServiceTest, EveryAnswerBecomesTheTextToShow)
{
    const L t = AppTexte::texte();
    // Success needs status 200 and the boolean true; the string "true" is not enough. The answer
    // of more than 70 KiB is valid and says ok, yet counts as failed. With an error status a known
    // code comes first, so "rate limit" wins over the accompanying "too many". With the unknown
    // code "db" the server's own text is shown, and without a usable object the offline text.
    const struct
    {
        int status;
        QByteArray body;
        std::optional<QString> erwartet;
    } faelle[] = {
        {200, R"({"ok":true})", std::nullopt},
        {200, R"({"ok":false})", t.repErrSendFailed()},
        {200, R"({"ok":"true"})", t.repErrSendFailed()},
        {200, "{}", t.repErrSendFailed()},
        {200, "<html>Wartung</html>", t.repErrSendFailed()},
        {200, R"({"ok":true,"x":")" + QByteArray(70 * 1024, 'x') + R"("})", t.repErrSendFailed()},
        {429, R"({"code":"rate limit","error":"too many"})", t.repErrTooMany()},
        {400, R"({"code":"empty body"})", t.repErrEmpty()},
        {500, R"({"code":"db","error":"Wartung bis 18 Uhr"})", QStringLiteral("Wartung bis 18 Uhr")},
        {500, R"({"error":"<b>kaputt</b>"})", QStringLiteral("<b>kaputt</b>")},
        {503, "<html>Bad Gateway</html>", t.repErrOffline()},
        {500, R"(["code","rate limit"])", t.repErrOffline()},
    };
    for (const auto &f : faelle) {
        maker.berichtStatus = f.status;
        maker.berichtAnswer = f.body;
        // Only the first 40 bytes go into the failure message, which keeps the 70 KiB answer out
        // of the output.
        EXPECT_EQ(send(), f.erwartet) << f.status << " " << f.body.left(40).constData();
    }
}

TEST_F(ReportServiceTest, NoConnectionSaysSo)
{
    // Listening briefly makes the system hand out a free port. Once it is closed nobody answers
    // there, so the connection fails without any outside network.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ReportService offline(QStringLiteral("https://127.0.0.1:%1").arg(port), settings);
    EXPECT_EQ(QCoro::waitFor(offline.send(QStringLiteral("other"), QStringLiteral("x"), false)),
              AppTexte::texte().repErrOffline());
}

} // namespace
