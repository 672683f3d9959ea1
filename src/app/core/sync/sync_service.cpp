#include "core/sync/sync_service.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/playback/player_registry.h"
#include "core/profiles/profile_files.h"
#include "core/profiles/profile_id.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_identity.h"
#include "core/sync/sync_merge.h"
#include "core/sync/vault_client.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/safe_file.h"
#include "core/utils/scheduler.h"
#include "core/vpn/vpn_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <nlohmann/json.hpp>

#include <exception>
#include <vector>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

const QString kProfiles = QStringLiteral("profiles.json");
const QString kVpn = QStringLiteral("vpn.json");
const QString kProfilePrefix = QStringLiteral("profile_");
const QString kCategoryPrefix = QStringLiteral("category_order_");
const QString kJson = QStringLiteral(".json");
const QString kMarker = QStringLiteral("sync_v2_migrated");

constexpr qint64 kPollAbstandMicros = 15'000'000;

Json parsed(const QString &text)
{
    return Json::parse(text.toStdString(), nullptr, false);
}

// The profile id of a "<prefix><id>.json" name; none when the name has another form or the id is not safe.
std::optional<QString> idOf(const QString &name, const QString &prefix)
{
    if (!name.startsWith(prefix) || !name.endsWith(kJson))
        return std::nullopt;
    const QString id = name.mid(prefix.size(), name.size() - prefix.size() - kJson.size());
    return isSafeProfileId(id) ? std::optional<QString>(id) : std::nullopt;
}

// Only the automatic placeholder profile is there: a fresh installation that must take the vault's profiles
// before it uploads its own.
bool placeholderOnly(const std::optional<QString> &text)
{
    if (!text)
        return false;
    const Json root = parsed(*text);
    if (!root.is_object())
        return false;
    const auto list = root.find("profiles");
    if (list == root.end() || !list->is_array())
        return false;
    int automatic = 0;
    int objects = 0;
    for (const Json &entry : *list) {
        if (!entry.is_object())
            continue;
        if (entry.value("del", Json()) == Json(true))
            return false;
        ++objects;
        if (entry.value("auto", Json()) == Json(true))
            ++automatic;
    }
    return objects == 1 && automatic == 1;
}

// Two file sets hold the same: equal texts, or texts whose JSON is deeply equal whatever the key order.
bool gleich(const SyncFiles &a, const SyncFiles &b)
{
    if (a.size() != b.size())
        return false;
    for (const auto &[name, text] : a) {
        const QString *other = b.find(name);
        if (!other)
            return false;
        if (*other == text)
            continue;
        const nlohmann::json left = nlohmann::json::parse(text.toStdString(), nullptr, false);
        const nlohmann::json right = nlohmann::json::parse(other->toStdString(), nullptr, false);
        if (left.is_discarded() || right.is_discarded() || left != right)
            return false;
    }
    return true;
}

// An upload that nobody waits for: a failure is logged and leaves the changes pending.
QCoro::Task<> hochladen(SyncService *sync)
{
    co_await sync->uploadNow();
}

} // namespace

UploadEntscheidung UploadTakt::entscheide(std::optional<qint64> firstChangeMicros, qint64 nowMicros)
{
    return firstChangeMicros && nowMicros - *firstChangeMicros >= kSpaetestensMicros ? UploadEntscheidung::sofort
                                                                                     : UploadEntscheidung::verschieben;
}

SyncService::SyncService() : SyncService(Dependencies{}) {}

SyncService::SyncService(Dependencies dependencies)
    : m_deps(std::move(dependencies)), m_context(std::make_unique<QObject>())
{}

SyncService::~SyncService() = default;

// --- what the service works with ---

Clock &SyncService::clock() const
{
    return m_deps.clock ? *m_deps.clock : Clock::system();
}

Scheduler &SyncService::scheduler() const
{
    return m_deps.scheduler ? *m_deps.scheduler : Scheduler::system();
}

VaultClient &SyncService::vault()
{
    if (m_deps.vault)
        return *m_deps.vault;
    if (!m_ownVault)
        m_ownVault = std::make_unique<VaultClient>();
    return *m_ownVault;
}

ProfileManager &SyncService::profiles() const
{
    return m_deps.profiles ? *m_deps.profiles : ProfileManager::instance();
}

VpnStore &SyncService::vpn() const
{
    return m_deps.vpn ? *m_deps.vpn : VpnStore::instance();
}

AppSettings &SyncService::settings() const
{
    return m_deps.settings ? *m_deps.settings : AppSettings::instance();
}

bool SyncService::filmLaeuft() const
{
    return m_deps.filmLaeuft ? m_deps.filmLaeuft() : PlayerRegistry::filmLaeuft();
}

QString SyncService::supportDir() const
{
    return m_deps.supportDir ? m_deps.supportDir() : AppPaths::supportDir();
}

bool SyncService::enabled() const
{
    return SyncIdentity(settings()).enabled();
}

QString SyncService::markerFile() const
{
    const QString dir = supportDir();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(kMarker);
}

// --- names ---

bool SyncService::isSyncedName(const QString &name)
{
    if (name == kProfiles || name == kVpn)
        return true;
    return idOf(name, kProfilePrefix).has_value() || idOf(name, kCategoryPrefix).has_value();
}

bool SyncService::istEingerichtet(const std::optional<QString> &profilesJson)
{
    if (!profilesJson)
        return false;
    const Json root = parsed(*profilesJson);
    if (root.is_discarded())
        return true;
    if (!root.is_object())
        return false;
    const auto list = root.find("profiles");
    if (list == root.end() || !list->is_array())
        return false;
    int live = 0;
    for (const Json &entry : *list)
        if (entry.is_object() && entry.value("del", Json()) != Json(true))
            ++live;
    return live >= 2;
}

// --- upload pacing ---

void SyncService::cancelDebounce()
{
    m_debounce.reset();
}

void SyncService::armDebounce()
{
    const quint64 number = ++m_timerCount;
    m_debounce = number;
    scheduler().nachMs(UploadTakt::kDebounceMs, m_context.get(), [this, number] {
        if (m_debounce != number)
            return;
        m_debounce.reset();
        m_firstPendingMicros.reset();
        startDetached(hochladen(this));
    });
}

void SyncService::scheduleUpload()
{
    if (!enabled())
        return;
    m_dirty = true;
    if (filmLaeuft()) {
        // The changes stay marked and go with the next trigger after the film.
        cancelDebounce();
        m_firstPendingMicros.reset();
        return;
    }
    const qint64 now = clock().nowMicros();
    if (!m_firstPendingMicros)
        m_firstPendingMicros = now;
    cancelDebounce();
    if (UploadTakt::entscheide(m_firstPendingMicros, now) == UploadEntscheidung::sofort) {
        m_firstPendingMicros.reset();
        startDetached(hochladen(this));
    } else {
        armDebounce();
    }
}

void SyncService::pushNow()
{
    if (!enabled())
        return;
    m_dirty = true;
    cancelDebounce();
    m_firstPendingMicros.reset();
    startDetached(hochladen(this));
}

QCoro::Task<> SyncService::flush()
{
    cancelDebounce();
    if (m_dirty)
        co_await uploadNow();
}

// --- upload ---

void SyncService::uploadWhenStoreLoaded()
{
    if (m_storeWait)
        return;
    ProfileManager *store = &profiles();
    m_storeWait = QObject::connect(&store->geladen, &ObservableSignal::changed, m_context.get(), [this, store] {
        if (!store->geladen.value())
            return;
        QObject::disconnect(m_storeWait);
        m_storeWait = {};
        if (m_dirty)
            startDetached(hochladen(this));
    });
}

QCoro::Task<bool> SyncService::uploadNow(bool retryOnStale)
{
    if (!enabled() || m_uploading)
        co_return true;
    if (!profiles().geladen.value()) {
        // Until its first load the store may still find its file unreadable; the changes wait for it.
        m_dirty = true;
        uploadWhenStoreLoaded();
        co_return true;
    }
    m_uploading = true;
    m_dirty = false;
    UploadEnde ende = UploadEnde::failed;
    try {
        ende = co_await uploadOnce(retryOnStale);
    } catch (const std::exception &) {
        ende = UploadEnde::failed;
    }
    if (ende == UploadEnde::failed) {
        m_dirty = true;
        CrashLog::note(QStringLiteral("ABGLEICH: Hochladen fehlgeschlagen — Aenderungen bleiben vorgemerkt"));
    }
    m_uploading = false;
    co_return ende != UploadEnde::failed;
}

QCoro::Task<SyncService::UploadEnde> SyncService::uploadOnce(bool retryOnStale)
{
    // A device that cannot read its own profiles never overwrites the vault.
    if (profiles().profilesUnlesbar())
        co_return UploadEnde::failed;
    SyncFiles files = co_await readLocalFiles();
    if (files.isEmpty())
        co_return UploadEnde::stopped;
    const QString *store = files.find(kProfiles);
    if (placeholderOnly(store ? std::optional<QString>(*store) : std::nullopt)) {
        co_await pullAndMerge();
        co_await profiles().reload();
        files = co_await readLocalFiles();
        if (files.isEmpty())
            co_return UploadEnde::stopped;
    }
    const VaultUpload answer = co_await vault().upload(SyncIdentity(settings()).current(), files, m_rev);
    if (answer.failed)
        co_return UploadEnde::failed;
    if (answer.stale) {
        // A second refusal stays one: the changes wait, marked, for the next trigger.
        if (!retryOnStale)
            co_return UploadEnde::failed;
        co_await pullAndMerge();
        co_return co_await uploadOnce(false);
    }
    if (answer.rev)
        m_rev = *answer.rev;
    co_return UploadEnde::done;
}

// --- pull ---

QCoro::Task<> SyncService::pullAndMerge()
{
    if (!enabled() || m_pulling)
        co_return;
    m_pulling = true;
    try {
        co_await pullSteps();
    } catch (const std::exception &) {
        // A failed pull changes nothing locally.
    }
    m_pulling = false;
    try {
        co_await uebernehmenWennNoetig();
    } catch (const std::exception &) {
    }
}

QCoro::Task<> SyncService::pullSteps()
{
    co_await profiles().jetztSichern();
    const bool setUp = istEingerichtet(readLocal(kProfiles));
    const QString marker = markerFile();
    const bool migrated = marker.isEmpty() || QFileInfo::exists(marker);
    const bool uploadAfter = setUp && !migrated;
    // A device without its own profiles has nothing to move into the vault.
    if (!setUp && !migrated)
        (void)co_await writeSafe(marker, QStringLiteral("1"), QString());

    const VaultFetch fetched = co_await vault().fetch(SyncIdentity(settings()).current());
    if (fetched.rev)
        m_rev = *fetched.rev;
    if (fetched.failed)
        co_return;
    if (fetched.unreadable)
        CrashLog::note(QStringLiteral("ABGLEICH: Tresor nicht lesbar"));

    // The local set is read only now, after everything saved during the fetch has landed, and the merged files
    // are queued before anything else can be: a pull never overwrites a save it has not seen.
    co_await profiles().writePendingData();
    co_await queuedFileWorkDone();
    const SyncFiles local = co_await readLocalFiles();
    SyncFiles merged = local;
    if (fetched.files && !fetched.files->isEmpty())
        merged = SyncMerge::mergeAll(local, *fetched.files);
    if (!gleich(merged, local)) {
        (void)co_await writeLocalFiles(merged, local);
        m_applied = true;
    }

    if (uploadAfter) {
        (void)co_await writeSafe(marker, QStringLiteral("1"), QString());
        co_await uploadNow();
    }
}

QCoro::Task<> SyncService::uebernehmenWennNoetig()
{
    if (!m_applied)
        co_return;
    m_applied = false;
    // At start-up the store is not loaded yet; its own first load reads the written files.
    ProfileManager &store = profiles();
    if (store.supportDir().isEmpty())
        co_return;
    ++m_applyCount;
    co_await store.reload();
    store.leisteRevision.set(store.leisteRevision.value() + 1);
    store.sportRevision.set(store.sportRevision.value() + 1);
    AppSettings &appSettings = settings();
    appSettings.revision.set(appSettings.revision.value() + 1);
}

QCoro::Task<> SyncService::pullAfterSetup()
{
    if (!enabled())
        co_return;
    const int before = m_applyCount;
    co_await pullAndMerge();
    if (m_applyCount == before)
        co_await profiles().reload();
}

QCoro::Task<> SyncService::holenWennNeuer()
{
    if (!enabled() || m_pulling || m_uploading)
        co_return;
    const qint64 now = clock().nowMicros();
    if (m_lastPollMicros && now - *m_lastPollMicros < kPollAbstandMicros)
        co_return;
    // Taken before the question, so that failing questions are paced too.
    m_lastPollMicros = now;
    try {
        const std::optional<qint64> remote = co_await vault().revision(SyncIdentity(settings()).current().id);
        if (!remote || *remote == 0 || *remote == m_rev)
            co_return;
        CrashLog::note(QStringLiteral("ABGLEICH: Tresor neuer (%1 statt %2) — hole").arg(*remote).arg(m_rev));
        co_await pullAfterSetup();
    } catch (const std::exception &) {
    }
}

// --- the local file set ---

std::optional<QString> SyncService::readLocal(const QString &name) const
{
    const QString dir = supportDir();
    if (dir.isEmpty())
        return std::nullopt;
    QFile file(QDir(dir).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QCoro::Task<SyncFiles> SyncService::readLocalFiles() const
{
    SyncFiles files;
    const QString dir = supportDir();
    if (dir.isEmpty())
        co_return files;
    // vpn.json is opened for the vault first: the other files are read after the last wait, so that nothing can
    // be saved between reading them and queueing what a pull writes.
    std::optional<QString> vpnText = readLocal(kVpn);
    if (vpnText)
        vpnText = co_await VpnStore::fuerAbgleich(*vpnText);
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!isSyncedName(name) || entry.isSymLink())
            continue;
        if (name == kVpn) {
            if (vpnText)
                files.insert(name, *vpnText);
            continue;
        }
        if (std::optional<QString> text = readLocal(name))
            files.insert(name, std::move(*text));
    }
    co_return files;
}

QCoro::Task<bool> SyncService::writeLocalFiles(SyncFiles merged, SyncFiles local)
{
    const QString dir = supportDir();
    if (dir.isEmpty())
        co_return false;
    const ProfileFiles profileFiles(dir);
    // Every write is queued before the first wait, in this order, each in its owner's queue.
    std::vector<QCoro::Task<bool>> writes;
    if (const QString *store = merged.find(kProfiles)) {
        // Only the data files of profiles deleted in the merged list go; any other file may be a new profile's
        // first save, which the merged list cannot know yet.
        for (const QString &id : SyncMerge::tombstonedIds(*store))
            if (isSafeProfileId(id) && local.contains(kProfilePrefix + id + kJson))
                writes.push_back(profileFiles.removeData(id));
    }
    bool vpnWritten = false;
    for (const auto &[name, text] : merged) {
        if (!isSyncedName(name))
            continue;
        if (const QString *before = local.find(name); before && *before == text)
            continue;
        if (name == kProfiles) {
            writes.push_back(profileFiles.writeStore(text));
        } else if (name == kVpn) {
            writes.push_back(vpn().ausAbgleichSchreiben(QDir(dir).filePath(kVpn), text));
            vpnWritten = true;
        } else if (const std::optional<QString> id = idOf(name, kProfilePrefix)) {
            writes.push_back(profileFiles.writeData(*id, text));
        } else {
            writes.push_back(writeSafe(QDir(dir).filePath(name), text));
        }
    }
    bool allWritten = true;
    for (QCoro::Task<bool> &write : writes)
        allWritten = co_await std::move(write) && allWritten;
    if (vpnWritten)
        co_await vpn().neuLaden();
    co_return allWritten;
}

} // namespace tolvek
