#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>

namespace tolvek {

/// Automatic problem reports. Until the report subsystem exists, only the clean end of a session is noted.
class AutoReport : public Seam<AutoReport>
{
public:
    virtual ~AutoReport() = default;
    virtual QCoro::Task<> pruefeUndMelde() { co_return; }
    /// Notes "SITZUNG ENDE sauber".
    virtual void sitzungEnde();
};

} // namespace tolvek
