#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace tolvek {

struct Profile;
class VodItem;

/// What a child profile may see of films and series; every other profile sees everything. The one rule that the
/// searches, the start pages, the film lists and the detail pages apply.
class KidsFilter
{
public:
    /// A known rating within `maxFsk`: an item without a rating stays hidden from children.
    static bool ratedFor(std::optional<int> fsk, int maxFsk);
    /// Every rating for a profile that is not a child's; for a child's, `ratedFor` its limit.
    static bool allowsRating(const Profile &profile, std::optional<int> fsk);
    /// The tests on the film itself: its adult flag clear and its cached rating within `maxFsk`.
    static bool filmPasses(const VodItem &film, int maxFsk);
    /// The tests on the series itself: a name that does not look adult and its cached rating within `maxFsk`.
    static bool seriesPasses(const QString &name, qint64 seriesId, int maxFsk);
    /// Whether `profile` may watch `film`: for a child's profile the film's own tests and, when the profile allows
    /// only some film categories, one of those.
    static bool mayWatch(const Profile &profile, const VodItem &film);
    /// The same for a child's limit and allowed film categories read once (none allowed: every category), as the
    /// film lists test many films.
    static bool mayWatch(const QSet<QString> &allowed, int maxFsk, const VodItem &film);
};

} // namespace tolvek
