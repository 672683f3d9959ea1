#include "core/metadata/new_items_tracker.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/utils/clock.h"
#include "core/utils/json_values.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tolvek {

namespace {

// A plain (sorted) object: the ordered kind looks keys up one by one, which makes reading 10^5 ids quadratic.
using NeuJson = nlohmann::json;

/// The account key as the file keeps it: the provider's host and user name stay out of it.
QString neuKontoSchluessel(const QString &accountKey)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(accountKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

/// Reads one object of ids and times; false when the member is there but no object.
bool neuZeitenLesen(const NeuJson &json, const char *key, QHash<qint64, qint64> &into)
{
    const auto found = json.find(key);
    if (found == json.end())
        return true;
    if (!found->is_object())
        return false;
    into.reserve(qsizetype(found->size()));
    for (const auto &[name, wert] : found->items()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(name).toLongLong(&ok);
        const std::optional<qint64> zeit = jsonTruncated(wert);
        if (ok && zeit)
            into.insert(id, *zeit);
    }
    return true;
}

/// The file's content; none when it is damaged: not an object, or a member of the wrong kind. A damaged file is not
/// read in part, as a part would mark the rest of the catalogue as new.
std::optional<NewItemsTracker::Stand> neuLesen(const QString &text)
{
    const NeuJson json = NeuJson::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    NewItemsTracker::Stand stand;
    if (const auto account = json.find("account"); account != json.end()) {
        if (!account->is_string())
            return std::nullopt;
        stand.account = QString::fromStdString(account->get<std::string>());
    }
    stand.vodBase = jsonIsTrue(json, "vodBase");
    stand.seriesBase = jsonIsTrue(json, "seriesBase");
    stand.liveBase = jsonIsTrue(json, "liveBase");
    if (!neuZeitenLesen(json, "live", stand.live) || !neuZeitenLesen(json, "vod", stand.vod))
        return std::nullopt;
    if (const auto series = json.find("series"); series != json.end()) {
        if (!series->is_object())
            return std::nullopt;
        stand.series.reserve(qsizetype(series->size()));
        for (const auto &[name, wert] : series->items()) {
            bool ok = false;
            const qint64 id = QString::fromStdString(name).toLongLong(&ok);
            if (!ok || !wert.is_object())
                continue;
            NewItemsTracker::Serie serie;
            if (const auto seen = wert.find("seen"); seen != wert.end()) {
                const std::optional<qint64> zeit = jsonTruncated(*seen);
                if (!zeit)
                    return std::nullopt;
                serie.seen = *zeit;
            }
            if (const auto mod = wert.find("mod"); mod != wert.end())
                serie.mod = QString::fromStdString(mod->is_string() ? mod->get<std::string>() : mod->dump());
            stand.series.insert(id, serie);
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
    co_await laden();
    co_await kontoPruefen(accountKey);
    if (streamIds.isEmpty())
        co_return;
    const qint64 jetzt = m_clock.nowMs();
    if (!m_stand.liveBase) {
        m_stand.live.reserve(streamIds.size());
        for (const qint64 id : std::as_const(streamIds))
            m_stand.live.insert(id, 0);
        m_stand.liveBase = true;
        co_await gespeichertMelden();
        co_return;
    }
    bool geaendert = false;
    for (const qint64 id : std::as_const(streamIds)) {
        if (!m_stand.live.contains(id)) {
            m_stand.live.insert(id, jetzt);
            geaendert = true;
        }
    }
    if (m_stand.live.removeIf(
            [&streamIds](QHash<qint64, qint64>::iterator it) { return !streamIds.contains(it.key()); }) > 0)
        geaendert = true;
    if (geaendert)
        co_await gespeichertMelden();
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
