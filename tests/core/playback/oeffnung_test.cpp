#include "core/playback/oeffnung.h"

#include <gtest/gtest.h>

using namespace tolvek;

// Late work compares what it began under with the current opening: a new opening makes everything stale, a new
// clock only what waited on a clock, and a refused address keeps the opening's number but stops it.
TEST(Oeffnung, LateWorkOfAnEarlierOpeningOrClockIsStale)
{
    Oeffnung o;
    EXPECT_FALSE(o.aktiv());
    o.beginnen();
    EXPECT_TRUE(o.aktiv());
    const int nr = o.nr();
    const Oeffnung::Marke vorUhr = o.marke();

    o.uhrStellen();
    EXPECT_TRUE(o.istAktuell(nr));
    EXPECT_FALSE(o.istAktuell(vorUhr));
    EXPECT_TRUE(o.istAktuell(o.marke()));

    const Oeffnung::Marke vorAufgabe = o.marke();
    o.aufgeben();
    EXPECT_FALSE(o.aktiv());
    EXPECT_TRUE(o.istAktuell(nr));
    EXPECT_FALSE(o.istAktuell(vorAufgabe));

    o.beginnen();
    EXPECT_FALSE(o.istAktuell(nr));
    const int zweite = o.nr();
    o.beenden();
    EXPECT_FALSE(o.aktiv());
    EXPECT_FALSE(o.istAktuell(zweite));
}
