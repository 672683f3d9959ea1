#include "core/metadata/new_items_tracker.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/utils/clock.h"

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
    return qint64(std::clamp(std::trunc(zahl), -9.0e18, 9.0e18));
}

std::optional<qint64> neuId(std::string_view name)
{
    bool ok = false;
    const qint64 id = QByteArrayView(name.data(), qsizetype(name.size())).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool neuWahr(dom::object json, std::string_view key)
{
    bool wert = false;
    return !json.at_key(key).get_bool().get(wert) && wert;
}

/// Reads one object of ids and times; false when the member is there but no object.
bool neuZeitenLesen(dom::object json, std::string_view key, QHash<qint64, qint64> &into)
{
    dom::element member;
    if (json.at_key(key).get(member))
        return true;
    dom::object zeiten;
    if (member.get_object().get(zeiten))
        return false;
    into.reserve(qsizetype(zeiten.size()));
    for (const dom::key_value_pair feld : zeiten) {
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
            if (!id || feld.value.get_object().get(wert))
                continue;
            NewItemsTracker::Serie serie;
            if (dom::element seen; !wert.at_key("seen").get(seen)) {
                const std::optional<qint64> zeit = neuZeit(seen);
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
    if (basisDa && vorher.size() == ids.size() &&
        std::all_of(ids.cbegin(), ids.cend(), [&vorher](qint64 id) { return vorher.contains(id); }))
        return std::nullopt;
    QHash<qint64, qint64> neu;
    neu.reserve(ids.size());
    for (const qint64 id : ids) {
        const auto alt = vorher.constFind(id);
        neu.insert(id, alt != vorher.cend() ? *alt : basisDa ? jetzt : 0);
    }
    return neu;
}

} // namespace

NewItemsTracker::NewItemsTracker(const Clock *clock)
    : m_clock(clock ? *clock : Clock::system()),
      m_file(
          QStringLiteral("new_items.json"),
          [this](const QString &text) -> std::function<void()> {
              std::optional<Stand> gelesen = neuLesen(text);
              if (!gelesen)
                  return {};
              // Every change awaits the load first: nothing in memory is newer than the file.
              return [this, gelesen = std::move(*gelesen)]() mutable { m_stand = std::move(gelesen); };
          },
          [this] { return [kopie = m_stand] { return neuSchreiben(kopie); }; })
{}

NewItemsTracker::~NewItemsTracker() = default;

bool NewItemsTracker::isFresh(qint64 timeMs, qint64 nowMs, std::chrono::milliseconds window)
{
    return timeMs > 0 && nowMs - timeMs <= window.count();
}

QString NewItemsTracker::accountKey(const AppSettings &settings)
{
    return settings.xtreamHost + QLatin1Char('|') + settings.xtreamUsername.text();
}

bool NewItemsTracker::frisch(qint64 timeMs, std::chrono::milliseconds window) const
{
    return isFresh(timeMs, m_clock.nowMs(), window);
}

QCoro::Task<> NewItemsTracker::laden()
{
    co_await m_file.load();
    if (m_file.damaged() && !std::exchange(m_schadenGemeldet, true))
        CrashLog::note(QStringLiteral("Neu-Markierung: new_items.json unlesbar, neue Grundlinie"));
}

QCoro::Task<> NewItemsTracker::kontoPruefen(const QString &accountKey)
{
    const QString schluessel = neuKontoSchluessel(accountKey);
    if (m_stand.account == schluessel)
        co_return;
    // A file of an earlier version holds the key as text: the same account, stored anew without it.
    if (m_stand.account != accountKey)
        m_stand = Stand{};
    m_stand.account = schluessel;
    co_await m_file.save();
}

QCoro::Task<> NewItemsTracker::gespeichertMelden()
{
    co_await m_file.save();
    m_changes.set(m_changes.value() + 1);
}

QCoro::Task<> NewItemsTracker::syncVod(QHash<qint64, std::optional<QDateTime>> added, QString accountKey,
                                       bool kompletteListe)
{
    co_await laden();
    co_await kontoPruefen(accountKey);
    const qint64 jetzt = m_clock.nowMs();
    if (kompletteListe)
        m_vodAdded.clear();
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        if (it.value())
            m_vodAdded.insert(it.key(), it.value()->toMSecsSinceEpoch());
        else if (!kompletteListe)
            m_vodAdded.remove(it.key());
    }
    if (!m_stand.vodBase) {
        if (!kompletteListe)
            co_return;
        m_stand.vod.reserve(added.size());
        for (auto it = added.keyBegin(); it != added.keyEnd(); ++it)
            m_stand.vod.insert(*it, 0);
        m_stand.vodBase = true;
        co_await gespeichertMelden();
        co_return;
    }
    bool geaendert = false;
    for (auto it = added.keyBegin(); it != added.keyEnd(); ++it) {
        if (!m_stand.vod.contains(*it)) {
            m_stand.vod.insert(*it, jetzt);
            geaendert = true;
        }
    }
    if (kompletteListe &&
        m_stand.vod.removeIf([&added](QHash<qint64, qint64>::iterator it) { return !added.contains(it.key()); }) > 0)
        geaendert = true;
    if (geaendert)
        co_await gespeichertMelden();
}

QCoro::Task<> NewItemsTracker::syncSeries(QHash<qint64, QString> lastModified, QString accountKey, bool kompletteListe)
{
    co_await laden();
    co_await kontoPruefen(accountKey);
    const qint64 jetzt = m_clock.nowMs();
    if (!m_stand.seriesBase) {
        if (!kompletteListe)
            co_return;
        m_stand.series.reserve(lastModified.size());
        for (auto it = lastModified.cbegin(); it != lastModified.cend(); ++it)
            m_stand.series.insert(it.key(), Serie{it.value(), 0});
        m_stand.seriesBase = true;
        co_await gespeichertMelden();
        co_return;
    }
    bool geaendert = false;
    for (auto it = lastModified.cbegin(); it != lastModified.cend(); ++it) {
        const auto known = m_stand.series.find(it.key());
        if (known == m_stand.series.end()) {
            m_stand.series.insert(it.key(), Serie{it.value(), jetzt});
            geaendert = true;
        } else if (!it.value().isEmpty() && it.value() != known->mod) {
            // The provider changed the series (a new episode): it counts as new again.
            *known = Serie{it.value(), jetzt};
            geaendert = true;
        }
    }
    if (kompletteListe && m_stand.series.removeIf([&lastModified](QHash<qint64, Serie>::iterator it) {
            return !lastModified.contains(it.key());
        }) > 0)
        geaendert = true;
    if (geaendert)
        co_await gespeichertMelden();
}

QCoro::Task<> NewItemsTracker::syncLive(QSet<qint64> streamIds, QString accountKey)
{
    const quint64 lauf = ++m_liveSyncs;
    co_await laden();
    co_await kontoPruefen(accountKey);
    if (streamIds.isEmpty())
        co_return;
    const qint64 jetzt = m_clock.nowMs();
    const QString konto = m_stand.account;
    // A large provider lists a million channels: the new map is made on a worker from a shared copy of the old one.
    // A list that a newer one overtook, or of an account no longer current, is dropped; when something else changed
    // the channels meanwhile, this list is merged again into what it left.
    for (;;) {
        const QHash<qint64, qint64> vorher = m_stand.live;
        const bool basisDa = m_stand.liveBase;
        std::optional<QHash<qint64, qint64>> neu =
            co_await QtConcurrent::run(&neuLiveStand, vorher, basisDa, streamIds, jetzt);
        if (lauf != m_liveSyncs || m_stand.account != konto)
            co_return;
        if (!m_stand.live.isSharedWith(vorher) || m_stand.liveBase != basisDa)
            continue;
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
    const qint64 jetzt = m_clock.nowMs();
    return int(std::count_if(m_stand.live.cbegin(), m_stand.live.cend(),
                             [jetzt](qint64 zeit) { return isFresh(zeit, jetzt, kSenderFenster); }));
}

bool NewItemsTracker::istSenderNeu(qint64 streamId) const
{
    return frisch(m_stand.live.value(streamId), kSenderFenster);
}

qint64 NewItemsTracker::firstSeenMovie(qint64 streamId) const
{
    const auto added = m_vodAdded.constFind(streamId);
    return added != m_vodAdded.cend() ? *added : m_stand.vod.value(streamId);
}

qint64 NewItemsTracker::firstSeenSeries(qint64 seriesId) const
{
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
    const qint64 jetzt = m_clock.nowMs();
    return int(std::count_if(m_vodAdded.cbegin(), m_vodAdded.cend(),
                             [jetzt](qint64 zeit) { return isFresh(zeit, jetzt, kFilmFenster); }));
}

QCoro::Task<> NewItemsTracker::allesVergessen()
{
    co_await laden();
    m_stand = Stand{};
    m_vodAdded.clear();
    co_await gespeichertMelden();
}

} // namespace tolvek
