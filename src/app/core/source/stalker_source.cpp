#include "core/source/stalker_source.h"

#include "core/config/app_settings.h"
#include "core/net/http_client.h"
#include "core/net/query_values.h"
#include "core/source/stalker_replies.h"
#include "core/source/wrapped_text.h"
#include "core/utils/pending_results.h"
#include "core/xtream/xtream_config.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace tolvek {

namespace {

using stalker::kScheme;
/// Replies above this are read in a worker thread; pages of a dozen items are read where they arrive.
constexpr qsizetype kReadAsideBytes = 256 * 1024;

const QString kNoToken = QStringLiteral("Portal gibt kein Token heraus");
const QString kUnreadable = QStringLiteral("Antwort des Portals unlesbar");
const QString kBadMac = QStringLiteral("MAC-Adresse ungueltig");
const QString kNoLink = QStringLiteral("Portal gibt keinen Link heraus");
const QString kUnreadableCommand = QStringLiteral("Befehl der Adresse unlesbar");

using Params = QList<QPair<QString, QString>>;
using ChannelsResult = ProviderResult<QList<LiveChannel>>;
using FilmsResult = ProviderResult<QList<VodItem>>;

struct SeriesList
{
    QList<SeriesItem> series;
    QHash<qint64, QList<Episode>> episodes;
};
using SeriesResult = ProviderResult<SeriesList>;

// Process-wide, per portal and MAC; touched only on the event loop.
struct Caches
{
    QHash<QString, QString> tokens;
    QHash<QString, QList<LiveChannel>> live;
    QHash<QString, QList<VodItem>> vod;
    QHash<QString, QList<SeriesItem>> series;
    QHash<QString, QHash<qint64, QList<Episode>>> episodes;
    QHash<QString, QList<VodCategory>> genres;
    // One reading of each list per portal, shared by everyone who asks meanwhile.
    PendingResults<QString, ChannelsResult> readingLive;
    PendingResults<QString, FilmsResult> readingVod;
    PendingResults<QString, SeriesResult> readingSeries;
};

Caches &caches()
{
    static Caches instance;
    return instance;
}

// Raised by `forget`: a reading that began before keeps nothing.
quint64 &cacheGeneration()
{
    static quint64 generation = 0;
    return generation;
}

QString portalBase(const QString &address)
{
    QString base = address.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.endsWith(QLatin1String("/c")))
        base.chop(2);
    return base;
}

/// `read(body)` where it arrives when the body is small, else in a worker thread that owns its copy.
template <typename Read>
auto readAside(QByteArray body, Read read) -> QCoro::Task<std::invoke_result_t<Read, QByteArray>>
{
    using Result = std::invoke_result_t<Read, QByteArray>;
    if (body.size() < kReadAsideBytes)
        co_return read(std::move(body));
    QFuture<Result> reading = QtConcurrent::run(std::move(read), std::move(body));
    co_return co_await reading;
}

template <typename T> ProviderResult<T> okWith(T value)
{
    return ProviderResult<T>{std::move(value), std::nullopt};
}

template <typename T> ProviderResult<T> failedWith(const ProviderError &error)
{
    return ProviderResult<T>::failed(error);
}

ProviderError portalError(const QString &message)
{
    return ProviderError{QStringLiteral("Stalker-Portal: ") + message};
}

ProviderError transportError(const HttpFehler &fehler)
{
    return ProviderError{QStringLiteral("Stalker-Portal: ") + fehler.message, fehler};
}

} // namespace

struct StalkerSource::Portal
{
    QString base;
    QByteArray cookie;
    /// Key of the process-wide caches.
    QString key;
    bool macValid = false;
    Limits limits;
    HttpClient http;
};

namespace {

using Portal = StalkerSource::Portal;

/// One request of the script; the handshake goes without a token.
QCoro::Task<HttpAntwort> request(std::shared_ptr<Portal> portal, Params params, std::optional<QString> token)
{
    HttpRequest request;
    request.path = portal->base + QStringLiteral("/portal.php");
    for (const auto &[key, value] : params)
        addQueryValue(request.query, key, value);
    request.query.addQueryItem(QStringLiteral("JsHttpRequest"), QStringLiteral("1-xml"));
    request.headers.append({QByteArrayLiteral("Cookie"), portal->cookie});
    if (token)
        request.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()});
    request.maxBodyBytes = StalkerSource::kMaxReplyBytes;
    co_return co_await portal->http.senden(std::move(request));
}

QCoro::Task<ProviderResult<QString>> handshake(std::shared_ptr<Portal> portal)
{
    const Params hello{{QStringLiteral("type"), QStringLiteral("stb")},
                       {QStringLiteral("action"), QStringLiteral("handshake")},
                       {QStringLiteral("token"), QString()}};
    const std::optional<QString> noToken;
    const HttpAntwort reply = co_await request(portal, hello, noToken);
    if (!reply.ok())
        co_return failedWith<QString>(transportError(*reply.fehler));
    // Without a token the portal does not know the device: an empty catalogue would hide that.
    const std::optional<QString> token = stalker::readToken(reply.body);
    if (!token)
        co_return failedWith<QString>(portalError(kNoToken));
    caches().tokens.insert(portal->key, *token);
    // The portal wants to have handed out the profile before it answers; what it says is not needed, but
    // a failure ends this call (the token stays for the next one).
    const Params profile{{QStringLiteral("type"), QStringLiteral("stb")},
                         {QStringLiteral("action"), QStringLiteral("get_profile")}};
    const HttpAntwort profiled = co_await request(portal, profile, token);
    if (!profiled.ok())
        co_return failedWith<QString>(transportError(*profiled.fehler));
    co_return okWith(*token);
}

/// The body of a portal call, or why there is none. One 401 or 403 renews the token and repeats the call once.
QCoro::Task<ProviderResult<QByteArray>> call(std::shared_ptr<Portal> portal, Params params, bool retry = true)
{
    if (!portal->macValid)
        co_return failedWith<QByteArray>(portalError(kBadMac));
    std::optional<QString> token;
    if (const auto known = caches().tokens.constFind(portal->key); known != caches().tokens.cend()) {
        token = *known;
    } else {
        const ProviderResult<QString> handed = co_await handshake(portal);
        if (!handed.ok())
            co_return failedWith<QByteArray>(*handed.error);
        token = handed.value;
    }
    const HttpAntwort reply = co_await request(portal, params, token);
    if (reply.ok())
        co_return okWith(reply.body);
    if (retry && reply.fehler->art == HttpFehlerArt::status && (reply.status == 401 || reply.status == 403)) {
        caches().tokens.remove(portal->key);
        co_return co_await call(portal, params, false);
    }
    co_return failedWith<QByteArray>(transportError(*reply.fehler));
}

/// How a paging ended.
enum class Paged { whole, cut };

/// Pages through an ordered list, handing each page to `take`. A failure on the first page fails the list; a
/// later failure, or the end of the room the limits give, ends it `cut`.
template <typename Page, typename Take>
QCoro::Task<ProviderResult<Paged>> pages(std::shared_ptr<Portal> portal, QString type,
                                         Page (*read)(const QByteArray &, const QString &, qsizetype), Take take)
{
    qsizetype items = 0;
    qint64 bytes = 0;
    for (int p = 1; p <= StalkerSource::kMaxPages; ++p) {
        const Params params{{QStringLiteral("type"), type},
                            {QStringLiteral("action"), QStringLiteral("get_ordered_list")},
                            {QStringLiteral("category"), QStringLiteral("*")},
                            {QStringLiteral("sortby"), QStringLiteral("added")},
                            {QStringLiteral("p"), QString::number(p)}};
        ProviderResult<QByteArray> body = co_await call(portal, params);
        if (!body.ok())
            co_return p == 1 ? failedWith<Paged>(*body.error) : okWith(Paged::cut);
        bytes += body.value.size();
        if (bytes > portal->limits.bytes)
            co_return okWith(Paged::cut);
        const QString base = portal->base;
        const qsizetype room = portal->limits.items - items;
        // Named, not built inside the co_await expression: g++ 12 destroys such temporaries twice.
        const auto readPage = [read, base, room](const QByteArray &b) { return read(b, base, room); };
        Page page = co_await readAside(std::move(body.value), readPage);
        if (!page.head.read)
            co_return p == 1 ? failedWith<Paged>(portalError(kUnreadable)) : okWith(Paged::cut);
        if (page.head.entries == 0)
            co_return okWith(Paged::whole);
        const stalker::PageHead head = page.head;
        items += take(std::move(page));
        if (head.cut)
            co_return okWith(Paged::cut);
        if (head.total <= 0 || qint64(p) * head.perPage >= head.total)
            co_return okWith(Paged::whole);
    }
    co_return okWith(Paged::whole);
}

QCoro::Task<ChannelsResult> readChannels(std::shared_ptr<Portal> portal)
{
    const quint64 generation = cacheGeneration();
    const Params params{{QStringLiteral("type"), QStringLiteral("itv")},
                        {QStringLiteral("action"), QStringLiteral("get_all_channels")}};
    ProviderResult<QByteArray> body = co_await call(portal, params);
    if (!body.ok())
        co_return failedWith<QList<LiveChannel>>(*body.error);
    const QString base = portal->base;
    const qsizetype room = portal->limits.items;
    const auto readList = [base, room](const QByteArray &b) { return stalker::readChannels(b, base, room); };
    std::optional<stalker::Bounded<LiveChannel>> list = co_await readAside(std::move(body.value), readList);
    if (!list)
        co_return failedWith<QList<LiveChannel>>(portalError(kUnreadable));
    if (!list->cut && generation == cacheGeneration())
        caches().live.insert(portal->key, list->items);
    co_return okWith(std::move(list->items));
}

QCoro::Task<ChannelsResult> channels(std::shared_ptr<Portal> portal)
{
    if (const auto kept = caches().live.constFind(portal->key); kept != caches().live.cend())
        co_return okWith(*kept);
    const QString key = portal->key;
    PendingResults<QString, ChannelsResult>::Start start = [portal] { return readChannels(portal); };
    co_return co_await caches().readingLive.share(key, std::move(start));
}

QCoro::Task<ProviderResult<QList<VodCategory>>> categories(std::shared_ptr<Portal> portal, QString kindWord)
{
    const QString key = portal->key + QLatin1Char('|') + kindWord;
    if (const auto kept = caches().genres.constFind(key); kept != caches().genres.cend())
        co_return okWith(*kept);
    const quint64 generation = cacheGeneration();
    const bool live = kindWord == QLatin1String("live");
    const Params params{
        {QStringLiteral("type"), live ? QStringLiteral("itv") : kindWord},
        {QStringLiteral("action"), live ? QStringLiteral("get_genres") : QStringLiteral("get_categories")}};
    ProviderResult<QByteArray> body = co_await call(portal, params);
    if (!body.ok())
        co_return failedWith<QList<VodCategory>>(*body.error);
    std::optional<QList<VodCategory>> list = co_await readAside(std::move(body.value), &stalker::readCategories);
    if (!list)
        co_return failedWith<QList<VodCategory>>(portalError(kUnreadable));
    if (generation == cacheGeneration())
        caches().genres.insert(key, *list);
    co_return okWith(std::move(*list));
}

QCoro::Task<FilmsResult> readFilms(std::shared_ptr<Portal> portal)
{
    const quint64 generation = cacheGeneration();
    QList<VodItem> all;
    const ProviderResult<Paged> paged =
        co_await pages(portal, QStringLiteral("vod"), &stalker::readFilmPage, [&all](stalker::FilmPage page) {
            const qsizetype taken = page.films.size();
            all.append(std::move(page.films));
            return taken;
        });
    if (!paged.ok())
        co_return failedWith<QList<VodItem>>(*paged.error);
    // A list cut short is shown, but the next call reads it again.
    if (paged.value == Paged::whole && generation == cacheGeneration())
        caches().vod.insert(portal->key, all);
    co_return okWith(std::move(all));
}

QCoro::Task<FilmsResult> films(std::shared_ptr<Portal> portal)
{
    if (const auto kept = caches().vod.constFind(portal->key); kept != caches().vod.cend())
        co_return okWith(*kept);
    const QString key = portal->key;
    PendingResults<QString, FilmsResult>::Start start = [portal] { return readFilms(portal); };
    co_return co_await caches().readingVod.share(key, std::move(start));
}

QCoro::Task<SeriesResult> readSeries(std::shared_ptr<Portal> portal)
{
    const quint64 generation = cacheGeneration();
    SeriesList all;
    const ProviderResult<Paged> paged =
        co_await pages(portal, QStringLiteral("series"), &stalker::readSeriesPage, [&all](stalker::SeriesPage page) {
            const qsizetype taken = page.series.size();
            all.series.append(std::move(page.series));
            all.episodes.insert(page.episodes);
            return taken;
        });
    if (!paged.ok())
        co_return failedWith<SeriesList>(*paged.error);
    if (paged.value == Paged::whole && generation == cacheGeneration()) {
        caches().series.insert(portal->key, all.series);
        caches().episodes.insert(portal->key, all.episodes);
    }
    co_return okWith(std::move(all));
}

QCoro::Task<SeriesResult> seriesList(std::shared_ptr<Portal> portal)
{
    if (const auto kept = caches().series.constFind(portal->key); kept != caches().series.cend())
        co_return okWith(SeriesList{*kept, caches().episodes.value(portal->key)});
    const QString key = portal->key;
    PendingResults<QString, SeriesResult>::Start start = [portal] { return readSeries(portal); };
    co_return co_await caches().readingSeries.share(key, std::move(start));
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> series(std::shared_ptr<Portal> portal)
{
    SeriesResult all = co_await seriesList(std::move(portal));
    if (!all.ok())
        co_return failedWith<QList<SeriesItem>>(*all.error);
    co_return okWith(std::move(all.value.series));
}

QCoro::Task<ProviderResult<QList<Episode>>> episodes(std::shared_ptr<Portal> portal, qint64 seriesId)
{
    if (const auto kept = caches().episodes.constFind(portal->key); kept != caches().episodes.cend())
        co_return okWith(kept->value(seriesId));
    const SeriesResult all = co_await seriesList(std::move(portal));
    if (!all.ok())
        co_return failedWith<QList<Episode>>(*all.error);
    co_return okWith(all.value.episodes.value(seriesId));
}

QCoro::Task<ProviderResult<QString>> linked(std::shared_ptr<Portal> portal, QString address)
{
    if (!address.startsWith(kScheme))
        co_return okWith(address);
    const std::optional<QString> wrapped = unwrapText(kScheme, address);
    if (!wrapped)
        co_return failedWith<QString>(portalError(kUnreadableCommand));
    const QStringList parts = wrapped->split(QLatin1Char('|'));
    const QString command = parts.first();
    Params params{{QStringLiteral("type"),
                   command.contains(QLatin1String("/media/")) ? QStringLiteral("vod") : QStringLiteral("itv")},
                  {QStringLiteral("action"), QStringLiteral("create_link")},
                  {QStringLiteral("cmd"), command}};
    if (parts.size() > 1)
        params.append({QStringLiteral("series"), parts.at(1)});
    params.append({QStringLiteral("forced_storage"), QStringLiteral("undefined")});
    params.append({QStringLiteral("disable_ad"), QStringLiteral("0")});
    const ProviderResult<QByteArray> body = co_await call(portal, params);
    if (!body.ok())
        co_return failedWith<QString>(*body.error);
    const QString link = stalker::readLink(body.value);
    if (link.isEmpty())
        co_return failedWith<QString>(portalError(kNoLink));
    // Portals answer "<player> <address>"; the address is the last part.
    co_return okWith(link.contains(QLatin1Char(' ')) ? link.split(QLatin1Char(' ')).last() : link);
}

} // namespace

StalkerSource::StalkerSource(const XtreamConfig &config) : StalkerSource(config, Limits{}) {}

StalkerSource::StalkerSource(const XtreamConfig &config, Limits limits)
{
    const QString base = portalBase(config.baseUrl);
    // Stored as the user wrote it (dashes too); the portal knows the device by the form a set-top box sends.
    const std::optional<QString> sent = portalMac(config.username);
    const QString mac = sent.value_or(config.username.trimmed().toUpper());
    m_portal = std::make_shared<Portal>(Portal{
        .base = base,
        .cookie = (QStringLiteral("mac=") + mac + QStringLiteral("; stb_lang=de; timezone=Europe/Berlin")).toUtf8(),
        .key = base + QLatin1Char('|') + mac,
        .macValid = sent.has_value(),
        .limits = limits,
        .http = HttpClient(HttpClient::Optionen{
            .baseUrl = {},
            .connectTimeoutMs = 15000,
            .receiveTimeoutMs = 30000,
            .headers = {{"User-Agent", "Mozilla/5.0 (QtEmbedded; U; Linux; C) AppleWebKit/533.3 (KHTML, like Gecko) "
                                       "MAG200 stbapp ver: 2 rev: 250 Safari/533.3"},
                        {"Referer", (base + QStringLiteral("/c/")).toUtf8()},
                        {"X-User-Agent", "Model: MAG250; Link: WiFi"}},
            .deadlineMs = kAnbieterFristMs,
        }),
    });
}

StalkerSource::~StalkerSource() = default;

// Each operation holds the portal itself, so a source dropped while it runs does not pull it away.

QCoro::Task<ProviderResult<QList<VodCategory>>> StalkerSource::categoriesFor(QString kindWord)
{
    return categories(m_portal, std::move(kindWord));
}

QCoro::Task<ProviderResult<QList<LiveChannel>>> StalkerSource::getLiveStreams()
{
    return channels(m_portal);
}

QCoro::Task<ProviderResult<QList<VodItem>>> StalkerSource::getVodStreams()
{
    return films(m_portal);
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> StalkerSource::getSeries()
{
    return series(m_portal);
}

QCoro::Task<ProviderResult<QList<Episode>>> StalkerSource::episodesOf(qint64 seriesId)
{
    return episodes(m_portal, seriesId);
}

QCoro::Task<ProviderResult<QString>> StalkerSource::createLink(QString address)
{
    return linked(m_portal, std::move(address));
}

bool StalkerSource::isWrapped(const QString &address)
{
    return address.startsWith(kScheme);
}

QString StalkerSource::wrap(const QString &command, const std::optional<QString> &episode)
{
    return stalker::wrap(command, episode);
}

void StalkerSource::forget()
{
    caches() = Caches{};
    ++cacheGeneration();
}

bool StalkerSource::isValidMac(const QString &mac)
{
    return portalMac(mac).has_value();
}

std::optional<QString> StalkerSource::portalMac(const QString &mac)
{
    // It travels in the Cookie header: nothing but the digits and their separators may reach it.
    static const QRegularExpression form(QStringLiteral("^(?:[0-9A-F]{2}(?:[:-][0-9A-F]{2}){5}|[0-9A-F]{12})$"));
    QString digits = mac.trimmed().toUpper();
    if (!form.match(digits).hasMatch())
        return std::nullopt;
    digits.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
    QString sent;
    for (qsizetype i = 0; i < digits.size(); i += 2)
        sent += (i > 0 ? QStringLiteral(":") : QString()) + digits.mid(i, 2);
    return sent;
}

void StalkerSource::anmelden()
{
    CatalogSource::registerFactory(SourceKind::stalker,
                                   [](const XtreamConfig &config) { return std::make_shared<StalkerSource>(config); });
    AppSettings::instance().addSourceCacheDrop([] { forget(); });
}

} // namespace tolvek
