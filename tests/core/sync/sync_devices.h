/*
 * Provides the fixture for sync tests in which two installations in one process exchange data
 * through one fake server. Both devices share the access settings, and therefore the vault, as
 * well as the fake clock, but have their own folder and stores. Application folder and installed
 * services are process-wide, so a test calls use() or init() before it acts as a device, runs a
 * task and lets the sync settle, then inspects files, request counts or the log. A vault can also
 * be filled directly, as if a further device had uploaded it.
 */
#pragma once

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_identity.h"
#include "core/sync/sync_service.h"
#include "core/sync/vault_client.h"
#include "core/utils/app_paths.h"
#include "core/vpn/vpn_store.h"
#include "support/fake_maker_server.h"
#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tolvek::test {

/// One installation: its own application folder, profile store, VPN store and sync, on the shared fake time and
/// the shared maker's server.
struct Device
{
    // The sync keeps pointers to the store, VPN store and client, so these are declared before it
    // and outlive it on destruction. Its two callbacks capture this, which is why a Device must
    // stay at one address; the fixture holds it by unique_ptr.
    Device(const QString &server, FakeScheduler &scheduler, AppSettings &settings,
           std::chrono::milliseconds deadline = VaultClient::kDeadline)
        : store(scheduler.clock, scheduler), vpn(&scheduler.clock),
          client(server, scheduler.clock, SealedBlob(), VaultClient::kTimeout, deadline),
          sync(SyncService::Dependencies{&scheduler.clock, &scheduler, &client, &store, &vpn, &settings,
                                         [this] { return film; }, [this] { return dir; }})
    {
        // The root has to be switched first, since supportDir() is read from it. The switch stays
        // in force after construction, so the device built last is the current one until use() is
        // called.
        AppPaths::setRoot(root.root());
        dir = AppPaths::supportDir();
    }

    TempAppRoot root;
    QString dir;
    bool film = false;
    ProfileManager store;
    VpnStore vpn;
    VaultClient client;
    SyncService sync;
};

class SyncDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(maker.start());
        settings.sourceKind = SourceKind::xtream;
        settings.xtreamHost = QStringLiteral("http://provider.test");
        settings.xtreamUsername = QStringLiteral("kunde");
        settings.xtreamPassword = QStringLiteral("geheim");
        a = std::make_unique<Device>(maker.baseUrl(), scheduler, settings);
        b = std::make_unique<Device>(maker.baseUrl(), scheduler, settings);
        use(*a);
        QCoro::waitFor(CrashLog::init());
    }

    void TearDown() override
    {
        // Work still in flight has to end while the installed services are in place. The devices
        // themselves are destroyed later, with the fixture's members.
        for (Device *d : {a.get(), b.get()})
            settle(*d);
        SyncService::install(nullptr);
        ProfileManager::install(nullptr);
        VpnStore::install(nullptr);
    }

    /// Acts as device `d` from here on: its folder, its store and its sync are the process's.
    void use(Device &d)
    {
        AppPaths::setRoot(d.root.root());
        SyncService::install(&d.sync);
        ProfileManager::install(&d.store);
        VpnStore::install(&d.vpn);
    }
    /// Lets the uploads and pulls that `d` started end.
    static void settle(Device &d)
    {
        EXPECT_TRUE(QTest::qWaitFor([&d] { return !d.sync.busy(); }, 20000));
    }
    /// Gives `d` a store of two profiles of its own, so that it counts as set up.
    static void giveProfiles(const Device &d, const char *first, const char *second)
    {
        // Each argument serves as both id and name and goes into the JSON unescaped, so it must
        // not contain quotes or backslashes. The first profile becomes the active one.
        put(d, QStringLiteral("profiles.json"),
            QByteArray(R"({"profiles":[{"id":")") + first + R"(","name":")" + first + R"(","at":1000},{"id":")" +
                second + R"(","name":")" + second + R"(","at":1000}],"active":")" + first + R"("})");
    }
    void init(Device &d)
    {
        use(d);
        QCoro::waitFor(d.store.init());
        settle(d);
    }
    // QCoro tasks start running as soon as they are created, which is before this function is
    // entered. The caller must therefore have called use(d) before building the task.
    void run(Device &d, QCoro::Task<> task)
    {
        QCoro::waitFor(std::move(task));
        settle(d);
    }
    bool run(Device &d, QCoro::Task<bool> task)
    {
        const bool result = QCoro::waitFor(std::move(task));
        settle(d);
        return result;
    }

    static QString path(const Device &d, const QString &name) { return QDir(d.dir).filePath(name); }
    // A file that is missing or cannot be opened reads as empty, just like an empty file.
    static QByteArray read(const Device &d, const QString &name)
    {
        QFile f(path(d, name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void put(const Device &d, const QString &name, const QByteArray &bytes)
    {
        QFile f(path(d, name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QStringList names(const Device &d)
    {
        QStringList out;
        for (const Profile &p : d.store.profiles())
            out << p.name;
        out.sort();
        return out;
    }

    qsizetype posts() const { return maker.requestsTo("/sync.php", "POST").size(); }
    qsizetype gets() const { return maker.requestsTo("/sync.php", "GET").size(); }
    VaultRef vault() const { return SyncIdentity(settings).current(); }
    /// Stores `files` as another device would have uploaded them.
    void storeVault(const QList<std::pair<QString, QByteArray>> &files, qint64 rev = 7)
    {
        storeVaultAt(vault(), files, rev);
    }
    // Writes into the server's map without a request, so posts() and gets() do not move. The key
    // must be a valid 32-byte one, as the result of seal is dereferenced unchecked.
    void storeVaultAt(const VaultRef &at, const QList<std::pair<QString, QByteArray>> &files, qint64 rev = 7)
    {
        SyncFiles set;
        for (const auto &[name, text] : files)
            set.insert(name, QString::fromUtf8(text));
        maker.vaults[at.id] = {rev, *SealedBlob().seal(at.key, VaultDocument::text(set, 1)), 0};
    }
    QString logText() const
    {
        CrashLog::spuelen();
        QFile log(CrashLog::path());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // Server, scheduler and settings come before the devices that refer to them, so they are
    // destroyed after them.
    FakeMakerServer maker;
    FakeScheduler scheduler;
    AppSettings settings;
    std::unique_ptr<Device> a;
    std::unique_ptr<Device> b;
};

} // namespace tolvek::test
