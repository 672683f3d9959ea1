#pragma once

#include <QVariant>

#include <optional>

namespace tolvek {

/// The value as a 64-bit integer when it holds an integer type; nothing for texts, reals, booleans and missing values.
std::optional<qint64> variantInteger(const QVariant &value);

} // namespace tolvek
