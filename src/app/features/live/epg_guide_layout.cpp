/*
 * Turns guide entries into pixel geometry: `at` fixes the time axis once, `layoutGuideRow` clips
 * one channel's entries and places them on it, and `rotateToStart` settles the order of the rows.
 * Nothing here keeps state between calls. Rows are laid out in epoch milliseconds; local time
 * serves only to pick the starting hour and to write the hour labels.
 */
#include "features/live/epg_guide_layout.h"

#include "l10n/date_texts.h"

#include <algorithm>

namespace tolvek {

namespace {

// Integer division cuts towards zero: 90 seconds give 1, and 30 seconds before or after give 0.
qint64 wholeMinutes(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 60'000;
}

} // namespace

EpgGuideWindow EpgGuideWindow::at(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    // Opened at 14:37, the full hour is 14:00, so the axis runs from 13:00 to 16:00 the next day.
    QDateTime hour(local.date(), QTime(local.time().hour(), 0));
    // Hours are counted in absolute time from here on, so a change of daylight saving time keeps 27 of them.
    const QDateTime start = hour.addSecs(-3600);
    const qint64 startMs = start.toMSecsSinceEpoch();
    return {start, start.addSecs(kSpanSecs), startMs, startMs + kSpanSecs * 1000};
}

int EpgGuideWindow::offsetFor(const QDateTime &t) const
{
    return int(wholeMinutes(start, t) * kPixelsPerMinute);
}

QList<EpgGuideWindow::Label> EpgGuideWindow::headerLabels(const QString &language) const
{
    QList<Label> labels;
    int x = 0;
    for (QDateTime hour = start; hour < end; hour = hour.addSecs(3600), x += kHourWidth) {
        const QDateTime local = hour.toLocalTime();
        const QString time = local.toString(QStringLiteral("HH:mm"));
        labels.append(
            {x, local.time().hour() == 0 ? DateTexts::dayAndMonth(language, local.date()) + u' ' + time : time});
    }
    return labels;
}

QList<EpgBlock> layoutGuideRow(const QList<EpgEntry> &entries, const EpgGuideWindow &window)
{
    const qint64 windowStart = window.startMs;
    const qint64 windowEnd = window.endMs;
    QList<qsizetype> inside;
    inside.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Both comparisons are strict: an entry that ends exactly at the window's start, or begins
        // exactly at its end, stays out.
        if (entries[i].endMs > windowStart && entries[i].startMs < windowEnd)
            inside.append(i);
    }
    // Sorts indices rather than entries, and entries with equal starts keep the order they came
    // in.
    std::stable_sort(inside.begin(), inside.end(),
                     [&](qsizetype a, qsizetype b) { return entries[a].startMs < entries[b].startMs; });
    QList<EpgBlock> blocks;
    blocks.reserve(inside.size());
    qint64 cursor = windowStart;
    int x = 0;
    for (const qsizetype index : std::as_const(inside)) {
        const EpgEntry &entry = entries[index];
        const qint64 s = std::max(entry.startMs, windowStart);
        const qint64 e = std::min(entry.endMs, windowEnd);
        const int width = int((e - s) / 60'000) * EpgGuideWindow::kPixelsPerMinute;
        // A dropped entry leaves no space either: the gap before it belongs to the next block's.
        if (width <= 0)
            continue;
        // An overlap makes the gap negative and adds no space: after 20:00 to 21:00 at x 0, an
        // entry from 20:30 to 21:30 starts at x 300, not 150.
        if (const qint64 gap = (s - cursor) / 60'000; gap > 0)
            x += int(gap) * EpgGuideWindow::kPixelsPerMinute;
        blocks.append({x, width, entry});
        x += width;
        cursor = e;
    }
    return blocks;
}

QList<LiveChannel> rotateToStart(const QList<LiveChannel> &channels, std::optional<qint64> startStreamId)
{
    if (!startStreamId)
        return channels;
    const auto at = std::find_if(channels.cbegin(), channels.cend(),
                                 [&](const LiveChannel &c) { return c.streamId() == *startStreamId; });
    if (at == channels.cbegin() || at == channels.cend())
        return channels;
    QList<LiveChannel> rotated;
    rotated.reserve(channels.size());
    rotated.append(QList<LiveChannel>(at, channels.cend()));
    rotated.append(QList<LiveChannel>(channels.cbegin(), at));
    return rotated;
}

} // namespace tolvek
