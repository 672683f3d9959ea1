/*
 * Checks how profiles are found in, imported from and purged from the user's vaults on the fake
 * server. The tests write sealed vault contents with storeVaultAt(), let a device work on them,
 * and compare its files, the reopened vault and the number of requests. findProfiles() only reads,
 * importProfiles() takes over what it found and uploads it, and purgeProfile() writes a tombstone
 * into the current vault. A recurring rule is that the entry with the newer time stamp wins, and
 * that a vault which could not be read is not overwritten by a purge.
 */
#include "sync_devices.h"

#include "core/crypto/crypto.h"
#include "core/sync/sync_merge.h"

#include <nlohmann/json.hpp>

using namespace tolvek;
using test::FakeMakerServer;
using test::SyncDevicesTest;
using Json = nlohmann::ordered_json;

namespace {

/// The user has an account key, so the current, the line and the legacy vault are three records.
class OtherVaultsTest : public SyncDevicesTest
{
protected:
    // The base class has to prepare the devices and settings first. The account key and the
    // profile list come before init(), so that the device starts with both.
    void SetUp() override
    {
        SyncDevicesTest::SetUp();
        settings.syncKonto = QStringLiteral("konto-1234");
        // Anna and Ben live here; Weg was deleted here.
        put(*a, QStringLiteral("profiles.json"),
            R"({"profiles":[{"id":"anna","name":"Anna","at":2000},{"id":"ben","name":"Ben","at":2000},)"
            R"({"id":"weg","name":"","at":1772352000000,"del":true}],"active":"ben"})");
        init(*a);
    }

    // It is built from the settings on each call, so a test that changes the account key gets the
    // matching vaults from then on.
    SyncIdentity identity() const { return SyncIdentity(settings); }
    /// The vault's files as a device would read them.
    SyncFiles vaultFiles(const VaultRef &ref) const
    {
        // A blob that does not open with this key and a document that cannot be read both come out
        // as no files at all.
        const std::optional<QString> plain = SealedBlob::open(ref.key, maker.vaults.value(ref.id).blob);
        return plain ? VaultDocument::read(*plain).files.value_or(SyncFiles()) : SyncFiles();
    }
    // The entries are inserted as raw JSON, so store("X", "y") gives
    // {"profiles":[X],"active":"y"}. Without the second argument the "active" field is left out
    // entirely, which the purge tests rely on when they compare whole texts.
    static QByteArray store(const char *entries, const char *active = nullptr)
    {
        QByteArray text = QByteArray(R"({"profiles":[)") + entries + "]";
        if (active)
            text += QByteArray(R"(,"active":")") + active + '"';
        return text + '}';
    }
};

TEST_F(OtherVaultsTest, OffersTheNewestCopyOfEachProfileNotDeletedHere)
{
    // "weg" is newer here than the other entries of this vault, but its local tombstone carries a
    // far later stamp, so it must not be offered.
    storeVaultAt(identity().current(),
                 {{QStringLiteral("profiles.json"),
                   store(R"({"id":"anna","name":"Anna","at":3000},{"id":"cleo","name":"cleo","at":1000},)"
                         R"({"id":"weg","name":"Weg","at":9000})")},
                  {QStringLiteral("profile_cleo.json"), R"({"vodSortIndex":1})"}});
    storeVaultAt(identity().line(),
                 {{QStringLiteral("profiles.json"),
                   store(R"({"id":"cleo","name":"Cleo","at":3000},{"id":"dora","name":"Dora","at":10})")},
                  {QStringLiteral("profile_cleo.json"), R"({"vodSortIndex":2})"}});
    // "Dora alt" has the same stamp as the copy in the line vault, which was read earlier and
    // therefore stays. "emil" is a tombstone and no offer.
    storeVaultAt(identity().legacy(),
                 {{QStringLiteral("profiles.json"),
                   store(R"({"id":"dora","name":"Dora alt","at":10},{"id":"emil","name":"Emil","at":50,"del":true},)"
                         R"({"id":"bert","name":"bert","at":1})")}});
    const qint64 rev = a->sync.rev();

    const QList<FoundProfile> found = QCoro::waitFor(a->sync.findProfiles());
    // Profiles missing on this device come first and the ones it already has come last. Within a
    // group the names sort without regard to case: "bert" stands before "Cleo", though a plain
    // comparison would put the capital first.
    const struct
    {
        QString id;
        QString label;
        bool existsHere;
    } expected[] = {
        {QStringLiteral("bert"), QStringLiteral("alte Fassung"), false},
        {QStringLiteral("cleo"), QStringLiteral("Wiedergabeliste"), false},
        {QStringLiteral("dora"), QStringLiteral("Wiedergabeliste"), false},
        {QStringLiteral("anna"), QStringLiteral("Konto"), true},
    };
    ASSERT_EQ(found.size(), std::size(expected));
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].profile.id, expected[i].id) << i;
        EXPECT_EQ(found[i].label, expected[i].label) << expected[i].id.toStdString();
        EXPECT_EQ(found[i].existsHere, expected[i].existsHere) << expected[i].id.toStdString();
    }
    EXPECT_EQ(found[1].profile.name, QStringLiteral("Cleo")) << "the newer copy";
    EXPECT_EQ(*found[1].files.find(QStringLiteral("profile_cleo.json")), QStringLiteral(R"({"vodSortIndex":2})"))
        << "with the files of its vault";
    EXPECT_EQ(found[2].profile.name, QStringLiteral("Dora")) << "an equal stamp keeps the first find";
    // Keeping the revision matters because taking over that of a vault merely looked at would let
    // a later upload pass as up to date without its contents having been merged.
    EXPECT_EQ(a->sync.rev(), rev) << "looking is no pull";
}

TEST_F(OtherVaultsTest, WithoutAnAccountKeyTheLineVaultIsFoundOnceUnderItsLabel)
{
    // Without an account key the current vault and the line vault are the same record. The key has
    // to go before identity() is asked, or the content would be stored for the wrong set of
    // vaults.
    settings.syncKonto = QString();
    storeVaultAt(identity().line(),
                 {{QStringLiteral("profiles.json"), store(R"({"id":"cleo","name":"Cleo","at":1})")}});
    const QList<FoundProfile> found = QCoro::waitFor(a->sync.findProfiles());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].label, QStringLiteral("Wiedergabeliste"));
}

TEST_F(OtherVaultsTest, ImportsProfilesOfTwoVaultsWithTheirDataAndKeepsTheActiveOne)
{
    // The third file belongs to no listed profile; it shows that an import does not copy the whole
    // vault.
    storeVaultAt(identity().line(),
                 {{QStringLiteral("profiles.json"), store(R"({"id":"cleo","name":"Cleo","at":3000})")},
                  {QStringLiteral("profile_cleo.json"), R"({"vodSortIndex":2})"},
                  {QStringLiteral("profile_other.json"), R"({"vodSortIndex":9})"}});
    storeVaultAt(identity().legacy(),
                 {{QStringLiteral("profiles.json"), store(R"({"id":"dora","name":"Dora","at":3})")},
                  {QStringLiteral("profile_dora.json"), R"({"vodSortIndex":3})"}});
    const QList<FoundProfile> found = QCoro::waitFor(a->sync.findProfiles());
    ASSERT_EQ(found.size(), 2);

    // The result counts the imported profiles, here one from each of the two vaults.
    EXPECT_EQ(QCoro::waitFor(a->sync.importProfiles(found)), 2);
    settle(*a);
    EXPECT_EQ(names(*a), (QStringList{"Anna", "Ben", "Cleo", "Dora"}));
    // Imported profiles do not take over the selection, even though two new ones have joined the
    // list.
    EXPECT_EQ(a->store.activeId(), QStringLiteral("ben"));
    EXPECT_EQ(read(*a, QStringLiteral("profile_cleo.json")), R"({"vodSortIndex":2})");
    EXPECT_EQ(read(*a, QStringLiteral("profile_dora.json")), R"({"vodSortIndex":3})");
    EXPECT_FALSE(QFile::exists(path(*a, QStringLiteral("profile_other.json")))) << "only the chosen profiles' data";
    const SyncFiles uploaded = vaultFiles(identity().current());
    EXPECT_TRUE(uploaded.contains(QStringLiteral("profile_dora.json"))) << "the import is uploaded";

    EXPECT_EQ(QCoro::waitFor(a->sync.importProfiles({})), 0);
}

TEST_F(OtherVaultsTest, PurgingLeavesATombstoneInTheCurrentVault)
{
    const VaultRef current = identity().current();
    // The text is parsed into the ordered type and dumped again below, so the comparisons cover
    // the order of entries and fields. A missing profiles.json gives a null value, which equals
    // none of the expected texts.
    const auto entriesOf = [this, current] {
        const SyncFiles files = vaultFiles(current);
        const QString *text = files.find(QStringLiteral("profiles.json"));
        return text ? Json::parse(text->toStdString()) : Json();
    };
    // The clock is not moved in this test, so each purge stamps its tombstone with this same time
    // and one expected text serves them all.
    const qint64 now = scheduler.clock.nowMs();
    const std::string tombstone = [&](const char *id) {
        return Json::object({{"id", id}, {"name", ""}, {"at", now}, {"del", true}}).dump();
    }("x");

    // Listed once, without a data file, and active: the entry becomes the tombstone, "active" goes.
    storeVaultAt(current, {{QStringLiteral("profiles.json"), store(R"({"id":"x","name":"X","at":1})", "x")}});
    QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("x")));
    EXPECT_EQ(entriesOf().dump(), R"({"profiles":[)" + tombstone + "]}");

    // Not listed at all: the tombstone is added all the same; another active profile and its data stay.
    storeVaultAt(current, {{QStringLiteral("profiles.json"), store(R"({"id":"y","name":"Y","at":1})", "y")},
                           {QStringLiteral("profile_y.json"), "{}"}});
    QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("x")));
    EXPECT_EQ(entriesOf().dump(), R"({"profiles":[{"id":"y","name":"Y","at":1},)" + tombstone + R"(],"active":"y"})");
    EXPECT_TRUE(vaultFiles(current).contains(QStringLiteral("profile_y.json")));

    // Just the tombstone and no data file: nothing to send.
    const qsizetype postsBefore = posts();
    // An unneeded upload would raise the vault's revision and make the other devices fetch it
    // again, so the purge has to notice that nothing would change.
    QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("x")));
    EXPECT_EQ(posts(), postsBefore);

    // A data file left over is removed.
    storeVaultAt(current, {{QStringLiteral("profiles.json"), store(tombstone.c_str())},
                           {QStringLiteral("profile_x.json"), "{}"}});
    QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("x")));
    EXPECT_FALSE(vaultFiles(current).contains(QStringLiteral("profile_x.json")));
}

TEST_F(OtherVaultsTest, AProfilePurgedOnOneDeviceLeavesTheOtherOnItsNextPull)
{
    giveProfiles(*b, "bob", "x");
    put(*b, QStringLiteral("profile_x.json"), R"({"vodSortIndex":1})");
    init(*b);
    // This puts b's profiles and the data file into the vault; the assertion below makes sure that
    // there is something for the purge to remove.
    run(*b, b->sync.pullAndMerge());
    ASSERT_TRUE(vaultFiles(identity().current()).contains(QStringLiteral("profile_x.json")));

    use(*a);
    // The tombstone takes its stamp from this clock. Moving it on by a second makes the deletion
    // later than b's upload, as the newer entry wins when b merges.
    scheduler.advanceMs(1000);
    QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("x")));

    use(*b);
    // Device b learns of the deletion only through the vault: the pull has to remove the entry
    // from its list and the data file from its folder.
    run(*b, b->sync.pullAndMerge());
    EXPECT_EQ(names(*b), QStringList{QStringLiteral("bob")});
    EXPECT_FALSE(QFile::exists(path(*b, QStringLiteral("profile_x.json"))));
}

TEST_F(OtherVaultsTest, APurgeRefusedAsOutOfDateReadsTheVaultAgainOnce)
{
    const VaultRef current = identity().current();
    // The vault starts at revision 12. The first upload is refused, the vault is read again and
    // sent a second time, still naming 12, and the server then stores it as 13: two reads and two
    // uploads.
    storeVaultAt(current, {{QStringLiteral("profiles.json"), store(R"({"id":"x","name":"X","at":1})")}}, 12);
    maker.stale = FakeMakerServer::Stale::once;
    qsizetype postsBefore = posts(), getsBefore = gets();
    QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("x")));
    EXPECT_EQ(posts() - postsBefore, 2);
    EXPECT_EQ(gets() - getsBefore, 2);
    EXPECT_EQ(maker.vaults.value(current.id).rev, 13) << "sent with the revision its fetch learnt";
    EXPECT_EQ(maker.requestsTo("/sync.php", "POST").last().body.contains("\"rev\":12"), true);

    // If the refusal persists, the purge ends after its second upload and logs the failure, so a
    // busy vault cannot keep it in an endless loop.
    maker.stale = FakeMakerServer::Stale::always;
    storeVaultAt(current, {{QStringLiteral("profiles.json"), store(R"({"id":"z","name":"Z","at":1})")}});
    postsBefore = posts();
    QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("z")));
    EXPECT_EQ(posts() - postsBefore, 2) << "once more, not again";
    EXPECT_TRUE(logText().contains(QStringLiteral("ABGLEICH: Loeschen im Tresor fehlgeschlagen")));
}

// A vault whose profiles.json holds an id twice, the second time as an older tombstone, and an id that cannot name
// a file: the profile is offered once, imported once, and its data stays here and in the vault.
TEST_F(OtherVaultsTest, ADoubledIdInTheVaultIsOfferedAndImportedOnceWithItsData)
{
    put(*a, QStringLiteral("profile_kx.json"), R"({"favorites":{"live":[7]},"favoritesAt":{"live":{"7":5}}})");
    // "kx" exists on both sides with different favorites, 7 here and 8 in the vault, each with its
    // own time. Neither side knows of a removal, so a correct merge keeps both.
    put(*a, QStringLiteral("profiles.json"),
        R"({"profiles":[{"id":"anna","name":"Anna","at":2000},{"id":"kx","name":"Kim","at":2000}],"active":"kx"})");
    // init() has already run in SetUp() with the earlier list, so the store must read the replaced
    // file before it knows "kx".
    QCoro::waitFor(a->store.reload());
    // The tombstone of "kx" at 2500 lies between two live entries at 3000. The newest state is
    // live, so the profile must not count as deleted, whichever of its entries is read last.
    storeVaultAt(identity().current(),
                 {{QStringLiteral("profiles.json"),
                   store(R"({"id":"kx","name":"Kim","at":3000},{"id":"kx","name":"","at":2500,"del":true},)"
                         R"({"id":"kx","name":"Kim","at":3000},{"id":"../x","name":"Weg","at":1},)"
                         R"({"id":"neu","name":"Neu","at":1})")},
                  {QStringLiteral("profile_kx.json"), R"({"favorites":{"live":[8]},"favoritesAt":{"live":{"8":6}}})"}});

    const QList<FoundProfile> found = QCoro::waitFor(a->sync.findProfiles());
    QStringList ids;
    for (const FoundProfile &f : found)
        ids << f.profile.id;
    // "neu" comes first because this device does not have it yet; "kx" is offered although it
    // exists here.
    EXPECT_EQ(ids, (QStringList{"neu", "kx"})) << "once each, and no id that cannot be a file name";

    EXPECT_EQ(QCoro::waitFor(a->sync.importProfiles(found)), 2);
    settle(*a);
    EXPECT_EQ(names(*a), (QStringList{"Anna", "Kim", "Neu"}));
    // Had the older tombstone been taken over, "kx" would be listed here, and the next upload
    // would spread its deletion.
    EXPECT_TRUE(a->store.deletedIds().isEmpty());
    const Json data = Json::parse(read(*a, QStringLiteral("profile_kx.json")).toStdString());
    EXPECT_EQ(data["favorites"]["live"].dump(), "[7,8]") << "both sides' data";
    const Json uploaded =
        Json::parse(vaultFiles(identity().current()).find(QStringLiteral("profiles.json"))->toStdString());
    QStringList uploadedIds;
    for (const Json &p : uploaded["profiles"]) {
        uploadedIds << QString::fromStdString(p["id"].get<std::string>());
        EXPECT_FALSE(p.contains("del"));
    }
    EXPECT_EQ(uploadedIds.count(QStringLiteral("kx")), 1) << "one live entry per id goes up";
    EXPECT_TRUE(vaultFiles(identity().current()).contains(QStringLiteral("profile_kx.json")));
}

// The only profile of a device, deleted in the import dialog: the store keeps it, and the vault gets no tombstone
// that the next pull would turn into the loss of the profile and its data.
TEST_F(OtherVaultsTest, TheOnlyProfileHereIsNeitherDeletedNorPurged)
{
    put(*b, QStringLiteral("profiles.json"), R"({"profiles":[{"id":"solo","name":"Solo","at":1000}],"active":"solo"})");
    put(*b, QStringLiteral("profile_solo.json"), R"({"favorites":{"live":[3]}})");
    init(*b);
    // The profile has to be in the vault before the deletion, so that the purge finds a live entry
    // which it could wrongly replace.
    run(*b, b->sync.uploadNow());
    const qsizetype postsBefore = posts();

    QCoro::waitFor(b->store.deleteProfile(QStringLiteral("solo")));
    // The purge reports success though it sent nothing: leaving the only profile alone is not a
    // failure, and nothing is logged or retried for it.
    EXPECT_TRUE(QCoro::waitFor(b->sync.purgeProfile(QStringLiteral("solo"))));
    settle(*b);
    EXPECT_EQ(posts(), postsBefore) << "nothing sent";

    // Pulling once more shows that neither the vault nor the merge brings in a deletion
    // afterwards.
    run(*b, b->sync.pullAndMerge());
    EXPECT_EQ(names(*b), QStringList{QStringLiteral("Solo")});
    EXPECT_EQ(read(*b, QStringLiteral("profile_solo.json")), R"({"favorites":{"live":[3]}})");
    EXPECT_TRUE(
        SyncMerge::tombstonedIds(*vaultFiles(identity().current()).find(QStringLiteral("profiles.json"))).isEmpty());
}

// A deletion the server answers without a revision was not stored.
TEST_F(OtherVaultsTest, APurgeAnsweredWithoutARevisionFailsAndIsLogged)
{
    storeVaultAt(identity().current(), {{QStringLiteral("profiles.json"), store(R"({"id":"x","name":"X","at":1})")}});
    // The server answers the upload but names no revision. Without one the device cannot tell
    // which state its next upload would build on, so the purge must not report success.
    maker.storesWithoutRev = true;
    EXPECT_FALSE(QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("x"))));
    EXPECT_TRUE(logText().contains(QStringLiteral("ABGLEICH: Loeschen im Tresor fehlgeschlagen")));
    maker.storesWithoutRev = false;
    EXPECT_TRUE(QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("x"))));
}

// A vault read answered by a maintenance page (200 with HTML), or a blob under another key: the deletion did not
// reach the vault. It fails, is logged, and the next upload carries the local tombstone there.
TEST_F(OtherVaultsTest, APurgeOnAVaultThatCannotBeReadFailsAndGoesWithTheNextUpload)
{
    const VaultRef current = identity().current();
    for (const bool wartung : {true, false}) {
        SCOPED_TRACE(wartung ? "maintenance page" : "another key");
        QCoro::waitFor(a->store.deleteProfile(QStringLiteral("ben")));
        settle(*a);
        // This puts a live "ben" back into the vault, so each round starts with a deletion that is
        // known only on the device.
        storeVaultAt(current, {{QStringLiteral("profiles.json"), store(R"({"id":"ben","name":"Ben","at":2000})")}});
        if (wartung)
            maker.notJson = true;
        else
            maker.vaults[current.id].blob = *SealedBlob().seal(crypto::sha256("other"), QStringLiteral("{}"));
        // The record keeps its id but is sealed with another key, so the download succeeds and
        // only the opening fails.
        const qsizetype postsBefore = posts();
        const QString failedNote = QStringLiteral("ABGLEICH: Loeschen im Tresor fehlgeschlagen");
        // The log runs on through both rounds, so the note is counted before and after instead of
        // merely being looked for.
        const qsizetype notesBefore = logText().count(failedNote);
        EXPECT_FALSE(QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("ben"))));
        EXPECT_EQ(posts(), postsBefore) << "nothing written over a vault that was not read";
        EXPECT_EQ(logText().count(failedNote), notesBefore + 1);

        maker.notJson = false;
        // In the second round the blob under the other key is still in place here. The purge left
        // it alone, whereas the regular upload writes a vault in its stead that opens with the
        // current key again.
        run(*a, a->sync.flush());
        EXPECT_GT(posts(), postsBefore) << "the pending deletion goes with the next upload";
        const SyncFiles uploaded = vaultFiles(current);
        const QString *list = uploaded.find(QStringLiteral("profiles.json"));
        ASSERT_TRUE(list);
        EXPECT_TRUE(SyncMerge::tombstonedIds(*list).contains(QStringLiteral("ben")));
    }
}

TEST_F(OtherVaultsTest, WithoutSyncNothingIsFoundImportedOrPurged)
{
    // The vault is stored while the settings still describe the line; once they are cleared below,
    // identity() could no longer name it.
    storeVaultAt(identity().line(),
                 {{QStringLiteral("profiles.json"), store(R"({"id":"cleo","name":"Cleo","at":1})")}});
    settings.syncKonto = QString();
    // A vault needs either an account key or the line's access data. A playlist address with empty
    // user name and password provides neither, so sync has nothing to work with.
    settings.sourceKind = SourceKind::m3u;
    settings.m3uUrl = QStringLiteral("http://provider.test/list.m3u");
    settings.xtreamUsername = QString();
    settings.xtreamPassword = QString();
    const qsizetype requestsBefore = maker.requests().size();
    EXPECT_TRUE(QCoro::waitFor(a->sync.findProfiles()).isEmpty());
    FoundProfile some;
    some.profile.id = QStringLiteral("cleo");
    // The profile is handed over directly because findProfiles() returns none here; the import has
    // to refuse by itself and report 0.
    EXPECT_EQ(QCoro::waitFor(a->sync.importProfiles({some})), 0);
    QCoro::waitFor(a->sync.purgeProfile(QStringLiteral("anna")));
    // The unchanged count covers all three calls: none of them may contact the server without a
    // vault to address.
    EXPECT_EQ(maker.requests().size(), requestsBefore);
}

} // namespace
