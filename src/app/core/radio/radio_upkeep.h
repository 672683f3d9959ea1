#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
namespace tolvek {

/// Checks the saved radio stations now and then. Plain default until the radio subsystem exists: nothing to check.
class RadioUpkeep : public Seam<RadioUpkeep>
{
public:
    virtual ~RadioUpkeep() = default;
    virtual QCoro::Task<> init() { co_return; }
    virtual QCoro::Task<> vielleichtPruefen() { co_return; }
};

} // namespace tolvek
