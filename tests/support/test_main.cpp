#include "core/config/geheimfach.h"
#include "core/player/engine_module.h"
#include "core/support/chat_crypto.h"
#include "support/engine_module_path.h"
#include "support/fake_secret_store.h"
#include "support/loopback_only.h"
#include "support/quiet_fern_config.h"
#include "support/quiet_remote.h"
#include "support/quiet_support.h"
#include "support/quiet_sync.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests never reach the user's key ring or desktop services: every D-Bus client of this process and of the
    // programs it starts (the loaded App, qtkeychain, libsecret) finds a session bus that does not exist.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tolvek-tests-have-no-session-bus");
    qunsetenv("DBUS_STARTER_ADDRESS");
    // Screen tests measure in logical pixels; no high-DPI scaling from the environment.
    qputenv("QT_SCALE_FACTOR", "1");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tolvek"));
    // Tests contact loopback only: no request of this process leaves the machine or looks up a name.
    QNetworkProxyFactory::setApplicationProxyFactory(new tolvek::test::LoopbackOnlyProxyFactory);
    // Tests that care about the key store install their own; the rest get an empty one in memory.
    tolvek::Geheimfach::instance().setStore(std::make_shared<tolvek::test::FakeSecretStore>());
    tolvek::ChatCrypto::instance().setStore(std::make_shared<tolvek::test::FakeSecretStore>());
    tolvek::EngineModule::setProcessPath(tolvek::test::engineModulePath());
    ::testing::InitGoogleTest(&argc, argv);
    // Before every test, so that a test that restored the plain default leaves no real sync to the next.
    ::testing::UnitTest::GetInstance()->listeners().Append(new tolvek::test::QuietSyncPerTest);
    ::testing::UnitTest::GetInstance()->listeners().Append(new tolvek::test::QuietSupportPerTest);
    ::testing::UnitTest::GetInstance()->listeners().Append(new tolvek::test::QuietRemotePerTest);
    ::testing::UnitTest::GetInstance()->listeners().Append(new tolvek::test::QuietFernConfigPerTest);
    return RUN_ALL_TESTS();
}
