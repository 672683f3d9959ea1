/*
 * Runs VPN connection attempts one access at a time, times how long each access takes to accept a
 * TCP connection, and fetches the device's public address over HTTP. connectAuto fills the
 * candidate queue, naechsterVersuch takes its head, and verbinde hands it to the engine and on a
 * refusal starts naechsterVersuch again, until the queue is empty or disconnect has set m_stopped.
 * init must have succeeded first, or connectAuto ends at once. Coroutines that touch members after
 * a co_await hold a weak pointer to m_leben and leave once it has expired, since the service may
 * be gone by then.
 */
#include "core/vpn/vpn_service.h"

#include "core/config/tolvek_dio.h"
#include "core/diagnostics/crash_log.h"
#include "core/net/http_client.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/mit_frist.h"
#include "core/utils/scheduler.h"
#include "core/vpn/vpn_engine.h"
#include "core/vpn/vpn_pruefung.h"
#include "core/vpn/vpn_store.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPromise>
#include <QSslConfiguration>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// Unmeasured and unreachable accesses sort after every measured one.
constexpr qint64 kUngemessen = qint64(1) << 30;
constexpr int kAdresseVerbindenMs = 8'000;
constexpr int kAdresseGesamtMs = 10'000;
constexpr qint64 kAdresseMaxBytes = 64 * 1024;

void note(const QString &text)
{
    CrashLog::note(text);
}

QString fehlerText(const MethodCallResult &result)
{
    return maskiereZugangsdaten(result.errorMessage.isEmpty() ? result.errorCode : result.errorMessage);
}

// The client of one address check with the manager it sends through; kept alive until its request ends.
struct AdressClient
{
    explicit AdressClient(HttpClient::Optionen optionen)
    {
        // The options point at this object's own manager, so the object must stay where it was
        // built. The manager is declared before the client and is therefore destroyed after it.
        optionen.netzwerk = &netzwerk;
        client.emplace(std::move(optionen));
    }
    QNetworkAccessManager netzwerk;
    std::optional<HttpClient> client;
};

} // namespace

VpnService::VpnService() : VpnService(std::make_unique<VpnEngine>(), Optionen{}) {}

VpnService::VpnService(std::unique_ptr<VpnEngine> engine, Optionen optionen)
    : m_engine(std::move(engine)), m_optionen(std::move(optionen))
{
    m_engine->beiStufe = [this, leben = std::weak_ptr<int>(m_leben)](VpnStage neu) {
        if (!leben.expired())
            stage.set(neu);
    };
}

VpnService::~VpnService()
{
    // The engine is destroyed after m_leben but before the stage; without a callback, nothing it
    // reports while shutting down comes back here.
    m_engine->beiStufe = {};
}

QCoro::Task<> VpnService::init()
{
    const std::weak_ptr<int> leben = m_leben;
    const bool bereit = co_await m_engine->starten();
    if (leben.expired())
        co_return;
    m_engineReady = bereit;
    if (!m_engineReady)
        note(QStringLiteral("VPN Engine nicht gestartet: ") + QSysInfo::kernelType() +
             QStringLiteral(" (nur Android)"));
}

QCoro::Task<> VpnService::connectAuto()
{
    if (!m_engineReady) {
        note(QStringLiteral("VPN Verbinden abgebrochen: Engine nicht bereit"));
        co_return;
    }
    const VpnStore &store = VpnStore::instance();
    QList<VpnProfile> kandidaten = store.orderedCandidates();
    if (kandidaten.isEmpty()) {
        note(QStringLiteral("VPN Verbinden abgebrochen: kein Zugang hinterlegt (%1 Eintraege, davon %2 lebend)")
                 .arg(store.profiles().size())
                 .arg(store.lebende().size()));
        co_return;
    }
    note(QStringLiteral("VPN Verbinden: %1 Kandidat(en), Modus %2, Schalter %3")
             .arg(kandidaten.size())
             .arg(vpnModeName(store.mode()), store.enabled() ? QStringLiteral("an") : QStringLiteral("AUS")));
    if (store.mode() == VpnMode::fastest) {
        const std::weak_ptr<int> leben = m_leben;
        co_await measureAll();
        if (leben.expired())
            co_return;
        const QMap<QString, qint64> werte = measurements.value();
        // Turns -1 and a missing id into the largest key. With A at 80, B at -1 and C at 30 the
        // order becomes C, A, B; the stable sort leaves equal times in stored order.
        const auto zeit = [&werte](const VpnProfile &p) {
            const qint64 ms = werte.value(p.id, -1);
            return ms < 0 ? kUngemessen : ms;
        };
        std::stable_sort(kandidaten.begin(), kandidaten.end(),
                         [&zeit](const VpnProfile &a, const VpnProfile &b) { return zeit(a) < zeit(b); });
    }
    m_candidates = std::move(kandidaten);
    m_stopped = false;
    co_await naechsterVersuch();
}

void VpnService::disconnect()
{
    // An attempt may still be waiting for the engine. If it fails later, naechsterVersuch sees
    // this flag first and ends without noting that all accesses failed.
    m_stopped = true;
    m_candidates.clear();
    if (m_engineReady)
        m_engine->trennen();
}

QCoro::Task<> VpnService::naechsterVersuch()
{
    if (m_stopped)
        co_return;
    if (m_candidates.isEmpty()) {
        note(QStringLiteral("VPN kein Kandidat mehr — alle Zugaenge gescheitert"));
        co_return;
    }
    co_await verbinde(m_candidates.takeFirst());
}

QCoro::Task<> VpnService::verbinde(VpnProfile profile)
{
    const std::weak_ptr<int> leben = m_leben;
    const std::optional<VpnEndpoint> endpoint = profile.endpoint();
    const QString ziel = endpoint ? QStringLiteral(" → %1:%2").arg(endpoint->host).arg(endpoint->port)
                                  : QStringLiteral(" (keine remote-Zeile!)");
    note(QStringLiteral("VPN verbinde: %1%2 · Zugangsdaten %3 · %4")
             .arg(profile.name, ziel, profile.username.isEmpty() ? QStringLiteral("FEHLEN") : QStringLiteral("da"),
                  vpnPruefung(profile.ovpn, profile.username, profile.password)));

    // Stays false when the engine is not ready, so such a call ends as denied and never reaches
    // the engine.
    bool erteilt = false;
    if (m_engineReady) {
        const MethodCallResult frage = co_await m_engine->freigabe();
        if (leben.expired())
            co_return;
        if (!frage.ok) {
            // The question itself failed: the connect call will tell whether the right is missing.
            note(QStringLiteral("VPN Freigabe nicht abfragbar: ") + fehlerText(frage));
            erteilt = true;
        } else {
            erteilt = frage.value.toBool();
            note(QStringLiteral("VPN Freigabe ") +
                 (erteilt ? QStringLiteral("erteilt") : QStringLiteral("ANGEFRAGT (Dialog)")));
        }
    }
    if (!erteilt) {
        // Ends the run instead of moving on: freigabe is not asked for a particular access, so the
        // next one would meet the same question.
        stage.set(VpnStage::denied);
        co_return;
    }

    const auto oderNichts = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    VpnVerbindung verbindung{vpnVorbereiten(profile.ovpn, profile.username),
                             profile.name,
                             oderNichts(profile.username),
                             oderNichts(profile.password),
                             {},
                             false};
    // A good answer sets no stage here; the stage arrives through beiStufe. Only a refusal leads
    // to the next candidate.
    const MethodCallResult antwort = co_await m_engine->verbinden(std::move(verbindung));
    if (leben.expired() || antwort.ok)
        co_return;
    note(QStringLiteral("VPN Fehler beim Verbinden: ") + fehlerText(antwort));
    stage.set(VpnStage::error);
    // Detached rather than awaited, so a row of failures does not nest one waiting coroutine in
    // the next. A caller waiting on connectAuto therefore resumes after the first refusal while
    // the run goes on.
    startDetached(naechsterVersuch());
}

QCoro::Task<> VpnService::measureAll()
{
    const std::weak_ptr<int> leben = m_leben;
    // Collected locally and published once at the end, so observers never see a half-filled table
    // and ids that are no longer live drop out.
    QMap<QString, qint64> werte;
    for (const VpnProfile &profile : VpnStore::instance().lebende()) {
        qint64 ms = -1;
        if (const std::optional<VpnEndpoint> endpoint = profile.endpoint()) {
            ms = co_await messen(*endpoint);
            if (leben.expired())
                co_return;
        }
        werte.insert(profile.id, ms);
    }
    measurements.set(std::move(werte));
}

QCoro::Task<qint64> VpnService::messen(VpnEndpoint endpoint)
{
    // Checked before the cast to quint16 below, which would wrap: 65616 would become port 80.
    if (endpoint.port <= 0 || endpoint.port > 65535)
        co_return -1;
    QTcpSocket socket;
    // Connected, error and time-out can each end the wait; the first settles the promise and later
    // ones return early. The promise is shared because each handler holds a copy of geben, and the
    // socket is the context of all three, so none fires after it is destroyed.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const QFuture<bool> ende = promise->future();
    const auto geben = [promise](bool verbunden) {
        if (promise->future().isFinished())
            return;
        promise->addResult(verbunden);
        promise->finish();
    };
    QObject::connect(&socket, &QAbstractSocket::connected, &socket, [geben] { geben(true); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &socket, [geben] { geben(false); });
    QTimer::singleShot(m_optionen.messFristMs, &socket, [geben] { geben(false); });
    QElapsedTimer uhr;
    uhr.start();
    socket.connectToHost(endpoint.host, quint16(endpoint.port));
    const bool verbunden = co_await ende;
    // Read before the abort, so that closing is not counted. The span includes the host name
    // lookup, which connectToHost does itself.
    const qint64 ms = uhr.elapsed();
    socket.abort();
    co_return verbunden ? ms : -1;
}

QCoro::Task<> VpnService::adressePruefen()
{
    if (checking.value())
        co_return;
    checking.set(true);
    const std::weak_ptr<int> leben = m_leben;
    const std::optional<QString> adresse = co_await adresseHolen();
    if (leben.expired())
        co_return;
    if (adresse) {
        publicAddress.set(*adresse);
        // The stage is tested after the reply has come, and only an address seen while not
        // connected is stored as the one without VPN. A failed check leaves both addresses as they
        // were.
        if (!isConnected()) {
            (void)co_await VpnStore::instance().merkeAdresseOhneVpn(*adresse);
            if (leben.expired())
                co_return;
        }
    }
    checking.set(false);
}

QCoro::Task<std::optional<QString>> VpnService::adresseHolen()
{
    // A client of its own: the system's trust and no application token, unlike the maker's clients.
    HttpClient::Optionen optionen;
    optionen.baseUrl = m_optionen.adressServer.isEmpty() ? herstellerServer() : m_optionen.adressServer;
    optionen.connectTimeoutMs = kAdresseVerbindenMs;
    optionen.receiveTimeoutMs = kAdresseGesamtMs;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (m_optionen.wurzeln)
        tls.setCaCertificates(*m_optionen.wurzeln);
    optionen.anpassen = [tls](QNetworkRequest &request) { request.setSslConfiguration(tls); };
    auto client = std::make_shared<AdressClient>(std::move(optionen));

    HttpRequest request;
    request.path = QStringLiteral("/meineip.php");
    request.maxBodyBytes = kAdresseMaxBytes;
    Scheduler &scheduler = m_optionen.scheduler ? *m_optionen.scheduler : Scheduler::system();
    const std::optional<HttpAntwort> antwort =
        co_await mitFrist(scheduler, kAdresseGesamtMs, client->client->senden(std::move(request)), client);
    if (!antwort || !antwort->ok() || antwort->status != 200)
        co_return std::nullopt;
    // With exceptions off, broken JSON gives a discarded value, which is no object and so ends at
    // the check below.
    const Json root = Json::parse(antwort->body.toStdString(), nullptr, false);
    if (!root.is_object())
        co_return std::nullopt;
    QString adresse;
    // A missing "ip" leaves the text empty and ends further down together with a blank one. A
    // number is refused here, because get<std::string> would throw on it.
    if (const auto ip = root.find("ip"); ip != root.end()) {
        if (!ip->is_string())
            co_return std::nullopt;
        adresse = QString::fromStdString(ip->get<std::string>()).trimmed();
    }
    if (adresse.isEmpty())
        co_return std::nullopt;
    co_return adresse;
}

} // namespace tolvek
