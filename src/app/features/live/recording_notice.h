#pragma once

#include "core/recording/scheduled_recording_service.h"

#include <QDateTime>
#include <QString>

namespace tolvek {

class MessageTexts;

/// The short message after a programme or a match was given to the recordings: what the service answered, never
/// more. A failure's reason is shown with the access data masked.
QString recordingNotice(const MessageTexts &texts, const RecordingOutcome &outcome, const QString &title,
                        const QDateTime &start);

} // namespace tolvek
