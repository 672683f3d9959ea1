#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

namespace tolvek {

/// What the player registry knows of a player: whether it is made for live streams, how to pause and stop it, and
/// when it starts or stops playing. The program's players are `PlayerController`s.
class RegistrierterPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// True for players made for live streams.
    virtual bool live() const = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> stop() = 0;

signals:
    void playingChanged(bool playing);
    /// No sound output could be opened: the stream plays on without sound. At most once per player.
    void keinTon();
};

} // namespace tolvek
