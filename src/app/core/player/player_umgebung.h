#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace tolvek {

class PlayerController;
class PlayerEngine;

/// What the engine player needs from the rest of the program: the player registry, the settings and the
/// Stalker and broadcaster sources. The two sources have plain defaults until they exist; tests give a
/// player an environment of their own.
class PlayerUmgebung
{
public:
    virtual ~PlayerUmgebung() = default;

    /// Player registry: the application is in the background.
    virtual bool imHintergrund() const;
    /// Player registry: a player registers in `init` and unregisters in `dispose`.
    virtual void anmelden(PlayerController *player);
    virtual void abmelden(PlayerController *player);

    /// Settings: the start buffer in seconds for live or film use (3 to 120).
    virtual int startPufferSekunden(bool live) const;
    /// Settings: the picture scale, 0 meaning automatic.
    virtual double videoScale() const;
    /// Settings: whether film players use the safe decoder.
    virtual bool safeFilmDecoder() const;
    /// Settings: the learned minimum capability of a decoding path in pixels per second, 0 when none.
    virtual double learnedPixelRate(const QString &key) const;
    /// Settings: the learned ceiling of a decoding path in pixels per second, 0 when none.
    virtual double pixelObergrenze(const QString &key) const;
    /// Settings: stores a minimum capability; the write is started, not awaited.
    virtual void saveLearnedPixelRate(const QString &key, double rate);
    /// Settings: stores a ceiling, none removes it; the write is started, not awaited.
    virtual void savePixelObergrenze(const QString &key, std::optional<double> ceiling);

    /// Player registry: the application is in the foreground and active (true before the first phase).
    virtual bool vordergrundAktiv() const;
    /// A monotonic time in milliseconds.
    virtual qint64 jetztMs() const;

    /// Stalker source: the real address of a "stalker://" address. Default: the address unchanged.
    virtual QCoro::Task<QString> stalkerAufloesen(QString address);
    /// Broadcaster source: the real address of an "ard://" address. Default: the address unchanged.
    virtual QCoro::Task<QString> ardAufloesen(QString address);

    /// A new media engine, not yet initialised; nullptr when none can be made. Default: libmpv.
    virtual std::unique_ptr<PlayerEngine> engineErzeugen();
    /// Runs `action` once after `ms` milliseconds unless `context` is gone by then. Default: a Qt timer.
    virtual void nachFrist(int ms, QObject *context, std::function<void()> action);

    /// The environment players use when they are given none.
    static std::shared_ptr<PlayerUmgebung> standard();
    /// Installs the environment for players made afterwards; nullptr restores the defaults.
    static void setStandard(std::shared_ptr<PlayerUmgebung> umgebung);
};

} // namespace tolvek
