/*
 * Keeps the last noted quality of each stream in memory and in "stream_quality.json". `init`
 * installs the cache as the current `MeasuredHeights` and loads the file; `record` adds
 * measurements and saves. Changes to `m_entries` are made under `m_lock`, which `heightOf` takes
 * too.
 */
#include "core/metadata/stream_quality_cache.h"

#include "core/utils/clock.h"

#include <QMutexLocker>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tolvek {

namespace {

using Measurements = QHash<qint64, StreamQuality>;

// Broken JSON does not throw here but yields a value that is no object, hence no result. A single
// bad key or entry is just skipped.
std::optional<Measurements> readMeasurements(const QString &text)
{
    // A plain (sorted) object: the ordered kind looks keys up one by one, quadratic over thousands of streams.
    const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    Measurements out;
    for (const auto &[name, value] : json.items()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(name).toLongLong(&ok);
        const std::optional<StreamQuality> quality = ok ? StreamQuality::fromJson(value) : std::nullopt;
        if (quality)
            out.insert(id, *quality);
    }
    return out;
}

QString writeMeasurements(const Measurements &entries)
{
    nlohmann::json json = nlohmann::json::object();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        json[std::to_string(it.key())] = it->toJson();
    return QString::fromStdString(json.dump());
}

} // namespace

StreamQualityCache::StreamQualityCache(const Clock *clock)
    : m_clock(clock ? *clock : Clock::system()),
      m_file(
          QStringLiteral("stream_quality.json"),
          [this](const QString &text) -> std::function<void()> {
              // Parsing works on a local table; only the returned function touches `m_entries`. An
              // empty function stands for unreadable text.
              std::optional<Measurements> read = readMeasurements(text);
              if (!read)
                  return {};
              return [this, read = std::move(*read)]() mutable {
                  read.removeIf([now = m_loadNowMs](Measurements::iterator it) { return now - it->atMs > kMaxAgeMs; });
                  QMutexLocker locked(&m_lock);
                  // Measurements taken while the file was read are newer than the file's.
                  read.insert(m_entries);
                  m_entries = std::move(read);
                  keepBound();
              };
          },
          [this] { return [copy = m_entries] { return writeMeasurements(copy); }; })
{}

StreamQualityCache::~StreamQualityCache()
{
    // Uninstalls only itself: another instance may have been installed since.
    if (&MeasuredHeights::current() == this)
        MeasuredHeights::install(nullptr);
}

QCoro::Task<> StreamQualityCache::init()
{
    // The time is fixed before the load starts, because the reader measures ages against it; later
    // calls leave it alone.
    if (!m_file.loadStarted())
        m_loadNowMs = m_clock.nowMs();
    MeasuredHeights::install(this);
    co_await m_file.load();
}

std::optional<StreamQuality> StreamQualityCache::quality(qint64 streamId) const
{
    // Takes no lock, so it must run on the thread that changes the entries.
    const auto found = m_entries.constFind(streamId);
    return found == m_entries.cend() ? std::nullopt : std::optional<StreamQuality>(*found);
}

QCoro::Task<> StreamQualityCache::record(qint64 streamId, StreamQuality quality)
{
    const auto found = m_entries.constFind(streamId);
    // At equal height a small change of rate is not stored, which saves a write; the old entry
    // keeps its time.
    if (found != m_entries.cend() && found->height == quality.height &&
        std::abs(qint64(found->kbps) - quality.kbps) < kSignificantKbps)
        co_return;
    {
        // The inner block releases the lock before the save is awaited.
        QMutexLocker locked(&m_lock);
        m_entries.insert(streamId, quality);
        keepBound();
    }
    co_await m_file.save();
}

std::optional<int> StreamQualityCache::heightOf(qint64 streamId) const
{
    QMutexLocker locked(&m_lock);
    const auto found = m_entries.constFind(streamId);
    return found == m_entries.cend() ? std::nullopt : std::optional<int>(found->height);
}

// Callers hold `m_lock`. With a bound of 3 and times 10, 20, 30, 40 the cut is 20 and only 10
// goes. Entries exactly at the cut stay, so equal times can leave more than the bound.
void StreamQualityCache::keepBound()
{
    if (m_entries.size() <= kMaxEntries)
        return;
    std::vector<qint64> times;
    times.reserve(size_t(m_entries.size()));
    for (const StreamQuality &quality : std::as_const(m_entries))
        times.push_back(quality.atMs);
    const auto oldestKept = times.end() - kMaxEntries;
    std::nth_element(times.begin(), oldestKept, times.end());
    m_entries.removeIf([cut = *oldestKept](Measurements::iterator it) { return it->atMs < cut; });
}

} // namespace tolvek
