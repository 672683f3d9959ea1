#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
namespace tolvek {

/// The VPN profiles and switches. Plain default until the VPN subsystem exists: no VPN configured.
class VpnStore : public Seam<VpnStore>
{
public:
    virtual ~VpnStore() = default;
    virtual QCoro::Task<> load() { co_return; }
    virtual bool enabled() const { return false; }
    virtual bool autoConnect() const { return false; }
};

} // namespace tolvek
