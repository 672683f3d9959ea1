/*
 * Runs two detached coroutines per start of playback: one sets the deinterlacer, the other
 * measures after a delay. Both note the number of the opening and check it after waiting on the
 * player, together with a QPointer to this object, because either may have changed while they were
 * suspended.
 */
#include "features/live/live_messung.h"

#include "core/metadata/stream_quality_cache.h"
#include "core/playback/oeffnung.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "player/player_controller.h"

#include <QPointer>

namespace tolvek {

LiveMessung::LiveMessung(std::function<PlayerController &()> player, std::function<QString()> adresse,
                         const Oeffnung &oeffnung, AdressWahl &adressWahl, Scheduler &scheduler, const Clock &clock,
                         QObject *parent)
    : QObject(parent), m_player(std::move(player)), m_adresse(std::move(adresse)), m_oeffnung(oeffnung),
      m_adressWahl(adressWahl), m_scheduler(scheduler), m_clock(clock), m_uhr(scheduler, this)
{}

void LiveMessung::spielt()
{
    startDetached(deinterlace());
    m_uhr.start(kMessungMs, [this] { startDetached(messen()); });
}

QCoro::Task<> LiveMessung::messen()
{
    if (!m_oeffnung.aktiv())
        co_return;
    QPointer<LiveMessung> self(this);
    const int nr = m_oeffnung.nr();
    // Copied before the first suspension, since neueOeffnung may replace m_streamId while the
    // player is being asked.
    const qint64 id = m_streamId;
    const std::optional<VideoInfo> info = co_await m_player().videoInfo();
    // A zap or a switch of variant or address came first: the answer may be another stream's.
    if (!self || !info || !m_oeffnung.istAktuell(nr))
        co_return;
    m_adressWahl.stromLaeuft(m_adresse());
    const std::optional<bool> interlaced = co_await m_player().isInterlaced();
    if (!self || !m_oeffnung.istAktuell(nr))
        co_return;
    const StreamQuality quality{info->width, info->height, info->kbps, interlaced, m_clock.nowMs()};
    co_await StreamQualityCache::instance().record(id, quality);
    if (self)
        emit gemessen();
}

QCoro::Task<> LiveMessung::deinterlace()
{
    if (m_deinterlaceGefragt)
        co_return;
    // Set before the first suspension, so a second spielt() for the same variant returns above
    // instead of running a second loop.
    m_deinterlaceGefragt = true;
    const int nr = m_oeffnung.nr();
    QPointer<LiveMessung> self(this);
    // Each round pauses before it asks, so six rounds wait 2.4 seconds in total, plus the time the
    // answers take. If none brings an answer, the deinterlacer is left as it was.
    for (int runde = 0; runde < kDeinterlaceRunden; ++runde) {
        const SchedulerPause pause{m_scheduler, kDeinterlaceRundeMs};
        co_await pause;
        if (!self || !m_oeffnung.istAktuell(nr))
            co_return;
        const std::optional<bool> antwort = co_await m_player().isInterlaced();
        if (!self || !m_oeffnung.istAktuell(nr))
            co_return;
        // Tests whether there is an answer, not its value: false also ends the loop and is passed
        // on to setDeinterlace.
        if (antwort) {
            co_await m_player().setDeinterlace(*antwort);
            co_return;
        }
    }
}

} // namespace tolvek
