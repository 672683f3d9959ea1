/*
 * Holds the profiles in memory as shared objects, live ones and tombstones in two lists, and keeps
 * them in step with the store file. A load runs under a lock: it reads the store, makes a
 * placeholder if no profile is left, settles the active id and then loads that profile's data and
 * category order. Changes are made on the shared objects and the whole store is written; the field
 * texts remembered after a read or a successful write show the next save what has changed. Store
 * writes also trigger a sync push, put off while a load runs.
 */
#include "core/profiles/profile_manager.h"

#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/config/locale_controller.h"
#include "core/profiles/profile_data.h"
#include "core/profiles/profile_id.h"
#include "core/sync/sync_merge.h"
#include "core/sync/sync_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/change_stamp.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"

#include <QFileInfo>
#include <QObject>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// 90 * 24 * 3,600,000 ms; the product is beyond 32 bits, so it needs a 64-bit type.
constexpr qint64 kTombstoneLebensdauerMs = 7'776'000'000; // 90 days

// A write nobody waits for; its failure is logged where the write is made.
QCoro::Task<> backupSchreiben(QCoro::Task<bool> schreiben)
{
    (void)co_await std::move(schreiben);
}

const QString kDefaultId = QStringLiteral("default");

// The empty profile that `active` answers while there is no live profile (before the first load).
const Profile &leer()
{
    // Static, because `activeRef` hands out a reference that must outlive the call.
    static const Profile empty;
    return empty;
}

struct StoreContent
{
    QList<Profile> profiles;
    // Unset when the file names no active id; `readStore` then keeps the current one.
    std::optional<QString> active;
};

// The store file's profiles and active id; nothing when the file is not a store or a value has the wrong type.
std::optional<StoreContent> parseStore(const QString &text)
{
    try {
        // With exceptions switched off, broken JSON comes back as a discarded value; the catch
        // below is for what reading the values may throw.
        const Json root = Json::parse(text.toStdString(), nullptr, false);
        if (root.is_discarded() || !root.is_object())
            return std::nullopt;
        const auto list = root.find("profiles");
        if (list == root.end() || !list->is_array())
            return std::nullopt;
        StoreContent content;
        // Id to index in `content.profiles`. An index stays right while the list grows, where a
        // pointer could dangle after an append.
        QHash<QString, qsizetype> first;
        for (const Json &entry : *list) {
            bool wrongType = false;
            // Two kinds of bad entry: a wrong type refuses the whole store, while an entry without
            // a profile or with an unusable id is just skipped.
            std::optional<Profile> profile = Profile::fromJson(entry, wrongType);
            if (wrongType)
                return std::nullopt;
            // An id becomes part of file names; ids that could leave the folder are not taken.
            if (!profile || !isSafeProfileId(profile->id))
                continue;
            // An id held twice is one profile, or the same-name join would take it as its own member.
            if (const auto known = first.constFind(profile->id); known != first.constEnd()) {
                // The winner takes the place of the first entry, so the order of the list and the
                // indexes in `first` stay as they are.
                Profile &kept = content.profiles[*known];
                if (SyncMerge::laterEntryWins(kept.updatedAtMs, kept.deleted, profile->updatedAtMs, profile->deleted))
                    kept = std::move(*profile);
                continue;
            }
            first.insert(profile->id, content.profiles.size());
            content.profiles.append(std::move(*profile));
        }
        // An active value that is not a string is ignored and does not refuse the store.
        if (const auto active = root.find("active"); active != root.end() && active->is_string())
            content.active = QString::fromStdString(active->get<std::string>());
        return content;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Turns each field into its JSON text, so that fields of different types can be compared byte by
// byte.
OrderedMap<QString, QByteArray> encodedFields(const Profile &profile)
{
    OrderedMap<QString, QByteArray> fields;
    const Json felder = profile.vergleichsFelder();
    for (const auto &[key, value] : felder.items())
        fields.insert(QString::fromStdString(key), QByteArray::fromStdString(value.dump()));
    return fields;
}

} // namespace

ProfileManager::ProfileManager() : ProfileManager(Clock::system(), Scheduler::system()) {}

ProfileManager::ProfileManager(Clock &clock, Scheduler &scheduler)
    : m_clock(clock), m_scheduler(scheduler), m_daten(std::make_unique<ProfileData>()),
      m_timerContext(std::make_unique<QObject>())
{}

ProfileManager::~ProfileManager() = default;

// --- reading and writing the store ---

QCoro::Task<> ProfileManager::init()
{
    // The guard lives until the coroutine ends, so `init` and `reload` never run their loads at
    // the same time.
    const AsyncMutex::Guard guard = co_await m_loading.lock();
    co_await load();
}

QCoro::Task<> ProfileManager::reload()
{
    const AsyncMutex::Guard guard = co_await m_loading.lock();
    // Data changed in the last moments lives only in memory until the write timer runs; the load replaces it.
    co_await writePendingData();
    // Only a starting value: an active id in the store replaces it, and `load` falls back to the
    // first live profile when the id is not live.
    m_activeId = kDefaultId;
    co_await load();
}

// Must run with `m_loading` held, as `init` and `reload` do. The order matters: the list has to be
// complete and non-empty before the active id is settled, and the active id has to be settled
// before its data and category order are loaded.
QCoro::Task<> ProfileManager::load()
{
    m_files = ProfileFiles(AppPaths::supportDir());
    // While this is set, `pushOrDefer` only notes a wanted push, so several store writes during a
    // load end in one push after it.
    m_initLaeuft = true;
    m_profilesUnlesbar = false;

    const SafeRead read = co_await m_files.readStore([](const QString &text) { return parseStore(text).has_value(); });
    const bool gelesen = read.content && readStore(*read.content);
    if (!gelesen) {
        m_profiles.clear();
        m_tombstones.clear();
        m_stand.clear();
        // A store file that exists but could not be read must not be overwritten by the
        // placeholder below: with this flag `persistProfiles` writes nothing. When there is no
        // file, the flag stays false and the placeholder is written.
        m_profilesUnlesbar = QFileInfo::exists(m_files.storeFile());
    }

    co_await dedupe();

    if (m_profiles.isEmpty()) {
        auto placeholder = std::make_shared<Profile>();
        placeholder->id = newId(QStringLiteral("p"));
        placeholder->name = QStringLiteral("Standard");
        placeholder->isAuto = true;
        m_profiles.append(placeholder);
        m_activeId = placeholder->id;
        (void)co_await persistProfiles();
    } else if (gelesen) {
        // Queued ahead of every later read and write of the files, so nothing reads an older backup; the start
        // does not wait for the disk.
        startDetached(backupSchreiben(m_files.writeBackup(storeText())));
    }

    if (convertPlainPins())
        (void)co_await persistProfiles();

    // `first` is allowed here because the placeholder above fills an empty list.
    if (!isLive(m_activeId))
        m_activeId = m_profiles.first()->id;

    // At a clock of 10,000,000,000 the limit is 2,224,000,000: a tombstone stamped 2,000,000,000
    // goes, one stamped 3,000,000,000 stays. A tombstone with stamp 0 has no known age and is
    // kept.
    const qint64 grenze = m_clock.nowMs() - kTombstoneLebensdauerMs;
    m_tombstones.removeIf(
        [grenze](const std::shared_ptr<Profile> &t) { return t->updatedAtMs > 0 && t->updatedAtMs < grenze; });

    (void)co_await dropPlaceholders();
    co_await loadData();
    co_await CategoryOrderStore::instance().initFor(m_activeId);

    // Cleared before the push is looked at, so that store writes from here on push directly again.
    m_initLaeuft = false;
    geladen.set(true);
    if (m_pushOffen) {
        m_pushOffen = false;
        SyncService::instance().pushNow();
    }
}

// Takes the store text over; the objects of profiles that are read again are updated in place, so that screens
// holding them stay current. Nothing changes when the text is not a readable store.
bool ProfileManager::readStore(const QString &text)
{
    std::optional<StoreContent> content = parseStore(text);
    if (!content)
        return false;
    // Tombstones are included, so a profile that changes between live and deleted keeps its
    // object.
    QHash<QString, std::shared_ptr<Profile>> known;
    for (const auto &list : {m_profiles, m_tombstones})
        for (const std::shared_ptr<Profile> &p : list)
            known.insert(p->id, p);
    QList<std::shared_ptr<Profile>> live, dead;
    for (Profile &read : content->profiles) {
        // Each object is taken out once it is matched. Those left over are not in the text and
        // drop out of both lists, though holders of the pointer keep them alive.
        std::shared_ptr<Profile> object = known.take(read.id);
        if (object)
            *object = std::move(read);
        else
            object = std::make_shared<Profile>(std::move(read));
        (object->deleted ? dead : live).append(object);
    }
    m_profiles = live;
    m_tombstones = dead;
    if (content->active)
        m_activeId = *content->active;
    // The text just read becomes the base against which `geaenderteFelder` compares.
    rememberStand();
    return true;
}

// Live profiles and tombstones go into one array, live ones first; `readStore` parts them again by
// their `deleted` flag.
QString ProfileManager::storeText() const
{
    Json list = Json::array();
    for (const auto &group : {m_profiles, m_tombstones})
        for (const std::shared_ptr<Profile> &p : group)
            list.push_back(p->toJson());
    Json root = Json::object();
    root["profiles"] = std::move(list);
    root["active"] = m_activeId.toStdString();
    return QString::fromStdString(root.dump());
}

QCoro::Task<bool> ProfileManager::persistProfiles()
{
    // Reports success though nothing is written or pushed: the unreadable file is left as it is,
    // and changes live in memory only.
    if (m_profilesUnlesbar)
        co_return true;
    const bool written = co_await m_files.writeStore(storeText());
    if (!written)
        co_return false;
    // Only after a successful write; after a failed one the old base stays, and the next save
    // still sees the fields as changed.
    rememberStand();
    pushOrDefer();
    co_return true;
}

void ProfileManager::pushOrDefer()
{
    if (m_initLaeuft)
        m_pushOffen = true;
    else
        SyncService::instance().pushNow();
}

void ProfileManager::rememberStand()
{
    m_stand.clear();
    for (const std::shared_ptr<Profile> &p : m_profiles)
        m_stand.insert(p->id, encodedFields(*p));
}

// The keys whose JSON text differs from the remembered one; a profile not yet remembered gives all
// its keys. A missing key and a null count as equal. With {a: 1} remembered, {a: 1, b: null} gives
// no key, while {b: 2} gives b and then a.
QStringList ProfileManager::geaenderteFelder(const Profile &profile) const
{
    const OrderedMap<QString, QByteArray> jetzt = encodedFields(profile);
    QStringList keys;
    const auto stand = m_stand.constFind(profile.id);
    if (stand == m_stand.constEnd()) {
        for (const auto &[key, value] : jetzt)
            keys.append(key);
        return keys;
    }
    static const QByteArray kNull("null");
    for (const auto &[key, value] : jetzt) {
        const QByteArray *vorher = stand->find(key);
        if (value != (vorher ? *vorher : kNull))
            keys.append(key);
    }
    for (const auto &[key, value] : *stand)
        if (!jetzt.contains(key) && value != kNull)
            keys.append(key);
    return keys;
}

// --- profiles ---

const Profile &ProfileManager::activeRef() const
{
    // The active id can name no live profile, for instance while `deleteProfile` has taken it out
    // and not yet switched; the first live profile then stands in.
    for (const std::shared_ptr<Profile> &p : m_profiles)
        if (p->id == m_activeId)
            return *p;
    return m_profiles.isEmpty() ? leer() : *m_profiles.first();
}

Profile ProfileManager::active() const
{
    return activeRef();
}

// Copies, so changing them does not reach the store; a change has to be made on the object from
// `liveProfile`.
QList<Profile> ProfileManager::profiles() const
{
    QList<Profile> out;
    out.reserve(m_profiles.size());
    for (const std::shared_ptr<Profile> &p : m_profiles)
        out.append(*p);
    return out;
}

std::shared_ptr<Profile> ProfileManager::liveProfile(const QString &id) const
{
    for (const std::shared_ptr<Profile> &p : m_profiles)
        if (p->id == id)
            return p;
    return nullptr;
}

bool ProfileManager::isLive(const QString &id) const
{
    return liveProfile(id) != nullptr;
}

QList<Profile> ProfileManager::tombstones() const
{
    QList<Profile> out;
    for (const std::shared_ptr<Profile> &p : m_tombstones)
        out.append(*p);
    return out;
}

QSet<QString> ProfileManager::deletedIds() const
{
    QSet<QString> ids;
    for (const std::shared_ptr<Profile> &p : m_tombstones)
        ids.insert(p->id);
    return ids;
}

// Base-36 milliseconds; two profiles made within one millisecond would share an id, so a taken one moves on.
QString ProfileManager::newId(const QString &prefix) const
{
    // 36 ms with the prefix "p" gives "p10", and if that is taken, 37 gives "p11". Tombstones
    // count as taken too. The id is not reserved, so the caller must append the profile before its
    // next `co_await`.
    for (qint64 ms = m_clock.nowMs();; ++ms) {
        const QString id = prefix + QString::number(ms, 36);
        const auto taken = [&id](const std::shared_ptr<Profile> &p) { return p->id == id; };
        if (std::none_of(m_profiles.begin(), m_profiles.end(), taken) &&
            std::none_of(m_tombstones.begin(), m_tombstones.end(), taken))
            return id;
    }
}

QCoro::Task<> ProfileManager::switchTo(QString id)
{
    if (id == m_activeId || !isLive(id))
        co_return;
    // Has to come before the id changes: the pending data belongs to the profile being left, and
    // `loadData` below replaces it.
    co_await writePendingData();
    m_activeId = id;
    (void)co_await persistProfiles();
    co_await loadData();
    co_await CategoryOrderStore::instance().initFor(id);
    // Reads the active profile, so it must follow the change of the id. The revisions rise last,
    // when data, category order and language are already those of the new profile.
    applyProfileLook();
    AppSettings &settings = AppSettings::instance();
    settings.revision.set(settings.revision.value() + 1);
    leisteRevision.set(leisteRevision.value() + 1);
}

QCoro::Task<std::shared_ptr<Profile>> ProfileManager::createProfile(QString name, bool isKids)
{
    name = name.trimmed();
    // With two live profiles an empty name becomes "Profil 3".
    if (name.isEmpty())
        name = QStringLiteral("Profil %1").arg(m_profiles.size() + 1);
    // Names are compared without case and outer spaces: " Anna " finds an existing "anna", which
    // is returned as it is, with `isKids` ignored.
    const QString vergleich = name.toLower();
    for (const std::shared_ptr<Profile> &p : m_profiles)
        if (p->name.trimmed().toLower() == vergleich)
            co_return p;
    auto profile = std::make_shared<Profile>();
    profile->id = newId({});
    profile->name = name;
    profile->isKids = isKids;
    m_profiles.append(profile);
    (void)co_await persistProfiles();
    co_return profile;
}

// The caller changes the shared object first and passes it here. The changed fields must be found
// before the write, since a successful write renews the base of the comparison. Null writes the
// store without stamping a profile.
QCoro::Task<bool> ProfileManager::saveProfiles(std::shared_ptr<Profile> changed)
{
    if (changed)
        changed->touch(geaenderteFelder(*changed), m_clock.nowMs());
    co_return co_await persistProfiles();
}

QCoro::Task<bool> ProfileManager::saveProfileLook(QString id, ProfileLook look)
{
    std::shared_ptr<Profile> profile = liveProfile(id);
    // An id that is no longer live falls back to the active profile; without a live profile
    // nothing is saved.
    if (!profile)
        profile = liveProfile(activeRef().id);
    if (!profile)
        co_return false;
    // A member of `look` without a value leaves the field alone. A value that is present but empty
    // is taken over, and an empty accent, for example, means the app's own.
    const auto take = [](auto &field, auto &value) {
        if (value)
            field = std::move(*value);
    };
    take(profile->accent, look.accent);
    take(profile->glass, look.glass);
    take(profile->language, look.language);
    take(profile->optik, look.optik);
    take(profile->startseite, look.startseite);
    take(profile->startStunden, look.startStunden);
    take(profile->startFilme, look.startFilme);
    take(profile->startSerien, look.startSerien);
    take(profile->startFilmKategorien, look.startFilmKategorien);
    take(profile->startSerienKategorien, look.startSerienKategorien);
    profile->updatedAtMs = changeStamp(m_clock.nowMs(), {profile->updatedAtMs});
    const bool ok = co_await persistProfiles();
    // Compared by object, so a look saved for another profile leaves the screen alone. This runs
    // even after a failed write, because the profile in memory has already changed.
    if (profile.get() == &activeRef()) {
        applyProfileLook();
        AppSettings &settings = AppSettings::instance();
        settings.revision.set(settings.revision.value() + 1);
    }
    co_return ok;
}

QCoro::Task<> ProfileManager::deleteProfile(QString id)
{
    // The last live profile cannot be deleted, so `first` below finds one.
    if (m_profiles.size() < 2 || !isLive(id))
        co_return;
    const qint64 now = m_clock.nowMs();
    // Asked before the list changes, since `activeRef` would answer with another profile
    // afterwards.
    const bool warAktiv = activeRef().id == id;
    // Runs backwards, so that taking an entry out does not shift those still to be visited.
    for (qsizetype i = m_profiles.size() - 1; i >= 0; --i) {
        if (m_profiles[i]->id != id)
            continue;
        std::shared_ptr<Profile> tot = m_profiles.takeAt(i);
        // The profile stays in the store as a tombstone, so the deletion itself is kept until
        // `load` drops it by age.
        tot->deleted = true;
        tot->updatedAtMs = changeStamp(now, {tot->updatedAtMs});
        tot->isAuto = false;
        m_tombstones.append(tot);
    }
    // Its data is gone with it: a pending write must not bring the file back.
    if (warAktiv)
        m_schreibTimer.reset();
    (void)co_await m_files.removeData(id);
    (void)co_await m_files.removeCategoryOrder(id);
    // `switchTo` writes the store itself, with the new active id, so only the other case needs its
    // own write.
    if (warAktiv)
        co_await switchTo(m_profiles.first()->id);
    else
        (void)co_await persistProfiles();
}

// --- look ---

void ProfileManager::applyProfileLook()
{
    // An empty language means that the profile has none of its own and follows the app's.
    const QString eigene = activeRef().language;
    LocaleController::instance().setChoice(eigene.isEmpty() ? AppSettings::instance().appLanguage : eigene);
}

QString ProfileManager::effectiveAccent() const
{
    const QString eigene = activeRef().accent;
    return eigene.isEmpty() ? AppSettings::instance().accent : eigene;
}

Optik ProfileManager::effectiveOptik() const
{
    const QString eigene = activeRef().optik;
    return optikAus(eigene.isEmpty() ? AppSettings::instance().optik : eigene);
}

QString ProfileManager::glassChoice() const
{
    return activeRef().glass;
}

bool ProfileManager::effectiveGlass() const
{
    const AppSettings &settings = AppSettings::instance();
    // Comes before the profile's choice: from level 1 on, glass is off even when the profile says
    // "an".
    if (settings.leistungsStufe >= 1)
        return false;
    const QString wahl = glassChoice();
    if (wahl == QLatin1String("an"))
        return true;
    if (wahl == QLatin1String("aus"))
        return false;
    // Any choice other than "an" and "aus", including an empty one, follows the app's setting.
    return settings.glassDesign;
}

// --- sport ---

bool ProfileManager::sportPasst(const QString &land, const QString &liga, const QString &austragung) const
{
    // A local copy that must outlive the pointers `find` returns into it. No selection at all lets
    // everything pass.
    const SportLigen ligen = sportLigen();
    if (ligen.isEmpty())
        return true;
    // A country with an empty league list stands for all its leagues. With {A: [1], B: []}, league
    // 1 of A passes, and so does every league of B.
    if (const QStringList *gewaehlt = ligen.find(land); gewaehlt && (gewaehlt->isEmpty() || gewaehlt->contains(liga)))
        return true;
    if (austragung.isEmpty() || austragung == land)
        return false;
    // The second country counts only when it is selected as a whole. With the same selection,
    // league 2 of A passes if `austragung` is B, but league 1 of C does not pass if it is A,
    // because A holds a list of single leagues.
    const QStringList *ausgetragen = ligen.find(austragung);
    return ausgetragen && ausgetragen->isEmpty();
}

} // namespace tolvek
