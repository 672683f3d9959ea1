/*
 * Fetches the provider's catalogue, programme and account data, from the player API or, for other
 * kinds of access, from a CatalogSource or a fixed answer. Each public method that returns a task
 * hands the shared State to a free coroutine, which holds it by value and so may outlive the
 * client object. API requests go through fetch, whose HTTP client passes them by ProviderHooks for
 * address, gate, repeats and failover. Lists and details are parsed on a worker thread, categories
 * and account data where the coroutine runs. Errors travel upward inside ProviderResult.
 */
#include "core/xtream/xtream_client.h"

#include "core/net/http_client.h"
#include "core/net/query_values.h"
#include "core/source/m3u_source.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/list_worker.h"
#include "core/xtream/provider_seams.h"
#include "core/xtream/xtream_parsers.h"
#include "core/xtream/xtream_urls.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <chrono>

namespace tolvek {

namespace {

// Replies beyond these sizes are refused: the small ones are a few kilobytes, and the big lists get the room of
// a playlist, so that a panel that sends without end does not fill the memory.
constexpr qint64 kMaxReplyBytes = 16ll * 1024 * 1024;
constexpr qint64 kMaxListBytes = M3uSource::kMaxPlaylistBytes;
// The wait grows with the repeat counter: 600 ms before the first repeat, 1200 ms before the
// second.
constexpr int kRepeatStepMs = 600;
constexpr int kMaxRepeats = 2;
constexpr int kCategoryRetryMs = 1'200;

// The two counters, this one and kErsatz, travel in the request's `extra` map. The hooks keep no
// state per request, so a copy sent again must carry its own counts or it would start from zero.
const QString kRetry = QStringLiteral("retry");
const QString kAction = QStringLiteral("action");
const QString kErsatz = QStringLiteral("ersatz");

// The wait used when the constructor gets no Delay. It suspends the coroutine and leaves the
// thread free.
QCoro::Task<void> sleepMs(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

/// The provider rules on every request: rewrite onto the current address, the request gate, repeats on
/// broken connections and the failover.
class ProviderHooks final : public HttpHooks
{
public:
    ProviderHooks(const XtreamConfig &config, XtreamClient::Delay delay)
        : m_addressCount(int(config.alleAdressen.size())), m_hatErsatz(config.hatErsatz()), m_delay(std::move(delay))
    {}

    /// The client whose base address follows the rewrites; it lives as long as these hooks are used.
    HttpClient *client = nullptr;

    // Runs before a request goes out and returns it as it should be sent, or together with an
    // error when it must not be sent.
    QCoro::Task<HttpVorpruefung> vorAnfrage(HttpRequest request) override
    {
        const QString current = AdressWahl::instance().aufAktuell(request.baseUrl);
        if (current != request.baseUrl) {
            request.baseUrl = current;
            // The client itself moves too, so that its next request starts from the new address
            // and XtreamClient::baseUrl() reports it.
            client->setBaseUrl(current);
        }
        // Only player-API calls count against the gate. Repeats and failover sends have the same
        // path, so they have to pass it again.
        if (request.path.contains(QLatin1String("player_api"))) {
            // Held in a local shared pointer, so that the gate stays alive while this coroutine is
            // suspended in anmelden().
            const std::shared_ptr<ProviderRequestGate> gate = ProviderRequestGate::current();
            // A refusal is reported as `abgebrochen`, a kind that beiFehler neither repeats nor
            // takes to another address.
            if (!co_await gate->anmelden())
                co_return HttpVorpruefung{request, HttpFehler{HttpFehlerArt::abgebrochen, XtreamClient::kNotaus}};
        }
        co_return HttpVorpruefung{std::move(request), std::nullopt};
    }

    void beiAntwort(const HttpRequest &request, const HttpAntwort &) override
    {
        // A path that starts with "http" is a full address of its own, so a reply to it says
        // nothing about the base address.
        if (!request.path.startsWith(QLatin1String("http")))
            AdressWahl::instance().hatGeantwortet(request.baseUrl);
    }

    // Looks for a better reply after a failure: first by repeating on the same address, then by
    // moving to another one. Returns a reply only when it is ok, else none. The request is taken
    // by value because it is needed again after each wait.
    QCoro::Task<std::optional<HttpAntwort>> beiFehler(HttpClient &http, HttpRequest request,
                                                      HttpAntwort failed) override
    {
        // Only a broken or timed-out connection goes further. A failure without error details
        // counts as `sonstiges` and ends here, as does any other kind.
        const HttpFehlerArt art = failed.fehler ? failed.fehler->art : HttpFehlerArt::sonstiges;
        if (art != HttpFehlerArt::verbindung && art != HttpFehlerArt::verbindungsTimeout)
            co_return std::nullopt;

        // Each repeat runs through all hooks again, so its own failure repeats and reports in turn.
        const int retry = request.extra.value(kRetry, 0).toInt();
        // The repeats nest instead of looping: the request with counter 0 sends a copy with 1,
        // whose own failure sends one with 2, and that one goes straight on to the failover below.
        if (retry < kMaxRepeats) {
            co_await m_delay(kRepeatStepMs * (retry + 1));
            HttpRequest again = request;
            again.extra.insert(kRetry, retry + 1);
            HttpAntwort reply = co_await http.senden(again);
            if (reply.ok())
                co_return reply;
        }

        // Counts the moves along one chain of sends, which keeps the failover from circling. With
        // three addresses a request may move at counter 0 and 1, but not at 2.
        const int ersatz = request.extra.value(kErsatz, 0).toInt();
        if (m_hatErsatz && ersatz < m_addressCount - 1) {
            // Reports the failed address and asks for the one to use instead. None or an empty one
            // means that there is nowhere to move, and the failure stands.
            const std::optional<QString> moved = AdressWahl::instance().gescheitertMit(request.baseUrl);
            if (moved && !moved->isEmpty()) {
                HttpRequest elsewhere = request;
                elsewhere.extra.insert(kErsatz, ersatz + 1);
                // The repeat counter starts afresh, so that the new address gets its own two
                // repeats before it is given up.
                elsewhere.extra.insert(kRetry, 0);
                elsewhere.baseUrl = *moved;
                http.setBaseUrl(*moved);
                HttpAntwort reply = co_await http.senden(elsewhere);
                if (reply.ok()) {
                    // Names the new address, since `request` still holds the one that failed.
                    AdressWahl::instance().hatGeantwortet(*moved);
                    co_return reply;
                }
            }
        }
        co_return std::nullopt;
    }

private:
    int m_addressCount;
    bool m_hatErsatz;
    XtreamClient::Delay m_delay;
};

// Carries an error over into a result of another value type, so that a failed fetch reaches the
// caller with its message unchanged.
template <typename T> ProviderResult<T> failedWith(const ProviderError &error)
{
    return ProviderResult<T>::failed(error);
}

template <typename T> ProviderResult<T> okWith(T value)
{
    ProviderResult<T> result;
    result.value = std::move(value);
    return result;
}

// Does for sources without a category query what the panel does for the API. With no category
// given the list passes through whole.
template <typename Item> QList<Item> inCategory(QList<Item> items, const std::optional<QString> &categoryId)
{
    if (!categoryId)
        return items;
    items.removeIf([&](const Item &item) { return item.categoryId() != categoryId; });
    return items;
}

} // namespace

// What all operations of one client share. The coroutines hold it by shared pointer, so
// configuration, hooks and HTTP client last until the final one ends.
struct XtreamClient::State
{
    // An empty `wait` falls back to sleepMs. `source` stays null for Xtream access, so code must
    // check isXtream() before it uses the source.
    State(XtreamConfig cfg, Delay wait, XtreamTimeouts timeouts)
        : config(std::move(cfg)), delay(wait ? std::move(wait) : Delay(&sleepMs)),
          hooks(std::make_shared<ProviderHooks>(config, delay)),
          http(HttpClient::Optionen{.baseUrl = config.baseUrl,
                                    .connectTimeoutMs = timeouts.connectMs,
                                    .receiveTimeoutMs = timeouts.receiveMs,
                                    .headers = {{QByteArray("User-Agent"), QByteArray("Tolvek/" TOLVEK_VERSION)}},
                                    .deadlineMs = timeouts.deadlineMs},
               hooks),
          source(config.kind == SourceKind::xtream ? nullptr : CatalogSource::forConfig(config))
    {
        // The hooks keep a bare pointer to `http`, so it has to be set before the first request,
        // and the State must stay where it was built; make_shared creates it in place.
        hooks->client = &http;
    }

    bool isXtream() const { return config.kind == SourceKind::xtream; }

    // Bundles a reply with what the parser needs to build stream addresses. An empty body becomes
    // "[]" and so reads as an empty list instead of failing as invalid JSON.
    ParseJob job(QByteArray body) const
    {
        return ParseJob{body.isEmpty() ? QByteArrayLiteral("[]") : std::move(body), config.baseUrl, config.username,
                        config.password};
    }

    // The order of these members matters: they are initialised from top to bottom, `hooks` reads
    // `config` and `delay`, and `http` takes `config` and `hooks`.
    XtreamConfig config;
    Delay delay;
    std::shared_ptr<ProviderHooks> hooks;
    HttpClient http;
    std::shared_ptr<CatalogSource> source;
};

namespace {

using State = XtreamClient::State;
using Params = QList<std::pair<QString, QString>>;

/// One player-API request; the body of a successful reply, else the transport failure. A body beyond
/// `maxBytes` is a failure too.
QCoro::Task<ProviderResult<QByteArray>> fetch(std::shared_ptr<State> state, Params params,
                                              qint64 maxBytes = kMaxReplyBytes)
{
    HttpRequest request;
    // This path is also what vorAnfrage looks for when it decides whether a request must pass the
    // gate.
    request.path = QString::fromLatin1("/player_api.php");
    request.maxBodyBytes = maxBytes;
    addQueryValue(request.query, QString::fromLatin1("username"), state->config.username);
    addQueryValue(request.query, QString::fromLatin1("password"), state->config.password);
    // The caller's parameters follow the access data. With none, as in accountInfo, the request
    // carries only user name and password.
    for (const auto &[key, value] : params)
        addQueryValue(request.query, key, value);
    const HttpAntwort reply = co_await state->http.senden(std::move(request));
    if (!reply.ok())
        co_return failedWith<QByteArray>(ProviderError{reply.fehler->message, reply.fehler});
    co_return okWith(reply.body);
}

QCoro::Task<ProviderResult<QList<VodCategory>>> fetchCategories(std::shared_ptr<State> state, QString action)
{
    Params params{{kAction, action}};
    const ProviderResult<QByteArray> body = co_await fetch(state, std::move(params));
    if (!body.ok())
        co_return failedWith<QList<VodCategory>>(*body.error);
    // Parsed right here without a worker. An empty body counts as an empty list, which
    // categories() then asks for once more.
    co_return readCategories(body.value);
}

QCoro::Task<ProviderResult<QList<VodCategory>>> categories(std::shared_ptr<State> state, QString action)
{
    // The source wants a kind, not an API action, so it is taken from the action's name:
    // "get_live_categories" gives "live", "get_series_categories" gives "series", anything else
    // "vod".
    const QString kindWord = action.contains(QLatin1String("live"))     ? QString::fromLatin1("live")
                             : action.contains(QLatin1String("series")) ? QString::fromLatin1("series")
                                                                        : QString::fromLatin1("vod");
    if (!state->isXtream())
        co_return co_await state->source->categoriesFor(kindWord);

    // Some panels answer an empty list while they are busy; one more try a little later.
    ProviderResult<QList<VodCategory>> result = co_await fetchCategories(state, action);
    // A failure is returned at once, as the hooks have already done their repeats; only an empty
    // success is worth the second try.
    if (!result.ok() || !result.value.isEmpty())
        co_return result;
    co_await state->delay(kCategoryRetryMs);
    result = co_await fetchCategories(state, action);
    if (!result.ok() || !result.value.isEmpty())
        co_return result;
    // Two empty answers in a row become an error, so that the caller can tell a busy panel from a
    // loaded list.
    co_return failedWith<QList<VodCategory>>(ProviderError{
        QString::fromLatin1("Kategorien konnten nicht geladen werden (") + action + QString::fromLatin1(").")});
}

/// Fetches a big list and parses it in a worker thread, which gets the reply to itself. A reply that is not JSON,
/// or not a list, fails, so that no cache keeps it as an empty catalogue.
template <typename Item>
QCoro::Task<ProviderResult<QList<Item>>> fetchList(std::shared_ptr<State> state, Params params, ListParser<Item> parse)
{
    ProviderResult<QByteArray> body = co_await fetch(state, std::move(params), kMaxListBytes);
    if (!body.ok())
        co_return failedWith<QList<Item>>(*body.error);
    // The body is moved, not copied: the parser can read a reply that nobody else holds in place,
    // while a shared one is copied piece by piece.
    QFuture<ProviderResult<QList<Item>>> parsing = parseInWorker(parse, state->job(std::move(body.value)));
    co_return co_await parsing;
}

Params withNumber(QString action, QString key, qint64 number)
{
    return {{kAction, std::move(action)}, {std::move(key), QString::number(number)}};
}

// Without a category the parameter is left out altogether, which asks for the whole list.
Params withCategory(QString action, const std::optional<QString> &categoryId)
{
    Params params{{kAction, std::move(action)}};
    if (categoryId)
        params.append({QString::fromLatin1("category_id"), *categoryId});
    return params;
}

QCoro::Task<ProviderResult<QList<LiveChannel>>> liveStreams(std::shared_ptr<State> state)
{
    if (!state->isXtream())
        co_return co_await state->source->getLiveStreams();
    Params params{{kAction, QString::fromLatin1("get_live_streams")}};
    co_return co_await fetchList<LiveChannel>(state, std::move(params), &parseLiveList);
}

/// A film or series list: from the source for other kinds (then filtered by category), else from the API.
template <typename Item>
QCoro::Task<ProviderResult<QList<Item>>>
categoryList(std::shared_ptr<State> state, std::optional<QString> categoryId,
             QCoro::Task<ProviderResult<QList<Item>>> (CatalogSource::*ausQuelle)(), QString action,
             ListParser<Item> parse)
{
    if (!state->isXtream()) {
        ProviderResult<QList<Item>> all = co_await (state->source.get()->*ausQuelle)();
        // The source's getter takes no category, so the filter runs afterwards. An error in the
        // result is kept and returned along with the list.
        all.value = inCategory(std::move(all.value), categoryId);
        co_return all;
    }
    Params params = withCategory(std::move(action), categoryId);
    co_return co_await fetchList<Item>(state, std::move(params), parse);
}

// Not a coroutine itself: it picks the getter, action and parser for films and returns
// categoryList's task, whose frame takes over the moved arguments. series() does the same for
// series.
QCoro::Task<ProviderResult<QList<VodItem>>> vodStreams(std::shared_ptr<State> state, std::optional<QString> categoryId)
{
    return categoryList<VodItem>(std::move(state), std::move(categoryId), &CatalogSource::getVodStreams,
                                 QString::fromLatin1("get_vod_streams"), &parseVodList);
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> series(std::shared_ptr<State> state, std::optional<QString> categoryId)
{
    return categoryList<SeriesItem>(std::move(state), std::move(categoryId), &CatalogSource::getSeries,
                                    QString::fromLatin1("get_series"), &parseSeriesList);
}

QCoro::Task<ProviderResult<SeriesDetails>> seriesDetails(std::shared_ptr<State> state, qint64 seriesId)
{
    if (!state->isXtream()) {
        const ProviderResult<QList<Episode>> episodes = co_await state->source->episodesOf(seriesId);
        if (!episodes.ok())
            co_return failedWith<SeriesDetails>(*episodes.error);
        SeriesDetails details;
        // Groups the episodes by season number in the order the source gives them: seasons 1, 1, 2
        // make two entries under 1 and one under 2. The other details keep their defaults.
        for (const Episode &episode : episodes.value)
            details.episodes[episode.season()].append(episode);
        co_return okWith(std::move(details));
    }
    Params params = withNumber(QString::fromLatin1("get_series_info"), QString::fromLatin1("series_id"), seriesId);
    const ProviderResult<QByteArray> body = co_await fetch(state, std::move(params));
    if (!body.ok())
        co_return failedWith<SeriesDetails>(*body.error);
    // The worker gets its own copies of body and configuration, so it never touches the State that
    // other operations may be using.
    QFuture<ProviderResult<SeriesDetails>> reading =
        QtConcurrent::run([body = body.value, config = state->config] { return readSeriesDetails(body, config); });
    co_return co_await reading;
}

// The details' replies are read on a worker, as the lists are: a plot of megabytes took the interface thread tens of
// milliseconds to parse.
QCoro::Task<ProviderResult<nlohmann::json>> vodInfo(std::shared_ptr<State> state, qint64 vodId)
{
    if (!state->isXtream())
        co_return okWith(nlohmann::json::object());
    Params params = withNumber(QString::fromLatin1("get_vod_info"), QString::fromLatin1("vod_id"), vodId);
    const ProviderResult<QByteArray> body = co_await fetch(state, std::move(params));
    if (!body.ok())
        co_return failedWith<nlohmann::json>(*body.error);
    QFuture<ProviderResult<nlohmann::json>> reading =
        QtConcurrent::run([body = body.value] { return readVodInfo(body); });
    co_return co_await reading;
}

// Fetches the film's info and merges it into the given item. If that request fails the caller gets
// the error, not the item it passed in. Other kinds of access return the item as it came.
QCoro::Task<ProviderResult<VodItem>> vodDetails(std::shared_ptr<State> state, VodItem item)
{
    if (!state->isXtream())
        co_return okWith(std::move(item));
    const ProviderResult<nlohmann::json> info = co_await vodInfo(state, item.streamId());
    if (!info.ok())
        co_return failedWith<VodItem>(*info.error);
    co_return okWith(vodDetailsFrom(item, info.value));
}

QCoro::Task<ProviderResult<QList<EpgEntry>>> shortEpg(std::shared_ptr<State> state, qint64 streamId, int limit)
{
    // A default result carries no error, so for other kinds of access callers see a success with
    // an empty programme.
    if (!state->isXtream())
        co_return ProviderResult<QList<EpgEntry>>{};
    Params params = withNumber(QString::fromLatin1("get_short_epg"), QString::fromLatin1("stream_id"), streamId);
    params.append({QString::fromLatin1("limit"), QString::number(limit)});
    const ProviderResult<QByteArray> body = co_await fetch(state, std::move(params));
    if (!body.ok())
        co_return failedWith<QList<EpgEntry>>(*body.error);
    QFuture<ProviderResult<QList<EpgEntry>>> reading =
        QtConcurrent::run([body = body.value] { return readShortEpg(body); });
    co_return co_await reading;
}

// Sends the request without an action, and the player API then answers with the account data.
// Other kinds of access get the empty fallback without any request.
QCoro::Task<ProviderResult<XtreamAccount>> accountInfo(std::shared_ptr<State> state)
{
    if (!state->isXtream())
        co_return okWith(XtreamAccount::fallback());
    const ProviderResult<QByteArray> body = co_await fetch(state, Params());
    if (!body.ok())
        co_return failedWith<XtreamAccount>(*body.error);
    co_return readAccount(body.value);
}

} // namespace

// The State is the client's only member, so a copied client shares the HTTP client and the address
// it has moved to.
XtreamClient::XtreamClient(XtreamConfig config, Delay delay, XtreamTimeouts timeouts)
    : m_state(std::make_shared<State>(std::move(config), std::move(delay), timeouts))
{}

// The reference points into the shared State, so it must not be kept longer than this client.
const XtreamConfig &XtreamClient::config() const
{
    return m_state->config;
}

// Read from the HTTP client, because the hooks move that address while config().baseUrl stays as
// it was given.
QString XtreamClient::baseUrl() const
{
    return m_state->http.baseUrl();
}

QCoro::Task<ProviderResult<QList<VodCategory>>> XtreamClient::getLiveCategories() const
{
    return categories(m_state, QString::fromLatin1("get_live_categories"));
}

QCoro::Task<ProviderResult<QList<VodCategory>>> XtreamClient::getVodCategories() const
{
    return categories(m_state, QString::fromLatin1("get_vod_categories"));
}

QCoro::Task<ProviderResult<QList<VodCategory>>> XtreamClient::getSeriesCategories() const
{
    return categories(m_state, QString::fromLatin1("get_series_categories"));
}

QCoro::Task<ProviderResult<QList<LiveChannel>>> XtreamClient::getLiveStreams() const
{
    return liveStreams(m_state);
}

QCoro::Task<ProviderResult<QList<VodItem>>> XtreamClient::getVodStreams(std::optional<QString> categoryId) const
{
    return vodStreams(m_state, std::move(categoryId));
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> XtreamClient::getSeries(std::optional<QString> categoryId) const
{
    return series(m_state, std::move(categoryId));
}

QCoro::Task<ProviderResult<SeriesDetails>> XtreamClient::getSeriesDetails(qint64 seriesId) const
{
    return seriesDetails(m_state, seriesId);
}

QCoro::Task<ProviderResult<nlohmann::json>> XtreamClient::getVodInfo(qint64 vodId) const
{
    return vodInfo(m_state, vodId);
}

QCoro::Task<ProviderResult<VodItem>> XtreamClient::getVodDetails(VodItem item) const
{
    return vodDetails(m_state, std::move(item));
}

QCoro::Task<ProviderResult<QList<EpgEntry>>> XtreamClient::getShortEpg(qint64 streamId, int limit) const
{
    return shortEpg(m_state, streamId, limit);
}

QCoro::Task<ProviderResult<XtreamAccount>> XtreamClient::getAccountInfo() const
{
    return accountInfo(m_state);
}

// Put together on the spot without a request, so neither the gate nor the repeats take part.
QString XtreamClient::timeshiftUrl(qint64 streamId, const QDateTime &start, int minutes) const
{
    const XtreamConfig &c = m_state->config;
    return xtreamTimeshiftUrl(c.baseUrl, c.username, c.password, streamId, start, minutes);
}

} // namespace tolvek
