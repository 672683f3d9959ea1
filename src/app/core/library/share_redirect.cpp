/*
 * Walks a share's redirects one request at a time, so that the sign-in goes only to the origin of
 * the address given. shareZielAufloesen asks the current address for one byte, resolves the
 * Location it gets back and checks it with gleicherUrsprung before the next request carries the
 * headers there. The walk ends at the first answer that is no redirect, or with an error text in
 * place of an address.
 */
#include "core/library/share_redirect.h"

#include "core/net/http_client.h"

#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>

namespace tolvek {

namespace {

constexpr int kUmleitungen = 5;
// A server that ignores the range sends the film: a little of it is enough to see that it is no redirect.
constexpr qint64 kGrenze = 64 * 1024;

int standardPort(const QUrl &url)
{
    // Under https, an address without a port and one with port 443 both give 443 and so count as
    // the same origin.
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

bool gleicherUrsprung(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && standardPort(a) == standardPort(b);
}

QCoro::Task<ShareZiel> shareZielAufloesen(QString adresse, QMap<QString, QString> headers)
{
    const QUrl start(adresse);
    const QString schema = start.scheme().toLower();
    const bool anmeldung = std::any_of(headers.keyBegin(), headers.keyEnd(), [](const QString &name) {
        return name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0;
    });
    if (!anmeldung || (schema != QLatin1String("http") && schema != QLatin1String("https")))
        co_return ShareZiel{adresse};

    // The manual policy hands the redirect answer back; otherwise Qt could follow it by itself
    // before the origin check.
    HttpClient client({{}, 10'000, 20'000, {}, nullptr, [](QNetworkRequest &request) {
                           request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                                QNetworkRequest::ManualRedirectPolicy);
                       }});
    QUrl ziel = start;
    // Steps 0 to 5 make up to six requests: five followed redirects and a sixth answer that must
    // not be another one.
    for (int schritt = 0; schritt <= kUmleitungen; ++schritt) {
        HttpRequest request;
        request.path = ziel.toString(QUrl::FullyEncoded);
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.headers.append(HttpHeader(it.key().toUtf8(), it.value().toUtf8()));
        request.headers.append(HttpHeader("Range", "bytes=0-0"));
        request.maxBodyBytes = kGrenze;
        const HttpAntwort antwort = co_await client.senden(std::move(request));
        const QByteArray weiter = antwort.header("location");
        if (antwort.status < 300 || antwort.status > 399 || weiter.isEmpty())
            co_return ShareZiel{ziel.toString(QUrl::FullyEncoded)};
        // Location may be relative: "/b/film.mkv" received from "/a/x" keeps scheme and host and
        // replaces the path.
        const QUrl naechstes = ziel.resolved(QUrl::fromEncoded(weiter.trimmed()));
        // The scheme counts too, so a step from http to https on the same host is refused.
        if (!gleicherUrsprung(naechstes, start))
            co_return ShareZiel{{},
                                QStringLiteral("Die Freigabe leitet zu einem anderen Server um (%1); die Anmeldung "
                                               "wird dorthin nicht gesendet.")
                                    .arg(naechstes.host())};
        ziel = naechstes;
    }
    co_return ShareZiel{{}, QStringLiteral("Die Freigabe leitet mehr als %1 Mal um.").arg(kUmleitungen)};
}

} // namespace tolvek
