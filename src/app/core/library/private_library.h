#pragma once

#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
namespace tolvek {

/// The user's private media library on local folders and network shares. Plain default until the library subsystem exists: empty.
class PrivateLibrary : public Seam<PrivateLibrary>
{
public:
    virtual ~PrivateLibrary() = default;
    virtual QCoro::Task<> init() { co_return; }
};

} // namespace tolvek
