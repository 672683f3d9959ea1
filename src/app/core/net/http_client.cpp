#include "core/net/http_client.h"

#include "core/net/cancel_token.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace tolvek {

namespace {

HttpFehlerArt artOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpFehlerArt::verbindung;
    case QNetworkReply::TimeoutError:
        return HttpFehlerArt::verbindungsTimeout;
    case QNetworkReply::OperationCanceledError:
        return HttpFehlerArt::abgebrochen;
    default:
        return HttpFehlerArt::sonstiges;
    }
}

// What the process's requests to one server are doing. A request that waits in Qt's per-host queue behind
// requests that are on the wire, or that made progress a moment ago, waits for a free connection, not for a
// connection that cannot be made.
struct ServerActivity
{
    int onTheWire = 0;
    std::optional<qint64> lastProgressMs;
};

QHash<QString, ServerActivity> &activities()
{
    static QHash<QString, ServerActivity> map;
    return map;
}

qint64 monotonicMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

QString serverOf(const QUrl &url)
{
    return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') +
           QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

void noteProgress(const QString &server)
{
    activities()[server].lastProgressMs = monotonicMs();
}

bool isBusy(const QString &server, int withinMs)
{
    const ServerActivity activity = activities().value(server);
    return activity.onTheWire > 0 || (activity.lastProgressMs && monotonicMs() - *activity.lastProgressMs < withinMs);
}

/// Counts one request as on the wire from `begin` until it ends.
class OnTheWire
{
public:
    explicit OnTheWire(QString server) : m_server(std::move(server)) {}
    OnTheWire(const OnTheWire &) = delete;
    OnTheWire &operator=(const OnTheWire &) = delete;
    ~OnTheWire()
    {
        if (m_counted)
            --activities()[m_server].onTheWire;
    }

    void begin()
    {
        if (!m_counted)
            ++activities()[m_server].onTheWire;
        m_counted = true;
    }

private:
    QString m_server;
    bool m_counted = false;
};

} // namespace

bool HttpRequest::pathIsAbsolute() const
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QUrl HttpRequest::url() const
{
    QString text = path;
    if (!pathIsAbsolute()) {
        QString base = baseUrl;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        text = base + (path.startsWith(QLatin1Char('/')) || path.isEmpty() ? path : QLatin1Char('/') + path);
    }
    QUrl url(text);
    if (!query.isEmpty()) {
        QUrlQuery merged(url);
        for (const auto &[key, value] : query.queryItems(QUrl::FullyEncoded))
            merged.addQueryItem(key, value);
        url.setQuery(merged);
    }
    return url;
}

QByteArray HttpAntwort::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpAntwort HttpAntwort::failed(HttpFehlerArt art, QString message, int status)
{
    HttpAntwort antwort;
    antwort.status = status;
    antwort.fehler = HttpFehler{art, std::move(message), status};
    return antwort;
}

namespace {

// Every failure names the host it concerns, whichever step of the request failed.
void hostEintragen(HttpAntwort &antwort, const HttpRequest &request)
{
    if (antwort.fehler && antwort.fehler->host.isEmpty())
        antwort.fehler->host = request.url().host().toLower();
}

} // namespace

QCoro::Task<HttpVorpruefung> HttpHooks::vorAnfrage(HttpRequest request)
{
    co_return HttpVorpruefung{std::move(request), std::nullopt};
}

void HttpHooks::beiAntwort(const HttpRequest &, const HttpAntwort &) {}

QCoro::Task<std::optional<HttpAntwort>> HttpHooks::beiFehler(HttpClient &, HttpRequest, HttpAntwort)
{
    co_return std::nullopt;
}

HttpClient::HttpClient(Optionen optionen, std::shared_ptr<HttpHooks> hooks)
    : m_optionen(std::move(optionen)), m_hooks(hooks ? std::move(hooks) : std::make_shared<HttpHooks>())
{}

namespace {

QPointer<QNetworkAccessManager> &geteiltesNetzwerk()
{
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

// Runs at the start of the application's destructor: the manager and its connection thread end while the
// application still stands, not among its children after the event dispatcher is gone.
void netzwerkBeenden()
{
    delete geteiltesNetzwerk().data();
}

} // namespace

QNetworkAccessManager &HttpClient::netzwerk()
{
    QPointer<QNetworkAccessManager> &manager = geteiltesNetzwerk();
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        if (QCoreApplication::instance())
            qAddPostRoutine(netzwerkBeenden);
    }
    return *manager;
}

QCoro::Task<HttpAntwort> HttpClient::get(QString path, QUrlQuery query)
{
    HttpRequest request;
    request.path = std::move(path);
    request.query = std::move(query);
    co_return co_await senden(std::move(request));
}

QCoro::Task<HttpAntwort> HttpClient::senden(HttpRequest request)
{
    if (request.baseUrl.isEmpty())
        request.baseUrl = m_optionen.baseUrl;
    // The hooks may outlive a client that is dropped while a request runs.
    const std::shared_ptr<HttpHooks> hooks = m_hooks;
    HttpVorpruefung pruefung = co_await hooks->vorAnfrage(std::move(request));
    if (pruefung.abgelehnt) {
        HttpAntwort antwort;
        antwort.fehler = std::move(pruefung.abgelehnt);
        hostEintragen(antwort, pruefung.request);
        co_return antwort;
    }
    request = std::move(pruefung.request);
    HttpAntwort antwort = co_await uebertragen(request);
    if (antwort.ok()) {
        hooks->beiAntwort(request, antwort);
        co_return antwort;
    }
    hostEintragen(antwort, request);
    std::optional<HttpAntwort> replaced = co_await hooks->beiFehler(*this, request, antwort);
    if (replaced) {
        hostEintragen(*replaced, request);
        co_return std::move(*replaced);
    }
    co_return antwort;
}

QCoro::Task<HttpAntwort> HttpClient::uebertragen(HttpRequest request)
{
    const QUrl url = request.url();
    if (!url.isValid() || url.host().isEmpty())
        co_return HttpAntwort::failed(HttpFehlerArt::sonstiges, QStringLiteral("Ungueltige Adresse"));
    if (request.abbruch && request.abbruch->isCancelled())
        co_return HttpAntwort::failed(HttpFehlerArt::abgebrochen, request.abbruch->reason());

    QNetworkRequest netRequest(url);
    for (const auto &[name, value] : m_optionen.headers)
        netRequest.setRawHeader(name, value);
    for (const auto &[name, value] : request.headers)
        netRequest.setRawHeader(name, value);
    // Time-outs are ours; Qt's single transfer time-out would blur connect and receive.
    netRequest.setTransferTimeout(0);
    if (m_optionen.anpassen)
        m_optionen.anpassen(netRequest);

    // Without a body no upload device is attached: with one, Qt reports the request as sent only late.
    QNetworkAccessManager &manager = m_optionen.netzwerk ? *m_optionen.netzwerk : netzwerk();
    QNetworkReply *raw = request.body.isEmpty() ? manager.sendCustomRequest(netRequest, request.method)
                                                : manager.sendCustomRequest(netRequest, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) { r->deleteLater(); });

    enum class Grund { keiner, verbindung, empfang, frist, zuGross, ziel, abgelehnt, abbruch } grund = Grund::keiner;
    const int connectMs = request.connectTimeoutMs.value_or(m_optionen.connectTimeoutMs);
    const int receiveMs = request.receiveTimeoutMs.value_or(m_optionen.receiveTimeoutMs);
    const std::optional<int> fristMs = request.deadlineMs ? request.deadlineMs : m_optionen.deadlineMs;

    // Context of every handler below: they refer to this frame and end with it.
    QObject scope;
    QTimer connectTimer, receiveTimer, deadlineTimer;
    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    deadlineTimer.setSingleShot(true);
    const QString server = serverOf(url);
    OnTheWire wire(server);
    bool connecting = false;
    QObject::connect(&connectTimer, &QTimer::timeout, &scope, [&] {
        // Still waiting in Qt's queue for one of the connections that serve other requests.
        if (!connecting && isBusy(server, connectMs)) {
            connectTimer.start(connectMs);
            return;
        }
        grund = Grund::verbindung;
        raw->abort();
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, &scope, [&] {
        grund = Grund::empfang;
        raw->abort();
    });
    // A server that trickles its reply resets the receive time-out with every piece; the deadline does not wait.
    QObject::connect(&deadlineTimer, &QTimer::timeout, &scope, [&] {
        grund = Grund::frist;
        raw->abort();
    });
    // Requests beyond Qt's connections per host wait in its queue; that wait is no connection failure. The
    // connect time-out counts from the send and starts again when a socket starts connecting for this request;
    // the connect phase ends when the request is on the wire (on a reused connection only that is seen). From
    // then on the receive time-out counts the silence between pieces of the reply.
    auto startedConnecting = [&] {
        connecting = true;
        if (connectMs > 0) {
            receiveTimer.stop();
            connectTimer.start(connectMs);
        }
    };
    auto sent = [&] {
        wire.begin();
        noteProgress(server);
        connectTimer.stop();
        if (receiveMs > 0)
            receiveTimer.start(receiveMs);
    };
    QObject::connect(raw, &QNetworkReply::socketStartedConnecting, &scope, startedConnecting);
    // A body announced beyond the cap is refused with its headers: what follows of it, or the silence after them,
    // is not waited for.
    const auto angekuendigtZuGross = [&] {
        const QVariant laenge = raw->header(QNetworkRequest::ContentLengthHeader);
        return laenge.isValid() && laenge.toLongLong() > request.maxBodyBytes;
    };
    QObject::connect(raw, &QNetworkReply::requestSent, &scope, sent);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &scope, [&] {
        sent();
        if (grund == Grund::keiner && angekuendigtZuGross()) {
            grund = Grund::zuGross;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::uploadProgress, &scope, [&](qint64 bytes, qint64) {
        if (bytes > 0)
            sent();
    });
    // The first reason to end a transfer stands: an abort reports the progress once more, with the announced total.
    QObject::connect(raw, &QNetworkReply::downloadProgress, &scope, [&](qint64 received, qint64 total) {
        sent();
        if (grund == Grund::keiner && (received > request.maxBodyBytes || total > request.maxBodyBytes)) {
            grund = Grund::zuGross;
            raw->abort();
        }
    });
    // A token may be cancelled after the manager, and with it the reply, is gone (a recording at the program's end).
    if (request.abbruch)
        QObject::connect(request.abbruch.get(), &CancelToken::cancelled, &scope,
                         [&, lebendig = QPointer<QNetworkReply>(raw)] {
                             if (grund == Grund::keiner)
                                 grund = Grund::abbruch;
                             if (lebendig)
                                 lebendig->abort();
                         });
    // A body with a target goes there as it arrives, once its status and headers have shown that it is the body
    // that was asked for: an error page never lands in the target. A target that refuses it ends the transfer.
    std::optional<bool> kopfOk;
    auto kopfPruefen = [&] {
        if (kopfOk)
            return;
        HttpAntwort kopf;
        kopf.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        kopf.headers = raw->rawHeaderPairs();
        kopfOk = kopf.status >= 200 && kopf.status <= 299;
        if (*kopfOk && request.beiKopf && !request.beiKopf(kopf)) {
            kopfOk = false;
            grund = Grund::abgelehnt;
            raw->abort();
        }
    };
    qint64 imZiel = 0;
    auto inZiel = [&] {
        kopfPruefen();
        const QByteArray chunk = raw->readAll();
        if (grund != Grund::keiner || !*kopfOk || chunk.isEmpty())
            return;
        if (request.ziel->write(chunk) != chunk.size()) {
            grund = Grund::ziel;
            raw->abort();
            return;
        }
        imZiel += chunk.size();
        if (request.fortschritt) {
            const QVariant laenge = raw->header(QNetworkRequest::ContentLengthHeader);
            request.fortschritt(imZiel, laenge.isValid() ? laenge.toLongLong() : -1);
        }
    };
    // Without a bound Qt's connection thread reads a reply for as long as its socket has bytes and sees an abort only
    // then: a body without a length that a fast server keeps sending, cut at the cap, would hold the connection and
    // every later request to that host for seconds. With one it goes back to its events after every piece.
    raw->setReadBufferSize(HttpRequest::kLesePuffer);
    // The body in the pieces it came in, joined once at the end.
    QByteArrayList stuecke;
    qint64 gelesen = 0;
    const auto lesen = [&] {
        stuecke.append(raw->readAll());
        gelesen += stuecke.last().size();
    };
    if (request.ziel)
        QObject::connect(raw, &QNetworkReply::readyRead, &scope, inZiel);
    else
        QObject::connect(raw, &QNetworkReply::readyRead, &scope, [&] {
            lesen();
            // Qt reports progress ten times a second at most; a fast server sends far more than the cap in between.
            if (gelesen > request.maxBodyBytes) {
                grund = Grund::zuGross;
                raw->abort();
            }
        });
    // With a target, progress counts what the target took.
    if (request.fortschritt && !request.ziel)
        QObject::connect(raw, &QNetworkReply::downloadProgress, &scope, request.fortschritt);
    if (connectMs > 0)
        connectTimer.start(connectMs);
    else if (receiveMs > 0)
        receiveTimer.start(receiveMs);
    if (fristMs)
        deadlineTimer.start(*fristMs);

    if (!raw->isFinished())
        co_await qCoro(raw, &QNetworkReply::finished);
    connectTimer.stop();
    receiveTimer.stop();
    deadlineTimer.stop();

    HttpAntwort antwort;
    antwort.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &pair : raw->rawHeaderPairs())
        antwort.headers.append(pair);
    const QNetworkReply::NetworkError error = raw->error();

    if (request.ziel && grund == Grund::keiner && antwort.status > 0)
        inZiel();
    // A reply over the cap keeps its headers: they tell how large it said it would be.
    const auto zuGross = [&antwort] {
        HttpAntwort zuGross = HttpAntwort::failed(HttpFehlerArt::sonstiges, HttpFehler::kZuGross);
        zuGross.headers = antwort.headers;
        return zuGross;
    };
    switch (grund) {
    case Grund::abbruch:
        co_return HttpAntwort::failed(HttpFehlerArt::abgebrochen, request.abbruch->reason(), antwort.status);
    case Grund::abgelehnt: {
        HttpAntwort abgelehnt =
            HttpAntwort::failed(HttpFehlerArt::abgebrochen, QStringLiteral("Antwort abgelehnt"), antwort.status);
        abgelehnt.headers = antwort.headers;
        co_return abgelehnt;
    }
    case Grund::ziel:
        co_return HttpAntwort::failed(HttpFehlerArt::sonstiges, request.ziel->errorString());
    case Grund::verbindung:
        co_return HttpAntwort::failed(HttpFehlerArt::verbindungsTimeout,
                                      QStringLiteral("Verbindungs-Timeout nach %1 ms").arg(connectMs));
    case Grund::empfang:
        co_return HttpAntwort::failed(HttpFehlerArt::empfangsTimeout,
                                      QStringLiteral("Empfangs-Timeout nach %1 ms").arg(receiveMs));
    case Grund::frist:
        co_return HttpAntwort::failed(HttpFehlerArt::empfangsTimeout,
                                      QStringLiteral("Frist von %1 ms abgelaufen").arg(*fristMs));
    case Grund::zuGross:
        co_return zuGross();
    case Grund::keiner:
        break;
    }

    if (antwort.status > 0) {
        noteProgress(server);
        // A body with a target went there as it arrived.
        if (!request.ziel) {
            lesen();
            antwort.body = stuecke.join();
        }
        if (antwort.body.size() > request.maxBodyBytes)
            co_return zuGross();
        if (antwort.status < 200 || antwort.status > 299) {
            antwort.fehler =
                HttpFehler{HttpFehlerArt::status, QStringLiteral("HTTP-Status %1").arg(antwort.status), antwort.status};
        } else if (error != QNetworkReply::NoError) {
            // A transport error after the status (a reset mid-body) is still a failure, of its own kind.
            antwort.fehler = HttpFehler{artOf(error), raw->errorString(), antwort.status};
        }
        co_return antwort;
    }
    if (error == QNetworkReply::NoError)
        co_return HttpAntwort::failed(HttpFehlerArt::sonstiges, QStringLiteral("Antwort ohne Status"));
    co_return HttpAntwort::failed(artOf(error), raw->errorString());
}

} // namespace tolvek
