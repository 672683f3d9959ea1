/*
 * Fetches help topics, and the sections of one topic, as JSON over HTTP and turns them into plain
 * value lists. Both loads build a query and a cache key and pass them to one shared fetch, which
 * asks the process-wide cache first, then sends the request and checks the body on a worker
 * thread. The fetch hands back the whole JSON document, and the load converts it in a second
 * worker job, so a cached document is converted anew each time. The cache has no lock and is
 * touched only outside the worker jobs, so loads and clearing must stay on one thread.
 */
#include "core/support/hilfe_client.h"

#include "core/config/locale_controller.h"
#include "core/config/tolvek_dio.h"
#include "core/net/http_client.h"
#include "core/support/support_http.h"
#include "core/utils/clock.h"
#include "core/utils/json_values.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>
#include <QtConcurrent>

#include <nlohmann/json.hpp>

#include <memory>

namespace tolvek {

namespace {

using Json = nlohmann::ordered_json;

/// Deeper than a guide nests (answer, sections, paragraphs, pairs); reading a deeper answer would overflow the stack.
constexpr int kHilfeTiefe = 16;

struct HilfeEintrag
{
    // Shared and const: a worker still converting the document keeps it alive when the entry is
    // evicted or cleared meanwhile.
    std::shared_ptr<const Json> daten;
    qint64 zeitUs = 0;
};

// The answers of the whole process; lost when it ends.
QHash<QString, HilfeEintrag> &hilfeCache()
{
    static QHash<QString, HilfeEintrag> eintraege;
    return eintraege;
}

std::shared_ptr<const Json> hilfeCacheLesen(const QString &key, const Clock &uhr)
{
    QHash<QString, HilfeEintrag> &cache = hilfeCache();
    const auto it = cache.constFind(key);
    if (it == cache.constEnd())
        return {};
    // An entry stored at 5'000'000 is served up to and including 3'605'000'000; one microsecond
    // later it is erased and counts as a miss.
    if (uhr.nowMicros() - it->zeitUs <= HilfeClient::kHaltbarUs)
        return it->daten;
    cache.erase(it);
    return {};
}

void hilfeCacheMerken(const QString &key, std::shared_ptr<const Json> daten, qint64 jetztUs)
{
    QHash<QString, HilfeEintrag> &cache = hilfeCache();
    // Replacing a known key does not grow the cache, so only a new key evicts. With 32 entries,
    // the 33rd key pushes out the one with the smallest store time; reading an entry does not
    // renew it.
    if (!cache.contains(key) && cache.size() >= HilfeClient::kMaxGemerkt) {
        auto aeltester = cache.begin();
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->zeitUs < aeltester->zeitUs)
                aeltester = it;
        }
        cache.erase(aeltester);
    }
    cache.insert(key, HilfeEintrag{std::move(daten), jetztUs});
}

// A field as text: empty when missing or null, a string as it is, any other value in its JSON form.
QString hilfeText(const Json &objekt, const char *name)
{
    const auto it = objekt.find(name);
    if (it == objekt.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QString hilfeText(const Json &wert)
{
    // A null element becomes the text "null" here, whereas the overload for named fields turns
    // null into an empty string.
    return wert.is_string() ? QString::fromStdString(wert.get<std::string>()) : QString::fromStdString(wert.dump());
}

const Json &hilfeListe(const Json &objekt, const char *name)
{
    // Static because a reference is returned: callers can loop over a missing or mistyped list
    // without a check, and the empty array outlives the call.
    static const Json leer = Json::array();
    const auto it = objekt.find(name);
    return it != objekt.end() && it->is_array() ? *it : leer;
}

QList<HilfeClient::Thema> hilfeThemen(const Json &antwort)
{
    QList<HilfeClient::Thema> themen;
    for (const Json &t : hilfeListe(antwort, "themen"))
        if (t.is_object())
            themen.append({hilfeText(t, "id"), hilfeText(t, "titel"), hilfeText(t, "unter"), hilfeText(t, "symbol")});
    return themen;
}

QList<HilfeClient::Abschnitt> hilfeAbschnitte(const Json &antwort)
{
    QList<HilfeClient::Abschnitt> abschnitte;
    for (const Json &a : hilfeListe(antwort, "abschnitte")) {
        // Wrong types are skipped level by level, so a malformed section or paragraph costs only
        // itself and its neighbours are still shown.
        if (!a.is_object())
            continue;
        HilfeClient::Abschnitt abschnitt{hilfeText(a, "titel"), {}};
        for (const Json &p : hilfeListe(a, "absaetze")) {
            if (!p.is_object())
                continue;
            HilfeClient::Absatz absatz;
            absatz.art = hilfeText(p, "art");
            absatz.text = hilfeText(p, "text");
            for (const Json &punkt : hilfeListe(p, "punkte"))
                absatz.punkte.append(hilfeText(punkt));
            for (const Json &paar : hilfeListe(p, "paare"))
                if (paar.is_object())
                    absatz.paare.append({hilfeText(paar, "was"), hilfeText(paar, "text")});
            absatz.url = hilfeText(p, "url");
            absatz.urlHandy = hilfeText(p, "url_handy");
            absatz.unter = hilfeText(p, "unter");
            abschnitt.absaetze.append(absatz);
        }
        abschnitte.append(abschnitt);
    }
    return abschnitte;
}

HilfeClient::Fehler hilfeServerFehler(const QString &text)
{
    return HilfeClient::Fehler{true, std::nullopt, text};
}

} // namespace

// Exactly one of the two is set: the loads test `daten` and otherwise pass `fehler` on.
struct HilfeClient::Abruf
{
    std::shared_ptr<const Json> daten;
    std::optional<Fehler> fehler;
};

struct HilfeClient::Teile
{
    explicit Teile(Optionen o) : optionen(std::move(o))
    {
        HttpClient::Optionen http;
        http.baseUrl = optionen.origin.isEmpty() ? herstellerServer() : optionen.origin;
        http.connectTimeoutMs = kVerbindenMs;
        http.receiveTimeoutMs = kEmpfangenMs;
        http.netzwerk = &netzwerk;
        // The system's trust (or the test's roots), not the pinned roots of the maker's other clients.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (optionen.wurzeln)
            tls.setCaCertificates(*optionen.wurzeln);
        // The configuration is captured by value because the callback runs for requests made long
        // after this constructor has returned.
        http.anpassen = [tls](QNetworkRequest &request) { request.setSslConfiguration(tls); };
        client.emplace(std::move(http));
    }
    const Clock &uhr() const { return optionen.clock ? *optionen.clock : Clock::system(); }

    Optionen optionen;
    // Declared before `client`, which gets its address: members are destroyed in reverse, so the
    // manager outlives the client using it.
    QNetworkAccessManager netzwerk;
    std::optional<HttpClient> client;
};

HilfeClient &HilfeClient::instance()
{
    static HilfeClient client;
    return client;
}

HilfeClient::HilfeClient() : HilfeClient(Optionen{}) {}

HilfeClient::HilfeClient(Optionen optionen) : m_teile(std::make_unique<Teile>(std::move(optionen))) {}

HilfeClient::~HilfeClient() = default;

QString HilfeClient::origin() const
{
    return m_teile->client->baseUrl();
}

QString HilfeClient::sprache()
{
    return LocaleController::instance().effective();
}

void HilfeClient::cacheLeeren()
{
    // Loads under way are not stopped and may still store their answer afterwards. Their key
    // carries the language they asked in, so it cannot be served for another one.
    hilfeCache().clear();
}

// Arguments are taken by value because the coroutine needs them after its suspensions, when the
// caller's strings may be gone.
QCoro::Task<HilfeClient::Abruf> HilfeClient::abrufen(QString query, QString key)
{
    if (std::shared_ptr<const Json> daten = hilfeCacheLesen(key, m_teile->uhr()))
        co_return Abruf{std::move(daten), std::nullopt};

    QUrl adresse(origin() + QStringLiteral("/hilfe/api.php"));
    // Callers must have percent-encoded each value already; the query is taken as it is.
    adresse.setQuery(query, QUrl::StrictMode);
    HttpRequest request;
    request.path = adresse.toString(QUrl::FullyEncoded);
    request.maxBodyBytes = kMaxBytes;
    auto senden = m_teile->client->senden(std::move(request));
    const HttpAntwort antwort = co_await senden;
    if (!antwort.ok())
        co_return Abruf{{}, Fehler{false, antwort.fehler->art, antwort.fehler->message}};

    const QByteArray body = antwort.body;
    auto lesen = QtConcurrent::run([body]() -> Abruf {
        // The order of the checks decides the message: no value means too deep, a discarded one
        // means not JSON. Testing for an object first would report unparsable text as the server's
        // fault.
        const std::optional<Json> gelesen = supportJson(body, kHilfeTiefe);
        if (!gelesen)
            return {{}, Fehler{false, std::nullopt, QStringLiteral("Die Antwort ist zu tief verschachtelt.")}};
        const Json &wurzel = *gelesen;
        if (wurzel.is_discarded())
            return {{}, Fehler{false, std::nullopt, QStringLiteral("Die Antwort ist kein JSON.")}};
        if (!wurzel.is_object())
            return {{}, hilfeServerFehler(QStringLiteral("Unerwartete Antwort"))};
        if (!jsonIsTrue(wurzel, "ok")) {
            const auto fehler = wurzel.find("error");
            // An error that is not a string is shown in its JSON form, so 404 becomes "404"; a
            // missing or null one gets the fixed text.
            const bool ohne = fehler == wurzel.end() || fehler->is_null();
            return {{}, hilfeServerFehler(ohne ? QStringLiteral("Unbekannter Fehler") : hilfeText(*fehler))};
        }
        return {std::make_shared<const Json>(wurzel), std::nullopt};
    });
    // Back from the worker, so the cache is written outside it; the entry's age counts from here,
    // not from sending.
    Abruf ergebnis = co_await lesen;
    // Only successes are kept.
    if (ergebnis.daten)
        hilfeCacheMerken(key, ergebnis.daten, m_teile->uhr().nowMicros());
    co_return ergebnis;
}

QCoro::Task<HilfeClient::Themen> HilfeClient::themenLaden()
{
    // Read once, so that query and cache key name the same language even if it changes while the
    // request runs.
    const QString code = sprache();
    const QString query = QStringLiteral("lang=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
    auto holen = abrufen(query, QStringLiteral("liste:") + code);
    const Abruf abruf = co_await holen;
    if (!abruf.daten)
        co_return Themen{{}, abruf.fehler};
    const std::shared_ptr<const Json> daten = abruf.daten;
    auto lesen = QtConcurrent::run([daten] { return hilfeThemen(*daten); });
    QList<Thema> themen = co_await lesen;
    co_return Themen{std::move(themen), std::nullopt};
}

QCoro::Task<HilfeClient::Inhalt> HilfeClient::themaLaden(QString id)
{
    const QString code = sprache();
    // The encoding keeps an id from adding parameters: "a&b" in German travels as
    // "t=a%26b&lang=de".
    const QString query = QStringLiteral("t=") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
                          QStringLiteral("&lang=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
    // The prefix keeps topics apart from the list: topic "wlan" in "de" is stored as
    // "thema:wlan:de", the list as "liste:de".
    auto holen = abrufen(query, QStringLiteral("thema:") + id + QLatin1Char(':') + code);
    const Abruf abruf = co_await holen;
    if (!abruf.daten)
        co_return Inhalt{{}, abruf.fehler};
    const std::shared_ptr<const Json> daten = abruf.daten;
    auto lesen = QtConcurrent::run([daten] { return hilfeAbschnitte(*daten); });
    QList<Abschnitt> abschnitte = co_await lesen;
    co_return Inhalt{std::move(abschnitte), std::nullopt};
}

} // namespace tolvek
