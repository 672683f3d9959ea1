/*
 * Asks the mirrors of the radio-station directory for stations and reports played ones. The
 * searches and `nachIds` build a request path and pass it to `hole`, which looks among the kept
 * answers first, then asks one mirror after another and has each body parsed on a worker thread. A
 * path's stations are kept only when there are some. Client, mirrors and kept answers live in a
 * shared `State` that each running request holds on to.
 */
#include "core/radio/radio_browser.h"

#include "core/metadata/cache_entries.h"
#include "core/net/http_client.h"
#include "core/utils/json_nesting.h"
#include "core/utils/lenient_text.h"

#include <QCoro/QCoroFuture>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

namespace tolvek {

const QStringList RadioBrowser::kSpiegel = {QStringLiteral("https://de1.api.radio-browser.info"),
                                            QStringLiteral("https://fi1.api.radio-browser.info"),
                                            QStringLiteral("https://all.api.radio-browser.info")};

namespace {

using Json = nlohmann::ordered_json;

// Both limits apply to each mirror's request separately, so a call that goes through several
// silent mirrors can take a multiple of them.
constexpr int kConnectMs = 10000;
constexpr int kReceiveMs = 20000;
// An array of station objects with flat fields; anything deeper is no directory answer.
constexpr int kAntwortTiefe = 8;

HttpClient::Optionen browserOptionen()
{
    HttpClient::Optionen optionen;
    optionen.connectTimeoutMs = kConnectMs;
    optionen.receiveTimeoutMs = kReceiveMs;
    optionen.headers = {{QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Tolvek/1.0")}};
    return optionen;
}

// The stations of a directory answer in its order; none when the body is no JSON array. An absent body counts as
// an empty array.
std::optional<QList<RadioStation>> stationsAus(const QByteArray &body)
{
    // This runs on a worker thread; an exception becomes "no usable answer" here and does not
    // reach the coroutine that awaits the result.
    try {
        // Tested first because empty text is no valid JSON and would otherwise count as this
        // mirror's failure.
        if (body.trimmed().isEmpty())
            return QList<RadioStation>{};
        if (!jsonNestingWithin(std::string_view(body.constData(), size_t(body.size())), kAntwortTiefe))
            return std::nullopt;
        const Json answer = parsedLeniently<Json>(body);
        if (answer.is_discarded() || !answer.is_array())
            return std::nullopt;
        QList<RadioStation> stations;
        stations.reserve(qsizetype(answer.size()));
        for (const Json &element : answer)
            if (std::optional<RadioStation> station = RadioStation::fromJson(element))
                stations.append(std::move(*station));
        return stations;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

// Shared so that a request under way can finish after the `RadioBrowser` is gone: each coroutine
// holds its own pointer.
struct RadioBrowser::State
{
    QStringList spiegel;
    HttpClient client{browserOptionen()};
    CacheEntries<QString, QList<RadioStation>> gemerkt{kGemerktePfade};
};

namespace {

// The stations of `path` from the first mirror that gives any; kept under the path when there are some.
QCoro::Task<RadioSuchErgebnis> hole(std::shared_ptr<RadioBrowser::State> state, QString path)
{
    // An answer is kept only once it has arrived, so two calls for the same path at the same time
    // both go to the mirrors.
    if (const QList<RadioStation> *kept = state->gemerkt.find(path))
        co_return RadioSuchErgebnis{*kept, std::nullopt, {}};
    bool beantwortet = false;
    // This text remains when the list of mirrors is empty and the loop never runs.
    QString letzterFehler = QStringLiteral("Kein Spiegel");
    QString letzterHost;
    for (const QString &spiegel : std::as_const(state->spiegel)) {
        HttpRequest request;
        request.baseUrl = spiegel;
        // The path carries its query as built: a QUrlQuery would encode the values a second time.
        request.path = path;
        request.maxBodyBytes = RadioBrowser::kAntwortCap;
        QCoro::Task<HttpAntwort> sending = state->client.senden(std::move(request));
        const HttpAntwort antwort = co_await std::move(sending);
        if (!antwort.ok()) {
            letzterFehler = antwort.fehler->message;
            letzterHost = QUrl(spiegel).host();
            continue;
        }
        QFuture<std::optional<QList<RadioStation>>> parsing = QtConcurrent::run(&stationsAus, antwort.body);
        std::optional<QList<RadioStation>> stations = co_await parsing;
        if (!stations) {
            letzterFehler = QStringLiteral("Keine gueltige Antwort");
            letzterHost = QUrl(spiegel).host();
            continue;
        }
        // Set before the test for an empty list, because an empty array is a valid answer, though
        // the next mirror is still asked. If the first mirror answers with nothing and the others
        // fail, the result is empty and without a failure.
        beantwortet = true;
        if (stations->isEmpty())
            continue;
        // Kept before the next line moves the list into the result.
        state->gemerkt.put(path, *stations);
        co_return RadioSuchErgebnis{std::move(*stations), std::nullopt, {}};
    }
    // Nothing is kept either way: the next call asks the mirrors again.
    if (beantwortet)
        co_return RadioSuchErgebnis{};
    // Reached only when no mirror gave a usable answer; text and host belong to the mirror tried
    // last.
    co_return RadioSuchErgebnis{{}, letzterFehler, letzterHost};
}

} // namespace

RadioBrowser::RadioBrowser(QStringList spiegel) : m_state(std::make_shared<State>())
{
    m_state->spiegel = std::move(spiegel);
}

RadioBrowser::~RadioBrowser() = default;

QString RadioBrowser::wertKodiert(const QString &value)
{
    // A plus sign in the value is already "%2B" by now, so each "+" put in here stands for a
    // blank: "Drum & Bass" becomes "Drum+%26+Bass".
    return QString::fromLatin1(value.toUtf8().toPercentEncoding()).replace(QLatin1String("%20"), QLatin1String("+"));
}

QCoro::Task<RadioSuchErgebnis> RadioBrowser::stationsSuche(QString key, QString value, int limit)
{
    // Only `value` is encoded; `key` goes in as it is and must be a plain parameter name. The
    // finished path is also the key of the kept answers, so another limit or another spelling such
    // as "Rock" for "rock" is a separate entry.
    const QString path = QStringLiteral("/json/stations/search?") + key + QLatin1Char('=') + wertKodiert(value) +
                         QStringLiteral("&hidebroken=true&order=clickcount&reverse=true&limit=") +
                         QString::number(limit);
    QCoro::Task<RadioSuchErgebnis> fetching = hole(m_state, path);
    co_return co_await std::move(fetching);
}

QCoro::Task<RadioSuchErgebnis> RadioBrowser::suche(QString name)
{
    return stationsSuche(QStringLiteral("name"), std::move(name), 100);
}

QCoro::Task<RadioSuchErgebnis> RadioBrowser::genre(QString tag)
{
    return stationsSuche(QStringLiteral("tag"), std::move(tag), 150);
}

QCoro::Task<RadioSuchErgebnis> RadioBrowser::land(QString countryCode)
{
    // The largest of the three limits, and the one `kAntwortCap` is measured by; raising it means
    // looking at that cap too.
    return stationsSuche(QStringLiteral("countrycode"), std::move(countryCode), 200);
}

QCoro::Task<QList<RadioStation>> RadioBrowser::nachIds(QStringList ids)
{
    // Copied before the first suspension, so that the loop does not reach through `this`, which
    // may be destroyed while a request runs.
    const std::shared_ptr<State> state = m_state;
    QList<RadioStation> stations;
    // `first` must not be asked for more elements than there are, hence the minimum: 3 ids give 3,
    // 75 give 60.
    const QStringList erste = ids.first(std::min(ids.size(), kHoechstensIds));
    for (const QString &id : erste) {
        QCoro::Task<RadioSuchErgebnis> fetching =
            hole(state, QStringLiteral("/json/stations/byuuid/") + wertKodiert(id));
        const RadioSuchErgebnis found = co_await std::move(fetching);
        // A failed id brings an empty list, so the loop goes on without a gap or an error. Each id
        // has its own path and, when found, takes one of the 128 kept places.
        stations.append(found.stations);
    }
    co_return stations;
}

QCoro::Task<> RadioBrowser::klickMelden(QString stationId)
{
    // An empty id would leave a path that names no station, so nothing is sent.
    if (stationId.isEmpty())
        co_return;
    const std::shared_ptr<State> state = m_state;
    const QString path = QStringLiteral("/json/url/") + wertKodiert(stationId);
    for (const QString &spiegel : std::as_const(state->spiegel)) {
        HttpRequest request;
        request.baseUrl = spiegel;
        request.path = path;
        request.maxBodyBytes = kKlickAntwortCap;
        QCoro::Task<HttpAntwort> sending = state->client.senden(std::move(request));
        const HttpAntwort antwort = co_await std::move(sending);
        // The first successful response ends the loop, whatever its body holds. When every mirror
        // fails the call ends the same way, and the caller learns nothing of it.
        if (antwort.ok())
            co_return;
    }
}

} // namespace tolvek
