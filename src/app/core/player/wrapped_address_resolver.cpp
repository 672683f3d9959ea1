#include "core/player/wrapped_address_resolver.h"

namespace tolvek {

bool WrappedAddressResolver::isWrapped(const QString &address)
{
    return address.startsWith(QLatin1String("stalker://")) || address.startsWith(QLatin1String("ard://"));
}

QCoro::Task<QString> WrappedAddressResolver::resolve(QString address)
{
    co_return address;
}

} // namespace tolvek
