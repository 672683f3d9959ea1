/*
 * Builds small film lists in memory and checks how films of one name are grouped, filtered by year
 * and ranked by quality. A list goes through FilmVariantenIndex::fuer, whose task yields a shared
 * index; namensvettern then looks up a name, and nachRang sorts what it found. The second test
 * relies on a held worker pool, so that it can look at the task before the indexing can end.
 */
#include "features/vod/film_varianten_index.h"
#include "support/held_worker_pool.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

VodItem indexFilm(qint64 id, const QString &name, std::optional<int> jahr = std::nullopt, const QString &kategorie = {})
{
    VodItem::Fields f;
    f.streamId = id;
    f.title = name;
    f.year = jahr;
    if (!kategorie.isEmpty())
        f.categoryId = kategorie;
    return VodItem(f);
}

// Keeps the list's order, so comparing ids checks the ranking as well as the selection.
QList<qint64> indexIds(const QList<VodItem> &filme)
{
    QList<qint64> r;
    for (const VodItem &f : filme)
        r << f.streamId();
    return r;
}

TEST(FilmVariantenIndex, NamesakesWithinOneYearRankedByNameAndCategory)
{
    const QList<VodItem> alle{
        indexFilm(1, u"Der Pate"_s, 1990, u"10"_s), indexFilm(2, u"Der Pate FHD"_s, 1989),
        indexFilm(3, u"DER PATE 4K"_s, 1991),       indexFilm(4, u"Der Pate"_s, std::nullopt, u"20"_s),
        indexFilm(5, u"Der Pate HD"_s, 2002),       indexFilm(6, u"Der Pate 2"_s, 1990),
    };
    const std::shared_ptr<const FilmVariantenIndex> index = QCoro::waitFor(FilmVariantenIndex::fuer(alle));

    const struct
    {
        const char *fall;
        QString name;
        std::optional<int> jahr;
        QList<qint64> erwartet;
    } faelle[] = {
        {"1989, 1991 and no year, not 2002", u"Der Pate"_s, 1990, {1, 2, 3, 4}},
        {"without a year every namesake", u"Der Pate"_s, std::nullopt, {1, 2, 3, 4, 5}},
        {"by the name without its marks", u"der pate sd"_s, 2002, {4, 5}},
        {"only itself", u"Der Pate 2"_s, 1990, {6}},
        {"unknown", u"Casablanca"_s, 1942, {}},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(indexIds(index->namensvettern(f.name, f.jahr)), f.erwartet) << f.fall;

    const QList<VodItem> vettern = index->namensvettern(u"Der Pate"_s, 1990);
    // 4K comes before FHD; films 1 and 4 carry no mark and keep their list order.
    EXPECT_EQ(indexIds(FilmVariantenIndex::nachRang(vettern, {})), (QList<qint64>{3, 2, 1, 4}))
        << "by their names alone";
    const QHash<QString, QString> kategorien{{u"20"_s, u"Filme UHD 4K"_s}, {u"10"_s, u"Filme HD"_s}};
    // Film 4 rises through category 20, and film 1 counts as HD through category 10, below the FHD
    // of film 2.
    EXPECT_EQ(indexIds(FilmVariantenIndex::nachRang(vettern, kategorien)), (QList<qint64>{3, 4, 2, 1}))
        << "a category named with a mark ranks its films by it";
}

TEST(FilmVariantenIndex, OneListIsIndexedOnceOffTheInterfaceThread)
{
    QList<VodItem> alle;
    for (qint64 i = 0; i < 3000; ++i)
        alle << indexFilm(i + 1, u"Film %1"_s.arg(i / 3) + (i % 3 ? u" FHD"_s : QString()));
    // Held, the worker cannot finish before the caller looks, however the machine is loaded.
    test::HeldWorkerPool worker;
    QCoro::Task<std::shared_ptr<const FilmVariantenIndex>> bau = FilmVariantenIndex::fuer(alle);
    EXPECT_FALSE(bau.isReady()) << "the list is indexed on a worker";
    worker.release();
    const std::shared_ptr<const FilmVariantenIndex> index = QCoro::waitFor(std::move(bau));
    // Three entries share each number: i = 2997 to 2999 give "Film 999", so ids 2998 to 3000.
    EXPECT_EQ(indexIds(index->namensvettern(u"Film 999"_s, std::nullopt)), (QList<qint64>{2998, 2999, 3000}));
    const QList<VodItem> kopie = alle; // shares the data, as pages hand the list on
    EXPECT_EQ(QCoro::waitFor(FilmVariantenIndex::fuer(kopie)), index);
    EXPECT_NE(QCoro::waitFor(FilmVariantenIndex::fuer(alle.mid(0, 10))), index) << "another list";
}

} // namespace
