/*
 * Plays the chosen live channel in one reusable player and loads its programme, telling listeners
 * through geaendert. Inputs go to sync, which either launches start after a rest period or
 * launches stop. Only one start runs at a time; a wish arriving meanwhile waits in
 * m_naechsterStart until startBeendet takes it up. Stop, hand-over and destruction raise
 * m_generation, by which a start suspended at a co_await learns that its player is no longer
 * wanted. The player's reports and the no-picture timer then decide whether the picture stays or
 * an error text replaces it.
 */
#include "features/live/live_preview_pane.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/epg/epg_repository.h"
#include "core/metadata/workload_gate.h"
#include "core/playback/player_registry.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "features/live/picture_motion.h"
#include "features/live/programm_zeilen.h"
#include "features/shared/after_frame.h"
#include "player/media_kit_player_controller.h"

namespace tolvek {

namespace {

// Cuts the namespace off the class name: in "tolvek::X" the last colon is at 7, so the name starts
// at 8. Without a colon lastIndexOf gives -1 and the whole name stays.
QString typName(const PlayerController *player)
{
    if (!player)
        return QStringLiteral("PlayerController");
    const QString name = QString::fromLatin1(player->metaObject()->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

// The shared pointer is taken by value, so the coroutine keeps the player alive until its stop has
// ended, even when the pane is gone. Exceptions end here, so a failed stop does not keep callers
// from disposing.
QCoro::Task<> anhalten(std::shared_ptr<PlayerController> player)
{
    try {
        co_await player->stop();
    } catch (...) {
    }
}

QCoro::Task<> entsorgen(std::shared_ptr<PlayerController> player)
{
    try {
        co_await player->dispose();
    } catch (...) {
    }
}

QCoro::Task<> anhaltenUndEntsorgen(std::shared_ptr<PlayerController> player)
{
    co_await anhalten(player);
    co_await entsorgen(player);
}

} // namespace

// The initialisers rely on the member order of the class: the environment first, then clock and
// scheduler, which PictureMotion and the three timers take by reference.
LivePreviewPane::LivePreviewPane(LivePreviewUmgebung umgebung, QObject *parent)
    : QObject(parent), m_umgebung(std::move(umgebung)), m_clock(m_umgebung.clock ? m_umgebung.clock : &Clock::system()),
      m_scheduler(m_umgebung.scheduler ? m_umgebung.scheduler : &Scheduler::system()),
      m_adressWahl(m_umgebung.adressWahl ? m_umgebung.adressWahl : &AdressWahl::instance()),
      m_epg(m_umgebung.epg ? m_umgebung.epg : &EpgRepository::instance()),
      m_bewegung(new PictureMotion(*m_clock, *m_scheduler, this)), m_ruhe(*m_scheduler, this),
      m_keinBildUhr(*m_scheduler, this), m_minutenUhr(*m_scheduler, this)
{
    connect(m_bewegung, &PictureMotion::changed, this, &LivePreviewPane::geaendert);
    // Starts the minute timer, which re-arms itself. The sync after it finds no channel yet and so
    // ends in stop, which has no player to close.
    minute();
    sync();
}

LivePreviewPane::~LivePreviewPane()
{
    ++m_generation;
    gateMelden(false);
    m_ruhe.cancel();
    m_keinBildUhr.cancel();
    m_minutenUhr.cancel();
    // The subscriptions end before the player is stopped, so that nothing it reports while closing
    // reaches a pane that is being destroyed.
    abmelden();
    // Those waiting for a start are released even though that start may still be suspended; the
    // list is emptied before the first of them can react.
    for (const std::shared_ptr<QPromise<void>> &ende : std::exchange(m_startEnden, {}))
        ende->finish();
    // Ownership moves into the coroutine, which outlives the pane. It works on the player alone
    // and touches no member.
    if (m_player)
        startDetached(anhaltenUndEntsorgen(std::move(m_player)));
}

void LivePreviewPane::setInputs(std::optional<LiveChannel> channel, std::optional<LiveChannel> playChannel, bool active)
{
    const auto id = [](const std::optional<LiveChannel> &c) {
        return c ? std::optional<qint64>(c->streamId()) : std::nullopt;
    };
    // Compared before the new values are moved in. Only ids and the flag count: a channel with the
    // same id but a new name is stored and reaches the display through neuBauen, without touching
    // playback.
    const bool anders = id(channel) != id(m_channel) || id(playChannel) != id(m_playChannel) || active != m_active;
    m_channel = std::move(channel);
    m_playChannel = std::move(playChannel);
    m_active = active;
    if (anders)
        sync();
    neuBauen();
}

LivePreviewPane::Bild LivePreviewPane::bild() const
{
    if (AppSettings::instance().leistungsStufe >= 2)
        return Bild::Aus;
    // The video is shown only for the channel it was opened for, so moving on to another channel
    // hides the old picture at once. It also ranks above the error text, which is why
    // spielerFehler and keinBild clear m_shownId.
    if (m_player && m_channel && m_shownId == m_channel->streamId())
        return Bild::Video;
    if (m_errorText)
        return Bild::NichtMoeglich;
    return m_active ? Bild::Warten : Bild::Logo;
}

bool LivePreviewPane::ring() const
{
    return bild() == Bild::Video && (!m_delivered || !m_bewegung->moves());
}

bool LivePreviewPane::spieltGewaehlten() const
{
    return m_channel && m_playingId == m_channel->streamId();
}

std::optional<EpgEntry> LivePreviewPane::laufend() const
{
    return ProgrammZeilen::laufend(m_programm, *m_clock);
}

QList<EpgEntry> LivePreviewPane::folgende() const
{
    return ProgrammZeilen::folgende(m_programm, *m_clock, kFolgende);
}

void LivePreviewPane::sync()
{
    // A new call drops the waiting start. With channel A chosen at 0 ms and B at 500 ms, A is not
    // opened and B starts at 1250 ms.
    m_ruhe.cancel();
    if (!m_channel || m_playingId != m_channel->streamId())
        m_keinBildUhr.cancel();

    const int stufe = AppSettings::instance().leistungsStufe;
    if (stufe >= 2) {
        // One note per level: repeated calls at level 2 log once, a change to level 3 logs again.
        if (m_geloggteStufe != stufe) {
            m_geloggteStufe = stufe;
            CrashLog::note(QStringLiteral("VORSCHAU aus \u2014 Leistungsstufe %1").arg(stufe));
        }
        startDetached(stop());
        return;
    }
    if (m_active && m_channel) {
        // Already opened, or given up after an error or a missing picture: both keep m_playingId,
        // and this return is what prevents a second try.
        if (m_playingId == m_channel->streamId())
            return;
        if (!imHintergrund()) {
            m_errorText.reset();
            neuBauen();
            // The play channel goes with the channel it belongs to, whatever the inputs are when the wait ends.
            Start wunsch{*m_channel, m_playChannel};
            // The wish is copied into the timer, and the background is asked again because the
            // application may have left the foreground during the 750 ms.
            m_ruhe.start(kRuheMs, [this, wunsch] {
                if (!imHintergrund())
                    startDetached(start(wunsch));
            });
            return;
        }
    }
    // Reached without a channel, when inactive, or in the background; a channel already playing
    // has returned above.
    startDetached(stop());
}

QCoro::Task<> LivePreviewPane::start(Start wunsch)
{
    // Two starts must not share the player across their suspensions. The later wish overwrites an
    // earlier waiting one.
    if (m_starting) {
        m_naechsterStart = wunsch;
        co_return;
    }
    m_starting = true;
    const int generation = m_generation;
    QPointer<LivePreviewPane> self(this);
    // To be asked after a co_await: the pane must still exist, no stop or hand-over may have come
    // between, and the player must still be the pane's. The pane is tested first because the other
    // two read its members.
    const auto gueltig = [&](const std::shared_ptr<PlayerController> &player) {
        return self && m_generation == generation && m_player == player;
    };
    const LiveChannel &channel = wunsch.channel;

    std::shared_ptr<PlayerController> player = m_player;
    std::optional<QString> fehler;
    bool ohneAdresse = false;
    bool aufgegeben = false;
    try {
        if (!player) {
            std::shared_ptr<PlayerController> neu = neuerPlayer();
            player = neu;
            co_await neu->init();
            co_await neu->setBufferSecs(kPufferSecs);
            // The new player becomes the pane's only once it is initialised and buffered. If a
            // stop came meanwhile, it is disposed here, as nobody else knows it.
            if (!self || m_generation != generation) {
                co_await entsorgen(neu);
                aufgegeben = true;
            } else {
                m_player = neu;
            }
        }
        if (!aufgegeben && m_shownId != channel.streamId()) {
            // Announced before the open, so that the view can build its video widget for this
            // player first; the wait for the next frame gives it time.
            m_shownId = channel.streamId();
            neuBauen();
            co_await NextFrame{};
            aufgegeben = !gueltig(player);
        }
        if (!aufgegeben) {
            // Subscribes and resets the delivery state before the open, because a picture or an
            // error can be reported while the open is still suspended.
            lieferungAbwarten(player.get(), channel);
            const int nr = ++m_oeffnungNr;
            // The variant gives the address, the channel gives the identity. For channel 10 with
            // variant 12 the address of 12 is opened, while m_playingId and m_shownId are 10.
            const QString adresse =
                m_adressWahl->aufAktuell(wunsch.playChannel ? wunsch.playChannel->url() : channel.url());
            m_offeneVariante = wunsch.playChannel.value_or(channel);
            m_offeneAdresse = adresse;
            co_await player->open(adresse);
            // A stop may have run during the open, so the player is closed once more after the
            // open has ended.
            if (!gueltig(player)) {
                co_await anhaltenUndEntsorgen(player);
                aufgegeben = true;
            } else if (m_gescheitertNr == nr) {
                aufgegeben = true; // the player's error for this open ended the preview already
            }
        }
        if (!aufgegeben) {
            gateMelden(true);
            m_playingId = channel.streamId();
            // If the picture already came during the open, no timer is needed. The raw pointer is
            // only compared in keinBild, not dereferenced.
            if (!m_delivered) {
                PlayerController *geoeffnet = player.get();
                m_keinBildUhr.start(kKeinBildMs, [this, channel, geoeffnet] { keinBild(channel, geoeffnet); });
            }
            neuBauen();
        }
    } catch (const PlayerQuellenFehler &e) {
        fehler = QString::fromUtf8(e.what());
        ohneAdresse = true;
    } catch (const std::exception &e) {
        fehler = QString::fromUtf8(e.what());
    } catch (...) {
        fehler = QStringLiteral("unbekannter Fehler");
    }

    // The handling stands outside the catch blocks because C++ allows no co_await inside them.
    if (fehler) {
        if (self)
            m_offenFuer.reset();
        // The failure of a start overtaken by a stop or hand-over is not shown, as it no longer
        // concerns what the pane displays.
        if (self && m_generation == generation) {
            CrashLog::note(
                QStringLiteral("VORSCHAU FEHLER (%1): %2").arg(typName(player.get()), maskiereZugangsdaten(*fehler)));
            m_errorText = fehler;
            // The source made no address: nothing opens, so the box says why instead of a black picture.
            if (ohneAdresse)
                m_shownId.reset();
            neuBauen();
        }
        // A player that did not become the pane's, or that a stop or the end of the pane took away, is closed.
        if (player && (!self || m_player != player))
            co_await anhaltenUndEntsorgen(player);
    }
    // Paths that passed the m_starting check come through here while the pane lives; otherwise
    // m_starting would stay set and later starts would only queue.
    if (self)
        startBeendet();
}

bool LivePreviewPane::quelleFehlt() const
{
    return m_errorText && istQuellenAusfall(*m_errorText);
}

void LivePreviewPane::nochmalVersuchen()
{
    if (!quelleFehlt() || !m_active || !m_channel || imHintergrund())
        return;
    m_errorText.reset();
    // Drops a start still resting, so that the immediate one below is not followed by a second for
    // the same channel.
    m_ruhe.cancel();
    neuBauen();
    startDetached(start(Start{*m_channel, m_playChannel}));
}

std::optional<LiveUebergabe> LivePreviewPane::uebergeben()
{
    // A running start still holds the player in its coroutine, so nothing is handed over then. On
    // refusal no member has changed, which the view's uebergeben relies on.
    if (!m_player || m_starting || !m_delivered || m_errorText || !spieltGewaehlten() || !m_offenFuer ||
        !m_offeneVariante)
        return std::nullopt;
    LiveUebergabe uebergabe{std::move(m_player), *m_offeneVariante, m_offeneAdresse, {}};
    // Neither stop nor dispose is called: the stream plays on under its new owner. Raising the
    // generation and ending the subscriptions only cuts the pane loose from it.
    ++m_generation;
    gateMelden(false);
    m_ruhe.cancel();
    m_keinBildUhr.cancel();
    m_naechsterStart.reset();
    abmelden();
    m_abonniert = nullptr;
    m_player.reset();
    m_playingId.reset();
    m_shownId.reset();
    m_offenFuer.reset();
    m_offeneVariante.reset();
    m_delivered = false;
    // The view lets go of the picture now, before the player's own view takes it.
    neuBauen();
    return uebergabe;
}

QFuture<void> LivePreviewPane::startEnde()
{
    auto ende = std::make_shared<QPromise<void>>();
    ende->start();
    if (m_starting)
        m_startEnden.append(ende);
    else
        ende->finish();
    return ende->future();
}

void LivePreviewPane::startBeendet()
{
    // Cleared before the promises finish and before the next start, which would otherwise put
    // itself back in the queue.
    m_starting = false;
    for (const std::shared_ptr<QPromise<void>> &ende : std::exchange(m_startEnden, {}))
        ende->finish();
    std::optional<Start> wunsch = std::exchange(m_naechsterStart, std::nullopt);
    // The waiting wish is checked against the present inputs: if B was queued and the user has
    // since moved on to C, B is dropped, and C comes through its own rest period.
    if (!wunsch || !m_active || !m_channel || m_channel->streamId() != wunsch->channel.streamId() ||
        m_playingId == wunsch->channel.streamId() || imHintergrund())
        return;
    startDetached(start(*wunsch));
}

QCoro::Task<> LivePreviewPane::stop()
{
    ++m_generation;
    gateMelden(false);
    m_keinBildUhr.cancel();
    m_naechsterStart.reset();
    // Taken out before the first suspension, so a start that runs meanwhile makes its own player
    // and does not pick up one that is closing.
    std::shared_ptr<PlayerController> player = std::move(m_player);
    m_player.reset();
    m_playingId.reset();
    m_shownId.reset();
    m_offenFuer.reset();
    if (!player)
        co_return;
    QPointer<LivePreviewPane> self(this);
    // Between stop and dispose the pane announces that it has no player, so the view deletes its
    // video widget before the player is disposed.
    co_await anhalten(player);
    if (self)
        neuBauen();
    co_await entsorgen(player);
}

void LivePreviewPane::gateMelden(bool on)
{
    // Keeps the reports to the gate paired: a repeated true or false is dropped, so stop, error
    // and destructor may report without knowing what came before.
    if (on == m_counted)
        return;
    m_counted = on;
    if (on)
        WorkloadGate::instance().playbackStarted();
    else
        WorkloadGate::instance().playbackStopped();
}

void LivePreviewPane::lieferungAbwarten(PlayerController *player, const LiveChannel &channel)
{
    m_keinBildUhr.cancel();
    m_delivered = false;
    m_offenFuer = channel;
    m_bewegung->restart();
    // A kept player keeps its subscriptions, or its signals would arrive twice. The QPointer turns
    // null with a deleted player, so a new one at the same memory address is not mistaken for it.
    if (m_abonniert && m_abonniert == player)
        return;
    abmelden();
    m_abonniert = player;
    m_lieferung = connect(player, &PlayerController::liefert, this, [this] {
        m_delivered = true;
        m_keinBildUhr.cancel();
        // A first frame (or the sound) is no moving picture: the ring stays until frames follow one another.
        m_bewegung->restart();
        emit geaendert();
    });
    m_fehler = connect(player, &PlayerController::error, this, &LivePreviewPane::spielerFehler);
    m_bilder = connect(player, &PlayerController::framePosition, this,
                       [this](std::chrono::milliseconds position) { m_bewegung->frame(position.count()); });
    m_puffer = connect(player, &PlayerController::bufferingChanged, this, [this](bool buffering) {
        if (buffering)
            m_bewegung->stalled();
    });
}

void LivePreviewPane::abmelden()
{
    for (QMetaObject::Connection *verbindung : {&m_lieferung, &m_fehler, &m_bilder, &m_puffer})
        disconnect(*verbindung);
}

void LivePreviewPane::spielerFehler(const QString &text)
{
    // An error of the stream of a channel the user has left: the start of the chosen one replaces it.
    if (!m_offenFuer || !m_channel || m_offenFuer->streamId() != m_channel->streamId() || !m_player)
        return;
    // Taking the channel out makes further errors of the same open return at the check above.
    const LiveChannel channel = *std::exchange(m_offenFuer, std::nullopt);
    // Tells a start still suspended in this open that it has failed. If open 3 fails, start finds
    // 3 equal to its own number and sets neither gate nor timer.
    m_gescheitertNr = m_oeffnungNr;
    CrashLog::note(QStringLiteral("VORSCHAU FEHLER (%1): %2").arg(typName(m_player.get()), maskiereZugangsdaten(text)));
    // Like a missing picture, at once: the connection closes and the same channel is not tried again.
    m_keinBildUhr.cancel();
    gateMelden(false);
    startDetached(anhalten(m_player));
    m_playingId = channel.streamId();
    m_shownId.reset();
    m_errorText = text;
    neuBauen();
}

void LivePreviewPane::keinBild(const LiveChannel &channel, PlayerController *player)
{
    // A timer that ends late must not hit another stream: the picture may have come, or player or
    // channel may have changed since.
    if (m_delivered || m_player.get() != player || m_playingId != channel.streamId())
        return;
    CrashLog::note(QStringLiteral("VORSCHAU KEIN BILD nach %1s \u2014 %2 (kein Neuversuch, Verbindung geschlossen)")
                       .arg(kKeinBildMs / 1000)
                       .arg(channel.name()));
    // An error arriving after this is ignored, so it does not replace the "kein Bild" text.
    m_offenFuer.reset();
    gateMelden(false);
    startDetached(anhalten(m_player));
    m_shownId.reset();
    m_errorText = QStringLiteral("kein Bild");
    neuBauen();
}

bool LivePreviewPane::imHintergrund() const
{
    return m_umgebung.imHintergrund ? m_umgebung.imHintergrund() : PlayerRegistry::weg();
}

std::shared_ptr<PlayerController> LivePreviewPane::neuerPlayer() const
{
    if (m_umgebung.controller)
        return m_umgebung.controller();
    // Made as the full-screen player makes its own, which goes on with it when the user opens the channel there.
    MediaKitPlayerOptionen optionen;
    optionen.live = true;
    // Read when a player is made. As the player is kept across channels, a changed setting takes
    // effect with the first one made after a stop or hand-over.
    optionen.reliableDecode = AppSettings::instance().safeLiveDecoder;
    return std::make_shared<MediaKitPlayerController>(optionen);
}

void LivePreviewPane::neuBauen()
{
    // The new number makes answers to earlier requests stale: when 5 is running, the answer to 4
    // is dropped in programmLaden.
    ++m_programmNr;
    m_programm.clear();
    m_programmLaedt = false;
    if (m_channel) {
        const qint64 fallback = m_channel->streamId();
        const qint64 primary = m_playChannel ? m_playChannel->streamId() : fallback;
        m_programmLaedt = true;
        // A guide in the store's memory arrives before this returns, so the rebuild below already shows it.
        m_imAufbau = true;
        startDetached(programmLaden(m_programmNr, primary, fallback));
        m_imAufbau = false;
    }
    emit geaendert();
}

QCoro::Task<> LivePreviewPane::programmLaden(quint64 nr, qint64 primary, qint64 fallback)
{
    QPointer<LivePreviewPane> self(this);
    QList<EpgEntry> entries = co_await m_epg->forBundle(primary, fallback);
    if (!self || nr != m_programmNr)
        co_return;
    m_programm = std::move(entries);
    m_programmLaedt = false;
    if (!m_imAufbau)
        emit geaendert();
}

void LivePreviewPane::minute()
{
    // The timer fires once, so it is armed again first; the rebuild then requests the programme
    // anew and moves the display on with the time.
    m_minutenUhr.start(kMinuteMs, [this] {
        minute();
        neuBauen();
    });
}

} // namespace tolvek
