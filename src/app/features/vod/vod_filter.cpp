#include "features/vod/vod_filter.h"

#include "core/profiles/kids_filter.h"
#include "features/shared/sort_by_key.h"
#include "features/vod/vod_source_list.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace tolvek {

namespace {

constexpr qint64 kNewWindowSecs = 86'400;

/// The release key as a day number: the cached date, else 1 January of the film's year.
std::optional<qint64> releaseKey(const VodItem &film, const VodFilterRules &rules)
{
    if (rules.releaseDate)
        if (const std::optional<QDate> date = rules.releaseDate(film.streamId()); date && date->isValid())
            return date->toJulianDay();
    if (film.year())
        return QDate(*film.year(), 1, 1).toJulianDay();
    return std::nullopt;
}

void sortNewestFirst(const VodSourceList &list, std::vector<int> &shown)
{
    // Undated films last (their time is the smallest number).
    sortDescendingBy(shown, [&list](int i) { return list.addedSecs(i); });
}

void sortByRelease(const VodSourceList &list, const VodFilterRules &rules, std::vector<int> &shown)
{
    // Films without either key last.
    sortDescendingBy(shown, [&list, &rules](int i) {
        return releaseKey(list.films()[i], rules).value_or(std::numeric_limits<qint64>::min());
    });
}

} // namespace

std::vector<int> applyVodFilters(const VodSourceList &list, const VodFilterRules &rules)
{
    const QList<VodItem> &films = list.films();
    const auto kidsPass = [&rules, &films](int i) {
        return !rules.kidsAllowed || KidsFilter::mayWatch(*rules.kidsAllowed, rules.maxFsk, films[i]);
    };
    // Per category of the list, not per film: a million films share a few hundred categories.
    std::vector<char> hiddenNr(list.categories().size());
    for (size_t nr = 1; nr < hiddenNr.size(); ++nr)
        hiddenNr[nr] = rules.hidden.contains(list.categories()[nr]);
    const auto notHidden = [&hiddenNr, &list](int i) { return !hiddenNr[list.categoryNr(i)]; };
    std::vector<int> shown;
    switch (rules.view) {
    case VodFilterRules::View::resume:
        for (int i = 0; i < int(films.size()); ++i)
            if (rules.resumeAt.contains(films[i].streamId()) && kidsPass(i))
                shown.push_back(i);
        std::stable_sort(shown.begin(), shown.end(), [&rules, &films](int a, int b) {
            return rules.resumeAt.value(films[a].streamId()) > rules.resumeAt.value(films[b].streamId());
        });
        return shown;
    case VodFilterRules::View::gemerkt:
        for (int i = 0; i < int(films.size()); ++i)
            if (rules.gemerkt.contains(films[i].streamId()) && kidsPass(i))
                shown.push_back(i);
        return shown;
    case VodFilterRules::View::newest: {
        const qint64 since = rules.nowMs / 1000 - kNewWindowSecs;
        // In name order, so that films added at the same second come out the same way every time.
        for (int i : list.byName())
            if (list.addedSecs(i) != VodSourceList::kNoTime && list.addedSecs(i) > since && kidsPass(i) && notHidden(i))
                shown.push_back(i);
        sortNewestFirst(list, shown);
        return shown;
    }
    case VodFilterRules::View::category:
        break;
    }
    const QByteArray search = rules.search.toLower().toUtf8();
    const std::string_view searched(search.constData(), size_t(search.size()));
    // A chosen category the list does not hold lets no film through.
    std::optional<quint32> chosen;
    if (rules.categoryId) {
        const std::vector<QString> &categories = list.categories();
        chosen = quint32(std::find(categories.cbegin(), categories.cend(), *rules.categoryId) - categories.cbegin());
    }
    // Walked in name order, so that the alphabetical order needs no sorting.
    for (int i : list.byName()) {
        if (!kidsPass(i))
            continue;
        if (chosen ? list.categoryNr(i) != *chosen : !notHidden(i))
            continue;
        if (!searched.empty() && !list.nameContains(i, searched))
            continue;
        shown.push_back(i);
    }
    if (rules.sort == VodSort::addedDesc)
        sortNewestFirst(list, shown);
    else if (rules.sort == VodSort::releaseDesc)
        sortByRelease(list, rules, shown);
    return shown;
}

} // namespace tolvek
