#include "core/player/engine_factory.h"
#include "core/player/engine_module.h"
#include "player/media_kit_player_controller.h"
#include "support/engine_module_path.h"
#include "support/temp_app_root.h"

#include <QSignalSpy>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>
#include <latch>

using namespace tolvek;

namespace {

// Whether `task` ends with the player's state error (waited for here, as it may have ended already).
QCoro::Task<bool> endetMitZustandsfehler(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const PlayerZustandsFehler &) {
        co_return true;
    }
    co_return false;
}

// The program starts without the media engine: the first players that start load it, on a worker thread, once.
TEST(EngineModule, LoadsWithTheFirstInitOnly)
{
    test::TempAppRoot root;
    EngineModule module(test::engineModulePath());
    MediaKitPlayerOptionen optionen;
    optionen.services.engines = std::make_shared<EngineFactory>(&module);
    {
        MediaKitPlayerController ungenutzt(optionen);
        QCoro::waitFor(ungenutzt.dispose());
    }
    EXPECT_FALSE(module.tried()) << "a player that never starts loads nothing";

    // Two players start at once; a third is disposed while the module loads.
    MediaKitPlayerController erster(optionen);
    MediaKitPlayerController zweiter(optionen);
    MediaKitPlayerController verworfen(optionen);
    QSignalSpy fehlerErster(&erster, &PlayerController::error);
    QSignalSpy fehlerZweiter(&zweiter, &PlayerController::error);
    QCoro::Task<> a = erster.init();
    QCoro::Task<> b = zweiter.init();
    QCoro::Task<> c = verworfen.init();
    QCoro::waitFor(verworfen.dispose());
    QCoro::waitFor(std::move(a));
    QCoro::waitFor(std::move(b));
    EXPECT_TRUE(QCoro::waitFor(endetMitZustandsfehler(std::move(c)))) << "disposed while the module loaded";
    QCoreApplication::processEvents();
    EXPECT_EQ(fehlerErster.count() + fehlerZweiter.count(), 0) << module.error().toStdString();
    EXPECT_NO_THROW(QCoro::waitFor(erster.setVolume(50))) << "the first player has its engine";
    EXPECT_NO_THROW(QCoro::waitFor(zweiter.setVolume(50))) << "the second player has its engine";
    QCoro::waitFor(erster.dispose());
    QCoro::waitFor(zweiter.dispose());
}

TEST(EngineModule, TwoThreadsAskingAtOnceGetTheOneModule)
{
    EngineModule module(test::engineModulePath());
    std::latch beide(2);
    const auto fragen = [&] {
        beide.arrive_and_wait();
        return module.api();
    };
    QFuture<const EngineModuleApi *> a = QtConcurrent::run(fragen);
    QFuture<const EngineModuleApi *> b = QtConcurrent::run(fragen);
    ASSERT_NE(a.result(), nullptr) << module.error().toStdString();
    EXPECT_EQ(a.result(), b.result());
    EXPECT_EQ(a.result()->version, kEngineModuleApiVersion);
    EXPECT_TRUE(module.error().isEmpty());
}

// Installed, the module lies beside App, whatever folder the program runs in. Here the code that asks is linked into
// the test program, so the module is looked for beside it (where none lies).
TEST(EngineModule, WithoutAPathLooksBesideTheCodeThatAsks)
{
    EngineModule beside;
    EXPECT_EQ(beside.api(), nullptr);
    const QString expected = QCoreApplication::applicationDirPath() + QLatin1Char('/') + EngineModule::kFileName;
    EXPECT_TRUE(beside.error().contains(expected)) << beside.error().toStdString();
}

} // namespace
