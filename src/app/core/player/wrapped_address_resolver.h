#pragma once

#include "core/xtream/provider_result.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace tolvek {

/// Turns the wrapped addresses of the Stalker ("stalker://") and broadcaster ("ard://") sources into the
/// real stream address just before a player opens it: a portal address through a source for the current
/// access, a broadcaster address through a broadcaster source. Other addresses come back unchanged.
class WrappedAddressResolver
{
public:
    virtual ~WrappedAddressResolver() = default;

    static bool isWrapped(const QString &address);
    /// The real address, or, when its source makes none, a failure that says why: a wrapped address never comes
    /// back as the address to open. Other failures reach the caller of `open`.
    virtual QCoro::Task<ProviderResult<QString>> resolve(QString address);
};

} // namespace tolvek
