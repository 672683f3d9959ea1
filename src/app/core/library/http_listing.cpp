#include "core/library/http_listing.h"

#include "core/net/http_client.h"

#include <QCoro/QCoroFuture>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace tolvek {

namespace {

// The status of an answer, also of one the client counts as failed below 500; none for a transport failure.
std::optional<int> answered(const HttpAntwort &antwort)
{
    if (antwort.ok())
        return antwort.status;
    if (antwort.fehler->art == HttpFehlerArt::status && antwort.fehler->status < 500)
        return antwort.fehler->status;
    return std::nullopt;
}

ProbeStatus classified(const std::optional<HttpFehler> &fehler)
{
    if (!fehler)
        return ProbeStatus::unreachable;
    if (fehler->art == HttpFehlerArt::status) {
        if (fehler->status == 401 || fehler->status == 403)
            return ProbeStatus::authFailed;
        if (fehler->status == 404 || fehler->status == 410)
            return ProbeStatus::notFound;
        return ProbeStatus::noListing;
    }
    return fehler->zuGross() ? ProbeStatus::noListing : ProbeStatus::unreachable;
}

SourceListing listed(const QStringList &names, std::optional<QString> detail)
{
    SourceListing out{ProbeStatus::ok, std::move(detail), {}};
    for (const QString &name : names)
        out.files.append(ListedFile{name, std::nullopt});
    return out;
}

HttpRequest folderRequest(const QString &base, const QMap<QString, QString> &signIn, const QByteArray &method)
{
    HttpRequest request;
    request.path = base;
    request.method = method;
    request.maxBodyBytes = kHttpListingMaxBytes;
    for (auto it = signIn.cbegin(); it != signIn.cend(); ++it)
        request.headers.append(HttpHeader(it.key().toUtf8(), it.value().toUtf8()));
    return request;
}

} // namespace

QString httpBaseAddress(const LibrarySource &source)
{
    return source.path().endsWith(QLatin1Char('/')) ? source.path() : source.path() + QLatin1Char('/');
}

QMap<QString, QString> httpSignIn(const LibrarySource &source)
{
    if (!source.needsSignIn())
        return {};
    const QByteArray pair = (source.user() + QLatin1Char(':') + source.pass()).toUtf8();
    return {{QStringLiteral("Authorization"), QStringLiteral("Basic ") + QString::fromLatin1(pair.toBase64())}};
}

QStringList webdavNames(const QString &text)
{
    static const QRegularExpression href(QStringLiteral("<[^>]*href[^>]*>([^<]+)<"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (QRegularExpressionMatchIterator it = href.globalMatch(text); it.hasNext();) {
        const QString value = it.next().captured(1).trimmed();
        if (value.endsWith(QLatin1Char('/')))
            continue;
        const QString last = value.mid(value.lastIndexOf(QLatin1Char('/')) + 1);
        if (!last.isEmpty())
            names.append(last);
    }
    return names;
}

QStringList indexLinks(const QString &text)
{
    static const QRegularExpression link(QStringLiteral("<a\\s[^>]*?href=[\"']([^\"']*)[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList links;
    for (QRegularExpressionMatchIterator it = link.globalMatch(text); it.hasNext();) {
        const QString raw = it.next().captured(1);
        if (raw.contains(QLatin1Char('#')) || raw.contains(QLatin1Char('?')))
            continue;
        const QString value = raw.trimmed();
        if (value.isEmpty() || value.startsWith(QLatin1Char('/')) || value.startsWith(QStringLiteral("..")) ||
            value.startsWith(QStringLiteral("http")) || value.endsWith(QLatin1Char('/')))
            continue;
        links.append(value);
    }
    return links;
}

QCoro::Task<SourceListing> listHttpFolder(HttpClient &http, LibrarySource source)
{
    const QString base = httpBaseAddress(source);
    const QMap<QString, QString> signIn = httpSignIn(source);
    bool anyAnswer = false;
    bool emptyWebdav = false;
    std::optional<QString> detail;
    std::optional<HttpFehler> firstError;

    HttpRequest propfind = folderRequest(base, signIn, "PROPFIND");
    propfind.headers.append(HttpHeader("Depth", "1"));
    const HttpAntwort dav = co_await http.senden(std::move(propfind));
    const std::optional<int> davStatus = answered(dav);
    if (davStatus) {
        const int status = *davStatus;
        anyAnswer = true;
        detail = QStringLiteral("HTTP %1").arg(status);
        if (status == 401 || status == 403)
            co_return SourceListing{ProbeStatus::authFailed, detail, {}};
        const QString body = QString::fromUtf8(dav.body);
        if ((status == 207 || status == 200) && body.contains(QLatin1Char('<'))) {
            QFuture<QStringList> parsing = QtConcurrent::run(&webdavNames, body);
            const QStringList names = co_await parsing;
            if (!names.isEmpty())
                co_return listed(names, detail);
            emptyWebdav = status == 207;
        }
    } else {
        firstError = dav.fehler;
    }

    const HttpAntwort index = co_await http.senden(folderRequest(base, signIn, "GET"));
    const std::optional<int> indexStatus = answered(index);
    if (indexStatus) {
        const int status = *indexStatus;
        anyAnswer = true;
        detail = QStringLiteral("HTTP %1").arg(status);
        if (status == 401 || status == 403)
            co_return SourceListing{ProbeStatus::authFailed, detail, {}};
        if (status == 404 || status == 410)
            co_return SourceListing{ProbeStatus::notFound, detail, {}};
        if (status < 400) {
            QFuture<QStringList> parsing = QtConcurrent::run(&indexLinks, QString::fromUtf8(index.body));
            const QStringList links = co_await parsing;
            if (!links.isEmpty())
                co_return listed(links, detail);
        }
    } else if (!firstError) {
        firstError = index.fehler;
    }

    if (emptyWebdav)
        co_return SourceListing{ProbeStatus::ok, detail, {}};
    if (anyAnswer)
        co_return SourceListing{ProbeStatus::noListing, detail, {}};
    co_return SourceListing{
        classified(firstError), firstError ? shortenedDetail(firstError->message) : std::nullopt, {}};
}

} // namespace tolvek
