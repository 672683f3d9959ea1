#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace tolvek {

struct HttpFehler;
struct ProviderError;

/// A failed request as the provider brake reads it: whom it concerns and why, built from the failure's kind, status
/// and host, never from the request's address, whose path and query may hold the provider's credentials or the
/// film-metadata key.
struct ReportedFailure
{
    /// The request's host when the failure came from an HTTP request (empty when its address had none); none for
    /// any other failure.
    std::optional<QString> host;
    /// The HTTP status when the server answered with one outside 200–299, else 0.
    int status = 0;
    /// A short text of the failure: kind, status and host, or for a failure of no request its own text.
    QString text;

    static ReportedFailure from(const HttpFehler &fehler);
    /// A transport failure by what the HTTP layer says, any other by the facade's fixed text.
    static ReportedFailure from(const ProviderError &fehler);
    /// A `TmdbFehler` as the request failure it is; any other exception by its text.
    static ReportedFailure from(const std::exception &fehler);
};

} // namespace tolvek
