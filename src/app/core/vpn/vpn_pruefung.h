#pragma once

#include <QString>

namespace tolvek {

/// The configuration as the VPN engine gets it: the inline blocks (ca, cert, key, tls-auth, tls-crypt) with their
/// tags on lines of their own, a final line break, and with a user name an "auth-user-pass" line when there is
/// none.
QString vpnVorbereiten(const QString &config, const QString &username);

/// One line for the log that sums up what is missing or odd in a configuration: the findings joined with ", ",
/// or "Konfiguration vollständig".
QString vpnPruefung(const QString &config, const QString &username, const QString &password);

} // namespace tolvek
