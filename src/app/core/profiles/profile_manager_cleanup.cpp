/*
 * Thins out the loaded store: live profiles with equal names are merged into the one with the
 * lowest id, and automatic placeholders without history are removed. Both jobs move profiles from
 * `m_profiles` to `m_tombstones`, shift `m_activeId` when the active profile goes, and write the
 * store once at the end if something changed. A merge moves the data file first and touches the
 * profile objects only when that worked. A separate pass hashes PINs still held as plain text and
 * reports whether it changed any.
 */
#include "core/profiles/profile_manager.h"

#include "core/config/category_order_store.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/pin_hash.h"
#include "core/sync/sync_merge.h"
#include "core/utils/clock.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <algorithm>

// The store's clean-up at load time: profiles of the same name joined, untouched placeholders dropped, PINs of
// older files hashed.

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// Only the outer blanks go: " Anna " and "anna" give one key, "An na" another. All blank names
// share the empty key.
QString vergleichsName(const QString &name)
{
    return name.trimmed().toLower();
}

// Positions of the live profiles that share a name, each group in ascending id order, groups in the order in
// which their names first occur.
template <typename Name, typename Id, typename Zaehlt>
QList<QList<qsizetype>> gruppen(qsizetype anzahl, Name name, Id id, Zaehlt zaehlt)
{
    // A QHash has no defined iteration order, so this list keeps the order in which the names
    // first occur.
    QList<QString> namen;
    QHash<QString, QList<qsizetype>> nachName;
    for (qsizetype i = 0; i < anzahl; ++i) {
        if (!zaehlt(i))
            continue;
        const QString key = vergleichsName(name(i));
        if (!nachName.contains(key))
            namen.append(key);
        nachName[key].append(i);
    }
    QList<QList<qsizetype>> out;
    for (const QString &key : namen) {
        QList<qsizetype> gruppe = nachName.value(key);
        if (gruppe.size() < 2)
            continue;
        // The lowest id comes first and `dedupe` keeps the first, so the survivor does not depend
        // on the stored order: ids "b", "a" at positions 0, 1 give the group [1, 0].
        std::stable_sort(gruppe.begin(), gruppe.end(), [&id](qsizetype a, qsizetype b) { return id(a) < id(b); });
        out.append(gruppe);
    }
    return out;
}

// An entry counts whatever it says, so a progress record that marks a deletion is history too.
// Preferences and stamps do not count.
bool hatVerlauf(const Json &root)
{
    for (const char *key : {"movies", "moviesByTitle", "episodes", "series", "seriesByTitle"}) {
        const auto it = root.find(key);
        if (it != root.end() && it->is_object() && !it->empty())
            return true;
    }
    for (const char *key : {"favorites", "gemerkt"}) {
        const auto it = root.find(key);
        if (it == root.end() || !it->is_object())
            continue;
        // These keys hold one array per section: {"live": []} is no history, {"live": [7]} is.
        for (const Json &list : *it)
            if (list.is_array() && !list.empty())
                return true;
    }
    return false;
}

} // namespace

QList<QList<Profile>> ProfileManager::dedupeGroups(const QList<Profile> &profiles)
{
    QList<QList<Profile>> out;
    // Deleted profiles are skipped, so a tombstone with the name of a live profile forms no group.
    const auto positionen = gruppen(
        profiles.size(), [&](qsizetype i) { return profiles[i].name; }, [&](qsizetype i) { return profiles[i].id; },
        [&](qsizetype i) { return !profiles[i].deleted; });
    for (const QList<qsizetype> &gruppe : positionen) {
        QList<Profile> mitglieder;
        for (const qsizetype i : gruppe)
            mitglieder.append(profiles[i]);
        out.append(mitglieder);
    }
    return out;
}

QCoro::Task<> ProfileManager::dedupe()
{
    if (m_profiles.size() < 2)
        co_return;
    const qint64 now = m_clock.nowMs();
    // The positions index this copy, which stays fixed while the loop suspends; the profile
    // objects themselves are shared with `m_profiles`.
    const QList<std::shared_ptr<Profile>> live = m_profiles;
    const auto positionen = gruppen(
        live.size(), [&](qsizetype i) { return live[i]->name; }, [&](qsizetype i) { return live[i]->id; },
        [](qsizetype) { return true; });
    bool zusammengelegt = false;
    for (const QList<qsizetype> &gruppe : positionen) {
        const std::shared_ptr<Profile> bleibt = live[gruppe.first()];
        for (qsizetype k = 1; k < gruppe.size(); ++k) {
            const std::shared_ptr<Profile> geht = live[gruppe[k]];
            if (geht->id == bleibt->id)
                continue;
            // Its data reaches the survivor first; otherwise it stays a profile of its own until a later start.
            const bool uebernommen = co_await absorbData(geht->id, bleibt->id);
            if (!uebernommen) {
                CrashLog::note(QStringLiteral("PROFILE %1 nicht mit %2 zusammengelegt: Daten nicht uebernommen")
                                   .arg(geht->id, bleibt->id));
                continue;
            }
            // The later edit supplies the editable fields, the id stays the survivor's. With a
            // survivor stamped 100, a member stamped 250 replaces them and raises the stamp to
            // 250; a third member stamped 180 then changes nothing.
            if (geht->updatedAtMs > bleibt->updatedAtMs) {
                bleibt->name = geht->name;
                bleibt->isKids = geht->isKids;
                bleibt->pin = geht->pin;
                bleibt->avatarIndex = geht->avatarIndex;
                bleibt->maxFsk = geht->maxFsk;
                bleibt->allowed = geht->allowed;
                bleibt->updatedAtMs = geht->updatedAtMs;
                bleibt->isAuto = geht->isAuto;
            }
            if (m_activeId == geht->id)
                m_activeId = bleibt->id;
            // Stamped only after the comparison above, which needs the member's own edit time.
            geht->deleted = true;
            geht->updatedAtMs = now;
            m_tombstones.append(geht);
            zusammengelegt = true;
        }
    }
    if (!zusammengelegt)
        co_return;
    // Merged members were only flagged so far; they leave the live list before the store is
    // written.
    m_profiles.removeIf([](const std::shared_ptr<Profile> &p) { return p->deleted; });
    (void)co_await persistProfiles();
}

QCoro::Task<bool> ProfileManager::absorbData(QString member, QString survivor)
{
    // Its own member would merge its file into itself and then delete it.
    if (member == survivor)
        co_return false;
    // A read has three outcomes: `fresh` means there is no data to take over, `content` holds the
    // text, and neither means the file could not be read.
    const SafeRead geht = co_await m_files.readData(member);
    if (geht.fresh)
        co_return true;
    // The member's data are unknown, so it must not be given up.
    if (!geht.content)
        co_return false;
    const SafeRead bleibt = co_await m_files.readData(survivor);
    QString text;
    if (bleibt.content) {
        text = SyncMerge::mergeProfileData(*bleibt.content, *geht.content);
    } else if (bleibt.fresh) {
        // The survivor has no data yet and takes the member's text unchanged.
        text = *geht.content;
    } else {
        // Writing now would replace survivor data that could not be read.
        co_return false;
    }
    // The member's files go only once the survivor's file holds the merged data. A failed removal
    // is ignored, since nothing is lost by it.
    const bool geschrieben = co_await m_files.writeData(survivor, text);
    if (!geschrieben)
        co_return false;
    (void)co_await m_files.removeData(member);
    (void)co_await m_files.removeCategoryOrder(member);
    co_return true;
}

QCoro::Task<> ProfileManager::dropUntouchedPlaceholder()
{
    // Unwritten changes of an active placeholder count as history too.
    co_await writePendingData();
    const bool entfernt = co_await dropPlaceholders();
    // The active id may have moved to another profile, so its data and category order are loaded
    // afresh.
    if (entfernt) {
        co_await loadData();
        co_await CategoryOrderStore::instance().initFor(m_activeId);
    }
}

QCoro::Task<bool> ProfileManager::dropPlaceholders()
{
    if (m_profiles.size() < 2 || m_profilesUnlesbar)
        co_return false;
    // Collected first because the loop below removes entries from `m_profiles`.
    QList<std::shared_ptr<Profile>> platzhalter;
    for (const std::shared_ptr<Profile> &p : m_profiles)
        if (p->isAuto)
            platzhalter.append(p);
    bool entfernt = false;
    for (const std::shared_ptr<Profile> &p : platzhalter) {
        // Checked again in each round: of two placeholders without history and no other profile,
        // the first goes and the second stays.
        if (m_profiles.size() < 2)
            break;
        const bool verlauf = co_await hasHistory(p->id);
        if (verlauf)
            continue;
        m_profiles.removeOne(p);
        if (m_activeId == p->id)
            m_activeId = m_profiles.first()->id;
        (void)co_await m_files.removeData(p->id);
        // The id "default" leaves without a tombstone, so its removal is not recorded for other
        // devices.
        if (p->id != QLatin1String("default")) {
            p->deleted = true;
            p->updatedAtMs = m_clock.nowMs();
            m_tombstones.append(p);
        }
        entfernt = true;
    }
    if (entfernt)
        (void)co_await persistProfiles();
    co_return entfernt;
}

// Answers true in doubt: a file that cannot be read or parsed keeps its profile from being
// dropped.
QCoro::Task<bool> ProfileManager::hasHistory(QString id)
{
    const SafeRead read = co_await m_files.readData(id);
    if (read.fresh)
        co_return false;
    if (!read.content)
        co_return true;
    // With exceptions switched off, malformed text comes back as a discarded value.
    const Json root = Json::parse(read.content->toStdString(), nullptr, false);
    if (root.is_discarded())
        co_return true;
    co_return root.is_object() && hatVerlauf(root);
}

bool ProfileManager::convertPlainPins()
{
    bool umgestellt = false;
    // The lists are copied, but their pointers lead to the stored profiles, so the change is
    // lasting. PINs already hashed are skipped, which makes a repeated run harmless.
    for (const auto &list : {m_profiles, m_tombstones})
        for (const std::shared_ptr<Profile> &p : list)
            if (p->hatPin() && !PinHash::istHash(p->pin))
                umgestellt |= p->setzePin(p->pin);
    return umgestellt;
}

} // namespace tolvek
