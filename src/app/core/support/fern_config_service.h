#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace tolvek {

/// Remote configuration by the maker's support. Plain default until the support subsystem exists: it
/// keeps its callbacks and never receives a configuration.
class FernConfigService : public Seam<FernConfigService>
{
public:
    virtual ~FernConfigService() = default;
    virtual void start() {}
    /// One pass; false when a pass is already running.
    virtual QCoro::Task<bool> runde() { co_return true; }

    /// Awaited after an applied configuration made an unconfigured installation configured.
    void setBeiFrischKonfiguriert(std::function<QCoro::Task<>()> callback) { m_frisch = std::move(callback); }
    /// Called with a pass's result or failure message.
    void setBeiMeldung(std::function<void(const QString &)> callback) { m_meldung = std::move(callback); }

protected:
    std::function<QCoro::Task<>()> m_frisch;
    std::function<void(const QString &)> m_meldung;
};

} // namespace tolvek
