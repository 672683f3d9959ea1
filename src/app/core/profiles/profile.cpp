/*
 * Converts a profile to and from its stored JSON object, stamps its edits and answers questions of
 * child protection. Reading goes through a small reader that remembers type errors, so the whole
 * pass runs before the object is rejected. Writing leaves out optional values that equal their
 * default, and reading restores them from the struct's initial values, so the struct, the writer's
 * conditions and the reader must agree. The child protection functions build on two filters over
 * the profile list, one for adults with a PIN and one for adults without.
 */
#include "core/profiles/profile.h"

#include "core/profiles/pin_hash.h"
#include "core/utils/change_stamp.h"
#include "core/utils/json_values.h"

#include <algorithm>
#include <limits>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

// Must equal the initial value of `startStunden`: toJson leaves the key out for this value, and a
// file without it reads back as the struct's default.
constexpr int kStandardStunden = 24;

std::string profilUtf8(const QString &text)
{
    return text.toStdString();
}

QString text(const Json &value)
{
    // get_ref throws for a value that is not a string, so callers check is_string first.
    return QString::fromStdString(value.get_ref<const std::string &>());
}

int smallInteger(qint64 value)
{
    // Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Reads an optional key: absent and null keep the default; any other value of the wrong kind is an error.
class Reader
{
public:
    explicit Reader(const Json &object) : m_object(object) {}

    bool failed() const { return m_failed; }

    const Json *find(const char *key) const
    {
        const auto it = m_object.find(key);
        // Null and a missing key look the same to callers, so the null that toJson writes for a
        // profile without a PIN leaves the field empty.
        return it == m_object.end() || it->is_null() ? nullptr : &*it;
    }

    void readText(const char *key, QString &field)
    {
        if (const Json *value = find(key))
            value->is_string() ? void(field = text(*value)) : fail();
    }
    void readBool(const char *key, bool &field)
    {
        if (const Json *value = find(key))
            value->is_boolean() ? void(field = value->get<bool>()) : fail();
    }
    void readInt(const char *key, int &field)
    {
        // Starts from the field's current value, so that an absent or mistyped key writes the same
        // number back.
        qint64 wide = field;
        readStamp(key, wide);
        field = smallInteger(wide);
    }
    void readStamp(const char *key, qint64 &field)
    {
        if (const Json *value = find(key)) {
            const std::optional<qint64> number = jsonInteger(*value);
            number ? void(field = *number) : fail();
        }
    }
    void readTexts(const char *key, QStringList &field)
    {
        if (const Json *value = find(key))
            value->is_array() ? void(field = jsonTexts(*value)) : fail();
    }
    /// True only for the boolean true.
    bool isTrue(const char *key) const
    {
        // A value of another type counts as not true and, unlike in the read methods, does not
        // mark the object as failed.
        const Json *value = find(key);
        return value && value->is_boolean() && value->get<bool>();
    }
    /// False only for the boolean false.
    bool isFalse(const char *key) const
    {
        const Json *value = find(key);
        return value && value->is_boolean() && !value->get<bool>();
    }

private:
    void fail() { m_failed = true; }

    // Only a reference: the object must outlive the reader and the pointers that `find` hands out.
    const Json &m_object;
    // Stays set once a read has failed, so fromJson can read key after key and ask a single time.
    bool m_failed = false;
};

} // namespace

QSet<QString> Profile::allowedFor(const QString &section) const
{
    const QStringList *ids = allowed.find(section);
    return ids ? QSet<QString>(ids->begin(), ids->end()) : QSet<QString>{};
}

Json Profile::toJson() const
{
    Json object = Json::object();
    object["id"] = profilUtf8(id);
    object["name"] = profilUtf8(name);
    object["isKids"] = isKids;
    object["pin"] = pin.isEmpty() ? Json(nullptr) : Json(profilUtf8(pin));
    object["avatarIndex"] = avatarIndex;
    object["maxFsk"] = maxFsk;
    Json erlaubt = Json::object();
    for (const auto &[section, ids] : allowed)
        erlaubt[profilUtf8(section)] = jsonTextList(ids);
    object["allowed"] = std::move(erlaubt);
    object["at"] = updatedAtMs;
    if (isAuto)
        object["auto"] = true;
    if (deleted)
        object["del"] = true;
    const std::pair<const char *, const QString *> looks[] = {
        {"accent", &accent}, {"lang", &language}, {"glass", &glass}, {"optik", &optik}};
    for (const auto &[key, value] : looks)
        if (!value->isEmpty())
            object[key] = profilUtf8(*value);
    // Only false is written, since fromJson takes anything but the boolean false as true.
    if (!startseite)
        object["start"] = false;
    if (startStunden != kStandardStunden)
        object["startH"] = startStunden;
    if (!startFilme)
        object["startF"] = false;
    if (!startSerien)
        object["startS"] = false;
    if (!startFilmKategorien.isEmpty())
        object["startFK"] = jsonTextList(startFilmKategorien);
    if (!startSerienKategorien.isEmpty())
        object["startSK"] = jsonTextList(startSerienKategorien);
    if (!fAt.isEmpty()) {
        Json stamps = Json::object();
        for (const auto &[key, stamp] : fAt)
            stamps[profilUtf8(key)] = stamp;
        object["fAt"] = std::move(stamps);
    }
    return object;
}

// `wrongType` is set on a type error but never cleared here, so one flag can serve a whole list of
// objects; the caller gives it its starting value.
std::optional<Profile> Profile::fromJson(const Json &object, bool &wrongType)
{
    if (!object.is_object())
        return std::nullopt;
    const auto idAt = object.find("id");
    const auto nameAt = object.find("name");
    if (idAt == object.end() || !idAt->is_string() || nameAt == object.end() || !nameAt->is_string())
        return std::nullopt;

    Profile p;
    p.id = text(*idAt);
    p.name = text(*nameAt);
    Reader r(object);
    r.readBool("isKids", p.isKids);
    r.readText("pin", p.pin);
    r.readInt("avatarIndex", p.avatarIndex);
    r.readInt("maxFsk", p.maxFsk);
    r.readStamp("at", p.updatedAtMs);
    r.readText("accent", p.accent);
    r.readText("lang", p.language);
    r.readText("glass", p.glass);
    r.readText("optik", p.optik);
    r.readInt("startH", p.startStunden);
    r.readTexts("startFK", p.startFilmKategorien);
    r.readTexts("startSK", p.startSerienKategorien);
    if (r.failed()) {
        wrongType = true;
        return std::nullopt;
    }
    // From here on wrong types are tolerated: a flag of another type takes its default, and
    // unusable entries of the two maps are skipped one by one.
    p.isAuto = r.isTrue("auto");
    p.deleted = r.isTrue("del");
    p.startseite = !r.isFalse("start");
    p.startFilme = !r.isFalse("startF");
    p.startSerien = !r.isFalse("startS");
    if (const Json *erlaubt = r.find("allowed"); erlaubt && erlaubt->is_object())
        for (const auto &[section, ids] : erlaubt->items())
            if (ids.is_array())
                p.allowed.insert(QString::fromStdString(section), jsonTexts(ids));
    if (const Json *stamps = r.find("fAt"); stamps && stamps->is_object())
        for (const auto &[key, stamp] : stamps->items())
            if (const std::optional<qint64> value = jsonTruncated(stamp))
                p.fAt.insert(QString::fromStdString(key), *value);
    return p;
}

// Two states that differ only in their stamps compare equal. The PIN stays in as its stored text,
// so setting the same PIN again, which brings a new salt, counts as a change.
Json Profile::vergleichsFelder() const
{
    Json felder = toJson();
    for (const char *key : {"id", "at", "fAt", "auto", "del"})
        felder.erase(key);
    return felder;
}

void Profile::touch(const QStringList &keys, qint64 nowMs)
{
    // One stamp serves the profile and all the given keys. Each changeStamp call starts from the
    // last result, and nothing is assigned until every earlier stamp has been considered, so no
    // key is left with an intermediate value.
    qint64 stamp = changeStamp(nowMs, {updatedAtMs});
    for (const QString &key : keys)
        if (const qint64 *before = fAt.find(key))
            stamp = changeStamp(stamp, {*before});
    updatedAtMs = stamp;
    for (const QString &key : keys)
        fAt.insert(key, stamp);
    isAuto = false;
}

std::chrono::hours Profile::startFenster() const
{
    // Reading limits the number only to the int range, so it is bounded here: 0 becomes 1, and
    // 5000 becomes 2160, which is 90 days.
    return std::chrono::hours(std::clamp(startStunden, 1, 2160));
}

bool Profile::setzePin(const QString &neu)
{
    if (neu.isEmpty()) {
        pin = QString();
        return true;
    }
    const QString hash = PinHash::hash(neu);
    // The field is replaced only after the hash exists, so a failure keeps the old PIN in force.
    if (hash.isEmpty())
        return false;
    pin = hash;
    return true;
}

bool Profile::pinPasst(const QString &eingabe) const
{
    // hatPin comes first so that an empty stored value never reaches the comparison.
    return hatPin() && PinHash::passt(pin, eingabe);
}

QList<Profile> pinWaechter(const QList<Profile> &profiles)
{
    // Holds copies: changing an entry does not change the profile it came from.
    QList<Profile> waechter;
    for (const Profile &p : profiles)
        if (!p.isKids && p.hatPin())
            waechter.append(p);
    return waechter;
}

QList<Profile> offeneErwachsene(const QList<Profile> &profiles)
{
    QList<Profile> offen;
    for (const Profile &p : profiles)
        if (!p.isKids && !p.hatPin())
            offen.append(p);
    return offen;
}

bool pinOeffnet(const QString &pin, const QList<Profile> &profiles)
{
    // An empty entry is turned away before any hash is computed. Each hashed guard costs a full
    // key derivation, so a wrong entry takes longer the more guards there are.
    if (pin.isEmpty())
        return false;
    const QList<Profile> waechter = pinWaechter(profiles);
    return std::any_of(waechter.begin(), waechter.end(), [&pin](const Profile &p) { return p.pinPasst(pin); });
}

QList<Profile> kinderschutzLuecke(const Profile &active, const QList<Profile> &profiles)
{
    return active.isKids ? offeneErwachsene(profiles) : QList<Profile>{};
}

EinstellungenZugang einstellungenZugang(const Profile &profile, const QList<Profile> &profiles)
{
    if (!profile.isKids)
        return EinstellungenZugang::frei;
    // One guard is enough to lock. With one adult who has a PIN and one who has none, a child
    // profile gets `nurMitPin`, although kinderschutzLuecke still lists the second adult.
    return pinWaechter(profiles).isEmpty() ? EinstellungenZugang::offenMitHinweis : EinstellungenZugang::nurMitPin;
}

QList<Profile> gleichnamigeProfile(const Profile &profile, const QString &name, const QList<Profile> &profiles)
{
    const QString gesucht = name.trimmed().toLower();
    QList<Profile> gleich;
    // The id, not the address, excludes the profile itself, since `profile` may be a copy of the
    // list entry. Both names are normalised alike, so " Kino" matches "kino".
    for (const Profile &p : profiles)
        if (p.id != profile.id && p.name.trimmed().toLower() == gesucht)
            gleich.append(p);
    return gleich;
}

} // namespace tolvek
