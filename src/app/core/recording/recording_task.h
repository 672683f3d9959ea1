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

/// Why a recording or download ended in an error. The screens say it in the user's language.
enum class RecordingFailure {
    none,
    /// The connection broke off five times in a row without the file growing.
    connection,
    /// The server sent a web page or JSON instead of the video; `detail` names the status and the type.
    notVideo,
    /// The disk is full.
    diskFull,
    /// The recordings folder may not be written to.
    noPermission,
    /// The file could not be written for another reason; `detail` is the system's.
    writeFailed,
    /// The whole film arrived, but its part file could not take the film's name.
    notStored,
    /// Nothing at all could be written into the recordings folder.
    nothingWritten,
    /// The recordings folder could not be made.
    folder,
    /// The index of the recordings could not be written.
    index,
    /// No address is known for the channel.
    noAddress,
    /// The recording could not be started.
    notStarted,
};

/// How far a recording or download has come. Every published value notifies the observers, equal or not.
struct RecordingProgress
{
    RecordingState state = RecordingState::running;
    /// Bytes written so far; for a finished or stopped task the size of its file.
    qint64 bytes = 0;
    /// The size a download's server announced; never set for live recordings.
    std::optional<qint64> total = {};
    /// A German status or error text for the log.
    std::optional<QString> message = {};
    /// Why the task ended, with `error`.
    RecordingFailure failure = RecordingFailure::none;
    /// What the failure's text names beside it (see `RecordingFailure`); empty for the others.
    QString detail = {};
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
