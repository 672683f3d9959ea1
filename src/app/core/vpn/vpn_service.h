#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>

namespace tolvek {

/// The VPN connection. This platform has no VPN engine: the service only notes that it is not started.
class VpnService : public Seam<VpnService>
{
public:
    virtual ~VpnService() = default;
    virtual QCoro::Task<> init();
    virtual void connectAuto() {}
};

} // namespace tolvek
