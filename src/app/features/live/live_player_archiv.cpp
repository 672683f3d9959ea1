// The live player's pause and its catch-up from the archive: a paused channel resumes from its pause point, the running
// programme restarts from its beginning, and the archive returns to live.
#include "features/live/live_player_screen_state.h"

#include "core/playback/buffer_tuner.h"
#include "core/utils/clock.h"
#include "features/live/standstill_watch.h"
#include "player/player_controller.h"

namespace tolvek {

// Leaves the archive state and clears the traces of earlier failures before opening the channel's
// own address, so that the new opening is judged afresh. failover also comes here when an archive
// stream fails.
QCoro::Task<> LivePlayerScreenState::goLive()
{
    m_zeit.live();
    m_abgerissen = false;
    neueOeffnung();
    m_neuversuch.entlastet();
    m_errorText.reset();
    emit geaendert();
    armWatchdog();
    halter().tuner().started();
    const QString address = channel().url();
    QPointer<LivePlayerScreenState> self(this);
    co_await oeffne(address);
    // The screen may have been destroyed while the stream was opening.
    if (self)
        showOverlay();
}

QCoro::Task<> LivePlayerScreenState::openTimeshift(QDateTime start, int minutes, qint64 streamId)
{
    m_zeit.archiv(start);
    m_abgerissen = false;
    neueOeffnung();
    m_neuversuch.entlastet();
    m_errorText.reset();
    emit geaendert();
    armWatchdog();
    const QString address = m_umgebung.archivAdresse(streamId, start, minutes);
    halter().tuner().started();
    co_await oeffne(address);
}

QCoro::Task<> LivePlayerScreenState::togglePause()
{
    showOverlay();
    QPointer<LivePlayerScreenState> self(this);
    if (!m_zeit.pausiert()) {
        co_await controller().pause();
        if (!self)
            co_return;
        // The pause point is taken only after the engine has paused, and from the clock at that
        // moment.
        m_zeit.pausieren(clock().now());
        // A paused stream reports no movement, which the watch would otherwise be left waiting
        // for.
        m_wache->setOn(false);
        emit geaendert();
        co_return;
    }
    // Without an archive request the engine simply plays on from where it stopped; with one, the
    // stream is replaced by an archive opening.
    const std::optional<LiveZeitversatz::Abruf> abruf = m_zeit.fortsetzung(archiveVariant(), clock().now());
    if (!abruf) {
        co_await controller().play();
        if (!self)
            co_return;
        m_zeit.weiter();
        // The same rule as in onLiefert: the watch runs only for a live stream that has already
        // shown a picture.
        m_wache->setOn(m_bildUhr->bildGesehen() && !m_zeit.archivStart());
        emit geaendert();
        co_return;
    }
    co_await openTimeshift(abruf->start, abruf->minuten, abruf->streamId);
}

QCoro::Task<LivePlayerScreenState::Neustart> LivePlayerScreenState::restartProgramme()
{
    const std::optional<LiveChannel> archiv = archiveVariant();
    if (!archiv)
        co_return Neustart{Neustart::keinArchiv, {}};
    const std::optional<EpgEntry> eintrag = laufenderEintrag();
    if (!eintrag)
        co_return Neustart{Neustart::keineSendung, {}};
    // Only locals of this coroutine are used after the wait, so no check of the screen is needed.
    // The result gestartet says that the opening was carried out, not that a picture has come.
    co_await openTimeshift(eintrag->start(), LiveZeitversatz::neustartMinuten(*eintrag), archiv->streamId());
    co_return Neustart{Neustart::gestartet, eintrag->title};
}

} // namespace tolvek
