#pragma once

#include "core/models/vod_item.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>
#include <memory>
#include <optional>

namespace tolvek {

/// Whether two films' years allow them to be the same film: within one year, or either year unknown.
inline bool naheJahre(std::optional<int> a, std::optional<int> b)
{
    return !a || !b || std::abs(*a - *b) <= 1;
}

/// The index `bauen` makes of a provider's film list, made on a worker thread and kept by the list's shared data
/// while one is alive: a list shared between pages (the same data, as Qt shares copies) gives the same index. `Index`
/// answers `size()`, the length of the list it was made of. Included only where an index is made.
template <class Index>
QCoro::Task<std::shared_ptr<const Index>> listenIndex(QList<VodItem> alle,
                                                      std::shared_ptr<const Index> (*bauen)(QList<VodItem>))
{
    // By the list's shared data: it stays alive, and so unique, while its index holds a copy.
    static QHash<const void *, std::weak_ptr<const Index>> bekannte;
    const void *schluessel = alle.constData();
    std::shared_ptr<const Index> da = bekannte.value(schluessel).lock();
    if (da && da->size() == alle.size())
        co_return da;
    const QFuture<std::shared_ptr<const Index>> bau = QtConcurrent::run(bauen, alle);
    std::shared_ptr<const Index> neu = co_await bau;
    // A second page may have asked for the same list meanwhile: both use the index that was kept first.
    da = bekannte.value(schluessel).lock();
    if (da && da->size() == alle.size())
        co_return da;
    bekannte.removeIf([](const auto &eintrag) { return eintrag.value().expired(); });
    bekannte.insert(schluessel, neu);
    co_return neu;
}

} // namespace tolvek
