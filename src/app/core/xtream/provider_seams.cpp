/*
 * Keeps one request gate, one release-date sink and a table of catalogue factories for the whole
 * process, each in a function-local static. `install` swaps a shared pointer and `current` hands
 * out a copy of it, never null, because a null argument is replaced by a fresh default. The base
 * class methods are those defaults: they admit, discard or answer empty.
 */
#include "core/xtream/provider_seams.h"

#include "core/xtream/xtream_config.h"

#include <QHash>

namespace tolvek {

namespace {

// Built on first use, so even a static initialiser in another source file finds a gate here.
std::shared_ptr<ProviderRequestGate> &installedGate()
{
    static std::shared_ptr<ProviderRequestGate> gate = std::make_shared<ProviderRequestGate>();
    return gate;
}

std::shared_ptr<ReleaseDateSink> &installedSink()
{
    static std::shared_ptr<ReleaseDateSink> sink = std::make_shared<ReleaseDateSink>();
    return sink;
}

QHash<int, CatalogSource::Factory> &factories()
{
    static QHash<int, CatalogSource::Factory> map;
    return map;
}

} // namespace

QCoro::Task<bool> ProviderRequestGate::anmelden()
{
    co_return true;
}

std::shared_ptr<ProviderRequestGate> ProviderRequestGate::current()
{
    return installedGate();
}

void ProviderRequestGate::install(std::shared_ptr<ProviderRequestGate> gate)
{
    installedGate() = gate ? std::move(gate) : std::make_shared<ProviderRequestGate>();
}

void ReleaseDateSink::put(qint64, std::optional<QDate>) {}

std::shared_ptr<ReleaseDateSink> ReleaseDateSink::current()
{
    return installedSink();
}

void ReleaseDateSink::install(std::shared_ptr<ReleaseDateSink> sink)
{
    installedSink() = sink ? std::move(sink) : std::make_shared<ReleaseDateSink>();
}

// `{}` carries no error, so `ok()` is true and callers see an empty list rather than a failure.
QCoro::Task<ProviderResult<QList<VodCategory>>> CatalogSource::categoriesFor(QString)
{
    co_return {};
}

QCoro::Task<ProviderResult<QList<LiveChannel>>> CatalogSource::getLiveStreams()
{
    co_return {};
}

QCoro::Task<ProviderResult<QList<VodItem>>> CatalogSource::getVodStreams()
{
    co_return {};
}

QCoro::Task<ProviderResult<QList<SeriesItem>>> CatalogSource::getSeries()
{
    co_return {};
}

QCoro::Task<ProviderResult<QList<Episode>>> CatalogSource::episodesOf(qint64)
{
    co_return {};
}

void CatalogSource::registerFactory(SourceKind kind, Factory factory)
{
    // The table holds one factory per kind, so registering a kind again replaces the earlier one.
    if (factory)
        factories().insert(int(kind), std::move(factory));
    else
        factories().remove(int(kind));
}

std::shared_ptr<CatalogSource> CatalogSource::forConfig(const XtreamConfig &config)
{
    // `value` gives an empty function for an unregistered kind; that and a factory returning null
    // both end in the empty source below.
    const Factory factory = factories().value(int(config.kind));
    std::shared_ptr<CatalogSource> source = factory ? factory(config) : nullptr;
    return source ? source : std::make_shared<CatalogSource>();
}

} // namespace tolvek
