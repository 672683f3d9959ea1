// The live player's pause and its catch-up from the archive: a paused channel resumes from its pause point, the running
// programme restarts from its beginning, and the archive returns to live.
#include "features/live/live_player_screen_state.h"

#include "core/playback/buffer_tuner.h"
#include "core/utils/clock.h"
#include "features/live/standstill_watch.h"
#include "player/player_controller.h"

namespace tolvek {

QCoro::Task<> LivePlayerScreenState::goLive()
{
    m_timeshiftStart.reset();
    m_paused = false;
    m_abgerissen = false;
    neueOeffnung();
    m_neuversuch.entlastet();
    m_errorText.reset();
    emit geaendert();
    armWatchdog();
    tuner().started();
    const QString address = channel().url();
    QPointer<LivePlayerScreenState> self(this);
    co_await oeffne(address);
    if (self)
        showOverlay();
}

QCoro::Task<> LivePlayerScreenState::openTimeshift(QDateTime start, int minutes, qint64 streamId)
{
    m_timeshiftStart = start;
    m_paused = false;
    m_abgerissen = false;
    neueOeffnung();
    m_neuversuch.entlastet();
    m_errorText.reset();
    emit geaendert();
    armWatchdog();
    const QString address = m_umgebung.archivAdresse(streamId, start, minutes);
    tuner().started();
    co_await oeffne(address);
}

QCoro::Task<> LivePlayerScreenState::togglePause()
{
    showOverlay();
    QPointer<LivePlayerScreenState> self(this);
    if (!m_paused) {
        co_await controller().pause();
        if (!self)
            co_return;
        m_pauseZeit = m_clock->now();
        m_paused = true;
        m_wache->setOn(false);
        emit geaendert();
        co_return;
    }
    const std::optional<LiveChannel> archiv = archiveVariant();
    if (m_timeshiftStart || !archiv || !m_pauseZeit) {
        co_await controller().play();
        if (!self)
            co_return;
        m_paused = false;
        m_wache->setOn(m_pictureSeen && !m_timeshiftStart);
        emit geaendert();
        co_return;
    }
    const QDateTime ab = *m_pauseZeit;
    const int minuten = int(ab.secsTo(m_clock->now()) / 60) + kPauseArchivMin;
    co_await openTimeshift(ab, minuten, archiv->streamId());
}

int LivePlayerScreenState::neustartMinuten(const EpgEntry &eintrag)
{
    const qint64 m = (eintrag.endMs - eintrag.startMs) / 60'000;
    return m > 0 ? int(m) + kNeustartZugabeMin : kPauseArchivMin;
}

QCoro::Task<LivePlayerScreenState::Neustart> LivePlayerScreenState::restartProgramme()
{
    const std::optional<LiveChannel> archiv = archiveVariant();
    if (!archiv)
        co_return Neustart{Neustart::keinArchiv, {}};
    const std::optional<EpgEntry> eintrag = laufenderEintrag();
    if (!eintrag)
        co_return Neustart{Neustart::keineSendung, {}};
    co_await openTimeshift(eintrag->start(), neustartMinuten(*eintrag), archiv->streamId());
    co_return Neustart{Neustart::gestartet, eintrag->title};
}

} // namespace tolvek
