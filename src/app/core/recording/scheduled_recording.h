#pragma once

#include "core/config/geheimfach.h"

#include <QDateTime>
#include <QString>

namespace tolvek {

/// One planned recording of a live channel from `start` to `end`.
struct ScheduledRecording
{
    /// The creation time in microseconds since the epoch, in base 36.
    QString id;
    QString channelName;
    /// The channel's stream id; 0 when it has none.
    qint64 streamId = 0;
    /// The stream address; empty when it is built from the current Xtream access when the recording begins. It may
    /// carry a user name, a password or a token, so it is sealed in the file.
    SealedValue streamUrl;
    QString title;
    QDateTime start;
    QDateTime end;

    /// The address to record: the stored one, or, for an Xtream stream id without one, the live address on the
    /// access stored now ("xtreamHost", "xtreamUsername", "xtreamPassword").
    QString aufgeloesteUrl() const;

    bool operator==(const ScheduledRecording &other) const = default;
};

} // namespace tolvek
