/*
 * Checks what the store puts in order by itself while it loads profiles. Each store test writes
 * profiles.json and, where needed, data files, runs init() or reload(), and then compares the
 * profiles in memory with the files left on disk. The load joins profiles of one name, reduces a
 * doubled id to one entry, drops untouched placeholders and hashes plain PINs. These steps touch
 * the list, the active id, the tombstones and the data files together, so the tests look at
 * several of them at once. Table tests share one store across their cases and must therefore
 * rewrite their files before each reload().
 */
#include "core/profiles/pin_hash.h"
#include "profile_store_fixture.h"

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

class ProfileCleanupTest : public ProfileStoreTest
{
protected:
    // Keeps the store's order and does not sort, so comparisons with it check the order of the
    // profiles too.
    QStringList ids() const
    {
        QStringList out;
        for (const Profile &p : m_store.profiles())
            out << p.id;
        return out;
    }
};

TEST_F(ProfileCleanupTest, ProfilesOfOneNameBecomeTheOneWithTheSmallestIdWithTheNewerFieldsAndBothDataFiles)
{
    // "Kinder" and " kinder " count as one name: case and outer spaces do not matter. k1 survives
    // by its id, although k2 is newer (20 against 10) and is the active one.
    put(u"profiles.json"_s,
        store({profil("k2", "Kinder",
                      R"(,"isKids":true,"pin":"1234","avatarIndex":3,"maxFsk":6,"at":20,)"
                      R"("allowed":{"live":["7"]},"accent":"ember")"),
               profil("a", "Anna"), profil("k1", " kinder ", R"(,"at":10,"accent":"nova","fAt":{"accent":10})")},
              "k2"));
    // Each file has something the other lacks, so the joined file shows whether both were read:
    // the favourites come from k2 and the films from both.
    put(u"profile_k1.json"_s, R"({"movies":{"1":{"pos":1,"at":5}}})");
    put(u"profile_k2.json"_s, R"({"favorites":{"live":[3]},"movies":{"2":{"pos":2,"at":6}}})");
    put(u"category_order_k2.json"_s, "{}");
    init();
    // k1 stays at its own place behind "a" and does not move up to where k2 stood.
    EXPECT_EQ(ids(), (QStringList{"a", "k1"}));
    const std::shared_ptr<Profile> k1 = m_store.liveProfile(u"k1"_s);
    EXPECT_EQ(k1->name, u"Kinder"_s) << "the fields of the newer one";
    EXPECT_TRUE(k1->isKids);
    EXPECT_EQ(k1->avatarIndex, 3);
    EXPECT_EQ(k1->maxFsk, 6);
    EXPECT_EQ(k1->allowedFor(u"live"_s), QSet<QString>{"7"});
    // The survivor takes over the newer entry's stamp 20. The join itself does not count as a
    // change made now.
    EXPECT_EQ(k1->updatedAtMs, 20);
    EXPECT_TRUE(k1->pinPasst(u"1234"_s));
    EXPECT_EQ(k1->accent, u"nova"_s) << "the look stays the survivor's";
    EXPECT_EQ(m_store.activeId(), u"k1"_s) << "the active member hands over";
    ASSERT_EQ(m_store.tombstones().size(), 1);
    EXPECT_EQ(m_store.tombstones().first().id, u"k2"_s);
    // The tombstone, in contrast, is stamped with the time of the join.
    EXPECT_EQ(m_store.tombstones().first().updatedAtMs, now());
    EXPECT_EQ(get(u"profile_k1.json"_s),
              R"({"favorites":{"live":[3]},"movies":{"1":{"pos":1,"at":5},"2":{"pos":2,"at":6}}})")
        << "the data of both";
    // Both files of the member go once its data is in the survivor's file.
    EXPECT_FALSE(exists(u"profile_k2.json"_s));
    EXPECT_FALSE(exists(u"category_order_k2.json"_s));
    // Two live profiles and the tombstone of k2, which is stored in the same list.
    EXPECT_EQ(json(u"profiles.json"_s)["profiles"].size(), 3U);
}

// A store that holds an id twice (a vault of older versions wrote it so) reads it as one profile: the newer entry,
// on a tie the tombstone. The same-name join never takes a profile as its own member, so its data stays.
TEST_F(ProfileCleanupTest, ADoubledIdIsOneProfileAndKeepsItsData)
{
    // Stamps of today: tombstones older than 90 days go at the load.
    const QByteArray at = ",\"at\":" + QByteArray::number(now() - 10);
    // One millisecond older than the other stamp, the smallest difference that can decide between
    // the two entries.
    const QByteArray vorher = ",\"at\":" + QByteArray::number(now() - 11);
    const struct
    {
        const char *fall;
        QByteArray second;
        bool live;
    } faelle[] = {
        {"the same entry twice", profil("kx", "Kim", at), true},
        {"an older tombstone", profil("kx", "", vorher + R"(,"del":true)"), true},
        {"a tombstone of the same time", profil("kx", "", at + R"(,"del":true)"), false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        // The first "kx" entry is the same in each case, so the outcome depends on the second
        // entry alone. "kx" is active, which makes the load find a new active profile when the
        // tombstone wins.
        put(u"profiles.json"_s, store({profil("a", "Anna"), profil("kx", "Kim", at), f.second}, "kx"));
        put(u"profile_kx.json"_s, R"({"favorites":{"live":[7]}})");
        put(u"category_order_kx.json"_s, R"({"at":1,"sections":{}})");
        QCoro::waitFor(m_store.reload());
        EXPECT_EQ(ids(), f.live ? (QStringList{"a", "kx"}) : QStringList{"a"});
        // The losing entry leaves nothing behind: an older tombstone beside the live profile is
        // not kept as a tombstone.
        EXPECT_EQ(m_store.tombstones().size(), f.live ? 0 : 1);
        if (f.live) {
            EXPECT_EQ(get(u"profile_kx.json"_s), R"({"favorites":{"live":[7]}})");
            EXPECT_TRUE(exists(u"category_order_kx.json"_s));
        }
        // Saved explicitly so that the file is certain to show the state in memory, whether or not
        // the load wrote it.
        QCoro::waitFor(m_store.saveProfiles());
        EXPECT_EQ(json(u"profiles.json"_s)["profiles"].size(), 2U) << "each id once in the written store";
    }
}

TEST_F(ProfileCleanupTest, AMembersDataJoinsTheSurvivorsOrMovesWhenItHasNone)
{
    // The names differ only in case. "a" survives by its id, so b's data has to change files and
    // the active id has to follow.
    const QByteArray text = store({profil("b", "Ben", R"(,"at":5)"), profil("a", "ben")}, "b");
    const struct
    {
        // In the first case the single value lastTab stays the survivor's 1, while the films are
        // joined by id. In the second there is nothing to join, so the text arrives as it was,
        // with lastTab 2.
        const char *fall;
        QByteArray survivor; // empty: no data file
        QByteArray joined;
    } faelle[] = {
        {"survivor has data: both are joined", R"({"lastTab":1,"movies":{"7":{"pos":1,"at":4}}})",
         R"({"lastTab":1,"movies":{"7":{"pos":1,"at":4},"8":{"pos":2,"at":3}}})"},
        {"survivor has none: the member's file moves", {}, R"({"lastTab":2,"movies":{"8":{"pos":2,"at":3}}})"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        put(u"profiles.json"_s, text);
        // The case before left the joined file here. Without the removal the survivor would never
        // be without data.
        QFile::remove(file(u"profile_a.json"_s));
        if (!f.survivor.isEmpty())
            put(u"profile_a.json"_s, f.survivor);
        put(u"profile_b.json"_s, R"({"lastTab":2,"movies":{"8":{"pos":2,"at":3}}})");
        QCoro::waitFor(m_store.reload());
        EXPECT_EQ(ids(), QStringList{"a"});
        EXPECT_FALSE(exists(u"profile_b.json"_s));
        EXPECT_EQ(get(u"profile_a.json"_s), f.joined);
        EXPECT_EQ(m_store.activeId(), u"a"_s);
    }
}

TEST_F(ProfileCleanupTest, GroupsComeInNameOrderSortedByIdWithoutTombstones)
{
    // Zoe and Max each occur with differing case or spaces, Eva just once. A name with a single
    // profile forms no group.
    const QList<Profile> alle{Profile{u"z"_s, u"Zoe"_s, false, {}, 0},  Profile{u"m"_s, u"Max"_s, false, {}, 0},
                              Profile{u"b"_s, u" zoe"_s, false, {}, 0}, Profile{u"c"_s, u"MAX"_s, false, {}, 0},
                              Profile{u"a"_s, u"Max"_s, false, {}, 0},  Profile{u"e"_s, u"Eva"_s, false, {}, 0}};
    QList<Profile> mitGrab = alle;
    // Index 4 is "a", the smallest id among the three called Max. Being deleted it must not count,
    // or the group would read "a,c,m".
    mitGrab[4].deleted = true;
    QStringList gruppen;
    for (const QList<Profile> &gruppe : ProfileManager::dedupeGroups(mitGrab)) {
        QStringList ids;
        for (const Profile &p : gruppe)
            ids << p.id;
        gruppen << ids.join(u',');
    }
    // The groups are not in alphabetical order: Zoe, whose name comes first in the list, stands
    // before Max.
    EXPECT_EQ(gruppen, (QStringList{"b,z", "c,m"}));
}

TEST_F(ProfileCleanupTest, AnUntouchedPlaceholderGoesAndOneWithHistoryStays)
{
    // A file that parses but holds no history lets the placeholder go, even "[1]". One that cannot
    // be parsed keeps it, because nothing shows that it is empty.
    const struct
    {
        const char *fall;
        QByteArray daten; // empty: no data file
        bool bleibt;
    } faelle[] = {
        {"no data file", {}, false},
        {"empty lists", R"({"favorites":{"live":[],"vod":[]},"movies":{}})", false},
        {"not an object", "[1]", false},
        {"one favourite", R"({"favorites":{"live":[7]}})", true},
        {"one watched film", R"({"movies":{"5":{"pos":1,"dur":2,"at":3}}})", true},
        {"unreadable", "{", true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        // "auto" marks the placeholder. It is the active profile here, so its removal must also
        // hand over to "a".
        put(u"profiles.json"_s, store({profil("p1", "Standard", R"(,"auto":true)"), profil("a", "Anna")}, "p1"));
        QFile::remove(file(u"profile_p1.json"_s));
        if (!f.daten.isEmpty())
            put(u"profile_p1.json"_s, f.daten);
        QCoro::waitFor(m_store.reload());
        EXPECT_EQ(ids(), f.bleibt ? (QStringList{"p1", "a"}) : QStringList{"a"});
        EXPECT_EQ(m_store.activeId(), f.bleibt ? u"p1"_s : u"a"_s);
        // A removed placeholder leaves its id among the deleted ones, and its data file goes with
        // it.
        EXPECT_EQ(m_store.deletedIds().contains(u"p1"_s), !f.bleibt);
        EXPECT_EQ(exists(u"profile_p1.json"_s), f.bleibt);
    }

    // The id "default" is the exception: it disappears in the same way but is not recorded as
    // deleted.
    put(u"profiles.json"_s, store({profil("default", "Standard", R"(,"auto":true)"), profil("a", "Anna")}, "a"));
    QCoro::waitFor(m_store.reload());
    EXPECT_EQ(ids(), QStringList{"a"});
    EXPECT_TRUE(m_store.tombstones().isEmpty()) << "the old implicit profile goes without a tombstone";

    // The last table case left an unreadable file for p1, which would count as history and keep p1
    // alive.
    QFile::remove(file(u"profile_p1.json"_s));
    put(u"profiles.json"_s,
        store({profil("p1", "Standard", R"(,"auto":true)"), profil("p2", "Zwei", R"(,"auto":true)")}, "p2"));
    QCoro::waitFor(m_store.reload());
    EXPECT_EQ(ids(), QStringList{"p2"}) << "the last profile stays, placeholder or not";
}

TEST_F(ProfileCleanupTest, PlainPinsOfAnOlderFileAreHashedOnceWithoutNewStamps)
{
    // Stamps and a tombstone are part of the input because hashing must reach the tombstone's PIN
    // too, yet must not make an entry look newly changed.
    put(u"profiles.json"_s, store({profil("a", "Anna", R"(,"pin":"1234","at":7,"fAt":{"name":7})"),
                                   profil("t", "Tot", R"(,"pin":"5555","del":true)"), profil("b", "Ben")},
                                  "a"));
    init();
    const Json saved = json(u"profiles.json"_s)["profiles"];
    const QString pin = QString::fromStdString(saved[0]["pin"].get<std::string>());
    EXPECT_TRUE(PinHash::istHash(pin));
    // Live profiles are written before tombstones, so "t" moves from the second place to index 2.
    EXPECT_TRUE(PinHash::istHash(QString::fromStdString(saved[2]["pin"].get<std::string>()))) << "tombstones too";
    EXPECT_EQ(saved[0]["at"], 7);
    EXPECT_EQ(saved[0]["fAt"].dump(), R"({"name":7})");
    // The backup is rewritten as well; otherwise the plain PINs would live on in it.
    EXPECT_EQ(json(u"profiles.bak.json"_s), json(u"profiles.json"_s));
    EXPECT_EQ(m_sync.pushes, 1);
    EXPECT_TRUE(m_store.active().pinPasst(u"1234"_s));
    EXPECT_FALSE(m_store.active().pinPasst(u"12345"_s));

    // The second load finds hashes only, so it has no reason to save and push again.
    QCoro::waitFor(m_store.reload());
    EXPECT_EQ(m_sync.pushes, 1) << "nothing left to convert";
    EXPECT_TRUE(m_store.active().pinPasst(u"1234"_s));
}

} // namespace
