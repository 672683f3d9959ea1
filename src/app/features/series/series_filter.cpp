/*
 * Turns a list of series into the positions to show, in display order, so callers keep one shared
 * list and never copy series. A source pairs the list with its lower-cased names, and the category
 * view walks their order to search and sort. The resume, watch-list and new views instead walk the
 * list in its own order and sort afterwards where they need to. The child test applies in each
 * view, while the hidden categories count only in the new view and in the category view without a
 * chosen category. The new view and its count share one test, so the two agree for the same rules.
 */
#include "features/series/series_filter.h"

#include "core/profiles/kids_filter.h"
#include "core/utils/freed_on_worker.h"
#include "features/shared/sort_by_key.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <string_view>

namespace tolvek {

namespace {

/// The child test: a name that does not look adult, one of the allowed categories when some are named, and a
/// known rating within the limit.
bool kindDarfSerie(const SeriesItem &series, const SeriesFilterRules &rules)
{
    // No set means no child profile, and maxFsk is then not looked at. An empty set is different:
    // it skips only the category test below and still goes on to the rating.
    if (!rules.kidsAllowed)
        return true;
    if (!rules.kidsAllowed->isEmpty()) {
        // Once categories are named, a series without one is refused, as it cannot be matched to
        // an allowed one.
        const std::optional<QString> category = series.categoryId();
        if (!category || !rules.kidsAllowed->contains(*category))
            return false;
    }
    return KidsFilter::seriesPasses(series.title(), series.seriesId(), rules.maxFsk);
}

bool serieNichtVerborgen(const SeriesItem &series, const SeriesFilterRules &rules)
{
    // A series without a category cannot be hidden by category, so it stays.
    const QString *category = series.categoryText();
    return !category || !rules.hidden.contains(*category);
}

bool inKategorie(const SeriesItem &series, const QString &categoryId)
{
    const QString *category = series.categoryText();
    return category && *category == categoryId;
}

bool istNeueSerie(const SeriesItem &series, const SeriesFilterRules &rules)
{
    // An empty std::function throws when called, so it is tested first; rules without the callback
    // simply have no new series.
    return rules.isNew && rules.isNew(series.seriesId()) && kindDarfSerie(series, rules) &&
           serieNichtVerborgen(series, rules);
}

/// Sorts the positions, which come in name order; equal keys keep that order, as the name order keeps the list's.
void sortiereSerienKategorie(const SeriesSource &source, SeriesSort sort, std::vector<int> &shown)
{
    const QList<SeriesItem> &series = source.series;
    switch (sort) {
    case SeriesSort::alphabetical:
        return;
    case SeriesSort::yearDesc:
        // Series without a year after all with one.
        sortDescendingBy(shown, [&series](int i) {
            // The lowest qint64 lies below any int year: 2019, none, 2021 become 2021, 2019, none.
            const std::optional<int> year = series[i].year();
            return year ? qint64(*year) : std::numeric_limits<qint64>::min();
        });
        return;
    case SeriesSort::ratingDesc:
        // Unrated series count as -1 and so come after those rated 0.
        sortDescendingBy(shown, [&series](int i) { return series[i].rating().value_or(-1); });
        return;
    }
}

} // namespace

SeriesSource SeriesSource::from(QList<SeriesItem> series)
{
    SeriesSource source;
    source.series = std::move(series);
    // Has to read source.series: the parameter was moved from on the line before.
    source.names = LowerCasedNames(source.series);
    return source;
}

// The list is moved into the task and from there into from(); without `mutable` the capture would
// be const and the second move a copy.
QFuture<std::shared_ptr<const SeriesSource>> SeriesSource::build(QList<SeriesItem> series)
{
    // Freed on a worker as well: a long list's end would otherwise hold up the interface thread.
    return QtConcurrent::run(
        [series = std::move(series)]() mutable { return makeFreedOnWorker<SeriesSource>(from(std::move(series))); });
}

std::vector<int> applySeriesFilters(const SeriesSource &source, const SeriesFilterRules &rules)
{
    const QList<SeriesItem> &series = source.series;
    std::vector<int> shown;
    // Three views return from within the switch; only the category view breaks out to the search
    // and sort below.
    switch (rules.view) {
    case SeriesFilterRules::View::resume:
        for (int i = 0; i < int(series.size()); ++i)
            if (rules.resumeAt.contains(series[i].seriesId()) && kindDarfSerie(series[i], rules))
                shown.push_back(i);
        // Last watched first. The sort is stable, so equal times keep list order: times 500, 900,
        // 500 at positions 0, 1, 2 give 1, 0, 2.
        std::stable_sort(shown.begin(), shown.end(), [&rules, &series](int a, int b) {
            return rules.resumeAt.value(series[a].seriesId()) > rules.resumeAt.value(series[b].seriesId());
        });
        return shown;
    case SeriesFilterRules::View::gemerkt:
        for (int i = 0; i < int(series.size()); ++i)
            if (rules.gemerkt.contains(series[i].seriesId()) && kindDarfSerie(series[i], rules))
                shown.push_back(i);
        return shown;
    case SeriesFilterRules::View::newest:
        for (int i = 0; i < int(series.size()); ++i)
            if (istNeueSerie(series[i], rules))
                shown.push_back(i);
        // Without the callback the new series stay in list order.
        if (rules.firstSeen)
            std::stable_sort(shown.begin(), shown.end(), [&rules, &series](int a, int b) {
                return rules.firstSeen(series[a].seriesId()) > rules.firstSeen(series[b].seriesId());
            });
        return shown;
    case SeriesFilterRules::View::category:
        break;
    }
    const QByteArray search = rules.search.toLower().toUtf8();
    const std::string_view searched(search.constData(), size_t(search.size()));
    // Walked in name order, so that the alphabetical order needs no sorting.
    for (int i : source.names.byName()) {
        const SeriesItem &item = series[i];
        if (!kindDarfSerie(item, rules))
            continue;
        // A chosen category is shown even when it is among the hidden ones; these are left out
        // only from the list of all series.
        if (rules.categoryId ? !inKategorie(item, *rules.categoryId) : !serieNichtVerborgen(item, rules))
            continue;
        if (!searched.empty() && !source.names.contains(i, item.titleUtf8(), searched))
            continue;
        shown.push_back(i);
    }
    // The positions arrive in name order, which the alphabetical sort returns untouched and the
    // others keep for equal years or ratings.
    sortiereSerienKategorie(source, rules.sort, shown);
    return shown;
}

int countNewSeries(const SeriesSource &source, const SeriesFilterRules &rules)
{
    return int(std::count_if(source.series.cbegin(), source.series.cend(),
                             [&rules](const SeriesItem &series) { return istNeueSerie(series, rules); }));
}

} // namespace tolvek
