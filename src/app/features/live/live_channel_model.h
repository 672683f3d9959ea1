#pragma once

#include "features/live/live_filter.h"

#include <QAbstractListModel>

#include <optional>

namespace tolvek {

/// The shown rows of the live channel list. A row's favourite state is read from the profile store whenever it
/// is asked, so a toggle needs only a repaint of its row.
class LiveChannelModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Rolle {
        /// The row's position in the view, counted from 1.
        PositionRolle = Qt::UserRole + 1,
        /// `ChannelBundle::qualitySummary` for two or more variants, else empty.
        QualitaetRolle,
        FavoritRolle,
        /// The channel is the one the preview plays.
        VorschauRolle,
        /// The key of the row the list jumps to after the player returns, else empty.
        SprungRolle,
        LogoRolle,
    };

    static inline const QString kSprungZiel = QStringLiteral("live-sprungziel");
    static inline const QString kSprungZeile = QStringLiteral("live-sprungzeile");

    explicit LiveChannelModel(QObject *parent = nullptr);

    void setRows(LiveRowList rows);
    const LiveRowList &rows() const { return m_rows; }
    LiveRow row(int i) const { return m_rows.at(i); }

    /// What the preview shows; the row of that channel is highlighted while the preview is active.
    void setVorschau(std::optional<qint64> streamId, bool aktiv);
    void setSprungIndex(std::optional<int> index);
    std::optional<int> sprungIndex() const { return m_sprung; }
    /// Repaints every row after favourites changed.
    void favoritenGeaendert();

    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void zeileGeaendert(std::optional<int> row);
    std::optional<int> zeileVon(std::optional<qint64> streamId) const;

    LiveRowList m_rows;
    std::optional<qint64> m_vorschau;
    bool m_vorschauAktiv = false;
    std::optional<int> m_sprung;
};

/// Whether a row counts as favourite: in bundle mode when any variant is one.
bool istFavorit(const LiveRow &row);

/// The star of a row: a bundle with favourite variants loses all of them, in the bundle's order; otherwise the
/// channel, in bundle mode the best variant only, becomes a favourite.
void toggleBundleFavorite(const LiveChannel &channel, const std::optional<ChannelBundle> &bundle);

} // namespace tolvek
