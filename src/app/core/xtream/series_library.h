#pragma once

#include "core/models/series_item.h"
#include "core/xtream/provider_result.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <memory>

namespace tolvek {

/// Remembers the whole series list of the current access for the series list, the start pages and the search.
/// Callers while it is fetched share the one request; a change of the settings revision or `refresh` makes the
/// next `get` fetch again, and a failed fetch is not held.
class SeriesLibrary
{
public:
    using Holen = std::function<QCoro::Task<ProviderResult<QList<SeriesItem>>>()>;

    /// Without a fetcher the provider facade of the current access is asked.
    explicit SeriesLibrary(Holen holen = {});
    SeriesLibrary(const SeriesLibrary &) = delete;
    SeriesLibrary &operator=(const SeriesLibrary &) = delete;
    ~SeriesLibrary();

    static SeriesLibrary &instance();

    QCoro::Task<ProviderResult<QList<SeriesItem>>> get();
    void refresh();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tolvek
