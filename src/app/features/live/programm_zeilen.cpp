/*
 * Picks guide entries by the time of the given clock and formats them for display. The functions
 * keep no state, and both range texts rest on uhrzeit().
 */
#include "features/live/programm_zeilen.h"

#include "core/utils/clock.h"
#include "l10n/message_texts.h"

#include <algorithm>

namespace tolvek::ProgrammZeilen {

QString uhrzeit(const QDateTime &zeit)
{
    return zeit.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString zeitspanne(const EpgEntry &entry)
{
    return uhrzeit(entry.start()) + u'\u2013' + uhrzeit(entry.end());
}

std::optional<EpgEntry> laufend(const QList<EpgEntry> &entries, const Clock &clock)
{
    for (const EpgEntry &e : entries)
        if (e.isNow(clock))
            return e;
    return std::nullopt;
}

QList<EpgEntry> folgende(const QList<EpgEntry> &entries, const Clock &clock, int anzahl)
{
    const qint64 jetzt = clock.nowMs();
    QList<EpgEntry> danach;
    for (const EpgEntry &e : entries) {
        // Checked before appending, so a count of 0 or less gives an empty list.
        if (danach.size() >= anzahl)
            break;
        if (e.startMs > jetzt)
            danach.append(e);
    }
    return danach;
}

double fortschritt(const EpgEntry &entry, const Clock &clock)
{
    const qint64 beginn = entry.startMs;
    const qint64 gesamt = (entry.endMs - beginn) / 1000;
    if (gesamt < 1)
        return 0.0;
    const qint64 vergangen = (clock.nowMs() - beginn) / 1000;
    // The share is negative before the start and above 1 after the end, hence the clamp. 15
    // minutes into an hour it is 900 / 3600 = 0.25.
    return std::clamp(static_cast<double>(vergangen) / static_cast<double>(gesamt), 0.0, 1.0);
}

QString restZeile(const MessageTexts &texte, const EpgEntry &entry, const Clock &clock)
{
    // Division cuts towards zero: 119 s left shows 1 minute, while 59 s, or an entry already over,
    // shows the ending text.
    const qint64 minuten = (entry.endMs - clock.nowMs()) / 60'000;
    const QString rest = minuten >= 1 ? texte.liveNochMin(int(minuten)) : texte.liveGleichZuEnde();
    return zeitspanne(entry) + QStringLiteral("   \u00B7   ") + rest;
}

} // namespace tolvek::ProgrammZeilen
