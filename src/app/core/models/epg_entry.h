#pragma once

#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tolvek {

/// One programme-guide entry; start and end are local times.
struct EpgEntry
{
    /// "—" when the guide gives none.
    QString title{};
    QDateTime start{};
    QDateTime end{};
    std::optional<QString> description{};

    /// Runs now: from its start (inclusive) to its end (exclusive).
    bool isNow(const Clock &clock = Clock::system()) const;
};

} // namespace tolvek
