/*
 * Keeps the guide entries fetched last and words them as now and next lines. `leeren` and `laden`
 * share a counter that decides whether a finished fetch may still store its entries. The lines are
 * worked out from the clock at each call of `zeilen`.
 */
#include "features/live/kurz_programm.h"

#include "features/live/programm_zeilen.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <algorithm>

namespace tolvek {

KurzProgramm::KurzProgramm(Holen holen, const Clock &clock, QObject *parent)
    : QObject(parent), m_holen(std::move(holen)), m_clock(clock)
{}

void KurzProgramm::leeren()
{
    // Outdates a fetch still running. No signal follows, so the caller refreshes its lines itself.
    ++m_generation;
    m_eintraege.clear();
}

QCoro::Task<> KurzProgramm::laden(qint64 streamId)
{
    const int generation = ++m_generation;
    QPointer<KurzProgramm> self(this);
    QList<EpgEntry> eintraege;
    try {
        eintraege = co_await m_holen(streamId, kAnzahl);
    } catch (...) {
        co_return; // the lines stay at "no guide"
    }
    // `self` is tested first, as the counter is gone with the object. If fetch 4 ends after fetch
    // 5 began, 4 differs from 5 and its entries are dropped.
    if (!self || generation != m_generation)
        co_return;
    m_eintraege = std::move(eintraege);
    emit geaendert();
}

QStringList KurzProgramm::zeilen(const L &texte) const
{
    if (m_eintraege.isEmpty())
        return {texte.liveNoEpg()};
    // With nothing running, the first entry stands in the now line.
    const EpgEntry jetzt = laufend().value_or(m_eintraege.first());
    QStringList zeilen{texte.liveEpgNowLine(ProgrammZeilen::zeitspanne(jetzt), jetzt.title)};
    const auto danach = std::find_if(m_eintraege.begin(), m_eintraege.end(),
                                     [&jetzt](const EpgEntry &e) { return e.startMs > jetzt.startMs; });
    if (danach != m_eintraege.end())
        zeilen << texte.liveEpgNextLine(ProgrammZeilen::zeitspanne(*danach), danach->title);
    return zeilen;
}

std::optional<EpgEntry> KurzProgramm::laufend() const
{
    return ProgrammZeilen::laufend(m_eintraege, m_clock);
}

} // namespace tolvek
