/*
 * Turns stalls and calm stretches of the playing live stream into requests for another quality
 * variant or a larger buffer. Two clocks serve the calm side: one re-arms itself and asks
 * `LiveVariants` for a step up, the other reports a calm stretch to it. On a stall, `pufferLeer`
 * touches only the buffer and `stall` only the variant. Steps leave through the `wechseln` signal,
 * whose receiver has to open the variant and record it.
 */
#include "features/live/live_stufen.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/playback/buffer_tuner.h"
#include "core/playback/oeffnung.h"
#include "core/utils/clock.h"
#include "features/live/live_variants.h"
#include "features/live/live_zeitversatz.h"
#include "player/player_controller.h"
#include "player/player_halter.h"

#include <algorithm>

namespace tolvek {

LiveStufen::LiveStufen(LiveVariants &varianten, PlayerHalter &halter, const Oeffnung &oeffnung,
                       const LiveZeitversatz &zeit, Clock &clock, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_varianten(varianten), m_halter(halter), m_oeffnung(oeffnung), m_zeit(zeit), m_clock(clock),
      m_upgradeUhr(scheduler, this), m_ruheUhr(scheduler, this)
{}

void LiveStufen::getunt()
{
    m_einmalAngehoben = false;
    upgradeUhrStellen();
}

void LiveStufen::anhalten()
{
    m_upgradeUhr.cancel();
    m_ruheUhr.cancel();
}

void LiveStufen::upgradeUhrStellen()
{
    m_upgradeUhr.cancel();
    if (m_varianten.alle().size() <= 1)
        return;
    // Re-armed before the check, because a receiver of `wechseln` may call `getunt` or `anhalten`;
    // arming afterwards would undo their cancel.
    m_upgradeUhr.start(kUpgradeTaktMs, [this] {
        upgradeUhrStellen();
        vielleichtHoch();
    });
}

void LiveStufen::vielleichtHoch()
{
    // A paused channel stays paused: an upgrade would open the new variant playing.
    if (!m_oeffnung.aktiv() || m_zeit.pausiert() || m_zeit.archivStart())
        return;
    // Asked after the guards, since `hoch` already counts a returned variant as a step made.
    const std::optional<LiveChannel> hoeher = m_varianten.hoch(m_clock.monotonicMs());
    if (!hoeher)
        return;
    emit wechseln(*hoeher, QStringLiteral("hoch — 4 Minuten ohne Aussetzer"));
}

void LiveStufen::ruheStellen()
{
    m_ruheUhr.start(kRuheMs, [this] {
        if (m_zeit.archivStart())
            return;
        m_varianten.ruhig();
    });
}

void LiveStufen::pufferLeer()
{
    if (!m_oeffnung.aktiv())
        return;
    PlayerController &player = m_halter.player();
    if (player.pictureIsBottleneck()) {
        CrashLog::note(QStringLiteral("PUFFER nicht erhoeht — Engpass ist das Bild, nicht die Leitung (Vorrat %1s)")
                           .arg(player.bufferSecs()));
    } else if (m_varianten.alle().size() >= 2) {
        m_halter.tuner().stalled();
    } else if (!m_einmalAngehoben) {
        // Without another variant to step to, one larger buffer is all there is.
        m_einmalAngehoben = true;
        // A buffer of 3 s rises to 8 s and one of 12 s stays at 12 s; either way the raise is
        // spent until `getunt`.
        const int sekunden = std::max(player.bufferSecs(), kEinmalPufferSecs);
        CrashLog::note(QStringLiteral("PUFFER einmalig auf %1s (eine Stufe, keine weitere Regelung)").arg(sekunden));
        m_halter.pufferAnheben(sekunden);
    }
}

void LiveStufen::stall()
{
    if (!m_oeffnung.aktiv())
        return;
    // Cancelled ahead of the archive check, so a stall ends the calm there too; only `ruheStellen`
    // starts it again.
    m_ruheUhr.cancel();
    if (m_zeit.archivStart())
        return;
    const bool pufferWaechst = AppSettings::instance().bufferAuto && m_halter.tuner().hasRoom();
    switch (m_varianten.stall(m_clock.monotonicMs(), pufferWaechst)) {
    case StallUrteil::Folge::nichts:
        return;
    // The verdict goes out before the step, even when `runter` then finds no variant; stepping
    // back after an upgrade condemns nothing.
    case StallUrteil::Folge::runter:
        emit varianteVerurteilt();
        break;
    case StallUrteil::Folge::runterNachUpgrade:
        break;
    }
    const std::optional<LiveChannel> wahl = m_varianten.runter();
    if (!wahl)
        return;
    emit wechseln(*wahl, QStringLiteral("runter — es ruckelte trotz mehr Vorrat"));
}

} // namespace tolvek
