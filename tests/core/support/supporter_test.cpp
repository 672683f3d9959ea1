/*
 * Checks the supporter's side of the chat: signing in, listing conversations, reading one and
 * answering it. A sign-in first asks for a salt, then sends either a proof computed from it or the
 * password, and the token it receives goes with the later supporter requests. supporterLogin()
 * returns no value on success and otherwise the text to show. The last test lets one service play
 * both customer and supporter, so that a message can be followed in both directions through the
 * same fake server.
 */
#include "core/support/support_service.h"

#include "core/config/app_settings.h"
#include "core/support/chat_crypto.h"
#include "core/support/supporter_anmeldung.h"
#include "support/fake_clock.h"
#include "support/fake_maker_server.h"
#include "support/fake_secret_store.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

const QString kLinie = QStringLiteral("http://tv.example:8080");

class SupporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makerStarted);
        ChatCrypto::instance().setStore(std::make_shared<test::FakeSecretStore>());
        QCoro::waitFor(settings.load());
    }

    std::optional<QString> login(const QString &otp = {}, const QString &passwort = QStringLiteral("geheim"))
    {
        // The spaces around the user name are deliberate: the tests expect "anna" in both the salt
        // request and the sign-in. No value means success, so a test expects std::nullopt when the
        // sign-in works.
        return QCoro::waitFor(service.supporterLogin(QStringLiteral("  anna "), passwort, otp, QStringLiteral("6h")));
    }
    /// The bodies of the sign-in requests, in order.
    QList<Json> logins() const
    {
        QList<Json> out;
        // Supporter requests share this path, so the "do" parameter picks out the sign-ins; the
        // salt request is a GET and is left out already.
        for (const auto &request : maker.requestsTo("/support.php", "POST"))
            if (QUrlQuery(request.url()).queryItemValue(QStringLiteral("do")) == QLatin1String("login"))
                out << Json::parse(request.body.toStdString());
        return out;
    }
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
    SupportService service{maker.baseUrl(), settings, 2s};
};

TEST(AuthBeweis, KnownAnswerAndItsForm)
{
    EXPECT_EQ(authBeweis(QStringLiteral("geheim"), QStringLiteral("s4lt"), QStringLiteral("abcd")),
              QStringLiteral("c4d86de25ecc77542cc5c9aac00d730c64c8d3e394c624bce2be89680a470856"));
    // The salt differs from the earlier one in its last letter only, which has to be enough to
    // change the proof.
    const QString beweis = authBeweis(QStringLiteral("geheim"), QStringLiteral("s4lu"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(beweis).hasMatch());
    EXPECT_NE(beweis, authBeweis(QStringLiteral("geheim"), QStringLiteral("s4lt")));
    EXPECT_EQ(authBeweis(QStringLiteral("geheim"), QStringLiteral("s4lt")),
              authBeweis(QStringLiteral("geheim"), QStringLiteral("s4lt"), QStringLiteral("tlvk")))
        << "the build's label by default";
}

TEST_F(SupporterTest, SchemeTwoSendsOnlyTheProofAndTheTokenNamesEverySupporterRequest)
{
    maker.supporterSalt = QStringLiteral("s4lt");
    EXPECT_EQ(login(), std::nullopt);
    ASSERT_EQ(logins().size(), 1);
    const Json body = logins()[0];
    // "authHash" takes the place of "pass", and "otp" is sent even when no code was entered.
    EXPECT_EQ(keysOf(body), (QStringList{"user", "authHash", "otp", "ttl"}));
    EXPECT_EQ(body["user"], "anna");
    EXPECT_EQ(body["authHash"], authBeweis(QStringLiteral("geheim"), QStringLiteral("s4lt")).toStdString());
    EXPECT_EQ(body["ttl"], "6h");
    EXPECT_FALSE(body.contains("pass"));
    // value(0) gives an empty request if none was recorded, so the checks below fail instead of
    // reading past the list.
    const auto salt = maker.requestsTo("/support.php", "GET").value(0);
    EXPECT_EQ(QUrlQuery(salt.url()).queryItemValue(QStringLiteral("user")), QStringLiteral("anna"));
    EXPECT_FALSE(salt.headers.contains("x-support-token")) << "the salt request carries no token";

    EXPECT_TRUE(QCoro::waitFor(service.supporterThreads()).has_value());
    // The salt request was a GET to this path as well, so the thread list is the last one.
    const auto liste = maker.requestsTo("/support.php", "GET").last();
    EXPECT_EQ(liste.headers.value("x-support-token"), "tok-5f2c");
    // The token grants access to the supporter requests, so it must not turn up in the log.
    for (const QString &zeile : notes.lines())
        EXPECT_FALSE(zeile.contains(QStringLiteral("tok-5f2c"))) << zeile.toStdString();
}

TEST_F(SupporterTest, TheServersAnswersBecomeTheirTexts)
{
    struct Fall
    {
        const char *name;
        QByteArray saltAnswer;
        int saltStatus;
        int loginStatus;
        QString loginFehler;
        QString otp;
        QString token;
        std::optional<QString> ergebnis;
        bool otpNeeded;
        QString feld; ///< "pass" or "authHash"; empty: no sign-in request
    };
    const QString code = QStringLiteral("Bitte den 2FA-Code aus deiner Authenticator-App eingeben.");
    // A scheme other than 2, or a salt that is no text, falls back to the password. An answer that
    // is no JSON, or a failed request, ends the attempt before anything secret is sent. For a 401
    // the text depends on whether a code was entered, and a 400 that speaks of the otp is treated
    // like a 401.
    const QList<Fall> faelle = {
        {"scheme 1", R"({"scheme":1,"salt":"x"})", 200, 200, {}, {}, "t", std::nullopt, false, "pass"},
        {"salt no text", R"({"scheme":2,"salt":5})", 200, 200, {}, {}, "t", std::nullopt, false, "pass"},
        {"salt not json", "<html>", 200, 200, {}, {}, "t", SupportService::kKeineVerbindung, false, {}},
        {"salt 500", {}, 500, 200, {}, {}, "t", SupportService::kKeineVerbindung, false, {}},
        {"401 no code", {}, 200, 401, "otp required", {}, "t", code, true, "pass"},
        {"401 code", {}, 200, 401, "x", " 123456 ", "t", QStringLiteral("Falscher 2FA-Code."), true, "pass"},
        {"400 otp", {}, 200, 400, "otp required", {}, "t", code, true, "pass"},
        {"429",
         {},
         200,
         429,
         "slow down",
         {},
         "t",
         QStringLiteral("Zu viele Versuche. Bitte 15 Minuten warten."),
         false,
         "pass"},
        {"403", {}, 200, 403, {}, {}, "t", QStringLiteral("Benutzername oder Passwort falsch."), false, "pass"},
        {"500", {}, 200, 500, {}, {}, "t", SupportService::kKeineVerbindung, false, "pass"},
        {"no token", {}, 200, 200, {}, {}, {}, SupportService::kFehlgeschlagen, false, "pass"},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        maker.saltAnswer = fall.saltAnswer;
        maker.status = fall.saltStatus;
        maker.loginStatus = fall.loginStatus;
        maker.loginFehler = fall.loginFehler;
        maker.supporterToken = fall.token;
        // One server serves the whole table and its recorded requests add up, so each case
        // compares with the count before it.
        const qsizetype vorher = logins().size();
        if (fall.saltStatus != 200) {
            // The status knob answers every request: only the salt request is made.
            EXPECT_EQ(login(fall.otp), fall.ergebnis);
            EXPECT_EQ(logins().size(), vorher);
            maker.status = 200;
            continue;
        }
        EXPECT_EQ(login(fall.otp), fall.ergebnis);
        // This also shows that each attempt sets the flag anew: the 429 case expects false right
        // after the 400 case has left it true.
        EXPECT_EQ(service.otpNeeded(), fall.otpNeeded);
        if (fall.feld.isEmpty()) {
            EXPECT_EQ(logins().size(), vorher) << "no password without a usable salt answer";
            continue;
        }
        ASSERT_EQ(logins().size(), vorher + 1);
        EXPECT_TRUE(logins().last().contains(fall.feld.toStdString()));
        // The code is sent without surrounding spaces, " 123456 " becoming "123456".
        EXPECT_EQ(logins().last()["otp"], fall.otp.trimmed().toStdString());
    }
}

TEST(ChatThreadBald, SevenWholeDaysAheadThePastButNeverWithoutExpiry)
{
    const qint64 jetzt = 1'800'000'000;
    // Only whole days count: 7 days and 23 hours are 687'600 seconds, which divided by 86'400
    // gives 7 and is still soon, while exactly 8 days is not. A time already past counts as soon
    // too, and 0 stands for no expiry.
    const struct
    {
        qint64 expiresAt;
        bool bald;
    } faelle[] = {
        {jetzt + 7 * 86'400 + 23 * 3'600, true}, {jetzt + 8 * 86'400, false}, {jetzt - 3'600, true}, {0, false}};
    for (const auto &fall : faelle) {
        ChatThread thread;
        thread.expiresAt = fall.expiresAt;
        EXPECT_EQ(thread.expiringSoon(jetzt), fall.bald) << fall.expiresAt;
    }
}

TEST_F(SupporterTest, TheSupporterReadsTheCustomersThreadAndAnswersIntoIt)
{
    ASSERT_TRUE(QCoro::waitFor(settings.saveAccess(kLinie, QStringLiteral("geheim"), QStringLiteral("anna"))));
    const QString key = SupportService::keyFuerListe(kLinie, QStringLiteral("geheim"), QStringLiteral("anna"));
    // The customer writes first, because the supporter's list below is expected to hold exactly
    // this conversation.
    ASSERT_TRUE(QCoro::waitFor(service.send(QStringLiteral("Mein Sender ruckelt"), QStringLiteral("Anna"))));
    maker.ablauf[key] = 1'900'000'000;
    ASSERT_EQ(login(), std::nullopt);

    const std::optional<QList<ChatThread>> threads = QCoro::waitFor(service.supporterThreads());
    ASSERT_TRUE(threads);
    ASSERT_EQ(threads->size(), 1);
    EXPECT_EQ(threads->at(0).accountKey, key);
    EXPECT_EQ(threads->at(0).displayName, QStringLiteral("Anna"));
    EXPECT_EQ(threads->at(0).lastBody, QStringLiteral("Mein Sender ruckelt"));
    EXPECT_EQ(threads->at(0).unread, 1);
    EXPECT_EQ(threads->at(0).expiresAt, 1'900'000'000);

    ASSERT_TRUE(QCoro::waitFor(service.supporterSend(key, QStringLiteral("Bitte neu starten"))));
    const std::optional<QList<ChatMessage>> gelesen = QCoro::waitFor(service.supporterMessages(key, 0));
    ASSERT_TRUE(gelesen);
    ASSERT_EQ(gelesen->size(), 2);
    EXPECT_FALSE(gelesen->at(0).fromSupporter);
    EXPECT_TRUE(gelesen->at(1).fromSupporter);
    EXPECT_EQ(gelesen->at(1).body, QStringLiteral("Bitte neu starten"));
    // Asking from the id of the last message gives an empty list, not a missing one; a missing one
    // would mean that the request failed.
    EXPECT_EQ(QCoro::waitFor(service.supporterMessages(key, gelesen->at(1).id))->size(), 0);

    // The answer is read back through the customer's own fetch, which can open it only if
    // supporterSend() sealed it with the customer's key as well.
    const ChatAbruf kunde = QCoro::waitFor(service.fetch(0));
    ASSERT_TRUE(kunde.nachrichten);
    EXPECT_EQ(kunde.nachrichten->last().body, QStringLiteral("Bitte neu starten")) << "sealed for the customer";

    maker.threadListAnswer = "<html>Wartung</html>";
    EXPECT_FALSE(QCoro::waitFor(service.supporterThreads()).has_value());
    maker.threadListAnswer = R"({"threads":{"a":1}})";
    const std::optional<QList<ChatThread>> ohneListe = QCoro::waitFor(service.supporterThreads());
    ASSERT_TRUE(ohneListe) << "an object without a list is an empty inbox";
    EXPECT_TRUE(ohneListe->isEmpty());
    // The server now expects another token than the one the service received at its sign-in, so
    // the send has to report failure.
    maker.supporterToken = QStringLiteral("anders");
    EXPECT_FALSE(QCoro::waitFor(service.supporterSend(key, QStringLiteral("x"))));
}

} // namespace
