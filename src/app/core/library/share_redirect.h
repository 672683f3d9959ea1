#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

namespace tolvek {

/// Where a share's address leads, or why it is not opened.
struct ShareZiel
{
    QString adresse;
    std::optional<QString> fehler = {};
};

/// The address a player is given for a share's `adresse` opened with `headers`. With an "Authorization" header the
/// redirects are followed here (at most five) and only on the address's own origin, so that the player, which
/// would take its headers along to any host, is given the final address; a redirect to another origin is refused.
/// Anything else (no sign-in, another scheme, an answer that is no redirect) leaves the address as it is: the
/// player reports what fails there.
QCoro::Task<ShareZiel> shareZielAufloesen(QString adresse, QMap<QString, QString> headers);

/// Scheme, host and port (the scheme's default when none is given) of both addresses are the same.
bool gleicherUrsprung(const QUrl &a, const QUrl &b);

} // namespace tolvek
