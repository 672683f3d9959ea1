#pragma once

#include "core/net/http_types.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Requests to the maker's support servers and the reading of their replies, the same way in every support client.

namespace tolvek {

/// Deeper than any reply of the support servers nests.
inline constexpr int kSupportTiefe = 8;

/// The JSON of `body`: nothing when it nests deeper than `tiefe` (reading it could overflow the stack), a
/// discarded value when it is no JSON.
std::optional<nlohmann::ordered_json> supportJson(const QByteArray &body, int tiefe = kSupportTiefe);
/// The JSON object of `body`; nothing when it nests too deep, is no JSON or no object.
std::optional<nlohmann::ordered_json> supportObjekt(const QByteArray &body, int tiefe = kSupportTiefe);
/// Whether `body` is a JSON object whose "ok" is true: a server's confirmation.
bool supportBestaetigt(const QByteArray &body);

/// A request to the endpoint `path` that accepts at most `hoechstens` bytes of reply, with `action` as its "do"
/// when one is given.
HttpRequest supportAnfrage(const QString &path, QByteArray method, const QString &action, qint64 hoechstens);
/// A POST of the JSON `body` to the endpoint `path`, with `action` as its "do" when one is given.
HttpRequest supportPost(const QString &path, const QString &action, const nlohmann::ordered_json &body,
                        qint64 hoechstens);

} // namespace tolvek
