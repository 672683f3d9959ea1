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

// The program starts without the media engine: the first player that starts loads it, for every player after it.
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

    MediaKitPlayerController erster(optionen);
    MediaKitPlayerController zweiter(optionen);
    QSignalSpy fehlerErster(&erster, &PlayerController::error);
    QSignalSpy fehlerZweiter(&zweiter, &PlayerController::error);
    QCoro::waitFor(erster.init());
    EXPECT_TRUE(module.tried());
    QCoro::waitFor(zweiter.init());
    QCoreApplication::processEvents();
    EXPECT_EQ(fehlerErster.count() + fehlerZweiter.count(), 0) << module.error().toStdString();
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
