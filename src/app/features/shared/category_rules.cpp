/*
 * Decides whether a key repeat counts, where a step and the scroll offset end up, and whether a
 * resting focus starts a preview. Steps and offsets are pure arithmetic; the throttle and the
 * preview keep a time, a flag and a pending shot between calls.
 */
#include "features/shared/category_rules.h"

#include "core/utils/clock.h"
#include "core/utils/scheduler.h"

#include <algorithm>

namespace tolvek {

CategoryRules::CategoryRules(Scheduler &scheduler, Clock &clock, QObject *parent)
    : QObject(parent), m_clock(&clock), m_preview(scheduler, this)
{
}

bool CategoryRules::darfSchritt(bool repeat)
{
    if (!repeat)
        return true;
    const qint64 now = m_clock->nowMicros();
    if (now - m_lastRepeatMicros < kRepeatGapMicros)
        return false;
    m_lastRepeatMicros = now;
    return true;
}

std::optional<int> CategoryRules::stepTarget(int current, int rows, int direction, int step, bool wrap)
{
    if (rows <= 0)
        return std::nullopt;
    const int last = rows - 1;
    // The clamp comes before any wrap: of 10 rows, a step of 3 down from row 8 lands on 9, and
    // only a step from 9 itself can wrap to 0.
    if ((direction > 0 && current < last) || (direction < 0 && current > 0))
        return std::clamp(current + direction * step, 0, last);
    if (!wrap)
        return std::nullopt;
    return direction < 0 ? last : 0;
}

int CategoryRules::scrollTarget(int index, int offset, int viewportHeight, int maxOffset)
{
    // Row 5 spans 280 to 336, so a viewport of 300 at offset 0 moves to 36.
    const int top = index * kRowHeight;
    const int bottom = top + kRowHeight;
    int target = offset;
    if (top < offset)
        target = top;
    else if (bottom > offset + viewportHeight)
        target = bottom - viewportHeight;
    return std::clamp(target, 0, std::max(0, maxOffset));
}

void CategoryRules::previewRequest(const std::optional<QString> &id, bool alreadyShown, int itemCount,
                                   std::function<void(const std::optional<QString> &)> select)
{
    m_preview.cancel();
    // The flag is used up even by a request that would have been skipped anyway.
    if (m_suppress) {
        m_suppress = false;
        return;
    }
    if (alreadyShown || itemCount > kPreviewMaxItems)
        return;
    m_preview.start(kPreviewMs, [id, select = std::move(select)] { select(id); });
}

} // namespace tolvek
