#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class QSslCertificate;

namespace tolvek {

/// The address a new access is set up with: trimmed and without trailing slashes, and moved from "http://" to
/// "https://" when the server answers there (any status below 500, even a 404 of its web server). Every other
/// outcome keeps the plain address silently; an address without scheme or already on https is not tried.
QCoro::Task<QString> httpsWennMoeglich(QString address);

/// Roots the upgrade probe trusts besides the system's (tests, with a root of their own); empty: none.
void setHttpsProbeZusatzWurzeln(QList<QSslCertificate> wurzeln);

} // namespace tolvek
