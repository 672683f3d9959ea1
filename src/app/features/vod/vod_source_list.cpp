#include "features/vod/vod_source_list.h"

#include "core/utils/freed_on_worker.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace tolvek {

namespace {

quint64 nextRevision()
{
    static std::atomic<quint64> revision{0};
    return ++revision;
}

} // namespace

VodSourceList::VodSourceList(QList<VodItem> films)
    : m_films(std::move(films)), m_revision(nextRevision()), m_names(m_films)
{
    const size_t n = size_t(m_films.size());
    m_categoryNr.reserve(n);
    m_categories.push_back(QString());
    // The films of one list share their category texts: most are found by the address of their characters.
    QHash<const QChar *, quint32> nachDaten;
    QHash<QString, quint32> nachText;
    std::vector<QString> gehalten;
    for (const VodItem &film : std::as_const(m_films)) {
        quint32 nr = 0;
        if (const std::optional<QString> category = film.categoryId(); category && !category->isEmpty()) {
            if (const auto bekannt = nachDaten.constFind(category->constData()); bekannt != nachDaten.cend()) {
                nr = *bekannt;
            } else {
                if (const auto gleich = nachText.constFind(*category); gleich != nachText.cend()) {
                    nr = *gleich;
                } else {
                    nr = quint32(m_categories.size());
                    nachText.insert(*category, nr);
                    m_categories.push_back(*category);
                }
                // Held, so that no other text takes the address while the list is worked out.
                gehalten.push_back(*category);
                nachDaten.insert(category->constData(), nr);
            }
        }
        m_categoryNr.push_back(nr);
    }
    m_filmsIn.resize(m_categories.size());
    for (const quint32 nr : m_categoryNr)
        ++m_filmsIn[nr];
}

QFuture<std::shared_ptr<const VodSourceList>> VodSourceList::build(QList<VodItem> films)
{
    // Freed on a worker: a long list's end would otherwise hold up the interface thread.
    return QtConcurrent::run(
        [films = std::move(films)]() mutable { return makeFreedOnWorker<VodSourceList>(std::move(films)); });
}

} // namespace tolvek
