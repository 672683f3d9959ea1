#pragma once

#include "core/net/http_types.h"

#include <QString>

#include <optional>

namespace tolvek {

/// Why a provider operation failed. `message` is a fixed German text for logs or for the caller's own text.
struct ProviderError
{
    QString message;
    /// The transport failure, when the failure came from the HTTP layer (the gate's refusal included).
    std::optional<HttpFehler> http{};

    /// A list request answered with valid JSON that is no list.
    static inline const QString kKeineListe = QStringLiteral("Antwort des Anbieters ist keine Liste");
    /// The same with the object panels send for a disabled or expired account ("user_info"."auth" 0).
    static inline const QString kZugangInaktiv = QStringLiteral("Zugang beim Anbieter nicht aktiv (auth 0)");
};

/// The outcome of a provider operation: a value, or an error. Operations never throw.
template <typename T> struct ProviderResult
{
    T value{};
    std::optional<ProviderError> error{};

    bool ok() const { return !error.has_value(); }

    static ProviderResult failed(ProviderError error)
    {
        ProviderResult result;
        result.error = std::move(error);
        return result;
    }
};

} // namespace tolvek
