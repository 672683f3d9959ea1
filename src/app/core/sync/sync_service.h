#pragma once

#include "core/profiles/profile.h"
#include "core/sync/vault_document.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace tolvek {

class AppSettings;
class Clock;
class ProfileManager;
class Scheduler;
class VaultClient;
class VpnStore;

enum class UploadEntscheidung { sofort, verschieben };

/// When a burst of local changes goes to the vault: 20 s after its last change, but no later than at the first
/// change that comes 120 s or more after the burst began.
struct UploadTakt
{
    static constexpr qint64 kDebounceMs = 20'000;
    static constexpr qint64 kSpaetestensMicros = 120'000'000;

    static UploadEntscheidung entscheide(std::optional<qint64> firstChangeMicros, qint64 nowMicros);
};

/// A profile found in one of the user's vaults, offered for import.
struct FoundProfile
{
    Profile profile;
    /// The label of the vault it was found in.
    QString label;
    /// The whole file set of that vault.
    SyncFiles files;
    /// A profile of the same id exists on this device.
    bool existsHere = false;
};

/// Keeps the profile files of this installation in step with the user's other devices through one encrypted
/// vault on the maker's server: uploads the whole synchronised file set after local changes (paced, never while
/// a film plays), and pulls, merges and takes over a newer vault. Everything runs on the interface thread; an
/// upload and a pull may overlap, two uploads or two pulls never do. No operation throws or shows anything.
/// Test doubles derive from it and replace what they need (`install`).
class SyncService : public Seam<SyncService>
{
public:
    /// What the service works with; anything left empty is the program's own (the process's clock and timers,
    /// the maker's server, the store instances, the player registry, the application-support folder).
    struct Dependencies
    {
        Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        VaultClient *vault = nullptr;
        ProfileManager *profiles = nullptr;
        VpnStore *vpn = nullptr;
        AppSettings *settings = nullptr;
        std::function<bool()> filmLaeuft;
        std::function<QString()> supportDir;
    };

    SyncService();
    explicit SyncService(Dependencies dependencies);
    SyncService(const SyncService &) = delete;
    SyncService &operator=(const SyncService &) = delete;
    virtual ~SyncService();

    /// Local sync data changed: marks it pending and arms or fires the paced upload.
    virtual void scheduleUpload();
    /// The profile list changed: an upload starts at once, without waiting for it.
    virtual void pushNow();
    /// Uploads the local file set to the current vault; a refusal as out of date pulls and tries once more.
    /// Failures are logged and leave the changes pending for the next trigger; false then. Nothing to upload, or
    /// an upload already running, counts as no failure.
    virtual QCoro::Task<bool> uploadNow(bool retryOnStale = true);
    /// Cancels the upload timer and uploads pending changes.
    virtual QCoro::Task<> flush();
    /// Downloads the current vault, merges it into the local files, writes what changed and takes it over.
    virtual QCoro::Task<> pullAndMerge();
    /// `pullAndMerge`, then the profiles are reloaded in any case: after the access data changed.
    virtual QCoro::Task<> pullAfterSetup();
    /// Asks the server for the vault's revision, at most once in 15 s; a newer one is pulled.
    virtual QCoro::Task<> holenWennNeuer();
    // --- profiles in the user's other vaults ---

    /// The vault labels the import shows: the current vault when an account key is set, the line vault (also
    /// the current one without an account key), the vault of older versions.
    static inline const QString kLabelKonto = QStringLiteral("Konto");
    static inline const QString kLabelWiedergabeliste = QStringLiteral("Wiedergabeliste");
    static inline const QString kLabelAlteFassung = QStringLiteral("alte Fassung");

    /// The live profiles of the current, line and legacy vaults that were not deleted here, the newest copy of
    /// each: new ones first, then by name. A vault that cannot be reached or read is skipped.
    virtual QCoro::Task<QList<FoundProfile>> findProfiles();
    /// Merges the chosen profiles with their data files into the local files by their stamps, reloads the
    /// profiles and uploads; the number chosen, none when the files could not be written.
    virtual QCoro::Task<std::optional<int>> importProfiles(QList<FoundProfile> chosen);
    /// Deletes a profile in the current vault as well, so that no other device brings it back; false (and
    /// logged) when the vault could not be read or did not take the deletion; the changes then stay pending, so
    /// that the next upload carries the deletion. This device's only live profile stays everywhere: it is not
    /// purged.
    virtual QCoro::Task<bool> purgeProfile(QString id);

    /// Nothing of its own: newer vault contents are fetched only through `holenWennNeuer`.
    virtual void startPeriodic() {}

    /// Whether a "profiles.json" text holds at least two live profiles; a text that does not decode counts as
    /// set up, so that a damaged store is never treated as a fresh one.
    static bool istEingerichtet(const std::optional<QString> &profilesJson);
    /// Whether a file name takes part in the sync: "profiles.json", "vpn.json", and "profile_<id>.json" and
    /// "category_order_<id>.json" of ids that are safe as file-name parts.
    static bool isSyncedName(const QString &name);

    /// How often pulled files were taken over.
    int applyCount() const { return m_applyCount; }
    /// The last known revision of the current vault; 0 when unknown.
    qint64 rev() const { return m_rev; }
    /// An upload or a pull is running.
    bool busy() const { return m_uploading || m_pulling; }

private:
    enum class UploadEnde { done, failed, stopped };

    Clock &clock() const;
    Scheduler &scheduler() const;
    VaultClient &vault();
    ProfileManager &profiles() const;
    VpnStore &vpn() const;
    AppSettings &settings() const;
    bool filmLaeuft() const;
    QString supportDir() const;
    bool enabled() const;

    void cancelDebounce();
    void armDebounce();
    void uploadWhenStoreLoaded();
    QCoro::Task<UploadEnde> uploadOnce(bool retryOnStale);
    QCoro::Task<> pullSteps();
    QCoro::Task<> uebernehmenWennNoetig();
    QCoro::Task<SyncFiles> readLocalFiles() const;
    std::optional<QString> readLocal(const QString &name) const;
    /// False when a file could not be written or deleted.
    QCoro::Task<bool> writeLocalFiles(SyncFiles merged, SyncFiles local);
    QString markerFile() const;

    Dependencies m_deps;
    std::unique_ptr<VaultClient> m_ownVault;
    /// Context of the timers and the wait for the profile store; gone with the service.
    std::unique_ptr<QObject> m_context;
    QMetaObject::Connection m_storeWait;

    /// The armed upload timer; a timer that fires with another number was cancelled.
    std::optional<quint64> m_debounce;
    quint64 m_timerCount = 0;
    bool m_uploading = false;
    bool m_dirty = false;
    qint64 m_rev = 0;
    bool m_pulling = false;
    bool m_applied = false;
    int m_applyCount = 0;
    std::optional<qint64> m_lastPollMicros;
    std::optional<qint64> m_firstPendingMicros;
};

} // namespace tolvek
