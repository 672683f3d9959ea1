/*
 * Checks the vault client against a fake server: what it sends, how it seals and opens the vault's
 * content, and how it reports the outcome. Uploads and fetches turn a set of named texts into one
 * sealed blob and back, with a revision that the server counts up on storing. The tests plant
 * vaults or switch on faults in the server and then look at the result, keeping failed, stale,
 * unreadable and empty apart. Each call is awaited to its end, so the server's request list is
 * complete when it is read.
 */
#include "core/crypto/crypto.h"
#include "core/sync/vault_client.h"
#include "support/fake_clock.h"
#include "support/fake_maker_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using test::FakeMakerServer;
using Json = nlohmann::ordered_json;

namespace {

using namespace std::chrono_literals;

// Holds one server, one fixed clock and one client for a single vault. The helpers block until the
// client's coroutine has finished, so tests read as plain sequences.
class VaultClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server has to run before the client is built, because the client is given its base
        // URL. A failed start ends the set-up here.
        ASSERT_TRUE(maker.start());
        client = std::make_unique<VaultClient>(maker.baseUrl(), clock);
    }

    // Entries are inserted in the order they are written, and the tests rely on the set keeping
    // that order.
    static SyncFiles files(std::initializer_list<std::pair<const char *, const char *>> entries)
    {
        SyncFiles out;
        for (const auto &[name, text] : entries)
            out.insert(QString::fromUtf8(name), QString::fromUtf8(text));
        return out;
    }
    VaultUpload upload(const SyncFiles &set, qint64 rev) { return QCoro::waitFor(client->upload(vault, set, rev)); }
    VaultFetch fetch() { return QCoro::waitFor(client->fetch(vault)); }
    std::optional<qint64> revision() { return QCoro::waitFor(client->revision(vault.id)); }
    // Needs at least one request to have been made. A body that is not JSON gives a discarded
    // value instead of an exception.
    Json lastBody() const { return Json::parse(maker.requests().last().body.toStdString(), nullptr, false); }
    // Stores `plain` in the vault as another device would have sealed it.
    void storePlain(const QString &plain, qint64 rev = 4)
    {
        maker.vaults[vault.id] = {rev, *SealedBlob().seal(vault.key, plain), 0};
    }

    FakeMakerServer maker;
    // In microseconds, with a part below the second: the request must show 1'700'000'000 whole
    // seconds and the sealed text 1700000000123 milliseconds.
    test::FakeClock clock{1'700'000'000'123'000};
    // Declared after the server and the clock, so it is destroyed before them.
    std::unique_ptr<VaultClient> client;
    // The id is a hash as 64 hex digits, fit for a query; the key is the 32 raw bytes of another
    // hash.
    VaultRef vault{QString::fromLatin1(crypto::sha256("id").toHex()), crypto::sha256("key")};
};

TEST_F(VaultClientTest, AnUploadIsSealedAndFetchedBackInItsOrder)
{
    // The names are deliberately not in alphabetical order, so a set that sorted them would fail
    // the comparison, and one text goes beyond ASCII to check the encoding.
    const SyncFiles set = files({{"profiles.json", "{\"profiles\":[]}"},
                                 {"profile_b.json", "{\"name\":\"Jörg 東京\"}"},
                                 {"category_order_a.json", "{}"}});
    const VaultUpload first = upload(set, 0);
    EXPECT_FALSE(first.failed || first.stale);
    EXPECT_EQ(first.rev, 1);

    const Json body = lastBody();
    ASSERT_TRUE(body.is_object());
    EXPECT_EQ(body.dump(), Json({{"key", vault.id.toStdString()},
                                 {"blob", maker.vaults[vault.id].blob.toStdString()},
                                 {"updatedAt", 1'700'000'000},
                                 {"rev", 0}})
                               .dump())
        << "fields in order, the time in whole seconds";
    const std::optional<QString> plain = SealedBlob::open(vault.key, maker.vaults[vault.id].blob);
    ASSERT_TRUE(plain);
    // Each file is stored as a string, not as nested JSON, which is why the quotes inside are
    // escaped. Comparing the whole text fixes the order of the fields and files too.
    EXPECT_EQ(
        *plain,
        QStringLiteral("{\"v\":1,\"updatedAt\":1700000000123,\"files\":{\"profiles.json\":\"{\\\"profiles\\\":[]}\","
                       "\"profile_b.json\":\"{\\\"name\\\":\\\"Jörg 東京\\\"}\",\"category_order_a.json\":\"{}\"}}"));

    const VaultFetch fetched = fetch();
    EXPECT_FALSE(fetched.failed);
    EXPECT_EQ(fetched.rev, 1);
    EXPECT_EQ(fetched.files, set);
    EXPECT_EQ(maker.requests().last().url().query(), QStringLiteral("key=") + vault.id);
    EXPECT_EQ(upload(set, 1).rev, 2) << "the revision just learnt is the current one";
}

TEST_F(VaultClientTest, AnOutdatedRevisionIsRefusedAsStale)
{
    // The blob is a plain marker that is never opened; it only has to be unchanged after the
    // refusal.
    maker.vaults[vault.id] = {5, QStringLiteral("alt"), 0};
    const VaultUpload refused = upload(files({{"profiles.json", "{}"}}), 3);
    EXPECT_TRUE(refused.stale);
    EXPECT_FALSE(refused.failed);
    EXPECT_FALSE(refused.rev);
    EXPECT_EQ(maker.vaults[vault.id].blob, QStringLiteral("alt"));

    // The server now refuses once even though revision 5 is the current one. The same upload then
    // passes and makes it 6.
    maker.stale = FakeMakerServer::Stale::once;
    EXPECT_TRUE(upload(files({{"profiles.json", "{}"}}), 5).stale);
    EXPECT_EQ(upload(files({{"profiles.json", "{}"}}), 5).rev, 6) << "stale only once";
}

// A push takes no revision from its caller and sends 0. On a server that always writes revision 0,
// it replaces a vault that already stands at 7.
TEST_F(VaultClientTest, APushWritesRevisionZero)
{
    maker.vaults[vault.id] = {7, QStringLiteral("alt"), 0};
    maker.revZeroAlwaysWrites = true;
    EXPECT_TRUE(QCoro::waitFor(client->push(vault, files({{"profile_x.json", "{}"}}))));
    EXPECT_EQ(lastBody()["rev"], 0);
    EXPECT_EQ(fetch().files, files({{"profile_x.json", "{}"}}));

    maker.status = 500;
    EXPECT_FALSE(QCoro::waitFor(client->push(vault, files({{"profile_x.json", "{}"}}))));
}

TEST_F(VaultClientTest, TheRevisionQuestionAsksForTheRevisionOnly)
{
    // The result is optional, so this 0 is a real answer from the server and differs from the
    // empty result of a failed question.
    EXPECT_EQ(revision(), 0) << "an unknown vault";
    maker.vaults[vault.id] = {9, QStringLiteral("blob"), 0};
    EXPECT_EQ(revision(), 9);
    EXPECT_EQ(maker.requests().last().url().query(), QStringLiteral("key=%1&nur_rev=1").arg(vault.id));
}

TEST_F(VaultClientTest, WhatTheVaultHoldsDecidesWhatAFetchGives)
{
    // Unreadable is reserved for a blob that the key does not open. A text that opens but is not
    // JSON is a failure, while valid JSON without a files object is neither: it simply gives no
    // files.
    const struct
    {
        const char *what;
        std::optional<QString> plain; // none: a blob under another key
        bool failed;
        std::optional<SyncFiles> files;
    } cases[] = {
        {"only text entries count",
         QStringLiteral("{\"v\":1,\"files\":{\"a.json\":\"1\",\"b.json\":2,\"c.json\":null}}"), false,
         files({{"a.json", "1"}})},
        {"no files object", QStringLiteral("{\"v\":1,\"files\":[]}"), false, std::nullopt},
        {"not an object", QStringLiteral("[1]"), false, std::nullopt},
        {"a blob under another key", std::nullopt, false, std::nullopt},
        {"a plain text that is not JSON", QStringLiteral("{\"v\":1,"), true, std::nullopt},
    };
    for (const auto &c : cases) {
        if (c.plain)
            storePlain(*c.plain);
        else
            maker.vaults[vault.id] = {4, *SealedBlob().seal(crypto::sha256("other"), QStringLiteral("{}")), 0};
        const VaultFetch fetched = fetch();
        EXPECT_EQ(fetched.failed, c.failed) << c.what;
        EXPECT_EQ(fetched.unreadable, !c.plain) << c.what;
        EXPECT_EQ(fetched.rev, 4) << c.what << ": the revision is taken in any case";
        EXPECT_EQ(fetched.files, c.files) << c.what;
    }
    // An empty blob must not be taken for one that failed to open, so neither flag is set and only
    // the revision is given.
    maker.vaults[vault.id] = {3, QString(), 0};
    const VaultFetch empty = fetch();
    EXPECT_FALSE(empty.failed);
    EXPECT_EQ(empty.rev, 3);
    EXPECT_FALSE(empty.files) << "an empty vault";
    EXPECT_FALSE(empty.unreadable);
}

TEST_F(VaultClientTest, FailuresAndStrangeAnswersNeverLookLikeSuccess)
{
    // The vault is at revision 4 and the uploads below name 4, so none of them can fail merely for
    // being outdated.
    storePlain(QStringLiteral("{\"files\":{}}"));
    const SyncFiles set = files({{"profiles.json", "{}"}});

    // An upload counts as stored only with the revision the server gives it.
    maker.notJson = true;
    const VaultUpload noObject = upload(set, 4);
    EXPECT_TRUE(noObject.failed) << "a body that is not JSON";
    EXPECT_FALSE(noObject.stale || noObject.rev);
    const VaultFetch notOk = fetch();
    EXPECT_TRUE(notOk.failed) << "a maintenance page is no vault, not even an empty one";
    EXPECT_FALSE(notOk.rev || notOk.files);
    EXPECT_FALSE(revision());
    maker.notJson = false;
    maker.storesWithoutRev = true;
    const VaultUpload noRev = upload(set, 4);
    EXPECT_TRUE(noRev.failed) << "200 without a revision";
    EXPECT_FALSE(noRev.stale || noRev.rev);
    maker.storesWithoutRev = false;

    // With an error status, each of the three calls has to report failure in its own way: a flag
    // for upload and fetch, an empty optional for the revision.
    maker.status = 500;
    EXPECT_TRUE(upload(set, 4).failed);
    EXPECT_TRUE(fetch().failed);
    EXPECT_FALSE(revision());
    maker.status = 200;

    // The server waits 400 ms before answering and the client gives up after 100 ms, so each call
    // ends in the time-out.
    maker.delayMs = 400;
    VaultClient impatient(maker.baseUrl(), clock, SealedBlob(), 100ms);
    EXPECT_TRUE(QCoro::waitFor(impatient.upload(vault, set, 4)).failed);
    EXPECT_TRUE(QCoro::waitFor(impatient.fetch(vault)).failed);
    EXPECT_FALSE(QCoro::waitFor(impatient.revision(vault.id)));

    maker.delayMs = 0;
    // A reply that keeps coming, a byte every 100 ms: the receive time-out never strikes, the deadline does.
    maker.trickleMs = 100;
    // The receive time-out keeps its default and only the overall deadline is cut to 400 ms, about
    // four bytes at this pace.
    VaultClient trickled(maker.baseUrl(), clock, SealedBlob(), VaultClient::kTimeout, 400ms);
    EXPECT_TRUE(QCoro::waitFor(trickled.upload(vault, set, 4)).failed);
    EXPECT_TRUE(QCoro::waitFor(trickled.fetch(vault)).failed);
    EXPECT_FALSE(QCoro::waitFor(trickled.revision(vault.id)));
    maker.trickleMs = 0;

    // This source of random bytes returns none, so sealing fails. The upload has to stop there,
    // before a request goes out.
    VaultClient sealless(maker.baseUrl(), clock, SealedBlob([](qsizetype) { return QByteArray(); }));
    const int before = maker.requests().size();
    EXPECT_TRUE(QCoro::waitFor(sealless.upload(vault, set, 4)).failed);
    EXPECT_EQ(maker.requests().size(), before) << "nothing is sent without a blob";
}

} // namespace
