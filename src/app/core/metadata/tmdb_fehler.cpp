/*
 * Turns failures of the HTTP layer into the exception the film-metadata client throws, with its
 * message ready made. The converter maps the kind and takes over only kind and status, and the
 * constructor joins them with the host, so a 404 reads "TMDB: HTTP 404 von" and then the host.
 */
#include "core/metadata/tmdb_fehler.h"

#include "core/net/http_types.h"

namespace tolvek {

namespace {

QString tmdbFehlerText(TmdbFehlerArt art, int status)
{
    switch (art) {
    case TmdbFehlerArt::verbindung:
        return QStringLiteral("keine Verbindung");
    case TmdbFehlerArt::verbindungsTimeout:
        return QStringLiteral("Verbindungs-Timeout");
    case TmdbFehlerArt::empfangsTimeout:
        return QStringLiteral("Empfangs-Timeout");
    case TmdbFehlerArt::status:
        return QStringLiteral("HTTP %1").arg(status);
    case TmdbFehlerArt::zuGross:
        return QStringLiteral("Antwort zu gross");
    case TmdbFehlerArt::keinJson:
        return QStringLiteral("Antwort ist kein JSON");
    case TmdbFehlerArt::sonstiges:
        break;
    }
    return QStringLiteral("Anfrage fehlgeschlagen");
}

} // namespace

// The base class is initialised before the members, so the message reads the host before it is
// moved into m_host.
TmdbFehler::TmdbFehler(TmdbFehlerArt art, int status, QString host)
    : std::runtime_error(QStringLiteral("TMDB: %1 von %2").arg(tmdbFehlerText(art, status), host).toStdString()),
      m_art(art), m_status(status), m_host(std::move(host))
{}

TmdbFehler TmdbFehler::aus(const HttpFehler &fehler, QString host)
{
    TmdbFehlerArt art = TmdbFehlerArt::sonstiges;
    switch (fehler.art) {
    case HttpFehlerArt::verbindung:
        art = TmdbFehlerArt::verbindung;
        break;
    case HttpFehlerArt::verbindungsTimeout:
        art = TmdbFehlerArt::verbindungsTimeout;
        break;
    case HttpFehlerArt::empfangsTimeout:
        art = TmdbFehlerArt::empfangsTimeout;
        break;
    case HttpFehlerArt::status:
        art = TmdbFehlerArt::status;
        break;
    case HttpFehlerArt::abgebrochen:
    case HttpFehlerArt::sonstiges:
        // These two kinds also cover an answer over the cap, so zuGross is asked here to keep that
        // case apart from the rest.
        art = fehler.zuGross() ? TmdbFehlerArt::zuGross : TmdbFehlerArt::sonstiges;
        break;
    }
    return TmdbFehler(art, fehler.status, std::move(host));
}

} // namespace tolvek
