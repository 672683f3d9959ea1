/*
 * Serves the live channel rows to a view, answering each role from the row table, the preview and
 * jump state, and the profile store. New rows arrive as a full model reset, while preview, jump
 * and favourite changes only emit dataChanged for the rows they touch. The two free functions at
 * the end read and switch favourites through the ProfileManager singleton; they emit nothing, so
 * favoritenGeaendert or another repaint has to follow a toggle.
 */
#include "features/live/live_channel_model.h"

#include "core/profiles/profile_manager.h"
#include "features/shared/focus_node.h"

#include <algorithm>

namespace tolvek {

LiveChannelModel::LiveChannelModel(QObject *parent) : QAbstractListModel(parent) {}

// Preview and jump state survive the reset: the preview is kept by stream id and follows its
// channel to a new row, while the jump index is a plain position and then marks whichever row
// stands there.
void LiveChannelModel::setRows(LiveRowList rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Linear search, first match wins. Only the row's own channel is compared, so the id of another
// variant in a bundle finds no row.
std::optional<int> LiveChannelModel::zeileVon(std::optional<qint64> streamId) const
{
    if (!streamId)
        return std::nullopt;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.channel(i).streamId() == *streamId)
            return i;
    return std::nullopt;
}

void LiveChannelModel::zeileGeaendert(std::optional<int> row)
{
    // A remembered jump index may lie past the end once a shorter list is set; it is dropped here.
    if (row && *row >= 0 && *row < m_rows.size())
        emit dataChanged(index(*row), index(*row));
}

void LiveChannelModel::setVorschau(std::optional<qint64> streamId, bool aktiv)
{
    if (streamId == m_vorschau && aktiv == m_vorschauAktiv)
        return;
    // Looked up before the members are overwritten, as the old row must repaint to lose its
    // highlight.
    const std::optional<int> vorher = m_vorschauAktiv ? zeileVon(m_vorschau) : std::nullopt;
    m_vorschau = streamId;
    m_vorschauAktiv = aktiv;
    zeileGeaendert(vorher);
    if (aktiv)
        zeileGeaendert(zeileVon(streamId));
}

void LiveChannelModel::setSprungIndex(std::optional<int> index)
{
    const std::optional<int> vorher = m_sprung;
    m_sprung = index;
    zeileGeaendert(vorher);
    zeileGeaendert(index);
}

void LiveChannelModel::favoritenGeaendert()
{
    // An empty list would give a last row of -1.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {FavoritRolle});
}

QModelIndex LiveChannelModel::index(int row, int column, const QModelIndex &parent) const
{
    // The view asks for every row's index when it lays out its rows: checked here without the round of virtual
    // calls the base class makes.
    return !parent.isValid() && column == 0 && row >= 0 && row < m_rows.size() ? createIndex(row, 0) : QModelIndex();
}

int LiveChannelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LiveChannelModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const LiveRow row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.bundle ? row.bundle->displayName() : row.channel.name();
    case PositionRolle:
        return index.row() + 1;
    case QualitaetRolle:
        return row.bundle && row.bundle->variants.size() >= 2 ? row.bundle->qualitySummary() : QString();
    case FavoritRolle:
        return istFavorit(row);
    case VorschauRolle:
        return m_vorschauAktiv && m_vorschau == row.channel.streamId();
    case SprungRolle:
        // An unset jump index equals no row number, so no row is marked.
        return m_sprung == index.row() ? kSprungZiel : QString();
    case LogoRolle:
        return row.channel.logo().value_or(QString());
    case kRowKeyRole:
        // The jump row is named for focus like the node the list focuses after the player returns.
        return m_sprung == index.row() ? kSprungZeile : QString::number(row.channel.streamId());
    default:
        return {};
    }
}

bool istFavorit(const LiveRow &row)
{
    const ProfileManager &profiles = ProfileManager::instance();
    if (!row.bundle)
        return profiles.isFavorite(row.channel.streamId());
    return std::any_of(row.bundle->variants.cbegin(), row.bundle->variants.cend(),
                       [&profiles](const LiveChannel &v) { return profiles.isFavorite(v.streamId()); });
}

void toggleBundleFavorite(const LiveChannel &channel, const std::optional<ChannelBundle> &bundle)
{
    ProfileManager &profiles = ProfileManager::instance();
    if (!bundle) {
        profiles.toggleFavorite(channel.streamId());
        return;
    }
    // The favourites are read before any toggle, so that the bundle ends with none at all.
    QList<qint64> favorit;
    for (const LiveChannel &v : bundle->variants)
        if (profiles.isFavorite(v.streamId()))
            favorit.append(v.streamId());
    // With variants A, B, C and favourites B and C, both are switched off; the next call finds
    // none and stars A alone. The bundle must hold at least one variant.
    if (favorit.isEmpty()) {
        profiles.toggleFavorite(bundle->variants.first().streamId());
        return;
    }
    for (qint64 id : std::as_const(favorit))
        profiles.toggleFavorite(id);
}

} // namespace tolvek
