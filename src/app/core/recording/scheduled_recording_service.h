#pragma once

#include "core/recording/recording_task.h"
#include "core/recording/scheduled_recording.h"
#include "core/utils/async_mutex.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace tolvek {

class Clock;
class Scheduler;

/// What became of a recording that was asked for.
struct RecordingOutcome
{
    enum class Kind {
        /// Nothing here records: the answer of a program without a recordings service.
        notAvailable,
        /// Stored; it starts by itself at its start.
        armed,
        /// Runs now as `task`.
        started,
        /// Not stored, or its start failed: `reason` says why.
        failed,
    };
    Kind kind = Kind::notAvailable;
    /// The running recording (with `started`), owned by the service.
    RecordingTask *task = nullptr;
    /// Why it failed (with `failed`); may be empty when the service knows no reason.
    QString reason;

    static RecordingOutcome armed() { return {Kind::armed, nullptr, {}}; }
    static RecordingOutcome started(RecordingTask *task) { return {Kind::started, task, {}}; }
    static RecordingOutcome failed(QString reason) { return {Kind::failed, nullptr, std::move(reason)}; }
};

/// Recordings of live channels set for now or a later time, kept in "scheduled_recordings.json" across restarts.
/// An entry leaves the schedule when its recording begins (through the recording service, which owns the running
/// task) or when it is cancelled; the recording is stopped at the entry's end. Timers wake at least once a minute
/// and compare with the wall clock, so a programme weeks ahead or a computer that slept starts on time.
class ScheduledRecordingService : public QObject, public Seam<ScheduledRecordingService>
{
    Q_OBJECT
public:
    struct Umgebung
    {
        Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
    };

    /// On the process's clock and timers.
    ScheduledRecordingService();
    explicit ScheduledRecordingService(Umgebung umgebung);
    ~ScheduledRecordingService() override;

    static inline const QString kFileName = QStringLiteral("scheduled_recordings.json");
    /// The longest a start or stop timer sleeps before it looks at the wall clock again.
    static constexpr qint64 kWeckSchrittMs = 60'000;

    /// Reads the file once, drops the entries that have ended, begins those whose window is open, arms the rest
    /// and rewrites the file.
    virtual QCoro::Task<> init();

    /// Stores the recording of `streamId` (at `streamUrl`) from `start` to `end`: started at once when the start is
    /// not in the future and the end is, else armed for its start. Failures are answered, never thrown.
    virtual QCoro::Task<RecordingOutcome> schedule(QString channelName, qint64 streamId, QString streamUrl,
                                                   QString title, QDateTime start, QDateTime end);
    /// Removes a planned entry and stops what belongs to it; false when the schedule could not be saved.
    virtual QCoro::Task<bool> cancel(QString id);

    /// The planned entries, in the order they were scheduled.
    Observable<QList<ScheduledRecording>> scheduled;
    /// The recording begun for `id` until its end; none before its start or after its end.
    RecordingTask *runningTask(const QString &id) const;

private:
    using Wecker = QHash<QString, quint64>;

    QString neueId();
    void scharfMachen(const ScheduledRecording &entry);
    QCoro::Task<RecordingOutcome> beginnen(ScheduledRecording entry);
    QCoro::Task<> imHintergrundBeginnen(ScheduledRecording entry);
    void stellen(Wecker &wecker, const QString &id, const QDateTime &ziel, std::function<void()> dann);
    void warten(Wecker &wecker, QString id, quint64 nummer, QDateTime ziel, std::function<void()> dann);
    void entfernen(const QString &id);
    QCoro::Task<bool> speichern();

    Clock &m_clock;
    Scheduler &m_scheduler;
    QString m_file;
    bool m_initStarted = false;
    /// The file on disk could not be read: it is moved aside before the first save replaces it.
    bool m_setAside = false;
    qint64 m_lastIdMicros = 0;
    /// The start and stop timers by id, each with the number of its latest setting; a timer whose number is no
    /// longer there was cancelled.
    Wecker m_startWecker;
    Wecker m_stopWecker;
    quint64 m_weckerNummer = 0;
    QHash<QString, QPointer<RecordingTask>> m_laufend;
    /// Shared with running saves, which may end after the service.
    std::shared_ptr<AsyncMutex> m_saving = std::make_shared<AsyncMutex>();
    std::shared_ptr<bool> m_lebt = std::make_shared<bool>(true);
};

} // namespace tolvek
