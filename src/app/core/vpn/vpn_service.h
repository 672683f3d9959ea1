#pragma once

#include "core/utils/observable.h"
#include "core/utils/seam.h"
#include "core/vpn/vpn_profile.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

class Scheduler;
class VpnEngine;

/// The connection stages of the VPN engine that the application sets or tests.
enum class VpnStage { disconnected, connected, error, denied };

/// The VPN connection: which access to connect in which order, the connect time of each access, the fail-over
/// to the next one, and the device's public address. Without an engine (this platform) it never becomes ready:
/// automatic connections end at once, while the measurements and the address check work everywhere.
class VpnService : public Seam<VpnService>
{
public:
    struct Optionen
    {
        /// The server of the address check; the maker's server when empty.
        QString adressServer;
        /// The roots the address check trusts; none: the system's.
        std::optional<QList<QSslCertificate>> wurzeln;
        /// How long a measurement waits for its connection.
        int messFristMs = 4'000;
        /// The timers of the address check; none: the process's.
        Scheduler *scheduler = nullptr;
    };

    /// The service on the platform's engine (none here).
    VpnService();
    VpnService(std::unique_ptr<VpnEngine> engine, Optionen optionen);
    VpnService(const VpnService &) = delete;
    VpnService &operator=(const VpnService &) = delete;
    virtual ~VpnService();

    /// Starts the engine; notes when there is none.
    virtual QCoro::Task<> init();
    /// Connects the first access that the engine accepts, in the order of the store's mode.
    virtual QCoro::Task<> connectAuto();
    /// Ends the run: no further access is tried, and the engine is told to disconnect.
    void disconnect();
    /// Measures every live access one after another and publishes `measurements`.
    QCoro::Task<> measureAll();
    /// Asks the maker's server for the device's public address; one check at a time.
    QCoro::Task<> adressePruefen();
    bool isConnected() const { return stage.value() == VpnStage::connected; }

    /// The connection stage as the engine reports it. Without an engine it stays `disconnected`.
    Observable<VpnStage> stage{VpnStage::disconnected};
    /// Access id to its connect time in ms from the last `measureAll`; -1: no endpoint or not reachable.
    Observable<QMap<QString, qint64>> measurements;
    /// The public address from the last successful check.
    Observable<QString> publicAddress;
    /// An address check is running.
    Observable<bool> checking{false};

protected:
    /// The connect time of one endpoint in ms; -1 when no connection stands within the time-out.
    virtual QCoro::Task<qint64> messen(VpnEndpoint endpoint);

private:
    QCoro::Task<> naechsterVersuch();
    QCoro::Task<> verbinde(VpnProfile profile);
    QCoro::Task<std::optional<QString>> adresseHolen();

    std::unique_ptr<VpnEngine> m_engine;
    Optionen m_optionen;
    bool m_engineReady = false;
    QList<VpnProfile> m_candidates;
    bool m_stopped = false;
    /// Expires with the service, so that work it left running ends quietly.
    std::shared_ptr<int> m_leben = std::make_shared<int>(0);
};

} // namespace tolvek
