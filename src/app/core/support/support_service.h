#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <optional>

namespace tolvek {

/// The support chat's server side. Plain default until the support subsystem exists: nothing to ask or report.
class SupportService : public Seam<SupportService>
{
public:
    virtual ~SupportService() = default;
    virtual QCoro::Task<> checkUnread() { co_return; }
    virtual QCoro::Task<> reportExpiry(std::optional<QDateTime> expiry) { Q_UNUSED(expiry); co_return; }
};

} // namespace tolvek
