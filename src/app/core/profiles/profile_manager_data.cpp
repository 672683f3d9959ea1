/*
 * Keeps the active profile's data in memory and carries changes to its file. Setters change
 * `m_daten` directly, mark the changed keys and call `persistData`, which arms one timer for a
 * whole burst; the timer then runs `writeDataNow`. `loadData` replaces the data as a whole under
 * the same lock as the writes, and only the last write at process end goes without that lock.
 * Since a load discards what is in memory, pending changes have to be written before it is called.
 */
#include "core/profiles/profile_manager.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_data.h"
#include "core/sync/sync_service.h"
#include "core/utils/change_stamp.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"

#include <nlohmann/json.hpp>

#include <optional>

// The active profile's data: its members, the operations that change them and the delayed write of its file.

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kSchreibVerzugMs = 3'000;

// The section key under which both `favorites` and `favoritesAt` keep the channels.
const QString kLive = QStringLiteral("live");

// The data file's text; none, with a note, when it cannot be made.
std::optional<QString> alsText(const ProfileData &daten)
{
    // Caught here because the timer's write runs detached, where nobody waits to handle an
    // exception.
    try {
        return daten.text();
    } catch (const std::exception &e) {
        CrashLog::note(QStringLiteral("PROFIL Daten nicht geschrieben: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

} // namespace

int ProfileManager::vodSortIndex() const
{
    return m_daten->vodSortIndex;
}

int ProfileManager::seriesSortIndex() const
{
    return m_daten->seriesSortIndex;
}

bool ProfileManager::vodGridView() const
{
    return m_daten->vodGridView;
}

bool ProfileManager::seriesGridView() const
{
    return m_daten->seriesGridView;
}

int ProfileManager::lastTab() const
{
    return m_daten->lastTab;
}

QStringList ProfileManager::radioFavorites() const
{
    return m_daten->radioFavorites;
}

QList<qint64> ProfileManager::favoritesFor() const
{
    const IdSet *live = m_daten->favorites.find(kLive);
    return live ? live->ids() : QList<qint64>{};
}

bool ProfileManager::isFavorite(qint64 streamId) const
{
    const IdSet *live = m_daten->favorites.find(kLive);
    return live && live->contains(streamId);
}

void ProfileManager::toggleFavorite(qint64 streamId)
{
    IdSet &live = *m_daten->favorites.find(kLive);
    // `remove` tells whether the id was there, so one call decides between removing and adding.
    if (!live.remove(streamId))
        live.insert(streamId);
    IdStamps &stamps = *m_daten->favoritesAt.find(kLive);
    const qint64 *before = stamps.find(streamId);
    // A removal is stamped like an addition; otherwise a merge could not tell a removed id from
    // one never added. The earlier stamp, or 0, goes into the new one along with the clock.
    stamps.insert(streamId, changeStamp(m_clock.nowMs(), {before ? *before : 0}));
    m_daten->geaendert(QStringLiteral("favorites"));
    m_daten->geaendert(QStringLiteral("favoritesAt"));
    persistData();
}

void ProfileManager::senderFavoritenLeeren()
{
    IdSet &live = *m_daten->favorites.find(kLive);
    IdStamps &stamps = *m_daten->favoritesAt.find(kLive);
    const qint64 now = m_clock.nowMs();
    // The stamps are set before the list is cleared, while the ids are still known.
    for (const qint64 id : live.ids()) {
        const qint64 *before = stamps.find(id);
        stamps.insert(id, changeStamp(now, {before ? *before : 0}));
    }
    live.clear();
    m_daten->geaendert(QStringLiteral("favorites"));
    m_daten->geaendert(QStringLiteral("favoritesAt"));
    persistData();
}

bool ProfileManager::isGemerkt(const QString &section, qint64 id) const
{
    const IdSet *set = m_daten->gemerkt.find(section);
    return set && set->contains(id);
}

void ProfileManager::toggleGemerkt(const QString &section, qint64 id)
{
    IdSet *set = m_daten->gemerkt.find(section);
    if (!set)
        return;
    if (!set->remove(id))
        set->insert(id);
    // Reached only for a section that `gemerkt` has; `gemerktAt` must hold the same sections, as
    // the result is used unchecked.
    IdStamps &stamps = *m_daten->gemerktAt.find(section);
    const qint64 *before = stamps.find(id);
    stamps.insert(id, changeStamp(m_clock.nowMs(), {before ? *before : 0}));
    m_daten->geaendert(QStringLiteral("gemerkt"));
    m_daten->geaendert(QStringLiteral("gemerktAt"));
    persistData();
}

QList<qint64> ProfileManager::gemerkteFor(const QString &section) const
{
    const IdSet *set = m_daten->gemerkt.find(section);
    return set ? set->ids() : QList<qint64>{};
}

void ProfileManager::toggleRadioFavorite(const QString &uuid)
{
    QStringList &list = m_daten->radioFavorites;
    if (!list.removeOne(uuid))
        list.append(uuid);
    // The list is stamped as a whole, unlike favourites and watch list, which carry a stamp per
    // id.
    m_daten->markiere({QStringLiteral("radioFavorites")}, m_clock.nowMs());
    persistData();
}

void ProfileManager::saveLastTab(int index)
{
    // Choosing the same area again causes no write.
    if (index == m_daten->lastTab)
        return;
    m_daten->lastTab = index;
    m_daten->geaendert(QStringLiteral("lastTab"));
    persistData();
}

qint64 ProfileManager::lastLiveChannel() const
{
    return m_daten->lastLiveChannel.value_or(0);
}

QCoro::Task<> ProfileManager::saveLastLiveChannel(qint64 streamId)
{
    // An empty optional equals no id, so a first call is stored even for 0, which reads back like
    // none.
    if (m_daten->lastLiveChannel == streamId)
        co_return;
    m_daten->lastLiveChannel = streamId;
    m_daten->geaendert(QStringLiteral("lastLiveChannel"));
    persistData();
}

void ProfileManager::saveLastCategory(const QString &section, const std::optional<QString> &categoryId)
{
    // No category is stored as an empty string, which `lastCategoryFor` turns back into none.
    m_daten->lastCategory.insert(section, categoryId.value_or(QString()));
    m_daten->geaendert(QStringLiteral("lastCategory"));
    persistData();
}

std::optional<QString> ProfileManager::lastCategoryFor(const QString &section) const
{
    const QString *id = m_daten->lastCategory.find(section);
    if (!id || id->isEmpty())
        return std::nullopt;
    return *id;
}

void ProfileManager::saveUiPrefs(UiPrefs prefs)
{
    QStringList keys;
    // Only a given value reaches its field and puts its key on the list, so untouched preferences
    // keep their stamps.
    const auto take = [&keys](auto &field, const auto &value, const char *key) {
        if (!value)
            return;
        field = *value;
        keys.append(QString::fromLatin1(key));
    };
    take(m_daten->vodSortIndex, prefs.vodSort, "vodSortIndex");
    take(m_daten->seriesSortIndex, prefs.seriesSort, "seriesSortIndex");
    take(m_daten->vodGridView, prefs.vodGrid, "vodGridView");
    take(m_daten->seriesGridView, prefs.seriesGrid, "seriesGridView");
    // One stamp serves the whole call. It is built from the clock and the previous `prefsAt`, then
    // carried past the earlier stamp of each changed key.
    qint64 now = changeStamp(m_clock.nowMs(), {m_daten->prefsAt});
    for (const QString &key : keys)
        if (const qint64 *before = m_daten->settingsAt.find(key))
            now = changeStamp(now, {*before});
    m_daten->prefsAt = now;
    m_daten->geaendert(QStringLiteral("prefsAt"));
    m_daten->markiere(keys, now);
    persistData();
}

SportLigen ProfileManager::sportLigen() const
{
    return m_daten->sportLigen;
}

QStringList ProfileManager::sportVereine() const
{
    return m_daten->sportVereine;
}

QCoro::Task<> ProfileManager::sportLigenNachziehen(SportLigen ligen)
{
    m_daten->sportLigen = std::move(ligen);
    const QString key = QStringLiteral("sportLigen");
    // One more than before, not the time: a league move must not win over a choice made on another device.
    const qint64 *vorher = m_daten->settingsAt.find(key);
    // A choice never stamped goes from 0 to 1, a stamp of 41 becomes 42.
    m_daten->settingsAt.insert(key, (vorher ? *vorher : 0) + 1);
    m_daten->geaendert(key);
    persistData();
    co_return;
}

bool ProfileManager::favoritenInsGemerkte(Json &data)
{
    // The namespace is needed: the bare name would find this member again and recurse without end.
    return tolvek::favoritenInsGemerkte(data);
}

// --- writing and loading ---

void ProfileManager::persistData()
{
    // A running timer is not restarted: changes at 0, 1 and 2.9 s share the write at 3 s, and one
    // at 3.5 s arms the next timer.
    if (!m_schreibTimer)
        armWriteTimer();
}

void ProfileManager::armWriteTimer()
{
    // The number stands in for cancelling. If timer 5 is flushed early and a new change arms timer
    // 6, timer 5 still fires, sees 6 and does nothing.
    const quint64 timer = ++m_timerZaehler;
    m_schreibTimer = timer;
    m_scheduler.nachMs(kSchreibVerzugMs, m_timerContext.get(), [this, timer] {
        if (m_schreibTimer != timer)
            return;
        // Cleared before the write starts, so a change made during the write arms a timer of its
        // own.
        m_schreibTimer.reset();
        // Half-loaded data, or data of a profile the store is about to replace, waits.
        if (m_datenLaden || m_initLaeuft) {
            armWriteTimer();
            return;
        }
        // The store is passed as a parameter because a capture would vanish with the temporary
        // lambda while the coroutine is still suspended.
        startDetached([](ProfileManager *store) -> QCoro::Task<> { (void)co_await store->writeDataNow(); }(this));
    });
}

QCoro::Task<bool> ProfileManager::writeDataNow()
{
    const AsyncMutex::Guard guard = co_await m_datenSperre.lock();
    // Made after the lock is held, so the text includes changes made during the wait and belongs
    // to the profile in `m_datenProfil`.
    std::optional<QString> text = alsText(*m_daten);
    if (!text)
        co_return false;
    const bool geschrieben = co_await m_files.writeData(m_datenProfil, std::move(*text));
    if (!geschrieben)
        co_return false;
    SyncService::instance().scheduleUpload();
    co_return true;
}

QCoro::Task<> ProfileManager::writePendingData()
{
    // The armed timer is what marks data as pending.
    if (!m_schreibTimer)
        co_return;
    m_schreibTimer.reset();
    (void)co_await writeDataNow();
}

void ProfileManager::datenVorDemEndeSchreiben()
{
    // During a load `m_daten` may be empty or half filled, and writing it would replace the good
    // file.
    if (!m_schreibTimer || m_datenLaden || m_initLaeuft)
        return;
    m_schreibTimer.reset();
    std::optional<QString> text = alsText(*m_daten);
    if (!text)
        return;
    // Queued as the call is made; the lock of the other writes is left alone, its holder never resumes.
    QCoro::Task<bool> schreiben = m_files.writeData(m_datenProfil, std::move(*text));
    // The task moves into the coroutine's parameter, which keeps it alive until the write ends.
    startDetached([](QCoro::Task<bool> t) -> QCoro::Task<> { (void)co_await std::move(t); }(std::move(schreiben)));
}

QCoro::Task<> ProfileManager::jetztSichern()
{
    // The file is written first so that the upload finds the latest changes; the upload is
    // requested even when nothing was pending.
    co_await writePendingData();
    SyncService::instance().pushNow();
}

QCoro::Task<> ProfileManager::loadData()
{
    const AsyncMutex::Guard guard = co_await m_datenSperre.lock();
    // Makes a timer that fires during the read wait, and keeps the write at process end from
    // storing the emptied data.
    m_datenLaden = true;
    // Writes go by this id, not by `m_activeId`, so data still reach their own file when the
    // active id has already moved on.
    m_datenProfil = m_activeId;
    *m_daten = ProfileData();
    const SafeRead read = co_await m_files.readData(m_datenProfil);
    bool migriert = false;
    // A profile without a file starts with these list preferences from the application settings;
    // nothing is written until a change comes.
    if (read.fresh) {
        const AppSettings &settings = AppSettings::instance();
        m_daten->vodSortIndex = settings.vodSortIndex;
        m_daten->vodGridView = settings.vodGridView;
        m_daten->seriesGridView = settings.seriesGridView;
    } else if (read.content) {
        try {
            // Malformed text gives a discarded value, which is no object, so the defaults set
            // above remain.
            Json root = Json::parse(read.content->toStdString(), nullptr, false);
            if (root.is_object()) {
                // Works on the raw JSON and so has to run before `ProfileData::lesen` reads it.
                migriert = favoritenInsGemerkte(root);
                *m_daten = ProfileData::lesen(root);
            }
        } catch (const std::exception &e) {
            CrashLog::note(QStringLiteral("PROFIL Daten nicht gelesen: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    // The moved favourites are written back.
    if (migriert)
        persistData();
    m_datenLaden = false;
}

} // namespace tolvek
