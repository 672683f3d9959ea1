#include "core/xtream/adress_wahl.h"
#include "features/live/live_neuversuch.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

using Schritt = LiveNeuversuch::Schritt;

TEST(LiveNeuversuch, TheRetryWaitIsTenThenFifteenSecondsThenNone)
{
    const std::pair<int, std::optional<qint64>> faelle[] = {
        {0, 10'000}, {1, 15'000}, {2, std::nullopt}, {7, std::nullopt}};
    for (const auto &[retries, frist] : faelle)
        EXPECT_EQ(LiveNeuversuch::frist(retries), frist) << retries;
}

TEST(LiveNeuversuch, AMissingPictureWaitsGivesUpOrLeavesTheArchiveByTheRetriesSoFar)
{
    struct Fall
    {
        int retries;
        bool archiv;
        bool nichtAufgeben;
        Schritt erwartet;
    };
    const Fall faelle[] = {
        {0, false, false, {Schritt::warten, 10'000}},
        {1, false, false, {Schritt::warten, 15'000}},
        {2, false, false, {Schritt::aufgeben}},
        // A dropped stream, or one whose server may still be left, keeps the longest wait.
        {2, false, true, {Schritt::warten, 15'000}},
        {9, false, true, {Schritt::warten, 15'000}},
        {0, false, true, {Schritt::warten, 10'000}},
        // The archive has one retry, then the channel plays live, whatever else holds.
        {0, true, false, {Schritt::warten, 10'000}},
        {1, true, false, {Schritt::zurueckLive}},
        {1, true, true, {Schritt::zurueckLive}},
        {3, true, false, {Schritt::zurueckLive}},
    };
    for (const Fall &f : faelle) {
        LiveNeuversuch n;
        for (int i = 0; i < f.retries; ++i)
            n.neuerVersuch();
        const Schritt s = n.nachKeinemBild(f.archiv, f.nichtAufgeben);
        EXPECT_EQ(s.art, f.erwartet.art) << f.retries << ' ' << f.archiv << ' ' << f.nichtAufgeben;
        EXPECT_EQ(s.fristMs, f.erwartet.fristMs) << f.retries << ' ' << f.archiv << ' ' << f.nichtAufgeben;
    }
    LiveNeuversuch n;
    n.neuerVersuch();
    n.neuerVersuch();
    n.vonVorn();
    EXPECT_EQ(n.nachKeinemBild(false, false).fristMs, 10'000);
}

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
