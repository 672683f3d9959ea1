#pragma once

#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>

namespace tolvek {

/// The connection stages of the VPN engine that the application sets or tests.
enum class VpnStage { disconnected, connected, error, denied };

/// The VPN connection. This platform has no VPN engine: the service only notes that it is not started.
class VpnService : public Seam<VpnService>
{
public:
    virtual ~VpnService() = default;
    virtual QCoro::Task<> init();
    virtual void connectAuto() {}

    /// The connection stage as the engine reports it. Without an engine it stays `disconnected`.
    Observable<VpnStage> stage{VpnStage::disconnected};
};

} // namespace tolvek
