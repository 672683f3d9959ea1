#pragma once

#include "core/playback/adress_pruefung.h"
#include "core/playback/oeffnung.h"
#include "player/player_halter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

namespace tolvek {

class AdressWahl;
class Clock;
class PlayerController;
class Scheduler;

/// What every player page's playback stands on, whatever it plays: the engine and its buffer tuner
/// (`PlayerHalter`), the opening (`Oeffnung`) whose number makes late work of earlier openings stale, one
/// subscription to the engine's reports, the address check that moves a failing stream to another server of the
/// provider, and the masked reasons of a failed set-up or open. When a stream counts as failed, what shows and
/// what comes after it are the players' own. Deleting it ends the subscription and releases the engine.
class WiedergabeBasis : public QObject
{
    Q_OBJECT
public:
    using Dauer = std::chrono::milliseconds;

    ~WiedergabeBasis() override;

    /// The player; null before it is made.
    PlayerController *player() const { return m_halter.vorhanden().get(); }
    /// The address the engine opened last, as the server selection mapped it.
    const std::optional<QString> &aktuelleAdresse() const { return m_adresse; }
    Clock &clock() const { return m_clock; }
    Scheduler &scheduler() const { return m_scheduler; }

protected:
    /// `machen` makes the engine on first use, `live` picks the tuner's start buffer; `frage` asks whether the
    /// provider's server answers (for the address check). Without a `frage` (files and shares: no provider) there
    /// is no address check.
    WiedergabeBasis(PlayerHalter::Machen machen, bool live, Clock &clock, Scheduler &scheduler, AdressWahl &adressWahl,
                    AdressPruefung::Frage frage, QObject *parent);

    /// How setting up the engine ended.
    struct Einrichtung
    {
        /// The engine runs at the stored volume.
        bool bereit = false;
        /// The masked reason of a failure; none when it is ready, when the page went meanwhile, or when the player
        /// has no engine (it says why on its error stream).
        std::optional<QString> fehler;
    };
    /// How an open ended.
    enum class Ausgang {
        /// The engine took the address.
        geoeffnet,
        /// The player has no engine or is being closed: it has said why, or nothing needs saying.
        ohneEngine,
        /// The player refuses the address: it stays refused.
        abgelehnt,
        /// The source of the wrapped address made none (`PlayerQuellenFehler`): nothing was opened.
        quelleFehlt,
        /// The open failed otherwise.
        gescheitert,
    };
    struct Oeffnungsausgang
    {
        Ausgang ausgang = Ausgang::geoeffnet;
        /// The masked reason when it was refused or failed; the code of `PlayerQuellenFehler` without a source.
        std::optional<QString> fehler;
    };

    PlayerHalter &halter() { return m_halter; }
    Oeffnung &oeffnung() { return m_oeffnung; }
    const Oeffnung &oeffnung() const { return m_oeffnung; }
    AdressWahl &adressWahl() const { return m_adressWahl; }
    /// Only with a `frage`.
    AdressPruefung &adressPruefung() const { return *m_adressPruefung; }
    /// The engine plays `adresse` already, opened by the page that handed it over: it is the current address.
    void adresseUebernommen(QString adresse) { m_adresse = std::move(adresse); }

    /// Subscribes to the engine's reports (making the engine when it is not yet); they come to the `on…`
    /// handlers below. Call once, before `einrichten`: a player without an engine says why on its error stream.
    PlayerController &abonnieren();
    /// Initialises the engine and sets the stored volume. The page may be gone when it ends: check before use.
    QCoro::Task<Einrichtung> einrichten();
    /// Opens `adresse`, moved to the selected server, at `startAt` (playing or not); it is the current address
    /// from now on. The page may be gone when it ends: check before use.
    QCoro::Task<Oeffnungsausgang> adresseOeffnen(QString adresse, bool abspielen, std::optional<Dauer> startAt);

    /// The engine's reports; each does nothing here.
    virtual void onPlaying(bool playing);
    virtual void onBuffering(bool buffering);
    /// The engine's error line (masked by the engine).
    virtual void onError(const QString &text);
    virtual void onDuration(Dauer dauer);
    virtual void onPosition(Dauer position);
    /// The position of each frame the engine shows.
    virtual void onFramePosition(Dauer position);
    /// The engine stopped; `fertig` when it played to the end.
    virtual void onCompleted(bool fertig);
    /// The engine delivers pictures.
    virtual void onLiefert();

private:
    Clock &m_clock;
    Scheduler &m_scheduler;
    AdressWahl &m_adressWahl;
    PlayerHalter m_halter;
    Oeffnung m_oeffnung;
    AdressPruefung *m_adressPruefung = nullptr;
    std::optional<QString> m_adresse;
};

} // namespace tolvek
