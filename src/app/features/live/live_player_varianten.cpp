// The live player's quality variants: which of them plays, the user's picks, and how the engine's playing and
// buffering reach the steps between variants and the measurement of the stream that plays.
#include "features/live/live_player_screen_state.h"

#include "core/diagnostics/crash_log.h"
#include "core/metadata/variant_auswahl.h"
#include "core/playback/buffer_tuner.h"
#include "core/utils/detached_task.h"
#include "features/live/live_messung.h"
#include "features/live/live_stufen.h"
#include "features/live/picture_motion.h"

namespace tolvek {

namespace {

// With a reason "x", variants A and B and a reserve of 8 this gives "AUTOMATIK [x] A → B (Vorrat
// 8s)".
QString automatikZeile(const QString &grund, const QString &von, const QString &nach, int vorrat)
{
    return QStringLiteral("AUTOMATIK [%1] %2 → %3 (Vorrat %4s)").arg(grund, von, nach).arg(vorrat);
}

} // namespace

QCoro::Task<> LivePlayerScreenState::openVariant(LiveChannel variant)
{
    // The variant is moved away here, so the code below must ask channel() for the address and not
    // the parameter.
    m_varianten.oeffnet(std::move(variant), jetztMs());
    neueOeffnung();
    emit geaendert();
    m_messung->neueVariante();
    armWatchdog();
    halter().tuner().started();
    co_await oeffne(channel().url());
}

// A variant with the stream id that already plays is left alone: no reopening, no log line, and an
// error text on show stays.
QCoro::Task<> LivePlayerScreenState::switchVariant(LiveChannel variant, QString grund)
{
    if (variant.streamId() == channel().streamId())
        co_return;
    // Written before openVariant, while channel() still names the variant being left; afterwards
    // both names in the line would be the same.
    CrashLog::note(automatikZeile(grund, channel().name(), variant.name(), startBufferSecs()));
    m_errorText.reset();
    emit geaendert();
    co_await openVariant(std::move(variant));
}

QCoro::Task<> LivePlayerScreenState::waehleVonHand(QString key, LiveChannel variant)
{
    // The pick is stored detached, so switching does not wait for the storage, and it happens
    // before the key is compared.
    startDetached(VariantAuswahl::instance().merkeHandWahl(key, variant.streamId()));
    // A pick for a channel zapped away from changes only what that channel remembers.
    if (key != baseKey())
        co_return;
    m_varianten.sperren();
    co_await switchVariant(std::move(variant));
}

QCoro::Task<> LivePlayerScreenState::setzeAutomatik(QString key, LiveChannel variant, bool ticked)
{
    // The screen can be gone when the storing ends. After the co_await, members may be touched
    // only if this pointer still holds; the log line needs none.
    QPointer<LivePlayerScreenState> self(this);
    co_await VariantAuswahl::instance().setzen(key, variant.streamId(), ticked);
    CrashLog::note(QStringLiteral("AUTOMATIK-AUSWAHL %1: %2")
                       .arg(variant.name(), ticked ? QStringLiteral("dabei") : QStringLiteral("raus")));
    if (self)
        emit geaendert();
}

void LivePlayerScreenState::onPlaying(bool playing)
{
    if (playing != m_playing) {
        m_playing = playing;
        emit geaendert();
    }
    // Without a running opening, a playing report changes the shown flag and goes no further.
    if (!playing || !oeffnung().aktiv())
        return;
    m_messung->spielt();
    if (m_bildUhr->bildGesehen())
        m_stufen->ruheStellen();
}

void LivePlayerScreenState::onBuffering(bool buffering)
{
    // The steps hear of a stall twice: pufferLeer before the new state is stored and announced,
    // stall as the last call, when listeners already know about the buffering.
    if (buffering) {
        m_stufen->pufferLeer();
        m_bewegung->stalled();
    }
    m_buffering = buffering;
    if (!buffering)
        m_wiederOeffnen = false;
    emit geaendert();
    if (buffering)
        m_stufen->stall();
}

} // namespace tolvek
