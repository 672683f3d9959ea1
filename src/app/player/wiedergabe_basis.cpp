/*
 * Connects a page's playback to its engine: it forwards the engine's reports to virtual handlers
 * and turns exceptions from setting up and opening into result values. A derived class calls
 * `abonnieren` first, then awaits `einrichten`, then `adresseOeffnen`. The engine belongs to
 * `m_halter`, and the coroutines may resume after the object has been deleted, so they avoid its
 * members from then on.
 */
#include "player/wiedergabe_basis.h"

#include "core/config/app_settings.h"
#include "core/utils/mask.h"
#include "core/xtream/adress_wahl.h"
#include "player/player_controller.h"

#include <QPointer>

namespace tolvek {

namespace {

QString maskiert(const std::exception &e)
{
    return maskiereZugangsdaten(QString::fromUtf8(e.what()));
}

} // namespace

WiedergabeBasis::WiedergabeBasis(PlayerHalter::Machen machen, bool live, Clock &clock, Scheduler &scheduler,
                                 AdressWahl &adressWahl, AdressPruefung::Frage frage, QObject *parent)
    : QObject(parent), m_clock(clock), m_scheduler(scheduler), m_adressWahl(adressWahl),
      m_halter(std::move(machen), live, clock, scheduler)
{
    // Tested before `frage` is moved away. The check is a `QObject` child of this object and is
    // deleted with it.
    if (frage)
        m_adressPruefung = new AdressPruefung(adressWahl, std::move(frage), clock, this);
}

WiedergabeBasis::~WiedergabeBasis()
{
    // No report reaches the page while the engine is released.
    if (const std::shared_ptr<PlayerController> &player = m_halter.vorhanden())
        player->disconnect(this);
    m_halter.freigeben();
}

// Each lambda calls a virtual handler, so a derived override receives the report. Calling this
// twice would connect twice and deliver every report double.
PlayerController &WiedergabeBasis::abonnieren()
{
    PlayerController *c = &m_halter.player();
    connect(c, &PlayerController::playingChanged, this, [this](bool playing) { onPlaying(playing); });
    connect(c, &PlayerController::bufferingChanged, this, [this](bool buffering) { onBuffering(buffering); });
    connect(c, &PlayerController::error, this, [this](const QString &text) { onError(text); });
    connect(c, &PlayerController::durationChanged, this, [this](Dauer dauer) { onDuration(dauer); });
    connect(c, &PlayerController::positionChanged, this, [this](Dauer position) { onPosition(position); });
    connect(c, &PlayerController::framePosition, this, [this](Dauer position) { onFramePosition(position); });
    connect(c, &PlayerController::completed, this, [this](bool fertig) { onCompleted(fertig); });
    connect(c, &PlayerController::liefert, this, [this] { onLiefert(); });
    return *c;
}

QCoro::Task<WiedergabeBasis::Einrichtung> WiedergabeBasis::einrichten()
{
    // The page may be deleted during either wait; `self` then turns null, which is the only thing
    // looked at afterwards.
    QPointer<WiedergabeBasis> self(this);
    PlayerController *c = &m_halter.player();
    try {
        co_await c->init();
        if (!self)
            co_return Einrichtung{};
        co_await c->setVolume(AppSettings::instance().playerVolume);
    } catch (const PlayerZustandsFehler &) {
        // This handler has to precede the one for `std::exception`, because handlers are tried in
        // order and the general one would report a reason here too.
        co_return Einrichtung{}; // no engine: it says why on its error stream
    } catch (const std::exception &e) {
        co_return Einrichtung{false, self ? std::optional<QString>(maskiert(e)) : std::nullopt};
    }
    // Ready only if the object outlived the second wait as well.
    co_return Einrichtung{!self.isNull(), std::nullopt};
}

QCoro::Task<WiedergabeBasis::Oeffnungsausgang> WiedergabeBasis::adresseOeffnen(QString adresse, bool abspielen,
                                                                               std::optional<Dauer> startAt)
{
    // Set before the wait, so the mapped address counts as current during the open and remains so
    // when the open fails. Nothing after the wait touches a member.
    m_adresse = m_adressWahl.aufAktuell(adresse);
    try {
        co_await m_halter.player().open(*m_adresse, {}, abspielen, startAt);
    } catch (const PlayerAdressFehler &e) {
        co_return Oeffnungsausgang{Ausgang::abgelehnt, maskiert(e)};
    } catch (const PlayerQuellenFehler &e) {
        // Passed on unmasked, since callers get this text as a code and not as a message.
        co_return Oeffnungsausgang{Ausgang::quelleFehlt, QString::fromUtf8(e.what())};
    } catch (const PlayerZustandsFehler &) {
        // Closing the page ends a running open so; a player without an engine has said why already.
        co_return Oeffnungsausgang{Ausgang::ohneEngine, std::nullopt};
    } catch (const std::exception &e) {
        co_return Oeffnungsausgang{Ausgang::gescheitert, maskiert(e)};
    }
    co_return Oeffnungsausgang{};
}

// The handlers are empty rather than pure virtual, so a derived class overrides just the reports
// it needs.
void WiedergabeBasis::onPlaying(bool) {}

void WiedergabeBasis::onBuffering(bool) {}

void WiedergabeBasis::onError(const QString &) {}

void WiedergabeBasis::onDuration(Dauer) {}

void WiedergabeBasis::onPosition(Dauer) {}

void WiedergabeBasis::onFramePosition(Dauer) {}

void WiedergabeBasis::onCompleted(bool) {}

void WiedergabeBasis::onLiefert() {}

} // namespace tolvek
