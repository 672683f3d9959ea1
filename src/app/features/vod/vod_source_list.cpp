#include "features/vod/vod_source_list.h"

#include "core/utils/freed_on_worker.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace tolvek {

namespace {

quint64 nextRevision()
{
    static std::atomic<quint64> revision{0};
    return ++revision;
}

} // namespace

VodSourceList::VodSourceList(QList<VodItem> films) : m_films(std::move(films)), m_revision(nextRevision())
{
    const size_t n = size_t(m_films.size());
    m_lower.reserve(n);
    m_added.reserve(n);
    m_category.reserve(n);
    for (const VodItem &film : std::as_const(m_films)) {
        m_lower.push_back(film.title().toLower());
        const std::optional<QDateTime> added = film.added();
        m_added.push_back(added ? added->toSecsSinceEpoch() : kNoTime);
        m_category.push_back(film.categoryId().value_or(QString()));
    }
    m_byName.resize(n);
    std::iota(m_byName.begin(), m_byName.end(), 0);
    std::sort(m_byName.begin(), m_byName.end(), [this](int a, int b) {
        const int c = QStringView(m_lower[size_t(a)]).compare(QStringView(m_lower[size_t(b)]));
        return c != 0 ? c < 0 : a < b;
    });
    m_rank.resize(n);
    for (size_t place = 0; place < n; ++place)
        m_rank[size_t(m_byName[place])] = int(place);
}

QFuture<std::shared_ptr<const VodSourceList>> VodSourceList::build(QList<VodItem> films)
{
    // Freed on a worker: a long list's end would otherwise hold up the interface thread.
    return QtConcurrent::run(
        [films = std::move(films)]() mutable { return makeFreedOnWorker<VodSourceList>(std::move(films)); });
}

} // namespace tolvek
