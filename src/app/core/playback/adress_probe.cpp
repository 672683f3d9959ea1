/*
 * Asks the provider's account under a deadline and reduces the outcome to reachable, unreachable
 * or undecided; frageAdresse makes the request and leaves the reading of an answer that came in
 * time to adressUrteil.
 */
#include "core/playback/adress_probe.h"

#include "core/utils/mit_frist.h"
#include "core/xtream/xtream_client.h"

namespace tolvek {

std::optional<bool> adressUrteil(const ProviderResult<XtreamAccount> &antwort)
{
    if (antwort.ok() || !antwort.error->http)
        return true;
    switch (antwort.error->http->art) {
    case HttpFehlerArt::verbindung:
    case HttpFehlerArt::verbindungsTimeout:
    case HttpFehlerArt::empfangsTimeout:
        return false;
    case HttpFehlerArt::abgebrochen:
        return std::nullopt;
    case HttpFehlerArt::status:
    case HttpFehlerArt::sonstiges:
        break;
    }
    return true;
}

QCoro::Task<std::optional<bool>> frageAdresse(XtreamConfig config, Scheduler &scheduler)
{
    if (config.kind != SourceKind::xtream)
        co_return std::nullopt;
    const XtreamClient client(std::move(config));
    const std::optional<ProviderResult<XtreamAccount>> antwort =
        co_await mitFrist(scheduler, kAdressFristMs, client.getAccountInfo());
    // No answer within the 6 seconds counts like a failed connection, without asking adressUrteil.
    if (!antwort)
        co_return false;
    co_return adressUrteil(*antwort);
}

} // namespace tolvek
