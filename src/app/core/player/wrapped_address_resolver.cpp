/*
 * Tells by the address which source must unwrap it, asks that source, and returns either an
 * address to open or an error. An address that neither source claims skips both.
 */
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

QCoro::Task<ProviderResult<QString>> WrappedAddressResolver::resolve(QString address)
{
    if (StalkerSource::isWrapped(address)) {
        // Built for each call from the configuration of that moment; as a local of the coroutine
        // it lives until the awaited link is there.
        StalkerSource portal(AppSettings::instance().xtreamConfig());
        co_return co_await portal.createLink(address);
    }
    if (ArdSource::isWrapped(address)) {
        ArdSource library;
        QString resolved = co_await library.resolve(address);
        // A result that is still wrapped means the source found no address, so it becomes a
        // failure.
        if (ArdSource::isWrapped(resolved))
            co_return ProviderResult<QString>::failed(ProviderError{QStringLiteral("Mediathek: keine Adresse")});
        co_return ProviderResult<QString>{std::move(resolved), std::nullopt};
    }
    co_return ProviderResult<QString>{std::move(address), std::nullopt};
}

} // namespace tolvek
