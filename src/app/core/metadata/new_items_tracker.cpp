/*
 * Keeps for one provider account when each channel, film and series was first seen, and tells from
 * that what counts as new. A sync loads the file, switches to the given account, compares the
 * incoming list with the known state, on a worker for long lists, and takes the result over only
 * if it still fits what is in memory. When the saved part changed, the file is written and the
 * change counter raised. The first list accepted as baseline is recorded with time 0, which
 * `isFresh` refuses. The queries read memory only and load nothing themselves.
 */
#include "core/metadata/new_items_tracker.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/models/series_item.h"
#include "core/models/vod_item.h"
#include "core/utils/clock.h"
#include "core/utils/freed_on_worker.h"

#include <QByteArrayView>
#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tolvek {

namespace {

// The plain (sorted) kind encodes the file's texts and a "mod" that is no text, as it always did.
using NeuJson = nlohmann::json;

/// The account key as the file keeps it: the provider's host and user name stay out of it.
QString neuKontoSchluessel(const QString &accountKey)
{
    // 32 hex digits are the first 16 bytes of the digest. The same account gives the same text in
    // every run, which the comparison in `kontoPruefen` relies on.
    return QString::fromLatin1(
        QCryptographicHash::hash(accountKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

namespace dom = simdjson::dom;

/// A number as a whole count of milliseconds, a fraction cut off; none for anything else.
std::optional<qint64> neuZeit(dom::element wert)
{
    double zahl = 0;
    switch (wert.type()) {
    case dom::element_type::INT64:
        return qint64(wert.get_int64().value_unsafe());
    case dom::element_type::UINT64: {
        const uint64_t gross = wert.get_uint64().value_unsafe();
        // Whatever fits qint64 is returned exactly; just the values above 9223372036854775807 take
        // the way through double and end at the clamp.
        if (gross <= uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(gross);
        zahl = double(gross);
        break;
    }
    case dom::element_type::DOUBLE:
        zahl = wert.get_double().value_unsafe();
        break;
    default:
        return std::nullopt;
    }
    if (!std::isfinite(zahl))
        return std::nullopt;
    // 1700000000123.9 becomes 1700000000123 and -1.5 becomes -1. The bounds lie inside the range
    // of qint64, so the conversion cannot overflow.
    return qint64(std::clamp(std::trunc(zahl), -9.0e18, 9.0e18));
}

// The whole key has to be a number: "12" gives 12, while "12a" and an empty key give none, and the
// readers skip such an entry.
std::optional<qint64> neuId(std::string_view name)
{
    bool ok = false;
    const qint64 id = QByteArrayView(name.data(), qsizetype(name.size())).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool neuWahr(dom::object json, std::string_view key)
{
    bool wert = false;
    // simdjson's `get` returns an error code that is true on failure, hence the negation. A
    // missing member and one that is no boolean both read as false, that is, as no baseline yet.
    return !json.at_key(key).get_bool().get(wert) && wert;
}

/// Reads one object of ids and times; false when the member is there but no object.
bool neuZeitenLesen(dom::object json, std::string_view key, QHash<qint64, qint64> &into)
{
    dom::element member;
    // Any value fits a plain element, so an error means that the key is missing; the map then
    // stays empty and the file still counts as sound.
    if (json.at_key(key).get(member))
        return true;
    dom::object zeiten;
    if (member.get_object().get(zeiten))
        return false;
    into.reserve(qsizetype(zeiten.size()));
    for (const dom::key_value_pair feld : zeiten) {
        // An entry with an unusable id or time is left out by itself, without rejecting the file.
        const std::optional<qint64> id = neuId(feld.key);
        const std::optional<qint64> zeit = neuZeit(feld.value);
        if (id && zeit)
            into.insert(*id, *zeit);
    }
    return true;
}

/// The file's content; none when it is damaged: not an object, or a member of the wrong kind. A damaged file is not
/// read in part, as a part would mark the rest of the catalogue as new. Read with simdjson: the file holds an entry
/// for every channel of a large provider, and it is read before a start page can ask for its series.
std::optional<NewItemsTracker::Stand> neuLesen(const QString &text)
{
    // The parser owns the memory behind `json`, the elements and the string views, so it has to
    // outlive them; whatever leaves this function is copied into `stand`.
    dom::parser parser;
    const QByteArray bytes = text.toUtf8();
    dom::object json;
    if (parser.parse(bytes.constData(), size_t(bytes.size())).get_object().get(json))
        return std::nullopt;
    NewItemsTracker::Stand stand;
    if (dom::element account; !json.at_key("account").get(account)) {
        std::string_view konto;
        if (account.get_string().get(konto))
            return std::nullopt;
        stand.account = QString::fromUtf8(konto.data(), qsizetype(konto.size()));
    }
    stand.vodBase = neuWahr(json, "vodBase");
    stand.seriesBase = neuWahr(json, "seriesBase");
    stand.liveBase = neuWahr(json, "liveBase");
    if (!neuZeitenLesen(json, "live", stand.live) || !neuZeitenLesen(json, "vod", stand.vod))
        return std::nullopt;
    if (dom::element series; !json.at_key("series").get(series)) {
        dom::object alle;
        if (series.get_object().get(alle))
            return std::nullopt;
        stand.series.reserve(qsizetype(alle.size()));
        for (const dom::key_value_pair feld : alle) {
            const std::optional<qint64> id = neuId(feld.key);
            dom::object wert;
            // A key that is no id, or a value that is no object, costs only this entry.
            if (!id || feld.value.get_object().get(wert))
                continue;
            NewItemsTracker::Serie serie;
            if (dom::element seen; !wert.at_key("seen").get(seen)) {
                const std::optional<qint64> zeit = neuZeit(seen);
                // Stricter than the entry check above: a "seen" that is there but no number makes
                // the whole file count as damaged, while a missing one leaves the default.
                if (!zeit)
                    return std::nullopt;
                serie.seen = *zeit;
            }
            if (dom::element mod; !wert.at_key("mod").get(mod)) {
                std::string_view modText;
                // Anything but a text is kept as its JSON.
                serie.mod = !mod.get_string().get(modText)
                                ? QString::fromUtf8(modText.data(), qsizetype(modText.size()))
                                : QString::fromStdString(NeuJson::parse(simdjson::minify(mod)).dump());
            }
            stand.series.insert(*id, serie);
        }
    }
    return stand;
}

// QHash has no fixed order, so the ids are sorted as numbers (9 before 10) and the same state
// gives the same text at each save.
template <class Value> std::vector<qint64> neuSortierteIds(const QHash<qint64, Value> &map)
{
    std::vector<qint64> ids(map.keyBegin(), map.keyEnd());
    std::sort(ids.begin(), ids.end());
    return ids;
}

void neuZeitenSchreiben(std::string &out, const QHash<qint64, qint64> &zeiten)
{
    out += '{';
    bool erstes = true;
    for (const qint64 id : neuSortierteIds(zeiten)) {
        // `exchange` hands back the old value, so the comma is left out before the first entry
        // only: {"7":0,"12":1700000000000}.
        if (!std::exchange(erstes, false))
            out += ',';
        out += '"';
        out += std::to_string(id);
        out += "\":";
        out += std::to_string(zeiten.value(id));
    }
    out += '}';
}

/// The file in the order of its keys, built by hand: 10^5 entries are encoded here on a worker.
QString neuSchreiben(const NewItemsTracker::Stand &stand)
{
    std::string out;
    // An estimate to avoid repeated growth, not a limit: an entry such as "123456":1700000000000
    // with its comma takes 23 bytes.
    out.reserve(size_t(stand.vod.size() + stand.live.size()) * 24 + size_t(stand.series.size()) * 64 + 128);
    const auto wahr = [](bool b) { return b ? "true" : "false"; };
    out += "{\"account\":";
    out += NeuJson(stand.account.toStdString()).dump();
    out += ",\"vodBase\":";
    out += wahr(stand.vodBase);
    out += ",\"seriesBase\":";
    out += wahr(stand.seriesBase);
    out += ",\"liveBase\":";
    out += wahr(stand.liveBase);
    out += ",\"vod\":";
    neuZeitenSchreiben(out, stand.vod);
    out += ",\"live\":";
    neuZeitenSchreiben(out, stand.live);
    out += ",\"series\":{";
    bool erstes = true;
    for (const qint64 id : neuSortierteIds(stand.series)) {
        const NewItemsTracker::Serie serie = stand.series.value(id);
        if (!std::exchange(erstes, false))
            out += ',';
        out += '"';
        out += std::to_string(id);
        out += "\":{\"seen\":";
        out += std::to_string(serie.seen);
        out += ",\"mod\":";
        // `dump` adds the quotes and escapes; with the replace handler, bytes that are not valid
        // UTF-8 turn into replacement characters instead of an exception that would lose the save.
        out += NeuJson(serie.mod.toStdString()).dump(-1, ' ', false, NeuJson::error_handler_t::replace);
        out += '}';
    }
    out += "}}";
    return QString::fromStdString(out);
}

/// The channels' first-seen times after the complete list `ids` was seen at `jetzt` (0 for all of them in the
/// baseline); none when nothing changed.
std::optional<QHash<qint64, qint64>> neuLiveStand(const QHash<qint64, qint64> &vorher, bool basisDa,
                                                  const QSet<qint64> &ids, qint64 jetzt)
{
    // Equal sizes and every listed id known mean the same set, as a set holds no duplicates.
    // Without a baseline the map is built even then, so that the caller gets to set the flag.
    if (basisDa && vorher.size() == ids.size() &&
        std::all_of(ids.cbegin(), ids.cend(), [&vorher](qint64 id) { return vorher.contains(id); }))
        return std::nullopt;
    QHash<qint64, qint64> neu;
    neu.reserve(ids.size());
    for (const qint64 id : ids) {
        const auto alt = vorher.constFind(id);
        // With 5 known since 1000 and the list {5, 6} at 9000, 5 keeps 1000 and 6 gets 9000, or 0
        // when there is no baseline. An id missing from the list is not carried over, so it counts
        // as new should it return.
        neu.insert(id, alt != vorher.cend() ? *alt : basisDa ? jetzt : 0);
    }
    return neu;
}

/// What the tracker knows of the films, before and after a list is compared with it.
struct FilmStand
{
    QHash<qint64, qint64> vod;
    QHash<qint64, qint64> added;
    bool base = false;
    /// The comparison changed what is saved: it is saved and reported.
    bool melden = false;
};

// Works on its own copies and touches no member, so it can run on a worker. `stand.added` holds
// the provider's dates, `stand.vod` the first-seen times; only the latter and the baseline flag
// are saved, so a change of dates alone does not set `melden`.
FilmStand filmeAbgleichen(const QHash<qint64, std::optional<QDateTime>> &added, FilmStand stand, bool komplett,
                          qint64 jetzt)
{
    // A complete list replaces all dates; a partial one changes only the films it names, and
    // removes the date of a film it lists without one.
    if (komplett)
        stand.added = {};
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        if (it.value())
            stand.added.insert(it.key(), it.value()->toMSecsSinceEpoch());
        else if (!komplett)
            stand.added.remove(it.key());
    }
    if (!stand.base) {
        // A partial list cannot be the baseline, as every film outside it would count as new
        // afterwards. Its dates are kept all the same.
        if (!komplett)
            return stand;
        stand.vod.reserve(added.size());
        for (auto it = added.keyBegin(); it != added.keyEnd(); ++it)
            stand.vod.insert(*it, 0);
        stand.base = true;
        stand.melden = true;
        return stand;
    }
    for (auto it = added.keyBegin(); it != added.keyEnd(); ++it) {
        if (!stand.vod.contains(*it)) {
            stand.vod.insert(*it, jetzt);
            stand.melden = true;
        }
    }
    // Only a complete list proves that a film is gone. With 1, 2 and 3 known, a complete list {1,
    // 3} removes 2, while a partial one leaves it.
    if (komplett &&
        stand.vod.removeIf([&added](QHash<qint64, qint64>::iterator it) { return !added.contains(it.key()); }) > 0)
        stand.melden = true;
    return stand;
}

/// The same for the series.
struct SerienStand
{
    QHash<qint64, NewItemsTracker::Serie> series;
    bool base = false;
    bool melden = false;
};

// Follows the rules of `filmeAbgleichen` for baseline and removal, and also compares the
// provider's modification text, which can make a known series new again.
SerienStand serienAbgleichen(const QHash<qint64, QString> &lastModified, SerienStand stand, bool komplett, qint64 jetzt)
{
    if (!stand.base) {
        if (!komplett)
            return stand;
        stand.series.reserve(lastModified.size());
        for (auto it = lastModified.cbegin(); it != lastModified.cend(); ++it)
            stand.series.insert(it.key(), NewItemsTracker::Serie{it.value(), 0});
        stand.base = true;
        stand.melden = true;
        return stand;
    }
    for (auto it = lastModified.cbegin(); it != lastModified.cend(); ++it) {
        // With "100" stored, an incoming "200" replaces the text and sets the time to `jetzt`. An
        // incoming "100" changes nothing, and neither does an empty text, so a list without the
        // value does not mark its series as new or wipe what is stored.
        const auto known = stand.series.find(it.key());
        if (known == stand.series.end()) {
            stand.series.insert(it.key(), NewItemsTracker::Serie{it.value(), jetzt});
            stand.melden = true;
        } else if (!it.value().isEmpty() && it.value() != known->mod) {
            // The provider changed the series (a new episode): it counts as new again.
            *known = NewItemsTracker::Serie{it.value(), jetzt};
            stand.melden = true;
        }
    }
    if (komplett && stand.series.removeIf([&lastModified](QHash<qint64, NewItemsTracker::Serie>::iterator it) {
            return !lastModified.contains(it.key());
        }) > 0)
        stand.melden = true;
    return stand;
}

/// `arbeit` at once, or on a worker for a list of `anzahl` entries from `NewItemsTracker::kNebenherAb` on.
template <class Arbeit> QCoro::Task<std::invoke_result_t<Arbeit &>> nebenherAbAnzahl(qsizetype anzahl, Arbeit arbeit)
{
    // The length alone decides the thread, so `arbeit` must own all it reads, by value, and leave
    // the tracker's members alone.
    if (anzahl < NewItemsTracker::kNebenherAb)
        co_return arbeit();
    const QFuture<std::invoke_result_t<Arbeit &>> laufend = QtConcurrent::run(std::move(arbeit));
    co_return co_await laufend;
}

} // namespace

// Both file callbacks come in two steps. Reading parses the text without touching the members and
// returns a function that takes the result over, or an empty one for a damaged file. Saving copies
// the state first and returns a function that encodes this copy, so later changes to `m_stand` do
// not reach a text being written. Both capture `this`, so the tracker must stay at its address.
NewItemsTracker::NewItemsTracker(const Clock *clock)
    : m_clock(clock ? *clock : Clock::system()),
      m_file(
          QStringLiteral("new_items.json"),
          [this](const QString &text) -> std::function<void()> {
              std::optional<Stand> gelesen = neuLesen(text);
              if (!gelesen)
                  return {};
              // Every change awaits the load first: nothing in memory is newer than the file.
              return [this, gelesen = std::move(*gelesen)]() mutable {
                  m_stand = std::move(gelesen);
                  // Raised with each replacement of the state, so that a comparison begun on the
                  // older one is repeated.
                  ++m_fassung;
              };
          },
          [this] { return [kopie = m_stand] { return neuSchreiben(kopie); }; })
{}

NewItemsTracker::~NewItemsTracker() = default;

bool NewItemsTracker::isFresh(qint64 timeMs, qint64 nowMs, std::chrono::milliseconds window)
{
    // Time 0 means baseline or unknown and is never fresh. With a window of 1000 ms at 5000, 4000
    // is fresh and 3999 is not; a time ahead of the clock gives a negative age and counts as
    // fresh.
    return timeMs > 0 && nowMs - timeMs <= window.count();
}

QString NewItemsTracker::accountKey(const AppSettings &settings)
{
    // Holds the host and user name in plain form; `neuKontoSchluessel` turns it into the stored
    // key.
    return settings.xtreamHost + QLatin1Char('|') + settings.xtreamUsername.text();
}

bool NewItemsTracker::frisch(qint64 timeMs, std::chrono::milliseconds window) const
{
    return isFresh(timeMs, m_clock.nowMs(), window);
}

QCoro::Task<> NewItemsTracker::laden()
{
    co_await m_file.load();
    // Each sync comes through here, so the flag limits the note to one for each tracker. It is
    // raised only when the file is damaged, as the second operand runs only then.
    if (m_file.damaged() && !std::exchange(m_schadenGemeldet, true))
        CrashLog::note(QStringLiteral("Neu-Markierung: new_items.json unlesbar, neue Grundlinie"));
}

QCoro::Task<> NewItemsTracker::kontoPruefen(const QString &accountKey)
{
    const QString schluessel = neuKontoSchluessel(accountKey);
    if (m_stand.account == schluessel)
        co_return;
    // A file of an earlier version holds the key as text: the same account, stored anew without it.
    if (m_stand.account != accountKey) {
        // The times of another account say nothing about this one. With the baseline flags gone as
        // well, the next complete list is taken as known rather than as all new.
        m_stand = Stand{};
        ++m_fassung;
    }
    // Set before the save suspends, so a second sync for the same account that comes in meanwhile
    // finds the key in place and does not reset or save again.
    m_stand.account = schluessel;
    co_await m_file.save();
}

QCoro::Task<> NewItemsTracker::gespeichertMelden()
{
    co_await m_file.save();
    // Raised after the save has been awaited; a counter gives observers a different value at each
    // report.
    m_changes.set(m_changes.value() + 1);
}

QCoro::Task<> NewItemsTracker::syncVod(QHash<qint64, std::optional<QDateTime>> added, QString accountKey,
                                       bool kompletteListe)
{
    co_await laden();
    co_await kontoPruefen(accountKey);
    // Read once, before the loop: all new films of one report share the time, and a repeated
    // comparison does not shift it.
    const qint64 jetzt = m_clock.nowMs();
    const bool nebenher = added.size() >= kNebenherAb;
    for (;;) {
        // The version is remembered before the state is copied and compared after the await. Films
        // and series share this counter, so a series report taken over meanwhile also makes a film
        // comparison start again.
        const quint64 fassung = m_fassung;
        // The hashes are implicitly shared, so these copies cost little until one side is changed.
        // `added` is copied, not moved, as a repeat needs it again.
        auto arbeit = [added, stand = FilmStand{m_stand.vod, m_vodAdded, m_stand.vodBase}, kompletteListe,
                       jetzt]() mutable { return filmeAbgleichen(added, std::move(stand), kompletteListe, jetzt); };
        QCoro::Task<FilmStand> abgleich = nebenherAbAnzahl(added.size(), std::move(arbeit));
        FilmStand neu = co_await std::move(abgleich);
        // Another report changed what is known meanwhile: compared again with that.
        if (fassung != m_fassung)
            continue;
        // From the version check to the last assignment nothing suspends, so no other sync on this
        // thread can get in between. The version rises even when the comparison found nothing to
        // save.
        ++m_fassung;
        QHash<qint64, qint64> altVod = std::exchange(m_stand.vod, std::move(neu.vod));
        QHash<qint64, qint64> altAdded = std::exchange(m_vodAdded, std::move(neu.added));
        m_stand.vodBase = neu.base;
        // Releasing hashes of this size takes time as well, so for long lists the old maps and the
        // input are handed to a worker.
        if (nebenher) {
            freeOnWorker(std::move(altVod));
            freeOnWorker(std::move(altAdded));
            freeOnWorker(std::move(added));
        }
        if (neu.melden)
            co_await gespeichertMelden();
        co_return;
    }
}

QCoro::Task<> NewItemsTracker::syncSeries(QHash<qint64, QString> lastModified, QString accountKey, bool kompletteListe)
{
    co_await laden();
    co_await kontoPruefen(accountKey);
    const qint64 jetzt = m_clock.nowMs();
    const bool nebenher = lastModified.size() >= kNebenherAb;
    for (;;) {
        const quint64 fassung = m_fassung;
        // The same scheme as in `syncVod`: compare on copies, then take over only if the version
        // stood still. There is no counterpart to the provider's dates, since the modification
        // text is part of the saved entry.
        auto arbeit = [lastModified, stand = SerienStand{m_stand.series, m_stand.seriesBase}, kompletteListe,
                       jetzt]() mutable {
            return serienAbgleichen(lastModified, std::move(stand), kompletteListe, jetzt);
        };
        QCoro::Task<SerienStand> abgleich = nebenherAbAnzahl(lastModified.size(), std::move(arbeit));
        SerienStand neu = co_await std::move(abgleich);
        if (fassung != m_fassung)
            continue;
        // Raised here too, so a film comparison still under way will notice this change.
        ++m_fassung;
        QHash<qint64, Serie> alt = std::exchange(m_stand.series, std::move(neu.series));
        m_stand.seriesBase = neu.base;
        if (nebenher) {
            freeOnWorker(std::move(alt));
            freeOnWorker(std::move(lastModified));
        }
        if (neu.melden)
            co_await gespeichertMelden();
        co_return;
    }
}

QCoro::Task<> NewItemsTracker::syncVodList(QList<VodItem> films, QString accountKey, bool kompletteListe)
{
    // Read before the list is moved into the lambda, after which `films` no longer holds it.
    const qsizetype anzahl = films.size();
    auto lesen = [films = std::move(films)] {
        QHash<qint64, std::optional<QDateTime>> zeiten;
        zeiten.reserve(films.size());
        // If a stream id is listed twice, the later film's date wins, as `insert` overwrites.
        for (const VodItem &film : films)
            zeiten.insert(film.streamId(), film.added());
        return zeiten;
    };
    QCoro::Task<QHash<qint64, std::optional<QDateTime>>> gelesen = nebenherAbAnzahl(anzahl, std::move(lesen));
    QHash<qint64, std::optional<QDateTime>> added = co_await std::move(gelesen);
    QCoro::Task<> abgleich = syncVod(std::move(added), std::move(accountKey), kompletteListe);
    co_await std::move(abgleich);
}

QCoro::Task<> NewItemsTracker::syncSeriesList(QList<SeriesItem> series, QString accountKey, bool kompletteListe)
{
    // As in `syncVodList`, the size is taken before the move; the lambda then owns the series and
    // can build the map on a worker.
    const qsizetype anzahl = series.size();
    auto lesen = [series = std::move(series)] {
        QHash<qint64, QString> staende;
        staende.reserve(series.size());
        for (const SeriesItem &serie : series)
            staende.insert(serie.seriesId(), serie.lastModified());
        return staende;
    };
    QCoro::Task<QHash<qint64, QString>> gelesen = nebenherAbAnzahl(anzahl, std::move(lesen));
    QHash<qint64, QString> lastModified = co_await std::move(gelesen);
    QCoro::Task<> abgleich = syncSeries(std::move(lastModified), std::move(accountKey), kompletteListe);
    co_await std::move(abgleich);
}

QCoro::Task<> NewItemsTracker::syncLive(QSet<qint64> streamIds, QString accountKey)
{
    // Numbered before the first suspension, so the order of the calls decides which list is the
    // newest, not the order in which their loads resume.
    const quint64 lauf = ++m_liveSyncs;
    co_await laden();
    co_await kontoPruefen(accountKey);
    // An empty list is not taken as a catalogue without channels: it would erase all first-seen
    // times, and every channel would come back as new. It still switches the account and overtakes
    // older lists.
    if (streamIds.isEmpty())
        co_return;
    const qint64 jetzt = m_clock.nowMs();
    const QString konto = m_stand.account;
    // A large provider lists a million channels: the new map is made on a worker from a shared copy of the old one.
    // A list that a newer one overtook, or of an account no longer current, is dropped; when something else changed
    // the channels meanwhile, this list is merged again into what it left.
    for (;;) {
        // This copy shares its data with `m_stand.live`, which makes it a marker as well: any
        // write to the member detaches it, and `isSharedWith` below then returns false. That
        // stands in for the version counter, which this method neither reads nor raises.
        const QHash<qint64, qint64> vorher = m_stand.live;
        const bool basisDa = m_stand.liveBase;
        std::optional<QHash<qint64, qint64>> neu =
            co_await QtConcurrent::run(&neuLiveStand, vorher, basisDa, streamIds, jetzt);
        if (lauf != m_liveSyncs || m_stand.account != konto)
            co_return;
        if (!m_stand.live.isSharedWith(vorher) || m_stand.liveBase != basisDa)
            continue;
        // None means that the baseline exists and holds the same channels, so there is nothing to
        // save or report.
        if (!neu)
            co_return;
        m_stand.live = std::move(*neu);
        m_stand.liveBase = true;
        co_await gespeichertMelden();
        co_return;
    }
}

int NewItemsTracker::neueSenderAnzahl() const
{
    // The clock is read once, so all channels are measured against the same moment; baseline
    // channels have time 0 and drop out.
    const qint64 jetzt = m_clock.nowMs();
    return int(std::count_if(m_stand.live.cbegin(), m_stand.live.cend(),
                             [jetzt](qint64 zeit) { return isFresh(zeit, jetzt, kSenderFenster); }));
}

bool NewItemsTracker::istSenderNeu(qint64 streamId) const
{
    // An unknown channel gives 0 from `value` and is therefore not new.
    return frisch(m_stand.live.value(streamId), kSenderFenster);
}

qint64 NewItemsTracker::firstSeenMovie(qint64 streamId) const
{
    // The provider's date goes before the tracker's own time. A film first seen today but added
    // long ago is not new, while a baseline film with a recent date is. Without either, the result
    // is 0.
    const auto added = m_vodAdded.constFind(streamId);
    return added != m_vodAdded.cend() ? *added : m_stand.vod.value(streamId);
}

qint64 NewItemsTracker::firstSeenSeries(qint64 seriesId) const
{
    // For a series the provider has changed, this is the time the change was noticed, as
    // `serienAbgleichen` overwrites `seen`.
    const auto serie = m_stand.series.constFind(seriesId);
    return serie == m_stand.series.cend() ? 0 : serie->seen;
}

bool NewItemsTracker::isNewMovie(qint64 streamId) const
{
    return frisch(firstSeenMovie(streamId), kFilmFenster);
}

bool NewItemsTracker::isNewSeries(qint64 seriesId) const
{
    return frisch(firstSeenSeries(seriesId), kFilmFenster);
}

int NewItemsTracker::neuAufDemServer() const
{
    // Counts by the provider's dates alone: films without one are left out, even if `isNewMovie`
    // calls them new by their first-seen time.
    const qint64 jetzt = m_clock.nowMs();
    return int(std::count_if(m_vodAdded.cbegin(), m_vodAdded.cend(),
                             [jetzt](qint64 zeit) { return isFresh(zeit, jetzt, kFilmFenster); }));
}

QCoro::Task<> NewItemsTracker::allesVergessen()
{
    // Loaded first, since a load that came later would put the old state back over the emptied
    // one.
    co_await laden();
    m_stand = Stand{};
    m_vodAdded.clear();
    // Film and series comparisons under way see the new version and start again from the empty
    // state. A channel merge notices by the account key, which the reset has cleared, and drops
    // its list.
    ++m_fassung;
    co_await gespeichertMelden();
}

} // namespace tolvek
