#pragma once

#include "core/models/live_channel.h"
#include "core/utils/quality_variants.h"
#include "features/live/live_row_list.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvek {

/// The two favourites views of the channel list: favourite channels that are not adult, and adult ones.
enum class FavArt { normal, ab18 };

/// Everything besides the loaded channels that decides which rows the channel list shows.
struct LiveFilter
{
    /// The live categories a kids profile may see; none for any other profile.
    std::optional<QSet<QString>> kidsAllowed{};
    /// The selected category; none is the all-channels view.
    std::optional<QString> kategorie{};
    std::optional<FavArt> favArt{};
    /// Trimmed.
    QString query{};
    /// The categories the profile hid.
    QSet<QString> hidden{};
    QSet<QString> adultCategoryIds{};
    /// The live favourites by stream id.
    QSet<qint64> favoriten{};

    /// The category whose channels show: the selected one, unless a favourites view is open over it.
    std::optional<QString> current() const { return favArt ? std::nullopt : kategorie; }
    /// Everything but the query and the favourites is the same.
    bool sameView(const LiveFilter &other) const
    {
        return kidsAllowed == other.kidsAllowed && kategorie == other.kategorie && favArt == other.favArt &&
               hidden == other.hidden && adultCategoryIds == other.adultCategoryIds;
    }
};

/// The id of the pseudo-category of channels first seen lately.
inline const QString kNeueSenderId = QStringLiteral("__neu__");

/// Whether a channel counts as adult: by its name or by its category.
bool istAb18(const LiveChannel &channel, const QSet<QString> &adultCategoryIds);

/// The favourite channels of one favourites view among all loaded channels, whatever category, hidden or kids
/// rule applies: its count in the category column counts channels, not bundles.
QList<LiveChannel> favoriten(const QList<LiveChannel> &all, FavArt art, const QSet<qint64> &favoriten,
                             const QSet<QString> &adultCategoryIds);

/// The shown channels in plain mode: the kids rule, the category (or the hidden categories in the all view),
/// the query, then the favourites view.
QList<LiveChannel> applyFilters(const QList<LiveChannel> &all, const LiveFilter &filter);

/// Whether a bundle passes the category, query and favourites view, each by any of its variants; `cleanName` is
/// the clean name of its first variant, which the query also matches.
bool bundleMatches(const ChannelBundle &bundle, const QString &cleanName, const LiveFilter &filter);

/// The shown rows of one load, recomputed on every change of the view. The rows of a load are made once (in bundle
/// mode those of the two possible base sets, with and without the hidden step) and every view holds only their
/// positions, so that typing, changing the category or the favourites view only filters. Two changes reuse the last
/// answer: a star outside a favourites view shows the same rows, and a query that extends the last one only narrows
/// its rows.
class LiveRows
{
public:
    /// The bundles of both base sets of one load, made on a worker thread.
    struct Gruppen;

    /// Starts over with the channels of a new load.
    void neu(QList<LiveChannel> all);
    const QList<LiveChannel> &all() const { return m_all; }

    /// Groups the channels of this load by quality for both base sets of `filter` on a worker thread. `keys` are
    /// the quality keys of `all()` in its order, as the load's `VariantenIndex` made them.
    QFuture<Gruppen> gruppieren(const LiveFilter &filter, QStringList keys) const;
    /// Takes the groupings over when they were made for this load and the same kids set and hidden list.
    void uebernehmen(Gruppen gruppen);

    LiveRowList rows(const LiveFilter &filter, bool bundleMode);

private:
    struct Answer
    {
        LiveFilter filter;
        bool bundleMode = false;
        LiveRowList rows;
    };
    struct Buendel
    {
        LiveRowList::Rows rows;
        QStringList cleanNames;
        std::optional<QSet<QString>> kidsAllowed;
        QSet<QString> hidden;
    };
    static Buendel machen(const QList<LiveChannel> &all, const QStringList &keys, const LiveFilter &filter,
                          bool ohneVerborgene);
    static bool passt(const Buendel &slot, const LiveFilter &filter);
    const Buendel &buendel(const LiveFilter &filter);
    const LiveRowList::Rows &einzeln();

    QList<LiveChannel> m_all;
    /// One row per channel, for the views without bundles.
    LiveRowList::Rows m_einzeln;
    /// Index 1 with the hidden step, 0 without.
    std::optional<Buendel> m_buendel[2];
    std::optional<Answer> m_last;
};

struct LiveRows::Gruppen
{
    /// The list they were made of.
    QList<LiveChannel> all;
    std::optional<Buendel> buendel[2];
};

} // namespace tolvek
