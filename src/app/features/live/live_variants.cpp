/*
 * Tracks which variant of a channel plays and answers where to step next, without opening
 * anything. The playing channel's name gives the key to its group in the index, the user's ticks
 * narrow that group, and `VariantWahl` picks from the result. `ausweichen`, `runter` and `hoch`
 * only propose a variant: `spielt` changes once the caller reports the opening through `oeffnet`.
 * Fallbacks without a picture and stalls keep separate sets of tried variants, cleared by
 * different events.
 */
#include "features/live/live_variants.h"

#include "core/config/app_settings.h"
#include "core/metadata/variant_auswahl.h"
#include "core/metadata/variant_memory.h"
#include "core/utils/detached_task.h"
#include "core/utils/quality_variants.h"
#include "features/live/variant_wahl.h"
#include "features/live/varianten_index.h"

namespace tolvek {

LiveVariants::LiveVariants(LiveChannel eintrag, std::optional<LiveChannel> start, qint64 jetztMs)
    : m_eintrag(std::move(eintrag)), m_gewaehlt(std::move(start)), m_startVorgegeben(m_gewaehlt.has_value()),
      m_stalls(jetztMs)
{}

void LiveVariants::setIndex(std::shared_ptr<const VariantenIndex> index)
{
    m_index = std::move(index);
}

QString LiveVariants::schluessel() const
{
    return QualityVariants::baseKey(spielt().name());
}

QList<LiveChannel> LiveVariants::alle() const
{
    // Before `setIndex` the list is empty, so no step finds a target.
    return m_index ? VariantWahl::ausGruppe(m_index->mitSchluessel(schluessel())) : QList<LiveChannel>{};
}

QList<LiveChannel> LiveVariants::automatisch() const
{
    const QString key = schluessel();
    const VariantAuswahl &auswahl = VariantAuswahl::instance();
    QList<LiveChannel> dabei;
    for (const LiveChannel &v : alle())
        if (auswahl.imAutomatik(key, v.streamId()))
            dabei.append(v);
    return dabei;
}

bool LiveVariants::automatikAus() const
{
    return automatisch().isEmpty() || !VariantAuswahl::instance().imAutomatik(schluessel(), spielt().streamId());
}

std::optional<LiveChannel> LiveVariants::archiv() const
{
    for (const LiveChannel &v : alle())
        if (v.archive())
            return v;
    return std::nullopt;
}

void LiveVariants::neuerEintrag(LiveChannel eintrag)
{
    m_eintrag = std::move(eintrag);
    // Without the reset, `spielt` and the group key would still follow the previous channel's
    // variant.
    m_gewaehlt.reset();
}

void LiveVariants::gemerkteNehmen()
{
    if (m_startVorgegeben)
        return;
    const qint64 gut = VariantMemory::instance().goodFor(schluessel());
    // Zero or less counts as nothing remembered; an id no longer among the variants leaves the
    // choice as it is.
    if (gut <= 0 || gut == spielt().streamId())
        return;
    for (const LiveChannel &v : alle()) {
        if (v.streamId() == gut) {
            m_gewaehlt = v;
            return;
        }
    }
}

void LiveVariants::startWaehlen()
{
    const qint64 hand = VariantAuswahl::instance().handWahl(schluessel());
    if (std::optional<LiveChannel> wahl = VariantWahl::start(
            alle(), automatisch(), hand, AppSettings::instance().bundleChannels, m_gewaehlt.has_value()))
        m_gewaehlt = std::move(wahl);
}

void LiveVariants::getunt(qint64 jetztMs)
{
    m_stalls.getunt(jetztMs);
    m_gesperrt = false;
    // `m_stallVersucht` survives a tune; only `ruhig` empties it.
    m_ausweichVersucht.clear();
}

void LiveVariants::oeffnet(LiveChannel variante, qint64 jetztMs)
{
    m_gewaehlt = std::move(variante);
    m_stalls.varianteGeoeffnet(jetztMs);
}

LiveVariants::Ausweichen LiveVariants::ausweichen()
{
    const QList<LiveChannel> dabei = automatisch();
    if (dabei.size() < 2)
        return {Ausweichen::keinWechsel, std::nullopt};
    // With variants 1 and 2 and 1 playing, the first call marks 1 and proposes 2. If 2 brings no
    // picture either, the next call marks it too, finds none left and clears the set, so a later
    // call starts over.
    m_ausweichVersucht.insert(spielt().streamId());
    std::optional<LiveChannel> naechste = VariantWahl::ausweichen(dabei, m_ausweichVersucht);
    if (!naechste) {
        m_ausweichVersucht.clear();
        return {Ausweichen::erschoepft, std::nullopt};
    }
    // Keeps `hoch` from stepping away from the fallback until `getunt` lifts the lock.
    m_gesperrt = true;
    return {Ausweichen::wechsel, std::move(naechste)};
}

std::optional<LiveChannel> LiveVariants::runter()
{
    if (automatikAus())
        return std::nullopt;
    const QList<LiveChannel> dabei = automatisch();
    if (dabei.size() < 2)
        return std::nullopt;
    // The playing variant is marked before the choice, so later stalls do not step back to it
    // until calm returns.
    m_stallVersucht.insert(spielt().streamId());
    std::optional<LiveChannel> wahl = VariantWahl::runter(dabei, spielt(), m_stallVersucht);
    if (!wahl)
        startDetached(VariantMemory::instance().forget(schluessel()));
    return wahl;
}

void LiveVariants::ruhig()
{
    m_stallVersucht.clear();
    m_stalls.ruhig();
    startDetached(VariantMemory::instance().remember(schluessel(), spielt().streamId()));
}

std::optional<LiveChannel> LiveVariants::hoch(qint64 jetztMs)
{
    if (m_gesperrt || automatikAus() || !AppSettings::instance().bundleChannels || !m_stalls.upgradeErlaubt(jetztMs))
        return std::nullopt;
    const QList<LiveChannel> dabei = automatisch();
    if (dabei.size() < 2)
        return std::nullopt;
    std::optional<LiveChannel> hoeher = VariantWahl::hoch(dabei, spielt());
    // Only a step really proposed is counted; finding nothing higher leaves the upgrade rules
    // untouched.
    if (hoeher)
        m_stalls.upgradeGemacht(jetztMs);
    return hoeher;
}

} // namespace tolvek
