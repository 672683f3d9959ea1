/*
 * Drives the customer's side of the support chat against a fake server that records requests and
 * keeps the conversations. configure() saves the access data, from which the service derives the
 * conversation key; without them it sends nothing. The first message exchanges public keys, later
 * ones reuse the learnt key, and each body goes out sealed for both sides. The tests then compare
 * what the service returns with what the server received or stored. Settings, server and service
 * are shared within one test, so the order of calls decides which requests appear.
 */
#include "core/support/support_service.h"

#include "core/config/app_settings.h"
#include "core/support/chat_crypto.h"
#include "support/fake_clock.h"
#include "support/fake_maker_server.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

const QString kHost = QStringLiteral("http://tv.example:8080");

class SupportServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server was started while the members were initialised; the check waits until here
        // because a fatal assertion needs a function returning void.
        ASSERT_TRUE(makerStarted);
        // ChatCrypto is reached through one shared instance, so each test installs a fresh store;
        // otherwise keys, or the failing store of another test, would carry over.
        ChatCrypto::instance().setStore(std::make_shared<test::FakeSecretStore>());
        QCoro::waitFor(settings.load());
    }

    void configure()
    {
        ASSERT_TRUE(QCoro::waitFor(settings.saveAccess(kHost, QStringLiteral("geheim"), QStringLiteral("anna"))));
    }
    QString key() const
    {
        // These must stay the same three values that configure() saves, since the tests use this
        // key to look up what the server holds for the account. The password comes before the user
        // name.
        return SupportService::keyFuerListe(kHost, QStringLiteral("geheim"), QStringLiteral("anna"));
    }
    ChatAbruf fetch(qint64 since = 0) { return QCoro::waitFor(service.fetch(since)); }
    bool send(const QString &text) { return QCoro::waitFor(service.send(text, QStringLiteral("Anna"))); }
    void checkUnread() { QCoro::waitFor(service.checkUnread()); }
    /// The actions ("unread", "send", …) of the requests to "/chat.php", in order; a list fetch is "list".
    QStringList actions() const
    {
        QStringList out;
        for (const auto &request : maker.requests()) {
            if (request.url().path() == QLatin1String("/chat.php")) {
                const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("do"));
                out << (action.isEmpty() ? QStringLiteral("list") : action);
            }
        }
        return out;
    }
    // The ordered JSON type keeps the fields as they were sent, so comparing this list checks
    // their order as well as their names.
    static QStringList keysOf(const QByteArray &body)
    {
        QStringList out;
        const Json object = Json::parse(body.toStdString());
        for (auto it = object.begin(); it != object.end(); ++it)
            out << QString::fromStdString(it.key());
        return out;
    }
    static SprachAnhang stimme()
    {
        // The length is given because the data begins with zero bytes, at which a plain C string
        // would end: 4 bytes in the first literal and 11 in the second make 15. The literal is
        // split because the "f" after \x18 would otherwise be read as another hex digit.
        return {QStringLiteral("audio/mp4"), 12,
                QByteArray("\0\0\0\x18"
                           "ftypM4A \n..",
                           15)};
    }

    test::TempAppRoot root;
    test::FakeClock clock;
    test::FakeMakerServer maker;
    // Being a member between maker and service, this runs start() before the service asks for
    // baseUrl(), as members are initialised in the order of their declaration.
    const bool makerStarted = maker.start();
    AppSettings settings{&clock};
    SupportService service{maker.baseUrl(), settings, 2s};
};

TEST(SupportKey, IsTheHexDigestOfServerUserAndPasswordWithBothSeparators)
{
    const QString server = QStringLiteral("http://example.com:8080");
    EXPECT_EQ(SupportService::keyFuerListe(server, QStringLiteral("pass"), QStringLiteral("user")),
              QStringLiteral("838461fae851a56c91ae1238d4312c37222d23afd4582f7d230e3c66d87d2474"));
    // A null password still gives a key of its own. Fixed digests are compared because a key
    // formed differently would lead to another conversation on the server.
    EXPECT_EQ(SupportService::keyFuerListe(server, QString(), QStringLiteral("user")),
              QStringLiteral("d64729b3c515da3ff9d5524b2ec367c2cf2cebbe027374059433d3233681fb13"));
}

TEST_F(SupportServiceTest, TheUnreadCountIsAskedOnlyWithAccessAndNotifiesEveryTime)
{
    checkUnread();
    EXPECT_TRUE(maker.requests().isEmpty()) << "no access, no question";

    configure();
    QSignalSpy spy(&service.ungelesen(), &ObservableSignal::changed);
    maker.unread[key()] = 2;
    checkUnread();
    checkUnread();
    EXPECT_EQ(service.ungelesen().value(), 2);
    EXPECT_EQ(spy.count(), 2) << "the same count notifies again";
    const QUrlQuery query(maker.requests().last().url());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("key")), key());

    maker.unreadAnswer = R"({"ok":true})";
    checkUnread();
    EXPECT_EQ(service.ungelesen().value(), 0) << "a missing count is 0";
    EXPECT_EQ(spy.count(), 3);

    // The last body is valid JSON with a usable count, but its 70 KiB of filler take it over the
    // size the service accepts for this answer. The value has to stay 0, so a 5 taken from one of
    // these bodies would show.
    const QByteArray unbrauchbar[] = {R"({"ok":false,"unread":5})", R"([5])", "<html>",
                                      R"({"ok":true,"unread":5,"x":")" + QByteArray(70 * 1024, 'x') + R"("})"};
    for (const QByteArray &antwort : unbrauchbar) {
        maker.unreadAnswer = antwort;
        checkUnread();
        EXPECT_EQ(service.ungelesen().value(), 0) << antwort.left(30).constData();
    }
    // A refused answer does not notify, unlike the valid one without a count, which raised the
    // number from 2 to 3.
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(SupportServiceTest, MessagesGoSealedForBothSidesAfterOneKeyExchangeAndRepliesOpen)
{
    configure();
    ASSERT_TRUE(send(QStringLiteral("Bild hängt")));
    ASSERT_TRUE(QCoro::waitFor(service.sendSprache(stimme(), QStringLiteral("Anna"))));
    EXPECT_EQ(actions(), (QStringList{"pubkey", "send", "send"})) << "one exchange, then the key is known";
    EXPECT_EQ(service.supporterPub(), maker.supportPub());

    // The key exchange is a POST to the same path, so index 0 is the exchange and the two messages
    // follow at 1 and 2.
    const auto sends = maker.requestsTo("/chat.php", "POST");
    EXPECT_EQ(keysOf(sends[0].body), (QStringList{"key", "pub", "name"}));
    EXPECT_EQ(keysOf(sends[1].body), (QStringList{"key", "body", "kCust", "kSupp", "name"}));
    EXPECT_EQ(keysOf(sends[2].body), (QStringList{"key", "body", "audio", "kCust", "kSupp", "name"}));

    const QList<test::FakeMakerServer::ChatEintrag> gespeichert = maker.chats.value(key());
    ASSERT_EQ(gespeichert.size(), 2);
    EXPECT_EQ(maker.supportLiest(gespeichert[0]), QStringLiteral("Bild hängt").toUtf8());
    EXPECT_EQ(gespeichert[0].name, QStringLiteral("Anna"));
    // A voice message also carries a readable text made from its length, 12 seconds becoming 0:12;
    // the recording itself travels in the separate audio field.
    EXPECT_EQ(maker.supportLiest(gespeichert[1]), QStringLiteral("🎤 0:12").toUtf8());
    EXPECT_EQ(maker.supportLiest(gespeichert[1], true), stimme().kodieren());

    const qint64 antwort = maker.antworten(key(), QStringLiteral("Wir schauen nach"), stimme().kodieren());
    const ChatAbruf alle = fetch();
    ASSERT_TRUE(alle.nachrichten) << alle.fehler.toStdString();
    ASSERT_EQ(alle.nachrichten->size(), 3);
    const ChatMessage &eigene = alle.nachrichten->at(0);
    EXPECT_FALSE(eigene.fromSupporter);
    EXPECT_EQ(eigene.body, QStringLiteral("Bild hängt")) << "own messages open with the customer's wrapped key";
    EXPECT_EQ(alle.nachrichten->at(1).anhang->audio, stimme().audio);
    const ChatMessage &reply = alle.nachrichten->at(2);
    EXPECT_TRUE(reply.fromSupporter);
    EXPECT_EQ(reply.id, antwort);
    EXPECT_EQ(reply.body, QStringLiteral("Wir schauen nach"));
    ASSERT_TRUE(reply.anhang);
    EXPECT_EQ(reply.anhang->mime, QStringLiteral("audio/mp4"));
    EXPECT_EQ(reply.anhang->sekunden, 12);
    EXPECT_EQ(reply.anhang->audio, stimme().audio);
    // The expected time is a fixed base in seconds plus the id, so a reply with id 3 would be
    // dated 1'781'000'003. That ties the time to this entry and not to one of its neighbours.
    EXPECT_EQ(reply.at.toSecsSinceEpoch(), 1'781'000'000 + antwort);

    // The entry with the given id is itself left out: asking from one below the reply's id returns
    // the reply alone.
    const ChatAbruf neu = fetch(antwort - 1);
    ASSERT_TRUE(neu.nachrichten);
    ASSERT_EQ(neu.nachrichten->size(), 1);
    EXPECT_EQ(neu.nachrichten->at(0).id, antwort);
}

TEST_F(SupportServiceTest, EntriesWithoutIdAreSkippedAndUnreadableOnesKeepNoAttachment)
{
    configure();
    // A real message is sent first because the list below needs a properly sealed body and both
    // wrapped keys.
    ASSERT_TRUE(send(QStringLiteral("x")));
    const auto &eigene = maker.chats.value(key()).first();
    Json liste = Json::array();
    liste.push_back(
        {{"sender", "supporter"}, {"body", eigene.body.toStdString()}, {"k_cust", eigene.kCust.toStdString()}});
    // An id given as text counts as no id, so this entry is skipped like the one before it and the
    // plain string after it.
    liste.push_back({{"id", "7"}, {"body", eigene.body.toStdString()}, {"k_cust", eigene.kCust.toStdString()}});
    liste.push_back("kein Objekt");
    // The key wrapped for the supporter stands where the customer's belongs, so the customer
    // cannot open the body. The entry stays in the list with the placeholder text, and its audio
    // is dropped.
    liste.push_back({{"id", 8},
                     {"sender", "supporter"},
                     {"body", eigene.body.toStdString()},
                     {"k_cust", eigene.kSupp.toStdString()},
                     {"audio", eigene.body.toStdString()}});
    liste.push_back(
        {{"id", 9}, {"sender", "kunde"}, {"body", eigene.body.toStdString()}, {"k_cust", eigene.kCust.toStdString()}});
    maker.chatListAnswer = QByteArray::fromStdString(Json{{"messages", liste}}.dump());

    const ChatAbruf abruf = fetch();
    ASSERT_TRUE(abruf.nachrichten);
    ASSERT_EQ(abruf.nachrichten->size(), 2);
    const ChatMessage &unlesbar = abruf.nachrichten->at(0);
    EXPECT_EQ(unlesbar.id, 8);
    EXPECT_EQ(unlesbar.body, SupportService::kUnlesbar);
    EXPECT_FALSE(unlesbar.anhang);
    const ChatMessage &kunde = abruf.nachrichten->at(1);
    EXPECT_FALSE(kunde.fromSupporter) << "any sender but the supporter is the customer";
    EXPECT_EQ(kunde.body, QStringLiteral("x"));
    // The entry has no time field, which reads as second 0 of the epoch.
    EXPECT_EQ(kunde.at.toSecsSinceEpoch(), 0);
}

TEST_F(SupportServiceTest, WithoutASupportKeyNothingIsSent)
{
    configure();
    maker.ohneSupportSchluessel = true;
    EXPECT_EQ(QCoro::waitFor(service.schluesselTauschen(QStringLiteral("Anna"))), SupportKanal::keinAnbieter);
    EXPECT_FALSE(send(QStringLiteral("x")));
    EXPECT_FALSE(QCoro::waitFor(service.sendSprache(stimme(), QStringLiteral("Anna"))));
    // Each of the three calls asks for the support key again, as a failed exchange leaves nothing
    // to reuse, and none gets as far as "send".
    EXPECT_EQ(actions(), (QStringList{"pubkey", "pubkey", "pubkey"}));

    maker.notJson = true;
    EXPECT_EQ(QCoro::waitFor(service.schluesselTauschen(QStringLiteral("Anna"))), SupportKanal::keinNetz);
    // With a store that fails, the service has no key pair of its own to offer. The request count
    // below shows that it gives up before using the network, although the result is the same
    // keinNetz as for an unusable answer.
    ChatCrypto::instance().setStore([] {
        auto store = std::make_shared<test::FakeSecretStore>();
        store->failing = true;
        return store;
    }());
    const qsizetype vorher = maker.requests().size();
    EXPECT_EQ(QCoro::waitFor(service.schluesselTauschen(QStringLiteral("Anna"))), SupportKanal::keinNetz)
        << "no own key";
    EXPECT_EQ(maker.requests().size(), vorher);
}

TEST_F(SupportServiceTest, TheOverrideNamesEveryRequestAndForgetsTheSupportKey)
{
    configure();
    ASSERT_TRUE(send(QStringLiteral("an A")));
    const QString andere = SupportService::keyFuerListe(QStringLiteral("http://b.example"), "pw", "bert");
    // The override wins over the saved access, which still belongs to the first account. The
    // support key learnt there is dropped with the change, so the next send has to begin with an
    // exchange.
    service.setAccountKeyOverride(andere);
    EXPECT_EQ(service.supporterPub(), QString());
    ASSERT_TRUE(send(QStringLiteral("an B")));
    checkUnread();
    fetch();
    QCoro::waitFor(service.markSeen());
    QCoro::waitFor(service.reportExpiry(QDateTime::fromSecsSinceEpoch(1'800'000'000)));
    QCoro::waitFor(service.attachToReseller(QStringLiteral("X")));

    const auto requests = maker.requests();
    QStringList schluessel;
    // The first two requests are the exchange and the message made before the override. From there
    // on, a GET names the conversation in its query and a POST in its JSON body.
    for (qsizetype i = 2; i < requests.size(); ++i) {
        const QUrlQuery query(requests[i].url());
        schluessel << (requests[i].method == "GET"
                           ? query.queryItemValue(QStringLiteral("key"))
                           : QString::fromStdString(Json::parse(requests[i].body.toStdString())["key"]));
    }
    EXPECT_EQ(schluessel, QStringList(7, andere)) << "exchange, send, unread, list, seen, expiry, attach";
    EXPECT_EQ(maker.chats.value(andere).size(), 1);
    EXPECT_EQ(actions().mid(2, 2), (QStringList{"pubkey", "send"})) << "the other conversation exchanges keys anew";

    service.setAccountKeyOverride(std::nullopt);
    checkUnread();
    EXPECT_EQ(QUrlQuery(maker.requests().last().url()).queryItemValue(QStringLiteral("key")), key());
}

TEST_F(SupportServiceTest, BrokenAnswersFailTheFetchAndLeaveTheOthersNeutral)
{
    configure();
    maker.unread[key()] = 4;
    // A count of 4 is put in place first, so that later failures can be seen to leave it alone; 0
    // would look the same as a reset.
    checkUnread();
    ASSERT_TRUE(send(QStringLiteral("x")));

    // The bodies fail for different reasons: no JSON, JSON cut off, no message list, an object in
    // place of the list, and a valid but empty list padded with 17 MiB of spaces, which is too
    // large.
    const QByteArray kaputt[] = {"<html>Wartung</html>", R"({"ok":true,"messages":[{"id":1,"body":")", R"({"ok":true})",
                                 R"({"messages":{"id":1}})",
                                 R"({"messages":[)" + QByteArray(17 * 1024 * 1024, ' ') + "]}"};
    for (const QByteArray &antwort : kaputt) {
        maker.chatListAnswer = antwort;
        const ChatAbruf abruf = fetch();
        EXPECT_FALSE(abruf.nachrichten) << antwort.left(40).constData();
        EXPECT_FALSE(abruf.fehler.isEmpty());
    }
    maker.chatListAnswer.clear();

    maker.delayMs = 3000; // past the service's 2-s time-out
    EXPECT_FALSE(fetch().nachrichten);
    checkUnread();
    EXPECT_EQ(service.ungelesen().value(), 4);
    EXPECT_FALSE(send(QStringLiteral("y")));
    maker.delayMs = 0;

    maker.status = 500;
    EXPECT_FALSE(fetch().nachrichten);
    QCoro::waitFor(service.markSeen());
    EXPECT_EQ(service.ungelesen().value(), 4) << "not seen until the server took it";
    maker.status = 200;
    QCoro::waitFor(service.markSeen());
    EXPECT_EQ(service.ungelesen().value(), 0);
}

TEST_F(SupportServiceTest, ProviderCodesAndExpiryNeedAccess)
{
    maker.resellerCodes.insert(QStringLiteral("AB12"), QStringLiteral("Kabel Nord"));
    maker.resellerCodes.insert(QStringLiteral("CD34"), QString());
    EXPECT_FALSE(QCoro::waitFor(service.attachToReseller(QStringLiteral("AB12"))));
    QCoro::waitFor(service.reportExpiry(QDateTime::fromSecsSinceEpoch(1'800'000'000)));
    EXPECT_TRUE(maker.requests().isEmpty());

    configure();
    EXPECT_EQ(QCoro::waitFor(service.attachToReseller(QStringLiteral("  AB12 "))), QStringLiteral("Kabel Nord"));
    // A known code without a provider name gives an empty text, while an unknown code gives no
    // value at all; callers have to tell the two apart.
    EXPECT_EQ(QCoro::waitFor(service.attachToReseller(QStringLiteral("CD34"))), QString());
    EXPECT_FALSE(QCoro::waitFor(service.attachToReseller(QStringLiteral("ZZ99"))));
    EXPECT_EQ(Json::parse(maker.requests().first().body.toStdString()),
              (Json{{"key", key().toStdString()}, {"code", "AB12"}}));

    // Without an expiry date there is nothing to report, so only the second call leaves a request.
    // The provider codes went to another path and do not count here.
    QCoro::waitFor(service.reportExpiry(std::nullopt));
    QCoro::waitFor(service.reportExpiry(QDateTime::fromSecsSinceEpoch(1'800'000'000)));
    const auto expiry = maker.requestsTo("/chat.php", "POST");
    ASSERT_EQ(expiry.size(), 1);
    // The whole text is compared, so field order and the number type matter too. The name is empty
    // because no call in this test has supplied one.
    EXPECT_EQ(expiry[0].body.toStdString(),
              Json({{"key", key().toStdString()}, {"expiresAt", 1'800'000'000}, {"name", ""}}).dump());
}

} // namespace
