#pragma once

#include "core/models/live_channel.h"
#include "features/live/stall_urteil.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace tolvek {

class VariantenIndex;

/// The quality variants of the channel the live player plays: which of them plays, which take part in the
/// automatic choice, and where the player steps when no picture comes, when playback stalls and after calm
/// minutes. The user's ticks and hand picks come from `VariantAuswahl`, the variant that played well from
/// `VariantMemory`. Times are monotonic milliseconds.
class LiveVariants
{
public:
    /// `eintrag` is the list entry that plays; `start`, when set, the variant of it to open first.
    LiveVariants(LiveChannel eintrag, std::optional<LiveChannel> start, qint64 jetztMs);

    /// The group keys of all live channels; no variants are known before.
    void setIndex(std::shared_ptr<const VariantenIndex> index);

    /// The channel that plays: the chosen variant when one is set, else the list entry.
    const LiveChannel &spielt() const { return m_gewaehlt ? *m_gewaehlt : m_eintrag; }
    /// The group key of the channel's variants, under which the variant stores keep them.
    QString schluessel() const;
    /// The variants of the channel among all live channels, best first.
    QList<LiveChannel> alle() const;
    /// The variants that take part in the automatic choice, in the same order.
    QList<LiveChannel> automatisch() const;
    /// No variant takes part in the automatic choice, or the playing one does not.
    bool automatikAus() const;
    /// The first variant with an archive; none when no variant has one.
    std::optional<LiveChannel> archiv() const;
    /// A no-picture fallback or a hand pick happened since the last tune.
    bool gesperrt() const { return m_gesperrt; }
    /// A hand pick: no automatic step until the next tune.
    void sperren() { m_gesperrt = true; }

    /// A zap or another channel picked: `eintrag` plays, on no chosen variant.
    void neuerEintrag(LiveChannel eintrag);
    /// At the start, unless a start variant was given: the variant that played well on this channel before.
    void gemerkteNehmen();
    /// A tune starts on the variant the hand pick or the automatic choice says, or keeps the chosen one.
    void startWaehlen();
    /// A channel begins to play: its stalls and fallbacks start afresh and automatic steps are free again.
    void getunt(qint64 jetztMs);
    /// `variante` is opened.
    void oeffnet(LiveChannel variante, qint64 jetztMs);
    /// The stream delivers a picture: the next no-picture fallback may try every variant again.
    void bildDa() { m_ausweichVersucht.clear(); }

    /// Where a no-picture fallback goes from the playing variant.
    struct Ausweichen
    {
        enum Art {
            /// Fewer than two variants take part in the automatic choice.
            keinWechsel,
            /// Every automatic variant was tried since the last picture; the next fallback starts over.
            erschoepft,
            /// `variante` is next; automatic steps stop until the next tune.
            wechsel,
        } art;
        std::optional<LiveChannel> variante;
    };
    Ausweichen ausweichen();

    /// A stall began; `pufferWaechst`: automatic buffering is on and the buffer has room to grow.
    StallUrteil::Folge stall(qint64 jetztMs, bool pufferWaechst) { return m_stalls.stall(jetztMs, pufferWaechst); }
    /// The variant stalls step down to; none when there is none left, and the variant remembered as playing well
    /// is forgotten then.
    std::optional<LiveChannel> runter();
    /// Calm minutes: stalled variants may be tried again, and the playing one is remembered as playing well.
    void ruhig();
    /// The variant an automatic step up goes to now, when one may come; it counts as made.
    std::optional<LiveChannel> hoch(qint64 jetztMs);

private:
    LiveChannel m_eintrag;
    std::optional<LiveChannel> m_gewaehlt;
    /// The start variant was given from outside: the remembered one does not replace it.
    bool m_startVorgegeben;
    std::shared_ptr<const VariantenIndex> m_index;
    bool m_gesperrt = false;
    StallUrteil m_stalls;
    /// Variants the no-picture fallback tried since the last picture.
    QSet<qint64> m_ausweichVersucht;
    /// Variants given up because of stalls, until calm minutes.
    QSet<qint64> m_stallVersucht;
};

} // namespace tolvek
