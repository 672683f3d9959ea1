#pragma once

#include "core/models/radio_station.h"
#include "player/player_halter.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace tolvek {

class PlayerController;

/// The playing side of the radio player page: which station of the list plays, its now-playing title, whether it
/// buffers and its error. It plays one station at a time, changes station by one without wrapping around, reports
/// each opened station to the directory without waiting, and counts as a running playback from the first sound
/// until it ends. Ending hands the player on to be stopped and released without holding up the caller.
class RadioPlayerState : public QObject
{
    Q_OBJECT
public:
    /// Takes over `player`.
    RadioPlayerState(QList<RadioStation> stations, int start, std::unique_ptr<PlayerController> player,
                     QObject *parent = nullptr);
    ~RadioPlayerState() override;

    const QList<RadioStation> &stations() const { return m_stations; }
    int position() const { return m_position; }
    const RadioStation &station() const { return m_stations[m_position]; }
    std::optional<QString> titel() const { return m_titel; }
    bool puffert() const { return m_puffert; }
    /// The player's error, masked; none while it plays.
    std::optional<QString> fehler() const { return m_fehler; }
    bool hatVorigen() const { return m_position >= 1; }
    bool hatNaechsten() const { return m_position < m_stations.size() - 1; }
    PlayerController *player() const { return m_halter.vorhanden().get(); }

    /// Starts the engine at the stored volume and opens the current station.
    QCoro::Task<> starten();
    /// Moves by `offset` (-1 or +1) when that stays inside the list and opens that station.
    void wechseln(int offset);

signals:
    void geaendert();

private:
    QCoro::Task<> oeffnen();
    void spieltGerade(bool playing);

    QList<RadioStation> m_stations;
    int m_position;
    /// The engine; stopped before it is released.
    PlayerHalter m_halter;
    std::optional<QString> m_titel;
    bool m_puffert = true;
    std::optional<QString> m_fehler;
    bool m_gestartet = false;
    bool m_gezaehlt = false;
};

} // namespace tolvek
