#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

/// The watchdog thread that appends to the diagnostic log. Plain default until the diagnostics subsystem exists: no watchdog.
class Wachhund : public Seam<Wachhund>
{
public:
    virtual ~Wachhund() = default;
    virtual void start(const QString &logPath) { Q_UNUSED(logPath); }
};

} // namespace tolvek
