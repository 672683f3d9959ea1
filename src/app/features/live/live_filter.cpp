#include "features/live/live_filter.h"

#include "core/metadata/new_items_tracker.h"
#include "core/profiles/adult_filter.h"

#include <algorithm>

namespace tolvek {

namespace {

bool imKinderSatz(const LiveChannel &channel, const std::optional<QSet<QString>> &allowed)
{
    if (!allowed)
        return true;
    const std::optional<QString> category = channel.categoryId();
    return category && allowed->contains(*category) && !AdultFilter::isAdultName(channel.name());
}

bool verborgen(const LiveChannel &channel, const QSet<QString> &hidden)
{
    if (hidden.isEmpty())
        return false;
    const std::optional<QString> category = channel.categoryId();
    return category && hidden.contains(*category);
}

// The hidden categories only thin out the all view; a chosen category or favourites view shows them.
bool ohneVerborgene(const LiveFilter &filter)
{
    return !filter.kategorie && !filter.favArt;
}

bool favoritPasst(const LiveChannel &channel, FavArt art, const LiveFilter &filter)
{
    return filter.favoriten.contains(channel.streamId()) &&
           istAb18(channel, filter.adultCategoryIds) == (art == FavArt::ab18);
}

} // namespace

bool istAb18(const LiveChannel &channel, const QSet<QString> &adultCategoryIds)
{
    if (AdultFilter::isAdultName(channel.name()))
        return true;
    const std::optional<QString> category = channel.categoryId();
    return category && adultCategoryIds.contains(*category);
}

QList<LiveChannel> favoriten(const QList<LiveChannel> &all, FavArt art, const QSet<qint64> &favoriten,
                             const QSet<QString> &adultCategoryIds)
{
    QList<LiveChannel> out;
    if (favoriten.isEmpty())
        return out;
    for (const LiveChannel &channel : all)
        if (favoriten.contains(channel.streamId()) && istAb18(channel, adultCategoryIds) == (art == FavArt::ab18))
            out.append(channel);
    return out;
}

QList<LiveChannel> applyFilters(const QList<LiveChannel> &all, const LiveFilter &filter)
{
    const std::optional<QString> c = filter.current();
    const bool neu = c == kNeueSenderId;
    const bool dropHidden = ohneVerborgene(filter) && !filter.hidden.isEmpty();
    const QString &query = filter.query;
    const NewItemsTracker &tracker = NewItemsTracker::instance();
    QList<LiveChannel> out;
    for (const LiveChannel &channel : all) {
        if (!imKinderSatz(channel, filter.kidsAllowed))
            continue;
        if (neu) {
            if (!tracker.istSenderNeu(channel.streamId()))
                continue;
        } else if (c) {
            if (channel.categoryId() != c)
                continue;
        } else if (dropHidden && verborgen(channel, filter.hidden)) {
            continue;
        }
        if (!query.isEmpty() && !channel.name().contains(query, Qt::CaseInsensitive))
            continue;
        if (filter.favArt && !favoritPasst(channel, *filter.favArt, filter))
            continue;
        out.append(channel);
    }
    return out;
}

QList<LiveChannel> baseChannels(const QList<LiveChannel> &all, const LiveFilter &filter)
{
    const bool dropHidden = ohneVerborgene(filter) && !filter.hidden.isEmpty();
    if (!filter.kidsAllowed && !dropHidden)
        return all;
    QList<LiveChannel> out;
    for (const LiveChannel &channel : all)
        if (imKinderSatz(channel, filter.kidsAllowed) && !(dropHidden && verborgen(channel, filter.hidden)))
            out.append(channel);
    return out;
}

bool bundleMatches(const ChannelBundle &bundle, const QString &cleanName, const LiveFilter &filter)
{
    const auto some = [&bundle](auto &&test) {
        return std::any_of(bundle.variants.cbegin(), bundle.variants.cend(), test);
    };
    const std::optional<QString> c = filter.current();
    if (c == kNeueSenderId) {
        const NewItemsTracker &tracker = NewItemsTracker::instance();
        if (!some([&tracker](const LiveChannel &v) { return tracker.istSenderNeu(v.streamId()); }))
            return false;
    } else if (c && !some([&c](const LiveChannel &v) { return v.categoryId() == c; })) {
        return false;
    }
    if (!filter.query.isEmpty()) {
        // Case-blind matching: the same as comparing lower-cased texts, without a lower-cased copy of each name.
        const QString &query = filter.query;
        if (!cleanName.contains(query, Qt::CaseInsensitive) &&
            !some([&query](const LiveChannel &v) { return v.name().contains(query, Qt::CaseInsensitive); }))
            return false;
    }
    if (filter.favArt) {
        const FavArt art = *filter.favArt;
        if (!some([&](const LiveChannel &v) { return favoritPasst(v, art, filter); }))
            return false;
    }
    return true;
}

void LiveRows::neu(QList<LiveChannel> all)
{
    m_all = std::move(all);
    m_buendel[0].reset();
    m_buendel[1].reset();
    m_last.reset();
}

const LiveRows::Buendel &LiveRows::buendel(const LiveFilter &filter)
{
    std::optional<Buendel> &slot = m_buendel[ohneVerborgene(filter) ? 1 : 0];
    // A new kids set or hidden list (a profile edit while the screen lives) makes the base anew.
    if (!slot || slot->kidsAllowed != filter.kidsAllowed || (ohneVerborgene(filter) && slot->hidden != filter.hidden)) {
        Buendel made;
        made.bundles = QualityVariants::bundle(baseChannels(m_all, filter));
        made.cleanNames.reserve(made.bundles.size());
        for (const ChannelBundle &bundle : std::as_const(made.bundles))
            made.cleanNames.append(QualityVariants::cleanName(bundle.variants.first().name()));
        made.kidsAllowed = filter.kidsAllowed;
        made.hidden = filter.hidden;
        slot = std::move(made);
    }
    return *slot;
}

QList<LiveRow> LiveRows::rows(const LiveFilter &filter, bool bundleMode)
{
    // The new channels' view follows the tracker, which changes by itself: it is always made anew.
    if (m_last && m_last->bundleMode == bundleMode && m_last->filter.sameView(filter) &&
        filter.current() != kNeueSenderId) {
        const QString &before = m_last->filter.query;
        // Outside a favourites view a star changes no row.
        if (before == filter.query && (!filter.favArt || m_last->filter.favoriten == filter.favoriten)) {
            m_last->filter = filter;
            return m_last->rows;
        }
        // Typing on: only the rows of the shorter query can match the longer one.
        if (!before.isEmpty() && filter.query.contains(before, Qt::CaseInsensitive) &&
            (!filter.favArt || m_last->filter.favoriten == filter.favoriten)) {
            QList<LiveRow> narrowed;
            for (const LiveRow &row : std::as_const(m_last->rows)) {
                const bool passes = row.bundle ? bundleMatches(*row.bundle,
                                                               QualityVariants::cleanName(row.channel.name()), filter)
                                               : row.channel.name().contains(filter.query, Qt::CaseInsensitive);
                if (passes)
                    narrowed.append(row);
            }
            m_last = Answer{filter, bundleMode, narrowed};
            return narrowed;
        }
    }
    QList<LiveRow> out;
    if (!bundleMode) {
        const QList<LiveChannel> shown = applyFilters(m_all, filter);
        out.reserve(shown.size());
        for (const LiveChannel &channel : shown)
            out.append(LiveRow{channel, std::nullopt});
    } else {
        const Buendel &b = buendel(filter);
        for (qsizetype i = 0; i < b.bundles.size(); ++i)
            if (bundleMatches(b.bundles.at(i), b.cleanNames.at(i), filter))
                out.append(LiveRow{b.bundles.at(i).variants.first(), b.bundles.at(i)});
    }
    m_last = Answer{filter, bundleMode, out};
    return out;
}

} // namespace tolvek
