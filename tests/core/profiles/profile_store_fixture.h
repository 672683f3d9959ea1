/*
 * Gives store tests a ProfileManager with its surroundings replaced: a temporary folder, a clock
 * and timers moved by hand, and a sync that only counts. Tests build store text with profil() and
 * store(), place it with put(), load it with init() and read the result back with json() or get().
 */
#pragma once

#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/safe_file.h"
#include "support/fake_scheduler.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tolvek::test {

/// Records what the store asks of the sync.
class RecordingSync : public SyncService
{
public:
    // Installs itself for the whole process and leaves no sync behind when destroyed, so two of
    // these must not live at once.
    RecordingSync() { SyncService::install(this); }
    ~RecordingSync() override { SyncService::install(nullptr); }
    void pushNow() override { ++pushes; }
    void scheduleUpload() override { ++uploads; }
    int pushes = 0;
    int uploads = 0;
};

/// A profile store in a throw-away application folder, on a fake clock and fake timers.
class ProfileStoreTest : public ::testing::Test
{
protected:
    using Json = nlohmann::ordered_json;

    QString file(const QString &name) const { return m_root.supportFile(name); }
    void put(const QString &name, const QByteArray &bytes) const
    {
        // The file is closed when f goes out of scope, so the bytes are on disk before a load
        // follows.
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray get(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Text that does not parse gives a discarded value instead of an exception.
    Json json(const QString &name) const { return Json::parse(get(name).toStdString(), nullptr, false); }
    bool exists(const QString &name) const { return QFile::exists(file(name)); }
    qint64 now() const { return m_scheduler.clock.nowMs(); }

    /// A stored profile object.
    static QByteArray profil(const char *id, const char *name, const char *extra = "")
    {
        // The extra text is appended as it is and must bring its own leading comma, as in ,"at":5.
        return QByteArray(R"({"id":")") + id + R"(","name":")" + name + '"' + extra + '}';
    }
    static QByteArray store(const QList<QByteArray> &profiles, const char *active)
    {
        QByteArray text = R"({"profiles":[)";
        for (qsizetype i = 0; i < profiles.size(); ++i)
            text += (i ? "," : "") + profiles[i];
        return text + R"(],"active":")" + active + R"("})";
    }
    QStringList names() const
    {
        QStringList out;
        for (const Profile &p : m_store.profiles())
            out << p.name;
        return out;
    }
    // With the writes the start queued but did not wait for.
    void init()
    {
        QCoro::waitFor(m_store.init());
        QCoro::waitFor(queuedFileWorkDone());
    }

    // Members are built in this order: the folder, clock and sync have to exist before the store
    // and outlive it.
    TempAppRoot m_root;
    FakeScheduler m_scheduler;
    RecordingSync m_sync;
    ProfileManager m_store{m_scheduler.clock, m_scheduler};
};

} // namespace tolvek::test
