#pragma once

#include "core/models/series_item.h"
#include "features/series/series_sort.h"
#include "features/shared/listen_ansicht.h"
#include "features/shared/lower_cased_names.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvek {

/// What decides which series of a list the series screen shows, and in which order.
struct SeriesFilterRules
{
    using View = ListenAnsicht;

    View view = View::category;
    /// None: all series.
    std::optional<QString> categoryId{};
    /// Trimmed; only the category view searches.
    QString search{};
    /// Only the category view sorts by it.
    SeriesSort sort = SeriesSort::alphabetical;
    /// A child profile's allowed series categories (empty: every one); none outside child profiles.
    std::optional<QSet<QString>> kidsAllowed{};
    int maxFsk = 0;
    QSet<QString> hidden{};
    /// Series to continue: series id → when last watched (ms).
    QHash<qint64, qint64> resumeAt{};
    QSet<qint64> gemerkt{};
    /// Whether the series was first seen within the last day, and when (ms).
    std::function<bool(qint64 seriesId)> isNew{};
    std::function<qint64(qint64 seriesId)> firstSeen{};
};

/// A list of series with their lower-cased titles and name order, which search and sorting read, made once per list.
struct SeriesSource
{
    QList<SeriesItem> series;
    /// The order is that of the lower-cased titles (code units), equal titles in list order.
    LowerCasedNames names;

    static SeriesSource from(QList<SeriesItem> series);
    /// The same, made on a worker thread: heavy for long lists.
    static QFuture<std::shared_ptr<const SeriesSource>> build(QList<SeriesItem> series);
};

/// The positions in `source` of the series `rules` let through, in the order they are shown.
std::vector<int> applySeriesFilters(const SeriesSource &source, const SeriesFilterRules &rules);

/// How many series of `source` the new view would show, whatever view `rules` names.
int countNewSeries(const SeriesSource &source, const SeriesFilterRules &rules);

} // namespace tolvek
