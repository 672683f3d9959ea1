/*
 * Checks how team and country names from differently spelled sources are brought to one form so
 * that they can be matched. A table of inputs runs through glatt for the normalised text and
 * through kennwoerter for the words that identify a team. Separate tests cover a missing name, the
 * word set, the looser comparison form applied on top of glatt, and parallel calls.
 */
#include "core/sport/sport_guide.h"

#include "support/case_names.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tolvek;

namespace {

struct GlattFall
{
    const char *eingabe;
    // Expected text: lower case, umlauts spelled out, punctuation gone and exactly one blank
    // between words.
    const char *glatt;
    // Order and repeats count, since the lists are compared element by element; an empty list
    // means no word identifies a team.
    QStringList kennwoerter;
};

class SportGuideGlatt : public ::testing::TestWithParam<GlattFall>
{};

TEST_P(SportGuideGlatt, NormalisesAndFindsTheIdentifyingWords)
{
    const GlattFall &fall = GetParam();
    const QString eingabe = QString::fromUtf8(fall.eingabe);
    EXPECT_EQ(SportGuide::glatt(eingabe), QString::fromUtf8(fall.glatt));
    // Takes the raw input, not the result of glatt, so kennwoerter has to normalise by itself. For
    // "Manchester City vs. Real Sociedad" it must drop "city", "vs" and "real" and leave
    // "manchester" and "sociedad".
    EXPECT_EQ(SportGuide::kennwoerter(eingabe), fall.kennwoerter);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, SportGuideGlatt,
    ::testing::Values(
        GlattFall{"Borussia M'gladbach", "borussia gladbach", {"gladbach"}},
        GlattFall{"Borussia Mönchengladbach", "borussia gladbach", {"gladbach"}},
        GlattFall{"VfL BORUSSIA MÖNCHENGLADBACH", "vfl borussia gladbach", {"gladbach"}},
        GlattFall{"FC Bayern München", "fc bayern muenchen", {"bayern", "muenchen"}},
        GlattFall{"FC Bayern Munich", "fc bayern muenchen", {"bayern", "muenchen"}},
        GlattFall{"1. FC Köln", "1 fc koeln", {"koeln"}}, GlattFall{"FC Cologne", "fc koeln", {"koeln"}},
        // Inside longer words too.
        GlattFall{"Munichers", "muencheners", {"muencheners"}},
        GlattFall{"Fortuna Düsseldorf – Weißenfels", "fortuna duesseldorf weissenfels", {"duesseldorf", "weissenfels"}},
        // Other accents go, also letters that do not decompose; a mark typed on its own joins its letter first.
        GlattFall{"Atlético Madrid", "atletico madrid", {"atletico", "madrid"}},
        GlattFall{"Beşiktaş JK – Fenerbahçe SK", "besiktas jk fenerbahce sk", {"besiktas", "fenerbahce"}},
        GlattFall{"Brøndby IF", "brondby if", {"brondby"}},
        GlattFall{"Śląsk Wrocław", "slask wroclaw", {"slask", "wroclaw"}},
        GlattFall{"Kasımpaşa", "kasimpasa", {"kasimpasa"}}, GlattFall{"NK Đakovo", "nk dakovo", {"dakovo"}},
        GlattFall{"FC Bayern Mu\u0308nchen", "fc bayern muenchen", {"bayern", "muenchen"}},
        // A club named by club words alone keeps them.
        GlattFall{"Hertha BSC", "hertha bsc", {"hertha", "bsc"}},
        GlattFall{"Germany – Czech Republic", "deutschland tschechien", {"deutschland", "tschechien"}},
        GlattFall{"Bosnia and Herzegovina vs. N. Ireland", "bosnien vs nordirland", {"bosnien", "nordirland"}},
        // "republic of ireland" comes before the single word "ireland"; "northern ireland" before "n ireland".
        GlattFall{"Republic of Ireland v Northern Ireland", "irland v nordirland", {"irland", "nordirland"}},
        GlattFall{"Cote d'Ivoire - DR Congo", "elfenbeinkueste drkongo", {"elfenbeinkueste", "drkongo"}},
        GlattFall{"Bosnien und Herzegowina", "bosnien", {"bosnien"}},
        // Every occurrence, also where two share the blank between them.
        GlattFall{"N Ireland N Ireland", "nordirland nordirland", {"nordirland", "nordirland"}},
        GlattFall{"Faroe Islands / Faroe", "faeroeer faeroeer", {"faeroeer", "faeroeer"}},
        // A phrase only matches whole words.
        GlattFall{"Sunited States", "sunited states", {"sunited", "states"}},
        GlattFall{"Türkiye  vs  TURKEY", "tuerkei vs tuerkei", {"tuerkei", "tuerkei"}},
        GlattFall{"Manchester City vs. Real Sociedad", "manchester city vs real sociedad", {"manchester", "sociedad"}},
        GlattFall{"SV 07", "sv 07", {}}, GlattFall{"Werder Bremen II", "werder bremen ii", {"bremen"}},
        GlattFall{"東京 FC", "fc", {}}, GlattFall{" -- !? ", "", {}}, GlattFall{"", "", {}}),
    // Some inputs differ only in signs or in how an umlaut is written: the number keeps their names apart.
    [](const auto &info) {
        // GoogleTest wants a non-empty, unique name of letters, digits and underscores for each
        // case. The fixed prefix also covers the rows whose input is empty or only signs.
        return "Fall" + std::to_string(info.index) + test::caseName(QString::fromUtf8(info.param.eingabe));
    });

TEST(SportGuide, MissingNameAndWordSet)
{
    EXPECT_TRUE(SportGuide::kennwoerter(std::nullopt).isEmpty());
    // "FC" occurs twice in the input but once in the set, and unlike in kennwoerter it is kept.
    EXPECT_EQ(SportGuide::woerter(QStringLiteral("FC Bayern München - FC Köln")),
              QSet<QString>({"fc", "bayern", "muenchen", "koeln"}));
    EXPECT_TRUE(SportGuide::woerter(QStringLiteral("...")).isEmpty());
}

TEST(SportGuide, UmlautsSpelledOutAndLeftOffCompareAlike)
{
    // The explicit std::pair on the first entry fixes the element type; the bare braces after it
    // could not be deduced without it. glatt alone leaves "muenchen" and "munchen" apart, so
    // vergleichsform has to close that gap.
    for (const auto &[a, b] : {std::pair{"1. FC Köln", "1. FC Koln"},
                               {"München", "Munchen"},
                               {"Fürth", "Fuerth"},
                               {"Malmö FF", "Malmo FF"},
                               {"Dinamo Zagreb", "Dinamo Zagreb"}})
        EXPECT_EQ(SportGuide::vergleichsform(SportGuide::glatt(QString::fromUtf8(a))),
                  SportGuide::vergleichsform(SportGuide::glatt(QString::fromUtf8(b))))
            << a << " / " << b;
    // Guards against folding too much: different names must stay different. Both literals are
    // already in the form glatt produces.
    EXPECT_NE(SportGuide::vergleichsform(QStringLiteral("koeln")), SportGuide::vergleichsform(QStringLiteral("kiel")));
}

TEST(SportGuide, SafeFromSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Atomic because all four threads may count a mismatch at the same moment.
    std::atomic<int> falsch{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // Four threads with 200 rounds each give 800 calls, overlapping as far as the
            // scheduler allows.
            for (int n = 0; n < 200; ++n)
                if (SportGuide::glatt(QStringLiteral("Germany - Bosnia Herzegovina")) !=
                    QStringLiteral("deutschland bosnien"))
                    ++falsch;
        });
    // Joining comes before the check so that the count is final, and before the vector goes away,
    // since destroying a joinable std::thread ends the program.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(falsch, 0);
}

} // namespace
