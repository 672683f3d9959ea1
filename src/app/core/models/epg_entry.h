#pragma once

#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tolvek {

/// One programme-guide entry. Its times are kept as milliseconds since the epoch, as the guide delivers them: laying
/// out and comparing them needs no time zone; `start()` and `end()` give the local times that are shown.
struct EpgEntry
{
    /// "—" when the guide gives none.
    QString title{};
    qint64 startMs = 0;
    qint64 endMs = 0;
    std::optional<QString> description{};

    /// The start as a local time.
    QDateTime start() const { return QDateTime::fromMSecsSinceEpoch(startMs); }
    /// The end as a local time.
    QDateTime end() const { return QDateTime::fromMSecsSinceEpoch(endMs); }

    /// Runs now: from its start (inclusive) to its end (exclusive).
    bool isNow(const Clock &clock = Clock::system()) const;
};

} // namespace tolvek
