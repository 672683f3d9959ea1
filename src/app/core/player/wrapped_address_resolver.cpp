#include "core/player/wrapped_address_resolver.h"

#include "core/config/app_settings.h"
#include "core/source/ard_source.h"
#include "core/source/stalker_source.h"
#include "core/xtream/xtream_config.h"

namespace tolvek {

bool WrappedAddressResolver::isWrapped(const QString &address)
{
    return StalkerSource::isWrapped(address) || ArdSource::isWrapped(address);
}

QCoro::Task<QString> WrappedAddressResolver::resolve(QString address)
{
    if (StalkerSource::isWrapped(address)) {
        StalkerSource portal(AppSettings::instance().xtreamConfig());
        co_return co_await portal.resolve(address);
    }
    if (ArdSource::isWrapped(address)) {
        ArdSource library;
        co_return co_await library.resolve(address);
    }
    co_return address;
}

} // namespace tolvek
