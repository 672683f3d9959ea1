#pragma once

#include "core/models/vod_item.h"
#include "core/xtream/provider_result.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <memory>

namespace tolvek {

/// Remembers the whole film list of the current access. Callers while it is fetched share the one request;
/// a change of the settings revision or `refresh` makes the next `get` fetch again.
class VodLibrary
{
public:
    using Holen = std::function<QCoro::Task<ProviderResult<QList<VodItem>>>()>;

    /// Without a fetcher the provider facade of the current access is asked.
    explicit VodLibrary(Holen holen = {});
    VodLibrary(const VodLibrary &) = delete;
    VodLibrary &operator=(const VodLibrary &) = delete;
    ~VodLibrary();

    static VodLibrary &instance();

    QCoro::Task<ProviderResult<QList<VodItem>>> get();
    void refresh();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tolvek
