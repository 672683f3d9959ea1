#pragma once

#include "features/shared/listen_ansicht.h"
#include "features/vod/vod_sort.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tolvek {

class VodSourceList;

/// What decides which films of a list the film screen shows, and in which order.
struct VodFilterRules
{
    using View = ListenAnsicht;

    View view = View::category;
    /// None: all films.
    std::optional<QString> categoryId{};
    /// Trimmed; only the category view searches.
    QString search{};
    /// Only the category view sorts by it.
    VodSort sort = VodSort::alphabetical;
    /// A child profile's allowed film categories (empty: every one); none outside child profiles.
    std::optional<QSet<QString>> kidsAllowed{};
    int maxFsk = 0;
    QSet<QString> hidden{};
    /// Unfinished films: stream id → when last watched (ms).
    QHash<qint64, qint64> resumeAt{};
    QSet<qint64> gemerkt{};
    qint64 nowMs = 0;
    /// The cached release date of a film.
    std::function<std::optional<QDate>(qint64 streamId)> releaseDate{};
};

/// The positions in `list` of the films `rules` let through, in the order they are shown.
std::vector<int> applyVodFilters(const VodSourceList &list, const VodFilterRules &rules);

} // namespace tolvek
