/*
 * Holds the stations in display order beside three sets of station ids, and answers a row's marks
 * by looking its id up in those sets.
 */
#include "features/radio/radio_station_model.h"

#include "features/shared/focus_node.h"

namespace tolvek {

void RadioStationModel::setZeilen(QList<RadioStation> stations, QSet<QString> tot, QSet<QString> favoriten,
                                  QSet<QString> drin)
{
    // The stations and their marks change inside one reset, so a view never sees new rows with old
    // marks; indexes held from before become invalid.
    beginResetModel();
    m_stations = std::move(stations);
    m_tot = std::move(tot);
    m_favoriten = std::move(favoriten);
    m_drin = std::move(drin);
    endResetModel();
}

int RadioStationModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_stations.size());
}

QVariant RadioStationModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_stations.size())
        return {};
    const RadioStation &station = m_stations[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return station.name;
    case kRowKeyRole:
        return station.stationuuid;
    case UntertitelRolle:
        return station.untertitel();
    case FaviconRolle:
        // A missing icon address becomes an empty string, which the delegate takes as having no
        // icon.
        return station.favicon.value_or(QString());
    case TotRolle:
        return m_tot.contains(station.stationuuid);
    case FavoritRolle:
        return m_favoriten.contains(station.stationuuid);
    case DrinRolle:
        return m_drin.contains(station.stationuuid);
    default:
        return {};
    }
}

} // namespace tolvek
