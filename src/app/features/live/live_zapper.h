#pragma once

#include "core/models/live_channel.h"
#include "core/utils/single_shot.h"
#include "features/live/zap_gesten.h"

#include <QList>
#include <QObject>

namespace tolvek {

class Clock;
class Scheduler;

/// Where the live player stands in its channel list: zaps move through it wrapping at its ends, by key, wheel or
/// swipe, and the channel reached is tuned (and stored for the next start) 180 ms after the last of several quick
/// moves.
class LiveZapper : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kZapMs = 180;

    LiveZapper(QList<LiveChannel> channels, int startIndex, Clock &clock, Scheduler &scheduler,
               QObject *parent = nullptr);

    const QList<LiveChannel> &channels() const { return m_channels; }
    int index() const { return m_index; }
    /// The list entry at the index; an empty channel when the list is empty.
    LiveChannel eintrag() const { return m_channels.isEmpty() ? LiveChannel{} : m_channels.at(m_index); }

    /// Moves `richtung` (+1 or -1) through the list, wrapping at its ends; nothing in a list of one.
    void zap(int richtung);
    /// A wheel event with Qt's vertical angle; it zaps by the rules of `ZapGesten`.
    void rollen(int winkelY);
    /// A finished horizontal swipe at `pixelProSekunde`; it zaps by the rules of `ZapGesten`.
    void wischen(double pixelProSekunde);
    /// Moves to the channel with `streamId` without a wait and stores it; false when it is not in the list or
    /// already there.
    bool springen(qint64 streamId);
    /// A pending tune of the last zap is dropped.
    void abbrechen() { m_zapUhr.cancel(); }

signals:
    /// A zap moved the index.
    void gezappt();
    /// 180 ms passed since the last zap: the channel reached is stored and wants its tune.
    void tunen();

private:
    const QList<LiveChannel> m_channels;
    Clock &m_clock;
    int m_index = 0;
    ZapGesten m_gesten;
    SingleShot m_zapUhr;
};

} // namespace tolvek
