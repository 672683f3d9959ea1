/*
 * Turns a profile's data file into typed fields and back. Reading checks the type of the known
 * keys and sets mismatches and unknown keys aside as raw JSON text. Writing follows a fixed key
 * order and prefers that raw text over the field, so code that changes a field must also report
 * its key, with or without a stamp, or the old raw value is written again. A separate migration
 * works on the JSON itself, not on the fields, and moves film and series entries from the
 * favorites to a second set of lists.
 */
#include "core/profiles/profile_data.h"

#include "core/utils/change_stamp.h"
#include "core/utils/json_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// The constructor creates an entry for each of these sections, and reading fills only entries that
// exist. A section missing here is therefore ignored in the file, such as "live" under "gemerkt".
const QStringList kFavoritenSektionen{QStringLiteral("live"), QStringLiteral("vod"), QStringLiteral("series")};
const QStringList kGemerktSektionen{QStringLiteral("vod"), QStringLiteral("series")};

// The keys the writer emits, in its order.
const char *const kSchluessel[] = {
    "vodSortIndex",    "seriesSortIndex",  "vodGridView",    "seriesGridView",  "prefsAt",       "settingsAt",
    "lastTab",         "lastTabScheme",    "lastCategory",   "sportSportarten", "sportLigen",    "sportVereine",
    "sportTickerTore", "sportTickerModus", "bereichsleiste", "lastLiveChannel", "favorites",     "gemerkt",
    "favoritesAt",     "gemerktAt",        "radioFavorites", "movies",          "moviesByTitle", "episodes",
    "series",          "seriesByTitle",
};
// Written into each file; `lastTab` is read only from a file that carries this same number. It has
// to change whenever the numbering of the areas changes.
constexpr int kTabSchema = 3;

bool bekannt(const std::string &key)
{
    // Decides what reading keeps as raw text. If text() wrote a key that the list lacks, its value
    // would also be kept raw and would win over the field on the next write.
    return std::any_of(std::begin(kSchluessel), std::end(kSchluessel), [&key](const char *k) { return key == k; });
}

QString qtext(const std::string &s)
{
    return QString::fromStdString(s);
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// The decimal text of an id as the file writes it, back to the id.
std::optional<qint64> idAusText(const std::string &text)
{
    qint64 value = 0;
    const char *end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be one number that fits: "12a", " 12" and "+12" give nothing, as does
    // a number beyond 64 bits, while "-5" is accepted.
    if (error != std::errc() || rest != end || text.empty())
        return std::nullopt;
    return value;
}

int alsInt(qint64 value)
{
    // Also serves as a range test: a number fits an int exactly when this returns it unchanged.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

template <typename V> void progressLesen(const Json &object, LinkedHash<qint64, V> &map)
{
    // An entry whose key is not an id, or whose record fromJson refuses, is skipped without
    // affecting the others.
    for (const auto &[key, value] : object.items())
        if (const std::optional<qint64> id = idAusText(key))
            if (std::optional<V> record = V::fromJson(value))
                map.insert(*id, std::move(*record));
}

template <typename V> void progressLesen(const Json &object, LinkedHash<QString, V> &map)
{
    // Chosen by the map's key type. Keys are titles here, so one that looks like a number is still
    // taken as text.
    for (const auto &[key, value] : object.items())
        if (std::optional<V> record = V::fromJson(value))
            map.insert(qtext(key), std::move(*record));
}

template <typename K, typename V> Json progressObjekt(const LinkedHash<K, V> &map)
{
    Json o = Json::object();
    for (const auto &[key, value] : map) {
        // Decided at compile time, because std::to_string does not accept a QString. The decimal
        // form is what idAusText reads back.
        if constexpr (std::is_same_v<K, QString>)
            o[utf8(key)] = value.toJson();
        else
            o[std::to_string(key)] = value.toJson();
    }
    return o;
}

// Reads one key at a time into the data; a value of the wrong type is kept as it was.
class Leser
{
public:
    // Keeps references to both, so the JSON and the data must outlive the reader; pointers
    // returned by the methods below point into the JSON.
    Leser(const Json &root, ProfileData &daten) : m_root(root), m_daten(daten) {}

    // The value of `key`; nothing when absent or null. `passt` says whether its type is the expected one:
    // otherwise the value goes to the raw keys and nothing is answered.
    template <typename Passt> const Json *wert(const char *key, Passt passt)
    {
        const auto it = m_root.find(key);
        // Null is not kept raw: the field stays at its default, and the next write stores that
        // default or leaves the key out.
        if (it == m_root.end() || it->is_null())
            return nullptr;
        if (!passt(*it)) {
            // Stored as JSON text, which text() puts back under the same key. A "vodSortIndex"
            // holding a word thus survives a load and save while the field keeps its default.
            m_daten.roh.insert(QString::fromLatin1(key), QByteArray::fromStdString(it->dump()));
            return nullptr;
        }
        return &*it;
    }
    const Json *objekt(const char *key)
    {
        return wert(key, [](const Json &v) { return v.is_object(); });
    }
    const Json *liste(const char *key)
    {
        return wert(key, [](const Json &v) { return v.is_array(); });
    }
    void zahl(const char *key, int &field)
    {
        const auto passt = [](const Json &v) {
            const std::optional<qint64> n = jsonInteger(v);
            // A number outside the int range counts as the wrong type instead of being clamped:
            // 3,000,000,000 goes to the raw keys and the field stays as it was.
            return n && *n == alsInt(*n);
        };
        if (const Json *v = wert(key, passt))
            field = int(*jsonInteger(*v));
    }
    void stempel(const char *key, qint64 &field)
    {
        if (const Json *v = wert(key, [](const Json &j) { return jsonInteger(j).has_value(); }))
            field = *jsonInteger(*v);
    }
    void wahr(const char *key, bool &field)
    {
        if (const Json *v = wert(key, [](const Json &j) { return j.is_boolean(); }))
            field = v->get<bool>();
    }

private:
    const Json &m_root;
    ProfileData &m_daten;
};

void idSektionen(const Json *object, OrderedMap<QString, IdSet> &sets)
{
    // Null stands for a key that was absent or of the wrong type; the sections then stay empty.
    if (!object)
        return;
    for (const auto &[section, list] : object->items()) {
        IdSet *set = sets.find(qtext(section));
        // Only sections created by the constructor are filled; `find` adds none.
        if (!set || !list.is_array())
            continue;
        for (const Json &element : list)
            if (const std::optional<qint64> id = jsonInteger(element))
                set->insert(*id);
    }
}

void stempelSektionen(const Json *object, OrderedMap<QString, IdStamps> &stamps)
{
    if (!object)
        return;
    for (const auto &[section, entries] : object->items()) {
        IdStamps *map = stamps.find(qtext(section));
        if (!map || !entries.is_object())
            continue;
        for (const auto &[key, value] : entries.items()) {
            const std::optional<qint64> id = idAusText(key);
            const std::optional<qint64> stamp = jsonTruncated(value);
            // Both halves must be usable, since a stamp without a valid id could not be matched to
            // an entry.
            if (id && stamp)
                map->insert(*id, *stamp);
        }
    }
}

Json idObjekt(const OrderedMap<QString, IdSet> &sets)
{
    Json o = Json::object();
    for (const auto &[section, set] : sets) {
        Json list = Json::array();
        // A section without ids still writes an empty array, so the file lists each section of the
        // map.
        for (const qint64 id : set.ids())
            list.push_back(id);
        o[utf8(section)] = std::move(list);
    }
    return o;
}

Json stempelObjekt(const OrderedMap<QString, IdStamps> &stamps)
{
    Json o = Json::object();
    for (const auto &[section, map] : stamps) {
        Json entries = Json::object();
        for (const auto &[id, stamp] : map)
            entries[std::to_string(id)] = stamp;
        o[utf8(section)] = std::move(entries);
    }
    return o;
}

// The object under `key`, made empty when it is missing or not an object.
Json &objektUnter(Json &parent, const std::string &key)
{
    // The index operator adds a null for a missing key, and null fails the next test just as a
    // wrong type does. The returned reference holds only until another key is added to `parent`.
    Json &value = parent[key];
    if (!value.is_object())
        value = Json::object();
    return value;
}

} // namespace

QList<qint64> IdSet::ids() const
{
    // A separate list, so a caller may change the set while going through the ids.
    QList<qint64> out;
    out.reserve(m_ids.size());
    for (const auto &entry : m_ids)
        out.append(entry.first);
    return out;
}

ProfileData::ProfileData()
{
    // These entries must exist before lesen runs, because idSektionen and stempelSektionen look
    // sections up and skip the ones they do not find.
    for (const QString &section : kFavoritenSektionen) {
        favorites.insert(section, {});
        favoritesAt.insert(section, {});
    }
    for (const QString &section : kGemerktSektionen) {
        gemerkt.insert(section, {});
        gemerktAt.insert(section, {});
    }
}

ProfileData ProfileData::lesen(const Json &root)
{
    // Starts from the defaults, and each read below replaces a field only when its key is present
    // with the expected type. A damaged value therefore costs one field, not the file.
    ProfileData d;
    Leser r(root, d);
    r.zahl("vodSortIndex", d.vodSortIndex);
    r.zahl("seriesSortIndex", d.seriesSortIndex);
    r.stempel("prefsAt", d.prefsAt);
    if (const Json *stamps = r.objekt("settingsAt"))
        for (const auto &[key, value] : stamps->items())
            if (const std::optional<qint64> stamp = jsonInteger(value))
                d.settingsAt.insert(qtext(key), *stamp);
    r.wahr("vodGridView", d.vodGridView);
    r.wahr("seriesGridView", d.seriesGridView);

    // Older files counted the areas in another order: their last area is not taken.
    const auto schema = root.find("lastTabScheme");
    // An absent or non-integer scheme yields no number and so never equals the constant. `lastTab`
    // then keeps its default, which text() writes together with the current scheme.
    if (schema != root.end() && jsonInteger(*schema) == kTabSchema)
        r.zahl("lastTab", d.lastTab);

    if (const Json *channel = r.wert("lastLiveChannel", [](const Json &v) { return jsonInteger(v).has_value(); }))
        d.lastLiveChannel = *jsonInteger(*channel);

    if (const Json *list = r.liste("sportSportarten"))
        d.sportSportarten = jsonTexts(*list, true);
    if (const Json *ligen = r.objekt("sportLigen"))
        for (const auto &[land, list] : ligen->items())
            d.sportLigen.insert(qtext(land), list.is_array() ? jsonTexts(list, true) : QStringList());
    if (const Json *list = r.liste("sportVereine"))
        d.sportVereine = jsonTexts(*list, true);
    r.wahr("sportTickerTore", d.sportTickerTore);
    if (const Json *modus = r.wert("sportTickerModus", [](const Json &v) { return v.is_string(); }))
        d.sportTickerModus = qtext(modus->get<std::string>());
    if (const Json *list = r.liste("bereichsleiste"))
        for (const Json &element : *list)
            if (const std::optional<qint64> n = jsonInteger(element); n && *n == alsInt(*n))
                d.bereichsleiste.append(int(*n));

    if (const Json *kategorien = r.objekt("lastCategory"))
        for (const auto &[section, id] : kategorien->items())
            if (id.is_string())
                d.lastCategory.insert(qtext(section), qtext(id.get<std::string>()));

    idSektionen(r.objekt("favorites"), d.favorites);
    idSektionen(r.objekt("gemerkt"), d.gemerkt);
    stempelSektionen(r.objekt("favoritesAt"), d.favoritesAt);
    stempelSektionen(r.objekt("gemerktAt"), d.gemerktAt);
    if (const Json *list = r.liste("radioFavorites"))
        d.radioFavorites = jsonTexts(*list, false);

    if (const Json *o = r.objekt("movies"))
        progressLesen(*o, d.movies);
    if (const Json *o = r.objekt("moviesByTitle"))
        progressLesen(*o, d.moviesByTitle);
    if (const Json *o = r.objekt("episodes"))
        progressLesen(*o, d.episodes);
    if (const Json *o = r.objekt("series"))
        progressLesen(*o, d.series);
    if (const Json *o = r.objekt("seriesByTitle"))
        progressLesen(*o, d.seriesByTitle);

    // Mistyped known keys were already set aside by the reader; this adds the keys the program
    // does not know, including those whose value is null, so that a save does not remove them.
    for (const auto &[key, value] : root.items())
        if (!bekannt(key))
            d.roh.insert(qtext(key), QByteArray::fromStdString(value.dump()));
    return d;
}

QString ProfileData::text() const
{
    Json o = Json::object();
    // Writes one key, from the raw text if there is any and otherwise from the field through
    // `bauen`. Either way the key is created at this point, so the order of the calls below is the
    // order in the file.
    const auto feld = [&](const char *key, auto bauen) {
        if (const QByteArray *raw = roh.find(QString::fromLatin1(key)))
            o[key] = Json::parse(raw->toStdString());
        else
            bauen(o[key]);
    };
    feld("vodSortIndex", [&](Json &v) { v = vodSortIndex; });
    feld("seriesSortIndex", [&](Json &v) { v = seriesSortIndex; });
    feld("vodGridView", [&](Json &v) { v = vodGridView; });
    feld("seriesGridView", [&](Json &v) { v = seriesGridView; });
    feld("prefsAt", [&](Json &v) { v = prefsAt; });
    feld("settingsAt", [&](Json &v) {
        v = Json::object();
        for (const auto &[key, stamp] : settingsAt)
            v[utf8(key)] = stamp;
    });
    feld("lastTab", [&](Json &v) { v = lastTab; });
    // Written directly and not through `feld`: an older scheme number in the file must not survive
    // next to a `lastTab` in the current numbering.
    o["lastTabScheme"] = kTabSchema;
    feld("lastCategory", [&](Json &v) {
        v = Json::object();
        for (const auto &[section, id] : lastCategory)
            v[utf8(section)] = utf8(id);
    });
    feld("sportSportarten", [&](Json &v) { v = jsonTextList(sportSportarten); });
    feld("sportLigen", [&](Json &v) {
        v = Json::object();
        for (const auto &[land, ligen] : sportLigen)
            v[utf8(land)] = jsonTextList(ligen);
    });
    feld("sportVereine", [&](Json &v) { v = jsonTextList(sportVereine); });
    feld("sportTickerTore", [&](Json &v) { v = sportTickerTore; });
    // Without a mode the key is left out altogether. The second condition lets a mistyped value
    // through to be written back; in that case `feld` takes the raw text and the empty optional is
    // not dereferenced.
    if (sportTickerModus || roh.contains(QStringLiteral("sportTickerModus")))
        feld("sportTickerModus", [&](Json &v) { v = utf8(*sportTickerModus); });
    feld("bereichsleiste", [&](Json &v) {
        v = Json::array();
        for (const int bereich : bereichsleiste)
            v.push_back(bereich);
    });
    feld("lastLiveChannel", [&](Json &v) { v = lastLiveChannel ? Json(*lastLiveChannel) : Json(nullptr); });
    feld("favorites", [&](Json &v) { v = idObjekt(favorites); });
    feld("gemerkt", [&](Json &v) { v = idObjekt(gemerkt); });
    feld("favoritesAt", [&](Json &v) { v = stempelObjekt(favoritesAt); });
    feld("gemerktAt", [&](Json &v) { v = stempelObjekt(gemerktAt); });
    feld("radioFavorites", [&](Json &v) { v = jsonTextList(radioFavorites); });
    feld("movies", [&](Json &v) { v = progressObjekt(movies); });
    feld("moviesByTitle", [&](Json &v) { v = progressObjekt(moviesByTitle); });
    feld("episodes", [&](Json &v) { v = progressObjekt(episodes); });
    feld("series", [&](Json &v) { v = progressObjekt(series); });
    feld("seriesByTitle", [&](Json &v) { v = progressObjekt(seriesByTitle); });
    // Known keys were handled above, so only foreign ones are added here, after all the others.
    for (const auto &[key, raw] : roh)
        if (!bekannt(utf8(key)))
            o[utf8(key)] = Json::parse(raw.toStdString());
    return QString::fromStdString(o.dump());
}

void ProfileData::markiere(const QStringList &keys, qint64 nowMs)
{
    // The stamp is settled over all keys before the first is written, so keys changed together
    // carry the same one.
    qint64 stamp = nowMs;
    for (const QString &key : keys)
        if (const qint64 *before = settingsAt.find(key))
            stamp = changeStamp(stamp, {*before});
    for (const QString &key : keys) {
        settingsAt.insert(key, stamp);
        // Without this a raw value kept from reading would still hide the changed field in text().
        geaendert(key);
    }
}

void ProfileData::geaendert(const QString &key)
{
    // Needed after a change to any field, stamped or not. If "movies" was mistyped in the file,
    // its raw text would otherwise replace newly recorded progress at each save. Removing an
    // absent key is the normal case.
    roh.remove(key);
}

// Moves the "vod" and "series" favorites into "gemerkt" and adjusts the stamps of both sides;
// "live" is left alone. Returns whether `data` was changed. A second run finds the lists empty and
// returns false, so repeating it does not raise the stamps again.
bool favoritenInsGemerkte(Json &data)
{
    if (!data.is_object())
        return false;
    const auto favoritesAt = data.find("favorites");
    if (favoritesAt == data.end() || !favoritesAt->is_object())
        return false;
    bool verschoben = false;
    for (const char *section : {"vod", "series"}) {
        {
            // The block ends this reference before keys are added to `data` below, which could
            // leave it dangling.
            const Json &favoriten = data["favorites"];
            const auto list = favoriten.find(section);
            if (list == favoriten.end() || !list->is_array() || list->empty())
                continue;
        }
        // Created first: adding keys may move the objects that references point into.
        objektUnter(objektUnter(data, "favoritesAt"), section);
        objektUnter(objektUnter(data, "gemerktAt"), section);
        objektUnter(data, "gemerkt");
        // All four references are taken only now that their targets exist, so these lookups add no
        // key that could invalidate an earlier one.
        Json &favStempel = data["favoritesAt"][section];
        Json &gemStempel = data["gemerktAt"][section];
        Json &gemerkt = data["gemerkt"];
        Json &favoriten = data["favorites"][section];

        // Starts with the ids already in "gemerkt", so the rewritten list contains them as well as
        // the moved ones.
        IdSet menge;
        if (const auto vorhanden = gemerkt.find(section); vorhanden != gemerkt.end() && vorhanden->is_array())
            for (const Json &element : *vorhanden)
                if (const std::optional<qint64> id = jsonInteger(element))
                    menge.insert(*id);
        const auto stempelVon = [](const Json &stamps, const std::string &key) {
            const auto it = stamps.find(key);
            // A missing or unusable stamp counts as 0, so an entry without one receives 1 below.
            return it == stamps.end() ? 0 : jsonTruncated(*it).value_or(0);
        };
        IdSet gesehen;
        for (const Json &element : favoriten) {
            const std::optional<qint64> id = jsonInteger(element);
            // A repeated id must be skipped: its stamp has already been raised, and a second pass
            // would raise it again, from 100 to 102 instead of 101.
            if (!id || gesehen.contains(*id))
                continue;
            gesehen.insert(*id);
            const std::string key = std::to_string(*id);
            const qint64 f = stempelVon(favStempel, key);
            if (!menge.contains(*id)) {
                menge.insert(*id);
                // One above both known stamps, not the current time, so the move outranks the old
                // state but not a later edit by the user. With 100 under favorites and 250 under
                // "gemerkt" the new stamp is 251. An id that was already in "gemerkt" keeps its
                // stamp.
                gemStempel[key] = std::max(stempelVon(gemStempel, key), f) + 1;
            }
            // Raised for each distinct id, also one already present in "gemerkt", because it
            // leaves the favorites in both cases. A stamp of 100 becomes 101 and marks the
            // removal.
            favStempel[key] = f + 1;
        }
        Json liste = Json::array();
        for (const qint64 id : menge.ids())
            liste.push_back(id);
        // May add the section to "gemerkt"; that can move only values inside this object, and the
        // other references point elsewhere.
        gemerkt[section] = std::move(liste);
        // Emptied after the loop that walks it, and kept as an array so the section remains in the
        // file.
        favoriten = Json::array();
        verschoben = true;
    }
    return verschoben;
}

} // namespace tolvek
