/*
 * Keeps a position in a fixed channel list and separates moving from tuning. Wheel and swipe input
 * becomes a direction through the gesture rules and then takes the same path as a key, through
 * zap(), which announces the new index at once and leaves storing and tuning to the timer.
 * springen() goes round the timer and emits nothing, so its caller learns of the move from the
 * return value.
 */
#include "features/live/live_zapper.h"

#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"

#include <algorithm>

namespace tolvek {

LiveZapper::LiveZapper(QList<LiveChannel> channels, int startIndex, Clock &clock, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_channels(std::move(channels)), m_clock(clock),
      m_index(m_channels.isEmpty() ? 0 : std::clamp(startIndex, 0, int(m_channels.size()) - 1)),
      m_zapUhr(scheduler, this)
{}

void LiveZapper::zap(int richtung)
{
    const int anzahl = int(m_channels.size());
    if (anzahl <= 1)
        return;
    // The remainder in C++ keeps the sign of the dividend, so the count is added before a second
    // modulo. With 5 channels, index 0 and direction -1 this gives -1, then 4, then 4.
    m_index = ((m_index + richtung) % anzahl + anzahl) % anzahl;
    emit gezappt();
    m_zapUhr.start(kZapMs, [this] {
        // m_index is read when the timer fires, not when the zap was made.
        startDetached(ProfileManager::instance().saveLastLiveChannel(m_channels.at(m_index).streamId()));
        emit tunen();
    });
}

void LiveZapper::rollen(int winkelY)
{
    if (const std::optional<int> richtung = m_gesten.rad(winkelY, m_clock.monotonicMs()))
        zap(*richtung);
}

void LiveZapper::wischen(double pixelProSekunde)
{
    if (const std::optional<int> richtung = ZapGesten::wisch(pixelProSekunde))
        zap(*richtung);
}

bool LiveZapper::springen(qint64 streamId)
{
    const auto it = std::find_if(m_channels.cbegin(), m_channels.cend(),
                                 [streamId](const LiveChannel &c) { return c.streamId() == streamId; });
    if (it == m_channels.cend() || int(it - m_channels.cbegin()) == m_index)
        return false;
    m_index = int(it - m_channels.cbegin());
    startDetached(ProfileManager::instance().saveLastLiveChannel(streamId));
    return true;
}

} // namespace tolvek
