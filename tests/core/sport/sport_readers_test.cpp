/*
 * Checks how parsed JSON becomes sport values: calendar events, broadcast entries, live scores and
 * the filter catalogue. The readers have three outcomes, which the tests keep apart: a filled
 * value, an empty result for an element to skip, and a SportTypFehler for a value of the wrong
 * type or out of range. The readers differ in where they draw these lines, so the same slip may be
 * skipped by one and thrown by another. The tests share no state and can run in any order.
 */
#include "core/sport/dazn_sendung.h"
#include "core/sport/kalender_ereignis.h"
#include "core/sport/live_stand.h"
#include "core/sport/sport_kalender.h"
#include "core/sport/sport_typ_fehler.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using Json = nlohmann::ordered_json;

namespace {

// The ordered JSON type keeps object keys as written, which the catalogue tests need for their
// file order. A malformed literal throws a parse error here, so a typo cannot pass for a skipped
// element.
Json json(const char *text)
{
    return Json::parse(text);
}

TEST(SportartTest, OnlyTheExactValueNamesNameASport)
{
    // The round trip also catches two sports that share a name, since the lookup could return just
    // one of them.
    for (Sportart sport : kAlleSportarten)
        EXPECT_EQ(sportartAusName(sportartName(sport)), sport);
    // The round trip would accept any consistent spelling, so a literal pins one name.
    EXPECT_EQ(sportartName(Sportart::formel1), QStringLiteral("formel1"));
    // Near misses: a capital, a sharp s and a trailing space. The lookup must neither fold case
    // nor trim.
    for (const char *name : {"Fussball", "fußball", "fussball ", "tennis", ""})
        EXPECT_FALSE(sportartAusName(QString::fromUtf8(name))) << name;
}

TEST(KalenderEreignisTest, ReadsEveryFieldOfAFullEvent)
{
    // Besides good values the event holds a null heimId and an unknown key "neu"; neither may stop
    // the reading.
    const auto e = KalenderEreignis::aus(json(R"({
        "sport": "eishockey", "wettbewerb": "ДЕЛ", "titel": "Eisbären – Kölner Haie",
        "heim": "Eisbären Berlin", "gast": "Kölner Haie", "heimId": "eb", "gastId": null,
        "start": 1767300000.9, "ende": 1767309000,
        "sender": ["MagentaSport", 7, null, "SPORT1 HD"],
        "land": "de", "liga": "del", "stufe": 1.7, "austragung": "at", "ganztags": true, "neu": {"x": 1}})"));
    // ASSERT leaves the test on an empty result, because the lines below dereference it.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->sportart, Sportart::eishockey);
    EXPECT_EQ(e->wettbewerb, QStringLiteral("ДЕЛ"));
    EXPECT_EQ(e->titel, QStringLiteral("Eisbären – Kölner Haie"));
    EXPECT_EQ(e->heim, QStringLiteral("Eisbären Berlin"));
    EXPECT_EQ(e->gast, QStringLiteral("Kölner Haie"));
    EXPECT_EQ(e->start.toSecsSinceEpoch(), 1767300000) << "the fraction is dropped";
    // Equal seconds say nothing about the time zone, so the time spec is checked on its own.
    EXPECT_EQ(e->start.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(e->ende.toSecsSinceEpoch(), 1767309000);
    // The 7 and the null are dropped, the strings are put in lower case and keep their order.
    EXPECT_EQ(e->sender, QStringList({QStringLiteral("magentasport"), QStringLiteral("sport1 hd")}));
    EXPECT_EQ(e->land, QStringLiteral("de"));
    EXPECT_EQ(e->liga, QStringLiteral("del"));
    // 1.7 is cut to 1, not rounded to 2.
    EXPECT_EQ(e->stufe, 1);
    EXPECT_EQ(e->austragung, QStringLiteral("at"));
    EXPECT_TRUE(e->ganztags);
}

TEST(KalenderEreignisTest, MissingValuesTakeTheirDefaults)
{
    // A null counts as missing. The text "true" for ganztags raises no error either, unlike a text
    // given for stufe.
    const auto kurz = KalenderEreignis::aus(json(R"({"sport": "darts", "start": 1000, "wettbewerb": null,
                                                     "ganztags": "true", "stufe": null})"));
    ASSERT_TRUE(kurz);
    EXPECT_EQ(kurz->ende.toSecsSinceEpoch(), 1000 + 7200) << "no end: two hours after the start";
    EXPECT_FALSE(kurz->heim);
    EXPECT_FALSE(kurz->gast);
    EXPECT_TRUE(kurz->wettbewerb.isEmpty());
    EXPECT_TRUE(kurz->sender.isEmpty());
    EXPECT_EQ(kurz->stufe, 9);
    EXPECT_FALSE(kurz->ganztags) << "only the literal true";

    // The explicit end gives a length of 400 - 1000 = -600 seconds, so code that computes a
    // duration must allow for a negative one.
    const auto frueh = KalenderEreignis::aus(json(R"({"sport": "darts", "start": 1000, "ende": 400, "heim": ""})"));
    ASSERT_TRUE(frueh);
    EXPECT_EQ(frueh->ende.toSecsSinceEpoch(), 400) << "an end before the start is kept";
    // An optional without a value never equals a QString, so this tells an empty name from a
    // missing team.
    EXPECT_EQ(frueh->heim, QString()) << "an empty team is still a team";
}

TEST(KalenderEreignisTest, SkipsElementsWithoutAKnownSportOrAStart)
{
    // The last text has both an unknown sport and a heim of the wrong type. It must be skipped and
    // not throw, so the sport has to be checked before the teams are read.
    for (const char *text : {R"([1])", R"("fussball")", R"(null)", R"({"sport": "tennis", "start": 1})",
                             R"({"sport": "Fussball", "start": 1})", R"({"sport": 3, "start": 1})", R"({"start": 1})",
                             R"({"sport": "fussball"})", R"({"sport": "fussball", "start": null})",
                             R"({"sport": "tennis", "start": 1, "heim": 5})"})
        EXPECT_FALSE(KalenderEreignis::aus(json(text))) << text;
}

TEST(KalenderEreignisTest, AValueOfTheWrongTypeIsATypeError)
{
    // Numbers out of range count as type errors too: -3e9 lies below a 32-bit int, and -1e13
    // seconds is refused although it would fit 64 bits.
    for (const char *feld :
         {R"("heim": 1)", R"("gast": [])", R"("titel": false)", R"("wettbewerb": {})", R"("start": "1767300000")",
          R"("ende": "spaet")", R"("sender": {"a": "b"})", R"("sender": "DAZN")", R"("heimId": 17)", R"("stufe": "1")",
          R"("land": 49)", R"("stufe": 1e300)", R"("stufe": -3e9)", R"("start": 1e300)", R"("ende": -1e13)"}) {
        // Adds one bad field to an otherwise valid event. In the "start" cases the key then occurs
        // twice, and the later value has to replace 100 for the throw to happen.
        const std::string text = std::string(R"({"sport": "handball", "start": 100, )") + feld + "}";
        EXPECT_THROW(KalenderEreignis::aus(Json::parse(text)), SportTypFehler) << feld;
    }
}

TEST(DaznSendungTest, ReadsTrimmedTitlesAndSkipsIncompleteEntries)
{
    // Here the sport stays plain text and the start 10.5 is cut to 10.
    const auto s = DaznSendung::aus(
        json(R"({"titel": "  UFC 300 ", "start": 10.5, "ende": 20, "sport": "mma", "wettbewerb": null})"));
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, (DaznSendung{QStringLiteral("UFC 300"), QDateTime::fromSecsSinceEpoch(10),
                               QDateTime::fromSecsSinceEpoch(20), QStringLiteral("mma"), QString()}));

    // A title of blanks counts as missing after trimming. Unlike a calendar event, an entry
    // without an end gets no default.
    for (const char *text : {R"([])", R"({"titel": "  ", "start": 1, "ende": 2})", R"({"start": 1, "ende": 2})",
                             R"({"titel": "a", "ende": 2})", R"({"titel": "a", "start": 1})"})
        EXPECT_FALSE(DaznSendung::aus(json(text))) << text;
    // A sport that is a number throws here, while the calendar event reader skips such an element.
    for (const char *text : {R"({"titel": 5, "start": 1, "ende": 2})", R"({"titel": "a", "start": "1", "ende": 2})",
                             R"({"titel": "a", "start": 1, "ende": 2, "sport": 1})"})
        EXPECT_THROW(DaznSendung::aus(json(text)), SportTypFehler) << text;
}

TEST(LiveStandTest, GoalsAreTruncatedAndMissingOnesCountAsNone)
{
    const struct
    {
        // nullptr leaves the key out of the text altogether. A value that is no array gives 0:0,
        // and position decides within an array: [5, null, 9] is 5:0, the 9 does not move up.
        const char *tore;
        int heim;
        int gast;
    } faelle[] = {
        {R"([2])", 2, 0}, {nullptr, 0, 0},    {R"([1.9, 3])", 1, 3}, {R"([null, 4])", 0, 4},
        {R"([])", 0, 0},  {R"("2:1")", 0, 0}, {R"({"h": 1})", 0, 0}, {R"([5, null, 9])", 5, 0},
    };
    for (const auto &fall : faelle) {
        // For example "[1.9, 3]" gives {"heim": "A", "gast": "B", "tore": [1.9, 3]}. Sport and
        // league are left out, so a score must be readable without them.
        const std::string text = std::string(R"({"heim": "A", "gast": "B")") +
                                 (fall.tore ? std::string(R"(, "tore": )") + fall.tore : std::string()) + "}";
        const auto s = LiveStand::aus(Json::parse(text));
        ASSERT_TRUE(s) << text;
        EXPECT_EQ(s->heimTore, fall.heim) << text;
        EXPECT_EQ(s->gastTore, fall.gast) << text;
    }
}

TEST(LiveStandTest, ReadsAScoreAndRejectsOrSkipsBadOnes)
{
    const auto s = LiveStand::aus(
        json(R"({"sport": "basketball", "liga": "bbl", "heim": "Alba", "gast": "Bayern", "stand": "Q3"})"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sportart, Sportart::basketball);
    EXPECT_EQ(s->liga, QStringLiteral("bbl"));
    EXPECT_EQ(s->stand, QStringLiteral("Q3"));
    // An unknown sport leaves the field empty but keeps the score, whereas a calendar event would
    // be skipped.
    EXPECT_FALSE(LiveStand::aus(json(R"({"sport": "curling", "heim": "A", "gast": "B"})"))->sportart);

    // Both teams are needed, and an empty name counts as missing here, though not in a calendar
    // event.
    for (const char *text :
         {R"("x")", R"({"heim": "A"})", R"({"heim": "", "gast": "B"})", R"({"heim": null, "gast": "B"})"})
        EXPECT_FALSE(LiveStand::aus(json(text))) << text;
    // A text inside the goals array is an error, although a text in place of the whole array
    // counts as no goals.
    for (const char *text :
         {R"({"heim": "A", "gast": "B", "tore": [1e300, 0]})", R"({"heim": "A", "gast": "B", "tore": [0, "1"]})",
          R"({"heim": 1, "gast": "B"})", R"({"heim": "A", "gast": "B", "stand": 90})"})
        EXPECT_THROW(LiveStand::aus(json(text)), SportTypFehler) << text;
}

TEST(LiveStandTest, RunsOnceItHasAStateOtherThanNotStarted)
{
    // The comparison is exact, so "ns" counts as running. "FT" does too: laeuft() does not tell
    // whether a match is over.
    const std::pair<const char *, bool> faelle[] = {{"", false},  {"NS", false}, {"ns", true},
                                                    {"1H", true}, {"HT", true},  {"FT", true}};
    for (const auto &[stand, laeuft] : faelle) {
        LiveStand s;
        s.stand = QString::fromLatin1(stand);
        EXPECT_EQ(s.laeuft(), laeuft) << stand;
    }
}

TEST(FilterAusTest, ReadsCountriesLeaguesByTierAndHostedEvents)
{
    // The keys are deliberately out of alphabetical order, handball before fussball and "en"
    // before "de", so that sorting by name would fail the checks below.
    const auto katalog = SportKalender::filterAus(json(R"({"sportarten": {
        "handball": {"anzahl": 3, "laender": {"de": {"anzahl": 3, "ligen": {"hbl": {"anzahl": 3, "stufe": 1}}}}},
        "tennis": {"laender": {"xx": {}}},
        "fussball": {"anzahl": 40, "laender": {
            "en": {"anzahl": 12.9, "ligen": {"cup": {"anzahl": 2, "stufe": 2}, "pl": {"anzahl": 10, "stufe": 1},
                                         "trophy": {"stufe": 2}, "kaputt": 1, "ohne": {}}},
            "de": {"ligen": []}, "eu": 5},
          "austragung": {"de": {"at|bl": 2.5, "ch|sl": "viele", "fr|l1": 1}, "xx": [1]}},
        "darts": 7}})"));
    ASSERT_TRUE(katalog);
    ASSERT_EQ(katalog->size(), 2) << "an unknown sport and a sport that is no object are skipped";
    EXPECT_EQ(katalog->begin()->first, Sportart::handball) << "file order";

    const SportFilterListe *fussball = katalog->find(Sportart::fussball);
    ASSERT_TRUE(fussball);
    // "eu" is a number and drops out, while "de" stays although its leagues are an array.
    QStringList laender;
    for (const auto &[land, _] : fussball->laender)
        laender.append(land);
    EXPECT_EQ(laender, QStringList({QStringLiteral("en"), QStringLiteral("de")}));

    const SportLand *en = fussball->laender.find(QStringLiteral("en"));
    ASSERT_TRUE(en);
    EXPECT_EQ(en->anzahl, 12);
    // "cup" and "trophy" share tier 2, so the sort by tier must be stable. "kaputt" is no object
    // and is gone.
    QStringList ligen;
    for (const auto &[liga, _] : en->ligen)
        ligen.append(liga);
    EXPECT_EQ(ligen, QStringList({QStringLiteral("pl"), QStringLiteral("cup"), QStringLiteral("trophy"),
                                  QStringLiteral("ohne")}))
        << "tier 1, then tier 2 in file order, then the default tier 9";
    // The pair is count, then tier. A missing count gives 0 and a missing tier 9.
    EXPECT_EQ(*en->ligen.find(QStringLiteral("trophy")), (SportLiga{0, 2}));
    EXPECT_EQ(*en->ligen.find(QStringLiteral("ohne")), (SportLiga{0, 9}));
    // No count and a league list of the wrong shape leave a default country.
    EXPECT_EQ(*fussball->laender.find(QStringLiteral("de")), SportLand{});

    ASSERT_EQ(fussball->austragung.size(), 1);
    const OrderedMap<QString, int> *de = fussball->austragung.find(QStringLiteral("de"));
    ASSERT_TRUE(de);
    EXPECT_EQ(de->size(), 2) << "a count that is no number is skipped";
    // 2.5 is cut to 2. The count "viele" was skipped here, whereas a text as "anzahl" rejects the
    // file.
    EXPECT_EQ(*de->find(QStringLiteral("at|bl")), 2);
    EXPECT_EQ(*de->find(QStringLiteral("fr|l1")), 1);
}

TEST(FilterAusTest, ShapeDecidesBetweenNoneAndEmpty)
{
    for (const char *text : {R"([])", R"({})", R"({"sportarten": []})", R"({"sportarten": null})", R"("x")"})
        EXPECT_FALSE(SportKalender::filterAus(json(text))) << text;
    // An object that holds nothing known gives an empty catalogue, which callers can tell from no
    // catalogue at all.
    const auto leer = SportKalender::filterAus(json(R"({"sportarten": {"tennis": {}}, "umzug": {}})"));
    ASSERT_TRUE(leer);
    EXPECT_TRUE(leer->isEmpty());
}

TEST(FilterAusTest, ACountOrTierOfTheWrongTypeRejectsTheFile)
{
    // One bad number deep inside throws for the whole file instead of dropping its league. true is
    // not taken as 1, and 1e300 and -1e12 do not fit an int.
    for (const char *text : {
             R"({"sportarten": {"darts": {"anzahl": "9"}}})",
             R"({"sportarten": {"darts": {"laender": {"en": {"anzahl": true}}}}})",
             R"({"sportarten": {"darts": {"laender": {"en": {"ligen": {"pdc": {"stufe": "1"}}}}}}})",
             R"({"sportarten": {"darts": {"laender": {"en": {"ligen": {"pdc": {"anzahl": 1e300}}}}}}})",
             R"({"sportarten": {"darts": {"austragung": {"en": {"de|x": -1e12}}}}})",
         })
        EXPECT_THROW(SportKalender::filterAus(json(text)), SportTypFehler) << text;
}

} // namespace
