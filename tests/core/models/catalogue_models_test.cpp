/*
 * Checks the catalogue's value types and helpers against fixed examples: when a programme is
 * running, how a year is split off a title, what a copied film keeps, and which id a text hashes
 * to. Most tests walk a table of inputs and expected results and print the input when a row fails.
 * The cases share no state, so their order does not matter.
 */
#include "core/models/epg_entry.h"
#include "core/models/stable_id.h"
#include "core/models/title_year.h"
#include "core/models/vod_item.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

// Builds a time on one fixed day in the machine's local zone. The entry and the clock both go
// through it, so the zone cancels out and the test gives the same result anywhere.
QDateTime localAt(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second));
}

} // namespace

TEST(EpgEntry, IsNowIncludesStartAndExcludesEnd)
{
    // The span is half open: at 21:00:00 this entry has ended, so a following one that starts then
    // would be the single running one. The rows sit on each border and one second before it.
    const EpgEntry entry{QStringLiteral("Tagesschau"), localAt(20, 0, 0).toMSecsSinceEpoch(),
                         localAt(21, 0, 0).toMSecsSinceEpoch(), std::nullopt};
    const struct
    {
        QDateTime at;
        bool now;
    } cases[] = {
        {localAt(19, 59, 59), false},
        {localAt(20, 0, 0), true},
        {localAt(20, 59, 59), true},
        {localAt(21, 0, 0), false},
    };
    for (const auto &c : cases) {
        // The fake clock is fed microseconds while Qt delivers milliseconds, hence the factor of
        // 1000.
        test::FakeClock clock(c.at.toMSecsSinceEpoch() * 1000);
        EXPECT_EQ(entry.isNow(clock), c.now) << c.at.toString(Qt::ISODate).toStdString();
    }
}

TEST(TitleYear, SplitsOnlyPlausibleYearsInTrailingParentheses)
{
    // A year counts from 1881 to 2099; 1880 and 2100 just miss. The space before the parenthesis
    // is optional and white space after it is ignored, so "Heat(1995) \t" still gives "Heat" and
    // 1995. Where no year is accepted, the title comes back whole, parentheses included.
    const struct
    {
        const char *name;
        const char *title;
        std::optional<int> year;
    } cases[] = {
        {"Heat (1995)", "Heat", 1995},
        {"Heat(1995) \t", "Heat", 1995},
        {"Der Pate  (1972)", "Der Pate", 1972},
        {"Alt (1881)", "Alt", 1881},
        {"Neu (2099)", "Neu", 2099},
        {"Heat (1870)", "Heat (1870)", std::nullopt},
        {"Heat (1880)", "Heat (1880)", std::nullopt},
        {"Heat (2100)", "Heat (2100)", std::nullopt},
        {"Heat (95)", "Heat (95)", std::nullopt},
        {"Heat (1995) Extended", "Heat (1995) Extended", std::nullopt},
        {"Heat [1995]", "Heat [1995]", std::nullopt},
        {"Heat (\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x99\xEF\xBC\x95)",
         "Heat (\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x99\xEF\xBC\x95)", std::nullopt}, // full-width digits are no year
        {"", "", std::nullopt},
    };
    for (const auto &c : cases) {
        const TitleYear split = splitTitleYear(QString::fromUtf8(c.name));
        EXPECT_EQ(split.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(split.year, c.year) << c.name;
    }
}

TEST(VodItem, CopyWithReplacesOnlyTheGivenDetails)
{
    // Every detail except the duration has a value here, so a field that copyWith forgets to carry
    // over shows up as a difference below.
    const VodItem film({.streamId = 42,
                        .title = QStringLiteral("Heat"),
                        .url = QStringLiteral("http://example.invalid/movie/u/p/42.mkv"),
                        .synopsis = QStringLiteral("Cops und Räuber"),
                        .icon = QStringLiteral("http://example.invalid/heat.jpg"),
                        .categoryId = QStringLiteral("7"),
                        .genre = QStringLiteral("Krimi"),
                        .added = QDateTime::fromSecsSinceEpoch(1700000000),
                        .releaseDate = QDate(1995, 12, 15),
                        .rating = 8.3,
                        .year = 1995,
                        .tmdbId = 949,
                        .durationSecs = std::nullopt,
                        .adult = true});

    const VodItem timed = film.copyWith({.durationSecs = 10200});
    EXPECT_EQ(timed.durationSecs(), 10200);
    EXPECT_EQ(timed.synopsis(), film.synopsis());
    EXPECT_EQ(timed.genre(), film.genre());
    EXPECT_EQ(timed.releaseDate(), film.releaseDate());
    EXPECT_EQ(timed.tmdbId(), film.tmdbId());
    EXPECT_EQ(timed.year(), film.year());
    EXPECT_FALSE(film.durationSecs()) << "the original stays as it was";

    // Designated initialisers have to follow the declaration order of the struct, so reordering
    // its fields breaks this call at compile time.
    const VodItem all = film.copyWith({.durationSecs = 1,
                                       .genre = QStringLiteral("Drama"),
                                       .synopsis = QStringLiteral("Neu"),
                                       .releaseDate = QDate(1996, 1, 1),
                                       .tmdbId = 2,
                                       .year = 1996});
    EXPECT_EQ(all.durationSecs(), 1);
    EXPECT_EQ(all.genre(), QStringLiteral("Drama"));
    EXPECT_EQ(all.synopsis(), QStringLiteral("Neu"));
    EXPECT_EQ(all.releaseDate(), QDate(1996, 1, 1));
    EXPECT_EQ(all.tmdbId(), 2);
    EXPECT_EQ(all.year(), 1996);
    // These fields are not among the replaced ones and have to come through even when all the
    // given details change.
    EXPECT_EQ(all.streamId(), film.streamId());
    EXPECT_EQ(all.title(), film.title());
    EXPECT_EQ(all.url(), film.url());
    EXPECT_EQ(all.icon(), film.icon());
    EXPECT_EQ(all.categoryId(), film.categoryId());
    EXPECT_EQ(all.added(), film.added());
    EXPECT_EQ(all.rating(), film.rating());
    EXPECT_EQ(all.adult(), film.adult());
}

TEST(StableId, HashesUtf16CodeUnitsToStableNonZero31BitIds)
{
    // The expected ids are literals, not computed here, so a change to the hash fails this table
    // instead of silently giving known texts new ids. All four are positive and fit in 31 bits.
    const struct
    {
        QString text;
        qint64 id;
    } cases[] = {
        {QStringLiteral("a"), 1678518572},
        {QStringLiteral("m3u-live:http://example.invalid/live/1.ts"), 1674492316},
        {QStringLiteral("ard-live:Das Erste"), 349002590},
        {QStringLiteral("Sender \U0001F600"), 465091833}, // each surrogate counts on its own
    };
    for (const auto &c : cases)
        EXPECT_EQ(stableId(c.text), c.id) << c.text.toStdString();
}
