/*
 * Merges two devices' sets of named JSON texts, letting stamps decide which side's value survives.
 * mergeAll() joins the sets and hands each name that both hold to the merge for its kind. Those
 * merges parse both texts, start from one side's content and replace profiles, fields, records or
 * list ids where the other side's stamp wins. Only after that are the data files of deleted
 * profiles dropped, because the deletions are read from the merged profile list. Nothing is stored
 * between calls.
 */
#include "core/sync/sync_merge.h"

#include "core/profiles/profile_data.h"
#include "core/utils/json_nesting.h"
#include "core/utils/json_values.h"
#include "core/utils/linked_hash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace tolvek::SyncMerge {

namespace {

using Json = nlohmann::ordered_json;

// Deeper than any file of the sync: deeper texts are refused before they are parsed.
constexpr int kMaxNesting = 64;

const QString kProfilesFile = QStringLiteral("profiles.json");
const QString kVpnFile = QStringLiteral("vpn.json");
const QString kMergeCategoryPrefix = QStringLiteral("category_order_");

// The settings of a data file that travel with their "settingsAt" stamp. The ticker mode is stamped like them and
// goes with them, or a mode chosen on one device would be lost whenever the other had watched something later.
const char *const kSettingsKeys[] = {
    "vodSortIndex", "seriesSortIndex", "vodGridView",    "seriesGridView", "sportSportarten",  "sportLigen",
    "sportVereine", "sportTickerTore", "bereichsleiste", "radioFavorites", "sportTickerModus",
};
// The list preferences that "prefsAt" stamps when they have no stamp of their own.
const char *const kPrefsKeys[] = {"vodSortIndex", "seriesSortIndex", "vodGridView", "seriesGridView"};
const char *const kProgressKeys[] = {"movies", "moviesByTitle", "episodes", "series", "seriesByTitle"};
// The fields of a profile object that are not stamped fields.
const char *const kProfileFrame[] = {"id", "at", "fAt", "auto", "del"};

std::optional<Json> decode(const QString &text)
{
    const std::string utf8 = text.toStdString();
    if (!jsonNestingWithin(utf8, kMaxNesting))
        return std::nullopt;
    try {
        // With exceptions switched off, a syntax error comes back as a discarded value; the catch
        // is for whatever else may be thrown on the way.
        Json value = Json::parse(utf8, nullptr, false);
        if (value.is_discarded())
            return std::nullopt;
        return value;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<Json> decodeObject(const QString &text)
{
    std::optional<Json> value = decode(text);
    if (value && !value->is_object())
        return std::nullopt;
    return value;
}

QString encode(const Json &value)
{
    // Writes compact text and puts the replacement character in place of invalid UTF-8, where the
    // default handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A stamp: any number as an integer, anything else 0.
qint64 stampOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return 0;
    const auto it = object.find(key);
    return it == object.end() ? 0 : jsonTruncated(*it).value_or(0);
}

// Gives null both for a missing key and for a value that is no object, so lookups can be chained
// without type checks. The pointer leads into `object` and must not be used after that object is
// changed or gone.
const Json *member(const Json &object, const std::string &key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> textId(const Json &entry)
{
    const Json *id = member(entry, "id");
    if (!id || !id->is_string())
        return std::nullopt;
    return id->get<std::string>();
}

std::optional<qint64> idFromText(const std::string &text)
{
    qint64 value = 0;
    const char *end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a number within 64 bits: "12a", "+12" and " 12" are refused, "-5" is
    // accepted.
    if (text.empty() || error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

// The entries of a "profiles" list that have a text id, in their order.
Json profilesWithId(const Json &document)
{
    Json out = Json::array();
    if (const Json *list = member(document, "profiles"); list && list->is_array())
        for (const Json &entry : *list)
            if (textId(entry))
                out.push_back(entry);
    return out;
}

// Text id to position, for a list whose ids are unique.
std::unordered_map<std::string, size_t> positions(const Json &list)
{
    std::unordered_map<std::string, size_t> out;
    // textId() is dereferenced unchecked, so the list must have come through profilesWithId() or
    // uniqueProfiles() first.
    for (size_t i = 0; i < list.size(); ++i)
        out.emplace(*textId(list[i]), i);
    return out;
}

// The index in `list` of the first entry with this id.
std::optional<size_t> indexOf(const Json &list, const std::string &id)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (textId(list[i]) == id)
            return i;
    return std::nullopt;
}

bool isFrame(const std::string &key)
{
    return std::any_of(std::begin(kProfileFrame), std::end(kProfileFrame), [&key](const char *k) { return key == k; });
}

// Field name to stamp: its "fAt" entry when that is a number, else the profile's "at".
OrderedMap<std::string, qint64> fieldStamps(const Json &profile, qint64 at)
{
    // With "at" 50 and "fAt" {"name": 70}, "name" gets 70 and every other field 50. A field that
    // the profile neither holds nor stamps is left out, which mergeProfilFelder() then counts as
    // 0.
    const Json *fAt = member(profile, "fAt");
    const auto stamp = [&](const std::string &key) {
        const Json *own = fAt ? member(*fAt, key) : nullptr;
        const std::optional<qint64> n = own ? jsonTruncated(*own) : std::nullopt;
        return n.value_or(at);
    };
    OrderedMap<std::string, qint64> out;
    for (const auto &[key, value] : profile.items())
        if (!isFrame(key))
            out.insert(key, stamp(key));
    // Names that stand in "fAt" but have no value in the profile are fields that are gone; their
    // stamps must take part, or the merge would bring the old value back from the other side.
    if (fAt && fAt->is_object())
        for (const auto &[key, value] : fAt->items())
            if (!out.contains(key))
                out.insert(key, stamp(key));
    return out;
}

// --- profile data ---

qint64 maxAt(const Json &data)
{
    qint64 out = 0;
    for (const char *key : kProgressKeys)
        if (const Json *records = member(data, key); records && records->is_object())
            for (const auto &[entry, record] : records->items())
                if (const Json *at = member(record, "at"))
                    out = std::max(out, jsonInteger(*at).value_or(0));
    return out;
}

OrderedMap<std::string, qint64> settingsStamps(const Json &data)
{
    OrderedMap<std::string, qint64> out;
    if (const Json *stamps = member(data, "settingsAt"); stamps && stamps->is_object())
        for (const auto &[key, value] : stamps->items())
            if (const std::optional<qint64> n = jsonTruncated(value))
                out.insert(key, *n);
    // With "prefsAt" 5 and "settingsAt" {"vodGridView": 9}, "vodGridView" keeps 9 and the other
    // three list preferences get 5. A "prefsAt" of 0 or less stamps nothing.
    if (const qint64 prefsAt = stampOf(data, "prefsAt"); prefsAt > 0)
        for (const char *key : kPrefsKeys)
            if (!out.contains(key))
                out.insert(key, prefsAt);
    return out;
}

void mergeSettings(const Json &local, const Json &other, Json &result)
{
    const OrderedMap<std::string, qint64> mine = settingsStamps(local);
    const OrderedMap<std::string, qint64> theirs = settingsStamps(other);
    Json stamps = Json::object();
    // A setting that is not in kSettingsKeys is never compared: it stays as the starting copy in
    // `result` has it. A new setting that should travel by its own stamp has to be added there.
    for (const char *key : kSettingsKeys) {
        const qint64 e = mine.find(key) ? *mine.find(key) : 0;
        const qint64 f = theirs.find(key) ? *theirs.find(key) : 0;
        if (e > 0 || f > 0)
            stamps[key] = std::max(e, f);
        // On equal stamps, also when neither side has one, the value already in `result` stays.
        if (e == f)
            continue;
        // A newer side that lacks the value does not remove it, unlike in mergeProfilFelder(); the
        // larger stamp is recorded all the same.
        if (const Json *value = member(e > f ? local : other, key))
            result[key] = *value;
    }
    if (!stamps.empty())
        result["settingsAt"] = std::move(stamps);
}

// The "at" of a progress record: 0 when it is missing, nothing when it is not an integer.
std::optional<qint64> recordAt(const Json &record)
{
    const Json *at = member(record, "at");
    return at ? jsonInteger(*at) : qint64(0);
}

void mergeProgress(const Json &local, const Json &other, Json &result)
{
    for (const char *key : kProgressKeys) {
        Json merged = Json::object();
        // Starts from the local records whichever side `result` was copied from, so the comparison
        // below always runs local against other.
        if (const Json *mine = member(local, key); mine && mine->is_object())
            merged = *mine;
        if (const Json *theirs = member(other, key); theirs && theirs->is_object()) {
            for (const auto &[entry, record] : theirs->items()) {
                const auto current = merged.find(entry);
                const std::optional<qint64> localAt = current == merged.end() ? qint64(0) : recordAt(*current);
                const std::optional<qint64> otherAt = recordAt(record);
                // Only a strictly later record replaces the local one. A missing local record
                // counts as 0, so a record that only the other side holds needs a stamp above 0 to
                // be taken. A stamp that is not an integer, on either side, leaves the local state
                // as it is.
                if (localAt && otherAt && *localAt < *otherAt)
                    merged[entry] = record;
            }
        }
        if (!merged.empty())
            result[key] = std::move(merged);
    }
}

// One side of an id list: list name to its ids, and list name to id to the stamp of its last change.
struct IdLists
{
    OrderedMap<std::string, LinkedHash<qint64, bool>> lists;
    OrderedMap<std::string, LinkedHash<qint64, qint64>> stamps;
    // Every list name of the stamp object, empty ones too.
    QList<std::string> stampNames;
};

// Reads one side into hashes by list name. Values that are no arrays, and elements or keys that
// are no integer ids, are passed over, and an id listed twice counts once.
IdLists readIdLists(const Json &data, const char *listKey, const char *stampKey)
{
    IdLists side;
    if (const Json *lists = member(data, listKey); lists && lists->is_object())
        for (const auto &[name, list] : lists->items()) {
            if (!list.is_array())
                continue;
            LinkedHash<qint64, bool> ids;
            for (const Json &element : list)
                if (const std::optional<qint64> id = jsonInteger(element))
                    ids.insert(*id, true);
            side.lists.insert(name, std::move(ids));
        }
    if (const Json *stamps = member(data, stampKey); stamps && stamps->is_object())
        for (const auto &[name, entries] : stamps->items()) {
            if (!entries.is_object())
                continue;
            // Noted before the entries are read, so a name whose stamps are empty or unreadable
            // still keeps its place in the merged stamp object.
            side.stampNames.append(name);
            LinkedHash<qint64, qint64> byId;
            for (const auto &[key, value] : entries.items()) {
                const std::optional<qint64> id = idFromText(key);
                const std::optional<qint64> stamp = jsonTruncated(value);
                if (id && stamp)
                    byId.insert(*id, *stamp);
            }
            if (!byId.isEmpty())
                side.stamps.insert(name, std::move(byId));
        }
    return side;
}

// The larger stamp of both sides for every id either side stamped, local ids first.
Json mergedStamps(const LinkedHash<qint64, qint64> *mine, const LinkedHash<qint64, qint64> *theirs)
{
    Json out = Json::object();
    const auto stampIn = [](const LinkedHash<qint64, qint64> *stamps, qint64 id) {
        const qint64 *s = stamps ? stamps->find(id) : nullptr;
        return s ? *s : 0;
    };
    // Stamps {5: 10, 7: 3} and {7: 8, 9: 1} give {5: 10, 7: 8, 9: 1}; an id on both sides is
    // written twice with the same value. Ids no longer in any list keep their stamp too, which
    // lets a removal win in later merges.
    for (const auto *side : {mine, theirs})
        if (side)
            for (const auto &[id, stamp] : *side)
                out[std::to_string(id)] = std::max(stampIn(mine, id), stampIn(theirs, id));
    return out;
}

// Merges one family of id lists together with its stamps. `base` decides only the order of the
// list names and which empty stamp objects survive; the ids themselves come from `local` and
// `other`.
void mergeIdLists(const Json &base, const Json &local, const Json &other, Json &result, const char *listKey,
                  const char *stampKey)
{
    const IdLists mine = readIdLists(local, listKey, stampKey);
    const IdLists theirs = readIdLists(other, listKey, stampKey);
    const IdLists basis = readIdLists(base, listKey, stampKey);

    QList<std::string> names;
    const auto addName = [&names](const std::string &name) {
        if (!names.contains(name))
            names.append(name);
    };
    // Names follow the order of the base document, then come those only the local or the other
    // side has.
    if (const Json *lists = member(base, listKey); lists && lists->is_object())
        for (const auto &[name, list] : lists->items())
            if (mine.lists.contains(name) || theirs.lists.contains(name))
                addName(name);
    for (const auto &[name, ids] : mine.lists)
        addName(name);
    for (const auto &[name, ids] : theirs.lists)
        addName(name);

    Json lists = Json::object();
    Json stamps = Json::object();
    for (const std::string &name : names) {
        static const LinkedHash<qint64, bool> kNone;
        const LinkedHash<qint64, bool> &mineIds = mine.lists.find(name) ? *mine.lists.find(name) : kNone;
        const LinkedHash<qint64, bool> &theirIds = theirs.lists.find(name) ? *theirs.lists.find(name) : kNone;
        const LinkedHash<qint64, qint64> *mineStamps = mine.stamps.find(name);
        const LinkedHash<qint64, qint64> *theirStamps = theirs.stamps.find(name);

        Json kept = Json::array();
        // The side with the later stamp decides whether the id stays, by holding it or not; on
        // equal stamps that is the local side. If the local list holds id 7 with stamp 10 and the
        // other side lacks it with stamp 12, the id goes. A stamp on one side only lets that side
        // decide, and an id with no stamp at all is kept.
        const auto decide = [&](qint64 id) {
            const qint64 *s = mineStamps ? mineStamps->find(id) : nullptr;
            const qint64 *t = theirStamps ? theirStamps->find(id) : nullptr;
            bool keep = true;
            if (s && (!t || *s >= *t))
                keep = mineIds.contains(id);
            else if (t)
                keep = theirIds.contains(id);
            if (keep)
                kept.push_back(id);
        };
        // Local ids keep their order and the other side's additional ones follow, each id being
        // decided once.
        for (const auto &[id, unused] : mineIds)
            decide(id);
        for (const auto &[id, unused] : theirIds)
            if (!mineIds.contains(id))
                decide(id);
        lists[name] = std::move(kept);

        Json merged = mergedStamps(mineStamps, theirStamps);
        if (!merged.empty() || basis.stampNames.contains(name) || mine.stampNames.contains(name) ||
            theirs.stampNames.contains(name))
            stamps[name] = std::move(merged);
    }
    // Stamps of lists that neither side holds as a list.
    for (const IdLists *side : {&mine, &theirs})
        for (const std::string &name : side->stampNames)
            if (!names.contains(name) && !stamps.contains(name))
                stamps[name] = mergedStamps(mine.stamps.find(name), theirs.stamps.find(name));

    // When neither side has a list, the key is left as the starting copy had it.
    if (!names.isEmpty())
        result[listKey] = std::move(lists);
    if (!stamps.empty())
        result[stampKey] = std::move(stamps);
}

// --- category order ---

qint64 sectionStamp(const Json &document, const std::string &name)
{
    const Json *sections = member(document, "sections");
    const Json *section = sections ? member(*sections, name) : nullptr;
    if (section && section->is_object())
        if (const Json *at = member(*section, "at"))
            if (const std::optional<qint64> n = jsonTruncated(*at); n && *n >= 1)
                return *n;
    return stampOf(document, "at");
}

} // namespace

SyncFiles mergeAll(const SyncFiles &local, const SyncFiles &other)
{
    // Begins with everything from both sides, so a name that only one of them has passes through
    // with its text unchanged. The next loop merges the names they share.
    SyncFiles joined = other;
    for (const auto &[name, text] : local)
        joined.insert(name, text);
    for (const auto &[name, text] : local) {
        const QString *theirs = other.find(name);
        if (!theirs)
            continue;
        // The order of the tests sorts the names by kind, and whatever matches none of them is
        // treated as profile data.
        if (name == kProfilesFile)
            joined.insert(name, mergeProfiles(text, *theirs));
        else if (name == kVpnFile)
            joined.insert(name, mergeVpn(text, *theirs));
        else if (name.startsWith(kMergeCategoryPrefix))
            joined.insert(name, mergeKategorien(text, *theirs));
        else
            joined.insert(name, mergeProfileData(text, *theirs));
    }

    // The deletions are taken from the merged list and not from either input: a deletion that lost
    // to a newer entry must not take the profile's data with it.
    const QString *profiles = joined.find(kProfilesFile);
    const QSet<QString> deleted = profiles ? tombstonedIds(*profiles) : QSet<QString>();
    if (deleted.isEmpty())
        return joined;
    SyncFiles result;
    for (const auto &[name, text] : joined) {
        // The 13 characters taken off are "profile_" with 8 and ".json" with 5, so
        // "profile_ab12.json" gives the id "ab12". Prefix and suffix cannot overlap, which keeps
        // the length from going below 0.
        const bool dataOfDeleted = name.startsWith(QLatin1String("profile_")) &&
                                   name.endsWith(QLatin1String(".json")) &&
                                   deleted.contains(name.mid(8, name.size() - 13));
        if (!dataOfDeleted)
            result.insert(name, text);
    }
    return result;
}

// Matches the profiles by id and merges each pair field by field. The other side's order leads and
// local newcomers go to the end. If either text is no JSON object, the local one is returned as it
// is.
QString mergeProfiles(const QString &local, const QString &other)
{
    const std::optional<Json> mine = decodeObject(local);
    const std::optional<Json> theirs = decodeObject(other);
    if (!mine || !theirs)
        return local;
    // Both sides one entry per id: each local profile meets at most one of theirs and replaces it once.
    Json list = uniqueProfiles(profilesWithId(*theirs));
    // The positions stay right during the loop, because entries are only replaced in place or
    // appended at the end.
    const std::unordered_map<std::string, size_t> theirPosition = positions(list);
    for (const Json &profile : uniqueProfiles(profilesWithId(*mine))) {
        const auto at = theirPosition.find(*textId(profile));
        if (at == theirPosition.end()) {
            list.push_back(profile);
            continue;
        }
        const Json counterpart = list[at->second];
        list[at->second] = mergeProfilFelder(profile, counterpart, stampOf(profile, "at"), stampOf(counterpart, "at"));
    }
    Json result = Json::object();
    result["profiles"] = std::move(list);
    // The local choice of the active profile wins regardless of stamps; the other side's is used
    // only when the local one is missing or null.
    const Json *active = member(*mine, "active");
    if (!active || active->is_null())
        active = member(*theirs, "active");
    result["active"] = active ? *active : Json(nullptr);
    return encode(result);
}

// Merges two states of one profile, whose stamps are `a` and `b`. The base side supplies "id",
// "auto" and "del", while the remaining fields are settled one by one by their own stamps, so
// changes to different fields on two devices both survive.
Json mergeProfilFelder(const Json &local, const Json &other, qint64 a, qint64 b)
{
    const bool localAuto = jsonIsTrue(local, "auto");
    const bool otherAuto = jsonIsTrue(other, "auto");
    // On equal stamps a local profile marked "auto" gives way to one that is not; in all other
    // ties the local side is the base.
    const bool otherIsBase = a < b || (a == b && localAuto && !otherAuto);
    const Json &base = otherIsBase ? other : local;
    Json result = base.is_object() ? base : Json::object();

    const OrderedMap<std::string, qint64> mine = fieldStamps(local, a);
    const OrderedMap<std::string, qint64> theirs = fieldStamps(other, b);
    QList<std::string> names;
    for (const auto &[name, stamp] : mine)
        names.append(name);
    for (const auto &[name, stamp] : theirs)
        if (!mine.contains(name))
            names.append(name);

    Json fAt = Json::object();
    // Say local has "at" 50 and no "fAt", the other side "at" 60 and "fAt" {"name": 40}. The other
    // side is the base, yet "name" comes from local because 50 beats 40, while the other side's
    // remaining fields keep their 60. The result stores "name" with 50 in "fAt" and 60 as "at".
    for (const std::string &name : names) {
        const qint64 c = mine.find(name) ? *mine.find(name) : 0;
        const qint64 d = theirs.find(name) ? *theirs.find(name) : 0;
        if (c > 0 || d > 0)
            fAt[name] = std::max(c, d);
        if (c == d)
            continue;
        // The newer side may have no value because its stamp stands in "fAt" alone; the field is
        // then a removal and must leave the base copy as well.
        if (const Json *value = member(c > d ? local : other, name))
            result[name] = *value;
        else
            result.erase(name);
    }
    if (!fAt.empty())
        result["fAt"] = std::move(fAt);
    result["at"] = std::max(a, b);
    return result;
}

QString mergeProfileData(const QString &local, const QString &other)
{
    std::optional<Json> mine = decodeObject(local);
    std::optional<Json> theirs = decodeObject(other);
    if (!mine || !theirs)
        return local;
    try {
        // Film and series favourites of older versions are in the watch list on both sides before they are compared.
        favoritenInsGemerkte(*mine);
        favoritenInsGemerkte(*theirs);
        // The side with the later progress supplies everything the steps below do not merge; a tie
        // goes to local. `base` refers to one of the two documents and is read again for the id
        // lists, so neither may be changed from here on.
        const Json &base = maxAt(*mine) < maxAt(*theirs) ? *theirs : *mine;
        Json result = base;
        mergeSettings(*mine, *theirs, result);
        const qint64 mineAt = stampOf(*mine, "prefsAt");
        const qint64 theirAt = stampOf(*theirs, "prefsAt");
        // Equal stamps need no write, as the copy in `result` already has the right one.
        if (mineAt != theirAt)
            result["prefsAt"] = std::max(mineAt, theirAt);
        mergeProgress(*mine, *theirs, result);
        mergeIdLists(base, *mine, *theirs, result, "favorites", "favoritesAt");
        mergeIdLists(base, *mine, *theirs, result, "gemerkt", "gemerktAt");
        // An exception from any step ends in the local text, so a half-merged document is never
        // returned.
        return encode(result);
    } catch (const std::exception &) {
        return local;
    }
}

QString mergeKategorien(const QString &local, const QString &other)
{
    const std::optional<Json> mine = decodeObject(local);
    // Unlike the other merges, an unreadable local text gives way to the other side's.
    if (!mine)
        return other;
    const std::optional<Json> theirs = decodeObject(other);
    if (!theirs)
        return local;
    const Json *mineSections = member(*mine, "sections");
    const Json *theirSections = member(*theirs, "sections");
    // Without a "sections" object on both sides nothing can be compared by section, so the later
    // document is taken whole.
    if (!mineSections || !mineSections->is_object() || !theirSections || !theirSections->is_object())
        return newerOf(local, other);

    QList<std::string> names;
    for (const auto &[name, section] : mineSections->items())
        names.append(name);
    for (const auto &[name, section] : theirSections->items())
        if (!mineSections->contains(name))
            names.append(name);
    Json sections = Json::object();
    qint64 newest = 0;
    for (const std::string &name : names) {
        const qint64 a = sectionStamp(*mine, name);
        const qint64 b = sectionStamp(*theirs, name);
        const auto theirsHas = theirSections->find(name);
        const auto mineHas = mineSections->find(name);
        // The other side's section is taken when it is strictly newer or the local document has
        // none; a tie stays local. Each name comes from one of the two documents, so the local
        // iterator is valid whenever it is used.
        const Json &chosen =
            theirsHas != theirSections->end() && (b > a || mineHas == mineSections->end()) ? *theirsHas : *mineHas;
        // A chosen null leaves the section out, and its stamps do not raise `newest` either.
        if (chosen.is_null())
            continue;
        sections[name] = chosen;
        newest = std::max({newest, a, b});
    }
    Json result = Json::object();
    result["at"] = newest;
    result["sections"] = std::move(sections);
    return encode(result);
}

QString newerOf(const QString &local, const QString &other)
{
    const auto stamp = [](const QString &text) -> qint64 {
        const std::optional<Json> value = decode(text);
        // Unreadable text gets -1, below the 0 of readable text without a stamp, so any readable
        // document beats it. Equal stamps return the local text.
        return value ? stampOf(*value, "at") : -1;
    };
    return stamp(other) > stamp(local) ? other : local;
}

// Takes VPN profiles whole by their "at", with no merging of fields. Profiles known only to the
// other side stay in its order and local-only ones are appended.
QString mergeVpn(const QString &local, const QString &other)
{
    const std::optional<Json> mine = decodeObject(local);
    const std::optional<Json> theirs = decodeObject(other);
    if (!mine || !theirs)
        return local;
    Json list = profilesWithId(*theirs);
    bool theirSettings = false;
    for (const Json &profile : profilesWithId(*mine)) {
        const qint64 localAt = stampOf(profile, "at");
        const std::optional<size_t> at = indexOf(list, *textId(profile));
        if (at && stampOf(list[*at], "at") > localAt) {
            // A profile whose password this device cannot open says nothing about whose settings are newer.
            if (localAt != -1)
                theirSettings = true;
        } else if (at) {
            // The local profile wins on equal stamps as well.
            list[*at] = profile;
        } else {
            list.push_back(profile);
        }
    }

    Json result = Json::object();
    result["profiles"] = std::move(list);
    // One newer profile on the other side is enough to take these settings from there; profiles
    // that only the other side has do not count. A setting that is missing or null there falls
    // back to the local value.
    for (const char *key : {"enabled", "autoConnect", "mode", "fixedId", "priorityOrder"}) {
        const Json *value = theirSettings ? member(*theirs, key) : nullptr;
        if (!value || value->is_null())
            value = member(*mine, key);
        if (value)
            result[key] = *value;
    }
    // This device's own network.
    if (const Json *address = member(*mine, "adresseOhneVpn"))
        result["adresseOhneVpn"] = *address;
    return encode(result);
}

QSet<QString> tombstonedIds(const QString &profiles)
{
    QSet<QString> out;
    const std::optional<Json> document = decodeObject(profiles);
    // An unreadable list names no deletions, so mergeAll() then drops no data.
    if (!document)
        return out;
    // Duplicates are settled first, so an outdated deleted entry cannot mark a profile whose later
    // entry is alive.
    for (const Json &profile : uniqueProfiles(profilesWithId(*document)))
        if (jsonIsTrue(profile, "del"))
            out.insert(QString::fromStdString(*textId(profile)));
    return out;
}

bool laterEntryWins(qint64 firstAt, bool firstDeleted, qint64 laterAt, bool laterDeleted)
{
    // Stamps 5 and 5 let the later entry win only if it is deleted and the first is not, so a
    // deletion survives a tie in either order.
    return laterAt > firstAt || (laterAt == firstAt && laterDeleted && !firstDeleted);
}

Json uniqueProfiles(const Json &profiles)
{
    Json out = Json::array();
    if (!profiles.is_array())
        return out;
    std::unordered_map<std::string, size_t> first;
    for (const Json &entry : profiles) {
        const std::optional<std::string> id = textId(entry);
        if (!id)
            continue;
        // The size before the append is the index the new entry will get. For a known id emplace()
        // changes nothing and returns the earlier position.
        const auto [known, isNew] = first.emplace(*id, out.size());
        if (isNew) {
            out.push_back(entry);
            continue;
        }
        Json &kept = out[known->second];
        // The winner takes the place of the first entry: A with stamp 5, B with 3 and A with 7
        // become A with 7, then B with 3.
        if (laterEntryWins(stampOf(kept, "at"), jsonIsTrue(kept, "del"), stampOf(entry, "at"),
                           jsonIsTrue(entry, "del")))
            kept = entry;
    }
    return out;
}

} // namespace tolvek::SyncMerge
