#pragma once

#include "core/recording/recording_index.h"
#include "core/recording/recording_task.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace tolvek {

class Clock;
class DownloadKontingent;
class DownloadTransfer;
class HttpClient;
class Scheduler;

/// What a start of a recording or download gave: the new task, or the reason why none was made (empty when the
/// daily quota granted nothing): `fehler` for the log, `failure` for the screens.
struct RecordingStart
{
    RecordingTask *task = nullptr;
    QString fehler;
    RecordingFailure failure = RecordingFailure::none;
};

/// One episode of a series download.
struct SeriesEpisode
{
    /// Run time in seconds.
    std::optional<qint64> dur;
    /// The file extension the series page chose.
    QString ext;
    QString title;
    QString url;
};

/// How many episodes of a series download were taken, and why none were when the reason is not the quota.
struct SeriesDownloadStart
{
    int angenommen = 0;
    QString fehler;
    RecordingFailure failure = RecordingFailure::none;
};

/// Writes the provider's streams to files in the recordings folder: live recordings, which copy a channel for as long
/// as they run and reconnect when the connection breaks, and downloads of films and episodes, one at a time in the
/// order they were asked for, within the daily quota. Every piece of work is a `RecordingTask` in the task list,
/// newest first, kept for the life of the process; the index "recordings_meta.json" remembers who made each file.
/// Tests install a stand-in for the folder and the owners through the seam.
class RecordingService : public QObject, public Seam<RecordingService>
{
    Q_OBJECT
public:
    struct Umgebung
    {
        Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        DownloadKontingent *kontingent = nullptr;
        /// A live connection that stays open this long without a byte counts as a break.
        int stilleMs = 30'000;
    };

    /// On the process's clock, timers and quota.
    RecordingService();
    explicit RecordingService(Umgebung umgebung);
    ~RecordingService() override;

    /// The recordings folder, made when missing: the setting "recordingsPath", else "IPTV-Aufnahmen" in the downloads
    /// folder (the application-support folder without one). Empty when it cannot be made.
    virtual QCoro::Task<QString> recordingsDirectory();
    /// The id of the profile that recorded `file`; none when its index entry names none.
    virtual QCoro::Task<std::optional<QString>> ownerOf(QString file);
    QCoro::Task<std::optional<RecordingMeta>> metaOf(QString file);

    /// Starts recording `streamUrl` into "<safe title>_<start>.ts"; after `until` no reconnection is tried.
    QCoro::Task<RecordingStart> startLiveRecording(QString streamUrl, QString title, QDateTime until);
    /// Lists a live recording that could not begin as a task in `error` with `message` and `failure`, so that the
    /// recordings screen shows what did not happen.
    RecordingTask *registerFailedStart(const QString &title, const QString &message, RecordingFailure failure);
    /// Books one unit of the daily quota and queues the download of a film; no task when none is granted.
    QCoro::Task<RecordingStart> startVodDownload(QString streamUrl, QString title, std::optional<QString> cover,
                                                 std::optional<qint64> dur, std::optional<qint64> fsk);
    /// Books a unit per episode and queues the first granted episodes, in their order, into the series' folder.
    QCoro::Task<SeriesDownloadStart> startSeriesDownload(std::optional<QString> cover, QList<SeriesEpisode> episodes,
                                                         std::optional<qint64> fsk, QString seriesName);

    /// Every task of the process, newest first.
    const QList<RecordingTask *> &tasks() const { return m_tasks; }

    /// A download that ended in an error with bytes in its part file, which no other task writes now, can go on.
    virtual bool canResume(const RecordingTask *task) const;
    /// Queues such a download again; it continues from the bytes in its part file. False when it cannot.
    virtual bool resume(RecordingTask *task);
    /// Deletes the part file of a download that ended in an error (unless another task writes it now) and dismisses
    /// the task.
    QCoro::Task<> deletePartial(RecordingTask *task);

    /// Progress is published at most once per this many bytes.
    static constexpr qint64 kLiveBericht = 512 * 1024;
    static constexpr qint64 kDownloadBericht = 1024 * 1024;
    /// Caps of one request: a live section's real bound is the end time, a film's its announced length (this one
    /// holds when the server announces none).
    static constexpr qint64 kLiveObergrenze = 256ll * 1024 * 1024 * 1024;
    static constexpr qint64 kDownloadObergrenze = 256ll * 1024 * 1024 * 1024;

signals:
    /// The task list or the state of a task in it changed.
    void tasksChanged();

private:
    struct Download
    {
        QPointer<RecordingTask> task;
        QString url;
    };

    RecordingTask *anlegen(const QString &title, RecordingType type, const QString &path);
    void neuVeroeffentlichen();
    bool belegt(const QString &path) const;
    void einreihen(RecordingTask *task, const QString &url);
    void ausDerSchlange(RecordingTask *task);
    QCoro::Task<> liveLaufen(QPointer<RecordingTask> task, QString url, QDateTime until, QString ordner);
    QCoro::Task<qint64> liveAbschnitt(QPointer<RecordingTask> task, QString url, bool neu, qint64 empfangen,
                                      QDateTime until);
    QCoro::Task<> schlangeAbarbeiten();

    Clock &m_clock;
    Scheduler &m_scheduler;
    DownloadKontingent &m_kontingent;
    int m_stilleMs;
    std::unique_ptr<HttpClient> m_client;
    RecordingIndex m_index;
    QList<RecordingTask *> m_tasks;
    /// Targets chosen for tasks that are still being made.
    QSet<QString> m_reserviert;
    std::deque<Download> m_schlange;
    bool m_schlangeLaeuft = false;
    /// The stream address of every download, for a resumption after an error.
    QHash<const RecordingTask *, QString> m_quellen;
    /// Cleared when the service goes, so that its transfers stop touching it.
    std::shared_ptr<bool> m_lebt = std::make_shared<bool>(true);
    std::unique_ptr<DownloadTransfer> m_transfer;
};

} // namespace tolvek
