#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>

namespace tolvek {

// The wrapped addresses of the portal and broadcaster sources: a scheme of their own and, behind it, the
// URL-safe Base64 (padded) of the UTF-8 text that only the source can turn into a stream.

QString wrapText(QLatin1String scheme, const QString &text);
/// The text behind `scheme`; none when the address has another scheme or its rest is not Base64 of UTF-8.
std::optional<QString> unwrapText(QLatin1String scheme, const QString &address);

} // namespace tolvek
