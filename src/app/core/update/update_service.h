#pragma once

#include "core/net/http_client.h"
#include "core/update/update_info.h"
#include "core/utils/async_mutex.h"
#include "core/utils/observable.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class AppSettings;
class Branding;
class Clock;
class Scheduler;
struct ManifestAbschnitt;

/// What the update check works with; every part left empty takes the program's own.
struct UpdateUmgebung
{
    QString server;                 ///< base address of the maker's server; empty: the build's
    Clock *clock = nullptr;         ///< none: the system clock
    Scheduler *scheduler = nullptr; ///< none: the event loop's timers
    const Branding *branding = nullptr;
    AppSettings *settings = nullptr;
    /// Hands the downloaded file to the system; none: the desktop's open-file call.
    std::function<bool(const QString &path)> oeffnen = {};
};

/// Finds newer builds in the maker's update manifest, holds one back until this device's turn in a staged
/// rollout has come, downloads the installer into the downloads folder, proves it by its SHA-256 and hands it
/// to the system's package installer. A mandatory update is pushed through by a loop that never gives up, but
/// only starts while no player is open. The interface watches the observable values; the dialogs' tests
/// replace the four platform-facing steps.
class UpdateService : public QObject
{
    Q_OBJECT
public:
    explicit UpdateService(UpdateUmgebung umgebung = {}, QObject *parent = nullptr);

    static UpdateService &instance();

    /// Reads the manifest. True when it was read (or a recent check made it unnecessary), false when the
    /// check failed or this build receives no updates.
    QCoro::Task<bool> check(bool force = false);
    /// Arms the re-check: every 6 hours, every 15 minutes while a mandatory update waits.
    void startPeriodic();
    /// Installs the mandatory update, retrying with growing pauses; ends when the installer was started or
    /// the entry is no longer mandatory.
    virtual QCoro::Task<> pflichtLauf();
    /// `available` holds a mandatory entry.
    bool pflichtOffen() const;
    /// Whether the program may start an installer; always here.
    virtual QCoro::Task<bool> canInstall();
    /// Asks the native side to show the install-permission page; false when nobody answers.
    virtual QCoro::Task<bool> openInstallPermission();
    /// None when the installer was handed to the system, else the reason for the user.
    virtual QCoro::Task<std::optional<QString>> downloadAndInstall(UpdateInfo info);

    /// Seconds this device waits in a rollout window of `hours` hours for the build `versionCode`.
    static qint64 waitSeconds(const QString &deviceId, qint64 versionCode, qint64 hours);

    /// The build number of this program.
    static const qint64 kLaufendeVersion;
    static constexpr qint64 kPruefAbstandMs = 21'600'000;
    static constexpr qint64 kPflichtAbstandMs = 900'000;

    Observable<std::optional<UpdateInfo>> available;
    Observable<std::optional<UpdatePending>> pending;
    Observable<std::optional<double>> progress;
    Observable<bool> pflichtAktiv{false};
    Observable<int> pflichtAnlauf{0};
    Observable<std::optional<QString>> pflichtFehler;
    Observable<bool> erlaubnisFehlt{false};
    /// The entry last taken came from the beta section.
    bool testfassung = false;

private:
    QCoro::Task<bool> pruefen();
    QCoro::Task<> periodisch(quint64 serie);
    QCoro::Task<std::optional<QDateTime>> faelligAm(UpdateInfo info, ManifestAbschnitt abschnitt);
    QString abschnittsName() const;

    UpdateUmgebung m_umgebung;
    HttpClient m_client;
    qint64 m_letztePruefungMs = 0;
    quint64 m_timerSerie = 0;
    // Shared with running tasks, so that a guard never outlives its lock.
    std::shared_ptr<AsyncMutex> m_downloadFolge = std::make_shared<AsyncMutex>();
};

} // namespace tolvek
