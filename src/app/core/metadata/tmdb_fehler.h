#pragma once

#include <QString>

#include <stdexcept>

namespace tolvek {

struct HttpFehler;

/// The kinds of failure of a request to the film-metadata service: those of the HTTP layer, and two of the answer.
enum class TmdbFehlerArt {
    verbindung,
    verbindungsTimeout,
    empfangsTimeout,
    status,   ///< an HTTP status outside 200–299 (after the retries of 429)
    zuGross,  ///< the answer was longer than the request's cap; nothing of it was read
    keinJson, ///< the answer was no JSON, or was cut off
    sonstiges,
};

/// A failed request to the film-metadata service, as it reaches the callers of the client. It names the kind, the
/// HTTP status and the host only, never the request's address: the user's key travels in its query.
class TmdbFehler : public std::runtime_error
{
public:
    TmdbFehler(TmdbFehlerArt art, int status, QString host);

    /// The HTTP layer's failure of a request to `host`.
    static TmdbFehler aus(const HttpFehler &fehler, QString host);

    TmdbFehlerArt art() const { return m_art; }
    /// The HTTP status when the server answered, else 0.
    int status() const { return m_status; }
    const QString &host() const { return m_host; }

private:
    TmdbFehlerArt m_art;
    int m_status;
    QString m_host;
};

} // namespace tolvek
