/*
 * Keeps the state of one recording and announces its changes; stop() only cancels the shared
 * token, so the state stays running until an outcome is published.
 */
#include "core/recording/recording_task.h"

#include "core/net/cancel_token.h"

namespace tolvek {

RecordingTask::RecordingTask(QString title, RecordingType type, QString path, QDateTime start, QString owner,
                             QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_type(type), m_path(std::move(path)), m_start(std::move(start)),
      m_owner(std::move(owner)), m_cancelToken(std::make_shared<CancelToken>())
{}

RecordingTask::~RecordingTask() = default;

void RecordingTask::stop()
{
    if (isRunning())
        m_cancelToken->cancel(QStringLiteral("vom Nutzer gestoppt"));
}

void RecordingTask::stopAndDelete()
{
    // Set before stop(), so that code reacting to the cancellation already finds the mark; an
    // ended task gets it too.
    m_deleteAfterStop = true;
    stop();
}

void RecordingTask::publish(RecordingProgress progress)
{
    m_progress = std::move(progress);
    emit progressChanged(m_progress);
}

void RecordingTask::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    emit dismissedChanged();
}

} // namespace tolvek
