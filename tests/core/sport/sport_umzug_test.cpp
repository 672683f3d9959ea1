/*
 * Checks how a stored league choice is migrated when country or league keys change. One group
 * parses JSON into `umzuege` (old key to its replacements) and `gueltig` (the keys that exist), a
 * table then runs `anwenden` over choices, and the last tests cover a repeated run and the text
 * form. Keys read "country|league"; with nothing after the '|' they mean the whole country. The
 * table compares results through `sportLigenText`, so the test of that function at the end
 * supports the others.
 */
#include "core/sport/sport_umzug.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;

namespace {

using Json = nlohmann::ordered_json;

// An empty list under a country stands for all its leagues, while a country that is not chosen has
// no entry at all. The expected values below rely on that difference.
SportLigen ligen(std::initializer_list<std::pair<const char *, QStringList>> eintraege)
{
    SportLigen out;
    for (const auto &[land, liste] : eintraege)
        out.insert(QString::fromUtf8(land), liste);
    return out;
}

// Fills the rule set directly instead of going through `aus`, so the table cases depend on
// `anwenden` alone.
SportUmzug regeln(QHash<QString, QStringList> umzuege, QStringList gueltig)
{
    return SportUmzug{std::move(umzuege), QSet<QString>(gueltig.begin(), gueltig.end())};
}

TEST(SportUmzugAus, ReadsMovesAndValidKeys)
{
    // "de" yields "de|", "de|bl" and "de|2bl"; "en" without leagues yields just "en|". "at" still
    // counts as a country although its "ligen" is an array, whereas "darts" and "handball" have no
    // object to read countries from and add nothing.
    const auto umzug = SportUmzug::aus(Json::parse(R"({
        "sportarten": {
            "fussball": {"laender": {"de": {"ligen": {"bl": {}, "2bl": {"stufe": 2}}}, "en": {}}},
            "tennis": {"laender": {"at": {"ligen": []}}},
            "darts": [],
            "handball": {"laender": []}
        },
        "umzug": {
            "de|bl2": ["de|2bl", "nur-text", 7, "de|bl2", "en|"],
            "de|eigen": ["de|eigen"],
            "de|ohne": ["kein strich"],
            "de|kein": "de|bl",
            "gb|": ["en|"]
        }})"));
    ASSERT_TRUE(umzug);
    // Of the five targets of "de|bl2", the text without '|', the number and the key itself go,
    // which leaves "de|2bl" and "en|" in file order. "de|eigen" and "de|ohne" end without targets,
    // and "de|kein" holds a string where a list is needed.
    EXPECT_EQ(umzug->umzuege, (QHash<QString, QStringList>{{"de|bl2", {"de|2bl", "en|"}}, {"gb|", {"en|"}}}))
        << "targets without '|' or equal to their key, and entries left without targets, are dropped";
    EXPECT_EQ(umzug->gueltig, (QSet<QString>{"de|", "de|bl", "de|2bl", "en|", "at|"}))
        << "countries of every sport, also one the program does not know";
}

TEST(SportUmzugAus, NoneWithoutRulesOrValidKeys)
{
    // In order: the root is no object, "umzug" is missing, "umzug" is an array, the one rule
    // points at itself, the sport names no countries, "sportarten" is an array. Either half ending
    // up empty is enough for no result.
    for (const char *body : {
             R"([])",
             R"({"sportarten": {"fussball": {"laender": {"de": {}}}}})",
             R"({"sportarten": {"fussball": {"laender": {"de": {}}}}, "umzug": []})",
             R"({"sportarten": {"fussball": {"laender": {"de": {}}}}, "umzug": {"a|": ["a|"]}})",
             R"({"sportarten": {"fussball": {}}, "umzug": {"a|": ["b|"]}})",
             R"({"sportarten": [], "umzug": {"a|": ["b|"]}})",
         })
        EXPECT_FALSE(SportUmzug::aus(Json::parse(body))) << body;
}

struct AnwendenFall
{
    // Becomes the suffix of the gtest name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char *name;
    SportUmzug umzug;
    SportLigen auswahl;
    // `nullopt` means the choice stays as it is, which differs from a migrated choice that happens
    // to be empty.
    std::optional<SportLigen> erwartet;
};

class SportUmzugAnwenden : public ::testing::TestWithParam<AnwendenFall>
{};

TEST_P(SportUmzugAnwenden, MigratesTheChoice)
{
    const AnwendenFall &fall = GetParam();
    const std::optional<SportLigen> neu = fall.umzug.anwenden(fall.auswahl);
    // Has to stop the test on a mismatch, because `erwartet` is dereferenced below whenever `neu`
    // has a value.
    ASSERT_EQ(neu.has_value(), fall.erwartet.has_value()) << (neu ? sportLigenText(*neu).toStdString() : "none");
    if (neu) {
        EXPECT_EQ(sportLigenText(*neu), sportLigenText(*fall.erwartet));
    }
}

// Has a rule for the country only. "gb|pl" can follow it because "en|pl" is valid; "gb|fa" cannot,
// since "en|fa" is not among the valid keys.
const SportUmzug kGb = regeln({{"gb|", {"en|"}}}, {"en|", "en|pl", "de|"});
// "*|cl" applies to "cl" under a country that has no rule of its own for it; "en" has one and goes
// to "ucl" instead.
const SportUmzug kCl = regeln({{"*|cl", {"eu|cl"}}, {"en|cl", {"en|ucl"}}}, {"en|", "en|ucl", "eu|", "eu|cl", "de|"});

// Split: "de|bl" becomes x and y under "de" and opens "at" with y; the x already chosen is not
// added twice, giving [x, y]. Swallowed: "de|int" turns into all of "en", so the later pl and fa
// add nothing and the list stays empty. Unknown targets: "de|2bl" is not valid, so bl2 is kept and
// nothing is reported as changed. A repeated valid league does count as a change, though no rule
// touches it.
INSTANTIATE_TEST_SUITE_P(
    Faelle, SportUmzugAnwenden,
    ::testing::Values(
        AnwendenFall{"Renamed", regeln({{"de|bl2", {"de|2bl"}}}, {"de|", "de|2bl"}), ligen({{"de", {"bl2"}}}),
                     ligen({{"de", {"2bl"}}})},
        AnwendenFall{"Merged", regeln({{"de|a", {"de|c"}}, {"de|b", {"de|c"}}}, {"de|", "de|c"}),
                     ligen({{"de", {"a", "b"}}}), ligen({{"de", {"c"}}})},
        AnwendenFall{"SplitKeepsOrderAndOtherCountries",
                     regeln({{"de|bl", {"de|x", "at|y", "de|y"}}}, {"de|", "de|x", "de|y", "at|", "at|y", "ch|"}),
                     ligen({{"ch", {}}, {"de", {"bl", "x"}}}), ligen({{"ch", {}}, {"de", {"x", "y"}}, {"at", {"y"}}})},
        AnwendenFall{"WildcardWhenNoOwnRule", kCl, ligen({{"de", {"cl"}}}), ligen({{"eu", {"cl"}}})},
        AnwendenFall{"OwnRuleBeforeWildcard", kCl, ligen({{"en", {"cl"}}}), ligen({{"en", {"ucl"}}})},
        AnwendenFall{"CountryMoved", kGb, ligen({{"gb", {}}}), ligen({{"en", {}}})},
        AnwendenFall{"LeagueFollowsTheCountry", kGb, ligen({{"gb", {"pl"}}}), ligen({{"en", {"pl"}}})},
        AnwendenFall{"LeagueUnknownInTheNewCountryStays", kGb, ligen({{"gb", {"fa"}}}), std::nullopt},
        AnwendenFall{"PartlyMovedCountryKeepsTheRest", kGb, ligen({{"gb", {"fa", "pl"}}}),
                     ligen({{"gb", {"fa"}}, {"en", {"pl"}}})},
        // A country move selects whole countries without asking whether the file knows them.
        AnwendenFall{"CountryMoveToUnknownCountry", regeln({{"gb|", {"uk|x", "en|"}}}, {"en|"}), ligen({{"gb", {}}}),
                     ligen({{"uk", {}}, {"en", {}}})},
        AnwendenFall{"ValidCountryIsNotMoved", kGb, ligen({{"de", {}}}), std::nullopt},
        AnwendenFall{"CountryTargetSwallowsLaterLeagues",
                     regeln({{"de|int", {"en|"}}}, {"de|", "en|", "en|pl", "en|fa"}),
                     ligen({{"de", {"int"}}, {"en", {"pl", "fa"}}}), ligen({{"en", {}}})},
        AnwendenFall{"AllLeaguesReplaceAList", regeln({{"gb|", {"en|"}}}, {"en|", "en|pl"}),
                     ligen({{"en", {"pl"}}, {"gb", {}}}), ligen({{"en", {}}})},
        AnwendenFall{"UnknownTargetsKeepTheOldKey", regeln({{"de|bl2", {"de|2bl"}}}, {"de|", "de|bl"}),
                     ligen({{"de", {"bl", "bl2"}}}), std::nullopt},
        AnwendenFall{"ValidChoiceUnchanged", kCl, ligen({{"en", {"ucl"}}, {"eu", {}}}), std::nullopt},
        AnwendenFall{"RepeatedLeagueCollapses", kCl, ligen({{"eu", {"cl", "cl"}}}), ligen({{"eu", {"cl"}}})},
        AnwendenFall{"EmptyChoice", kCl, SportLigen{}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SportUmzug, SecondRunChangesNothing)
{
    const SportUmzug umzug = regeln({{"gb|", {"en|"}}, {"de|bl2", {"de|2bl"}}}, {"en|", "en|pl", "de|", "de|2bl"});
    const auto einmal = umzug.anwenden(ligen({{"gb", {"pl"}}, {"de", {"bl2"}}}));
    ASSERT_TRUE(einmal);
    // The first run leaves "en|pl" and "de|2bl", both valid keys, and a valid key is not moved
    // again.
    EXPECT_FALSE(umzug.anwenden(*einmal));
}

TEST(SportLigenText, WritesTheMapNotation)
{
    EXPECT_EQ(sportLigenText(ligen({{"de", {"bl", "2bl"}}, {"en", {}}})), QStringLiteral("{de: [bl, 2bl], en: []}"));
    EXPECT_EQ(sportLigenText({}), QStringLiteral("{}"));
}

} // namespace
