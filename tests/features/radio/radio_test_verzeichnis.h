#pragma once

#include "core/radio/radio_browser.h"
#include "support/http_test_server.h"

#include <QByteArray>
#include <QStringList>

namespace tolvek::test {

/// One loopback mirror of the station directory, installed as the program's directory client while it lives. It
/// answers each search with the stations `antwort` gives for the request.
class TestVerzeichnis
{
public:
    TestVerzeichnis() : m_browser((m_server.start(), QStringList{m_server.baseUrl()}))
    {
        m_server.fallback([this](const HttpTestServer::Request &request) {
            if (request.target.startsWith("/json/url/"))
                return HttpTestServer::Reply{200, "{}"};
            return antwort(request);
        });
        RadioBrowser::install(&m_browser);
    }
    ~TestVerzeichnis() { RadioBrowser::install(nullptr); }

    /// A directory answer of stations named after `ids`, at `bitrate` kbit/s.
    static QByteArray stations(const QStringList &ids, int bitrate = 128)
    {
        QByteArray body = "[";
        for (const QString &id : ids) {
            if (body.size() > 1)
                body += ',';
            body += R"({"stationuuid":")" + id.toUtf8() + R"(","name":")" + id.toUtf8() +
                    R"(","url_resolved":"http://127.0.0.1:9/)" + id.toUtf8() + R"(","codec":"MP3","bitrate":)" +
                    QByteArray::number(bitrate) + R"(,"country":"Germany"})";
        }
        return body + "]";
    }

    HttpTestServer::Handler antwort = [](const HttpTestServer::Request &) { return HttpTestServer::Reply{200, "[]"}; };
    HttpTestServer m_server;

private:
    RadioBrowser m_browser;
};

} // namespace tolvek::test
