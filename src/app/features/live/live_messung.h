#pragma once

#include "core/utils/single_shot.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

namespace tolvek {

class AdressWahl;
class Clock;
class Oeffnung;
class PlayerController;
class Scheduler;

/// Measures the stream the live player plays. Eight seconds after playback starts, its picture size, bit rate and
/// interlacing go into the quality cache and its address counts as working; once per opened variant the
/// deinterlacer follows what the engine reports, asked every 400 ms at most six times. An answer that arrives after
/// its opening was left changes nothing.
class LiveMessung : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMessungMs = 8'000;
    static constexpr qint64 kDeinterlaceRundeMs = 400;
    static constexpr int kDeinterlaceRunden = 6;

    /// `player` gives the player that plays; `adresse` the address it plays from.
    LiveMessung(std::function<PlayerController &()> player, std::function<QString()> adresse, const Oeffnung &oeffnung,
                AdressWahl &adressWahl, Scheduler &scheduler, const Clock &clock, QObject *parent = nullptr);

    /// An opening of `streamId` began: what is measured from now on is that stream's.
    void neueOeffnung(qint64 streamId) { m_streamId = streamId; }
    /// Another channel or variant plays: its interlacing is asked again.
    void neueVariante() { m_deinterlaceGefragt = false; }
    /// Playback started: the deinterlacer is set and the measurement waits its eight seconds.
    void spielt();
    void anhalten() { m_uhr.cancel(); }

signals:
    /// The quality of the stream that plays was recorded.
    void gemessen();

private:
    QCoro::Task<> messen();
    QCoro::Task<> deinterlace();

    std::function<PlayerController &()> m_player;
    std::function<QString()> m_adresse;
    const Oeffnung &m_oeffnung;
    AdressWahl &m_adressWahl;
    Scheduler &m_scheduler;
    const Clock &m_clock;
    SingleShot m_uhr;
    qint64 m_streamId = 0;
    bool m_deinterlaceGefragt = false;
};

} // namespace tolvek
