/*
 * Keeps the accesses and settings in memory with plain passwords and writes them to one JSON file
 * with sealed ones. load reads the file and opens the passwords through fuerAbgleich; a change
 * updates the members and then passes through save, stateText, schreiben and fuerPlatte, where
 * passwords are sealed again. Until load has set the path, changes stay in memory. Sync texts
 * enter at schreiben too, whose lock lets one write at a time read the disk, merge and replace the
 * file. The stamp "at" decides between an entry and a sealed copy on disk that this device cannot
 * open.
 */
#include "core/vpn/vpn_store.h"

#include "core/config/geheimfach.h"
#include "core/diagnostics/crash_log.h"
#include "core/utils/app_paths.h"
#include "core/utils/change_stamp.h"
#include "core/utils/clock.h"
#include "core/utils/json_values.h"
#include "core/utils/safe_file.h"

#include <QHash>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

constexpr qsizetype kMaxLebende = 3;

Json parse(const QString &text)
{
    return Json::parse(text.toStdString(), nullptr, false);
}

QString encoded(const Json &json)
{
    // Compact output. The replace handler puts a substitute character in place of invalid UTF-8,
    // where the default handler would throw in the middle of a save.
    return QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool isJson(const QString &text)
{
    return !parse(text).is_discarded();
}

// The "profiles" array of a file's object; nullptr when the text has none.
Json *profilesOf(Json &file)
{
    if (!file.is_object())
        return nullptr;
    const auto found = file.find("profiles");
    return found != file.end() && found->is_array() ? &*found : nullptr;
}

bool isSealed(const Json &object)
{
    return Geheimfach::istVerschlossen(jsonText(object, "password"));
}

std::optional<QString> optionalText(const Json &file, const char *key)
{
    // Throws when the key is missing, so callers test contains first; an explicit null means no
    // value.
    const Json &value = file.at(key);
    if (value.is_null())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>()); // another type ends the load
}

} // namespace

VpnStore::VpnStore(Clock *clock) : m_clock(clock ? clock : &Clock::system()) {}

qint64 VpnStore::nowMs() const
{
    return m_clock->nowMs();
}

QCoro::Task<> VpnStore::load()
{
    const QString dir = AppPaths::supportDir();
    if (dir.isEmpty())
        co_return;
    m_file = dir + QLatin1Char('/') + kFileName;
    const SafeRead read = co_await readSafe(m_file, isJson);
    if (!read.content)
        co_return;
    try {
        // Opens the sealed passwords before the profiles are built. One that cannot be opened
        // arrives here empty with "at" -1, which later makes fuerPlatte prefer the copy on disk
        // over this one.
        const Json file = parse(co_await fuerAbgleich(*read.content));
        if (!file.is_object())
            co_return;

        const Json profiles = file.value("profiles", Json::array());
        if (!profiles.is_array())
            co_return;
        m_profiles.clear();
        for (const Json &entry : profiles)
            if (std::optional<VpnProfile> profile = VpnProfile::fromJson(entry))
                m_profiles.append(std::move(*profile));
        m_enabled = file.value("enabled", false);
        m_autoConnect = file.value("autoConnect", false);
        m_mode = vpnModeFrom(file.value("mode", Json()));
        m_fixedId = file.contains("fixedId") ? optionalText(file, "fixedId") : std::nullopt;
        const Json priority = file.value("priorityOrder", Json::array());
        if (!priority.is_array())
            co_return;
        m_priorityOrder.clear();
        for (const Json &id : priority)
            if (id.is_string())
                m_priorityOrder.append(QString::fromStdString(id.get<std::string>()));
        m_adresseOhneVpn = file.contains("adresseOhneVpn") ? optionalText(file, "adresseOhneVpn") : std::nullopt;

        // What the file held before opening: plain passwords to seal, and which ones were sealed.
        Json raw = parse(*read.content);
        // Taken from the raw text, because the opened one no longer shows whether an empty
        // password was sealed or simply never set. Only the sealed kind may count as unreadable.
        bool plainPasswords = false;
        QSet<QString> sealedIds;
        if (const Json *stored = profilesOf(raw)) {
            for (const Json &entry : *stored) {
                if (!entry.is_object())
                    continue;
                const QString password = jsonText(entry, "password");
                if (isSealed(entry))
                    sealedIds.insert(jsonText(entry, "id"));
                else if (!password.isEmpty())
                    plainPasswords = true;
            }
        }
        m_unlesbar.clear();
        for (const VpnProfile &profile : std::as_const(m_profiles))
            if (!profile.del && profile.password.isEmpty() && sealedIds.contains(profile.id))
                m_unlesbar.insert(profile.id);
        if (!m_unlesbar.isEmpty())
            CrashLog::note(QStringLiteral("VPN: nicht lesbare Passwoerter auf der Platte: %1 (Geraeteschluessel "
                                          "fehlt) — der Tresor liefert sie nach, falls ein anderes Geraet sie hat")
                               .arg(m_unlesbar.size()));

        // Saving without a device key would lose the plain passwords, since fuerPlatte writes a
        // password it cannot seal as empty. So the file is left alone until a key exists.
        if (plainPasswords) {
            Geheimfach &fach = Geheimfach::instance();
            co_await fach.oeffnen();
            if (fach.hatSchluessel())
                co_await save();
        }
    } catch (const nlohmann::json::exception &) {
        // A value of the wrong type ends the load; what was taken over stays.
    }
}

QList<VpnProfile> VpnStore::lebende() const
{
    QList<VpnProfile> out;
    for (const VpnProfile &profile : m_profiles)
        if (!profile.del)
            out.append(profile);
    return out;
}

QCoro::Task<bool> VpnStore::upsert(VpnProfile profile)
{
    profile.del = false;
    // A new password replaces the unreadable one, so the id must leave the set that save passes as
    // `keep`. An edit without a password leaves it there, and the sealed one on disk survives.
    if (!profile.password.isEmpty())
        m_unlesbar.remove(profile.id);
    // The search includes tombstones, so an access stored again under a removed id takes over that
    // entry instead of adding a second one with the same id.
    const auto same = std::find_if(m_profiles.begin(), m_profiles.end(),
                                   [&](const VpnProfile &stored) { return stored.id == profile.id; });
    profile.at = changeStamp(nowMs(), {same != m_profiles.end() ? same->at : 0});
    if (same != m_profiles.end())
        *same = std::move(profile);
    else if (lebende().size() < kMaxLebende)
        m_profiles.append(std::move(profile));
    co_return co_await save();
}

QCoro::Task<bool> VpnStore::remove(QString id)
{
    for (VpnProfile &profile : m_profiles) {
        if (profile.id != id)
            continue;
        // The entry stays in the list with a new stamp and without its secrets. In fuerPlatte a
        // tombstone newer than the disk copy passes both merge branches, so an unopened sealed
        // password disappears from the file as well.
        profile.del = true;
        profile.at = changeStamp(nowMs(), {profile.at});
        profile.ovpn.clear();
        profile.username.clear();
        profile.password.clear();
        break;
    }
    m_unlesbar.remove(id);
    m_priorityOrder.removeOne(id);
    if (m_fixedId == id)
        m_fixedId.reset();
    co_return co_await save();
}

QCoro::Task<bool> VpnStore::saveSettings(std::optional<bool> enabled, std::optional<bool> autoConnect,
                                         std::optional<VpnMode> mode, std::optional<QString> fixedId)
{
    m_enabled = enabled.value_or(m_enabled);
    m_autoConnect = autoConnect.value_or(m_autoConnect);
    m_mode = mode.value_or(m_mode);
    if (fixedId)
        m_fixedId = std::move(fixedId);
    co_return co_await save();
}

QCoro::Task<bool> VpnStore::merkeAdresseOhneVpn(QString address)
{
    if (m_adresseOhneVpn == address)
        co_return true;
    m_adresseOhneVpn = std::move(address);
    co_return co_await save();
}

QList<VpnProfile> VpnStore::orderedCandidates() const
{
    const QList<VpnProfile> live = lebende();
    const auto byId = [&](const QString &id) {
        // The iterator points into `live`, so it may be compared only with live.end() and must not
        // outlive that list.
        return std::find_if(live.begin(), live.end(), [&](const VpnProfile &p) { return p.id == id; });
    };
    switch (m_mode) {
    // Returns stored order without looking at any time; sorting by connect time is left to the
    // caller, which has the measurements.
    case VpnMode::fastest:
        return live;
    case VpnMode::fixed: {
        const auto fixed = m_fixedId ? byId(*m_fixedId) : live.end();
        // A fixed id that is unset or no longer live falls back to all live accesses, so a stale
        // setting does not leave the user without candidates.
        return fixed != live.end() ? QList<VpnProfile>{*fixed} : live;
    }
    case VpnMode::priority:
        break;
    }
    // Named accesses come first, the rest follow in stored order. With A, B, C live and the order
    // C, X, C, A the result is C, A, B: the unknown X and the repeated C are skipped.
    QList<VpnProfile> out;
    QSet<QString> taken;
    for (const QString &id : m_priorityOrder) {
        const auto named = byId(id);
        if (named != live.end() && !taken.contains(id)) {
            out.append(*named);
            taken.insert(id);
        }
    }
    for (const VpnProfile &profile : live)
        if (!taken.contains(profile.id))
            out.append(profile);
    return out;
}

// The text holds passwords in plain form, so it must reach the disk only by way of fuerPlatte.
// Tombstones are included, and unset optional values are written as null.
QString VpnStore::stateText() const
{
    Json profiles = Json::array();
    for (const VpnProfile &profile : m_profiles)
        profiles.push_back(profile.toJson());
    Json priority = Json::array();
    for (const QString &id : m_priorityOrder)
        priority.push_back(id.toStdString());
    const auto optional = [](const std::optional<QString> &value) {
        return value ? Json(value->toStdString()) : Json(nullptr);
    };
    Json file = Json::object();
    file["profiles"] = std::move(profiles);
    file["enabled"] = m_enabled;
    file["autoConnect"] = m_autoConnect;
    file["mode"] = vpnModeName(m_mode).toStdString();
    file["fixedId"] = optional(m_fixedId);
    file["priorityOrder"] = std::move(priority);
    file["adresseOhneVpn"] = optional(m_adresseOhneVpn);
    return encoded(file);
}

QCoro::Task<bool> VpnStore::save()
{
    if (m_file.isEmpty())
        co_return true;
    co_return co_await schreiben(m_file, stateText(), m_unlesbar);
}

QCoro::Task<bool> VpnStore::ausAbgleichSchreiben(QString file, QString text)
{
    // The empty set means that a newer live entry from the sync with an empty password replaces
    // the sealed one on disk. Only local edits can keep it.
    co_return co_await schreiben(std::move(file), std::move(text), {});
}

QCoro::Task<bool> VpnStore::schreiben(QString file, QString text, QSet<QString> keep)
{
    // The file is read at this write's turn, so that a sync write and a save never lose each other's entries.
    const AsyncMutex::Guard guard = co_await m_kette.lock();
    const SafeRead disk = co_await readSafe(file, isJson);
    const QString out = co_await fuerPlatte(std::move(text), disk.content, std::move(keep));
    co_return co_await writeSafe(file, out);
}

QCoro::Task<QString> VpnStore::fuerAbgleich(QString text)
{
    Json file = parse(text);
    Json *profiles = profilesOf(file);
    if (!profiles)
        co_return text;
    Geheimfach &fach = Geheimfach::instance();
    // The device key is opened at the first sealed entry only. If none turns up, the text goes
    // back as it came, without being serialised anew.
    bool opened = false;
    for (Json &entry : *profiles) {
        if (!entry.is_object() || !isSealed(entry))
            continue;
        if (!opened)
            co_await fach.oeffnen();
        opened = true;
        const QString password = co_await fach.aufschliessen(jsonText(entry, "password"));
        entry["password"] = password.toStdString();
        if (password.isEmpty())
            entry["at"] = -1;
    }
    co_return opened ? encoded(file) : text;
}

QCoro::Task<QString> VpnStore::fuerPlatte(QString text, std::optional<QString> disk, QSet<QString> keep)
{
    Json file = parse(text);
    Json *profiles = profilesOf(file);
    if (!profiles)
        co_return text;
    Geheimfach &fach = Geheimfach::instance();
    co_await fach.oeffnen();

    // Sealed passwords on disk that this device cannot open: they must not be lost.
    QHash<QString, Json> unopened;
    Json stored = disk ? parse(*disk) : Json();
    if (const Json *storedProfiles = profilesOf(stored)) {
        for (const Json &entry : *storedProfiles) {
            if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() || !isSealed(entry))
                continue;
            if ((co_await fach.aufschliessen(jsonText(entry, "password"))).isEmpty())
                unopened.insert(jsonText(entry, "id"), entry);
        }
    }

    for (Json &entry : *profiles) {
        if (!entry.is_object())
            continue;
        const QString password = jsonText(entry, "password");
        const bool empty = password.isEmpty();
        const auto id = entry.find("id");
        const auto onDisk =
            id != entry.end() && id->is_string() ? unopened.constFind(jsonText(entry, "id")) : unopened.cend();
        if (onDisk != unopened.cend()) {
            const qint64 a = VpnProfile::atOf(entry);
            const qint64 b = VpnProfile::atOf(*onDisk);
            // A local edit without a new password: the entry is newer, so its other fields win and
            // only the sealed password comes from disk. With disk at 100 and the entry at 200, the
            // result has stamp 200 and the old seal. It skips the sealing below, as the value is
            // sealed already.
            if (b < a && empty && !VpnProfile::delOf(entry) && keep.contains(onDisk.key())) {
                entry["password"] = (*onDisk)["password"];
                continue;
            }
            // The disk copy wins as a whole when it is newer or equally old. An entry at -1
            // against 100 on disk is replaced. At 100 against 100 a live entry with a password
            // stays, because it brings in clear what this device could not open, and is sealed
            // below with its own key; an empty one or a tombstone gives way.
            if (b >= a && !(a == b && !empty && !VpnProfile::delOf(entry))) {
                entry = *onDisk;
                continue;
            }
        }
        if (empty)
            continue;
        const QString sealed = co_await fach.verschliessen(password);
        // Without a device key no password reaches the file in the clear, also none that only begins like a sealed
        // one; a value sealed on another device stays as it is.
        entry["password"] =
            sealed != password || Geheimfach::hatSiegelForm(password) ? sealed.toStdString() : std::string();
    }
    co_return encoded(file);
}

} // namespace tolvek
