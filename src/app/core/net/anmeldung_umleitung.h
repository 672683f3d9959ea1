#pragma once

class QNetworkRequest;

namespace tolvek {

/// Adjustment (`HttpClient::Optionen::anpassen`) for requests that may carry a sign-in: one with an "Authorization"
/// header follows redirects only on its own origin, so the password never reaches another host.
void anmeldungNurBeimUrsprung(QNetworkRequest &request);

} // namespace tolvek
