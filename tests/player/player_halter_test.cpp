#include "player/player_halter.h"

#include "core/config/app_settings.h"
#include "core/config/geheimfach.h"
#include "support/fake_player_controller.h"
#include "support/fake_scheduler.h"
#include "support/fake_secret_store.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

class PlayerHalterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Geheimfach::instance().setStore(std::make_shared<test::FakeSecretStore>());
        QCoro::waitFor(AppSettings::instance().load());
    }

    PlayerHalter::Machen machen()
    {
        return [this] {
            ++gemacht;
            auto player = std::make_unique<test::FakePlayerController>();
            calls = player->calls;
            return player;
        };
    }

    test::FakeScheduler scheduler;
    int gemacht = 0;
    std::shared_ptr<QStringList> calls;
};

TEST_F(PlayerHalterTest, MakesTheEngineOnceOnFirstUseAndReleasesItAndItsTunerOnce)
{
    PlayerHalter halter(machen(), true, scheduler.clock, scheduler);
    EXPECT_FALSE(halter.vorhanden());
    EXPECT_EQ(gemacht, 0) << "nothing is made before it is used";
    PlayerController &player = halter.player();
    EXPECT_EQ(&halter.player(), &player);
    EXPECT_EQ(gemacht, 1);
    EXPECT_FALSE(halter.tunerVorhanden()) << "the tuner is made on its own first use";
    halter.tuner();
    EXPECT_TRUE(halter.tunerVorhanden());
    halter.pufferAnheben(8);
    EXPECT_TRUE(calls->contains(u"setBufferSecs 8"_s));

    halter.freigeben();
    EXPECT_FALSE(halter.vorhanden());
    EXPECT_FALSE(halter.tunerVorhanden());
    EXPECT_EQ(calls->count(u"dispose"_s), 1);
    halter.freigeben();
    EXPECT_EQ(calls->count(u"dispose"_s), 1) << "released once";
}

TEST_F(PlayerHalterTest, GoesOnWithAHandedEngineAndReleasesItWhenItGoes)
{
    auto gegeben = std::make_shared<test::FakePlayerController>();
    const std::shared_ptr<QStringList> gegebeneCalls = gegeben->calls;
    {
        PlayerHalter halter(machen(), true, scheduler.clock, scheduler);
        halter.uebernehmen(gegeben);
        EXPECT_EQ(&halter.player(), gegeben.get());
        EXPECT_EQ(gemacht, 0);
        gegeben.reset(); // the handing page lets go of it
    }
    EXPECT_EQ(gegebeneCalls->count(u"dispose"_s), 1) << "the holder's end releases it";
}

} // namespace
