/*
 * Turns reported frame-building times into a load-ahead count that one shared instance keeps and
 * observers follow.
 */
#include "core/xtream/vorlade_menge.h"

#include "core/diagnostics/crash_log.h"

#include <algorithm>
#include <cmath>

namespace tolvek {

VorladeMenge &VorladeMenge::instance()
{
    static VorladeMenge menge;
    return menge;
}

void VorladeMenge::melde(int items, qint64 durationMicros)
{
    if (items <= 0 || durationMicros <= 0)
        return;
    // The number per half second.
    const auto rate = static_cast<qint64>(std::llround(static_cast<double>(items) * 500'000.0 /
                                                       static_cast<double>(durationMicros)));
    // Averaging with the old count damps jumps: from 14, 20 items in 200 ms give a rate of 50, and
    // (14 + 50) / 2 = 32 is clamped to 28.
    const int next = static_cast<int>(std::clamp<qint64>((m_count + rate) / 2, kMin, kMax));
    if (next == m_count)
        return;
    if (std::abs(next - m_count) > 4)
        CrashLog::note(QStringLiteral("VORLADEN %1 \u2192 %2 (%3 in %4ms)")
                           .arg(m_count)
                           .arg(next)
                           .arg(items)
                           .arg(durationMicros / 1000));
    // Stored before the signal, so that observers already read the new count.
    m_count = next;
    aenderungen.set(aenderungen.value() + 1);
}

} // namespace tolvek
