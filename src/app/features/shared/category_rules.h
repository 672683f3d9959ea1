#pragma once

#include "core/utils/single_shot.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tolvek {

class Clock;
class Scheduler;

/// The timing rules of the category column, apart from any window: the throttle of a held arrow key, the
/// focus preview that waits for the focus to rest, and the arithmetic of steps and scroll offsets over rows
/// of one fixed height.
class CategoryRules : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;
    static constexpr qint64 kRepeatGapMicros = 200'000;
    static constexpr qint64 kPreviewMs = 400;
    static constexpr int kPreviewMaxItems = 1000;

    CategoryRules(Scheduler &scheduler, Clock &clock, QObject *parent = nullptr);

    Clock &clock() const { return *m_clock; }

    /// A key press always steps; a repeat only when 200 ms have passed since the last accepted repeat.
    bool darfSchritt(bool repeat);

    /// The row a step lands on, or nothing: from `current` by `direction` (+1 down, -1 up) × `step`, clamped;
    /// at the end it wraps round only with `wrap`.
    static std::optional<int> stepTarget(int current, int rows, int direction, int step, bool wrap);

    /// The scroll offset that shows row `index` whole: its top when above the viewport, its bottom at the
    /// viewport's bottom when below, else `offset`; clamped to 0..`maxOffset`.
    static int scrollTarget(int index, int offset, int viewportHeight, int maxOffset);

    /// Skips the next preview request once (set on entering the column).
    void suppressPreview() { m_suppress = true; }
    bool previewSuppressed() const { return m_suppress; }
    void clearSuppress() { m_suppress = false; }

    /// A focus preview of `id` (none = all): skipped once after `suppressPreview`, and when the content shows
    /// it already (`alreadyShown`); otherwise `select` runs after 400 ms of rest, only while the content lists
    /// at most 1000 items. Every request cancels the pending one.
    void previewRequest(const std::optional<QString> &id, bool alreadyShown, int itemCount,
                        std::function<void(const std::optional<QString> &)> select);
    void cancelPreview() { m_preview.cancel(); }
    bool previewPending() const { return m_preview.isActive(); }

private:
    Clock *m_clock;
    SingleShot m_preview;
    qint64 m_lastRepeatMicros = 0;
    bool m_suppress = false;
};

} // namespace tolvek
