#pragma once

#include <QString>

#include <optional>

namespace tolvek {

/// The folder `name` below `basis`, created when missing: a real folder (no link) owned by this user and closed
/// to everyone else (0700), so that nobody else may plant or read files there. None when it cannot be made so.
std::optional<QString> privaterOrdner(const QString &basis, const QString &name);

} // namespace tolvek
