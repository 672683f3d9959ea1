#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <optional>

namespace tolvek {

/// Adapts the performance level to the device. Plain default until the diagnostics subsystem exists: the stored level stays as it is.
class LeistungsAutomatik : public Seam<LeistungsAutomatik>
{
public:
    virtual ~LeistungsAutomatik() = default;
    virtual void anwenden() {}
    virtual QCoro::Task<> ausAbsturzLernen(std::optional<QVariantMap> exit) { Q_UNUSED(exit); co_return; }
};

} // namespace tolvek
