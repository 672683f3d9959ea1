/*
 * Loads stations for a category or a name search and announces progress through geaendert. Two
 * counters keep late events out: m_tipp voids delayed searches, m_anfrage voids answers that a
 * newer load has overtaken.
 */
#include "features/radio/radio_add_state.h"

#include "core/radio/radio_browser.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "features/radio/radio_ordnung.h"

#include <QPointer>

namespace tolvek {

RadioAddState::RadioAddState(Scheduler &scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler) {}

QString RadioAddState::zielGruppe() const
{
    if (m_suchtext.size() < kMindestZeichen)
        return radioKategorie(m_kategorie).label;
    return QStringLiteral("Suche: ") + m_suchtext;
}

void RadioAddState::textGeaendert(const QString &text)
{
    const quint64 tipp = ++m_tipp;
    const QString getrimmt = text.trimmed();
    // Keys at 0 and 400 ms get numbers 1 and 2; the call at 600 ms sees 2 and stops, the one at
    // 1000 ms loads.
    m_scheduler.nachMs(kWarteMs, this, [this, tipp, getrimmt] {
        if (tipp != m_tipp)
            return;
        m_suchtext = getrimmt;
        startDetached(laden());
    });
}

void RadioAddState::waehleKategorie(const QString &id)
{
    // Voids a search still waiting from typing, which would otherwise replace the category's
    // stations.
    ++m_tipp;
    // Taking the id from the table turns an unknown one into the first category's.
    m_kategorie = radioKategorie(id).id;
    m_suchtext.clear();
    startDetached(laden());
}

QCoro::Task<> RadioAddState::laden()
{
    const quint64 anfrage = ++m_anfrage;
    m_stand = Stand::laedt;
    emit geaendert();
    RadioBrowser &browser = RadioBrowser::instance();
    const RadioKategorie &kategorie = radioKategorie(m_kategorie);
    QCoro::Task<RadioSuchErgebnis> laeuft = m_suchtext.size() >= kMindestZeichen ? browser.suche(m_suchtext)
                                            : !kategorie.land.isEmpty()          ? browser.land(kategorie.land)
                                                                                 : browser.genre(kategorie.tag);
    QPointer<RadioAddState> self(this);
    const RadioSuchErgebnis ergebnis = co_await std::move(laeuft);
    // Compared after the wait, so of two overlapping loads the later started one wins, whichever
    // answers first.
    if (!self || anfrage != m_anfrage)
        co_return;
    m_stations = ergebnis.stations;
    m_fehler = ergebnis.fehler.value_or(QString());
    m_fehlerHost = ergebnis.fehlerHost;
    m_stand = ergebnis.ok() ? Stand::fertig : Stand::fehler;
    emit geaendert();
}

} // namespace tolvek
