#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <optional>

namespace tolvek {

/// Adapts the performance level to the device. Plain default until the diagnostics subsystem exists: the stored level
/// stays as it is.
class LeistungsAutomatik : public Seam<LeistungsAutomatik>
{
public:
    virtual ~LeistungsAutomatik() = default;
    virtual void anwenden() {}
    virtual QCoro::Task<> ausAbsturzLernen(std::optional<QVariantMap> exit)
    {
        Q_UNUSED(exit);
        co_return;
    }
    /// Judges the system's memory facts: free memory and low-memory threshold in MB, the low-memory flag.
    virtual void speicher(qint64 frei, qint64 schwelle, bool knapp)
    {
        Q_UNUSED(frei);
        Q_UNUSED(schwelle);
        Q_UNUSED(knapp);
    }
    /// The device's memory class in MB may set the starting level.
    virtual void anfangsStufeAusGeraeteklasse(qint64 klasse) { Q_UNUSED(klasse); }
};

} // namespace tolvek
