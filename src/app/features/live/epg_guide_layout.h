#pragma once

#include "core/models/epg_entry.h"
#include "core/models/live_channel.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tolvek {

/// The time axis of the programme guide: from one hour before the full hour of its creation for 27 hours, at
/// 5 pixels per whole minute. It stays fixed while the guide is open.
struct EpgGuideWindow
{
    static constexpr int kPixelsPerMinute = 5;
    static constexpr qint64 kSpanSecs = 27 * 3600;
    static constexpr int kWidth = int(kSpanSecs / 60) * kPixelsPerMinute;
    static constexpr int kHourWidth = 60 * kPixelsPerMinute;
    static constexpr int kRowHeight = 56;
    static constexpr int kHeaderHeight = 30;
    static constexpr int kNamesWidth = 150;

    QDateTime start;
    QDateTime end;
    /// The same in milliseconds since the epoch, which rows are laid out on.
    qint64 startMs = 0;
    qint64 endMs = 0;

    /// The window of a guide opened at `now` (local time).
    static EpgGuideWindow at(const QDateTime &now);

    /// Whole minutes from the start to `t`, cut towards zero, in pixels.
    int offsetFor(const QDateTime &t) const;

    struct Label
    {
        int x = 0;
        QString text;
    };
    /// One label per hour: "hh:mm", or the day and month in `language` before "00:00" at midnight.
    QList<Label> headerLabels(const QString &language) const;
};

/// A programme laid out in its row: its left edge and width in pixels of the time axis.
struct EpgBlock
{
    int x = 0;
    int width = 0;
    EpgEntry entry;

    bool runsAt(qint64 nowMs) const { return entry.startMs <= nowMs && nowMs < entry.endMs; }
};

/// The row of one channel: the entries inside the window by start, each clipped to the window. A cursor runs
/// from the window's start; gaps before an entry become space, an entry narrower than a minute is dropped, and an
/// entry that overlaps the one before follows it directly, pushing the rest of the row to the right.
QList<EpgBlock> layoutGuideRow(const QList<EpgEntry> &entries, const EpgGuideWindow &window);

/// `channels` rotated so that the channel of `startStreamId` comes first; unchanged without it or when no
/// channel has that id.
QList<LiveChannel> rotateToStart(const QList<LiveChannel> &channels, std::optional<qint64> startStreamId);

} // namespace tolvek
