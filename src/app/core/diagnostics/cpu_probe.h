#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tolvek {

/// A one-line note on the processor's load. Plain default of this platform: no note.
class CpuProbe : public Seam<CpuProbe>
{
public:
    virtual ~CpuProbe() = default;
    virtual QCoro::Task<std::optional<QString>> messen() { co_return std::nullopt; }
};

} // namespace tolvek
