/*
 * Finds the matches of one sport in the coming eight days and the channels that show them, by
 * weighing calendar events against programme guides. laden drives this: it fetches the calendar
 * and the DAZN programme, filters and sorts the events, turns their channel hints into a short
 * list of channels, fetches those guides in batches and then tests event against guide. beleg does
 * the test, on a Kennung (words and time window of the event) and on Eintrag objects that cache
 * their words. Words are compared as plain strings, so both sides must have passed
 * SportGuide::vergleichsform. Live scores are joined later, by mitStaenden.
 */
#include "core/sport/sport_partien.h"

#include "core/diagnostics/crash_log.h"
#include "core/epg/epg_repository.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_guide.h"
#include "core/sport/sport_kalender.h"
#include "core/utils/quality_variants.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace tolvek {

namespace {

constexpr qint64 kMinuteMs = 60'000;
// Eight days in seconds (8 * 86,400), because imFenster passes it to addSecs; the other spans here
// are milliseconds.
constexpr qint64 kFensterS = 691'200;
// Guides are fetched for events that start within 36 hours. Later events stay in the result but
// add no channels to the fetch list.
constexpr qint64 kPruefFensterMs = 36 * 60 * kMinuteMs;
constexpr qint64 kVorlaufMs = 10 * kMinuteMs;
constexpr qint64 kNachlaufMs = 20 * kMinuteMs;
// Wider than the window of 10 minutes before to 20 minutes after the start: a guide entry that
// begins up to 45 minutes off may still prove the match, but counts for nothing weaker.
constexpr qint64 kNaheMs = 45 * kMinuteMs;
// With batches of four, 40 channels mean at most ten rounds of guide requests.
constexpr int kHoechstensSender = 40;
constexpr int kStapel = 4;
// Hints up to this length must match a whole word of the channel name, since a few letters turn up
// inside longer words: "ard" is also part of "standard".
constexpr qsizetype kKurzerHinweis = 3;

// Words of competition names that name no particular competition.
constexpr std::array<const char16_t *, 16> kLigaWoerter{
    u"league", u"liga", u"cup", u"uefa", u"fifa", u"championship", u"division", u"the",
    u"of",     u"and",  u"de",  u"la",   u"le",   u"men",          u"women",    u"qualifying",
};

const QSet<QString> &ligaWoerter()
{
    static const QSet<QString> woerter = [] {
        QSet<QString> out;
        for (const char16_t *wort : kLigaWoerter)
            out.insert(QString::fromUtf16(wort));
        return out;
    }();
    return woerter;
}

// In the form in which words are compared (`SportGuide::vergleichsform`).
const QSet<QString> &sportWoerter(Sportart sport)
{
    // The row index is the numeric value of Sportart, so the rows must stay in the order of that
    // enum, and a new sport needs its row at the matching place.
    static const std::array<QSet<QString>, kAlleSportarten.size()> tabelle = [] {
        const std::array<QStringList, kAlleSportarten.size()> woerter{{
            {QStringLiteral("fussball"), QStringLiteral("football"), QStringLiteral("soccer")},
            {QStringLiteral("handball")},
            {QStringLiteral("darts"), QStringLiteral("dart")},
            {QStringLiteral("basketball"), QStringLiteral("nba"), QStringLiteral("euroleague")},
            {QStringLiteral("formel"), QStringLiteral("formula"), QStringLiteral("f1")},
            {QStringLiteral("eishockey"), QStringLiteral("hockey"), QStringLiteral("nhl"), QStringLiteral("khl")},
        }};
        std::array<QSet<QString>, kAlleSportarten.size()> out;
        for (std::size_t i = 0; i < woerter.size(); ++i)
            for (const QString &wort : woerter[i])
                out[i].insert(SportGuide::vergleichsform(wort));
        return out;
    }();
    return tabelle[std::size_t(sport)];
}

QStringList verglichen(QStringList woerter)
{
    for (QString &wort : woerter)
        wort = SportGuide::vergleichsform(wort);
    return woerter;
}

// The result can be smaller than the input, because two spellings may meet: "koeln" and "koln"
// become the one entry "koln".
QSet<QString> verglichen(const QSet<QString> &woerter)
{
    QSet<QString> out;
    out.reserve(woerter.size());
    for (const QString &wort : woerter)
        out.insert(SportGuide::vergleichsform(wort));
    return out;
}

bool gemeinsam(const QStringList &a, const QStringList &b)
{
    return std::any_of(a.begin(), a.end(), [&](const QString &w) { return b.contains(w); });
}

// The words of each side that the other side lacks. Teams that share a word ("Manchester United", "Manchester
// City"; "Real Madrid", "Atlético Madrid") are told apart only by the words they do not share; a side that has
// none of its own beyond the club words gets those back ("united", "city").
std::pair<QStringList, QStringList> eigeneWoerter(const KalenderEreignis &e)
{
    // For "Manchester United" against "Manchester City" both lists are just "manchester", as
    // "united" and "city" are club words. Taking away the other side's words leaves nothing, so
    // the full lists are used and give "united" and "city". Two sides with the same words end up
    // empty, and Kennung then treats the event as one without teams.
    QStringList heim = verglichen(SportGuide::kennwoerter(e.heim));
    QStringList gast = verglichen(SportGuide::kennwoerter(e.gast));
    if (!gemeinsam(heim, gast))
        return {heim, gast};
    const QStringList heimAlle = verglichen(SportGuide::alleKennwoerter(e.heim));
    const QStringList gastAlle = verglichen(SportGuide::alleKennwoerter(e.gast));
    const auto ohne = [](QStringList woerter, const QStringList &andere) {
        woerter.removeIf([&](const QString &w) { return andere.contains(w); });
        return woerter;
    };
    // The other side's full list is subtracted, club words included, so that a word which is
    // distinctive on one side but also stands in the other name is not kept.
    QStringList heimEigen = ohne(heim, gastAlle);
    QStringList gastEigen = ohne(gast, heimAlle);
    if (heimEigen.isEmpty())
        heimEigen = ohne(heimAlle, gastAlle);
    if (gastEigen.isEmpty())
        gastEigen = ohne(gastAlle, heimAlle);
    return {heimEigen, gastEigen};
}

// A title that names two sides ("Team A - Team B", "Team A vs. Team B"); with Unicode properties so that `\s`
// takes every kind of space and the letter class ignores case beyond ASCII too.
const QRegularExpression &paarung()
{
    // The pattern is tied to the end of the title but not to its start, so a prefix such as "Live:
    // " does not hide a pairing. The separator needs a space on both sides, which keeps hyphenated
    // names whole.
    static const QRegularExpression muster(
        QStringLiteral(u"([a-zäöüß.' ]{3,})\\s(?:-|–|—|vs\\.?|v\\.?)\\s([a-zäöüß.' ]{3,})$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return muster;
}

bool enthaeltEines(const QStringList &woerter, const QSet<QString> &in)
{
    return std::any_of(woerter.begin(), woerter.end(), [&](const QString &w) { return in.contains(w); });
}

bool istGanzzahl(const QString &wort)
{
    bool ok = false;
    wort.toLongLong(&ok);
    return ok;
}

// What an event is recognised by, derived once per event.
struct Kennung
{
    QStringList heim;
    QStringList gast;
    QStringList titel;
    QList<QString> liga;
    // Points into the static table of sportWoerter, so it stays valid however long the Kennung
    // lives.
    const QSet<QString> *sport = nullptr;
    bool teams = false;
    bool ganztags = false;
    qint64 startMs = 0;
    qint64 fensterVon = 0;
    qint64 fensterBis = 0;

    explicit Kennung(const KalenderEreignis &e)
        : titel(verglichen(SportGuide::kennwoerter(e.titel))), sport(&sportWoerter(e.sportart)), ganztags(e.ganztags),
          startMs(e.start.toMSecsSinceEpoch())
    {
        std::tie(heim, gast) = eigeneWoerter(e);
        // One side without words is enough to drop the team test; beleg then goes by the words of
        // the title.
        teams = !heim.isEmpty() && !gast.isEmpty();
        // The filters run on the plain word, before vergleichsform, because ligaWoerter holds
        // plain words. "UEFA Champions League" leaves just "champions". Numbers such as a year are
        // dropped since guides need not repeat them. The set has no fixed order, which does no
        // harm as beleg asks whether all words occur.
        for (const QString &wort : SportGuide::woerter(e.liga.isEmpty() ? e.wettbewerb : e.liga))
            if (wort.size() >= 3 && !ligaWoerter().contains(wort) && !istGanzzahl(wort))
                liga.append(SportGuide::vergleichsform(wort));
        // A match at 20:00 gets the window 19:50 to 20:20, so the programme on air around the
        // start counts, not what follows late in the match. An all-day event has no meaningful
        // start time and uses its whole span.
        fensterVon = ganztags ? startMs : startMs - kVorlaufMs;
        fensterBis = ganztags ? e.ende.toMSecsSinceEpoch() : startMs + kNachlaufMs;
    }
};

// One programme entry with its times as numbers, and its words and pairing test made when first needed, so
// that a channel's programme is read once however many events look at it.
struct Eintrag
{
    // Borrowed, not owned: the list the entry was made from must outlive this object and must not
    // be changed meanwhile.
    const EpgEintragLite *lite;
    qint64 startMs;
    qint64 endeMs;
    std::optional<QSet<QString>> woerter{};
    std::optional<bool> paar{};

    explicit Eintrag(const EpgEintragLite &e)
        : lite(&e), startMs(e.start.toMSecsSinceEpoch()), endeMs(e.ende.toMSecsSinceEpoch())
    {}

    const QSet<QString> &worte()
    {
        // Title and description are searched as one text, so a match named only in the description
        // is found too. The pairing test below looks at the title alone.
        if (!woerter)
            woerter = verglichen(SportGuide::woerter(lite->titel + u' ' + lite->beschreibung));
        return *woerter;
    }

    bool istPaarung()
    {
        if (!paar)
            paar = paarung().match(lite->titel.trimmed()).hasMatch();
        return *paar;
    }
};

std::vector<Eintrag> eintraege(const QList<EpgEintragLite> &liste)
{
    // The range constructor builds every element directly from a list entry, which is why the
    // explicit constructor of Eintrag works here. The result points into `liste`.
    return {liste.begin(), liste.end()};
}

// Gives the best evidence that a programme shows the event. A match found in one entry ends the
// search at once; otherwise the levels of the overlapping entries are compared. `programm` is not
// const because the entries fill their word caches on the way.
SenderBeleg beleg(const Kennung &k, std::vector<Eintrag> &programm)
{
    std::optional<SenderBeleg> staerkster;
    for (Eintrag &e : programm) {
        // For a 20:00 match, an entry from 20:40 to 22:30 does not overlap the window (it starts
        // after 20:20) but is near, 40 minutes off. It can prove the match, yet is skipped below
        // before the weaker levels.
        const bool ueberlappt = e.startMs < k.fensterBis && e.endeMs > k.fensterVon;
        const bool nahe = !k.ganztags && std::abs(e.startMs - k.startMs) <= kNaheMs;
        if (!ueberlappt && !nahe)
            continue;
        const QSet<QString> &worte = e.worte();
        // One word of each side must occur; a single side would also fit that team's other
        // matches. Without teams, two title words are needed, so a title with just one identifying
        // word never reaches `partie`.
        if (k.teams) {
            if (enthaeltEines(k.heim, worte) && enthaeltEines(k.gast, worte))
                return SenderBeleg::partie;
        } else if (std::count_if(k.titel.begin(), k.titel.end(), [&](const QString &w) { return worte.contains(w); }) >=
                   2) {
            return SenderBeleg::partie;
        }
        if (!ueberlappt)
            continue;
        const auto stufe = [&] {
            // With both sides known, a title that pairs two other sides is another match.
            if (k.teams && e.istPaarung())
                return SenderBeleg::anderes;
            const auto gefunden = [&](const QString &w) { return worte.contains(w); };
            // The check for an empty list is needed because all_of is true for no words, which
            // would make every entry proof of a competition nobody named.
            if (!k.liga.isEmpty() && std::all_of(k.liga.begin(), k.liga.end(), gefunden))
                return SenderBeleg::wettbewerb;
            if (std::any_of(k.sport->begin(), k.sport->end(), gefunden))
                return SenderBeleg::sportart;
            return SenderBeleg::anderes;
        };
        // std::min keeps the lower enumerator, so the declared order of SenderBeleg decides which
        // evidence wins. Reordering that enum changes the results here.
        staerkster = std::min(staerkster.value_or(SenderBeleg::frei), stufe());
    }
    // `frei` means that no entry overlapped the window, which includes an empty programme and one
    // with merely near entries.
    return staerkster.value_or(SenderBeleg::frei);
}

// Whether `woerter` (single-spaced words) holds `folge` as whole words: as if both were framed by a space and
// the one contained the other, without making the framed copies.
bool ganzeWoerter(const QString &woerter, const QString &folge, const QStringMatcher &suche)
{
    // An empty sequence framed by spaces is two spaces, and single-spaced words contain those only
    // when they are empty themselves.
    if (folge.isEmpty())
        return woerter.isEmpty();
    // `suche` must be built from `folge`. A hit inside a word does not end the search: for "ard"
    // in "standard ard" the hit at 5 fails because a letter precedes it, and the next one at 9
    // succeeds.
    for (qsizetype i = suche.indexIn(woerter); i >= 0; i = suche.indexIn(woerter, i + 1)) {
        const qsizetype ende = i + folge.size();
        if ((i == 0 || woerter[i - 1] == u' ') && (ende == woerter.size() || woerter[ende] == u' '))
            return true;
    }
    return false;
}

// The channel names in the two forms the hints are compared with, each made once; and the channels of each
// hint, since the calendar repeats the same few hints over many events.
class Kanalnamen
{
public:
    explicit Kanalnamen(const QList<LiveChannel> &channels)
    {
        m_klein.reserve(channels.size());
        for (const LiveChannel &c : channels)
            m_klein.append(c.name().toLower());
    }

    /// The channels that fit one hint, in list order.
    QList<int> passend(const QString &hint)
    {
        // Keyed by the hint as given. The answer is a list of indexes into the channel list of the
        // constructor, so it is of use only with that same list, in the same order.
        if (const auto it = m_passend.constFind(hint); it != m_passend.cend())
            return *it;
        QList<int> treffer;
        if (hint.size() <= kKurzerHinweis) {
            const QString wort = SportGuide::glatt(hint);
            const QStringMatcher suche(wort);
            const QStringList &namen = geglaettet();
            for (qsizetype i = 0; i < namen.size(); ++i)
                if (ganzeWoerter(namen[i], wort, suche))
                    treffer.append(int(i));
        } else {
            // A longer hint is searched as it stands in lower-case names, so it has to be
            // lower-case itself; a capital letter in it matches nothing.
            const QStringMatcher teil(hint);
            for (qsizetype i = 0; i < m_klein.size(); ++i)
                if (teil.indexIn(m_klein[i]) >= 0)
                    treffer.append(int(i));
        }
        m_passend.insert(hint, treffer);
        return treffer;
    }

private:
    // Only short hints need the normalised names.
    const QStringList &geglaettet()
    {
        // An empty m_glatt stands for "not made yet"; the second condition keeps a list without
        // channels from being treated as such.
        if (m_glatt.isEmpty() && !m_klein.isEmpty()) {
            m_glatt.reserve(m_klein.size());
            for (const QString &name : m_klein)
                m_glatt.append(SportGuide::glatt(name));
        }
        return m_glatt;
    }

    QStringList m_klein;
    QStringList m_glatt;
    QHash<QString, QList<int>> m_passend;
};

QList<EpgEintragLite> lite(const QList<EpgEntry> &entries)
{
    QList<EpgEintragLite> out;
    out.reserve(entries.size());
    for (const EpgEntry &e : entries)
        out.append({e.title, e.start(), e.end(), e.description.value_or(QString())});
    return out;
}

QList<EpgEintragLite> daznEintraege(const QList<DaznSendung> &sendungen)
{
    QList<EpgEintragLite> out;
    out.reserve(sendungen.size());
    // Competition and sport go into the description, where worte finds them for the weaker levels,
    // while the title stays alone for the pairing test.
    for (const DaznSendung &s : sendungen)
        out.append({s.titel, s.start, s.ende, s.wettbewerb + u' ' + s.sport});
    return out;
}

bool vereinSpielt(const QStringList &vereine, const KalenderEreignis &e)
{
    // Names are compared exactly, without SportGuide, so a followed club must be spelled as the
    // calendar spells it.
    return (e.heim && vereine.contains(*e.heim)) || (e.gast && vereine.contains(*e.gast));
}

// Copies what the calendar knows. The DAZN mark, the channels and the club flag are added by
// laden, the score by mitStaenden.
SportPartie partieAus(const KalenderEreignis &e)
{
    SportPartie p;
    p.sportart = e.sportart;
    p.titel = e.titel;
    p.heim = e.heim;
    p.gast = e.gast;
    p.start = e.start;
    p.ende = e.ende;
    p.liga = e.liga;
    p.land = e.land;
    p.stufe = e.stufe;
    p.ganztags = e.ganztags;
    return p;
}

// Joins a score to a match that is running at `now` and of the same sport. Home is compared with
// home and away with away, and one identifying word per side, found anywhere in the score's team
// name, is enough.
bool passenderStand(const SportPartie &p, const LiveStand &s, const QDateTime &now)
{
    if (!p.laeuftUm(now) || s.sportart != p.sportart)
        return false;
    const QStringList heim = verglichen(SportGuide::kennwoerter(p.heim));
    const QStringList gast = verglichen(SportGuide::kennwoerter(p.gast));
    if (heim.isEmpty() || gast.isEmpty())
        return false;
    const QString standHeim = SportGuide::vergleichsform(SportGuide::glatt(s.heim));
    const QString standGast = SportGuide::vergleichsform(SportGuide::glatt(s.gast));
    const auto in = [](const QStringList &woerter, const QString &text) {
        return std::any_of(woerter.begin(), woerter.end(), [&](const QString &w) { return text.contains(w); });
    };
    return in(heim, standHeim) && in(gast, standGast);
}

} // namespace

// The parameters are taken by value because they are read after the coroutine has been suspended,
// when the caller's own objects may be gone.
QCoro::Task<QList<SportPartie>> SportPartien::laden(Sportart sport, QList<LiveChannel> channels, Abbrechen abbrechen,
                                                    Fortschritt fortschritt, Quellen quellen)
{
    SportKalender &kalender = quellen.kalender ? *quellen.kalender : SportKalender::instance();
    EpgRepository &epg = quellen.epg ? *quellen.epg : EpgRepository::instance();
    const Clock &clock = quellen.clock ? *quellen.clock : Clock::system();
    const qint64 beginnMs = clock.monotonicMs();

    // Must come before sportPasst below: the profile's league choice has to use the current keys,
    // or a renamed league would drop out of the filter.
    co_await kalender.umziehen();
    const QList<KalenderEreignis> alle = co_await kalender.holen(sport);
    const QList<DaznSendung> sendungen = co_await kalender.dazn();
    const QList<EpgEintragLite> daznListe = daznEintraege(sendungen);

    // Taken after the downloads and used for the time window, the guide limit and the running flag
    // alike, so that they agree on one moment.
    const QDateTime now = clock.now();
    const ProfileManager &profil = ProfileManager::instance();
    QList<KalenderEreignis> ereignisse;
    for (const KalenderEreignis &e : alle)
        if (imFenster(e, now) && profil.sportPasst(e.land, e.liga, e.austragung))
            ereignisse.append(e);
    // The loop below depends on this order: it stops at the first event that is too far off, and
    // the limited channel places go to the earliest matches. Events with equal starts keep their
    // file order.
    std::stable_sort(ereignisse.begin(), ereignisse.end(),
                     [](const KalenderEreignis &a, const KalenderEreignis &b) { return a.start < b.start; });

    // Candidates are taken hint by hint in order, each channel at its first hint.
    Kanalnamen namen(channels);
    QList<int> zuPruefen;
    std::vector<bool> vorgemerkt(std::size_t(channels.size()), false);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    for (const KalenderEreignis &e : ereignisse) {
        // At noon on Monday an event on Tuesday at 23:59 still adds channels, while one at
        // midnight, 36 hours ahead, ends the loop. Events already running give a negative
        // difference and count.
        if (e.start.toMSecsSinceEpoch() - nowMs >= kPruefFensterMs || zuPruefen.size() == kHoechstensSender)
            break;
        for (const QString &hint : e.sender)
            for (const int kanal : namen.passend(hint))
                if (!vorgemerkt[std::size_t(kanal)] && zuPruefen.size() < kHoechstensSender) {
                    vorgemerkt[std::size_t(kanal)] = true;
                    zuPruefen.append(kanal);
                }
    }

    QHash<qint64, QList<EpgEintragLite>> programme;
    const int anzahl = int(zuPruefen.size());
    for (int von = 0; von < anzahl; von += kStapel) {
        // Asked between batches only. Stopping does not discard anything: the guides fetched so
        // far are still evaluated and the matches returned.
        if (abbrechen && abbrechen())
            break;
        // Ten channels run as 0–4, 4–8 and 8–10, so progress is reported as 4, 8 and 10 of 10.
        const int bis = std::min(anzahl, von + kStapel);
        // Started together, then awaited together: the batch ends when its slowest guide is there.
        std::vector<std::pair<qint64, QCoro::Task<QList<EpgEntry>>>> laeufe;
        for (int i = von; i < bis; ++i) {
            const qint64 streamId = channels[zuPruefen[i]].streamId();
            laeufe.emplace_back(streamId, epg.get(streamId));
        }
        for (auto &[streamId, lauf] : laeufe) {
            const QList<EpgEntry> entries = co_await std::move(lauf);
            programme.insert(streamId, lite(entries));
        }
        if (fortschritt)
            fortschritt(bis, anzahl);
    }

    // Shared by all events, so the words of a guide entry are made once. The entries point into
    // `programme`, which must stay unchanged from here on.
    QHash<qint64, std::vector<Eintrag>> gelesen;
    for (auto it = programme.cbegin(); it != programme.cend(); ++it)
        gelesen.insert(it.key(), eintraege(it.value()));
    // Of each hint's channels only those with a fetched guide can show a match.
    QHash<QString, QList<int>> geholtJeHinweis;
    const auto geholt = [&](const QString &hint) {
        if (const auto it = geholtJeHinweis.constFind(hint); it != geholtJeHinweis.cend())
            return *it;
        QList<int> mitProgramm;
        if (!gelesen.isEmpty())
            for (const int kanal : namen.passend(hint))
                if (gelesen.contains(channels[kanal].streamId()))
                    mitProgramm.append(kanal);
        geholtJeHinweis.insert(hint, mitProgramm);
        return mitProgramm;
    };
    std::vector<Eintrag> dazn = eintraege(daznListe);
    const QStringList vereine = profil.sportVereine();

    QList<std::pair<bool, SportPartie>> partien;
    partien.reserve(ereignisse.size());
    for (const KalenderEreignis &e : ereignisse) {
        const Kennung kennung(e);
        SportPartie p = partieAus(e);
        p.dazn = !dazn.empty() && beleg(kennung, dazn) == SenderBeleg::partie;
        QList<int> geprueft;
        QList<LiveChannel> sender;
        for (const QString &hint : e.sender)
            for (const int kanal : geholt(hint)) {
                // Two hints of one event can lead to the same channel, which would otherwise be
                // tested and listed twice.
                if (geprueft.contains(kanal))
                    continue;
                geprueft.append(kanal);
                // The lookup by operator[] would insert an empty programme for an unknown id;
                // geholt returns channels with a fetched guide only, so that does not happen.
                if (beleg(kennung, gelesen[channels[kanal].streamId()]) == SenderBeleg::partie)
                    sender.append(channels[kanal]);
            }
        // Variants of a channel are merged after the test, not before, so that a match survives
        // when the guide of one variant names it and that of another does not.
        for (const LiveChannel &c : jeSender(sender))
            p.treffer.append(SenderTreffer{c});
        p.vereinsflag = !vereine.isEmpty() && vereinSpielt(vereine, e);
        const bool laeuft = p.laeuftUm(now);
        partien.append({laeuft, std::move(p)});
    }
    // Running matches come first, then those of followed clubs, then by start, then by lower
    // `stufe`. A running match without a followed club thus stands before a followed club's match
    // that has yet to begin.
    std::stable_sort(partien.begin(), partien.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first;
        if (a.second.vereinsflag != b.second.vereinsflag)
            return a.second.vereinsflag;
        if (a.second.start != b.second.start)
            return a.second.start < b.second.start;
        return a.second.stufe < b.second.stufe;
    });
    QList<SportPartie> out;
    out.reserve(partien.size());
    for (auto &[laeuft, p] : partien)
        out.append(std::move(p));

    CrashLog::note(QStringLiteral("SPORTPARTIEN %1: %2 Partien, %3 Sender geprueft, %4s")
                       .arg(sportartName(sport))
                       .arg(out.size())
                       .arg(anzahl)
                       .arg((clock.monotonicMs() - beginnMs) / 1000));
    co_return out;
}

// Picks channels by hint alone, without guides, time window or the limit of 40. Hints are taken in
// order, and a channel appears at its first fitting hint.
QList<LiveChannel> SportPartien::kandidaten(const QStringList &hints, const QList<LiveChannel> &channels)
{
    if (hints.isEmpty())
        return {};
    Kanalnamen namen(channels);
    std::vector<bool> gesehen(std::size_t(channels.size()), false);
    QList<LiveChannel> out;
    for (const QString &hint : hints)
        for (const int kanal : namen.passend(hint))
            if (!gesehen[std::size_t(kanal)]) {
                gesehen[std::size_t(kanal)] = true;
                out.append(channels[kanal]);
            }
    return out;
}

SenderBeleg SportPartien::belegFuer(const KalenderEreignis &event, const QList<EpgEintragLite> &entries)
{
    std::vector<Eintrag> programm = eintraege(entries);
    return beleg(Kennung(event), programm);
}

// The first channel of each baseKey group stays, so the order of the input decides which variant
// is offered.
QList<LiveChannel> SportPartien::jeSender(const QList<LiveChannel> &channels)
{
    QList<LiveChannel> out;
    QSet<QString> gruppen;
    for (const LiveChannel &c : channels) {
        const QString name = c.name();
        const QString gruppe = QualityVariants::baseKey(name);
        if (!gruppen.contains(gruppe)) {
            gruppen.insert(gruppe);
            out.append(c);
        }
    }
    return out;
}

bool SportPartien::imFenster(const KalenderEreignis &event, const QDateTime &now)
{
    // The end is exclusive and the start inclusive: a match ending exactly now is out, one
    // starting exactly eight days from now is in. A match already running counts.
    return event.ende > now && event.start <= now.addSecs(kFensterS);
}

// Counts by time alone; laden also applies the profile's league choice, so its list can be
// shorter.
int SportPartien::anzahlImFenster(const QList<KalenderEreignis> &events, const Clock &clock)
{
    const QDateTime now = clock.now();
    return int(
        std::count_if(events.cbegin(), events.cend(), [&now](const KalenderEreignis &e) { return imFenster(e, now); }));
}

QList<SportPartie> SportPartien::mitStaenden(const QList<SportPartie> &matches, const QList<LiveStand> &scores,
                                             const Clock &clock)
{
    // Without scores the matches go back as they are, including a score set earlier.
    if (scores.isEmpty())
        return matches;
    const QDateTime now = clock.now();
    QList<SportPartie> out;
    out.reserve(matches.size());
    for (const SportPartie &p : matches) {
        SportPartie kopie = p;
        // Cleared first, so that a match for which the new list has no fitting score does not keep
        // an outdated one. The first fitting score in list order wins.
        kopie.stand.reset();
        for (const LiveStand &s : scores)
            if (passenderStand(p, s, now)) {
                kopie.stand = s;
                break;
            }
        out.append(std::move(kopie));
    }
    return out;
}

} // namespace tolvek
