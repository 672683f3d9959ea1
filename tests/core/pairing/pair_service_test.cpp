/*
 * Checks how one device hands its access to another through a short code. The sender seals its
 * settings with a key made from the code and puts the blob on the server; the receiver polls under
 * the same code, opens the blob and applies it to its own settings. The fixture runs both ends in
 * one process against a fake server, and helpers open or plant blobs directly, so the content can
 * be checked apart from either end. Secret store, sync service and mask list are global, so they
 * are set up and cleared around each test.
 */
#include "core/config/app_settings.h"
#include "core/pairing/pair_service.h"
#include "core/pairing/pairing_key.h"
#include "core/sync/sync_service.h"
#include "core/utils/mask.h"
#include "support/fake_clock.h"
#include "support/fake_maker_server.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QTcpServer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using test::FakeMakerServer;
using test::HttpTestServer;
using Json = nlohmann::ordered_json;

namespace {

// The sync as far as pairing reaches it: counts the pulls after a new access.
class PairPullCounter final : public SyncService
{
public:
    void scheduleUpload() override {}
    void pushNow() override {}
    // The rest of the interface does nothing, and an upload reports success, so pairing is tested
    // without a real sync.
    QCoro::Task<bool> uploadNow(bool) override { co_return true; }
    QCoro::Task<> flush() override { co_return; }
    QCoro::Task<> pullAndMerge() override { co_return; }
    QCoro::Task<> pullAfterSetup() override
    {
        ++pulls;
        co_return;
    }
    QCoro::Task<> holenWennNeuer() override { co_return; }
    int pulls = 0;
};

// A sending and a receiving device, each with its own settings, against one fake maker's server.
class PairServiceTest : public ::testing::Test
{
protected:
    // The fake secret store goes in before the settings load, because loading may read secrets. A
    // server that did not start ends the set-up here, since the services already hold its address.
    void SetUp() override
    {
        ASSERT_TRUE(makerStarted);
        Geheimfach::instance().setStore(keyRing);
        SyncService::install(&sync);
        QCoro::waitFor(senderSettings.load());
        QCoro::waitFor(receiverSettings.load());
    }
    void TearDown() override
    {
        // The installed sync is a member of this fixture and dies with it, so the global pointer
        // must not outlive the test. Emptying the mask list keeps this test's secrets from
        // affecting later ones.
        SyncService::install(nullptr);
        setMaskSecrets({});
    }

    // No value means that the transfer went out; a text is the reason why it did not.
    std::optional<QString> send(const QString &code) { return QCoro::waitFor(sender.send(code)); }
    // No value means that there is nothing to take over yet, whatever the cause.
    std::optional<PairTransfer> poll(const QString &code) { return QCoro::waitFor(receiver.poll(code)); }
    // What the sender put under `code`, opened with the code's key.
    Json putPayload(const QString &code) const
    {
        // A blob that is missing or does not open gives a null value, and a text that is no JSON
        // gives a discarded one instead of throwing. Either way the test fails at its own
        // comparison.
        const std::optional<QString> plain = SealedBlob::open(pairingKey(code), maker.pairBlobs.value(code));
        return plain ? Json::parse(plain->toStdString(), nullptr, false) : Json();
    }
    // Leaves `payload` under `code` as another device of the same format would.
    void putAsOtherDevice(const QString &code, const Json &payload)
    {
        // Replaces whatever lies under the code, so a test can plant one payload after another.
        maker.pairBlobs[code] = *SealedBlob().seal(pairingKey(code), QString::fromStdString(payload.dump()));
    }
    // Mind the order of the arguments: address, password, then user name.
    void account(const AccessOptions &options = {})
    {
        ASSERT_TRUE(QCoro::waitFor(senderSettings.saveAccess(
            QStringLiteral("http://tv.example:8080"), QStringLiteral("geheim"), QStringLiteral("anna"), options)));
    }

    // Declared first and therefore destroyed last, so the temporary directory is there for as long
    // as the settings are.
    test::TempAppRoot root;
    std::shared_ptr<test::FakeSecretStore> keyRing = std::make_shared<test::FakeSecretStore>();
    test::FakeClock clock;
    FakeMakerServer maker;
    // Before the services, which take the server's address.
    const bool makerStarted = maker.start();
    PairPullCounter sync;
    AppSettings senderSettings{&clock};
    AppSettings receiverSettings{&clock};
    // Each service works on the settings of its own device. Changes a test makes to them later are
    // seen by the next call.
    PairService sender{maker.baseUrl(), senderSettings};
    PairService receiver{maker.baseUrl(), receiverSettings};
};

TEST_F(PairServiceTest, CodesAreDrawnUniformlyByRejectingHighBytes)
{
    // The alphabet has 30 symbols, and 240 is the largest multiple of 30 that fits in a byte.
    // Without rejection the bytes 240 to 255 would give the first 16 symbols an extra chance each.
    // Here 0xf0 and 0xff drop out, which leaves ten symbols of the twelve needed.
    QList<QByteArray> draws = {QByteArray("\x00\x1d\x1e\xef\xf0\xff\x01\x02\x03\x04\x05\x06", 12),
                               QByteArray("\x07\x08", 2)};
    QList<qsizetype> asked;
    // The third argument stands in for the random source, so the bytes are known and each request
    // for more is recorded.
    PairService scripted(maker.baseUrl(), senderSettings, [&](qsizetype count) {
        asked << count;
        return draws.takeFirst();
    });
    // 0 → "2", 29 → "Z", 30 wraps to "2", 239 is the last accepted byte; 240 and 255 are drawn again.
    EXPECT_EQ(scripted.newCode(), QStringLiteral("2Z2Z3456789A"));
    // The second draw asks for just the two missing symbols, not for a whole new code.
    EXPECT_EQ(asked, (QList<qsizetype>{12, 2}));

    // A source that delivers nothing ends the drawing with an empty code, instead of a shorter one
    // or an endless loop.
    PairService failing(maker.baseUrl(), senderSettings, [](qsizetype) { return QByteArray(); });
    EXPECT_EQ(failing.newCode(), QString()) << "no code without secure random bytes";

    const QString real = sender.newCode();
    EXPECT_EQ(real.size(), PairService::kCodeLength);
    for (const QChar c : real)
        EXPECT_TRUE(PairService::kAlphabet.contains(c)) << real.toStdString();
    // Two codes of twelve symbols out of 30 practically never coincide, so equal ones would mean a
    // stuck source.
    EXPECT_NE(sender.newCode(), real);
}

TEST_F(PairServiceTest, RefusalsComeInTheirOrderAndSendNothing)
{
    EXPECT_EQ(send(QStringLiteral("A2C4E6G8K3M5")), PairService::kKeinZugang);
    // There is still no access at this point, so this answer also shows that the code is checked
    // before the access. Spaces and the hyphen do not count towards its length.
    EXPECT_EQ(send(QStringLiteral(" a2-c4 e ")), PairService::kCodeFehlt) << "five significant characters";
    AccessOptions sealed;
    sealed.hidden = true;
    account(sealed);
    EXPECT_EQ(send(QStringLiteral("A2C4E6G8K3M5")), PairService::kVersiegelt);
    // Takes the password away behind the service's back, so that both the seal and the missing
    // access would be reasons to refuse.
    senderSettings.xtreamPassword = QString();
    EXPECT_EQ(send(QStringLiteral("A2C4E6G8K3M5")), PairService::kVersiegelt)
        << "the seal is checked before the access";
    // A refusal is decided on the device alone; nothing about the attempt reaches the server.
    EXPECT_TRUE(maker.requests().isEmpty());
}

TEST_F(PairServiceTest, AnAccountIsSentUnderTheNormalisedCodeInTheFixedKeyOrder)
{
    // Sets everything an access can carry, including a download limit, so that what must not
    // travel is present and could be noticed.
    AccessOptions options;
    options.hosts = QStringList{QStringLiteral("tv.example:8080"), QStringLiteral("backup.example")};
    options.modi = QStringList{QStringLiteral("an"), QStringLiteral("aus")};
    options.anzeige = QStringList{QStringLiteral("adresse"), QStringLiteral("name:Zweit")};
    options.dlMax = 4;
    account(options);
    ASSERT_TRUE(QCoro::waitFor(senderSettings.saveTmdbKey(QStringLiteral("tmdb-1"))));

    // Lower case, spaces and a hyphen are tidied away: this is sent as A2C4E6G8K3M5. The receiver
    // makes its key from the code, so both ends have to arrive at the same form.
    EXPECT_EQ(send(QStringLiteral(" a2c4-e6g8 k3m5 ")), std::nullopt);
    ASSERT_EQ(maker.requestsTo("/pair.php", "POST").size(), 1);
    const HttpTestServer::Request request = maker.requestsTo("/pair.php", "POST").first();
    EXPECT_EQ(request.url().query(), QStringLiteral("do=put"));
    const Json body = Json::parse(request.body.toStdString());
    EXPECT_EQ(body["code"], "A2C4E6G8K3M5");
    QStringList bodyKeys;
    // The ordered JSON type keeps the keys as they came, so this also finds an additional one,
    // such as a field that would leak something unsealed.
    for (const auto &item : body.items())
        bodyKeys << QString::fromStdString(item.key());
    EXPECT_EQ(bodyKeys, (QStringList{"code", "blob"}));

    const Json payload = putPayload(QStringLiteral("A2C4E6G8K3M5"));
    QStringList keys;
    for (const auto &item : payload.items())
        keys << QString::fromStdString(item.key());
    EXPECT_EQ(keys, (QStringList{"host", "hosts", "hostmode", "hostshow", "user", "pass", "tmdb", "name"}))
        << "never \"hidden\" or \"dlMax\", no \"m3u\" for an account";
    EXPECT_EQ(payload["host"], "http://tv.example:8080");
    EXPECT_EQ(payload["hosts"], Json({"http://tv.example:8080", "http://backup.example"}));
    EXPECT_EQ(payload["hostmode"], Json({"an", "aus"}));
    EXPECT_EQ(payload["hostshow"], Json({"adresse", "name:Zweit"}));
    EXPECT_EQ(payload["user"], "anna");
    EXPECT_EQ(payload["pass"], "geheim");
    EXPECT_EQ(payload["tmdb"], "tmdb-1");

    // The receiving device reads it back under its own code and stores it as given.
    const std::optional<PairTransfer> received = poll(QStringLiteral("A2C4E6G8K3M5"));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->user, "anna");
    EXPECT_EQ(received->pass, "geheim");
    EXPECT_EQ(received->hosts, (QStringList{"http://tv.example:8080", "http://backup.example"}));
    EXPECT_FALSE(received->hidden);
    EXPECT_EQ(received->dlMax, std::nullopt);
    EXPECT_EQ(poll(QStringLiteral("A2C4E6G8K3M5")), std::nullopt) << "the server handed the blob out once";
    // The poll sends the code and nothing else. The key is made on the device, and the server
    // returns the blob still sealed.
    EXPECT_EQ(maker.requestsTo("/pair.php", "POST").last().body, R"({"code":"A2C4E6G8K3M5"})");

    // Stores the access in the receiver's settings and then asks the sync for its first pull,
    // which the counter below sees once.
    ASSERT_TRUE(QCoro::waitFor(receiver.apply(*received)));
    EXPECT_EQ(receiverSettings.xtreamUsername.text(), "anna");
    EXPECT_EQ(receiverSettings.xtreamPassword.text(), "geheim");
    EXPECT_EQ(receiverSettings.xtreamHost, "http://tv.example:8080");
    EXPECT_EQ(receiverSettings.xtreamHosts, received->hosts);
    EXPECT_EQ(receiverSettings.xtreamModi, (QStringList{"an", "aus"}));
    EXPECT_EQ(receiverSettings.xtreamAnzeige, (QStringList{"adresse", "name:Zweit"}));
    EXPECT_EQ(receiverSettings.tmdbApiKey.text(), "tmdb-1");
    EXPECT_EQ(sync.pulls, 1);
}

TEST_F(PairServiceTest, APlaylistTravelsWithoutAccountFieldsAndIsStoredAsAPlaylist)
{
    ASSERT_TRUE(QCoro::waitFor(senderSettings.saveM3u(QStringLiteral("http://lists.example/my.m3u"))));
    // Six is the lower limit; five symbols are refused as no code.
    EXPECT_EQ(send(QStringLiteral("K3M5P7")), std::nullopt) << "six symbols suffice";
    const Json payload = putPayload(QStringLiteral("K3M5P7"));
    // The account fields are present but empty, while the list of addresses is missing altogether.
    EXPECT_EQ(payload["host"], "");
    EXPECT_EQ(payload["user"], "");
    EXPECT_EQ(payload["pass"], "");
    EXPECT_EQ(payload["m3u"], "http://lists.example/my.m3u");
    EXPECT_FALSE(payload.contains("hosts"));

    // The fake server normally gives a blob away once. With this switch it keeps it, and a second
    // poll has to work just as well.
    maker.pairTakeRepeatable = true;
    EXPECT_TRUE(poll(QStringLiteral("K3M5P7")));
    const std::optional<PairTransfer> received = poll(QStringLiteral("K3M5P7"));
    ASSERT_TRUE(received) << "a server that keeps the blob hands it out again";
    ASSERT_TRUE(QCoro::waitFor(receiver.apply(*received)));
    EXPECT_EQ(receiverSettings.sourceKind, SourceKind::m3u);
    EXPECT_EQ(receiverSettings.m3uUrl.text(), "http://lists.example/my.m3u");
    EXPECT_EQ(sync.pulls, 1);
}

TEST_F(PairServiceTest, APortalIsSentButNeverAccepted)
{
    // A portal has no password to send. Sending still succeeds, but the receiver turns the payload
    // down and reports the same as when nothing has arrived.
    ASSERT_TRUE(QCoro::waitFor(
        senderSettings.saveStalker(QStringLiteral("00:1a:79:00:00:01"), QStringLiteral("http://portal.example/c/"))));
    EXPECT_EQ(send(QStringLiteral("A2C4E6G8K3M5")), std::nullopt);
    EXPECT_EQ(putPayload(QStringLiteral("A2C4E6G8K3M5"))["pass"], "");
    EXPECT_EQ(poll(QStringLiteral("A2C4E6G8K3M5")), std::nullopt) << "no password: the receiver keeps waiting";
}

TEST_F(PairServiceTest, ThePutsAnswerDecidesTheText)
{
    account();
    // An answer that came but does not confirm counts as failed; an error status or no answer at
    // all counts as no connection. The two give the user different texts.
    maker.pairPutAnswer = R"({"ok":false})";
    EXPECT_EQ(send(QStringLiteral("A2C4E6G8K3M5")), PairService::kFehlgeschlagen);
    maker.pairPutAnswer = "[true]";
    EXPECT_EQ(send(QStringLiteral("A2C4E6G8K3M5")), PairService::kFehlgeschlagen) << "not an object";
    // Back to the fake's usual answer, so that the status 503 is the one thing wrong in the next
    // send.
    maker.pairPutAnswer.clear();
    maker.status = 503;
    EXPECT_EQ(send(QStringLiteral("A2C4E6G8K3M5")), PairService::kKeineVerbindung);

    // Listening for a moment makes the system pick a free port. Once closed, nobody answers there
    // and the connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    PairService unreachable(nobody, senderSettings);
    EXPECT_EQ(QCoro::waitFor(unreachable.send(QStringLiteral("A2C4E6G8K3M5"))), PairService::kKeineVerbindung);
    // Polling has no error text: an unreachable server looks like a code without a blob, so the
    // caller can go on asking.
    EXPECT_EQ(QCoro::waitFor(unreachable.poll(QStringLiteral("A2C4E6G8K3M5"))), std::nullopt);
}

TEST_F(PairServiceTest, APayloadIsReadByItsRulesAndEveryFaultIsNull)
{
    const QString code = QStringLiteral("A2C4E6G8K3M5");
    // The smallest account that is accepted. The cases below leave out or spoil one part of it at
    // a time.
    const Json account = {{"host", "h.example"}, {"user", "u"}, {"pass", "p"}};
    const struct
    {
        const char *name;
        Json payload;
        bool accepted;
    } cases[] = {
        {"a provider account", account, true},
        {"a playlist alone", {{"m3u", "http://l.example/a.m3u"}}, true},
        {"no password", {{"host", "h.example"}, {"user", "u"}}, false},
        {"a host that is not a text", {{"host", 5}, {"user", "u"}, {"pass", "p"}}, false},
        {"hosts that are not a list", {{"host", "h"}, {"user", "u"}, {"pass", "p"}, {"hosts", "h"}}, false},
        {"not an object", Json::array({account}), false},
    };
    // Each round plants its blob anew, because an earlier poll may have taken the last one away.
    for (const auto &c : cases) {
        putAsOtherDevice(code, c.payload);
        EXPECT_EQ(poll(code).has_value(), c.accepted) << c.name;
    }

    Json full = account;
    // The addresses are tidied: " a.example " is trimmed, the empty one is dropped and the number
    // 7 becomes the text "7". The modes are left as they are, spaces included.
    full["hosts"] = {" a.example ", "", 7};
    full["hostmode"] = {"an", " aus "};
    full["hidden"] = true;
    // A fraction is cut off, so 7.9 gives a limit of 7.
    full["dlMax"] = 7.9;
    putAsOtherDevice(code, full);
    const std::optional<PairTransfer> read = poll(code);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->hosts, (QStringList{"a.example", "7"})) << "trimmed, blanks dropped, each element as text";
    EXPECT_EQ(read->hostmode, (QStringList{"an", " aus "}));
    EXPECT_TRUE(read->hidden);
    EXPECT_EQ(read->dlMax, 7);
    // Texts are not converted here: "true" does not seal the access, and "7" gives no limit
    // instead of seven.
    full["hidden"] = "true";
    full["dlMax"] = "7";
    putAsOtherDevice(code, full);
    EXPECT_FALSE(poll(code)->hidden) << "only the value true seals";
    // Planted once more, because the poll two lines up has already taken the blob.
    putAsOtherDevice(code, full);
    EXPECT_EQ(poll(code)->dlMax, std::nullopt);

    // The blob is intact, but its key was made from the other code. Opening it with this code's
    // key fails, and the poll gives nothing.
    putAsOtherDevice(QStringLiteral("OTHERCODE234"), account);
    maker.pairBlobs[code] = maker.pairBlobs.value(QStringLiteral("OTHERCODE234"));
    EXPECT_EQ(poll(code), std::nullopt) << "a blob sealed under another code";
    maker.pairBlobs[code] = QStringLiteral("!!not base64!!");
    EXPECT_EQ(poll(code), std::nullopt);
    // The planted blob is good this time, so the unreadable answer of the server is the one cause
    // left.
    maker.notJson = true;
    putAsOtherDevice(code, account);
    EXPECT_EQ(poll(code), std::nullopt);
}

TEST_F(PairServiceTest, AnAccountWithoutAddressesIsStoredWithItsSealAndLimit)
{
    // The receiver already has an access here, so the test also shows that applying a transfer
    // replaces the old one.
    ASSERT_TRUE(QCoro::waitFor(
        receiverSettings.saveAccess(QStringLiteral("old.example"), QStringLiteral("x"), QStringLiteral("y"))));
    PairTransfer transfer;
    transfer.host = QStringLiteral("new.example");
    transfer.user = QStringLiteral("anna");
    transfer.pass = QStringLiteral("geheim");
    transfer.hidden = true;
    transfer.dlMax = 3;
    ASSERT_TRUE(QCoro::waitFor(receiver.apply(transfer)));
    EXPECT_EQ(receiverSettings.xtreamHost, "http://new.example");
    EXPECT_TRUE(receiverSettings.lineVerborgen());
    EXPECT_EQ(receiverSettings.downloadsProTag(), 3);

    // Account, seal and limit are still set in the transfer, so both kinds of source are on offer
    // at once.
    transfer.m3u = QStringLiteral("http://l.example/a.m3u");
    ASSERT_TRUE(QCoro::waitFor(receiver.apply(transfer)));
    EXPECT_EQ(receiverSettings.sourceKind, SourceKind::m3u) << "a playlist wins over an account";
    // One pull for each transfer applied, whether it was an account or a playlist.
    EXPECT_EQ(sync.pulls, 2);
}

} // namespace
