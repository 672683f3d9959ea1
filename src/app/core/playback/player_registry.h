#pragma once

#include "core/utils/lebens_phase.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tolvek {

class RegistrierterPlayer;

/// Knows every player between its `init` and its `dispose` and the application's lifecycle: in the
/// background live players are stopped, all others paused, and players refuse to open streams. It also
/// tells whether a film (any non-live player) plays and calls a hook when the last playing film stops.
/// The state is process-wide; the single instance receives the lifecycle phases.
class PlayerRegistry : public QObject
{
    Q_OBJECT
public:
    static PlayerRegistry &instance();

    /// Makes the registry follow the lifecycle phases; once per process, further calls do nothing.
    static void start();
    static void anmelden(RegistrierterPlayer *player);
    static void abmelden(RegistrierterPlayer *player);
    /// Stops the live players and pauses all others, in registration order; failures are ignored.
    static QCoro::Task<> alleAnhalten(QString grund);
    /// Stops every player in registration order; failures are ignored.
    static QCoro::Task<> alleStoppen(QString grund);
    static bool filmLaeuft();
    static int offen();
    /// "0", or the count and the classes of the registered players, e.g. "2(MediaKitPlayerControllerx2)".
    static QString uebersicht();
    static bool istWeg(LebensPhase phase);
    /// The application is in the background.
    static bool weg();
    /// The last phase received since `start`; none before the first.
    static std::optional<LebensPhase> letztePhase();
    /// Called with the reason when no film plays any more.
    static void setBeiFilmStopp(std::function<void(const QString &grund)> hook);

    /// A lifecycle notification; ignored until `start`.
    void didChangeAppLifecycleState(LebensPhase phase);

signals:
    /// The application went to the background (paused or detached).
    void imHintergrund();
    /// Every phase received since `start`, after the registry has handled it.
    void phaseGeaendert(tolvek::LebensPhase phase);
    /// A registered player could open no sound output and plays on without sound.
    void ohneTon();

private:
    PlayerRegistry() = default;
};

} // namespace tolvek
