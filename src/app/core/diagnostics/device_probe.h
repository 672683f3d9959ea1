#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <optional>

namespace tolvek {

/// Records of how earlier runs ended. This platform records none.
class DeviceProbe : public Seam<DeviceProbe>
{
public:
    virtual ~DeviceProbe() = default;
    virtual QCoro::Task<std::optional<QVariantMap>> lastExit() { co_return std::nullopt; }
};

} // namespace tolvek
