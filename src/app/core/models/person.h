#pragma once

#include <QString>

#include <optional>

namespace tolvek {

/// One cast member from the film-metadata service.
struct Person
{
    qint64 id = 0;
    QString name{};
    /// The role played.
    std::optional<QString> character{};
    /// Portrait address.
    std::optional<QString> profileUrl{};
};

} // namespace tolvek
