/*
 * Holds each profile's station list in memory and mirrors all of them to one JSON file through
 * `CacheFile`. The constructor gives that class two functions, one turning text into lists and one
 * turning lists into text. A change first awaits `init`, then edits the list, raises `revision`
 * and awaits the save, so observers see it before it is on disk. The plain getters read memory
 * only and give nothing until the file was loaded.
 */
#include "core/radio/my_radio_stations.h"

#include "core/metadata/cache_file.h"
#include "core/utils/json_nesting.h"

#include <QSet>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;
using Listen = QHash<QString, QList<RadioStation>>;

// Profiles of station objects with flat fields.
constexpr int kDateiTiefe = 8;

// The lists of the file's text; none when it is no JSON object. Values that are no arrays are skipped, and so are
// entries that are no usable station.
std::optional<Listen> listenAus(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Checked before parsing, so that text nested too deeply never reaches the parser. The file's
    // own layout needs three levels: the object, a profile's array and a station.
    if (!jsonNestingWithin(std::string_view(utf8.constData(), size_t(utf8.size())), kDateiTiefe))
        return std::nullopt;
    // The last argument turns parse exceptions off; broken text comes back as a discarded value
    // instead.
    const Json file = Json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    if (file.is_discarded() || !file.is_object())
        return std::nullopt;
    Listen listen;
    for (const auto &[profileId, entries] : file.items()) {
        if (!entries.is_array())
            continue;
        QList<RadioStation> stations;
        for (const Json &entry : entries)
            if (std::optional<RadioStation> station = RadioStation::fromJson(entry))
                stations.append(std::move(*station));
        listen.insert(QString::fromStdString(profileId), std::move(stations));
    }
    return listen;
}

// Compact, the profiles in a fixed order so that the same lists always give the same file.
QString dateiText(const Listen &listen)
{
    // A QHash has no dependable order, so the keys are sorted. The JSON type keeps the order of
    // insertion, which carries the sorted order into the file.
    QStringList profileIds = listen.keys();
    std::sort(profileIds.begin(), profileIds.end());
    Json file = Json::object();
    for (const QString &profileId : std::as_const(profileIds)) {
        Json entries = Json::array();
        for (const RadioStation &station : listen.value(profileId))
            entries.push_back(station.toJson());
        file[profileId.toStdString()] = std::move(entries);
    }
    return QString::fromStdString(file.dump());
}

} // namespace

MyRadioStations::MyRadioStations()
{
    // Reading is split in two: this part only parses and touches no member, and the function it
    // returns puts the lists in place. An empty function means that the text was not usable, and
    // an exception while parsing counts as that too.
    auto reader = [this](const QString &text) -> std::function<void()> {
        std::optional<Listen> listen;
        try {
            listen = listenAus(text);
        } catch (...) {
        }
        if (!listen)
            return {};
        return [this, listen = std::move(*listen)] {
            m_listen = listen;
            geaendert();
        };
    };
    // The lists are copied when the snapshot is taken, which is cheap because QHash shares its
    // data. The returned function builds the text from that copy, so changes made meanwhile do not
    // reach it.
    auto snapshot = [this] { return [listen = m_listen] { return dateiText(listen); }; };
    m_file = std::make_unique<CacheFile>(kFileName, reader, snapshot, CacheFile::Unlesbar::beiseiteLegen);
}

// Defined here because `unique_ptr` needs the complete `CacheFile` to delete it, and the header
// only declares that class.
MyRadioStations::~MyRadioStations() = default;

QCoro::Task<> MyRadioStations::init()
{
    return m_file->load();
}

QList<RadioStation> MyRadioStations::fuerProfil(const QString &profileId) const
{
    return m_listen.value(profileId);
}

QStringList MyRadioStations::gruppenFuerProfil(const QString &profileId) const
{
    QStringList groups;
    bool ohneGruppe = false;
    for (const RadioStation &station : m_listen.value(profileId)) {
        if (station.group.isEmpty())
            ohneGruppe = true;
        else if (!groups.contains(station.group))
            groups.append(station.group);
    }
    // QString's own order compares code units: upper case before lower case, no locale rules.
    std::sort(groups.begin(), groups.end());
    // Appended after the sort so that it stays last: stations in "rock", in "Jazz" and in no group
    // give "Jazz", "rock", "Ohne Rubrik".
    if (ohneGruppe)
        groups.append(kOhneRubrik);
    return groups;
}

bool MyRadioStations::enthaelt(const QString &profileId, const QString &stationId) const
{
    const auto it = m_listen.constFind(profileId);
    return it != m_listen.cend() && std::any_of(it->cbegin(), it->cend(), [&](const RadioStation &station) {
               return station.stationuuid == stationId;
           });
}

QCoro::Task<bool> MyRadioStations::hinzufuegen(QString profileId, RadioStation station, QString gruppe)
{
    co_await init();
    // Tested only after the load, since before it the list may still be empty. Nothing is awaited
    // between this test and the append, so a second call cannot add the same id in between.
    if (enthaelt(profileId, station.stationuuid))
        co_return false;
    // Without `gruppe` the station goes in as passed, with the group it may already carry.
    m_listen[profileId].append(gruppe.isEmpty() ? std::move(station) : station.inGruppe(gruppe));
    geaendert();
    co_await m_file->save();
    co_return true;
}

QCoro::Task<int> MyRadioStations::uebernehmen(QString profileId, QList<RadioStation> stations, QString gruppe)
{
    co_await init();
    // The reference into the hash is valid only while no other list is inserted, so it must not be
    // used after the `co_await` below.
    QList<RadioStation> &list = m_listen[profileId];
    QSet<QString> known;
    for (const RadioStation &station : std::as_const(list))
        known.insert(station.stationuuid);
    int added = 0;
    for (RadioStation &station : stations) {
        if (known.contains(station.stationuuid))
            continue;
        // The id is noted before the next line may move the station away. With "a" in the list,
        // the input "a", "b", "b" appends one station.
        known.insert(station.stationuuid);
        list.append(gruppe.isEmpty() ? std::move(station) : station.inGruppe(gruppe));
        ++added;
    }
    if (added == 0)
        co_return 0;
    geaendert();
    co_await m_file->save();
    co_return added;
}

QCoro::Task<> MyRadioStations::entfernen(QString profileId, QString stationId)
{
    co_await init();
    const auto it = m_listen.find(profileId);
    if (it == m_listen.end())
        co_return;
    // The revision rises and the file is saved even when no station had the id.
    it->removeIf([&](const RadioStation &station) { return station.stationuuid == stationId; });
    geaendert();
    co_await m_file->save();
}

void MyRadioStations::geaendert()
{
    revision.set(revision.value() + 1);
}

} // namespace tolvek
