#include "features/series/series_filter.h"

#include "core/profiles/kids_filter.h"
#include "core/utils/freed_on_worker.h"

#include <QStringMatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

namespace tolvek {

namespace {

/// The child test: a name that does not look adult, one of the allowed categories when some are named, and a
/// known rating within the limit.
bool kindDarfSerie(const SeriesItem &series, const SeriesFilterRules &rules)
{
    if (!rules.kidsAllowed)
        return true;
    if (!rules.kidsAllowed->isEmpty()) {
        const std::optional<QString> category = series.categoryId();
        if (!category || !rules.kidsAllowed->contains(*category))
            return false;
    }
    return KidsFilter::seriesPasses(series.title(), series.seriesId(), rules.maxFsk);
}

bool serieNichtVerborgen(const SeriesItem &series, const SeriesFilterRules &rules)
{
    const std::optional<QString> category = series.categoryId();
    return !category || !rules.hidden.contains(*category);
}

bool istNeueSerie(const SeriesItem &series, const SeriesFilterRules &rules)
{
    return rules.isNew && rules.isNew(series.seriesId()) && kindDarfSerie(series, rules) &&
           serieNichtVerborgen(series, rules);
}

/// Sorts the positions, which come in name order; equal keys keep that order, as the name order keeps the list's.
void sortiereSerienKategorie(const SeriesSource &source, SeriesSort sort, std::vector<int> &shown)
{
    const QList<SeriesItem> &series = source.series;
    const auto byName = [&source](int a, int b) { return source.nameRank[size_t(a)] < source.nameRank[size_t(b)]; };
    switch (sort) {
    case SeriesSort::alphabetical:
        return;
    case SeriesSort::yearDesc:
        // Series without a year after all with one.
        std::sort(shown.begin(), shown.end(), [&](int a, int b) {
            const std::optional<int> ya = series[a].year();
            const std::optional<int> yb = series[b].year();
            if (ya != yb)
                return ya && (!yb || *ya > *yb);
            return byName(a, b);
        });
        return;
    case SeriesSort::ratingDesc:
        std::sort(shown.begin(), shown.end(), [&](int a, int b) {
            const double ra = series[a].rating().value_or(-1);
            const double rb = series[b].rating().value_or(-1);
            return ra != rb ? ra > rb : byName(a, b);
        });
        return;
    }
}

} // namespace

SeriesSource SeriesSource::from(QList<SeriesItem> series)
{
    SeriesSource source;
    source.lowerTitles.reserve(series.size());
    for (const SeriesItem &item : std::as_const(series))
        source.lowerTitles.append(item.title().toLower());
    source.series = std::move(series);
    const size_t n = size_t(source.series.size());
    source.byName.resize(n);
    std::iota(source.byName.begin(), source.byName.end(), 0);
    std::sort(source.byName.begin(), source.byName.end(), [&titles = source.lowerTitles](int a, int b) {
        const int c = QStringView(titles[a]).compare(QStringView(titles[b]));
        return c != 0 ? c < 0 : a < b;
    });
    source.nameRank.resize(n);
    for (size_t place = 0; place < n; ++place)
        source.nameRank[size_t(source.byName[place])] = int(place);
    return source;
}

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
    switch (rules.view) {
    case SeriesFilterRules::View::resume:
        for (int i = 0; i < int(series.size()); ++i)
            if (rules.resumeAt.contains(series[i].seriesId()) && kindDarfSerie(series[i], rules))
                shown.push_back(i);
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
        if (rules.firstSeen)
            std::stable_sort(shown.begin(), shown.end(), [&rules, &series](int a, int b) {
                return rules.firstSeen(series[a].seriesId()) > rules.firstSeen(series[b].seriesId());
            });
        return shown;
    case SeriesFilterRules::View::category:
        break;
    }
    const QString search = rules.search.toLower();
    const QStringMatcher matcher(search);
    // Walked in name order, so that the alphabetical order needs no sorting.
    for (int i : source.byName) {
        const SeriesItem &item = series[i];
        if (!kindDarfSerie(item, rules))
            continue;
        if (rules.categoryId ? item.categoryId() != rules.categoryId : !serieNichtVerborgen(item, rules))
            continue;
        if (!search.isEmpty() && matcher.indexIn(source.lowerTitles[i]) < 0)
            continue;
        shown.push_back(i);
    }
    sortiereSerienKategorie(source, rules.sort, shown);
    return shown;
}

int countNewSeries(const SeriesSource &source, const SeriesFilterRules &rules)
{
    return int(std::count_if(source.series.cbegin(), source.series.cend(),
                             [&rules](const SeriesItem &series) { return istNeueSerie(series, rules); }));
}

} // namespace tolvek
