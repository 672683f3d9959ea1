#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
namespace tolvek {

/// Measured picture qualities of streams. Plain default until the metadata subsystem exists: nothing measured.
class StreamQualityCache : public Seam<StreamQualityCache>
{
public:
    virtual ~StreamQualityCache() = default;
    virtual QCoro::Task<> init() { co_return; }
};

} // namespace tolvek
