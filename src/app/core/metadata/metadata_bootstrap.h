#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
namespace tolvek {

/// Starts the metadata stores and collectors after the intro. Plain default until the metadata subsystem exists:
/// nothing to start.
class MetadataBootstrap : public Seam<MetadataBootstrap>
{
public:
    virtual ~MetadataBootstrap() = default;
    virtual QCoro::Task<> start() { co_return; }
};

} // namespace tolvek
