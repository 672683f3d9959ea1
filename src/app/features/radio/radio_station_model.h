#pragma once

#include "core/models/radio_station.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

namespace tolvek {

/// The rows of a radio station list: the stations in the order shown, with the marks a row paints. A row's key is
/// its station id.
class RadioStationModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Rolle {
        UntertitelRolle = Qt::UserRole + 1,
        FaviconRolle,
        TotRolle,     ///< the last check found the station silent
        FavoritRolle, ///< the active profile starred it
        DrinRolle,    ///< it is in the active profile's own list
    };

    using QAbstractListModel::QAbstractListModel;

    /// `tot`, `favoriten` and `drin` are station ids.
    void setZeilen(QList<RadioStation> stations, QSet<QString> tot, QSet<QString> favoriten, QSet<QString> drin);
    const QList<RadioStation> &stations() const { return m_stations; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<RadioStation> m_stations;
    QSet<QString> m_tot;
    QSet<QString> m_favoriten;
    QSet<QString> m_drin;
};

} // namespace tolvek
