#pragma once

#include <QString>

#include <optional>

namespace tolvek {

/// A category of live channels, films or series (the radio and library columns use it too).
struct VodCategory
{
    QString id{};
    QString name{};
    /// Number of items when the source tells it.
    std::optional<int> count{};
    bool adult = false;
};

} // namespace tolvek
