#include "features/live/epg_guide_layout.h"

#include <algorithm>

namespace tolvek {

namespace {

qint64 wholeMinutes(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 60'000;
}

} // namespace

EpgGuideWindow EpgGuideWindow::at(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    QDateTime hour(local.date(), QTime(local.time().hour(), 0));
    // Hours are counted in absolute time from here on, so a change of daylight saving time keeps 27 of them.
    const QDateTime start = hour.addSecs(-3600);
    return {start, start.addSecs(kSpanSecs)};
}

int EpgGuideWindow::offsetFor(const QDateTime &t) const
{
    return int(wholeMinutes(start, t) * kPixelsPerMinute);
}

QList<EpgGuideWindow::Label> EpgGuideWindow::headerLabels() const
{
    QList<Label> labels;
    int x = 0;
    for (QDateTime hour = start; hour < end; hour = hour.addSecs(3600), x += kHourWidth) {
        const QDateTime local = hour.toLocalTime();
        const QString time = local.toString(QStringLiteral("HH:mm"));
        labels.append({x, local.time().hour() == 0 ? local.toString(QStringLiteral("dd.MM. ")) + time : time});
    }
    return labels;
}

QList<EpgBlock> layoutGuideRow(QList<EpgEntry> entries, const EpgGuideWindow &window)
{
    entries.removeIf([&](const EpgEntry &e) { return !(e.end > window.start && e.start < window.end); });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const EpgEntry &a, const EpgEntry &b) { return a.start < b.start; });
    QList<EpgBlock> blocks;
    QDateTime cursor = window.start;
    int x = 0;
    for (const EpgEntry &entry : std::as_const(entries)) {
        const QDateTime s = std::max(entry.start, window.start);
        const QDateTime e = std::min(entry.end, window.end);
        const int width = int(wholeMinutes(s, e)) * EpgGuideWindow::kPixelsPerMinute;
        // A dropped entry leaves no space either: the gap before it belongs to the next block's.
        if (width <= 0)
            continue;
        if (const qint64 gap = wholeMinutes(cursor, s); gap > 0)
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
