/*
 * Merges two devices' copies of the synced files, where the first argument is the local side and
 * the second the other one. Change stamps decide field by field, entry by entry or section by
 * section, and ties mostly go to the local side. Most cases therefore run in both argument orders:
 * two devices that merge in opposite directions must reach the same values, or they would keep
 * overwriting each other. mergeAll sits on top, picks the merge by file name and drops the data
 * files of deleted profiles. Results are often compared as text, so the order of keys and entries
 * counts too.
 */
#include "core/sync/sync_merge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

using Json = nlohmann::ordered_json;

// With exceptions switched off, unreadable text yields a discarded value instead of a throw. The
// ordered JSON type keeps keys in the order of the text, which makes comparing dumps meaningful.
Json parsed(const QString &text)
{
    return Json::parse(text.toStdString(), nullptr, false);
}

QString text(const char *json)
{
    return QString::fromUtf8(json);
}

using Merge = QString (*)(const QString &, const QString &);

/// Runs a merge in both argument orders: whichever device merges first, the newer stamp decides.
std::pair<Json, Json> bothWays(Merge merge, const char *a, const char *b)
{
    return {parsed(merge(text(a), text(b))), parsed(merge(text(b), text(a)))};
}

// --- profiles.json ---

TEST(SyncMergeTest, ProfileFieldsGoByTheirOwnStamps)
{
    // In the first case name is stamped 30 against 20 and stays "Lokal", isKids is 5 against 40
    // and becomes true, and the profile's own at is the larger of 30 and 40. In the second, accent
    // has no stamp of its own in a, so it counts as 10 and beats the removal stamped 5 in b. In
    // the third, b lacks pin but stamps it 20 against 10, which makes the absence a removal.
    const struct
    {
        const char *why;
        const char *a;
        const char *b;
        const char *expect; ///< fields of the merged profile, the same in both orders
    } cases[] = {
        {"two renames: the later field stamp wins, another field changed later does not carry the name along",
         R"({"id":"p","name":"Lokal","isKids":false,"at":30,"fAt":{"name":30,"isKids":5}})",
         R"({"id":"p","name":"Fremd","isKids":true,"at":40,"fAt":{"name":20,"isKids":40}})",
         R"({"name":"Lokal","isKids":true,"at":40})"},
        {"a field without its own stamp takes the profile's", R"({"id":"p","name":"Alt","accent":"nova","at":10})",
         R"({"id":"p","name":"Neu","at":20,"fAt":{"accent":5}})", R"({"name":"Neu","accent":"nova","at":20})"},
        {"a removal stamped later takes the field away", R"({"id":"p","name":"A","pin":"h","at":10,"fAt":{"pin":10}})",
         R"({"id":"p","name":"A","at":20,"fAt":{"pin":20,"name":1}})", R"({"name":"A","at":20})"},
        {"a tombstone newer than the other's change stays", R"({"id":"p","name":"Kinder","del":true,"at":50})",
         R"({"id":"p","name":"Kinder","at":40})", R"({"name":"Kinder","del":true,"at":50})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const Json a = Json::parse(c.a), b = Json::parse(c.b), expect = Json::parse(c.expect);
        for (const Json &merged : {SyncMerge::mergeProfilFelder(a, b, a["at"], b["at"]),
                                   SyncMerge::mergeProfilFelder(b, a, b["at"], a["at"])}) {
            for (const auto &[key, value] : expect.items())
                EXPECT_EQ(merged[key], value) << key;
            // The loop above visits just the expected keys, so a pin or tombstone wrongly left in
            // the result would go unnoticed without these two checks.
            EXPECT_EQ(merged.contains("pin"), expect.contains("pin"));
            EXPECT_EQ(merged.contains("del"), expect.contains("del"));
        }
    }

    const Json renamed = SyncMerge::mergeProfilFelder(Json::parse(cases[0].a), Json::parse(cases[0].b), 30, 40);
    EXPECT_EQ(renamed["fAt"].dump(), R"({"name":30,"isKids":40})") << "every field carries its stamp, local first";
    EXPECT_EQ(renamed["id"], "p");
}

TEST(SyncMergeTest, EqualProfileStampsKeepTheLocalProfileUnlessItIsTheAutomaticOne)
{
    // Both stamps are 5, which would normally favour the local side. The auto flag breaks the tie
    // the other way, so that a profile created automatically on a new device cannot replace one
    // the user has named. The flag itself goes with the losing side.
    const Json automatic = Json::parse(R"({"id":"d","name":"Standard","auto":true,"at":5})");
    const Json named = Json::parse(R"({"id":"d","name":"Anna","at":5})");
    const Json merged = SyncMerge::mergeProfilFelder(automatic, named, 5, 5);
    EXPECT_EQ(merged["name"], "Anna");
    EXPECT_FALSE(merged.contains("auto"));
    EXPECT_EQ(SyncMerge::mergeProfilFelder(named, automatic, 5, 5)["name"], "Anna");
    const Json other = Json::parse(R"({"id":"d","name":"Ben","at":5})");
    EXPECT_EQ(SyncMerge::mergeProfilFelder(named, other, 5, 5)["name"], "Anna") << "equal stamps keep the local one";
}

TEST(SyncMergeTest, TheProfileListKeepsTheOtherOrderAndTheLocalActiveProfile)
{
    // The result follows the other side's order, a then b, and appends the local-only c. Profile a
    // takes the name stamped 9 over the one stamped 3 and gains fAt because it was merged from two
    // sides; b and c exist on one side and pass unchanged. Entries without a text id, here the
    // nameless object, the number 7 and the numeric id, are dropped. The local active is null, so
    // the other side's "b" fills it.
    const QString merged = SyncMerge::mergeProfiles(
        text(R"({"profiles":[{"id":"c","name":"C","at":1},{"id":"a","name":"A2","at":9},{"name":"ohne id"}],)"
             R"("active":null})"),
        text(R"({"profiles":[{"id":"a","name":"A","at":3},7,{"id":1},{"id":"b","name":"B","at":2}],"active":"b"})"));
    EXPECT_EQ(merged.toStdString(),
              R"({"profiles":[{"id":"a","name":"A2","at":9,"fAt":{"name":9}},{"id":"b","name":"B","at":2},)"
              R"({"id":"c","name":"C","at":1}],"active":"b"})");

    // Text that is not a JSON object cannot be merged, and the local text comes back unchanged
    // even when it is the broken one.
    const char *valid = R"({"profiles":[],"active":"x"})";
    for (const char *broken : {"kein json", "[1]", ""}) {
        EXPECT_EQ(SyncMerge::mergeProfiles(text(valid), text(broken)), text(valid)) << broken;
        EXPECT_EQ(SyncMerge::mergeProfiles(text(broken), text(valid)), text(broken)) << broken;
    }
}

// An id held twice (a damaged file, any holder of the sync key) is one profile on either side: the entry with the
// newer "at" stands for it, on a tie the tombstone, at the place of the first. Each id comes out once.
TEST(SyncMergeTest, ADoubledIdOnEitherSideIsOneProfile)
{
    // Doubles are resolved within each side before the sides meet. In the third case the local
    // side reduces to B at 6 and the other to C at 5, so B wins and carries fAt with 6. The last
    // case shows that fAt appears even when both sides agree, since the id was present on both.
    // Where neither side names an active profile, the result holds null.
    const struct
    {
        const char *what;
        const char *local;
        const char *other;
        const char *merged;
    } cases[] = {
        {"doubled here, not there",
         R"({"profiles":[{"id":"x","name":"X","at":5},{"id":"x","name":"X2","at":3}],"active":"x"})",
         R"({"profiles":[{"id":"y","name":"Y","at":1}]})",
         R"({"profiles":[{"id":"y","name":"Y","at":1},{"id":"x","name":"X","at":5}],"active":"x"})"},
        {"doubled there, not here", R"({"profiles":[{"id":"y","name":"Y","at":1}],"active":"y"})",
         R"({"profiles":[{"id":"x","name":"X","at":3},{"id":"x","name":"X2","at":7}]})",
         R"({"profiles":[{"id":"x","name":"X2","at":7},{"id":"y","name":"Y","at":1}],"active":"y"})"},
        {"doubled on both sides",
         R"({"profiles":[{"id":"x","name":"A","at":4},{"id":"x","name":"B","at":6},{"id":"y","at":1}]})",
         R"({"profiles":[{"id":"x","name":"C","at":5},{"id":"x","name":"D","at":2}],"active":"x"})",
         R"({"profiles":[{"id":"x","name":"B","at":6,"fAt":{"name":6}},{"id":"y","at":1}],"active":"x"})"},
        {"a tie goes to the tombstone",
         R"({"profiles":[{"id":"x","name":"X","at":5},{"id":"x","name":"","at":5,"del":true}]})", R"({"profiles":[]})",
         R"({"profiles":[{"id":"x","name":"","at":5,"del":true}],"active":null})"},
        {"an older tombstone loses to the live entry",
         R"({"profiles":[{"id":"x","name":"","at":2,"del":true},{"id":"x","name":"X","at":5}]})",
         R"({"profiles":[{"id":"x","name":"X","at":5}]})",
         R"({"profiles":[{"id":"x","name":"X","at":5,"fAt":{"name":5}}],"active":null})"},
    };
    for (const auto &c : cases) {
        const QString merged = SyncMerge::mergeProfiles(text(c.local), text(c.other));
        EXPECT_EQ(merged.toStdString(), c.merged) << c.what;
        EXPECT_EQ(SyncMerge::tombstonedIds(merged), SyncMerge::tombstonedIds(text(c.merged))) << c.what;
    }
    // The query for deleted ids applies the same rule on its own: 9 beats 3, so x is not reported.
    // Otherwise the profile would survive in the list while its data file was thrown away.
    EXPECT_TRUE(
        SyncMerge::tombstonedIds(text(R"({"profiles":[{"id":"x","at":9},{"id":"x","at":3,"del":true}]})")).isEmpty())
        << "a live entry newer than the doubled tombstone keeps the profile";
}

// A vault that holds a live profile twice and an older tombstone of it keeps the profile and its data here.
TEST(SyncMergeTest, ADoubledIdInTheVaultKeepsTheDataFile)
{
    SyncFiles local;
    local.insert(u"profiles.json"_s, uR"({"profiles":[{"id":"kx","name":"Kim","at":5}],"active":"kx"})"_s);
    local.insert(u"profile_kx.json"_s, uR"({"favorites":{"live":[7]}})"_s);
    SyncFiles vault;
    vault.insert(u"profiles.json"_s, uR"({"profiles":[{"id":"kx","name":"Kim","at":5},)"
                                     uR"({"id":"kx","name":"","at":4,"del":true},{"id":"kx","name":"Kim","at":5}]})"_s);
    // The vault's entries reduce to the live one, 5 against the tombstone's 4. Counting the
    // tombstone would delete profile_kx.json, which just one side holds, so both argument orders
    // are tried.
    for (const auto &[mine, theirs] : {std::pair(local, vault), std::pair(vault, local)}) {
        const SyncFiles merged = SyncMerge::mergeAll(mine, theirs);
        EXPECT_TRUE(merged.contains(u"profile_kx.json"_s));
        const Json profiles = parsed(*merged.find(u"profiles.json"_s))["profiles"];
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_FALSE(profiles[0].contains("del"));
    }
}

TEST(SyncMergeTest, TombstonedIds)
{
    // Only a boolean true marks a deletion, and the id must be a text: "b" has the text "true", c
    // has no mark, and the last two have no usable id. Unreadable text, or a profiles value that
    // is no array, names no deleted ids at all.
    EXPECT_EQ(SyncMerge::tombstonedIds(text(R"({"profiles":[{"id":"a","del":true},{"id":"b","del":"true"},)"
                                            R"({"id":"c"},{"del":true},{"id":5,"del":true}]})")),
              QSet<QString>{"a"});
    EXPECT_TRUE(SyncMerge::tombstonedIds(text("{")).isEmpty());
    EXPECT_TRUE(SyncMerge::tombstonedIds(text(R"({"profiles":{"id":"a","del":true}})")).isEmpty());
}

// --- profile data ---

TEST(SyncMergeTest, SettingsGoByTheirStampsWhateverTheBaseIs)
{
    // The base is the side whose progress is newer, and it supplies whatever no stamp decides. A
    // stamped setting ignores it: in the ticker case b has progress at 100, yet a's 50 beats b's
    // 10. In the list case b has no stamp for vodGridView, so its prefsAt of 30 stands in, beats
    // 25 and is written out as the setting's stamp. In the last case b wins with 20 but has no
    // value, so a's value stays under b's stamp.
    const struct
    {
        const char *why;
        const char *a;
        const char *b;
        const char *key;
        const char *value;
        const char *stamp;
    } cases[] = {
        {"the newer setting", R"({"vodSortIndex":1,"settingsAt":{"vodSortIndex":10}})",
         R"({"vodSortIndex":2,"settingsAt":{"vodSortIndex":20}})", "vodSortIndex", "2", "20"},
        {"a list preference without its own stamp has prefsAt",
         R"({"vodGridView":true,"settingsAt":{"vodGridView":25}})", R"({"vodGridView":false,"prefsAt":30})",
         "vodGridView", "false", "30"},
        {"the ticker mode travels with its stamp, though the other side watched later",
         R"({"sportTickerModus":"verein","settingsAt":{"sportTickerModus":50}})",
         R"({"sportTickerModus":"alle","settingsAt":{"sportTickerModus":10},"movies":{"1":{"pos":1,"at":100}}})",
         "sportTickerModus", R"("verein")", "50"},
        {"the winner lacks the key: the base's value stays", R"({"radioFavorites":["x"],"movies":{"1":{"at":9}}})",
         R"({"settingsAt":{"radioFavorites":20}})", "radioFavorites", R"(["x"])", "20"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto [ab, ba] = bothWays(SyncMerge::mergeProfileData, c.a, c.b);
        for (const Json &merged : {ab, ba}) {
            EXPECT_EQ(merged[c.key].dump(), c.value);
            EXPECT_EQ(merged["settingsAt"][c.key].dump(), c.stamp);
        }
    }
    // Neither side has progress, so the local side is the base and its lastTab of 1 stays.
    const Json merged = parsed(
        SyncMerge::mergeProfileData(text(R"({"lastTab":1,"lastCategory":{"live":"3"}})"), text(R"({"lastTab":2})")));
    EXPECT_EQ(merged.dump(), R"({"lastTab":1,"lastCategory":{"live":"3"}})") << "keys outside the rules are the base's";
    const auto [ab, ba] = bothWays(SyncMerge::mergeProfileData, R"({"prefsAt":3})", R"({"prefsAt":5,"lastTab":1})");
    EXPECT_EQ(ab["prefsAt"], 5);
    EXPECT_EQ(ba["prefsAt"], 5);
}

TEST(SyncMergeTest, ProgressEntriesGoByTheirAt)
{
    // An entry known to both sides is replaced only by a strictly newer integer at, so 6 against 6
    // and the text "9" leave the local one. A deletion is an ordinary record with del set and wins
    // by its stamp in the same way, which keeps an older copy from bringing the entry back. An
    // entry that just the other side has still needs a stamp to be taken over.
    const struct
    {
        const char *why;
        const char *local;
        const char *other;
        const char *expect;
    } cases[] = {
        {"newer on the other side", R"({"pos":1,"at":5})", R"({"pos":2,"at":6})", R"({"pos":2,"at":6})"},
        {"newer here", R"({"pos":1,"at":7})", R"({"pos":2,"at":6})", R"({"pos":1,"at":7})"},
        {"equal stamps keep the local entry", R"({"pos":1,"at":6})", R"({"pos":2,"at":6})", R"({"pos":1,"at":6})"},
        {"an at that is no integer leaves the local entry", R"({"pos":1,"at":5})", R"({"pos":2,"at":"9"})",
         R"({"pos":1,"at":5})"},
        {"a deleted record that is newer", R"({"pos":1,"at":5})", R"({"pos":0,"dur":0,"at":8,"del":true})",
         R"({"pos":0,"dur":0,"at":8,"del":true})"},
        {"only the other side has it", nullptr, R"({"pos":2,"at":1})", R"({"pos":2,"at":1})"},
        {"only the other side has it, unstamped", nullptr, R"({"pos":2})", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        for (const char *key : {"movies", "moviesByTitle", "episodes", "series", "seriesByTitle"}) {
            Json local = Json::object(), other = Json::object();
            if (c.local)
                local[key]["7"] = Json::parse(c.local);
            // This second entry is there for the order check below: a local "7" must stay in front
            // even when its content is replaced, while a "7" from the other side is appended
            // behind "1".
            local[key]["1"] = Json::parse(R"({"at":1})");
            other[key]["7"] = Json::parse(c.other);
            const Json merged = parsed(SyncMerge::mergeProfileData(QString::fromStdString(local.dump()),
                                                                   QString::fromStdString(other.dump())));
            EXPECT_EQ(merged[key].contains("7") ? merged[key]["7"].dump() : "none", c.expect ? c.expect : "none")
                << key;
            EXPECT_EQ(merged[key].begin().key(), c.local ? "7" : "1") << "local entries keep their places";
        }
    }
}

TEST(SyncMergeTest, TheBaseIsTheSideWithTheNewerProgress)
{
    // The newest progress is 6 against 5, so the second text is the base in both orders and its
    // lastTab and lastCategory survive. The older side's episode is still added. With the same
    // base either way, the two results match down to the order of keys.
    const char *older = R"({"lastTab":1,"episodes":{"1":{"pos":1,"at":5}}})";
    const char *newer = R"({"lastTab":2,"lastCategory":{"live":"3"},"movies":{"2":{"pos":1,"at":6}}})";
    const auto [ab, ba] = bothWays(SyncMerge::mergeProfileData, older, newer);
    EXPECT_EQ(ab.dump(), ba.dump());
    EXPECT_EQ(ab.dump(), R"({"lastTab":2,"lastCategory":{"live":"3"},"movies":{"2":{"pos":1,"at":6}},)"
                         R"("episodes":{"1":{"pos":1,"at":5}}})");
}

TEST(SyncMergeTest, ListMembersGoByTheStampOfTheirLastChange)
{
    // A stamp records the last change of an id, whether it was added or removed, and the list of
    // the side with the newer stamp tells which. With 200 against 100 the side without 7 wins, so
    // 7 goes; with 300 it returns. An id without a stamp loses to a stamped one, and with no stamp
    // on either side presence wins. Members that are no integers, such as "2" and 3.5, and stamps
    // that are unusable, such as "x" and null, are dropped.
    const struct
    {
        const char *why;
        const char *a;
        const char *b;
        const char *live;
        const char *stamps;
    } cases[] = {
        {"removed at t2 against an addition at t1: removed",
         R"({"favorites":{"live":[]},"favoritesAt":{"live":{"7":200}}})",
         R"({"favorites":{"live":[7]},"favoritesAt":{"live":{"7":100}}})", "[]", R"({"7":200})"},
        {"added again at t3: back", R"({"favorites":{"live":[]},"favoritesAt":{"live":{"7":200}}})",
         R"({"favorites":{"live":[7]},"favoritesAt":{"live":{"7":300}}})", "[7]", R"({"7":300})"},
        {"stamped on one side only: that side decides", R"({"favorites":{"live":[1]},"favoritesAt":{"live":{}}})",
         R"({"favorites":{"live":[]},"favoritesAt":{"live":{"1":5}}})", "[]", R"({"1":5})"},
        {"stamped on neither side: kept", R"({"favorites":{"live":[1,"2",3.5]}})",
         R"({"favorites":{"live":[]},"favoritesAt":{"live":{"x":9,"4":null}}})", "[1]", "{}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const auto [ab, ba] = bothWays(SyncMerge::mergeProfileData, c.a, c.b);
        for (const Json &merged : {ab, ba}) {
            EXPECT_EQ(merged["favorites"]["live"].dump(), c.live);
            EXPECT_EQ(merged["favoritesAt"]["live"].dump(), c.stamps);
        }
    }

    // The value of radio is no list and disappears, while the stamps under alt survive although no
    // list belongs to them.
    const QString merged = SyncMerge::mergeProfileData(
        text(R"({"favorites":{"live":[3,1]},"favoritesAt":{"live":{"3":1,"1":1}}})"),
        text(R"({"favorites":{"live":[2,1],"radio":"x"},"favoritesAt":{"live":{"2":4},"alt":{"9":3}}})"));
    EXPECT_EQ(parsed(merged)["favorites"].dump(), R"({"live":[3,1,2]})") << "local order, then the other's new ids";
    EXPECT_EQ(parsed(merged)["favoritesAt"].dump(), R"({"live":{"3":1,"1":1,"2":4},"alt":{"9":3}})");
}

TEST(SyncMergeTest, FilmFavouritesOfAnOlderVersionMeetTheWatchListOnBothSides)
{
    // The older version keeps films under favorites, the newer one under gemerkt, so the old list
    // and its stamps are moved before the merge. Film 5 is stamped 10 by its addition and 50 by
    // its removal, and goes; film 6 has just the 10 and stays. Without the move, the removal of 5
    // would never meet its addition.
    const char *oldVersion = R"({"favorites":{"live":[],"vod":[5,6]},"favoritesAt":{"vod":{"5":10,"6":10}}})";
    const char *newVersion = R"({"favorites":{"live":[],"vod":[],"series":[]},)"
                             R"("gemerkt":{"vod":[],"series":[]},"gemerktAt":{"vod":{"5":50}}})";
    const auto [ab, ba] = bothWays(SyncMerge::mergeProfileData, oldVersion, newVersion);
    for (const Json &merged : {ab, ba}) {
        EXPECT_EQ(merged["gemerkt"]["vod"].dump(), "[6]") << "5 was taken off the watch list later";
        EXPECT_EQ(merged["favorites"]["vod"].dump(), "[]");
        EXPECT_EQ(merged["gemerktAt"]["vod"].dump().find(R"("5":50)") != std::string::npos, true);
    }
}

TEST(SyncMergeTest, ADataFileThatDoesNotDecodeLeavesTheLocalText)
{
    const QString valid = text(R"({"lastTab":1})");
    // "[]" and the quoted text are valid JSON but no objects, and are refused just like broken
    // text.
    for (const char *broken : {"kein json", "[]", "\"text\"", R"({"a":)"}) {
        EXPECT_EQ(SyncMerge::mergeProfileData(valid, text(broken)), valid) << broken;
        EXPECT_EQ(SyncMerge::mergeProfileData(text(broken), valid), text(broken)) << broken;
    }
    // The brackets are balanced, so this is well-formed JSON; 100,000 levels must neither exhaust
    // the stack nor displace the local text.
    const QString deep = QString(100'000, u'[') + QString(100'000, u']');
    EXPECT_EQ(SyncMerge::mergeProfileData(valid, deep), valid) << "nested too deep";
}

// --- category order ---

TEST(SyncMergeTest, CategorySectionsGoOneByOne)
{
    // For live 20 beats 10 and b's order wins, for vod 30 beats 5 and a's stays, and series comes
    // from the one side that has it. The file's own at becomes the larger of 30 and 20. Taking the
    // newer file whole would have lost b's later change to live.
    const char *a =
        R"({"at":30,"sections":{"live":{"order":["1"],"hidden":[],"at":10},"vod":{"order":["a"],"at":30}}})";
    const char *b = R"({"at":20,"sections":{"live":{"order":["2"],"hidden":[],"at":20},"vod":{"order":["b"],"at":5},)"
                    R"("series":{"order":["s"]}}})";
    const auto [ab, ba] = bothWays(SyncMerge::mergeKategorien, a, b);
    EXPECT_EQ(ab.dump(), R"({"at":30,"sections":{"live":{"order":["2"],"hidden":[],"at":20},)"
                         R"("vod":{"order":["a"],"at":30},"series":{"order":["s"]}}})");
    for (const char *section : {"live", "vod", "series"})
        EXPECT_EQ(ab["sections"][section], ba["sections"][section]) << section;
    EXPECT_EQ(ba["at"], 30);

    // The local section has no stamp and the other's is 0, so both fall back to their files: 5
    // against 4 keeps the local one.
    EXPECT_EQ(parsed(SyncMerge::mergeKategorien(text(R"({"at":5,"sections":{"live":{"order":["1"]}}})"),
                                                text(R"({"at":4,"sections":{"live":{"order":["2"],"at":0}}})")))
                  .dump(),
              R"({"at":5,"sections":{"live":{"order":["1"]}}})")
        << "a section without a stamp of at least 1 has its file's";
}

TEST(SyncMergeTest, TheFlatCategoryFormTakesTheNewerWholeText)
{
    // As soon as one side lacks sections, nothing can be merged piece by piece and a whole text is
    // chosen. A missing at or one given as text counts as 0, so the third case is a tie and stays
    // local. A side that is no JSON object ranks below 0, which is why an unstamped but readable
    // text beats it.
    const struct
    {
        const char *local;
        const char *other;
        bool otherWins;
    } cases[] = {
        {R"({"live":["1"],"at":5})", R"({"at":6,"sections":{}})", true},
        {R"({"live":["1"],"at":6})", R"({"live":["2"],"at":6})", false},
        {R"({"live":["1"]})", R"({"live":["2"],"at":"7"})", false},
        {R"({"live":["1"],"at":1})", "kaputt", false},
        {"kaputt", R"({"live":["2"]})", true},
        {"[1]", R"({"live":["2"]})", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SyncMerge::mergeKategorien(text(c.local), text(c.other)), text(c.otherWins ? c.other : c.local))
            << c.local << " / " << c.other;
    EXPECT_EQ(SyncMerge::newerOf(text("kaputt"), text("{}")), text("{}")) << "undecodable loses even against 0";
}

// --- vpn.json ---

TEST(SyncMergeTest, ANewerVpnProfileBringsItsSettingsButNeverTheAddress)
{
    // The other side's x is newer, 9 against 5, and brings along enabled, mode and fixedId. Its
    // missing autoConnect and null priorityOrder carry nothing, so the local values stay. The
    // address belongs to the device and remains local in both directions.
    const char *local = R"({"adresseOhneVpn":"heim","profiles":[{"id":"x","at":5},{"id":"y","at":1}],)"
                        R"("enabled":false,"autoConnect":true,"mode":"auto","fixedId":null,"priorityOrder":["y"]})";
    const char *other = R"({"profiles":[{"id":"z","at":1},{"id":"x","at":9,"name":"neu"},{"name":"ohne id"}],)"
                        R"("enabled":true,"mode":"fest","fixedId":"x","priorityOrder":null,"adresseOhneVpn":"fremd"})";
    EXPECT_EQ(SyncMerge::mergeVpn(text(local), text(other)).toStdString(),
              R"({"profiles":[{"id":"z","at":1},{"id":"x","at":9,"name":"neu"},{"id":"y","at":1}],"enabled":true,)"
              R"("autoConnect":true,"mode":"fest","fixedId":"x","priorityOrder":["y"],"adresseOhneVpn":"heim"})");

    // In the reverse direction y is new to the local side, yet that alone does not move the
    // settings; a shared profile has to be newer on the other side.
    const Json back = parsed(SyncMerge::mergeVpn(text(other), text(local)));
    EXPECT_EQ(back["profiles"].dump(), R"([{"id":"x","at":9,"name":"neu"},{"id":"y","at":1},{"id":"z","at":1}])")
        << "the newer profile either way";
    EXPECT_EQ(back["mode"], "fest") << "the older side's settings do not move";
    EXPECT_EQ(back["adresseOhneVpn"], "fremd");
}

TEST(SyncMergeTest, AVpnProfileThisDeviceCannotOpenLosesWithoutMovingTheSettings)
{
    // A stamp of -1 marks the local copy as unusable here, so any real stamp replaces it. That is
    // a repair and no newer decision of the user, so enabled and mode keep their local values
    // although 3 is larger than -1.
    const Json merged = parsed(
        SyncMerge::mergeVpn(text(R"({"profiles":[{"id":"x","at":-1}],"enabled":false,"mode":"auto"})"),
                            text(R"({"profiles":[{"id":"x","at":3,"name":"offen"}],"enabled":true,"mode":"fest"})")));
    EXPECT_EQ(merged.dump(), R"({"profiles":[{"id":"x","at":3,"name":"offen"}],"enabled":false,"mode":"auto"})");
}

TEST(SyncMergeTest, AVpnFileThatIsNoJsonStaysLocalAndIsIgnoredFromTheOtherSide)
{
    const QString valid = text(R"({"profiles":[],"enabled":true})");
    EXPECT_EQ(SyncMerge::mergeVpn(text("kein json"), valid), text("kein json"));
    EXPECT_EQ(SyncMerge::mergeVpn(valid, text("kein json")), valid);
}

// --- file sets ---

TEST(SyncMergeTest, FileSetsJoinByKindAndDropTheDataOfDeletedProfiles)
{
    // The other side's tombstone for k is stamped 9 against the local 1, so k is deleted and
    // profile_k.json has to vanish from the result, even though the other side never listed that
    // file. Names follow the other side's order, with nur_hier.json, which exists just here, at
    // the end. Its content is not JSON, which shows that a file without a counterpart is not
    // parsed.
    SyncFiles local;
    local.insert(u"profile_a.json"_s, u"{\"lastTab\":1,\"settingsAt\":{}}"_s);
    local.insert(u"profiles.json"_s, uR"({"profiles":[{"id":"a","at":5},{"id":"k","at":1}],"active":"a"})"_s);
    local.insert(u"profile_k.json"_s, u"{}"_s);
    local.insert(u"vpn.json"_s, uR"({"profiles":[],"adresseOhneVpn":"heim"})"_s);
    local.insert(u"nur_hier.json"_s, u"kaputt"_s);
    SyncFiles other;
    other.insert(u"category_order_a.json"_s, uR"({"at":4,"sections":{}})"_s);
    other.insert(u"profiles.json"_s, uR"({"profiles":[{"id":"k","at":9,"del":true}]})"_s);
    other.insert(u"profile_a.json"_s, u"{\"lastTab\":2}"_s);
    other.insert(u"vpn.json"_s, uR"({"profiles":[],"adresseOhneVpn":"fremd"})"_s);

    const SyncFiles merged = SyncMerge::mergeAll(local, other);
    QStringList names;
    for (const auto &[name, content] : merged)
        names << name;
    EXPECT_EQ(names,
              (QStringList{"category_order_a.json", "profiles.json", "profile_a.json", "vpn.json", "nur_hier.json"}));
    EXPECT_EQ(*merged.find(u"profiles.json"_s),
              uR"({"profiles":[{"id":"k","at":9,"del":true},{"id":"a","at":5}],"active":"a"})"_s);
    EXPECT_EQ(*merged.find(u"profile_a.json"_s), u"{\"lastTab\":1,\"settingsAt\":{}}"_s) << "merged as data";
    EXPECT_EQ(*merged.find(u"vpn.json"_s), uR"({"profiles":[],"adresseOhneVpn":"heim"})"_s);
    EXPECT_EQ(*merged.find(u"nur_hier.json"_s), u"kaputt"_s) << "a file of one side is taken as it is";
}

} // namespace
