/*
 * Counts the matches of each sport, loads those of one sport, lays live scores over them and
 * answers what the guide shows of them under its filters. Counting comes before the first load,
 * because the sport to load is taken from a bar that stays empty until a count has finished.
 * Loading, counting and scores are coroutines: the state may be deleted or a newer load begun
 * while they wait, so they test a QPointer, and where matches are concerned a generation number,
 * before they touch members. Listeners learn of changes through `geaendert` and read the new
 * values from the getters; `geladen` marks a finished load.
 */
#include "features/live/sport_guide_state.h"

#include "core/epg/epg_repository.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_kalender.h"
#include "core/utils/clock.h"
#include "core/utils/detached_task.h"
#include "core/utils/scheduler.h"
#include "l10n/app_localizations.h"
#include "l10n/date_texts.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace tolvek {

namespace {

// Trims the ends and ignores case, so " Bundesliga" equals "bundesliga"; spaces inside the text
// still count.
QString vergleichbar(const QString &text)
{
    return text.trimmed().toLower();
}

// An unset filter lets everything through, whereas one set to an empty text matches blank values
// only.
bool passt(const std::optional<QString> &filter, const QString &wert)
{
    return !filter || vergleichbar(*filter) == vergleichbar(wert);
}

// Counts by key, most first; equal counts keep the order in which the keys first appeared.
QList<std::pair<QString, int>> gezaehlt(const QStringList &schluessel)
{
    // A list searched linearly keeps the order of first appearance, which the stable sort then
    // preserves among equals: B, A, C, A, B gives B 2, A 2, C 1.
    QList<std::pair<QString, int>> out;
    for (const QString &s : schluessel) {
        const auto it =
            std::find_if(out.begin(), out.end(), [&s](const std::pair<QString, int> &e) { return e.first == s; });
        if (it == out.end())
            out.append({s, 1});
        else
            ++it->second;
    }
    std::stable_sort(out.begin(), out.end(), [](const std::pair<QString, int> &a, const std::pair<QString, int> &b) {
        return a.second > b.second;
    });
    return out;
}

QString uhrzeit(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("HH:mm"));
}

} // namespace

// Counts one running load, counting or score refresh while it lives.
struct SportGuideState::Lauf
{
    // Held as a local of a coroutine, it lives in the coroutine's frame across suspensions, so the
    // load counts as running until whichever `co_return` ends it.
    explicit Lauf(SportGuideState *state) : m_state(state) { ++state->m_laeufe; }
    ~Lauf()
    {
        // The state may have been deleted while the coroutine was suspended; then there is no
        // counter left to lower.
        if (m_state)
            --m_state->m_laeufe;
    }
    // A copy would lower the counter a second time without having raised it.
    Lauf(const Lauf &) = delete;
    Lauf &operator=(const Lauf &) = delete;

    QPointer<SportGuideState> m_state;
};

SportGuideState::SportGuideState(QList<LiveChannel> channels, SportGuideDienste dienste, QObject *parent)
    : QObject(parent), m_channels(std::move(channels)),
      m_kalender(dienste.kalender ? dienste.kalender : &SportKalender::instance()),
      m_epg(dienste.epg ? dienste.epg : &EpgRepository::instance()),
      m_clock(dienste.clock ? dienste.clock : &Clock::system()),
      m_scheduler(dienste.scheduler ? dienste.scheduler : &Scheduler::system())
{
    // Connected from construction on, but `auswahlNeu` ignores the signal until the first counting
    // has finished.
    connect(&ProfileManager::instance().sportRevision, &ObservableSignal::changed, this, &SportGuideState::auswahlNeu);
}

// A second call would start a second chain of score ticks beside the first, since `standTakt`
// renews itself.
void SportGuideState::beginnen()
{
    startDetached(start());
    standTakt();
}

// The flag lives on the heap and is shared with the searches, so one that is still running can
// read it after this object is gone.
SportGuideState::~SportGuideState()
{
    *m_abgebrochen = true;
}

QCoro::Task<> SportGuideState::start()
{
    QPointer<SportGuideState> self(this);
    co_await zahlen();
    if (!self)
        co_return;
    // Football stands in when the bar is empty, so there is a sport to load in any case.
    m_sportart = sportarten().value(0, Sportart::fussball);
    co_await laden();
}

// Each tick arms the next one. The refresh runs detached, so a slow answer does not delay the
// following tick.
void SportGuideState::standTakt()
{
    m_scheduler->nachMs(kStandTaktMs, this, [this] {
        startDetached(staende());
        standTakt();
    });
}

QCoro::Task<> SportGuideState::zahlen()
{
    const Lauf lauf(this);
    QPointer<SportGuideState> self(this);
    SportKalender *kalender = m_kalender;
    co_await kalender->umziehen();
    if (!self)
        co_return;
    const SportFilterKatalog katalog = co_await kalender->filter();
    if (!self)
        co_return;
    const ProfileManager &profil = ProfileManager::instance();
    // Filled locally and stored after the last suspension, so readers see the old counts until the
    // new ones are complete.
    QMap<Sportart, int> anzahlen;
    for (const auto &[sport, liste] : katalog) {
        int n = 0;
        for (const auto &[land, eintrag] : liste.laender) {
            // A country without leagues is counted by its own total. Where leagues exist, theirs
            // are summed instead: leagues of 6 and 4 matches with only the first one picked give
            // 6, not the country's 10.
            if (eintrag.ligen.isEmpty()) {
                if (profil.sportPasst(land, QString()))
                    n += eintrag.anzahl;
                continue;
            }
            for (const auto &[liga, ligaEintrag] : eintrag.ligen)
                if (profil.sportPasst(land, liga))
                    n += ligaEintrag.anzahl;
        }
        // Matches of other countries' leagues that also belong to a country: counted through that country
        // unless their own country and league already counted them.
        for (const auto &[austragung, eintraege] : liste.austragung) {
            for (const auto &[schluessel, anzahl] : eintraege) {
                // The key reads "country|league" and is split at the first bar, so a league name
                // may contain another. Keys without a bar are skipped.
                const qsizetype strich = schluessel.indexOf(u'|');
                if (strich < 0)
                    continue;
                const QString land = schluessel.left(strich);
                const QString liga = schluessel.mid(strich + 1);
                // The first test leaves out what the loop above has already counted. Three matches
                // under "Spain|Cup" are added here if they pass only through `austragung`; if the
                // profile picks that cup itself, they are in `n` already.
                if (!profil.sportPasst(land, liga) && profil.sportPasst(land, liga, austragung))
                    n += anzahl;
            }
        }
        anzahlen.insert(sport, n);
    }
    m_anzahlen = anzahlen;
    m_katalog = SportKalender::imKatalog(katalog);
    // Set before the signal, so that a listener calling `sportarten` from its slot already gets
    // the bar.
    m_bereit = true;
    emit geaendert();
}

QList<Sportart> SportGuideState::sportarten() const
{
    if (!m_bereit)
        return {};
    return SportKalender::fuerLeiste(ProfileManager::instance().sportSportarten(), m_katalog);
}

void SportGuideState::sportWechsel(Sportart sport)
{
    if (sport == m_sportart)
        return;
    m_sportart = sport;
    // The filters name countries and leagues of the previous sport and would most likely hide the
    // whole new list.
    m_filterLand.reset();
    m_filterLiga.reset();
    startDetached(laden());
}

void SportGuideState::auswahlNeu()
{
    if (!m_bereit)
        return;
    // Combines the new picks with the catalogue of the last counting; the counting started below
    // renews the catalogue afterwards.
    const QList<Sportart> leiste = sportarten();
    m_filterLand.reset();
    m_filterLiga.reset();
    // The shown sport stays if it is still in the bar, otherwise the bar's first takes its place.
    if (!leiste.contains(m_sportart))
        m_sportart = leiste.value(0, Sportart::fussball);
    startDetached(laden());
    startDetached(zahlen());
}

QCoro::Task<> SportGuideState::laden()
{
    const Lauf lauf(this);
    QPointer<SportGuideState> self(this);
    // If load 1 is waiting when another sport is chosen, load 2 raises the number to 2; load 1
    // then resumes, finds 2 instead of its own 1 and leaves without storing anything.
    const int generation = ++m_generation;
    // Unset means loading, which differs from an empty list, the result of a load that found
    // nothing.
    m_partien.reset();
    m_fehler.reset();
    m_geprueft = 0;
    m_zuPruefen = 0;
    emit geaendert();
    // The search gets its own share of the flag and need not touch the state to read it. Only the
    // destructor raises it: an overtaken load runs on and its result is dropped.
    const std::shared_ptr<bool> abgebrochen = m_abgebrochen;
    // Named, not temporaries of the awaited call: such temporaries do not survive the suspension intact with
    // every compiler.
    SportPartien::Abbrechen abbrechen = [abgebrochen] { return *abgebrochen; };
    SportPartien::Fortschritt fortschritt = [self, generation](int geprueft, int zuPruefen) {
        if (!self || self->m_generation != generation)
            return;
        self->m_geprueft = geprueft;
        self->m_zuPruefen = zuPruefen;
        emit self->geaendert();
    };
    QCoro::Task<QList<SportPartie>> suche =
        SportPartien::laden(m_sportart, m_channels, std::move(abbrechen), std::move(fortschritt),
                            SportPartien::Quellen{m_kalender, m_epg, m_clock});
    QList<SportPartie> partien = co_await std::move(suche);
    if (!self || m_generation != generation)
        co_return;
    m_partien = std::move(partien);
    // Stored before the signal together with the matches, so a listener can tell a failed load
    // from an empty one.
    m_fehler = m_kalender->kalenderFehler(m_sportart);
    emit geaendert();
    emit geladen();
    // The list is announced first and the scores follow, so a slow score request does not hold
    // back the matches. `lauf` still lives here, hence `ruht` stays false until they are in.
    co_await staende();
}

QString SportGuideState::kalenderServer() const
{
    return m_kalender->server();
}

QCoro::Task<> SportGuideState::staende()
{
    // Without a list there is nothing to put scores on, so no request is made.
    if (!m_partien)
        co_return;
    const Lauf lauf(this);
    QPointer<SportGuideState> self(this);
    // Read, not raised: a refresh must not overtake a load, but a load overtakes a refresh.
    const int generation = m_generation;
    const QList<LiveStand> staende = co_await m_kalender->live();
    // A list reset or replaced by a newer load meanwhile keeps what it has.
    if (!self || m_generation != generation || !m_partien)
        co_return;
    m_partien = SportPartien::mitStaenden(*m_partien, staende, *m_clock);
    emit geaendert();
}

// Empty while a load runs as well as when nothing passes; `partien` tells the two apart.
QList<SportPartie> SportGuideState::sichtbar() const
{
    QList<SportPartie> out;
    if (!m_partien)
        return out;
    for (const SportPartie &p : *m_partien)
        if (passt(m_filterLand, p.land) && passt(m_filterLiga, p.liga))
            out.append(p);
    return out;
}

bool SportGuideState::laeuft(const SportPartie &partie) const
{
    return partie.laeuftUm(m_clock->now());
}

QString SportGuideState::filterText() const
{
    QStringList teile;
    if (m_filterLand)
        teile.append(*m_filterLand);
    if (m_filterLiga)
        teile.append(*m_filterLiga);
    if (teile.isEmpty())
        return {};
    // Added after the check for no filters, so the number does not appear alone. Country, league
    // and twelve matches give "Deutschland · Bundesliga · 12".
    teile.append(QString::number(sichtbar().size()));
    return teile.join(QStringLiteral(" · "));
}

QString SportGuideState::leerText(const L &t) const
{
    const QString sport = name(t, m_sportart);
    if (m_filterLand || m_filterLiga)
        return t.sportNichts(sport);
    // With no filter set, the calendar itself is counted within the time window: above zero,
    // matches exist but none made it into the list; at zero, none are scheduled.
    const int n = SportPartien::anzahlImFenster(m_kalender->geladen(m_sportart), *m_clock);
    return n > 0 ? t.sportNichtsInAuswahl(n, sport) : t.sportNichtsAngesetzt(sport);
}

QString SportGuideState::name(const L &t, Sportart sport)
{
    // Without a default label, compilers that check enum switches can point out a sport added
    // without a name.
    switch (sport) {
    case Sportart::fussball:
        return t.sportFussball();
    case Sportart::handball:
        return t.sportHandball();
    case Sportart::darts:
        return t.sportDarts();
    case Sportart::basketball:
        return t.sportBasketball();
    case Sportart::formel1:
        return t.sportFormel1();
    case Sportart::eishockey:
        return t.sportEishockey();
    }
    return {};
}

QString SportGuideState::wann(const L &t, const QDateTime &start, bool ganztags, const QDateTime &now)
{
    const QDateTime lokal = start.toLocalTime();
    const QString zeit = ganztags ? QString() : uhrzeit(lokal);
    // Calendar days, so that a day of 23 or 25 hours at a clock change still counts as one.
    const qint64 tage = now.toLocalTime().date().daysTo(lokal.date());
    // A start at 00:15 seen at 23:30 is one day ahead and reads as tomorrow, though only 45
    // minutes away. A match begun yesterday gives -1 and takes the dated form below.
    if (tage == 0)
        return t.sportHeute(zeit).trimmed();
    if (tage == 1)
        return t.sportMorgen(zeit).trimmed();
    const QDate tag = lokal.date();
    const QString sprache = t.localeName();
    // The `arg` overload with several texts replaces all places in one pass, so a percent sign in
    // a text is not read as a place. Trimming drops the space left by an empty time.
    return QStringLiteral("%1 %2 %3")
        .arg(DateTexts::shortWeekday(sprache, tag), DateTexts::dayAndMonth(sprache, tag), zeit)
        .trimmed();
}

QString SportGuideState::vonBis(const SportPartie &partie)
{
    if (partie.ganztags)
        return {};
    return uhrzeit(partie.start) + QStringLiteral("–") + uhrzeit(partie.ende);
}

// Counts all loaded matches regardless of the filters, so the other countries remain on offer once
// one is chosen.
QList<std::pair<QString, int>> SportGuideState::laenderZaehlung() const
{
    QStringList laender;
    if (m_partien)
        for (const SportPartie &p : *m_partien)
            if (!p.land.isEmpty())
                laender.append(p.land);
    return gezaehlt(laender);
}

// The league filter is ignored here, so the other leagues of the country can still be picked.
QList<std::pair<QString, int>> SportGuideState::ligenZaehlung() const
{
    QStringList ligen;
    if (m_partien)
        for (const SportPartie &p : *m_partien)
            if (!p.liga.isEmpty() && (!m_filterLand || p.land == *m_filterLand))
                ligen.append(p.liga);
    return gezaehlt(ligen);
}

QString SportGuideState::wahlSchluessel(const SportPartie &partie)
{
    // Built from content, so the choice is found again after a reload has replaced the match
    // objects. A match whose title or start changes gets a new key and loses its choice.
    return partie.titel + u'|' + QString::number(partie.start.toMSecsSinceEpoch());
}

QHash<QString, qint64> &SportGuideState::eventWahl()
{
    // One table for the whole process, without a lock, so all guides must use it from the same
    // thread.
    static QHash<QString, qint64> wahl;
    return wahl;
}

void SportGuideState::eventMerken(const SportPartie &partie, qint64 streamId)
{
    eventWahl().insert(wahlSchluessel(partie), streamId);
    emit geaendert();
}

// Both words may stand anywhere and in either order. The information channel passes too, so
// callers wanting the numbered ones must exclude it.
bool SportGuideState::istDaznEvent(const QString &name)
{
    const QString klein = name.toLower();
    return klein.contains(QLatin1String("dazn")) && klein.contains(QLatin1String("event"));
}

bool SportGuideState::istInfoKanal(const QString &name)
{
    return istDaznEvent(name) && name.toLower().contains(QLatin1String("info"));
}

qint64 SportGuideState::kanalNummer(const QString &name)
{
    static const QRegularExpression ziffern(QStringLiteral("[0-9]+"));
    // Each match overwrites the one before, leaving the last: "DAZN 1 Event 12" gives 12. A name
    // without digits leaves it empty, and the conversion then fails.
    QString letzte;
    for (auto it = ziffern.globalMatch(name); it.hasNext();)
        letzte = it.next().captured();
    bool ok = false;
    const qint64 nummer = letzte.toLongLong(&ok);
    // A run too long for a number sorts with the unnumbered ones.
    return ok ? nummer : kOhneNummer;
}

QList<LiveChannel> SportGuideState::senderVon(const SportPartie &partie) const
{
    QList<LiveChannel> sender;
    for (const SenderTreffer &treffer : partie.treffer)
        sender.append(treffer.sender);
    const auto gewaehlt = eventWahl().constFind(wahlSchluessel(partie));
    if (gewaehlt == eventWahl().cend())
        return sender;
    const qint64 id = *gewaehlt;
    const auto hatId = [id](const LiveChannel &c) { return c.streamId() == id; };
    // A remembered channel that is already a hit keeps its place, so it is not listed twice.
    if (std::any_of(sender.cbegin(), sender.cend(), hatId))
        return sender;
    const auto kanal = std::find_if(m_channels.cbegin(), m_channels.cend(), hatId);
    // The remembered id may be absent from this guide's channels, as the table outlives the guide;
    // then the hits stand alone.
    if (kanal != m_channels.cend())
        sender.prepend(*kanal);
    return sender;
}

bool SportGuideState::infoZeit(const SportPartie &partie) const
{
    const QDateTime now = m_clock->now();
    // The start of the span is included, its end is not: a match from 20:45 to 22:45 qualifies
    // from 20:15 until just before 22:45.
    return partie.start.addSecs(-kInfoVorlaufS) <= now && now < partie.ende;
}

std::optional<LiveChannel> SportGuideState::infoKanal(const SportPartie &partie) const
{
    if (!infoZeit(partie))
        return std::nullopt;
    for (const LiveChannel &c : m_channels)
        if (istInfoKanal(c.name()))
            return c;
    return std::nullopt;
}

QList<LiveChannel> SportGuideState::eventKanaele() const
{
    QList<LiveChannel> nummeriert;
    for (const LiveChannel &c : m_channels)
        if (istDaznEvent(c.name()) && !istInfoKanal(c.name()))
            nummeriert.append(c);
    QList<LiveChannel> out = SportPartien::jeSender(nummeriert);
    // Equal numbers keep the provider's order.
    std::stable_sort(out.begin(), out.end(), [](const LiveChannel &a, const LiveChannel &b) {
        // Compared as numbers, because as text "10" would come before "2".
        return kanalNummer(a.name()) < kanalNummer(b.name());
    });
    return out;
}

void SportGuideState::landWaehlen(std::optional<QString> land)
{
    m_filterLand = std::move(land);
    // A league of the previous country would usually match nothing in the new one. Both fields
    // change before the one signal, and no reload is needed, as the filters apply to the loaded
    // list.
    m_filterLiga.reset();
    emit geaendert();
}

void SportGuideState::ligaWaehlen(std::optional<QString> liga)
{
    m_filterLiga = std::move(liga);
    emit geaendert();
}

} // namespace tolvek
