#pragma once

#include "core/models/live_channel.h"
#include "core/utils/quality_variants.h"
#include "core/utils/text_reihe.h"
#include "features/live/live_row_list.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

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

/// The shown rows of one load, recomputed on every change of the view. The rows of a load are made once (in bundle
/// mode those of the two possible base sets, with and without the hidden step) and every view holds only their
/// positions, so that typing, changing the category or the favourites view only filters. Two changes reuse the last
/// answer: a star outside a favourites view shows the same rows, and a query that extends the last one only narrows
/// its rows. A long list's rows are made on a worker thread (`auftrag`, `annehmen`): what a computation reads of the
/// load is shared and never changed, and what it makes on the way is taken back with its answer.
class LiveRows
{
public:
    /// What a worker thread prepares for one load: the bundles of both base sets with the texts a query is looked
    /// for in, or without grouping the channels' own search texts.
    struct Vorarbeit;
    /// One computation of the shown rows, to be run on any thread; the new channels' view reads the tracker and is
    /// made on the interface thread only.
    class Auftrag;

    /// Starts over with the channels of a new load.
    void neu(QList<LiveChannel> all);
    const QList<LiveChannel> &all() const { return m_daten.all; }

    /// Prepares this load on a worker thread: with `keys` the bundles of both base sets of `filter`, without them
    /// the texts a query is looked for in. `keys` are the quality keys of `all()` in its order, as the load's
    /// `VariantenIndex` made them; without them nothing is grouped.
    QFuture<Vorarbeit> vorbereiten(const LiveFilter &filter, TextReihe keys) const;
    /// The same for the channels `all` of a load that is not yet taken over (`neu`).
    static QFuture<Vorarbeit> vorbereiten(QList<LiveChannel> all, const LiveFilter &filter, TextReihe keys);
    /// Takes the preparation over when it was made for this load; bundles are used while the kids set and the
    /// hidden list stay the same.
    void uebernehmen(Vorarbeit vorarbeit);

    /// Whether `vorab` can make the rows of a view: one whose bundles all have a variant in its category or a
    /// favourite among their variants. The all-channels view and the new channels' may show any bundle.
    static bool vorabMoeglich(const LiveFilter &filter);
    /// The bundled rows of such a view while the load is not yet grouped (`uebernehmen`), to be run elsewhere and
    /// taken back with `annehmen`: only the bundles with the key of a channel the view can show are grouped, each
    /// with every channel of its key, so the rows are those that the whole grouping gives, in its order. `keys` as
    /// for `vorbereiten`.
    Auftrag vorab(const LiveFilter &filter, TextReihe keys) const;

    /// The rows of a view, made at once.
    LiveRowList rows(const LiveFilter &filter, bool bundleMode);
    /// The same computation, to be run elsewhere and its answer taken back with `annehmen`.
    Auftrag auftrag(const LiveFilter &filter, bool bundleMode) const;
    /// The rows a computation made; what it made on the way is kept when it was made for this load.
    LiveRowList annehmen(Auftrag erledigt);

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
        /// Per bundle the clean name and the names of its variants, lines of one text in the form a query is looked
        /// for.
        TextReihe suchtexte;
        /// Per category the bundles with a variant in it, in order: choosing a category looks only at these.
        QHash<QString, std::vector<quint32>> nachKategorie;
        std::optional<QSet<QString>> kidsAllowed;
        QSet<QString> hidden;
    };
    /// The load and what was made of it so far; copies share everything.
    struct Daten
    {
        QList<LiveChannel> all;
        /// The names of `all` in the form a query is looked for.
        std::shared_ptr<const TextReihe> suchtexte;
        /// One row per channel, for the views without bundles.
        LiveRowList::Rows einzeln;
        /// Index 1 with the hidden step, 0 without.
        std::shared_ptr<const Buendel> buendel[2];
        std::optional<Answer> last;
    };
    static Buendel machen(const QList<LiveChannel> &all, const TextReihe &keys, const LiveFilter &filter,
                          bool ohneVerborgene);
    static bool passt(const Buendel &slot, const LiveFilter &filter);
    static const Buendel &buendel(Daten &daten, const LiveFilter &filter);
    static const LiveRowList::Rows &einzeln(Daten &daten);
    static const TextReihe &suchtexte(Daten &daten);
    static LiveRowList berechnen(Daten &daten, const LiveFilter &filter, bool bundleMode);
    static LiveRowList vorabBerechnen(const QList<LiveChannel> &all, const TextReihe &keys, const LiveFilter &filter);

    Daten m_daten;
};

struct LiveRows::Vorarbeit
{
    /// The list it was made for.
    QList<LiveChannel> all;
    std::shared_ptr<const TextReihe> suchtexte;
    std::shared_ptr<const Buendel> buendel[2];
};

class LiveRows::Auftrag
{
public:
    /// Makes the rows.
    void rechnen()
    {
        m_rows = m_vorabKeys ? vorabBerechnen(m_daten.all, *m_vorabKeys, m_filter)
                             : berechnen(m_daten, m_filter, m_bundleMode);
    }

private:
    friend class LiveRows;
    Daten m_daten;
    /// Set for rows made ahead of the grouping (`vorab`), which leave the load's data as it was.
    std::optional<TextReihe> m_vorabKeys;
    LiveFilter m_filter;
    bool m_bundleMode = false;
    LiveRowList m_rows;
};

} // namespace tolvek
