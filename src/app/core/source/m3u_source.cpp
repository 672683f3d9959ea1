#include "core/source/m3u_source.h"

#include "core/net/http_client.h"
#include "core/utils/clock.h"
#include "core/utils/pending_results.h"
#include "core/xtream/xtream_config.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tolvek {
namespace {

// Process-wide, touched only on the event loop.
struct Cache
{
    QHash<QString, M3uContent> contents;
    QHash<QString, qint64> loadedMicros;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

// Callers of one address while its download runs share that download and its parse.
PendingResults<QString, M3uResult<M3uContent>> &downloads()
{
    static PendingResults<QString, M3uResult<M3uContent>> instance;
    return instance;
}

// Blank as text, the byte order mark and the Unicode spaces included. Decoded piece by piece: a playlist
// shows that it is not blank within its first bytes.
bool isBlank(const QByteArray &body)
{
    constexpr qsizetype kPiece = 4096;
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (qsizetype at = 0; at < body.size(); at += kPiece) {
        const QString piece = decoder.decode(QByteArrayView(body).sliced(at, std::min(kPiece, body.size() - at)));
        for (const QChar c : piece)
            if (!c.isSpace() && c != QChar(0xFEFF))
                return false;
    }
    return true;
}

} // namespace

M3uSource::M3uSource(QString m3uUrl, const Clock *clock)
    : m_m3uUrl(std::move(m3uUrl)), m_clock(clock ? clock : &Clock::system()),
      m_http(std::make_shared<HttpClient>(HttpClient::Optionen{
          .baseUrl = {},
          .connectTimeoutMs = 20000,
          .receiveTimeoutMs = 180000,
          .headers = {{"User-Agent", "Tolvek/" TOLVEK_VERSION}},
          .deadlineMs = kAnbieterFristMs,
      }))
{}

M3uSource::~M3uSource() = default;

void M3uSource::forget()
{
    cache().contents.clear();
    cache().loadedMicros.clear();
}

QCoro::Task<M3uResult<M3uContent>> M3uSource::content()
{
    const QString address = m_m3uUrl.trimmed();
    if (address.isEmpty())
        co_return {};
    const Clock *clock = m_clock;
    {
        const Cache &c = cache();
        const auto content = c.contents.constFind(address);
        const auto loaded = c.loadedMicros.constFind(address);
        if (content != c.contents.cend() && loaded != c.loadedMicros.cend() &&
            clock->nowMicros() - *loaded < kCacheMicros)
            co_return {*content};
    }
    // Named, not built inside the co_await expression: g++ 12 destroys such temporaries twice.
    PendingResults<QString, M3uResult<M3uContent>>::Start start = [http = m_http, address, clock] {
        return download(http, address, clock);
    };
    co_return co_await downloads().share(address, std::move(start));
}

QCoro::Task<M3uResult<M3uContent>> M3uSource::download(std::shared_ptr<HttpClient> http, QString address,
                                                       const Clock *clock)
{
    HttpRequest request;
    request.path = address;
    request.maxBodyBytes = kMaxPlaylistBytes;
    HttpAntwort antwort = co_await http->senden(std::move(request));
    if (!antwort.ok())
        co_return {.error = std::move(antwort.fehler)};
    if (isBlank(antwort.body))
        co_return {};

    // The worker gets the only reference to the body and hands back lists it alone has built. The future is
    // named: with g++ 12 a lambda built inside the co_await expression was destroyed twice.
    QFuture<M3uContent> parsing = QtConcurrent::run([body = std::move(antwort.body)] { return parseM3u(body); });
    M3uContent content = co_await parsing;
    cache().contents.insert(address, content);
    cache().loadedMicros.insert(address, clock->nowMicros());
    co_return {std::move(content)};
}

QCoro::Task<M3uResult<QList<LiveChannel>>> M3uSource::getLiveStreams()
{
    M3uResult<M3uContent> c = co_await content();
    co_return {std::move(c.value.liveChannels), std::move(c.error)};
}

QCoro::Task<M3uResult<QList<VodItem>>> M3uSource::getVodStreams()
{
    M3uResult<M3uContent> c = co_await content();
    co_return {std::move(c.value.films), std::move(c.error)};
}

QCoro::Task<M3uResult<QList<SeriesItem>>> M3uSource::getSeries()
{
    M3uResult<M3uContent> c = co_await content();
    co_return {std::move(c.value.series), std::move(c.error)};
}

QCoro::Task<M3uResult<QList<Episode>>> M3uSource::episodesOf(qint64 seriesId)
{
    M3uResult<M3uContent> c = co_await content();
    co_return {c.value.episodes.value(seriesId), std::move(c.error)};
}

QCoro::Task<M3uResult<QList<VodCategory>>> M3uSource::categoriesFor(QString kind)
{
    M3uResult<M3uContent> c = co_await content();
    co_return {tolvek::categoriesFor(c.value, kind), std::move(c.error)};
}

} // namespace tolvek
