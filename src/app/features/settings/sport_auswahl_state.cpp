/*
 * Keeps a working copy of one profile's sport choice, changes it and pushes it back to the shared
 * settings. A switch method edits the m_ members, then goes through geaendertUndSpeichern(), which
 * signals the view and starts a detached save; marking and searching signal but save nothing. The
 * catalogue comes in later through beginnen() and holen(), so the queries also have to answer
 * while m_katalog is empty. In m_ligen a missing country means not chosen, a country with an empty
 * list means chosen whole, and a filled list names single leagues; much of the logic turns on that
 * difference.
 */
#include "features/settings/sport_auswahl_state.h"

#include "core/profiles/profil_einstellungen.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_kalender.h"
#include "core/utils/detached_task.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace tolvek {

namespace {

// The choice without `land`; a country added again later goes to the end.
SportLigen sportAuswahlOhneLand(const SportLigen &ligen, const QString &land)
{
    // Rebuilding the choice entry by entry keeps the order of the countries that stay. A country
    // that is not in the choice leaves an equal copy.
    SportLigen rest;
    for (const auto &[name, liste] : ligen)
        if (name != land)
            rest.insert(name, liste);
    return rest;
}

} // namespace

// The copies are read from m_einst because the parameter has already been moved from. This relies
// on m_einst being declared before them in the class, and the settings must not be null.
SportAuswahlState::SportAuswahlState(std::shared_ptr<ProfilEinstellungen> einstellungen, SportAuswahlDienste dienste,
                                     QObject *parent)
    : QObject(parent), m_einst(std::move(einstellungen)),
      m_kalender(dienste.kalender ? dienste.kalender : &SportKalender::instance()),
      m_sportarten(m_einst->sportSportarten), m_ligen(m_einst->sportLigen), m_vereine(m_einst->sportVereine),
      m_tore(m_einst->sportTickerTore), m_modus(m_einst->sportTickerModus)
{
    // Marks the first stored sport; a name that sportartAusName() does not know falls back to
    // fussball. holen() may move the mark once the catalogue shows what is offered.
    if (!m_sportarten.isEmpty())
        m_markierteSportart = sportartAusName(m_sportarten.first()).value_or(Sportart::fussball);
}

SportAuswahlState::~SportAuswahlState() = default;

void SportAuswahlState::beginnen()
{
    // The flag is set before the load starts and is not reset here, so a second call does nothing,
    // whether the first load is still running or done.
    if (m_begonnen)
        return;
    m_begonnen = true;
    startDetached(holen());
}

QCoro::Task<> SportAuswahlState::holen()
{
    // The coroutine can outlive this object. The guard and the calendar pointer are therefore
    // locals in its frame, and no member may be touched after the co_await until the guard has
    // been checked.
    const QPointer<SportAuswahlState> self(this);
    SportKalender *kalender = m_kalender;
    QCoro::Task<SportFilterKatalog> laden = kalender->filter();
    SportFilterKatalog katalog = co_await std::move(laden);
    // A screen closed meanwhile takes nothing: no league move is stored for it.
    if (!self)
        co_return;
    // The league move is applied before the catalogue is published, so listeners of geaendert()
    // compare the catalogue with league names already moved. When anwenden() returns nothing,
    // neither the choice nor the settings are touched.
    if (const std::optional<SportUmzug> &umzug = kalender->umzug()) {
        if (std::optional<SportLigen> neu = umzug->anwenden(m_ligen)) {
            m_ligen = *neu;
            m_einst->sportLigen = m_ligen;
            // Not stamped as a user edit, so that a choice made on another device still wins.
            startDetached([](std::shared_ptr<ProfilEinstellungen> einst, SportLigen ligen) -> QCoro::Task<> {
                QCoro::Task<> nachziehen = einst->ligenNachziehen(std::move(ligen));
                co_await std::move(nachziehen);
            }(m_einst, *neu));
        }
    }
    m_katalog = std::move(katalog);
    const QList<Sportart> angeboten = angebot();
    // The marked sport may not be offered. The first offered sport that the user has chosen then
    // takes the mark, else the first offered one; first() needs no check because angebot() falls
    // back to the full list instead of returning an empty one.
    if (!angeboten.contains(m_markierteSportart)) {
        const auto gewaehlt = std::find_if(angeboten.begin(), angeboten.end(), [this](Sportart sport) {
            return m_sportarten.contains(sportartName(sport));
        });
        m_markierteSportart = gewaehlt != angeboten.end() ? *gewaehlt : angeboten.first();
    }
    emit geaendert();
    emit geladen();
}

QList<Sportart> SportAuswahlState::angebot() const
{
    // A catalogue that yields no sports is treated like one not loaded yet, so the sports column
    // does not end up empty.
    if (m_katalog)
        if (std::optional<QList<Sportart>> imKatalog = SportKalender::imKatalog(*m_katalog);
            imKatalog && !imKatalog->isEmpty())
            return *imKatalog;
    return QList<Sportart>(kAlleSportarten.begin(), kAlleSportarten.end());
}

const SportFilterListe *SportAuswahlState::markierteListe() const
{
    // The pointer leads into m_katalog and is valid only as long as that catalogue is not
    // replaced, so use it at once and do not store it.
    return m_katalog ? m_katalog->find(m_markierteSportart) : nullptr;
}

const SportLand *SportAuswahlState::markiertesLandImKatalog() const
{
    const SportFilterListe *liste = markierteListe();
    return liste && m_markiertesLand ? liste->laender.find(*m_markiertesLand) : nullptr;
}

QList<SportAuswahlState::OhneKatalog> SportAuswahlState::ohneKatalog() const
{
    QList<OhneKatalog> out;
    if (!m_katalog)
        return out;
    // The catalogue is collected over all its sports, because the choice is stored per country and
    // not per sport. Leagues are keyed with their country, as in "A|Liga 1", so that a league of
    // the same name in country B does not count as listed for A.
    QSet<QString> laender;
    QSet<QString> paare;
    for (const auto &[sport, liste] : *m_katalog) {
        for (const auto &[land, eintrag] : liste.laender) {
            laender.insert(land);
            for (const auto &[liga, daten] : eintrag.ligen)
                paare.insert(land + u'|' + liga);
        }
    }
    for (const auto &[land, ligen] : m_ligen) {
        // A country chosen whole is reported once without a league. One with single leagues is
        // reported league by league: with a and b chosen and only a listed, just b is returned.
        if (ligen.isEmpty()) {
            if (!laender.contains(land))
                out.append({land, std::nullopt});
            continue;
        }
        for (const QString &liga : ligen)
            if (!paare.contains(land + u'|' + liga))
                out.append({land, liga});
    }
    return out;
}

QList<SportAuswahlState::LandTreffer> SportAuswahlState::gesuchteLaender() const
{
    QList<LandTreffer> out;
    const SportFilterListe *liste = markierteListe();
    if (!liste)
        return out;
    // Case and outer spaces do not matter, and an empty search lets every country pass. A match on
    // the country's own name wins over league matches, so ligaTreffer stays false even if a league
    // matches too.
    const QString q = m_landSuche.trimmed().toLower();
    for (const auto &[land, eintrag] : liste->laender) {
        if (q.isEmpty() || land.toLower().contains(q)) {
            out.append({land, false});
            continue;
        }
        const bool treffer = std::any_of(eintrag.ligen.begin(), eintrag.ligen.end(),
                                         [&q](const auto &liga) { return liga.first.toLower().contains(q); });
        if (treffer)
            out.append({land, true});
    }
    return out;
}

bool SportAuswahlState::ligaGewaehlt(const QString &land, const QString &liga) const
{
    const QStringList *ligen = m_ligen.find(land);
    return ligen && ligen->contains(liga);
}

bool SportAuswahlState::alleLigenAn(const QString &land) const
{
    const QStringList *ligen = m_ligen.find(land);
    return !ligen || ligen->isEmpty();
}

SportMeldung SportAuswahlState::meldung() const
{
    // m_modus may be empty; the mode then comes from the sports and clubs, so switching one of
    // those can change the result without a mode having been picked.
    return SportTicker::meldungAus(m_modus, m_sportarten, m_vereine);
}

QString SportAuswahlState::meldungText(const L &t, SportMeldung meldung)
{
    switch (meldung) {
    case SportMeldung::aus:
        return t.sportMeldungAus();
    case SportMeldung::verein:
        return t.sportMeldungVerein();
    case SportMeldung::auswahl:
        return t.sportMeldungAuswahl();
    case SportMeldung::alle:
        return t.sportMeldungAlle();
    }
    return {};
}

QString SportAuswahlState::landText(const L &t, const QString &land) const
{
    // Chosen leagues take precedence over the number from the catalogue. Their count covers what
    // is stored under the country, whatever sport is marked, while the number for a whole country
    // belongs to the marked sport.
    if (const QStringList *ligen = m_ligen.find(land); ligen && !ligen->isEmpty())
        return t.sportAuswahlLigenGewaehlt(ligen->size());
    const SportFilterListe *liste = markierteListe();
    const SportLand *eintrag = liste ? liste->laender.find(land) : nullptr;
    const int anzahl = eintrag ? eintrag->anzahl : 0;
    return anzahl != 0 ? t.sportAuswahlGanzesLand(anzahl) : t.sportAuswahlGanzesLandLeer();
}

QString SportAuswahlState::ligaText(const L &t, int anzahl)
{
    return anzahl != 0 ? t.sportAuswahlSpiele(anzahl) : t.sportAuswahlNichtsAngesetzt();
}

QString SportAuswahlState::vereineText(const L &t) const
{
    if (m_vereine.isEmpty())
        return t.sportAuswahlOhneVerein();
    return t.sportAuswahlVereine() + QStringLiteral(": ") + m_vereine.join(QStringLiteral(", "));
}

QStringList SportAuswahlState::vereineAus(const QList<KalenderEreignis> &ereignisse, const SportLigen &ligen)
{
    QStringList namen;
    QSet<QString> gesehen;
    for (const KalenderEreignis &e : ereignisse) {
        // An empty choice filters nothing. Otherwise the event's country must be chosen, and its
        // league too unless the country is chosen whole: with A whole and B limited to b1, an
        // event in B's b2 is skipped and any event in A passes.
        if (!ligen.isEmpty()) {
            const QStringList *gewaehlt = ligen.find(e.land);
            if (!gewaehlt || (!gewaehlt->isEmpty() && !gewaehlt->contains(e.liga)))
                continue;
        }
        for (const std::optional<QString> &seite : {e.heim, e.gast})
            if (seite && !seite->isEmpty() && !gesehen.contains(*seite)) {
                gesehen.insert(*seite);
                namen.append(*seite);
            }
    }
    // QString orders by UTF-16 code units: upper case before lower case, accented letters after z.
    std::sort(namen.begin(), namen.end());
    return namen;
}

void SportAuswahlState::markiere(Sportart sport)
{
    // Marking the same sport again keeps the marked country and the search text; a real change
    // drops both, since they refer to the previous sport's list. No signal is sent here, so
    // callers have to emit geaendert() themselves.
    if (sport == m_markierteSportart)
        return;
    m_markierteSportart = sport;
    m_markiertesLand.reset();
    m_landSuche.clear();
}

void SportAuswahlState::sportMarkieren(Sportart sport)
{
    if (sport == m_markierteSportart)
        return;
    markiere(sport);
    emit geaendert();
}

void SportAuswahlState::landMarkieren(const QString &land)
{
    if (m_markiertesLand == land)
        return;
    m_markiertesLand = land;
    emit geaendert();
}

void SportAuswahlState::sportUmschalten(Sportart sport, bool an)
{
    // Sports are stored by name and in the order they were switched on, which decides the mark
    // when the screen is next opened.
    const QString name = sportartName(sport);
    if (an) {
        if (!m_sportarten.contains(name))
            m_sportarten.append(name);
    } else {
        m_sportarten.removeAll(name);
    }
    // Switching a sport on or off marks it as well. markiere() stays silent, so the view gets one
    // signal for both changes.
    markiere(sport);
    geaendertUndSpeichern();
}

void SportAuswahlState::landUmschalten(const QString &land, bool an)
{
    // The empty list stands for the whole country; switching off takes out the entry together with
    // its leagues.
    if (an)
        m_ligen.insert(land, {});
    else
        m_ligen = sportAuswahlOhneLand(m_ligen, land);
    m_markiertesLand = land;
    geaendertUndSpeichern();
}

void SportAuswahlState::alleLigen(const QString &land)
{
    m_ligen.insert(land, {});
    geaendertUndSpeichern();
}

void SportAuswahlState::ligaUmschalten(const QString &land, const QString &liga, bool an)
{
    const QStringList *vorher = m_ligen.find(land);
    // The list is copied before it is edited, and the result goes back through insert(). A country
    // not chosen so far starts with an empty list and enters the choice with its first league.
    QStringList liste = vorher ? *vorher : QStringList();
    if (an) {
        if (!liste.contains(liga))
            liste.append(liga);
    } else {
        liste.removeAll(liga);
    }
    // Also when it became empty: the country then stays chosen whole.
    m_ligen.insert(land, liste);
    geaendertUndSpeichern();
}

void SportAuswahlState::ohneKatalogAb(const QString &land, const std::optional<QString> &liga)
{
    // Unlike in ligaUmschalten(), a country whose last league goes is removed, because an empty
    // list would widen the choice to the whole country. From {A: [a, b]} removing b leaves {A:
    // [a]}; removing a as well drops A.
    QStringList rest;
    if (const QStringList *ligen = m_ligen.find(land); ligen && liga) {
        rest = *ligen;
        rest.removeAll(*liga);
    }
    if (liga && !rest.isEmpty())
        m_ligen.insert(land, rest);
    else
        m_ligen = sportAuswahlOhneLand(m_ligen, land);
    geaendertUndSpeichern();
}

void SportAuswahlState::vereinUmschalten(const QString &verein, bool an)
{
    if (an) {
        if (!m_vereine.contains(verein))
            m_vereine.append(verein);
    } else {
        m_vereine.removeAll(verein);
    }
    geaendertUndSpeichern();
}

void SportAuswahlState::vereineLeeren()
{
    m_vereine.clear();
    geaendertUndSpeichern();
}

void SportAuswahlState::toreSetzen(bool an)
{
    m_tore = an;
    geaendertUndSpeichern();
}

void SportAuswahlState::setLandSuche(const QString &text)
{
    if (text == m_landSuche)
        return;
    m_landSuche = text;
    emit geaendert();
}

QCoro::Task<> SportAuswahlState::meldungWaehlen(SportMeldung gewaehlt)
{
    // The mode already shown stays as it is: a derived mode keeps following the sports and clubs.
    if (gewaehlt == meldung())
        co_return;
    m_modus = sportMeldungName(gewaehlt);
    emit geaendert();
    QCoro::Task<> sichern = speichern();
    co_await std::move(sichern);
}

void SportAuswahlState::geaendertUndSpeichern()
{
    // The signal goes out before speichern() copies the members into the settings. A slot must
    // therefore read the new values from this object, not from ProfilEinstellungen.
    emit geaendert();
    startDetached(speichern());
}

QCoro::Task<> SportAuswahlState::speichern()
{
    // This part runs as a plain function before any waiting, so the settings hold the complete
    // choice by the time the task is returned, even while the save is still under way.
    ProfilEinstellungen &einst = *m_einst;
    einst.sportSportarten = m_sportarten;
    einst.sportLigen = m_ligen;
    einst.sportVereine = m_vereine;
    einst.sportTickerTore = m_tore;
    einst.sportTickerModus = m_modus;
    // The save outlives the screen: it keeps the settings, never the state.
    return [](std::shared_ptr<ProfilEinstellungen> einst) -> QCoro::Task<> {
        QCoro::Task<> sichern = einst->speichern();
        co_await std::move(sichern);
        if (einst->id == ProfileManager::instance().activeId())
            SportTicker::instance().neuEinstellen();
    }(m_einst);
}

QCoro::Task<std::optional<QStringList>> SportAuswahlState::vereineHolen()
{
    const QPointer<SportAuswahlState> self(this);
    // The sport is fixed when the request starts, but the league filter below uses the choice as
    // it stands when the events arrive.
    QCoro::Task<QList<KalenderEreignis>> laden = m_kalender->holen(m_markierteSportart);
    const QList<KalenderEreignis> ereignisse = co_await std::move(laden);
    if (!self)
        co_return std::nullopt;
    co_return vereineAus(ereignisse, m_ligen);
}

} // namespace tolvek
