#pragma once

#include "core/metadata/tmdb_config.h"
#include "support/http_test_server.h"

#include <QMap>
#include <QString>

namespace tolvek::test {

/// The film-metadata service on loopback, for every test that reaches it: the API (root "/3") on 127.0.0.2, the
/// image server on 127.0.0.3 and the video site's oEmbed endpoint on 127.0.0.4. As the real service, the API
/// answers a request without the right key ("api_key" in the query, or "Authorization: Bearer <key>") with 401 and
/// an unknown path with 404, both with the service's error object. The image server answers every "/t/p/<size>/…"
/// with a small PNG; the oEmbed endpoint answers 404 unless a video's status is set.
class FakeTmdb
{
public:
    explicit FakeTmdb(QString key = QStringLiteral("tmdb-testschluessel"));

    /// Starts the three servers; false when one could not listen.
    bool start();
    /// The client configuration that points at these servers.
    TmdbConfig config() const;
    const QString &key() const { return m_key; }

    /// Answers the API path `path` (below the root: "/movie/550") with `json` and `status`.
    void answer(const QByteArray &path, QByteArray json, int status = 200);
    /// Answers the API path `path` with whatever `handler` makes of the request (once the key has been checked).
    void answer(const QByteArray &path, HttpTestServer::Handler handler);
    /// The oEmbed endpoint answers the video `videoKey` with `status`.
    void oembedStatus(const QString &videoKey, int status) { m_oembed[videoKey] = status; }

    /// The API requests received, oldest first, with the root "/3" in their targets.
    const QList<HttpTestServer::Request> &apiRequests() const { return api.requests(); }
    /// The video keys the oEmbed endpoint was asked about, in order.
    QStringList oembedAsked() const;

    HttpTestServer api;
    HttpTestServer images;
    HttpTestServer oembed;

private:
    bool authorised(const HttpTestServer::Request &request) const;
    static HttpTestServer::Reply error(int status, int code, const char *message);

    QString m_key;
    QMap<QString, int> m_oembed;
};

} // namespace tolvek::test
