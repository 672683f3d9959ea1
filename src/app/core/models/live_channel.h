#pragma once

#include <QString>

#include <optional>

namespace tolvek {

/// One live channel of the provider's catalogue. Like every catalogue record it is a plain value: copies
/// share nothing but Qt's implicitly shared strings, so lists of them may move between threads. Members
/// carry `{}` so that designated initialisers may leave fields out without a warning.
struct LiveChannel
{
    qint64 streamId = 0;
    QString name{};
    /// Ready to play; the source builds it.
    QString url{};
    std::optional<QString> logo{};
    std::optional<QString> categoryId{};
    /// Catch-up replay is available.
    bool archive = false;
};

} // namespace tolvek
