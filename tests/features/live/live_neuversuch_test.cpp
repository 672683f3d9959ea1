#include "core/xtream/adress_wahl.h"
#include "features/live/live_neuversuch.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

TEST(LiveNeuversuch, AChargedServerHoldsTheStreamUntilTheAddressChoiceHadItsTimeFromTheFirstCharge)
{
    const qint64 frist = AdressWahl::kWechselNachMs;
    LiveNeuversuch n;
    EXPECT_FALSE(n.adresseKannNochWechseln(0, true));
    n.belastet(1'000);
    n.belastet(5'000); // later charges do not prolong it
    EXPECT_TRUE(n.adresseKannNochWechseln(1'000 + frist - 1, true));
    EXPECT_FALSE(n.adresseKannNochWechseln(1'000 + frist, true));
    EXPECT_FALSE(n.adresseKannNochWechseln(2'000, false)); // no other server to move to
    n.entlastet();
    EXPECT_FALSE(n.adresseKannNochWechseln(2'000, true));
}

TEST(LiveNeuversuch, FallbacksAndReconnectsAreThreeSecondsApart)
{
    LiveNeuversuch n;
    EXPECT_TRUE(n.fallbackErlaubt(10'000));
    EXPECT_FALSE(n.fallbackErlaubt(12'999));
    EXPECT_TRUE(n.fallbackErlaubt(13'000));
    n.fallbackFrei();
    EXPECT_TRUE(n.fallbackErlaubt(13'001));

    EXPECT_EQ(n.reconnectWarten(0), 0);
    n.reconnectBeginnt(20'000);
    EXPECT_EQ(n.reconnectWarten(22'999), LiveNeuversuch::kReconnectAbstandMs);
    EXPECT_EQ(n.reconnectWarten(23'000), 0);
}

} // namespace
