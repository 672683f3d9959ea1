#include "features/home/rail_order.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

using Liste = QList<int>;

} // namespace

TEST(RailOrder, NormalisesTheStoredOrder)
{
    const struct
    {
        Liste gespeichert;
        Liste leiste;
    } faelle[] = {
        {{}, {0, 8, 1, 2, 3, 9, 7}},
        {{7, 2, 12, -1, 9, 1}, {2, 1, 9, 7}},
        {{7}, {9, 7}},
        {{4, 10}, {4, 10, 9, 7}},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(railOrderFuer(f.gespeichert), f.leiste) << f.gespeichert.size();
}

TEST(RailOrder, AnAreaOffTheRailStandsThereAsMoreElseAsTheFirstEntry)
{
    EXPECT_EQ(railEintragFuer(5, {0, 8, 1, 9, 7}), 9);
    EXPECT_EQ(railEintragFuer(5, {0, 8}), 0);
    EXPECT_EQ(railEintragFuer(8, {}), 8) << "an empty rail is the default order";
    EXPECT_EQ(railEintragFuer(2, {0, 8, 1, 2, 9, 7}), 2);
}

TEST(RailOrder, ShownSectionsAndTheMoreList)
{
    EXPECT_EQ(shownSections({}, true), (Liste{8, 1, 2, 3, 9, 7}));
    EXPECT_EQ(shownSections({2, 1, 9, 7}, false), (Liste{2, 1, 9, 7}));
    EXPECT_EQ(unterWeitere({0, 8, 1, 2, 3, 9, 7}), (Liste{4, 10, 5, 6, 11}));
    EXPECT_EQ(unterWeitere({0, 1, 2, 3, 7, 9}), (Liste{8, 4, 10, 5, 6, 11}));

    // The shell's predicate: never area 4, radio only while it is on.
    const auto mitRadio = [](int b) { return b != 4; };
    const auto ohneRadio = [](int b) { return b != 4 && b != 10; };
    EXPECT_EQ(weitereBereiche({}, mitRadio), (Liste{10, 5, 6, 11}));
    EXPECT_EQ(weitereBereiche({}, ohneRadio), (Liste{5, 6, 11}));
    EXPECT_EQ(weitereBereiche({0, 1, 2, 3, 7, 9}, mitRadio), (Liste{8, 10, 5, 6, 11})) << "the tile look's base";
    EXPECT_EQ(weitereBereiche({0, 1, 2, 3, 7, 9}, ohneRadio), (Liste{8, 5, 6, 11}));
    EXPECT_EQ(weitereBereiche({1, 2}, mitRadio, true), (Liste{8, 3, 10, 5, 6, 11})) << "start left: no area 0";
    EXPECT_EQ(weitereBereiche({1, 2}, mitRadio, false), (Liste{0, 8, 3, 10, 5, 6, 11}));
    EXPECT_EQ(weitereBereiche({0, 8, 1, 2, 3, 10, 5, 6, 11}, mitRadio), Liste{}) << "every area but 4 on the rail";
}

TEST(RailOrder, StepsAlongTheShownRailWithoutWrapping)
{
    const Liste shown{8, 1, 2, 9, 7};
    const struct
    {
        int bereich;
        int delta;
        std::optional<int> ziel;
    } faelle[] = {
        {8, -1, std::nullopt}, {7, +1, std::nullopt}, {5, -1, 2}, {8, +1, 1}, {9, -1, 2}, {1, +1, 2},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(railStep(shown, f.bereich, f.delta), f.ziel) << f.bereich << " " << f.delta;
    EXPECT_EQ(railStep({}, 1, 1), std::nullopt);
}

TEST(RailOrder, AreasAreNamedInTheUsersLanguage)
{
    const LEn en;
    const QStringList namen{"Start",      "Live TV",  "Movies", "Series", "Catch-up", "Private",
                            "Recordings", "Settings", "Search", "More",   "Radio",    "Sports"};
    for (int b = 0; b < 12; ++b)
        EXPECT_EQ(bereichsName(en, b), namen[b]) << b;
    EXPECT_EQ(bereichsName(en, 12), "?");
    EXPECT_EQ(bereichsName(en, -1), "?");
    EXPECT_EQ(bereichsName(LDe(), 1), LDe().navLive());
    EXPECT_EQ(bereichsSchluessel(4), "mediathek");
    EXPECT_EQ(bereichsSchluessel(9), "weitere");
}
