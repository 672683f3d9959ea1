/*
 * Checks how a radio station is read from a directory's JSON, written back and described in one
 * line. Reading trims and validates and gives nothing for an unusable element; writing produces
 * one fixed text form that reading accepts again. The group is an addition of this program's own
 * to the station, and it has to survive that round trip. The tests compare whole JSON texts, so
 * the order of the keys is part of what they hold fast.
 */
#include "core/models/radio_station.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tolvek;
using Json = nlohmann::ordered_json;

TEST(RadioStation, ReadsDirectoryElementTrimmedWithTagsAndTruncatedNumbers)
{
    // The tags "pop, ,rock," split into four pieces, of which the blank one and the empty last one
    // are dropped. The bitrate 128.9 is cut to 128, not rounded to 129. Keys the station does not
    // know, such as "votes", do no harm.
    const auto station = RadioStation::fromJson(Json::parse(R"({
        "changeuuid": "c1", "stationuuid": " 9617a958 ", "name": " Radio Eins ",
        "url": "http://example.invalid/old", "url_resolved": "  ",
        "favicon": " ", "tags": "pop, ,rock,", "country": " Germany ", "language": "german",
        "codec": "mp3", "bitrate": 128.9, "clickcount": 5012, "votes": 3})"));
    ASSERT_TRUE(station);
    EXPECT_EQ(station->stationuuid, QStringLiteral("9617a958"));
    EXPECT_EQ(station->name, QStringLiteral("Radio Eins"));
    EXPECT_EQ(station->url, QStringLiteral("http://example.invalid/old")) << "blank url_resolved falls back";
    EXPECT_FALSE(station->favicon) << "a blank favicon is none";
    EXPECT_EQ(station->tags, QStringList({QStringLiteral("pop"), QStringLiteral("rock")}));
    EXPECT_EQ(station->country, QStringLiteral("Germany"));
    EXPECT_EQ(station->bitrate, 128);
    EXPECT_EQ(station->clickcount, 5012);
    EXPECT_TRUE(station->group.isEmpty());
}

TEST(RadioStation, RejectsElementsWithoutIdNameOrHttpAddress)
{
    const char *rejected[] = {
        R"([])",
        R"("station")",
        R"({"name": "A", "url": "https://example.invalid/a"})",
        R"({"stationuuid": "u", "url": "https://example.invalid/a"})",
        R"({"stationuuid": "u", "name": "   ", "url": "https://example.invalid/a"})",
        R"({"stationuuid": "u", "name": "A"})",
        R"({"stationuuid": "u", "name": "A", "url_resolved": "ftp://example.invalid/a", "url": "http://x.invalid"})",
        R"({"stationuuid": "u", "name": "A", "url": "HTTP://example.invalid/a"})",
        R"({"stationuuid": 17, "name": "A", "url": "http://example.invalid/a"})",
    };
    for (const char *text : rejected)
        EXPECT_FALSE(RadioStation::fromJson(Json::parse(text))) << text;

    // The counterpart to the refusals: an empty "url_resolved" falls back to "url", whose
    // surrounding spaces are cut before the scheme is checked.
    const auto https = RadioStation::fromJson(
        Json::parse(R"({"stationuuid": "u", "name": "A", "url_resolved": "", "url": " https://example.invalid/a "})"));
    ASSERT_TRUE(https);
    EXPECT_EQ(https->url, QStringLiteral("https://example.invalid/a"));
}

TEST(RadioStation, WritesSetFieldsInFixedOrderAndReadsBackTheSameStation)
{
    RadioStation full;
    full.stationuuid = QStringLiteral("u1");
    full.name = QStringLiteral("Radio \u00D6");
    full.url = QStringLiteral("https://example.invalid/s");
    full.favicon = QStringLiteral("https://example.invalid/f.png");
    full.tags = {QStringLiteral("pop"), QStringLiteral("rock")};
    full.country = QStringLiteral("Austria");
    full.language = QStringLiteral("german");
    full.codec = QStringLiteral("AAC");
    full.bitrate = 192;
    full.clickcount = 7;
    full.group = QStringLiteral("Morgens");

    // The ordered JSON type keeps keys in the order they were inserted, which makes the comparison
    // of the dumped text below meaningful. The station's address is written as "url_resolved", the
    // key that reading prefers, and the tags are joined by commas without spaces.
    const Json written = full.toJson();
    EXPECT_EQ(written.dump(),
              R"({"stationuuid":"u1","name":"Radio Ö","url_resolved":"https://example.invalid/s",)"
              R"("favicon":"https://example.invalid/f.png","tags":"pop,rock","country":"Austria",)"
              R"("language":"german","codec":"AAC","bitrate":192,"clickcount":7,"qvn_gruppe":"Morgens"})");
    // Goes through text and back, so that escaping and number formats are covered as well as the
    // fields.
    const auto reread = RadioStation::fromJson(Json::parse(written.dump()));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->toJson(), written);
    EXPECT_EQ(reread->group, full.group);
    EXPECT_EQ(reread->tags, full.tags);

    // An empty group takes the station out of its group: the copy then writes no group key at all,
    // and reading it back gives an empty group.
    const RadioStation bare = full.inGruppe(QString());
    // Carries id, name and address alone, to show that unset fields are left out of the JSON
    // instead of being written as empty texts or zeros.
    RadioStation minimal;
    minimal.stationuuid = bare.stationuuid;
    minimal.name = bare.name;
    minimal.url = bare.url;
    EXPECT_EQ(minimal.toJson().dump(),
              R"({"stationuuid":"u1","name":"Radio Ö","url_resolved":"https://example.invalid/s"})");
    EXPECT_FALSE(bare.toJson().contains("qvn_gruppe"));
    const auto ungrouped = RadioStation::fromJson(bare.toJson());
    ASSERT_TRUE(ungrouped);
    EXPECT_TRUE(ungrouped->group.isEmpty());
    EXPECT_EQ(full.group, QStringLiteral("Morgens")) << "inGruppe leaves the original alone";
}

TEST(RadioStation, SubtitleJoinsTheKnownParts)
{
    // A station with nothing set has an empty subtitle, without stray separators.
    RadioStation station;
    EXPECT_EQ(station.untertitel(), QString());
    station.bitrate = 128;
    station.codec = QStringLiteral("mp3");
    station.country = QStringLiteral("Germany");
    EXPECT_EQ(station.untertitel(), QStringLiteral("128 kbit/s  \u00B7  MP3  \u00B7  Germany"));
    // A bitrate of 0 means unknown: its part disappears together with the separator after it, and
    // the codec moves to the front, still in capitals.
    station.bitrate = 0;
    EXPECT_EQ(station.untertitel(), QStringLiteral("MP3  \u00B7  Germany"));
}
