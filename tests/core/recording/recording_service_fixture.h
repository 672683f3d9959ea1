/*
 * Gives recording tests a service whose time, profiles and server are under their control, and a
 * recorder for the progress a task publishes. SetUp starts the server first because its address
 * goes into the shared settings, then installs the profiles and builds the service. TearDown runs
 * the other way round: the service goes before the things it points to, and the saved settings
 * come back last.
 */
#pragma once

#include "core/config/app_settings.h"
#include "core/recording/download_kontingent.h"
#include "core/recording/recording_service.h"
#include "support/fake_profiles.h"
#include "support/fake_scheduler.h"
#include "support/http_test_server.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace tolvek::test {

using namespace Qt::StringLiterals;

// Real milliseconds spent in the event loop at most, unlike the times given to the fake scheduler.
inline constexpr int kWarteMs = 30'000;

inline QByteArray lesen(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened looks like an empty one, so whether it exists has to be checked
    // separately.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// A recording service on a fake scheduler and quota, writing into a temporary folder, and a loopback server.
class RecordingServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        AppSettings &s = AppSettings::instance();
        m_saved = {s.playlists, s.activePlaylistId, s.xtreamHost, s.recordingsPath};
        PlaylistEintrag line;
        line.insert(u"id"_s, SealedValue(u"a"_s));
        s.playlists = {line};
        s.activePlaylistId = u"a"_s;
        s.xtreamHost = server.baseUrl();
        s.recordingsPath = ordner;
        profiles.aktiv = u"kind"_s;
        ProfileManager::install(&profiles);
        dienst = std::make_unique<RecordingService>(
            RecordingService::Umgebung{&scheduler.clock, &scheduler, &kontingent, 30'000});
    }
    void TearDown() override
    {
        dienst.reset();
        ProfileManager::install(nullptr);
        AppSettings &s = AppSettings::instance();
        s.playlists = m_saved.playlists;
        s.activePlaylistId = m_saved.active;
        s.xtreamHost = m_saved.host;
        s.recordingsPath = m_saved.recordings;
    }

    static void setLimit(const QString &dlmax)
    {
        AppSettings::instance().playlists.first().insert(u"dlmax"_s, SealedValue(dlmax));
    }
    QString url(const QString &path) const { return server.baseUrl() + path; }
    /// Lets the pause before a reconnection pass, once it waits.
    void naechsterVersuch()
    {
        // Time advanced before the pause is scheduled would not count towards it, so this waits
        // for a pending entry first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }, kWarteMs));
        scheduler.advanceMs(3000);
    }
    static void endet(RecordingTask *task)
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !task->isRunning(); }, kWarteMs)) << task->title().toStdString();
    }
    QStringList notizen(const QString &anfang) const { return log.lines().filter(anfang); }

    TempAppRoot root;
    LogNotes log;
    // Members are initialised in the order they are declared, so `root` must stay above this line,
    // just as `scheduler` must stay above `kontingent`.
    const QString ordner = root.root() + u"/aufnahmen"_s;
    FakeScheduler scheduler;
    DownloadKontingent kontingent{&scheduler.clock};
    FakeProfiles profiles;
    HttpTestServer server;
    std::unique_ptr<RecordingService> dienst;

private:
    struct
    {
        QList<PlaylistEintrag> playlists;
        QString active;
        QString host;
        std::optional<QString> recordings;
    } m_saved;
};

// Every progress a task publishes, in order.
class Mitschrift : public QObject
{
public:
    explicit Mitschrift(RecordingTask *task)
    {
        // Only progress published after this connection is recorded, so attach it right after the
        // start. Passing `this` as context ends the connection when the recorder is destroyed.
        connect(task, &RecordingTask::progressChanged, this, [this](const RecordingProgress &p) { liste.append(p); });
    }
    // Progress without a message is skipped, so positions here need not match those in `liste`.
    QStringList meldungen() const
    {
        QStringList out;
        for (const RecordingProgress &p : liste)
            if (p.message)
                out.append(*p.message);
        return out;
    }
    QList<RecordingProgress> liste;
};

} // namespace tolvek::test
