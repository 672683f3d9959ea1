#pragma once

#include "core/profiles/media_progress.h"
#include "core/sport/sport_ligen.h"
#include "core/utils/linked_hash.h"
#include "core/utils/ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace tolvek {

/// Item ids in the order they were added, with hashed membership.
class IdSet
{
public:
    bool contains(qint64 id) const { return m_ids.contains(id); }
    void insert(qint64 id) { m_ids.insert(id, true); }
    bool remove(qint64 id) { return m_ids.remove(id); }
    void clear() { m_ids.clear(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    qsizetype size() const { return m_ids.size(); }
    QList<qint64> ids() const;

    bool operator==(const IdSet &) const = default;

private:
    LinkedHash<qint64, bool> m_ids;
};

/// Item id to the time in ms of its last toggle; an id stamped but absent from its set was removed then.
using IdStamps = LinkedHash<qint64, qint64>;

/// The data of one profile as its data file "profile_<id>.json" holds it: list preferences, last positions in
/// the interface, favourites and watch list with their stamps, radio favourites, sport picks, rail order and watch
/// progress. The sections of the id sets are always there.
struct ProfileData
{
    ProfileData();

    int vodSortIndex = 0;
    int seriesSortIndex = 0;
    bool vodGridView = true;
    bool seriesGridView = true;
    /// Time of the last change of the four list preferences.
    qint64 prefsAt = 0;
    /// Change stamp per key of a whole value.
    OrderedMap<QString, qint64> settingsAt;
    /// The home shell's last area.
    int lastTab = 0;
    OrderedMap<QString, QString> lastCategory;
    std::optional<qint64> lastLiveChannel;
    /// "live", "vod", "series"; only "live" is in use, films and series are kept in the watch list.
    OrderedMap<QString, IdSet> favorites;
    /// "vod", "series".
    OrderedMap<QString, IdSet> gemerkt;
    OrderedMap<QString, IdStamps> favoritesAt;
    OrderedMap<QString, IdStamps> gemerktAt;
    /// Station UUIDs of the radio directory.
    QStringList radioFavorites;

    QStringList sportSportarten;
    SportLigen sportLigen;
    QStringList sportVereine;
    bool sportTickerTore = true;
    std::optional<QString> sportTickerModus;
    QList<int> bereichsleiste;

    LinkedHash<qint64, MediaProgress> movies;
    LinkedHash<QString, MediaProgress> moviesByTitle;
    LinkedHash<qint64, MediaProgress> episodes;
    LinkedHash<qint64, SeriesResume> series;
    LinkedHash<QString, SeriesResume> seriesByTitle;

    /// Keys this version does not read, and read keys whose stored value had the wrong type, each with its JSON
    /// text: written back as they were read, so that a later write loses nothing. Changing a value drops its entry.
    LinkedHash<QString, QByteArray> roh;

    /// The data of a data file's object. Every key is read on its own: a value of the wrong type leaves its
    /// member at the default and goes to `roh`.
    static ProfileData lesen(const nlohmann::ordered_json &root);
    /// The compact JSON text of the file, keys in their fixed order, then those of `roh` this version does not know.
    QString text() const;

    /// Sets the `settingsAt` stamp of each key to `nowMs`.
    void markiere(const QStringList &keys, qint64 nowMs);
    /// The value of `key` was changed here: a stored value this version could not read is replaced.
    void geaendert(const QString &key);
};

/// Moves the film and series favourites of a raw data-file object into its watch list, stamping both, and
/// empties those favourites. True when a section was moved.
bool favoritenInsGemerkte(nlohmann::ordered_json &data);

} // namespace tolvek
