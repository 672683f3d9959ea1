#include "features/search/global_search_state.h"

#include "core/utils/detached_task.h"
#include "core/utils/freed_on_worker.h"

#include <QPointer>

namespace tolvek {

GlobalSearchState::GlobalSearchState(Suche suche, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_suche(std::move(suche)), m_warten(scheduler, this)
{}

void GlobalSearchState::tippen(const QString &text)
{
    m_warten.cancel();
    const QString query = text.trimmed();
    if (query.size() >= kMindestZeichen) {
        m_warten.start(kWarteMs, [this, query] { starten(query); });
        return;
    }
    // Too short: no search, and the hint in place of the results.
    ++m_generation;
    m_query = query;
    leeren();
    m_offen.clear();
    if (!m_alt.isEmpty())
        freeOnWorker(std::exchange(m_alt, {}));
    emit geaendert();
}

void GlobalSearchState::absenden(const QString &text)
{
    m_warten.cancel();
    const QString query = text.trimmed();
    if (query.size() >= kMindestZeichen)
        starten(query);
}

void GlobalSearchState::starten(const QString &query)
{
    m_warten.cancel();
    const int generation = ++m_generation;
    m_query = query;
    leeren();
    m_offen = QList<SearchArea>(kBereiche.begin(), kBereiche.end());
    emit geaendert();
    for (const SearchArea bereich : kBereiche)
        startDetached(suchen(bereich, query, generation));
}

QCoro::Task<> GlobalSearchState::suchen(SearchArea bereich, QString query, int generation)
{
    QPointer<GlobalSearchState> self(this);
    QCoro::Task<ProviderResult<QList<SearchHit>>> frage = m_suche(bereich, query);
    ProviderResult<QList<SearchHit>> antwort = co_await std::move(frage);
    if (!self || generation != m_generation) {
        // A late answer may be as large as a current one.
        freeOnWorker(std::move(antwort));
        co_return;
    }
    m_offen.removeOne(bereich);
    if (m_offen.isEmpty() && !m_alt.isEmpty())
        freeOnWorker(std::exchange(m_alt, {}));
    if (!antwort.ok())
        m_fehler.insert(bereich, antwort.error->message);
    else if (!antwort.value.isEmpty())
        m_treffer.insert(bereich, antwort.value);
    emit geaendert();
}

void GlobalSearchState::leeren()
{
    // Two letters over a large catalogue leave hundreds of thousands of hits, whose freeing alone would hold up the
    // next keystroke: a worker drops them, once the searches under way no longer need the cores.
    if (!m_treffer.isEmpty())
        m_alt.append(std::exchange(m_treffer, {}));
    m_fehler.clear();
}

QList<SearchArea> GlobalSearchState::offen() const
{
    return m_offen;
}

bool GlobalSearchState::nichtsGefunden() const
{
    return genugZeichen() && m_offen.isEmpty() && m_treffer.isEmpty() && m_fehler.isEmpty();
}

std::pair<QList<LiveChannel>, int> GlobalSearchState::senderListe(const LiveChannel &gewaehlt) const
{
    QList<LiveChannel> sender;
    int start = -1;
    for (const SearchHit &hit : m_treffer.value(SearchArea::live))
        if (const auto *kanal = std::get_if<LiveChannel>(&hit.payload)) {
            if (start < 0 && kanal->streamId() == gewaehlt.streamId())
                start = int(sender.size());
            sender << *kanal;
        }
    return {sender, std::max(start, 0)};
}

} // namespace tolvek
