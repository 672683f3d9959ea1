#pragma once

#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tolvek {

/// Remote configuration by the maker's support. Plain default until the support subsystem exists: it
/// keeps its callbacks, counts its watchers, never receives a configuration and never gets a box number.
class FernConfigService : public Seam<FernConfigService>
{
public:
    static constexpr int kMaxZuschauer = 1'048'576;

    virtual ~FernConfigService() = default;
    virtual void start() {}
    /// One pass; false when a pass is already running.
    virtual QCoro::Task<bool> runde() { co_return true; }
    /// Starts one pass without awaiting it.
    void rundeJetzt();
    /// One more (true) or one fewer (false) visible box-number card; a new watcher also starts a pass at once.
    virtual void zuschauen(bool an);

    /// The number shown to the user: eight characters as two groups of four, any other length unchanged.
    static QString schoen(const QString &boxNr);

    /// Awaited after an applied configuration made an unconfigured installation configured.
    void setBeiFrischKonfiguriert(std::function<QCoro::Task<>()> callback) { m_frisch = std::move(callback); }
    /// Called with a pass's result or failure message.
    void setBeiMeldung(std::function<void(const QString &)> callback) { m_meldung = std::move(callback); }

    /// The number the server assigned to this device; none until then.
    Observable<std::optional<QString>> boxNr;
    /// A pass is running.
    Observable<bool> beschaeftigt{false};
    /// The server refused the registration: the box was reinstalled and the provider must reset it.
    Observable<bool> gesperrt{false};

    int zuschauer() const { return m_zuschauer; }

protected:
    std::function<QCoro::Task<>()> m_frisch;
    std::function<void(const QString &)> m_meldung;
    int m_zuschauer = 0;
};

} // namespace tolvek
