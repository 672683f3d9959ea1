#pragma once

#include "core/net/http_client.h"

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class QSslCertificate;

namespace tolvek {

/// The base address of the maker's server (https, no trailing slash), a value of the build.
QString herstellerServer();

/// The only factory of HTTP clients for the maker's server. Every request carries the application token
/// ("X-App-Token") and "Content-Type: application/json" besides the caller's own headers, runs with the given
/// time-outs, and trusts exactly the two roots under which the server is certified: the platform's roots are
/// not loaded and a certificate that does not verify is rejected, with no way around it. Redirects are
/// followed only within the same origin, so the token never travels to another host.
HttpClient tolvekDio(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout);

/// Replaces the trusted roots of every such client (tests, with a root of their own); none restores the two
/// built-in roots. Open connections are dropped, so none verified under other roots is reused.
void setTolvekDioWurzeln(std::optional<QList<QSslCertificate>> wurzeln);

} // namespace tolvek
