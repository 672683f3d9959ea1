/*
 * Maps the outcome of a recording request to one message; title and start time are used only for a
 * scheduled recording.
 */
#include "features/live/recording_notice.h"

#include "core/config/app_settings.h"
#include "core/utils/mask.h"
#include "features/live/programm_zeilen.h"
#include "l10n/message_texts.h"

namespace tolvek {

QString recordingNotice(const MessageTexts &texts, const RecordingOutcome &outcome, const QString &title,
                        const QDateTime &start)
{
    switch (outcome.kind) {
    case RecordingOutcome::Kind::started:
        return texts.liveRecordingStarted();
    case RecordingOutcome::Kind::armed:
        return texts.liveRecordingScheduled(title, ProgrammZeilen::uhrzeit(start));
    case RecordingOutcome::Kind::failed:
        // An empty reason gets a general text, and any other is masked according to the address
        // setting before it enters the message.
        return texts.liveRecordingStartFailed(
            outcome.reason.isEmpty()
                ? texts.liveRecordingNotStartedReason()
                : maskiereZugangsdaten(outcome.reason, AppSettings::instance().adressenVerdeckt()));
    // Leaves the switch for the shared return below, which also gives a value outside the listed
    // kinds a message.
    case RecordingOutcome::Kind::notAvailable:
        break;
    }
    return texts.liveRecordingNotAvailable();
}

} // namespace tolvek
