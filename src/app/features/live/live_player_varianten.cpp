// The live player's quality variants: which of them plays, the steps between them on stalls and after calm
// minutes, and the measurement of the stream that plays.
#include "features/live/live_player_screen_state.h"

#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/variant_auswahl.h"
#include "core/playback/buffer_tuner.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "core/xtream/adress_wahl.h"
#include "features/live/live_messung.h"
#include "player/player_controller.h"

namespace tolvek {

namespace {

QString automatikZeile(const QString &grund, const QString &von, const QString &nach, int vorrat)
{
    return QStringLiteral("AUTOMATIK [%1] %2 → %3 (Vorrat %4s)").arg(grund, von, nach).arg(vorrat);
}

} // namespace

QCoro::Task<> LivePlayerScreenState::openVariant(LiveChannel variant)
{
    m_varianten.oeffnet(std::move(variant), jetztMs());
    neueOeffnung();
    emit geaendert();
    m_messung->neueVariante();
    armWatchdog();
    m_halter.tuner().started();
    co_await oeffne(channel().url());
}

QCoro::Task<> LivePlayerScreenState::switchVariant(LiveChannel variant, QString grund)
{
    if (variant.streamId() == channel().streamId())
        co_return;
    CrashLog::note(automatikZeile(grund, channel().name(), variant.name(), startBufferSecs()));
    m_errorText.reset();
    emit geaendert();
    co_await openVariant(std::move(variant));
}

QCoro::Task<> LivePlayerScreenState::waehleVonHand(QString key, LiveChannel variant)
{
    startDetached(VariantAuswahl::instance().merkeHandWahl(key, variant.streamId()));
    // A pick for a channel zapped away from changes only what that channel remembers.
    if (key != baseKey())
        co_return;
    m_varianten.sperren();
    co_await switchVariant(std::move(variant));
}

QCoro::Task<> LivePlayerScreenState::setzeAutomatik(QString key, LiveChannel variant, bool ticked)
{
    QPointer<LivePlayerScreenState> self(this);
    co_await VariantAuswahl::instance().setzen(key, variant.streamId(), ticked);
    CrashLog::note(QStringLiteral("AUTOMATIK-AUSWAHL %1: %2")
                       .arg(variant.name(), ticked ? QStringLiteral("dabei") : QStringLiteral("raus")));
    if (self)
        emit geaendert();
}

void LivePlayerScreenState::adaptiveUhrStellen()
{
    m_upgradeUhr.cancel();
    if (variants().size() <= 1)
        return;
    m_upgradeUhr.start(kUpgradeTaktMs, [this] {
        adaptiveUhrStellen();
        maybeUpgrade();
    });
}

void LivePlayerScreenState::maybeUpgrade()
{
    // A paused channel stays paused: an upgrade would open the new variant playing.
    if (!m_oeffnung.aktiv() || m_zeit.pausiert() || m_zeit.archivStart())
        return;
    const std::optional<LiveChannel> hoeher = m_varianten.hoch(jetztMs());
    if (!hoeher)
        return;
    startDetached(switchVariant(*hoeher, QStringLiteral("hoch — 4 Minuten ohne Aussetzer")));
}

void LivePlayerScreenState::armCalmTimer()
{
    m_ruheUhr.start(kRuheMs, [this] {
        if (m_zeit.archivStart())
            return;
        m_varianten.ruhig();
    });
}

void LivePlayerScreenState::onPlaying(bool playing)
{
    if (playing != m_playing) {
        m_playing = playing;
        emit geaendert();
    }
    if (!playing || !m_oeffnung.aktiv())
        return;
    m_messung->spielt();
    if (m_pictureSeen)
        armCalmTimer();
}

void LivePlayerScreenState::onBuffering(bool buffering)
{
    if (buffering && m_oeffnung.aktiv()) {
        if (controller().pictureIsBottleneck()) {
            CrashLog::note(QStringLiteral("PUFFER nicht erhoeht — Engpass ist das Bild, nicht die Leitung (Vorrat %1s)")
                               .arg(startBufferSecs()));
        } else if (variants().size() >= 2) {
            m_halter.tuner().stalled();
        } else if (!m_einmalAngehoben) {
            // Without another variant to step to, one larger buffer is all there is.
            m_einmalAngehoben = true;
            const int sekunden = std::max(startBufferSecs(), kEinmalPufferSecs);
            CrashLog::note(
                QStringLiteral("PUFFER einmalig auf %1s (eine Stufe, keine weitere Regelung)").arg(sekunden));
            m_halter.pufferAnheben(sekunden);
        }
    }
    m_buffering = buffering;
    if (!buffering)
        m_wiederOeffnen = false;
    emit geaendert();
    if (buffering && m_oeffnung.aktiv()) {
        m_ruheUhr.cancel();
        onBufferEvent();
    }
}

void LivePlayerScreenState::onBufferEvent()
{
    if (m_zeit.archivStart())
        return;
    const bool pufferWaechst = AppSettings::instance().bufferAuto && m_halter.tuner().hasRoom();
    switch (m_varianten.stall(jetztMs(), pufferWaechst)) {
    case StallUrteil::Folge::nichts:
        return;
    case StallUrteil::Folge::runter:
        m_messung->neueVariante();
        break;
    case StallUrteil::Folge::runterNachUpgrade:
        break;
    }
    const std::optional<LiveChannel> wahl = m_varianten.runter();
    if (!wahl)
        return;
    startDetached(switchVariant(*wahl, QStringLiteral("runter — es ruckelte trotz mehr Vorrat")));
}

} // namespace tolvek
