#pragma once

#include "core/utils/seam.h"

#include <QString>

#include <functional>

namespace tolvek {

/// The watchdog thread that appends to the diagnostic log. Plain default until the diagnostics subsystem exists: no
/// watchdog.
class Wachhund : public Seam<Wachhund>
{
public:
    /// Appends whole lines to the diagnostic log from any thread (`CrashLog::appendLines`): the watchdog
    /// writes through the log's own lock, never to the file by its path beside it.
    using Schreiber = std::function<bool(const QString &lines)>;

    virtual ~Wachhund() = default;
    virtual void start(Schreiber appendLines) { Q_UNUSED(appendLines); }
};

} // namespace tolvek
