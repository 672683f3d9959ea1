#include "core/sync/sync_service.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_id.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_identity.h"
#include "core/sync/sync_merge.h"
#include "core/sync/vault_client.h"
#include "core/utils/clock.h"
#include "core/utils/safe_file.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

const QString kVaultProfiles = QStringLiteral("profiles.json");

QString dataFileName(const QString &id)
{
    return QStringLiteral("profile_%1.json").arg(id);
}

// The vault's "profiles.json" as an object; none when the vault has none or it is not one.
std::optional<Json> storeOf(const SyncFiles &files)
{
    const QString *text = files.find(kVaultProfiles);
    if (!text)
        return std::nullopt;
    Json root = Json::parse(text->toStdString(), nullptr, false);
    if (!root.is_object())
        return std::nullopt;
    return root;
}

// The vault's files with `id` deleted: its entries replaced by one tombstone, its data file gone. None when
// the vault has no profile list, or already holds just a tombstone for the id and no data file.
std::optional<SyncFiles> withoutProfile(const SyncFiles &files, const QString &id, qint64 nowMs)
{
    const std::optional<Json> store = storeOf(files);
    if (!store)
        return std::nullopt;
    const std::string key = id.toStdString();
    const QString dataFile = dataFileName(id);
    Json entries = Json::array();
    int ofId = 0;
    bool tombstoneOnly = true;
    if (const auto list = store->find("profiles"); list != store->end() && list->is_array()) {
        for (const Json &entry : *list) {
            if (!entry.is_object())
                continue;
            if (entry.value("id", Json()) == Json(key)) {
                ++ofId;
                tombstoneOnly = tombstoneOnly && entry.value("del", Json()) == Json(true);
                continue;
            }
            entries.push_back(entry);
        }
    }
    if (ofId == 1 && tombstoneOnly && !files.contains(dataFile))
        return std::nullopt;

    Json tombstone = Json::object();
    tombstone["id"] = key;
    tombstone["name"] = "";
    tombstone["at"] = nowMs;
    tombstone["del"] = true;
    entries.push_back(std::move(tombstone));
    Json root = Json::object();
    root["profiles"] = std::move(entries);
    if (const auto active = store->find("active"); active != store->end() && !active->is_null() && *active != Json(key))
        root["active"] = *active;

    SyncFiles out;
    for (const auto &[name, text] : files) {
        if (name == dataFile)
            continue;
        out.insert(name, name == kVaultProfiles ? QString::fromStdString(root.dump()) : text);
    }
    return out;
}

} // namespace

QCoro::Task<QList<FoundProfile>> SyncService::findProfiles()
{
    QList<FoundProfile> found;
    if (!enabled())
        co_return found;
    QSet<QString> here;
    for (const Profile &profile : profiles().profiles())
        here.insert(profile.id);
    const QSet<QString> deletedHere = profiles().deletedIds();
    const SyncIdentity identity(settings());
    const std::pair<VaultRef, QString> vaults[] = {
        {identity.current(), identity.identity() ? kLabelKonto : kLabelWiedergabeliste},
        {identity.line(), kLabelWiedergabeliste},
        {identity.legacy(), kLabelAlteFassung},
    };
    QHash<QString, qsizetype> position;
    for (const auto &[ref, label] : vaults) {
        try {
            // The revision of the current vault stays the sync's own business.
            const VaultFetch fetched = co_await vault().fetch(ref);
            if (fetched.failed || !fetched.files)
                continue;
            const std::optional<Json> store = storeOf(*fetched.files);
            if (!store)
                continue;
            const auto list = store->find("profiles");
            if (list == store->end() || !list->is_array())
                continue;
            // An id the vault holds twice is offered as the entry that stands for it, or not at all when that is
            // its tombstone; an id that cannot name a file here cannot be imported.
            for (const Json &entry : SyncMerge::uniqueProfiles(*list)) {
                bool wrongType = false;
                std::optional<Profile> profile = Profile::fromJson(entry, wrongType);
                if (!profile || profile->deleted || deletedHere.contains(profile->id) || !isSafeProfileId(profile->id))
                    continue;
                const auto known = position.constFind(profile->id);
                if (known != position.constEnd() && found[*known].profile.updatedAtMs >= profile->updatedAtMs)
                    continue;
                const bool existsHere = here.contains(profile->id);
                FoundProfile item{std::move(*profile), label, *fetched.files, existsHere};
                if (known != position.constEnd()) {
                    found[*known] = std::move(item);
                } else {
                    position.insert(item.profile.id, found.size());
                    found.append(std::move(item));
                }
            }
        } catch (const std::exception &) {
            // A vault that cannot be reached or read is skipped.
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const FoundProfile &x, const FoundProfile &y) {
        if (x.existsHere != y.existsHere)
            return !x.existsHere;
        return x.profile.name.toLower() < y.profile.name.toLower();
    });
    co_return found;
}

QCoro::Task<std::optional<int>> SyncService::importProfiles(QList<FoundProfile> chosen)
{
    if (!enabled() || chosen.isEmpty())
        co_return 0;
    // As in a pull: the local set is read after everything saved so far has landed.
    co_await profiles().writePendingData();
    co_await queuedFileWorkDone();
    const SyncFiles local = co_await readLocalFiles();

    QStringList labels;
    for (const FoundProfile &entry : chosen)
        if (!labels.contains(entry.label))
            labels.append(entry.label);
    SyncFiles merged = local;
    for (const QString &label : labels) {
        Json list = Json::array();
        SyncFiles incoming;
        for (const FoundProfile &entry : chosen) {
            if (entry.label != label)
                continue;
            list.push_back(entry.profile.toJson());
            const QString dataFile = dataFileName(entry.profile.id);
            if (const QString *text = entry.files.find(dataFile))
                incoming.insert(dataFile, *text);
        }
        Json root = Json::object();
        root["profiles"] = std::move(list);
        SyncFiles set;
        set.insert(kVaultProfiles, QString::fromStdString(root.dump()));
        for (const auto &[name, text] : incoming)
            set.insert(name, text);
        merged = SyncMerge::mergeAll(merged, set);
    }
    if (!co_await writeLocalFiles(merged, local))
        co_return std::nullopt;
    co_await profiles().reload();
    co_await uploadNow();
    co_return int(chosen.size());
}

QCoro::Task<bool> SyncService::purgeProfile(QString id)
{
    if (!enabled())
        co_return true;
    // The store keeps its last live profile; a tombstone in the vault would bring every device's next pull to
    // replace it by a placeholder and delete its data.
    if (profiles().isOnlyLive(id))
        co_return true;
    bool done = false;
    try {
        // A refusal as out of date means another device wrote meanwhile: its vault is read again once.
        for (int attempt = 0; attempt < 2 && !done; ++attempt) {
            const VaultRef current = SyncIdentity(settings()).current();
            const VaultFetch fetched = co_await vault().fetch(current);
            // A vault that could not be read under its key is not one without the profile.
            if (fetched.failed || fetched.unreadable)
                break;
            const std::optional<SyncFiles> purged =
                fetched.files ? withoutProfile(*fetched.files, id, clock().nowMs()) : std::nullopt;
            if (!purged) {
                done = true;
                break;
            }
            const VaultUpload answer = co_await vault().upload(current, *purged, fetched.rev.value_or(0));
            if (answer.failed)
                break;
            done = !answer.stale;
        }
    } catch (const std::exception &) {
        done = false;
    }
    if (!done) {
        CrashLog::note(QStringLiteral("ABGLEICH: Loeschen im Tresor fehlgeschlagen"));
        // The local files hold the tombstone: the next upload carries the deletion into the vault.
        m_dirty = true;
    }
    co_return done;
}

} // namespace tolvek
