#pragma once

#include "core/models/radio_station.h"
#include "core/utils/observable.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace tolvek {

class CacheFile;

/// Every profile's own radio stations, in the order they were added and sorted into named groups, kept in
/// "radio_stations.json". Every reader of the lists awaits `init`, and every change awaits it before it changes
/// anything, so a change never replaces lists that were not read yet. For the interface thread.
class MyRadioStations : public Seam<MyRadioStations>
{
public:
    static inline const QString kFileName = QStringLiteral("radio_stations.json");
    /// The group shown for stations without one; never stored.
    static inline const QString kOhneRubrik = QStringLiteral("Ohne Rubrik");

    MyRadioStations();
    virtual ~MyRadioStations();

    /// Reads the file on the first call, off the interface thread; every call resolves once that read has
    /// finished. A file that neither it nor its backup gives is moved aside before the first save replaces it.
    QCoro::Task<> init();

    /// The profile's stations; empty when it has none.
    QList<RadioStation> fuerProfil(const QString &profileId) const;
    /// The profile's distinct group names in code-unit order, "Ohne Rubrik" last when a station has no group.
    QStringList gruppenFuerProfil(const QString &profileId) const;
    bool enthaelt(const QString &profileId, const QString &stationId) const;

    // Every change completes after its save.
    /// Appends the station, carrying `gruppe` when that is not empty; false when its id is in the list already.
    QCoro::Task<bool> hinzufuegen(QString profileId, RadioStation station, QString gruppe = {});
    /// Appends the stations whose ids are new to the list (repeats in `stations` count once), carrying `gruppe`
    /// when that is not empty; the number appended. Nothing is written when none is new.
    QCoro::Task<int> uebernehmen(QString profileId, QList<RadioStation> stations, QString gruppe);
    /// Removes every station with the id from the profile's list; a profile without a list is left alone.
    QCoro::Task<> entfernen(QString profileId, QString stationId);

    /// Raised by one after the file was read and after every change.
    Observable<int> revision;

private:
    void geaendert();

    QHash<QString, QList<RadioStation>> m_listen;
    std::unique_ptr<CacheFile> m_file;
};

} // namespace tolvek
