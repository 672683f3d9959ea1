#pragma once

#include "core/recording/scheduled_recording.h"

#include <QList>
#include <QString>

#include <optional>

// The text of "scheduled_recordings.json". Both directions are pure and run on any thread.

namespace tolvek::schedulefile {

/// The entries of a file's text in file order, their addresses as stored (sealed or plain, not opened). Elements
/// without a text "id" or without numbers "start" and "end" are left out; a missing title is "Aufnahme". None when
/// the text is not a JSON array.
std::optional<QList<ScheduledRecording>> read(const QString &text);

/// An entry of an older file kept the Xtream live address of its channel with stream id 0: it gets the stream id of
/// that address and no address, which is built from the current access when it begins. False when the entry is
/// left with neither a stream id nor an address.
bool aufStreamIdUmstellen(ScheduledRecording &entry);

/// The compact JSON array of `entries`; "streamUrl" only where an entry holds an address, as the entry holds it:
/// the caller puts the sealed texts in.
QString write(const QList<ScheduledRecording> &entries);

} // namespace tolvek::schedulefile
