/*
 * Probes the https twin of a plain http address with one request and hands back whichever of the
 * two addresses the outcome favours. Extra roots sit in one list shared by the process; each probe
 * copies it before its request starts, so they have to be set before the call. Connection, request
 * and reply all stay local to the coroutine.
 */
#include "features/startup/https_umstufung.h"

#include "core/diagnostics/crash_log.h"
#include "core/net/http_client.h"
#include "core/xtream/xtream_config.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace tolvek {

namespace {

constexpr int kVerbindenMs = 3000;
constexpr int kEmpfangenMs = 4000;
// Only the status counts; a web server's error page is small.
constexpr qint64 kMaxAntwort = 1 << 20;

QList<QSslCertificate> &zusatzWurzeln()
{
    static QList<QSslCertificate> wurzeln;
    return wurzeln;
}

} // namespace

void setHttpsProbeZusatzWurzeln(QList<QSslCertificate> wurzeln)
{
    zusatzWurzeln() = std::move(wurzeln);
}

// Takes the address by value: the coroutine's frame then keeps its own copy across the wait.
QCoro::Task<QString> httpsWennMoeglich(QString address)
{
    QString bereinigt = address.trimmed();
    while (bereinigt.endsWith(QLatin1Char('/')))
        bereinigt.chop(1);
    static const QString kHttp = QStringLiteral("http://");
    if (!bereinigt.startsWith(kHttp))
        co_return bereinigt;
    const QString kandidat = QStringLiteral("https://") + bereinigt.mid(kHttp.size());

    // A manager of its own: nothing of this probe's TLS setup or connections outlives it.
    QNetworkAccessManager netzwerk;
    const QList<QSslCertificate> wurzeln = zusatzWurzeln();
    HttpClient::Optionen optionen;
    optionen.baseUrl = kandidat;
    optionen.connectTimeoutMs = kVerbindenMs;
    optionen.receiveTimeoutMs = kEmpfangenMs;
    optionen.deadlineMs = kAnbieterFristMs;
    optionen.headers = {{"User-Agent", "Tolvek/" TOLVEK_VERSION}};
    // The manager is declared before the client, so it is destroyed after the client that points
    // to it.
    optionen.netzwerk = &netzwerk;
    if (!wurzeln.isEmpty())
        optionen.anpassen = [wurzeln](QNetworkRequest &request) {
            QSslConfiguration tls = request.sslConfiguration();
            // Adds to the request's existing roots instead of replacing them, so the system's stay
            // valid.
            tls.addCaCertificates(wurzeln);
            request.setSslConfiguration(tls);
        };
    HttpClient client(std::move(optionen));
    HttpRequest request;
    request.path = QStringLiteral("/player_api.php");
    request.maxBodyBytes = kMaxAntwort;
    const HttpAntwort antwort = co_await client.senden(std::move(request));
    // No status at all (time-out, refusal, certificate) counts as a server failure.
    const int status = antwort.status > 0 ? antwort.status : 599;
    // A 404 moves to https, while a 503 or the 599 set above keeps the plain address.
    if (status < 500) {
        CrashLog::note(QStringLiteral("https-Umstufung beim Einrichten: auf die verschluesselte Adresse gewechselt"));
        co_return kandidat;
    }
    co_return bereinigt;
}

} // namespace tolvek
