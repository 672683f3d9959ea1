#include "core/utils/in_stuecken.h"

#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace tolvek;

// Callers are themselves tasks of the global pool, all its threads at once: on a pool of one or two threads (a TV box)
// none may wait for pieces that only a queued task would run.
TEST(InStueckenTest, CallersOnEveryThreadOfASmallPoolRunEveryPlaceOnce)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int vorher = pool->maxThreadCount();
    const auto zurueck = qScopeGuard([&] { pool->setMaxThreadCount(vorher); });
    for (const int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        pool->setMaxThreadCount(threads);
        constexpr qsizetype kPlaetze = 10'007;
        constexpr int kAufrufer = 6;
        std::vector<std::vector<std::atomic<int>>> gesehen(kAufrufer);
        for (auto &plaetze : gesehen)
            plaetze = std::vector<std::atomic<int>>(kPlaetze);
        QList<QFuture<void>> aufrufer;
        for (auto &plaetze : gesehen)
            aufrufer.append(QtConcurrent::run([&plaetze] {
                inStuecken(kPlaetze, 100, [&plaetze](qsizetype ab, qsizetype bis) {
                    for (qsizetype i = ab; i < bis; ++i)
                        ++plaetze[std::size_t(i)];
                });
            }));
        for (QFuture<void> &f : aufrufer)
            f.waitForFinished();
        for (const auto &plaetze : gesehen)
            for (std::size_t i = 0; i < plaetze.size(); ++i)
                ASSERT_EQ(plaetze[i].load(), 1) << i;
    }
}
