#include "features/live/epg_guide_layout.h"

#include "l10n/date_texts.h"

#include <algorithm>
#include <vector>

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

QList<EpgBlock> layoutGuideRow(QList<EpgEntry> entries, const EpgGuideWindow &window)
{
    // Each time is turned into milliseconds once: every comparison of local times asks the C library for the
    // zone, and a row holds dozens of entries.
    struct Item
    {
        qint64 start, end;
        qsizetype index;
    };
    const qint64 windowStart = window.start.toMSecsSinceEpoch();
    const qint64 windowEnd = window.end.toMSecsSinceEpoch();
    std::vector<Item> items;
    items.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qint64 start = entries[i].start.toMSecsSinceEpoch();
        const qint64 end = entries[i].end.toMSecsSinceEpoch();
        if (end > windowStart && start < windowEnd)
            items.push_back({start, end, i});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.start < b.start; });
    QList<EpgBlock> blocks;
    qint64 cursor = windowStart;
    int x = 0;
    for (const Item &item : items) {
        const qint64 s = std::max(item.start, windowStart);
        const qint64 e = std::min(item.end, windowEnd);
        const int width = int((e - s) / 60'000) * EpgGuideWindow::kPixelsPerMinute;
        // A dropped entry leaves no space either: the gap before it belongs to the next block's.
        if (width <= 0)
            continue;
        if (const qint64 gap = (s - cursor) / 60'000; gap > 0)
            x += int(gap) * EpgGuideWindow::kPixelsPerMinute;
        blocks.append({x, width, entries[item.index], item.start, item.end});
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
