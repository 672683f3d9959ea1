#include "features/vod/vod_filter.h"

#include "core/profiles/kids_filter.h"
#include "features/vod/vod_source_list.h"

#include <QStringMatcher>

#include <algorithm>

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
    // Undated films last; the name order only makes equal films come out the same way every time.
    std::sort(shown.begin(), shown.end(), [&list](int a, int b) {
        const qint64 ta = list.addedSecs(a);
        const qint64 tb = list.addedSecs(b);
        return ta != tb ? ta > tb : list.nameRank(a) < list.nameRank(b);
    });
}

void sortByRelease(const VodSourceList &list, const VodFilterRules &rules, std::vector<int> &shown)
{
    struct Keyed
    {
        qint64 key;
        int rank;
        int position;
    };
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    std::vector<Keyed> keyed;
    keyed.reserve(shown.size());
    for (int i : shown)
        keyed.push_back({releaseKey(list.films()[i], rules).value_or(kNone), list.nameRank(i), i});
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed &a, const Keyed &b) { return a.key != b.key ? a.key > b.key : a.rank < b.rank; });
    for (size_t i = 0; i < keyed.size(); ++i)
        shown[i] = keyed[i].position;
}

} // namespace

std::vector<int> applyVodFilters(const VodSourceList &list, const VodFilterRules &rules)
{
    const QList<VodItem> &films = list.films();
    const auto kidsPass = [&rules, &films](int i) {
        return !rules.kidsAllowed || KidsFilter::mayWatch(*rules.kidsAllowed, rules.maxFsk, films[i]);
    };
    const auto notHidden = [&rules, &list](int i) {
        const QString &category = list.categoryId(i);
        return category.isEmpty() || !rules.hidden.contains(category);
    };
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
        for (int i = 0; i < int(films.size()); ++i)
            if (list.addedSecs(i) != VodSourceList::kNoTime && list.addedSecs(i) > since && kidsPass(i) && notHidden(i))
                shown.push_back(i);
        sortNewestFirst(list, shown);
        return shown;
    }
    case VodFilterRules::View::category:
        break;
    }
    const QString search = rules.search.toLower();
    const QStringMatcher matcher(search);
    // Walked in name order, so that the alphabetical order needs no sorting.
    for (int i : list.byName()) {
        if (!kidsPass(i))
            continue;
        if (rules.categoryId ? list.categoryId(i) != *rules.categoryId : !notHidden(i))
            continue;
        if (!search.isEmpty() && matcher.indexIn(list.lowerName(i)) < 0)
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
