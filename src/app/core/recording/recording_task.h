#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace tolvek {

enum class RecordingState { running, finished, failed };

/// How far a recording has come.
struct RecordingProgress
{
    RecordingState state = RecordingState::running;
    qint64 bytes = 0;
};

/// One recording that runs now. It belongs to the recording service, not to the screen that started it: it goes
/// on when that screen closes and ends by itself at its end time.
class RecordingTask : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// The target file.
    virtual QString path() const = 0;
    virtual QDateTime start() const = 0;
    virtual RecordingProgress progress() const = 0;
    bool running() const { return progress().state == RecordingState::running; }

    /// Ends the recording and keeps the file.
    virtual void stop() = 0;
    /// Marks the file for deletion, then stops.
    virtual void stopAndDelete() = 0;

signals:
    void progressChanged(const tolvek::RecordingProgress &progress);
};

} // namespace tolvek
