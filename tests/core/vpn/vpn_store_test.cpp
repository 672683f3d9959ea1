/*
 * Exercises VpnStore against a real JSON file in a temporary app root, with a fake clock and fake
 * secret stores in place of the system's. A typical test puts JSON on disk, loads a store, changes
 * it through its coroutine calls and then compares both the store's memory and the file read back.
 * Geheimfach is a process-wide singleton that seals and opens passwords, so whichever secret store
 * it holds at that moment decides which sealed texts can be opened. Json is the ordered variant,
 * so comparisons of dumped text also check the key order.
 */
#include "core/config/geheimfach.h"
#include "core/diagnostics/crash_log.h"
#include "core/vpn/vpn_store.h"
#include "support/fake_clock.h"
#include "support/fake_secret_store.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using Json = nlohmann::ordered_json;

namespace {

class VpnStoreTest : public ::testing::Test
{
protected:
    // The singleton outlives each fixture, so a test that swaps the secret store would otherwise
    // pass it on to the next one. That is why the store is set both before and after.
    void SetUp() override { Geheimfach::instance().setStore(device); }
    void TearDown() override { Geheimfach::instance().setStore(device); }

    QString file() const { return root.supportFile(VpnStore::kFileName); }
    void put(const Json &json) const { put(QByteArray::fromStdString(json.dump())); }
    // Truncate matters because several tests put a second, shorter file over the first. A failed
    // ASSERT here leaves only this helper, and the calling test runs on.
    void put(const QByteArray &bytes) const
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A missing file and an empty one both give an empty array.
    QByteArray raw() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Parsing with exceptions off turns a missing or malformed file into a discarded value instead
    // of throwing at this point.
    Json stored() const { return Json::parse(raw().toStdString(), nullptr, false); }
    // The sealed form of `text` under the key of `store`'s device; this device's key ring is back afterwards.
    std::string sealOn(const std::shared_ptr<test::FakeSecretStore> &store, const QString &text)
    {
        Geheimfach &fach = Geheimfach::instance();
        // The store must be swapped before oeffnen(), so that the text is sealed under the key of
        // that store. The last step restores only the store and does not call oeffnen() again.
        fach.setStore(store);
        QCoro::waitFor(fach.oeffnen());
        const QString sealed = QCoro::waitFor(fach.verschliessen(text));
        fach.setStore(device);
        return sealed.toStdString();
    }
    std::string seal(const QString &text) { return sealOn(device, text); }
    std::string sealElsewhere(const QString &text) { return sealOn(otherDevice, text); }
    // Opens with the secret store set at the time of the call, so a text from sealElsewhere() does
    // not open here. The value has to be a JSON string, since get() throws on other types.
    static QString open(const Json &value)
    {
        return QCoro::waitFor(Geheimfach::instance().aufschliessen(QString::fromStdString(value.get<std::string>())));
    }
    // Each call builds a new store over the same file, much like a restart of the app: only what
    // reached the disk is carried over.
    std::unique_ptr<VpnStore> loaded()
    {
        auto store = std::make_unique<VpnStore>(&clock);
        QCoro::waitFor(store->load());
        return store;
    }
    // The keys stand in the order in which the store writes them. Ordered JSON objects compare
    // equal only with equal key order, and one test compares a whole entry from the file with this
    // one.
    static Json entry(const char *id, const std::string &password, qint64 at = 1000)
    {
        return {{"id", id},        {"name", id},           {"ovpn", "remote vpn.example.net 1194"},
                {"username", "u"}, {"password", password}, {"at", at}};
    }
    static VpnProfile profile(const char *id, const char *password = "pw")
    {
        return {QString::fromUtf8(id), QString::fromUtf8(id), QStringLiteral("remote x"), QStringLiteral("u"),
                QString::fromUtf8(password)};
    }
    // Keeps the order of the list, so comparisons on the result check the order as well as the
    // membership.
    static QStringList ids(const QList<VpnProfile> &profiles)
    {
        QStringList out;
        for (const VpnProfile &p : profiles)
            out.append(p.id);
        return out;
    }

    // Declared first, so the folder is set up before the other members and goes away after them.
    test::TempAppRoot root;
    // In microseconds, while the file's "at" is in milliseconds: this start is written as
    // 1700000000000.
    test::FakeClock clock{1'700'000'000'000'000};
    std::shared_ptr<test::FakeSecretStore> device = std::make_shared<test::FakeSecretStore>();
    // Stands for a second device with its own key: what is sealed under it cannot be opened with
    // the first store.
    std::shared_ptr<test::FakeSecretStore> otherDevice = std::make_shared<test::FakeSecretStore>();
};

TEST_F(VpnStoreTest, LoadsTheFileAndWritesItBackWithPasswordsSealed)
{
    // The second profile has a numeric id and the third has no "ovpn", so both drop. The fourth
    // has an empty "ovpn", which is enough for it to stay, and as a deleted entry it appears in
    // profiles() but not in lebende().
    put(Json::parse(R"({"profiles":[{"id":"a","name":"Büro","ovpn":"remote a.example 443","username":"anna",
        "password":"geheim","at":5},{"id":1,"ovpn":"x"},{"id":"b","name":"B"},{"id":"c","ovpn":"","at":6,"del":true}],
        "enabled":true,"autoConnect":true,"mode":"turbo","fixedId":"a","priorityOrder":["c",3,"a"],
        "adresseOhneVpn":"192.0.2.1"})"));
    auto store = loaded();
    ASSERT_EQ(ids(store->profiles()), (QStringList{"a", "c"})) << "entries without text id or configuration drop";
    EXPECT_EQ(ids(store->lebende()), QStringList{"a"});
    EXPECT_EQ(store->profiles()[0].password, QStringLiteral("geheim"));
    EXPECT_TRUE(store->enabled() && store->autoConnect());
    EXPECT_EQ(store->mode(), VpnMode::fastest) << "an unknown mode";
    EXPECT_EQ(store->fixedId(), QStringLiteral("a"));
    EXPECT_EQ(store->priorityOrder(), (QStringList{"c", "a"}));
    EXPECT_EQ(store->adresseOhneVpn(), QStringLiteral("192.0.2.1"));

    // The plain password was sealed at load, the file rewritten in its own form.
    Json out = stored();
    ASSERT_TRUE(Geheimfach::istVerschlossen(QString::fromStdString(out["profiles"][0]["password"])));
    EXPECT_EQ(open(out["profiles"][0]["password"]), QStringLiteral("geheim"));
    // The sealed text differs from one sealing to the next, so it is masked to let the rest of the
    // file be compared as one string.
    out["profiles"][0]["password"] = "*";
    // Shows the defaults filled in on writing: a missing name becomes "VPN", the unknown mode
    // becomes "fastest", and the number in the priority order is gone. "del" is written only for
    // the deleted entry.
    EXPECT_EQ(out.dump(), R"({"profiles":[{"id":"a","name":"Büro","ovpn":"remote a.example 443","username":"anna",)"
                          R"("password":"*","at":5},{"id":"c","name":"VPN","ovpn":"","username":"","password":"",)"
                          R"("at":6,"del":true}],"enabled":true,"autoConnect":true,"mode":"fastest","fixedId":"a",)"
                          R"("priorityOrder":["c","a"],"adresseOhneVpn":"192.0.2.1"})");
}

TEST_F(VpnStoreTest, AWrongTypeEndsTheLoadKeepingWhatCameBefore)
{
    // "fixed" is a valid mode, so finding the default afterwards proves that reading stopped at
    // the text in "autoConnect" and did not just reject the mode.
    put(Json::parse(R"({"profiles":[{"id":"a","ovpn":"x"}],"enabled":true,"autoConnect":"ja","mode":"fixed"})"));
    auto store = loaded();
    EXPECT_EQ(ids(store->profiles()), QStringList{"a"});
    EXPECT_TRUE(store->enabled());
    EXPECT_FALSE(store->autoConnect());
    EXPECT_EQ(store->mode(), VpnMode::fastest) << "never reached";

    // Valid JSON whose root is not an object loads as an empty store. In the save that follows,
    // nullopt means that a setting keeps its value.
    put(QByteArray("[1,2]"));
    auto other = loaded();
    EXPECT_TRUE(other->profiles().isEmpty());
    EXPECT_TRUE(QCoro::waitFor(other->saveSettings(true, std::nullopt, VpnMode::priority, std::nullopt)));
    EXPECT_EQ(stored()["mode"], "priority") << "the first save writes the file";
}

TEST_F(VpnStoreTest, AtMostThreeLiveAccessesAndTombstonesStay)
{
    auto store = loaded();
    for (const char *id : {"a", "b", "c"})
        ASSERT_TRUE(QCoro::waitFor(store->upsert(profile(id))));
    const Json before = stored();
    // The fourth live access is not taken in, yet upsert() reports success and the file is still
    // written, which the changed sealed text below makes visible.
    ASSERT_TRUE(QCoro::waitFor(store->upsert(profile("d"))));
    EXPECT_EQ(ids(store->lebende()), (QStringList{"a", "b", "c"}));
    const Json after = stored();
    EXPECT_EQ(after["profiles"].size(), 3u);
    EXPECT_NE(after["profiles"][0]["password"], before["profiles"][0]["password"]) << "rewritten with new nonces";

    // Fixes "b" first, so that removing it has a fixed id to clear.
    ASSERT_TRUE(QCoro::waitFor(store->saveSettings(std::nullopt, std::nullopt, VpnMode::fixed, QStringLiteral("b"))));
    // The tombstone carries the time of removal: 1700000000000 ms at the start plus 10 gives the
    // 1700000000010 expected below.
    clock.advanceMs(10);
    ASSERT_TRUE(QCoro::waitFor(store->remove(QStringLiteral("b"))));
    EXPECT_FALSE(store->fixedId());
    // Tombstones do not count towards the limit. With "b" removed two live accesses remain, so "d"
    // now fits as the third.
    ASSERT_TRUE(QCoro::waitFor(store->upsert(profile("d"))));
    EXPECT_EQ(ids(store->lebende()), (QStringList{"a", "c", "d"}));
    // The tombstone keeps its old place between "a" and "c" as well as its id and name, while
    // configuration, user name and password are emptied.
    const Json tombstone = stored()["profiles"][1];
    EXPECT_EQ(tombstone.dump(), R"({"id":"b","name":"b","ovpn":"","username":"","password":"","at":1700000000010,)"
                                R"("del":true})");
}

TEST_F(VpnStoreTest, CandidatesByMode)
{
    // The priority order names "b" twice and an id that does not exist. Neither may show up in the
    // candidates: "b" comes once, then the accesses not named, in list order.
    put(Json{{"profiles", Json::array({entry("a", ""), entry("b", ""), entry("c", ""), entry("x", "")})},
             {"priorityOrder", Json::array({"b", "gone", "b"})}});
    auto store = loaded();
    ASSERT_TRUE(QCoro::waitFor(store->remove(QStringLiteral("x"))));
    EXPECT_EQ(ids(store->orderedCandidates()), (QStringList{"a", "b", "c"})) << "fastest";
    QCoro::waitFor(store->saveSettings(std::nullopt, std::nullopt, VpnMode::priority, std::nullopt));
    EXPECT_EQ(ids(store->orderedCandidates()), (QStringList{"b", "a", "c"}));
    QCoro::waitFor(store->saveSettings(std::nullopt, std::nullopt, VpnMode::fixed, QStringLiteral("c")));
    EXPECT_EQ(ids(store->orderedCandidates()), QStringList{"c"});
    // The mode stays fixed, but "x" is only a tombstone by now. The choice then falls back to all
    // live accesses and does not end with none.
    QCoro::waitFor(store->saveSettings(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("x")));
    EXPECT_EQ(ids(store->orderedCandidates()), (QStringList{"a", "b", "c"})) << "a removed fixed access";
}

TEST_F(VpnStoreTest, APasswordOfAnotherDeviceIsKeptUntilSomethingNewerReplacesIt)
{
    const std::string foreign = sealElsewhere(QStringLiteral("fremd"));
    put(Json{{"profiles", Json::array({entry("a", foreign, 1000), entry("b", "")})}});
    // The log has to be set up before the load, because the message checked below is written
    // during it.
    QCoro::waitFor(CrashLog::init());
    auto store = loaded();
    EXPECT_TRUE(store->passwortUnlesbar(QStringLiteral("a")));
    EXPECT_FALSE(store->passwortUnlesbar(QStringLiteral("b")));
    // The file says 1000, but in memory the entry counts as older than any real time, so a version
    // from a device that knows the password can win. An empty password, as in "b", is not an
    // unreadable one.
    EXPECT_EQ(store->profiles()[0].at, -1);
    CrashLog::spuelen();
    QFile log(CrashLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(log.readAll())
            .contains(QStringLiteral("VPN: nicht lesbare Passwoerter auf der Platte: 1 (Geraeteschluessel "
                                     "fehlt) — der Tresor liefert sie nach, falls ein anderes Geraet sie hat")));

    // Edited without a new password: the sealed one stays.
    VpnProfile edited = store->profiles()[0];
    edited.name = QStringLiteral("Neu");
    ASSERT_TRUE(QCoro::waitFor(store->upsert(edited)));
    EXPECT_EQ(stored()["profiles"][0]["password"], foreign);
    EXPECT_EQ(stored()["profiles"][0]["name"], "Neu");

    edited.password = QStringLiteral("neu");
    ASSERT_TRUE(QCoro::waitFor(store->upsert(edited)));
    EXPECT_FALSE(store->passwortUnlesbar(QStringLiteral("a")));
    EXPECT_EQ(open(stored()["profiles"][0]["password"]), QStringLiteral("neu"));
}

TEST_F(VpnStoreTest, TheVaultFormOpensPasswordsAndMarksThoseThatDoNotOpen)
{
    // Indented on purpose: with nothing sealed the text must come back unchanged, and parsing and
    // dumping it again would lose the indentation.
    const QByteArray plainFile = QByteArray::fromStdString(
        Json{{"profiles", Json::array({entry("a", "klar"), entry("b", "")})}, {"enabled", true}}.dump(2));
    EXPECT_EQ(QCoro::waitFor(VpnStore::fuerAbgleich(QString::fromUtf8(plainFile))), QString::fromUtf8(plainFile))
        << "byte for byte";
    EXPECT_EQ(QCoro::waitFor(VpnStore::fuerAbgleich(QStringLiteral("kein json"))), QStringLiteral("kein json"));

    // The first password opens here and keeps its time 7. The second does not, so the result
    // carries neither its sealed text nor its time 8.
    const Json sealedFile{{"profiles", Json::array({entry("a", seal(QStringLiteral("meins")), 7),
                                                    entry("b", sealElsewhere(QStringLiteral("fremd")), 8)})}};
    const Json vault =
        Json::parse(QCoro::waitFor(VpnStore::fuerAbgleich(QString::fromStdString(sealedFile.dump()))).toStdString());
    EXPECT_EQ(vault["profiles"][0]["password"], "meins");
    EXPECT_EQ(vault["profiles"][0]["at"], 7);
    EXPECT_EQ(vault["profiles"][1]["password"], "");
    EXPECT_EQ(vault["profiles"][1]["at"], -1) << "any device that can open it wins the merge";
}

TEST_F(VpnStoreTest, AVaultEntryReplacesAnUnopenedOneOnlyWhenNotOlder)
{
    const std::string foreign = sealElsewhere(QStringLiteral("fremd"));
    put(Json{{"profiles", Json::array({entry("a", foreign, 1000), entry("b", foreign, 1000)})}});
    auto store = loaded();
    // Both disk entries have the time 1000. The comparison must use that value and not the -1 held
    // in memory, since 999 would beat -1 and "b" would be overwritten.
    const Json incoming{{"profiles", Json::array({entry("a", "vomTresor", 1000), entry("b", "alt", 999)})}};
    ASSERT_TRUE(QCoro::waitFor(store->ausAbgleichSchreiben(file(), QString::fromStdString(incoming.dump()))));
    // Reads the written file back, so that passwortUnlesbar() answers for the new state.
    QCoro::waitFor(store->neuLaden());

    const Json out = stored();
    EXPECT_EQ(open(out["profiles"][0]["password"]), QStringLiteral("vomTresor")) << "equal age: sealed here";
    EXPECT_FALSE(store->passwortUnlesbar(QStringLiteral("a")));
    // Comparing the whole entry also shows that the -1 from memory did not reach the disk.
    EXPECT_EQ(out["profiles"][1], entry("b", foreign, 1000)) << "older: the disk entry stays as it was";
    EXPECT_TRUE(store->passwortUnlesbar(QStringLiteral("b")));
}

TEST_F(VpnStoreTest, WithoutADeviceKeyNoPasswordReachesTheFile)
{
    auto locked = std::make_shared<test::FakeSecretStore>();
    locked->failing = true;
    Geheimfach::instance().setStore(locked);
    auto store = loaded();
    // The save succeeds although the password could not be sealed: the file gets an empty one and
    // only memory keeps the real one.
    ASSERT_TRUE(QCoro::waitFor(store->upsert(profile("a", "geheim"))));
    EXPECT_EQ(stored()["profiles"][0]["password"], "");
    EXPECT_EQ(store->lebende()[0].password, QStringLiteral("geheim")) << "usable in memory until the end";

    // A plain password already on disk is left there byte for byte, since blanking it without a
    // key would lose it for good.
    put(Json{{"profiles", Json::array({entry("p", "plain")})}});
    const QByteArray before = raw();
    loaded();
    EXPECT_EQ(raw(), before) << "plain passwords are sealed at load only with a key";
}

TEST_F(VpnStoreTest, WritesRunInOrderEachReadingTheFileAtItsTurn)
{
    const std::string foreign = sealElsewhere(QStringLiteral("fremd"));
    put(Json{{"profiles", Json::array({entry("a", "")})}});
    auto store = loaded();
    // The sync writes an access whose password only another device can open, while a save is queued behind it.
    QCoro::Task<bool> sync = store->ausAbgleichSchreiben(
        file(), QString::fromStdString(Json{{"profiles", Json::array({entry("a", foreign, 5000)})}}.dump()));
    QCoro::Task<bool> save = store->merkeAdresseOhneVpn(QStringLiteral("198.51.100.7"));
    EXPECT_TRUE(QCoro::waitFor(std::move(sync)));
    EXPECT_TRUE(QCoro::waitFor(std::move(save)));
    const Json out = stored();
    EXPECT_EQ(out["adresseOhneVpn"], "198.51.100.7");
    EXPECT_EQ(out["profiles"][0]["password"], foreign) << "the save read the sync's file and kept what it cannot open";

    // The file has to go before a folder can take its name, and the backup goes with it so that no
    // earlier copy is left.
    QFile::remove(file());
    QFile::remove(file() + QStringLiteral(".bak"));
    ASSERT_TRUE(QDir().mkpath(file())); // a folder where the file should be: every write fails
    EXPECT_FALSE(QCoro::waitFor(store->merkeAdresseOhneVpn(QStringLiteral("198.51.100.8"))));
    EXPECT_FALSE(QCoro::waitFor(store->remove(QStringLiteral("a")))) << "the chain goes on after a failure";
}

} // namespace
