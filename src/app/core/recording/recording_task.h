#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

class CancelToken;

/// A recording of a live channel or a download of a film or an episode.
enum class RecordingType { live, vod };

/// Only compared for equality: no order among the states is relied on.
enum class RecordingState { running, done, error, cancelled };

/// How far a recording or download has come. Every published value notifies the observers, equal or not.
struct RecordingProgress
{
    RecordingState state = RecordingState::running;
    /// Bytes written so far; for a finished or stopped task the size of its file.
    qint64 bytes = 0;
    /// The size a download's server announced; never set for live recordings.
    std::optional<qint64> total = {};
    /// A German status or error text shown under the task.
    std::optional<QString> message = {};
};

/// One recording or download. It belongs to the recording service, not to the screen that started it: it goes on
/// when that screen closes, and ends by itself (a live recording at its end time, a download when it is complete).
class RecordingTask : public QObject
{
    Q_OBJECT
public:
    RecordingTask(QString title, RecordingType type, QString path, QDateTime start, QString owner,
                  QObject *parent = nullptr);
    ~RecordingTask() override;

    QString title() const { return m_title; }
    RecordingType type() const { return m_type; }
    /// The target file.
    QString path() const { return m_path; }
    QDateTime start() const { return m_start; }
    /// The id of the profile that was active when the task was made.
    QString owner() const { return m_owner; }
    RecordingProgress progress() const { return m_progress; }
    bool isRunning() const { return m_progress.state == RecordingState::running; }
    bool deleteAfterStop() const { return m_deleteAfterStop; }
    /// Cancelling it aborts the transfer of this task.
    const std::shared_ptr<CancelToken> &cancelToken() const { return m_cancelToken; }

    /// Ends a running task (one waiting in the download queue too); a finished one stays as it is.
    virtual void stop();
    /// Marks the file for deletion, then stops.
    virtual void stopAndDelete();

    /// Sets and announces the progress; only the service's transfers publish.
    void publish(RecordingProgress progress);

    /// A task that ended in an error stays in view until the user dismisses it.
    bool dismissed() const { return m_dismissed; }
    void dismiss();

signals:
    void progressChanged(const tolvek::RecordingProgress &progress);
    void dismissedChanged();

private:
    QString m_title;
    RecordingType m_type;
    QString m_path;
    QDateTime m_start;
    QString m_owner;
    RecordingProgress m_progress;
    std::shared_ptr<CancelToken> m_cancelToken;
    bool m_deleteAfterStop = false;
    bool m_dismissed = false;
};

} // namespace tolvek
