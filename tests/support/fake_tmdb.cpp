/*
 * Stands in for the film-metadata service with three HTTP test servers. The constructor installs
 * the default replies, answer adds API routes in front of the fallback, and config gives the
 * client addresses taken from the servers, so start comes first. The handlers capture this and
 * read the key and the video statuses on each request, so a status set later still counts and the
 * object must outlive its servers' use.
 */
#include "support/fake_tmdb.h"

#include <QBuffer>
#include <QImage>
#include <QUrlQuery>

namespace tolvek::test {

namespace {

const QByteArray kApiRoot = "/3";
const QString kWatchPath = QStringLiteral("/watch?v=");

QString queryValue(const HttpTestServer::Request &request, const QString &name)
{
    return QUrlQuery(request.url()).queryItemValue(name, QUrl::FullyDecoded);
}

// The picture is encoded at run time: QBuffer writes straight into bytes, which therefore has to
// outlive it.
QByteArray smallPng()
{
    QImage image(8, 12, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x55, 0x77));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

FakeTmdb::FakeTmdb(QString key) : m_key(std::move(key))
{
    api.fallback([this](const HttpTestServer::Request &request) {
        return authorised(request) ? error(404, 34, "The resource you requested could not be found.")
                                   : error(401, 7, "Invalid API key: You must be granted a valid key.");
    });
    // Encoded once and captured by value, so the image handler does not depend on this object.
    const QByteArray png = smallPng();
    images.fallback([png](const HttpTestServer::Request &request) {
        if (!request.url().path().startsWith(QLatin1String("/t/p/")))
            return HttpTestServer::Reply{404};
        return HttpTestServer::Reply{200, png, {{"Content-Type", "image/png"}}};
    });
    oembed.on("/oembed", [this](const HttpTestServer::Request &request) {
        const QString page = queryValue(request, QStringLiteral("url"));
        // A page ending in "/watch?v=abc" gives the key "abc", the text after the nine characters
        // of kWatchPath. Whatever follows the key counts as part of it. A page without the marker
        // gets 400, a key without a set status 404.
        const qsizetype at = page.indexOf(kWatchPath);
        const int status = at < 0 ? 400 : m_oembed.value(page.mid(at + kWatchPath.size()), 404);
        return HttpTestServer::Reply{status, status == 200 ? QByteArray(R"({"type":"video","html":"<iframe>"})")
                                                           : QByteArray(status == 401 ? "Unauthorized" : "Not Found")};
    });
}

bool FakeTmdb::start()
{
    // The chain stops at the first failure, so the servers after it are not started.
    return api.start(QHostAddress(QStringLiteral("127.0.0.2"))) &&
           images.start(QHostAddress(QStringLiteral("127.0.0.3"))) &&
           oembed.start(QHostAddress(QStringLiteral("127.0.0.4")));
}

TmdbConfig FakeTmdb::config() const
{
    TmdbConfig config;
    config.apiBase = api.baseUrl() + QString::fromLatin1(kApiRoot);
    config.bildServer = images.baseUrl();
    config.oembed = oembed.baseUrl() + QStringLiteral("/oembed");
    // Built with the same kWatchPath that the oEmbed handler searches for; if the two differed, no
    // key would be found.
    config.watchPage = oembed.baseUrl() + kWatchPath;
    return config;
}

void FakeTmdb::answer(const QByteArray &path, QByteArray json, int status)
{
    // Goes through the handler overload so that fixed replies get the key check too.
    answer(path, [json = std::move(json), status](const HttpTestServer::Request &) {
        return HttpTestServer::Reply{status, json, {{"Content-Type", "application/json;charset=utf-8"}}};
    });
}

void FakeTmdb::answer(const QByteArray &path, HttpTestServer::Handler handler)
{
    // The root is put in front here: "/movie/550" is registered as "/3/movie/550". The key is
    // checked before the handler runs, so a test's handler sees authorised requests only.
    api.on(kApiRoot + path, [this, handler = std::move(handler)](const HttpTestServer::Request &request) {
        return authorised(request) ? handler(request)
                                   : error(401, 7, "Invalid API key: You must be granted a valid key.");
    });
}

QStringList FakeTmdb::oembedAsked() const
{
    QStringList keys;
    for (const HttpTestServer::Request &request : oembed.requests()) {
        const QString page = queryValue(request, QStringLiteral("url"));
        keys.append(page.mid(page.indexOf(kWatchPath) + kWatchPath.size()));
    }
    return keys;
}

bool FakeTmdb::authorised(const HttpTestServer::Request &request) const
{
    // Either form is enough on its own; a wrong query key does not spoil a right header.
    return queryValue(request, QStringLiteral("api_key")) == m_key ||
           request.headers.value("authorization") == "Bearer " + m_key.toUtf8();
}

HttpTestServer::Reply FakeTmdb::error(int status, int code, const char *message)
{
    // The message is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    const QByteArray body = QByteArray(R"({"status_code":)") + QByteArray::number(code) + R"(,"status_message":")" +
                            message + R"(","success":false})";
    return HttpTestServer::Reply{status, body, {{"Content-Type", "application/json;charset=utf-8"}}};
}

} // namespace tolvek::test
