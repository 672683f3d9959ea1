/*
 * Checks that VariantenIndex::fuer() builds one index per list, finds a programme's channels by
 * their base key and gives them back in list order. A task delivers the index as a shared pointer,
 * so comparing pointers tells a reused index from a new one. A short list and a long one differ in
 * where the work is done, which a held worker pool makes visible.
 */
#include "core/utils/quality_variants.h"
#include "features/live/varianten_index.h"
#include "support/held_worker_pool.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// `anzahl` channels, four qualities of each programme.
QList<LiveChannel> kanaele(qsizetype anzahl)
{
    // Four neighbours share a programme number: Sender n holds the ids 4n + 1 to 4n + 4, so Sender
    // 3 has 13 to 16 and Sender 1999 has 7997 to 8000.
    static const QString stufen[] = {u" FHD"_s, u" HD"_s, u" SD"_s, u" RAW"_s};
    QList<LiveChannel> alle;
    alle.reserve(anzahl);
    for (qsizetype i = 0; i < anzahl; ++i)
        alle << LiveChannel({.streamId = i + 1,
                             .name = u"Sender %1"_s.arg(i / 4) + stufen[i % 4],
                             .url = u"http://127.0.0.1:8001/live/u/p/%1.ts"_s.arg(i + 1)});
    return alle;
}

QList<qint64> ids(const QList<LiveChannel> &liste)
{
    QList<qint64> r;
    for (const LiveChannel &c : liste)
        r << c.streamId();
    return r;
}

TEST(VariantenIndex, OneListIsIndexedOnceAndALongOneOffTheInterfaceThread)
{
    const QList<LiveChannel> kurz = kanaele(40);
    const std::shared_ptr<const VariantenIndex> erster = QCoro::waitFor(VariantenIndex::fuer(kurz));
    const QList<LiveChannel> kopie = kurz; // shares the data, as screens hand the list on
    EXPECT_EQ(QCoro::waitFor(VariantenIndex::fuer(kopie)), erster);
    EXPECT_NE(QCoro::waitFor(VariantenIndex::fuer(kanaele(40))), erster) << "another list of the same channels";
    EXPECT_EQ(ids(erster->mitSchluessel(QualityVariants::baseKey(u"Sender 3"_s))), (QList<qint64>{13, 14, 15, 16}));
    EXPECT_TRUE(erster->mitSchluessel(u"gibt es nicht"_s).isEmpty());

    // Needs kSofortBis to be at least 2000, since ids up to 8000 are looked up below.
    const QList<LiveChannel> lang = kanaele(VariantenIndex::kSofortBis * 4);
    // Held, the worker cannot finish before the caller looks, however the machine is loaded.
    test::HeldWorkerPool worker;
    QCoro::Task<std::shared_ptr<const VariantenIndex>> bau = VariantenIndex::fuer(lang);
    EXPECT_FALSE(bau.isReady()) << "a long list does not hold up the caller";
    // Must come before waitFor(), which would otherwise wait for a build the held worker cannot
    // finish.
    worker.release();
    const std::shared_ptr<const VariantenIndex> index = QCoro::waitFor(std::move(bau));
    EXPECT_EQ(ids(index->mitSchluessel(QualityVariants::baseKey(u"Sender 1999"_s))),
              (QList<qint64>{7997, 7998, 7999, 8000}));
    EXPECT_EQ(QCoro::waitFor(VariantenIndex::fuer(lang)), index);
}

TEST(VariantenIndex, AVeryLongListIsKeyedInItsOrder)
{
    // Long enough to be keyed in pieces on several threads; the last channel is a variant of the first programme.
    QList<LiveChannel> alle = kanaele(20'000);
    alle << LiveChannel({.streamId = 20'001, .name = u"Sender 0 UHD"_s, .url = u"http://127.0.0.1:8001/x.ts"_s});
    const std::shared_ptr<const VariantenIndex> index = QCoro::waitFor(VariantenIndex::fuer(alle));
    // The keys must match baseKeys() position by position; pieces joined in the wrong order would
    // hand channels to the wrong programme.
    EXPECT_EQ(VariantenIndex::schluesselMachen(alle).result(), QualityVariants::baseKeys(alle));
    EXPECT_EQ(ids(index->mitSchluessel(QualityVariants::baseKey(u"Sender 0"_s))), (QList<qint64>{1, 2, 3, 4, 20'001}));
    EXPECT_EQ(ids(index->mitSchluessel(QualityVariants::baseKey(u"Sender 4999"_s))),
              (QList<qint64>{19'997, 19'998, 19'999, 20'000}));
}

} // namespace
