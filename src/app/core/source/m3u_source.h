#pragma once

#include "core/net/http_types.h"
#include "core/source/m3u_parser.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tolvek {

class Clock;
class HttpClient;

/// The outcome of an operation that downloads: the value, or the failure of the download.
template <typename T> struct M3uResult
{
    T value{};
    std::optional<HttpFehler> error{};

    bool ok() const { return !error.has_value(); }
};

/// The catalogue of an M3U or M3U8 playlist given by address. The playlist is downloaded on first use, parsed
/// in a worker thread and kept for six hours per address, shared by all instances of the process; callers of
/// one address while its download runs share that download. Download failures come back as the result's
/// error and leave the cache as it was; a blank playlist gives empty lists and is not kept.
class M3uSource
{
public:
    /// Bodies beyond this are refused: a playlist of a million entries still fits, while an
    /// address that turns out to be an endless stream does not fill the memory.
    static constexpr qint64 kMaxPlaylistBytes = 256ll * 1024 * 1024;
    static constexpr qint64 kCacheMicros = 6ll * 60 * 60 * 1000 * 1000;

    explicit M3uSource(QString m3uUrl, const Clock *clock = nullptr);
    ~M3uSource();

    QCoro::Task<M3uResult<QList<LiveChannel>>> getLiveStreams();
    QCoro::Task<M3uResult<QList<VodItem>>> getVodStreams();
    QCoro::Task<M3uResult<QList<SeriesItem>>> getSeries();
    /// The episodes of one series, or an empty list for an unknown id.
    QCoro::Task<M3uResult<QList<Episode>>> episodesOf(qint64 seriesId);
    /// Kind "live", "vod" or anything else for series.
    QCoro::Task<M3uResult<QList<VodCategory>>> categoriesFor(QString kind);

    /// Drops every kept playlist (when the user switches to another one).
    static void forget();

private:
    QCoro::Task<M3uResult<M3uContent>> content();
    static QCoro::Task<M3uResult<M3uContent>> download(std::shared_ptr<HttpClient> http, QString address,
                                                       const Clock *clock);

    QString m_m3uUrl;
    const Clock *m_clock;
    // Shared with running downloads, which may outlive a source dropped by its caller.
    std::shared_ptr<HttpClient> m_http;
};

} // namespace tolvek
