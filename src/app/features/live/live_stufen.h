#pragma once

#include "core/models/live_channel.h"
#include "core/utils/single_shot.h"

#include <QObject>
#include <QString>

namespace tolvek {

class Clock;
class LiveVariants;
class LiveZeitversatz;
class Oeffnung;
class PlayerHalter;
class Scheduler;

/// The live player's steps between the quality variants of the channel that plays, by `LiveVariants`'s rules: down
/// after stalls the buffer cannot absorb, up when the 30-s check finds calm minutes, and after 180 calm seconds the
/// playing variant is remembered as playing well. A stall first meets the buffer: a channel with variants lets its
/// tuner grow it, one without gets one larger buffer once per tune, and a stall whose cause is the picture changes
/// no buffer. Nothing steps while no opening is active, in the archive, or up while paused.
class LiveStufen : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kRuheMs = 180'000;
    static constexpr qint64 kUpgradeTaktMs = 30'000;
    static constexpr int kEinmalPufferSecs = 8;

    LiveStufen(LiveVariants &varianten, PlayerHalter &halter, const Oeffnung &oeffnung, const LiveZeitversatz &zeit,
               Clock &clock, Scheduler &scheduler, QObject *parent = nullptr);

    /// A channel begins to play: the one larger buffer is free again and the step-up check restarts, when the
    /// channel has another variant.
    void getunt();
    /// The picture came, or the stream plays after it: 180 calm seconds from now count.
    void ruheStellen();
    /// A new opening or the stream left: the calm of the stream before counts no more.
    void ruheAbbrechen() { m_ruheUhr.cancel(); }
    /// The engine began to buffer: for the active opening, the buffer reacts by the stall's cause and the variants.
    void pufferLeer();
    /// A stall: for the active opening, its calm ends and the stall rules may step down.
    void stall();
    /// Stops both clocks; the player closes.
    void anhalten();

signals:
    /// Step to `variante` for `grund`, the reason the log line names.
    void wechseln(LiveChannel variante, QString grund);
    /// Three stalls the buffer could not absorb condemn the playing variant: what was set up for its stream is
    /// stale.
    void varianteVerurteilt();

private:
    void upgradeUhrStellen();
    void vielleichtHoch();

    LiveVariants &m_varianten;
    PlayerHalter &m_halter;
    const Oeffnung &m_oeffnung;
    const LiveZeitversatz &m_zeit;
    Clock &m_clock;
    SingleShot m_upgradeUhr;
    SingleShot m_ruheUhr;
    bool m_einmalAngehoben = false;
};

} // namespace tolvek
