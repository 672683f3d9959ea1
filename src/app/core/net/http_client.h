#pragma once

#include "core/net/http_types.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

namespace tolvek {

class HttpClient;

/// What the hook before a request decides: the request to send (possibly rewritten), or a refusal.
struct HttpVorpruefung
{
    HttpRequest request;
    std::optional<HttpFehler> abgelehnt;
};

/// Extension points of a client: before every send (also repeats), on every reply and on every failure.
class HttpHooks
{
public:
    virtual ~HttpHooks() = default;

    /// May rewrite the request or refuse it; runs before every send, repeats included.
    virtual QCoro::Task<HttpVorpruefung> vorAnfrage(HttpRequest request);
    /// Sees every successful reply.
    virtual void beiAntwort(const HttpRequest &request, const HttpAntwort &antwort);
    /// May send the request again (through `client.senden`) and give the reply that replaces the failure.
    virtual QCoro::Task<std::optional<HttpAntwort>> beiFehler(HttpClient &client, HttpRequest request,
                                                              HttpAntwort failed);
};

/// The program's HTTP client over one QNetworkAccessManager: connect and receive time-outs, a deadline,
/// default headers, a body cap per request, and hooks. It never throws; failures come back in the reply.
class HttpClient
{
public:
    struct Optionen
    {
        QString baseUrl;
        int connectTimeoutMs = 20000;
        int receiveTimeoutMs = 30000;
        QList<HttpHeader> headers;
        /// The manager to send through; none: the process's. Clients with a trust store of their own need
        /// their own manager, because a manager reuses open connections whatever their TLS setup.
        QNetworkAccessManager *netzwerk = nullptr;
        /// Last adjustment of every request before it is sent (TLS setup, redirect rule).
        std::function<void(QNetworkRequest &)> anpassen = {};
        /// The deadline of every request that sets none of its own (`HttpRequest::deadlineMs`); none: no such limit.
        std::optional<int> deadlineMs = {};
    };

    explicit HttpClient(Optionen optionen, std::shared_ptr<HttpHooks> hooks = {});

    /// Sends through the whole chain of hooks.
    QCoro::Task<HttpAntwort> senden(HttpRequest request);
    /// A plain GET with the default body cap.
    QCoro::Task<HttpAntwort> get(QString path, QUrlQuery query = {});

    QString baseUrl() const { return m_optionen.baseUrl; }
    void setBaseUrl(const QString &url) { m_optionen.baseUrl = url; }

    /// The process's network manager (made on first use, owned by the application object).
    static QNetworkAccessManager &netzwerk();

private:
    QCoro::Task<HttpAntwort> uebertragen(HttpRequest request);

    Optionen m_optionen;
    std::shared_ptr<HttpHooks> m_hooks;
};

} // namespace tolvek
