#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tolvek {

class HttpClient;

/// The credential fields of a supporter's sign-in, in the order they are sent.
using LoginFelder = QList<std::pair<QString, QString>>;

/// The proof that stands for the password where the server offers it: PBKDF2-HMAC-SHA256 of the password over
/// "<label>:<salt>", 210,000 rounds, 32 bytes, in lower-case hex. The label is a value of the build, the same on
/// the server. Takes a good part of a second: call it off the interface thread.
QString authBeweis(const QString &password, const QString &salt);
QString authBeweis(const QString &password, const QString &salt, const QString &label);

/// Asks the server for the trimmed user's salt: with scheme 2 and a text salt the fields are {"authHash": proof},
/// with any other answer {"pass": password}. None when the salt request fails (no answer, an error status or a
/// reply that is no JSON object): the password then is not sent at all.
QCoro::Task<std::optional<LoginFelder>> supporterLoginFelder(HttpClient &client, QString user, QString password);

} // namespace tolvek
