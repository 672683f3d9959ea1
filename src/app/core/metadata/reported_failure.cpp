/*
 * Brings the failures of the HTTP layer, the provider facade and the film-metadata client into one
 * form for the provider brake. A provider error that carries an HTTP failure is handed on to the
 * HTTP overload, so both read alike.
 */
#include "core/metadata/reported_failure.h"

#include "core/metadata/tmdb_fehler.h"
#include "core/net/http_types.h"
#include "core/xtream/provider_result.h"

namespace tolvek {

namespace {

QString artText(const HttpFehler &fehler)
{
    switch (fehler.art) {
    case HttpFehlerArt::verbindung:
        return QStringLiteral("keine Verbindung");
    case HttpFehlerArt::verbindungsTimeout:
        return QStringLiteral("Verbindungs-Timeout");
    case HttpFehlerArt::empfangsTimeout:
        return QStringLiteral("Empfangs-Timeout");
    case HttpFehlerArt::status:
        return QStringLiteral("HTTP %1").arg(fehler.status);
    case HttpFehlerArt::abgebrochen:
        return QStringLiteral("abgebrochen");
    case HttpFehlerArt::sonstiges:
        // Shares the text below, where an oversized answer keeps its own message.
        break;
    }
    return fehler.zuGross() ? fehler.message : QStringLiteral("Anfrage fehlgeschlagen");
}

} // namespace

ReportedFailure ReportedFailure::from(const HttpFehler &fehler)
{
    const QString host = fehler.host.isEmpty() ? QStringLiteral("unbekannt") : fehler.host;
    // A 503 from host "h" gives status 503 and "HTTP 503 von h". Without a host the text says
    // "unbekannt", while the field stays empty.
    return {fehler.host, fehler.art == HttpFehlerArt::status ? fehler.status : 0,
            artText(fehler) + QStringLiteral(" von ") + host};
}

ReportedFailure ReportedFailure::from(const ProviderError &fehler)
{
    if (fehler.http)
        return from(*fehler.http);
    return {std::nullopt, 0, fehler.message};
}

ReportedFailure ReportedFailure::from(const std::exception &fehler)
{
    // Decided by the runtime type, so callers must catch by reference.
    if (const auto *tmdb = dynamic_cast<const TmdbFehler *>(&fehler))
        return {tmdb->host(), tmdb->art() == TmdbFehlerArt::status ? tmdb->status() : 0,
                QString::fromUtf8(tmdb->what())};
    return {std::nullopt, 0, QString::fromUtf8(fehler.what())};
}

} // namespace tolvek
