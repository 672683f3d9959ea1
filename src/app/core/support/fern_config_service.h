#pragma once

#include "core/net/http_client.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <optional>

namespace tolvek {

class AppSettings;
class Scheduler;
struct FernKonfig;

/// Remote configuration by the seller of a line: the box registers with the maker's server under its device
/// identifier and chat key and gets a short box number; the seller deposits configurations for that number. A pass
/// registers, fetches the waiting configurations and applies, one after another, those signed by the maker's
/// configuration authority and sealed for this box (access data, address names, daily download limit, film-data key,
/// or the panic wipe), acknowledging each with success or its reason. Passes run at start (up to five attempts),
/// every 3 hours, every 5 seconds while a box-number card is shown, and when the mailbox says so. A configuration
/// applied once is never applied again, nor one not newer than the newest applied ("fernconfig_state.json"). Network
/// errors are never shown: the next pass tries again. Tests install their own through `Seam<FernConfigService>`.
class FernConfigService : public QObject, public Seam<FernConfigService>
{
public:
    static constexpr int kMaxZuschauer = 1'048'576;
    static constexpr std::chrono::milliseconds kTimeout{8000};
    static constexpr qint64 kAbstandMs = 10'800'000;
    static constexpr qint64 kAbstandSichtbarMs = 5'000;
    /// The waits before the start-up attempts.
    static constexpr qint64 kAnlaufMs[] = {0, 5'000, 15'000, 40'000, 90'000};
    /// A poll carries the waiting configurations, each sealed.
    static constexpr qint64 kPollHoechstens = 1024 * 1024;
    static constexpr qint64 kAntwortHoechstens = 64 * 1024;
    /// How many applied signatures are remembered.
    static constexpr int kGemerkteSignaturen = 64;

    static inline const QString kUnbestaetigt =
        QStringLiteral("Diese Einrichtung war nicht ueber Tolvek bestaetigt und wurde abgelehnt. Bitte richte die Box "
                       "ueber deinen Anbieter oder per QR-Code neu ein.");
    static inline const QString kNichtOffen =
        QStringLiteral("Das Paket liess sich nicht oeffnen. Meist heisst das, dass die Box-Nummer beim Haendler zu "
                       "einem alten Schluessel gehoert — er sollte sie noch einmal nachschlagen.");
    static inline const QString kUnlesbar = QStringLiteral("Das Paket war unlesbar.");
    static inline const QString kAelter =
        QStringLiteral("Diese Einrichtung ist nicht neuer als die zuletzt angewendete und wurde nicht angewendet.");
    static inline const QString kGeloescht = QStringLiteral("Alle Line-Daten wurden auf Anweisung geloescht.");
    static inline const QString kAngewendet = QStringLiteral("Die Fernkonfiguration wurde angewendet.");
    static inline const QString kAngewendetVersiegelt =
        QStringLiteral("Die Fernkonfiguration wurde angewendet (Zugangsdaten versiegelt).");

    /// The program's: the built-in server and authority key, the program's settings and timers.
    FernConfigService();
    /// Against the maker's server `server` (without trailing slash), trusting configurations signed with the
    /// Ed25519 key `autoritaet` (32 bytes; any other value trusts none).
    FernConfigService(QString server, AppSettings &settings, Scheduler &scheduler, QByteArray autoritaet,
                      std::chrono::milliseconds timeout = kTimeout);
    ~FernConfigService() override;

    /// Once: the start-up attempts, then the periodic passes.
    virtual void start();
    /// One pass; false when a pass is already running or this one failed.
    virtual QCoro::Task<bool> runde();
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
    /// What became of the last configuration handled: its success text or the reason it was refused.
    Observable<std::optional<QString>> ergebnis;
    /// A pass is running.
    Observable<bool> beschaeftigt{false};
    /// The server refused the registration: the box was reinstalled and the provider must reset it.
    Observable<bool> gesperrt{false};

    int zuschauer() const { return m_zuschauer; }

protected:
    std::function<QCoro::Task<>()> m_frisch;
    std::function<void(const QString &)> m_meldung;
    int m_zuschauer = 0;

private:
    /// What has been applied: the newest issue time (none before the first) and the digests of the last signatures.
    struct Angewendet
    {
        std::optional<qint64> hoechstesIssuedAt;
        QStringList sigs;
    };

    QCoro::Task<bool> rundeIntern();
    QCoro::Task<> anlauf();
    void timerStellen();
    void takt(quint64 serie, qint64 abstand);
    /// Null when the configuration was applied (or had been already), else why not.
    QCoro::Task<std::optional<QString>> anwenden(FernKonfig konfig);
    QCoro::Task<std::optional<QString>> inhaltAnwenden(nlohmann::ordered_json inhalt);
    QCoro::Task<HttpAntwort> post(QString action, nlohmann::ordered_json body, qint64 hoechstens);
    QCoro::Task<> angewendetLaden();
    /// Remembers an applied configuration by its issue time and the digest of its signature's bytes.
    QCoro::Task<> merken(qint64 issuedAt, QString sigDigest);

    HttpClient m_dio;
    AppSettings &m_settings;
    Scheduler &m_scheduler;
    QByteArray m_autoritaet;
    bool m_gestartet = false;
    /// The periodic timer; a tick of an older one does nothing.
    quint64 m_timerSerie = 0;
    std::optional<Angewendet> m_angewendet;
};

} // namespace tolvek
