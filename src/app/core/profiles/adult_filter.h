#pragma once

#include <QString>

namespace tolvek {

/// Names that child profiles never see.
class AdultFilter
{
public:
    /// Whether `name` looks like adult content ("18+", "FSK 18", "xxx", "erotic" and the like), ignoring case.
    static bool isAdultName(const QString &name);
};

} // namespace tolvek
