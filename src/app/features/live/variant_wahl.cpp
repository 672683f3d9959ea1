/*
 * Chooses among a channel's variants without keeping any state: the caller passes in what was
 * tried or given up and gets a variant or none. The choices walk the lists by position and rely on
 * them being sorted best first.
 */
#include "features/live/variant_wahl.h"

#include "core/utils/quality_variants.h"

namespace tolvek::VariantWahl {

int autoRang(const LiveChannel &variante)
{
    return QualityVariants::autoRank(variante.name(), variante.streamId());
}

QList<LiveChannel> ausGruppe(const QList<LiveChannel> &passende)
{
    const QList<ChannelBundle> gruppen = QualityVariants::bundle(passende);
    return gruppen.isEmpty() ? passende : gruppen.first().variants;
}

std::optional<LiveChannel> start(const QList<LiveChannel> &alle, const QList<LiveChannel> &automatisch, qint64 handWahl,
                                 bool buendeln, bool schonGewaehlt)
{
    // A hand pick that is no longer in the list falls through to the rules below.
    if (automatisch.isEmpty() && handWahl != 0) {
        for (const LiveChannel &v : alle)
            if (v.streamId() == handWahl)
                return v;
    }
    if (!buendeln || schonGewaehlt)
        return std::nullopt;
    // Half the size, rounded down, is the index: one variant gives 0, two or three give 1, four
    // give 2.
    const QList<LiveChannel> &wahl = automatisch.isEmpty() ? alle : automatisch;
    if (wahl.isEmpty())
        return std::nullopt;
    // With two the second, the lower one: a start that plays is worth more than the best picture.
    return wahl.at(wahl.size() / 2);
}

std::optional<LiveChannel> ausweichen(const QList<LiveChannel> &automatisch, const QSet<qint64> &versucht)
{
    for (const LiveChannel &v : automatisch)
        if (!versucht.contains(v.streamId()))
            return v;
    return std::nullopt;
}

std::optional<LiveChannel> runter(const QList<LiveChannel> &automatisch, const LiveChannel &jetzt,
                                  const QSet<qint64> &aufgegeben, const Rang &rang)
{
    const int jetzigerRang = rang(jetzt);
    std::optional<LiveChannel> tiefer, hoeher, roh;
    for (const LiveChannel &v : automatisch) {
        if (v.streamId() == jetzt.streamId() || aufgegeben.contains(v.streamId()))
            continue;
        const int r = rang(v);
        // RAW ranks -1 and would pass as lower than anything, so it is kept out here and remains
        // the last resort. With 1080, 720 and 480 the step from 720 goes to 480; from 480 it goes
        // back to 720. A variant of equal rank is never chosen.
        if (r >= 0 && r < jetzigerRang && !tiefer)
            tiefer = v;
        if (r > jetzigerRang)
            hoeher = v; // the last of the better ones is the lowest above
        if (r < 0 && !roh)
            roh = v;
    }
    return tiefer ? tiefer : hoeher ? hoeher : roh;
}

std::optional<LiveChannel> hoch(const QList<LiveChannel> &automatisch, const LiveChannel &jetzt, const Rang &rang)
{
    const int jetzigerRang = rang(jetzt);
    std::optional<LiveChannel> naechster;
    // No early exit: in a best-first list the last match is the nearest step up, so from 480 the
    // choice is 720, not 1080.
    for (const LiveChannel &v : automatisch)
        if (rang(v) > jetzigerRang)
            naechster = v;
    return naechster;
}

} // namespace tolvek::VariantWahl
