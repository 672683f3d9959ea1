#pragma once

#include "core/models/live_channel.h"
#include "core/models/vod_category.h"
#include "core/xtream/provider_result.h"
#include "features/live/live_filter.h"
#include "features/shared/load_error.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace tolvek {

class VariantenIndex;

/// Where the live channel screen takes its lists from. The program's own asks the provider facade made from the
/// access data when the screen state is created; tests hand in their own.
struct LiveQuelle
{
    std::function<QCoro::Task<ProviderResult<QList<LiveChannel>>>()> channels;
    std::function<QCoro::Task<ProviderResult<QList<VodCategory>>>()> categories;

    static LiveQuelle vomAnbieter();
};

/// The view the channel screen shows: a favourites view, over a remembered category (none: all channels).
struct LiveAnsicht
{
    std::optional<FavArt> favArt{};
    std::optional<QString> kategorie{};
};

/// The state of one live channel screen, without a window: the load of channels and categories, the column's
/// categories, the view (category, favourites view, query) and its memory across screen states, and the rows the
/// list shows. The screen rebuilds on `geaendert`.
class LiveScreenState : public QObject
{
    Q_OBJECT
public:
    enum class Stand { laedt, fehler, geladen };

    explicit LiveScreenState(LiveQuelle quelle = LiveQuelle::vomAnbieter(), QObject *parent = nullptr);
    ~LiveScreenState() override;

    /// The view memory of the process: one view per profile and playlist, shared by all screen states, never
    /// stored.
    static QHash<QString, LiveAnsicht> &sitzung();
    /// "<active profile id>|<activePlaylistId>".
    static QString sitzungsSchluessel();

    /// Loads channels and categories; `neueSenderName` names the pseudo-category of new channels. The first
    /// successful load of a state restores the view; later ones keep it. A load overtaken by a newer one, or
    /// outlived by its state, changes nothing.
    QCoro::Task<> load(QString neueSenderName);
    /// A new load that keeps category, favourites view and query.
    void reload();

    /// A category (none: all channels); closes the favourites view and the preview, and remembers the choice.
    void setCategory(std::optional<QString> id);
    /// Opens a favourites view over the selected category; closes the preview.
    void waehleFavoriten(FavArt art);
    /// The search field's text.
    void setQuery(const QString &text);
    /// A star changed the favourites: the counts and a favourites view follow.
    void favoritenGeaendert();
    /// The programme guide with the shown rows, when there are any. Like the sport guide it may play a channel: the
    /// preview stops while it is open.
    QCoro::Task<> openGuide();
    /// The sport guide with all loaded channels, as a page of its own, once the running load is done.
    QCoro::Task<> openSport();
    /// Back to the start view after a long pause: the favourites view, when there are favourites.
    void wieBeimStart();
    /// After a playlist switch (`AppSettings::favoritenHinweisFuer` is the active playlist): without live
    /// favourites the mark is only cleared; with some, `favoritenHinweis` asks the screen to show the question.
    void favoritenHinweisPruefen(const QList<LiveChannel> &channels);
    /// However the question closed the mark is cleared; `leeren` empties the live favourites and rebuilds.
    void favoritenHinweisBeantwortet(bool leeren);

    bool ansichtWiederherstellen();
    void startAnsicht();
    void startKategorie();
    void ansichtMerken();

    /// A load counts as done when its first rows are made.
    Stand stand() const { return m_stand == Stand::geladen && !m_zeilenDa ? Stand::laedt : m_stand; }
    const LadeFehler &fehler() const { return m_fehler; }
    const QList<VodCategory> &spalte() const { return m_spalte; }
    const std::optional<QSet<QString>> &kidsAllowed() const { return m_kidsAllowed; }
    const QList<LiveChannel> &allChannels() const { return m_rows.all(); }
    std::optional<QString> kategorie() const { return m_kategorie; }
    std::optional<FavArt> favArt() const { return m_favArt; }
    const QString &query() const { return m_query; }
    bool ansichtWiederhergestellt() const { return m_ansichtWiederhergestellt; }
    /// The shown rows of the current view. A long list's rows are made on a worker: until they come, the rows shown
    /// before stay and `zeilenUnterwegs` is true.
    const LiveRowList &rows() const { return m_shown; }
    bool zeilenUnterwegs() const { return m_zeilenUnterwegs; }
    /// Favourite channels of a view among all loaded ones.
    int favoritenAnzahl(FavArt art) const;

    bool vorschauAktiv() const { return m_vorschauAktiv; }
    std::optional<LiveChannel> vorschauKanal() const { return m_vorschauKanal; }
    /// The variant the preview plays; none: the channel itself.
    std::optional<LiveChannel> vorschauVariante() const { return m_vorschauVariante; }
    /// Set by the picking of a channel; a change of view or query stops it.
    void setVorschau(std::optional<LiveChannel> kanal, std::optional<LiveChannel> variante, bool aktiv);

signals:
    /// Rebuild: the load's state, the view or the rows changed.
    void geaendert();
    /// The list goes back to its first row.
    void nachOben();
    /// A load came to an end, well or not.
    void ladungFertig();
    /// The live favourites belong to the old playlist: `present` of their `total` are channels of this one.
    void favoritenHinweis(int total, int present);

private:
    void vorschauAus();
    /// Shows the page of `route` over the screen, with the preview stopped until it closes.
    QCoro::Task<> ueberdecken(std::function<QWidget *(QWidget *)> route);
    void neuBerechnen();
    QCoro::Task<> zeilenNebenher(quint64 lauf, LiveRows::Auftrag auftrag);
    void zeilenAnnehmen(quint64 lauf, LiveRows::Auftrag erledigt);
    LiveFilter filter() const;
    QCoro::Task<> variantenVorhalten(QList<LiveChannel> alle);

    LiveQuelle m_quelle;
    QString m_neueSenderName;
    quint64 m_ladungen = 0;
    Stand m_stand = Stand::laedt;
    LadeFehler m_fehler;
    QList<VodCategory> m_spalte;
    std::optional<QSet<QString>> m_kidsAllowed;
    QSet<QString> m_adultIds;
    LiveRows m_rows;
    // Held for the players opened from this list: they find their channels' variants without indexing it first.
    std::shared_ptr<const VariantenIndex> m_variantenIndex;
    LiveRowList m_shown;
    /// The group keys of a long load while its grouping is on its way: views are made ahead from them.
    std::optional<TextReihe> m_vorabKeys;
    /// Counts the computations of the rows: only the latest one's answer is taken.
    quint64 m_zeilenLauf = 0;
    bool m_zeilenUnterwegs = false;
    /// The load has its first rows.
    bool m_zeilenDa = false;
    std::optional<QString> m_kategorie;
    std::optional<FavArt> m_favArt;
    QString m_query;
    std::optional<LiveChannel> m_vorschauKanal;
    std::optional<LiveChannel> m_vorschauVariante;
    bool m_vorschauAktiv = false;
    bool m_ansichtWiederhergestellt = false;
    int m_startSignal = 0;
};

} // namespace tolvek
