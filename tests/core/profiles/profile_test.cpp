/*
 * Checks how a Profile is turned into JSON and back, and the small rules on the object itself.
 * Reading has three outcomes: a profile, an entry to skip, or a wrong type that fails the file
 * around it. The written texts are compared whole, so the order of the keys counts as part of the
 * format.
 */
#include "core/profiles/profile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tolvek;

namespace {

using Json = nlohmann::ordered_json;

// Reads one profile text; wrongType tells an entry that is merely skipped from one that spoils the
// file, since both answer no profile. The text must be valid JSON, because parse throws otherwise.
std::optional<Profile> lesen(const char *text, bool &wrongType)
{
    wrongType = false;
    return Profile::fromJson(Json::parse(text), wrongType);
}

TEST(ProfileJson, WritesTheFixedKeysAlwaysAndTheOthersOnlyAwayFromTheirDefault)
{
    // All values are at their defaults, so what appears here is the fixed set; a missing pin is
    // written as null rather than left out.
    Profile p{QStringLiteral("a"), QStringLiteral("Anna"), false, {}, 0};
    EXPECT_EQ(p.toJson().dump(),
              R"({"id":"a","name":"Anna","isKids":false,"pin":null,"avatarIndex":0,"maxFsk":12,"allowed":{},"at":0})");

    Profile v{QStringLiteral("b"), QStringLiteral("Ben"), true, QStringLiteral("1234"), 3};
    // From here on each optional key is moved away from its default, so that none is left out of
    // the text below.
    v.maxFsk = 6;
    v.allowed.insert(QStringLiteral("live"), {QStringLiteral("7"), QStringLiteral("2")});
    v.updatedAtMs = 17;
    v.isAuto = true;
    v.deleted = true;
    v.accent = QStringLiteral("ember");
    v.language = QStringLiteral("fr");
    v.glass = QStringLiteral("aus");
    v.optik = QStringLiteral("kacheln");
    v.startseite = false;
    v.startStunden = 48;
    v.startFilme = false;
    v.startSerien = false;
    v.startFilmKategorien = {QStringLiteral("f1")};
    v.startSerienKategorien = {QStringLiteral("s1")};
    v.fAt.insert(QStringLiteral("pin"), 16);
    const std::string text = v.toJson().dump();
    EXPECT_EQ(text, R"({"id":"b","name":"Ben","isKids":true,"pin":"1234","avatarIndex":3,"maxFsk":6,)"
                    R"("allowed":{"live":["7","2"]},"at":17,"auto":true,"del":true,"accent":"ember","lang":"fr",)"
                    R"("glass":"aus","optik":"kacheln","start":false,"startH":48,"startF":false,"startS":false,)"
                    R"("startFK":["f1"],"startSK":["s1"],"fAt":{"pin":16}})");

    bool wrongType = false;
    const std::optional<Profile> zurueck = Profile::fromJson(Json::parse(text), wrongType);
    ASSERT_TRUE(zurueck);
    // A key that reading lost would be missing from the second text, so this one comparison covers
    // all of them.
    EXPECT_EQ(zurueck->toJson().dump(), text) << "read back unchanged";
}

TEST(ProfileJson, SkipsEntriesWithoutIdOrNameAndFailsTheFileOnAWrongType)
{
    // An id or name that is missing or no text skips the entry, even the number 1 as id. In the
    // other fields tested a wrong type fails the file, while null counts as absent.
    const struct
    {
        const char *json;
        bool profile;
        bool wrongType;
    } faelle[] = {
        {R"({"id":"a","name":"A"})", true, false},
        {R"({"id":"a"})", false, false},
        {R"({"id":1,"name":"A"})", false, false},
        {R"({"id":"a","name":"A","at":"5"})", false, true},
        {R"({"id":"a","name":"A","at":5.5})", false, true},
        {R"({"id":"a","name":"A","isKids":1})", false, true},
        {R"({"id":"a","name":"A","pin":1234})", false, true},
        {R"({"id":"a","name":"A","startFK":"f1"})", false, true},
        {R"({"id":"a","name":"A","pin":null,"at":null,"lang":null,"startH":null})", true, false},
    };
    for (const auto &f : faelle) {
        bool wrongType = true;
        EXPECT_EQ(lesen(f.json, wrongType).has_value(), f.profile) << f.json;
        EXPECT_EQ(wrongType, f.wrongType) << f.json;
    }
}

TEST(ProfileJson, ReadsFlagsOnlyFromBooleansAndKeepsOnlyTheUsableParts)
{
    // These parts are read leniently, unlike isKids or at, where a wrong type fails the file. Bad
    // list items are dropped one by one; "vod" is dropped whole because it is no list, but the
    // empty "series" list is kept. Field stamps lose their fraction, 12.7 becoming 12, and a text
    // is left out.
    bool wrongType = false;
    const std::optional<Profile> p = lesen(R"({"id":"a","name":"A","auto":"true","del":1,"start":0,"startF":false,
        "startFK":["f1",2,null,"f2"],"allowed":{"live":["1",2],"vod":"x","series":[]},
        "fAt":{"name":12.7,"pin":"x","at":-3}})",
                                           wrongType);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isAuto);
    EXPECT_FALSE(p->deleted);
    EXPECT_TRUE(p->startseite) << "only the boolean false turns the start page off";
    EXPECT_FALSE(p->startFilme);
    EXPECT_EQ(p->startFilmKategorien, (QStringList{"f1", "f2"}));
    EXPECT_EQ(p->toJson()["allowed"].dump(), R"({"live":["1"],"series":[]})");
    EXPECT_EQ(p->allowedFor(QStringLiteral("live")), QSet<QString>{"1"});
    EXPECT_TRUE(p->allowedFor(QStringLiteral("vod")).isEmpty());
    EXPECT_EQ(p->toJson()["fAt"].dump(), R"({"name":12,"at":-3})");
}

TEST(ProfileJson, CompareFieldsLeaveOutIdentityAndStamps)
{
    // The id, the placeholder mark and both kinds of stamp are set here and must not appear:
    // profiles that differ only in these compare as equal.
    Profile p{QStringLiteral("a"), QStringLiteral("A"), false, {}, 0};
    p.updatedAtMs = 5;
    p.isAuto = true;
    p.fAt.insert(QStringLiteral("name"), 5);
    p.accent = QStringLiteral("nova");
    EXPECT_EQ(p.vergleichsFelder().dump(),
              R"({"name":"A","isKids":false,"pin":null,"avatarIndex":0,"maxFsk":12,"allowed":{},"accent":"nova"})");
}

TEST(ProfileJson, TouchStampsTheKeysWithOneTimeAndEndsThePlaceholder)
{
    Profile p{QStringLiteral("a"), QStringLiteral("A"), false, {}, 0};
    p.isAuto = true;
    p.fAt.insert(QStringLiteral("pin"), 3);
    // The old stamp on pin stays at 3, since only the named keys take the new time.
    p.touch({QStringLiteral("name"), QStringLiteral("isKids")}, 99);
    EXPECT_EQ(p.updatedAtMs, 99);
    EXPECT_FALSE(p.isAuto);
    EXPECT_EQ(p.toJson()["fAt"].dump(), R"({"pin":3,"name":99,"isKids":99})");
}

TEST(ProfileJson, StartWindowIsClampedToOneHourAndNinetyDays)
{
    // The upper limit is 90 * 24 = 2160 hours, so 5000 becomes 2160, while 0 and -5 both become 1.
    const struct
    {
        int stunden;
        long erwartet;
    } faelle[] = {{24, 24}, {0, 1}, {-5, 1}, {2160, 2160}, {5000, 2160}};
    for (const auto &f : faelle) {
        Profile p;
        p.startStunden = f.stunden;
        EXPECT_EQ(p.startFenster().count(), f.erwartet) << f.stunden;
    }
}

} // namespace
