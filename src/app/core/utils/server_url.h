#pragma once

#include <QString>

#include <optional>

namespace tolvek {

/// The one rule for provider server addresses: trimmed, "http://" added when no scheme is given, trailing
/// slashes removed; valid only with the scheme http or https and a host. Letter case is kept.
std::optional<QString> normalizeServerUrl(const QString &text);

/// The normalised address, or `text` unchanged when it is not a valid server address.
QString repariereServerUrl(const QString &text);

bool istServerUrlGueltig(const QString &text);

} // namespace tolvek
