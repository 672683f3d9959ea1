#include "features/vod/film_titel_index.h"
#include "support/held_worker_pool.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

VodItem titelFilm(qint64 id, const QString &name, std::optional<int> jahr = std::nullopt)
{
    VodItem::Fields f;
    f.streamId = id;
    f.title = name;
    f.year = jahr;
    return VodItem(f);
}

QList<qint64> titelIds(const QList<VodItem> &filme)
{
    QList<qint64> r;
    for (const VodItem &f : filme)
        r << f.streamId();
    return r;
}

PersonMovieCredit credit(const QString &titel, std::optional<QString> original, std::optional<int> jahr)
{
    return PersonMovieCredit{titel, std::move(original), jahr};
}

} // namespace

// Credits in the service's order, each by title then original title, films of a title in list order; a year more
// than one off excludes, a missing year on either side does not; each stream id once, at its first place.
TEST(FilmTitelIndex, CreditsFindTheProvidersFilmsByNormalisedTitleAndNearYear)
{
    const QList<VodItem> alle{
        titelFilm(1, u"The Long Road"_s, 2003),       titelFilm(2, u"Der lange Weg"_s, 2005),
        titelFilm(3, u"The Long Road"_s, 2006),       titelFilm(4, u"Der lange Weg"_s),
        titelFilm(5, u"The Long Road"_s, 2004),       titelFilm(6, u"die bruecke am fluss"_s),
        titelFilm(7, u"Casablanca"_s, 1942),          titelFilm(8, u"Casablanca"_s, 1992),
        titelFilm(9, u"The Long Road Home"_s, 2004),
    };
    const auto index = QCoro::waitFor(FilmTitelIndex::fuer(alle));
    const struct
    {
        const char *fall;
        QList<PersonMovieCredit> credits;
        QList<qint64> erwartet;
    } faelle[] = {
        {"either name, 2003 to 2005 or no year, not 2006; two stream ids of one name twice",
         {credit(u"The Long Road"_s, u"Der lange Weg"_s, 2004)},
         {1, 5, 2, 4}},
        {"a film named by a second credit stays at the place of the first",
         {credit(u"Der lange Weg"_s, std::nullopt, 2005), credit(u"The Long Road"_s, u"Der lange Weg"_s, 2004)},
         {2, 4, 1, 5}},
        {"umlauts and punctuation", {credit(u"Die Brücke am Fluss!"_s, std::nullopt, 1957)}, {6}},
        {"a credit without a year takes every film of its title", {credit(u"Casablanca"_s, std::nullopt, {})}, {7, 8}},
        {"an original title equal to the title counts once", {credit(u"Casablanca"_s, u"CASABLANCA"_s, 1942)}, {7}},
        {"nothing offered", {credit(u"Metropolis"_s, std::nullopt, 1927)}, {}},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(titelIds(index->treffer(f.credits)), f.erwartet) << f.fall;
}

TEST(FilmTitelIndex, OneListIsIndexedOnceOffTheInterfaceThread)
{
    QList<VodItem> alle;
    for (qint64 i = 0; i < 3000; ++i)
        alle << titelFilm(i + 1, u"Film %1"_s.arg(i), 2000);
    test::HeldWorkerPool worker;
    QCoro::Task<std::shared_ptr<const FilmTitelIndex>> bau = FilmTitelIndex::fuer(alle);
    EXPECT_FALSE(bau.isReady()) << "the list is indexed on a worker";
    worker.release();
    const std::shared_ptr<const FilmTitelIndex> index = QCoro::waitFor(std::move(bau));
    EXPECT_EQ(titelIds(index->treffer({credit(u"film 2999"_s, std::nullopt, 2001)})), QList<qint64>{3000});
    const QList<VodItem> kopie = alle;
    EXPECT_EQ(QCoro::waitFor(FilmTitelIndex::fuer(kopie)), index) << "the same list, the same index";
    EXPECT_NE(QCoro::waitFor(FilmTitelIndex::fuer(alle.mid(0, 10))), index) << "another list";
}
