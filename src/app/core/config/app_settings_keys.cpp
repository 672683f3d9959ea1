/*
 * Turns the settings file's JSON text into an AppSettings object and back, driven by one constant
 * table that pairs each key name with a member, a kind and sometimes a rule. Reading parses the
 * text once and walks the table, so each key is looked up, type-checked and stored on its own.
 * Writing walks the same table, which fixes the order of the keys. Sealed values travel beside the
 * settings as texts: reading returns them by key instead of setting the member, and writing takes
 * them from the caller. The playlist lines are read into the settings but written from the
 * caller's texts.
 */
#include "core/config/app_settings_keys.h"

#include "core/xtream/adress_anzeige.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// What a key holds, in the file and in memory; each kind belongs to one member type.
enum class Kind {
    text,         // QString
    sealed,       // SealedValue, sealed text in the file
    flag,         // bool
    integer,      // int, JSON integers only
    bigInteger,   // qint64, JSON integers only
    number,       // double, any JSON number
    nullableText, // std::optional<QString>, text or null
    nullableFlag, // std::optional<bool>, boolean or null
    textList,     // QStringList
    sourceKind,   // SourceKind, stored by name
    margin,       // one side of the picture border
    numberMap,    // QMap<QString, double>
    integerMap,   // QMap<QString, qint64>
    keymap,       // KeyMap, object of text to integer
    playlists,    // QList<PlaylistEintrag>, list of objects
};

// What a key does besides its kind when it is read (and, for the margins, which side it is).
enum class Rule {
    none,
    trimmedTexts,                 // list elements trimmed; blanks and non-texts dropped
    addressDisplays,              // every element as text, normalised as an address display
    marksTvModeStored,            // a stored value counts as chosen (`tvModeGesetzt`)
    dropsFraction,                // any number, its fraction dropped
    horizontal,                   // the horizontal margin
    vertical,                     // the vertical margin
    adoptsOlderSingleRate,        // takes the older single "learnedPixelRate" as "copy"
    missingFollowsExoPlayerFilme, // missing: whether "exoPlayerFilme" is in the file
    performanceLevel,             // clamped to the performance levels 0 to 3
};

using Member =
    std::variant<QString AppSettings::*, SealedValue AppSettings::*, bool AppSettings::*, int AppSettings::*,
                 qint64 AppSettings::*, double AppSettings::*, std::optional<QString> AppSettings::*,
                 std::optional<bool> AppSettings::*, QStringList AppSettings::*, SourceKind AppSettings::*,
                 Observable<BildRand> AppSettings::*, QMap<QString, double> AppSettings::*,
                 QMap<QString, qint64> AppSettings::*, KeyMap AppSettings::*, QList<PlaylistEintrag> AppSettings::*>;

// Member type and kind of a row must agree. The branch for a kind asks the variant for exactly one
// type, and a wrong pairing still compiles but throws std::bad_variant_access when the key is read
// or written.
struct Key
{
    const char *name;
    Member member;
    Kind kind;
    // Rows that leave it out get the plain handling of their kind.
    Rule rule = Rule::none;
};

using S = AppSettings;

// The 62 keys in the order of the file.
const Key kKeys[] = {
    {"xtreamHost", &S::xtreamHost, Kind::text},
    {"xtreamHosts", &S::xtreamHosts, Kind::textList, Rule::trimmedTexts},
    {"xtreamModi", &S::xtreamModi, Kind::textList, Rule::trimmedTexts},
    {"xtreamAnzeige", &S::xtreamAnzeige, Kind::textList, Rule::addressDisplays},
    {"favoritenHinweisFuer", &S::favoritenHinweisFuer, Kind::text},
    {"xtreamUsername", &S::xtreamUsername, Kind::sealed},
    {"xtreamPassword", &S::xtreamPassword, Kind::sealed},
    {"tmdbApiKey", &S::tmdbApiKey, Kind::sealed},
    {"sourceKind", &S::sourceKind, Kind::sourceKind},
    {"m3uUrl", &S::m3uUrl, Kind::sealed},
    {"recordingsPath", &S::recordingsPath, Kind::nullableText},
    {"tvMode", &S::tvMode, Kind::flag, Rule::marksTvModeStored},
    {"bildRandWaagerecht", &S::bildRand, Kind::margin, Rule::horizontal},
    {"bildRandSenkrecht", &S::bildRand, Kind::margin, Rule::vertical},
    {"bildRandGefragt", &S::bildRandGefragt, Kind::flag},
    {"bildRandFrageGezeigt", &S::bildRandFrageGezeigt, Kind::integer, Rule::dropsFraction},
    {"bundleChannels", &S::bundleChannels, Kind::flag},
    {"metadatenAutomatik", &S::metadatenAutomatik, Kind::flag},
    {"trailerYoutubeOk", &S::trailerYoutubeOk, Kind::nullableFlag},
    {"playerVolume", &S::playerVolume, Kind::number},
    {"bufferSecs", &S::bufferSecs, Kind::integer},
    {"bufferAuto", &S::bufferAuto, Kind::flag},
    {"autoStartOnBoot", &S::autoStartOnBoot, Kind::flag},
    {"autoStartOnWake", &S::autoStartOnWake, Kind::flag},
    {"betaUpdates", &S::betaUpdates, Kind::flag},
    {"tmdbHintShown", &S::tmdbHintShown, Kind::flag},
    {"bufferLearnedLive", &S::bufferLearnedLive, Kind::integer},
    {"bufferLearnedVod", &S::bufferLearnedVod, Kind::integer},
    {"vodSortIndex", &S::vodSortIndex, Kind::integer},
    {"vodGridView", &S::vodGridView, Kind::flag},
    {"seriesGridView", &S::seriesGridView, Kind::flag},
    {"keymap", &S::keymap, Kind::keymap},
    {"supportName", &S::supportName, Kind::text},
    {"supportHinweisId", &S::supportHinweisId, Kind::bigInteger},
    {"anzeigeName", &S::anzeigeName, Kind::text},
    {"anzeigeLogoUrl", &S::anzeigeLogoUrl, Kind::text},
    {"appLanguage", &S::appLanguage, Kind::text},
    {"accent", &S::accent, Kind::text},
    {"glassDesign", &S::glassDesign, Kind::flag},
    {"optik", &S::optik, Kind::text},
    {"mediathek", &S::mediathek, Kind::flag},
    {"radio", &S::radio, Kind::flag},
    {"safeLiveDecoder", &S::safeLiveDecoder, Kind::flag},
    {"safeFilmDecoder", &S::safeFilmDecoder, Kind::flag},
    {"introAus", &S::introAus, Kind::flag},
    {"naechsteFolgeAus", &S::naechsteFolgeAus, Kind::flag},
    {"videoScale", &S::videoScale, Kind::number},
    {"learnedPixelRates", &S::learnedPixelRates, Kind::numberMap, Rule::adoptsOlderSingleRate},
    {"pixelObergrenzen", &S::pixelObergrenzen, Kind::numberMap},
    {"pixelObergrenzenAm", &S::pixelObergrenzenAm, Kind::integerMap},
    {"exoPlayerLive", &S::exoPlayerLive, Kind::flag},
    {"exoPlayerFilme", &S::exoPlayerFilme, Kind::flag},
    {"exoPlayerFilmeConfigured", &S::exoPlayerFilmeConfigured, Kind::flag, Rule::missingFollowsExoPlayerFilme},
    {"tunneling", &S::tunneling, Kind::flag},
    {"afr", &S::afr, Kind::flag},
    {"bildwegTextur", &S::bildwegTextur, Kind::flag},
    {"leistungsStufe", &S::leistungsStufe, Kind::integer, Rule::performanceLevel},
    {"pufferAufFilmgroesse", &S::pufferAufFilmgroesse, Kind::flag},
    {"playlists", &S::playlists, Kind::playlists},
    {"activePlaylistId", &S::activePlaylistId, Kind::text},
    {"ohneZugang", &S::ohneZugang, Kind::flag},
    {"syncKonto", &S::syncKonto, Kind::sealed},
};

// An older file's single learned rate, read only; its value now lives under "copy".
constexpr char kOlderSingleRate[] = "learnedPixelRate";
// The map entry under which the older rate is filed; a value already stored there wins over the
// older one.
const QString kOlderSingleRateKey = QStringLiteral("copy");
// Must match the name in the table, because it is looked up in the file directly when
// "exoPlayerFilmeConfigured" is missing.
constexpr char kExoPlayerFilme[] = "exoPlayerFilme";

// Takes the member pointer out of the variant and applies it to `settings`. T has to be the exact
// type stored in the row, not one that merely converts to it, or std::get throws.
template <typename T> T &field(AppSettings &settings, const Key &key)
{
    return settings.*std::get<T AppSettings::*>(key.member);
}

// The same lookup for writing, where the settings are const.
template <typename T> const T &field(const AppSettings &settings, const Key &key)
{
    return settings.*std::get<T AppSettings::*>(key.member);
}

// toStdString() yields UTF-8, the encoding the JSON library works with; dump() throws on a string
// that is not valid UTF-8.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Callers check is_string() first, since get<std::string>() throws on any other JSON type.
QString qText(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// A present value, or nothing: a missing key and null both keep the field's default.
const Json *present(const Json &object, const char *key)
{
    // The result points into the parsed document, so it is usable only while `object` lives and
    // stays unchanged.
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Any JSON number as an integer with its fraction dropped; nothing when it does not fit.
template <typename Int> std::optional<Int> truncated(const Json &value)
{
    // Unsigned has to be tested first: is_number_integer() is true for unsigned values too, and a
    // number beyond the signed 64-bit range would wrap if read as int64. For an int, 2147483647
    // passes and 2147483648 gives nothing.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n <= std::uint64_t(std::numeric_limits<Int>::max()) ? std::optional<Int>(Int(n)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        // Compared at 64 bits before the cast, so -2147483649 gives nothing for an int instead of
        // a wrapped number. For a 64-bit Int the test always holds.
        const bool fits =
            n >= std::int64_t(std::numeric_limits<Int>::min()) && n <= std::int64_t(std::numeric_limits<Int>::max());
        return fits ? std::optional<Int>(Int(n)) : std::nullopt;
    }
    if (!value.is_number_float())
        return std::nullopt;
    // Truncation goes towards zero, so 3.9 becomes 3 and -3.9 becomes -3. The range has to be
    // checked before the cast, because converting a double that does not fit an integer type is
    // undefined behaviour.
    const double n = std::trunc(value.get<double>());
    // The upper bound is exclusive because the largest 64-bit integer has no exact double.
    const bool fits =
        std::isfinite(n) && n >= double(std::numeric_limits<Int>::min()) && n < double(std::numeric_limits<Int>::max());
    return fits ? std::optional<Int>(Int(n)) : std::nullopt;
}

// Only values of JSON integer type, unless the key drops fractions; a real number where an integer belongs is
// not taken.
template <typename Int> void readInteger(const Json &value, Rule rule, Int &field)
{
    // With dropsFraction 2.7 is taken as 2. Without it even 2.0 is refused, because the parser
    // holds it as a floating-point value.
    if (!value.is_number_integer() && !(rule == Rule::dropsFraction && value.is_number()))
        return;
    // A number that does not fit leaves the field as it was.
    if (const auto n = truncated<Int>(value))
        field = *n;
}

// Keeps the order and any duplicates. Dropped elements close the gap, so " a ", 5, "" and "b"
// become "a" and "b".
QStringList trimmedTexts(const Json &list)
{
    QStringList out;
    for (const Json &element : list) {
        if (!element.is_string())
            continue;
        const QString text = qText(element).trimmed();
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// Before the normalisation no element is dropped, so each text still stands at its position in the
// stored list. Elements that are not texts enter as their JSON text: 5 becomes "5" and null
// becomes "null". What remains of them is up to anzeigenRoh().
QStringList addressDisplays(const Json &list)
{
    QStringList out;
    for (const Json &element : list)
        out << (element.is_string() ? qText(element) : QString::fromStdString(element.dump()));
    return anzeigenRoh(out);
}

// Unusable entries are skipped one by one and the others kept. An object with "a": 1.9 and "b":
// "x" gives a = 1.9 for doubles and a = 1 for integers, and no b in either case.
template <typename Value> QMap<QString, Value> numberMap(const Json &object)
{
    QMap<QString, Value> out;
    for (const auto &[key, value] : object.items()) {
        if (!value.is_number())
            continue;
        if constexpr (std::is_floating_point_v<Value>) {
            out.insert(QString::fromStdString(key), value.template get<double>());
        } else if (const auto n = truncated<Value>(value)) {
            out.insert(QString::fromStdString(key), *n);
        }
    }
    return out;
}

// QMap iterates in ascending key order and ordered_json keeps the order of insertion, so the same
// map always gives the same text. Starting from object() makes an empty map come out as {} and not
// as null, which a read would take for a missing key.
template <typename Value> Json mapJson(const QMap<QString, Value> &map)
{
    Json out = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out[utf8(it.key())] = it.value();
    return out;
}

// Starts from array() so that an empty list is written as [] rather than null; on reading, null
// would leave the default in place instead of an empty list.
Json listJson(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &text : list)
        out.push_back(utf8(text));
    return out;
}

// Every rule except horizontal selects the vertical side, so only the margin rows may come here.
// The reference points into `rand`, for reading as well as for changing it.
double &side(BildRand &rand, Rule rule)
{
    return rule == Rule::horizontal ? rand.waagerecht : rand.senkrecht;
}

// Reads one key; `v` is its present value or null.
void readKey(AppSettings &s, const Key &key, const Json &object, const Json *v, QHash<QString, QString> &sealed)
{
    // Where no usable value is found, most kinds simply leave the member alone, and that is how
    // defaults survive. Some act without a value: sealed texts, margins, the performance level,
    // the older learned rate and the flag that follows "exoPlayerFilme".
    switch (key.kind) {
    case Kind::text:
        if (v && v->is_string())
            field<QString>(s, key) = qText(*v);
        break;
    case Kind::sealed:
        // Inserted in every case, so the hash ends up with an entry for each sealed key; empty
        // stands for missing, null or not a text.
        sealed.insert(QString::fromLatin1(key.name), v && v->is_string() ? qText(*v) : QString());
        break;
    case Kind::flag:
        if (v && v->is_boolean()) {
            // For the TV mode a stored false counts as chosen just like true; only the presence of
            // a boolean matters.
            field<bool>(s, key) = v->get<bool>();
            if (key.rule == Rule::marksTvModeStored)
                s.tvModeGesetzt = true;
        } else if (!v && key.rule == Rule::missingFollowsExoPlayerFilme) {
            // A null for this key counts as missing, while a value of another type leaves the
            // field unchanged. contains() asks only whether the other key exists, so
            // "exoPlayerFilme": false gives true here as well.
            field<bool>(s, key) = object.contains(kExoPlayerFilme);
        }
        break;
    // The clamp runs after every read, even when the key is missing: 7 becomes 3, -1 becomes 0.
    case Kind::integer:
        if (v)
            readInteger(*v, key.rule, field<int>(s, key));
        // A level outside the automatic's steps would switch off what no level does, or nothing at all.
        if (key.rule == Rule::performanceLevel)
            field<int>(s, key) = std::clamp(field<int>(s, key), 0, 3);
        break;
    case Kind::bigInteger:
        if (v)
            readInteger(*v, key.rule, field<qint64>(s, key));
        break;
    case Kind::number:
        if (v && v->is_number())
            field<double>(s, key) = v->get<double>();
        break;
    case Kind::nullableText:
        if (v && v->is_string())
            field<std::optional<QString>>(s, key) = qText(*v);
        break;
    case Kind::nullableFlag:
        if (v && v->is_boolean())
            field<std::optional<bool>>(s, key) = v->get<bool>();
        break;
    case Kind::textList:
        // An array replaces the list as a whole, even an empty one.
        if (v && v->is_array())
            field<QStringList>(s, key) = key.rule == Rule::addressDisplays ? addressDisplays(*v) : trimmedTexts(*v);
        break;
    case Kind::sourceKind:
        // A value that is not text goes on as an empty name, so sourceKindFrom() picks the kind
        // for it; only a missing key or null keeps the field.
        if (v)
            field<SourceKind>(s, key) = sourceKindFrom(v->is_string() ? qText(*v) : QString());
        break;
    case Kind::margin: {
        // Anything but a number counts as 0.
        Observable<BildRand> &rand = field<Observable<BildRand>>(s, key);
        // Two keys share this one member. The current pair is copied, one side changed and the
        // pair set again, so the side read by the other key is kept.
        BildRand value = rand.value();
        side(value, key.rule) = BildRand::raster(v && v->is_number() ? v->get<double>() : 0.0);
        rand.set(value);
        break;
    }
    case Kind::numberMap: {
        QMap<QString, double> &map = field<QMap<QString, double>>(s, key);
        if (v && v->is_object())
            map = numberMap<double>(*v);
        // Done after the map itself is read, and also when that key is missing. An older rate of
        // 2.5 becomes "copy" = 2.5 unless "copy" is already there; zero and negative rates are
        // ignored.
        if (key.rule == Rule::adoptsOlderSingleRate) {
            const Json *older = present(object, kOlderSingleRate);
            if (older && older->is_number() && older->get<double>() > 0 && !map.contains(kOlderSingleRateKey))
                map.insert(kOlderSingleRateKey, older->get<double>());
        }
        break;
    }
    case Kind::integerMap:
        if (v && v->is_object())
            field<QMap<QString, qint64>>(s, key) = numberMap<qint64>(*v);
        break;
    case Kind::keymap:
        if (v && v->is_object()) {
            KeyMap &keymap = field<KeyMap>(s, key);
            // The stored object replaces the whole key map instead of being merged into it, so an
            // empty object leaves no keys.
            keymap.clear();
            for (const auto &[action, code] : v->items()) {
                // Fractions are dropped here, unlike for the plain integer keys: 19.5 counts as
                // 19. Codes that are not numbers or do not fit an int are skipped.
                if (const auto n = code.is_number() ? truncated<int>(code) : std::nullopt)
                    keymap.append({QString::fromStdString(action), *n});
            }
        }
        break;
    case Kind::playlists:
        if (v && v->is_array()) {
            QList<PlaylistEintrag> &lines = field<QList<PlaylistEintrag>>(s, key);
            // The array replaces all lines and sets their order; elements that are not objects are
            // skipped.
            lines.clear();
            for (const Json &element : *v) {
                if (element.is_object())
                    lines << PlaylistEintrag::ausJson(element);
            }
        }
        break;
    }
}

// Counterpart of readKey: each value gets the JSON type that readKey accepts for its kind. A new
// kind needs a branch in both.
Json keyJson(const AppSettings &s, const Key &key, const SealedSettingsTexts &sealed)
{
    switch (key.kind) {
    case Kind::text:
        return utf8(field<QString>(s, key));
    case Kind::sealed:
        // A key that is not in `sealed.fields` is written as an empty text, so the caller has to
        // supply every sealed key or its stored value is lost.
        return utf8(sealed.fields.value(QString::fromLatin1(key.name)));
    case Kind::flag:
        return field<bool>(s, key);
    case Kind::integer:
        return field<int>(s, key);
    case Kind::bigInteger:
        return field<qint64>(s, key);
    case Kind::number:
        return field<double>(s, key);
    case Kind::nullableText: {
        // Unset is written as null, which the next read treats like a missing key; the same goes
        // for the nullable flag below.
        const std::optional<QString> &text = field<std::optional<QString>>(s, key);
        return text ? Json(utf8(*text)) : Json();
    }
    case Kind::nullableFlag: {
        const std::optional<bool> &flag = field<std::optional<bool>>(s, key);
        return flag ? Json(*flag) : Json();
    }
    case Kind::textList:
        return listJson(field<QStringList>(s, key));
    case Kind::sourceKind:
        return utf8(sourceKindName(field<SourceKind>(s, key)));
    case Kind::margin: {
        // A copy, because side() needs a BildRand it may change.
        BildRand value = field<Observable<BildRand>>(s, key).value();
        return side(value, key.rule);
    }
    case Kind::numberMap:
        return mapJson(field<QMap<QString, double>>(s, key));
    case Kind::integerMap:
        return mapJson(field<QMap<QString, qint64>>(s, key));
    case Kind::keymap: {
        // JSON keys are unique here: if an action occurred twice, its later code would replace the
        // earlier one.
        Json keys = Json::object();
        for (const auto &[action, code] : field<KeyMap>(s, key))
            keys[utf8(action)] = code;
        return keys;
    }
    case Kind::playlists: {
        // Built from the caller's name and text pairs in their given order; the lines held in `s`
        // are not consulted.
        Json lines = Json::array();
        for (const auto &entry : sealed.playlists) {
            Json object = Json::object();
            for (const auto &[name, text] : entry)
                object[utf8(name)] = utf8(text);
            lines.push_back(std::move(object));
        }
        return lines;
    }
    }
    // Every kind returns above; this only gives the function a value on all paths.
    return Json();
}

} // namespace

// Filtered from the table on the first call and kept for the life of the program, so the returned
// reference stays valid. The saved lines are not part of it, because their kind is `playlists` and
// not `sealed`.
const QList<SealedSettingsKey> &sealedSettingsKeys()
{
    static const QList<SealedSettingsKey> keys = [] {
        QList<SealedSettingsKey> out;
        for (const Key &key : kKeys) {
            if (key.kind == Kind::sealed)
                out.append({key.name, std::get<SealedValue AppSettings::*>(key.member)});
        }
        return out;
    }();
    return keys;
}

bool isSettingsObject(const QString &text)
{
    // The last argument turns exceptions off, so broken text gives a discarded value instead of a
    // throw. Empty text, [] and 5 all come out as false.
    const Json parsed = Json::parse(utf8(text), nullptr, false);
    return !parsed.is_discarded() && parsed.is_object();
}

QHash<QString, QString> readSettingsKeys(AppSettings &settings, const QString &text)
{
    QHash<QString, QString> sealed;
    // A discarded value is not an object, so the check below also covers text that cannot be
    // parsed. In that case the settings stay untouched and the hash is empty, whereas even {}
    // returns an entry for each sealed key.
    const Json object = Json::parse(utf8(text), nullptr, false);
    if (!object.is_object())
        return sealed;
    // The two rules that depend on another key look it up in `object` and not in `settings`, so
    // the order of the rows does not influence what is read.
    for (const Key &key : kKeys)
        readKey(settings, key, object, present(object, key.name), sealed);
    return sealed;
}

QString settingsFileText(const AppSettings &settings, const SealedSettingsTexts &sealed)
{
    // Built from nothing, so keys the table does not name are not carried over from an earlier
    // file; "learnedPixelRate" disappears this way once its value sits under "copy".
    Json object = Json::object();
    for (const Key &key : kKeys)
        object[key.name] = keyJson(settings, key, sealed);
    // dump() without an indent gives a single line. A double that is not finite comes out as null
    // and so reads back as missing.
    return QString::fromStdString(object.dump());
}

} // namespace tolvek
