/*
 * Checks how SportPartien turns calendar events, a channel list and programme guides into the
 * matches shown to the user. The first tests call its steps one by one: picking channels by hint,
 * grading a guide against an event, keeping one channel per quality group, limiting the time
 * window and attaching live scores. The later ones run laden() as a whole, with the calendar on a
 * loopback server and the guides supplied by the test. One source answers at once, the other holds
 * every call until the test answers it, which makes batches visible. Times are given relative to
 * one fixed moment, and the clock stays there.
 */
#include "core/diagnostics/crash_log.h"
#include "core/epg/epg_repository.h"
#include "core/epg/epg_vorrat.h"
#include "core/profiles/profile_manager.h"
#include "core/sport/sport_kalender.h"
#include "core/sport/sport_partien.h"
#include "support/fake_clock.h"
#include "support/fake_scheduler.h"
#include "support/gated_calls.h"
#include "support/http_test_server.h"
#include "support/maker_server_loopback.h"
#include "support/temp_app_root.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tolvek;
using test::HttpTestServer;
using Json = nlohmann::ordered_json;

namespace {

// Seconds, as in the calendar files. The guides count in milliseconds and the fake clock in
// microseconds, so guide() and the clock setup multiply by 1000 and 1,000,000.
constexpr qint64 kMinuteS = 60;
constexpr qint64 kStundeS = 60 * kMinuteS;
constexpr qint64 kTagS = 24 * kStundeS;
// A round "now" of the tests, in seconds.
constexpr qint64 kJetztS = 1'772'352'000;

// Turns an offset from the tests' "now" into a time; negative values lie in the past.
QDateTime um(qint64 relativS)
{
    return QDateTime::fromSecsSinceEpoch(kJetztS + relativS);
}

// Sets id and name alone, the two things the tests tell channels apart by.
LiveChannel kanal(qint64 id, const QString &name)
{
    return LiveChannel(LiveChannel::Fields{id, name});
}

QStringList namen(const QList<LiveChannel> &channels)
{
    QStringList out;
    for (const LiveChannel &c : channels)
        out.append(c.name());
    return out;
}

// Names the channels of a match's hits in their order, so a comparison also checks how the hits
// are sorted.
QStringList namen(const QList<SenderTreffer> &treffer)
{
    QStringList out;
    for (const SenderTreffer &t : treffer)
        out.append(t.sender.name());
    return out;
}

// A match that lasts two hours: one that started an hour ago is still running, one from three
// hours ago is over. The sport keeps its default, which the cases below treat as football.
KalenderEreignis spiel(const QString &heim, const QString &gast, qint64 startS)
{
    KalenderEreignis e;
    e.heim = heim;
    e.gast = gast;
    e.titel = heim + QStringLiteral(" - ") + gast;
    e.wettbewerb = QStringLiteral("Bundesliga");
    e.start = um(startS);
    e.ende = um(startS + 2 * kStundeS);
    return e;
}

EpgEintragLite sendung(const QString &titel, qint64 startS, qint64 endeS, const QString &beschreibung = {})
{
    return EpgEintragLite{titel, um(startS), um(endeS), beschreibung};
}

// A short hint has to stand as a word of its own, since "ran" would otherwise find "Franken TV".
// Longer hints may sit anywhere in the name.
TEST(SportPartienTest, KandidatenMatchShortHintsAsWholeWordsAndLongerOnesAsSubstrings)
{
    const QList<LiveChannel> channels{kanal(1, "Franken TV"),   kanal(2, "DE: RAN HD"),
                                      kanal(3, "SKY-SPORT"),    kanal(4, "Sky Sport Bundesliga 1 HD"),
                                      kanal(5, "ran Fighting"), kanal(6, "DAZN 1 DE")};
    struct Fall
    {
        QStringList hints;
        QStringList erwartet;
    };
    // "sky" finds "SKY-SPORT" because the hyphen ends the word, while "sky sport" with its space
    // does not. In the third row "de" adds nothing: the two channels it fits were already found
    // through "dazn" and "ran".
    const QList<Fall> faelle{
        {{"ran"}, {"DE: RAN HD", "ran Fighting"}},
        {{"sky sport"}, {"Sky Sport Bundesliga 1 HD"}},
        // Ordered by hint, then by channel; a channel fitting two hints comes once, at its first.
        {{"dazn", "ran", "sky sport", "de"}, {"DAZN 1 DE", "DE: RAN HD", "ran Fighting", "Sky Sport Bundesliga 1 HD"}},
        {{"sky"}, {"SKY-SPORT", "Sky Sport Bundesliga 1 HD"}},
        {{}, {}},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(namen(SportPartien::kandidaten(f.hints, channels)), f.erwartet) << f.hints.join(u',').toStdString();
}

// The grades fall from the match itself over its competition and its sport to "anderes", where the
// guide shows something else at that time, and "frei", where it says nothing about that time. The
// strongest grade among the entries wins.
TEST(SportPartienTest, BelegFuerGradesTheStrongestEvidenceAroundTheKickOff)
{
    const KalenderEreignis bayern = spiel("FC Bayern München", "Borussia Dortmund", 0);
    // A race has no two sides, so it has to be recognised by the words of its title.
    KalenderEreignis monaco;
    monaco.sportart = Sportart::formel1;
    monaco.titel = QStringLiteral("Großer Preis von Monaco");
    monaco.start = um(0);
    monaco.ende = um(2 * kStundeS);
    // With ganztags set, entries count over the whole ten hours instead of around the start alone,
    // as darts may be shown at any time of such a day.
    KalenderEreignis darts;
    darts.sportart = Sportart::darts;
    darts.titel = QStringLiteral("PDC World Matchplay");
    darts.wettbewerb = QStringLiteral("PDC Tour");
    darts.start = um(0);
    darts.ende = um(10 * kStundeS);
    darts.ganztags = true;

    struct Fall
    {
        const char *name;
        const KalenderEreignis *event;
        QList<EpgEintragLite> entries;
        SenderBeleg erwartet;
    };
    // Another pairing rules the channel out even if the competition fits: "Hertha - Union" with
    // "Bundesliga" in its description is "anderes". Before the window, a show starting 40 minutes
    // ahead counts if it names both clubs. One that names just the competition does not, and
    // neither does one starting 46 minutes ahead.
    const QList<Fall> faelle{
        {"the pairing 5 minutes before kick-off",
         &bayern,
         {sendung("Bayern - Dortmund", -5 * kMinuteS, kStundeS)},
         SenderBeleg::partie},
        {"both clubs in the description",
         &bayern,
         {sendung("Live: Bundesliga", 0, 2 * kStundeS, "FC Bayern Munich empfängt Borussia Dortmund")},
         SenderBeleg::partie},
        {"one club only: the competition",
         &bayern,
         {sendung("Bundesliga: Bayern heute", 0, 2 * kStundeS)},
         SenderBeleg::wettbewerb},
        {"another pairing, even of the same competition, is another match",
         &bayern,
         {sendung("Hertha - Union", 0, 2 * kStundeS, "Bundesliga")},
         SenderBeleg::anderes},
        // Upper-case umlauts and a no-break space still make a pairing.
        {"a non-Latin pairing",
         &bayern,
         {sendung(QString::fromUtf16(u"FÜRTH\u00a0–\u00a0ÖSTERREICH"), 0, 2 * kStundeS, "Bundesliga")},
         SenderBeleg::anderes},
        {"the sport only", &bayern, {sendung("Fußball: Highlights", -kStundeS, kStundeS)}, SenderBeleg::sportart},
        {"the strongest grade of several",
         &bayern,
         {sendung("Tagesschau", -kStundeS, 5 * kMinuteS), sendung("Sportschau Fussball", 5 * kMinuteS, kStundeS),
          sendung("Wetter", kStundeS, 2 * kStundeS)},
         SenderBeleg::sportart},
        {"something else", &bayern, {sendung("Tagesschau", -kStundeS, kStundeS)}, SenderBeleg::anderes},
        {"nothing in the window",
         &bayern,
         {sendung("Fussball", -2 * kStundeS, -10 * kMinuteS), sendung("Fussball", 20 * kMinuteS, kStundeS)},
         SenderBeleg::frei},
        // A pre-match show near the kick-off but before the window: its words may tell, nothing weaker may.
        {"a pre-match show naming both clubs",
         &bayern,
         {sendung("Vorbericht: Bayern gegen Dortmund", -40 * kMinuteS, -15 * kMinuteS)},
         SenderBeleg::partie},
        {"a pre-match show of the competition",
         &bayern,
         {sendung("Bundesliga Vorbericht", -45 * kMinuteS, -15 * kMinuteS)},
         SenderBeleg::frei},
        {"a show 46 minutes before is not near",
         &bayern,
         {sendung("Bayern Dortmund", -46 * kMinuteS, -15 * kMinuteS)},
         SenderBeleg::frei},
        {"the race by its title words",
         &monaco,
         {sendung("Formel 1: Großer Preis von Monaco – Rennen", -30 * kMinuteS, 2 * kStundeS)},
         SenderBeleg::partie},
        {"one title word is not enough",
         &monaco,
         {sendung("Formel 1: Monaco Vorschau", -30 * kMinuteS, kStundeS)},
         SenderBeleg::sportart},
        {"the all-day span, late entry",
         &darts,
         {sendung("Darts live", 8 * kStundeS, 11 * kStundeS)},
         SenderBeleg::sportart},
        {"the all-day span, its competition",
         &darts,
         {sendung("PDC Tour Magazin", 3 * kStundeS, 4 * kStundeS)},
         SenderBeleg::wettbewerb},
        {"the all-day span, an entry that ends before it",
         &darts,
         {sendung("PDC World Matchplay", -kStundeS, 0)},
         SenderBeleg::frei},
        {"no entries", &bayern, {}, SenderBeleg::frei},
    };
    // The entries are passed as they stand, without a channel, so the grade depends on the event
    // and the guide alone.
    for (const Fall &f : faelle)
        EXPECT_EQ(SportPartien::belegFuer(*f.event, f.entries), f.erwartet) << f.name;
}

// Accents and special letters must not keep a match from being found: "Beşiktaş" meets "Besiktas",
// "Wrocław" meets "Wroclaw" and "Brøndby" meets "Brondby", in both directions. Additions such as
// "JK", "BSC" or "1. FC" may be missing from the guide.
TEST(SportPartienTest, BelegFuerMeetsTheSpellingsOfRealGuides)
{
    struct Fall
    {
        const char *heim;
        const char *gast;
        const char *eintrag;
        bool partie;
    };
    // In the last six rows the teams share a word. "Manchester" is in both names and proves
    // neither, so "Manchester United v Liverpool" lacks "City" and is no hit. In the same way
    // "Madrid" does not help, and "Real" and "Atlético" have to decide.
    const Fall faelle[] = {
        {"Beşiktaş", "Fenerbahçe", "Besiktas - Fenerbahce", true},
        {"Besiktas JK", "Fenerbahce SK", "Süper Lig: Beşiktaş – Fenerbahçe", true},
        {"1. FC Köln", "Borussia Mönchengladbach", "1. FC Koln - Borussia Monchengladbach", true},
        {"1. FC Koln", "Hamburger SV", "Bundesliga: 1. FC Köln gegen Hamburger SV", true},
        {"Legia Warszawa", "Lech Poznań", "Legia Warszawa vs Lech Poznan", true},
        {"Brøndby IF", "FC København", "Brondby - FC Kobenhavn", true},
        {"Śląsk Wrocław", "Górnik Zabrze", "Slask Wroclaw - Gornik Zabrze", true},
        {"Kasımpaşa", "Galatasaray", "Kasimpasa - Galatasaray", true},
        {"Hertha BSC", "1. FC Union Berlin", "Hertha - Union", true},
        // Teams that share a word meet only by the words they do not share.
        {"Manchester United", "Manchester City", "Manchester United v Manchester City", true},
        {"Manchester United", "Manchester City", "Manchester United v Liverpool", false},
        {"Manchester United", "Manchester City", "Manchester City - Arsenal", false},
        {"Real Madrid", "Atlético Madrid", "Real Madrid - Atletico Madrid", true},
        {"Real Madrid", "Atlético Madrid", "Real Madrid - Getafe", false},
        {"Real Madrid", "Atlético Madrid", "Atlético Madrid - Sevilla", false},
    };
    for (const Fall &f : faelle) {
        const KalenderEreignis e = spiel(QString::fromUtf8(f.heim), QString::fromUtf8(f.gast), 0);
        // The entry covers the kick-off in every row, so the words alone decide the grade.
        const SenderBeleg beleg =
            SportPartien::belegFuer(e, {sendung(QString::fromUtf8(f.eintrag), -5 * kMinuteS, kStundeS)});
        // Rows marked false leave open which lower grade comes out.
        EXPECT_EQ(beleg == SenderBeleg::partie, f.partie) << f.heim << " - " << f.gast << " / " << f.eintrag;
    }
}

// "HD", "FHD", "4K" and the letter case do not make a channel a different one, but the number
// does. The first channel of each group stays, so the order of the channel list decides which
// quality is kept.
TEST(SportPartienTest, JeSenderKeepsOneChannelPerQualityGroup)
{
    const QList<LiveChannel> channels{kanal(1, "Sky Sport 1 HD"), kanal(2, "Sky Sport 2 HD"),
                                      kanal(3, "SKY SPORT 1 FHD"), kanal(4, "Sky Sport 1 4K")};
    EXPECT_EQ(namen(SportPartien::jeSender(channels)), QStringList({"Sky Sport 1 HD", "Sky Sport 2 HD"}));
}

TEST(SportPartienTest, ImFensterTakesTheNextEightDaysAndWhatIsStillRunning)
{
    const QDateTime jetzt = um(0);
    struct Fall
    {
        qint64 startS;
        qint64 endeS;
        bool erwartet;
    };
    // Each limit is tested from both sides. An event ending one second after now is still in, one
    // ending exactly now is out. A start exactly eight days ahead is in, one second later is out.
    const QList<Fall> faelle{{-3 * kStundeS, 1, true},
                             {-3 * kStundeS, 0, false},
                             {8 * kTagS, 8 * kTagS + 1, true},
                             {8 * kTagS + 1, 9 * kTagS, false}};
    for (const Fall &f : faelle) {
        KalenderEreignis e;
        e.start = um(f.startS);
        e.ende = um(f.endeS);
        EXPECT_EQ(SportPartien::imFenster(e, jetzt), f.erwartet) << f.startS << " " << f.endeS;
    }
}

// Of the four events two count: the one that started an hour ago runs for another hour, and the
// one at exactly eight days is just in. The second ended an hour ago, and the last starts a second
// too late.
TEST(SportPartienTest, AnzahlImFensterCountsTheEventsOfTheNextEightDays)
{
    test::FakeClock clock;
    clock.setMicros(kJetztS * 1'000'000);
    QList<KalenderEreignis> ereignisse{spiel("Laeuft", "Noch", -kStundeS), spiel("Vorbei", "Schon", -3 * kStundeS),
                                       spiel("Am", "Rand", 8 * kTagS), spiel("Zu", "Spaet", 8 * kTagS + 1)};
    EXPECT_EQ(SportPartien::anzahlImFenster(ereignisse, clock), 2);
    EXPECT_EQ(SportPartien::anzahlImFenster({}, clock), 0);
}

// Scores are matched to running matches by the words of both names, home with home and guest with
// guest. A list of scores replaces what was attached before, an empty list changes nothing.
TEST(SportPartienTest, MitStaendenAttachesTheFirstFittingScoreToRunningMatchesOnly)
{
    test::FakeClock clock(kJetztS * 1'000'000);
    const auto partie = [](const QString &heim, const QString &gast, qint64 startS) {
        SportPartie p;
        p.heim = heim;
        p.gast = gast;
        p.start = um(startS);
        p.ende = um(startS + 2 * kStundeS);
        return p;
    };
    // The home goals serve as a mark here: each score has its own number, which tells later which
    // of them was attached.
    const auto stand = [](const QString &heim, const QString &gast, int tore, Sportart sport = Sportart::fussball) {
        return LiveStand{sport, {}, heim, gast, tore, 0, QStringLiteral("1H")};
    };
    // In turn: a running match, a running one that gets an earlier score below, one that starts in
    // an hour, and one starting right now whose home name has no word to identify it.
    QList<SportPartie> partien{partie("FC Bayern München", "Borussia Dortmund", -kStundeS),
                               partie("1. FC Köln", "Hertha BSC", -kStundeS),
                               partie("Hamburger SV", "FC St. Pauli", kStundeS), partie("SV 07", "Union", 0)};
    partien[1].stand = stand("Köln", "Hertha", 9);

    // An empty list leaves the earlier scores alone, so they do not vanish from the display when
    // there is nothing new to attach.
    EXPECT_EQ(SportPartien::mitStaenden(partien, {}, clock)[1].stand, partien[1].stand)
        << "no scores: the earlier ones stay";

    // For the first match, score 1 has the sides swapped and score 2 is handball. Score 3 fits
    // despite "Munich" and "BVB", and so score 4, which would fit too, comes too late.
    const QList<SportPartie> mit =
        SportPartien::mitStaenden(partien,
                                  {stand("Dortmund", "Bayern", 1), stand("Bayern", "Dortmund", 2, Sportart::handball),
                                   stand("Bayern Munich", "BVB Dortmund", 3), stand("Bayern", "Dortmund", 4),
                                   stand("Hamburg", "Pauli", 5), stand("SV 07", "Union", 6)},
                                  clock);
    // Asserted because the checks below index the list. Matches without a score stay in it.
    ASSERT_EQ(mit.size(), 4);
    ASSERT_TRUE(mit[0].stand);
    EXPECT_EQ(mit[0].stand->heimTore, 3) << "home with home, the sport the same, the first that fits";
    EXPECT_FALSE(mit[1].stand) << "no score fits any more: the earlier one goes";
    EXPECT_FALSE(mit[2].stand) << "not running yet";
    EXPECT_FALSE(mit[3].stand) << "a side without identifying words";
}

// Tests the choice on the profile itself, called directly and without installing it.
TEST(SportPartienTest, SportPasstFollowsTheLeagueChoice)
{
    class Profil : public ProfileManager
    {
    public:
        SportLigen sportLigen() const override { return ligen; }
        SportLigen ligen;
    } profil;
    EXPECT_TRUE(profil.sportPasst("de", "bl")) << "no choice: everything passes";
    // Two leagues are chosen for "de" and an empty set for "int". The empty set stands for all
    // leagues of that country, while a country that is not in the choice, such as "en", has none.
    profil.ligen.insert("de", {"bl", "2bl"});
    profil.ligen.insert("int", {});
    struct Fall
    {
        const char *land;
        const char *liga;
        const char *austragung;
        bool erwartet;
    };
    // The third value gives a league a second way in. "cl" of "en" passes through "int", where
    // everything is chosen, but not through "de", whose set does not hold it.
    const QList<Fall> faelle{
        {"de", "bl", "", true},    {"de", "3l", "", false},   {"int", "wm", "", true},   {"en", "pl", "", false},
        {"en", "cl", "int", true}, {"en", "cl", "de", false}, {"de", "3l", "de", false},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(profil.sportPasst(f.land, f.liga, f.austragung), f.erwartet)
            << f.land << "/" << f.liga << "/" << f.austragung;
}

// A profile with a league choice and favourite clubs.
class SportProfil : public ProfileManager
{
public:
    // laden() is given no profile, so it reaches the league choice and the clubs through the
    // installed manager. The destructor takes the pointer back.
    SportProfil() { ProfileManager::install(this); }
    ~SportProfil() override { ProfileManager::install(nullptr); }

    SportLigen sportLigen() const override { return ligen; }
    QStringList sportVereine() const override { return vereine; }

    SportLigen ligen;
    QStringList vereine;
};

using EpgAntwort = ProviderResult<QList<EpgEntry>>;

// Finishes without waiting for anything, so a guide is there as soon as it is asked for. The list
// is taken by value because a coroutine may outlive a reference passed to it.
QCoro::Task<EpgAntwort> sofort(QList<EpgEntry> entries)
{
    co_return EpgAntwort{std::move(entries)};
}

// The calendar on the loopback maker's server, the programme guides from the test, time standing still.
class SportPartienLadenTest : public ::testing::Test
{
protected:
    // Sets the clock first, so that the calendar works with the tests' "now" from its start.
    void SetUp() override
    {
        scheduler.clock.setMicros(kJetztS * 1'000'000);
        QCoro::waitFor(CrashLog::init());
        ASSERT_TRUE(maker.start());
        // Files come from a hash that is read on each request. Whatever a test has not put there
        // answers 404.
        maker.server.fallback([this](const HttpTestServer::Request &request) {
            const QByteArray datei = request.url().path().toUtf8().mid(int(qstrlen("/sport/")));
            return HttpTestServer::Reply{dateien.contains(datei) ? 200 : 404, dateien.value(datei), {}, 0, false};
        });
        sportKalender =
            std::make_unique<SportKalender>(SportKalender::neuerClient(maker.front.baseUrl()), scheduler.clock);
    }
    // A test that stops at a failed assertion can leave guide requests open. They are answered
    // with an empty result here, while the objects their coroutines use still exist.
    void TearDown() override
    {
        gated.answerOpen(EpgAntwort{});
        // A resumed coroutine may queue further events, so one pass might not bring it to its end.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }

    // Puts the football calendar and the DAZN programme on the server. It has to be called before
    // laden(), which fetches them.
    void kalender(const Json &ereignisse, const Json &sendungen = Json::array())
    {
        dateien.insert("fussball.json", QByteArray::fromStdString(Json{{"ereignisse", ereignisse}}.dump()));
        dateien.insert("dazn.json", QByteArray::fromStdString(Json{{"sendungen", sendungen}}.dump()));
    }

    // Builds one event in the form of the calendar file, with an absolute start in seconds. No end
    // is written: in the tests a start an hour ago counts as running, one five hours ago as over.
    // Without other values the league is "bl" of "de".
    static Json ereignis(const char *heim, const char *gast, qint64 startS, Json sender, Json mehr = Json::object())
    {
        Json e{{"sport", "fussball"},
               {"heim", heim},
               {"gast", gast},
               {"titel", std::string(heim) + " - " + gast},
               {"start", kJetztS + startS},
               {"sender", std::move(sender)},
               {"land", "de"},
               {"liga", "bl"}};
        // Keys in mehr replace those set above or are added to them: {"liga", "3l"} changes the
        // league, {"stufe", 2} adds a tier.
        e.update(mehr);
        return e;
    }

    // A guide entry in milliseconds, from offsets in seconds.
    EpgEntry guide(const QString &titel, qint64 startS, qint64 endeS) const
    {
        return EpgEntry{titel, (kJetztS + startS) * 1000, (kJetztS + endeS) * 1000, std::nullopt};
    }

    // Runs a whole load and waits for it, with guides that answer at once unless another source is
    // given. The progress reports are added to fortschritt, which is not emptied between two
    // calls.
    QList<SportPartie> laden(const QList<LiveChannel> &channels, SportPartien::Abbrechen abbrechen = {},
                             EpgRepository *epg = nullptr)
    {
        QCoro::Task<QList<SportPartie>> lauf =
            SportPartien::laden(Sportart::fussball, channels, std::move(abbrechen),
                                [this](int geprueft, int zuPruefen) {
                                    fortschritt.append({geprueft, zuPruefen});
                                },
                                {sportKalender.get(), epg ? epg : &sofortEpg, &scheduler.clock});
        return QCoro::waitFor(std::move(lauf));
    }

    QString log() const
    {
        CrashLog::spuelen();
        QFile f(CrashLog::path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    test::MakerServerLoopback maker;
    QHash<QByteArray, QByteArray> dateien;
    std::unique_ptr<SportKalender> sportKalender;
    Observable<int> revision{0};
    EpgVorrat vorrat{&scheduler.clock, &scheduler};
    QHash<qint64, QList<EpgEntry>> guides;
    // Looks the guide up at the time of the call, so tests can fill guides after the fixture is
    // set up. A channel without an entry gets an empty guide.
    EpgRepository sofortEpg{vorrat, revision, &scheduler.clock, [this](qint64 id) { return sofort(guides.value(id)); }};
    // Records every id asked for and holds the call open until the test answers it by its index.
    test::GatedCalls<qint64, EpgAntwort> gated;
    EpgRepository gatedEpg{vorrat, revision, &scheduler.clock, gated.fn()};
    QList<std::pair<int, int>> fortschritt;
    // Declared last and so destroyed first: the profile is uninstalled before the calendar and the
    // guides go.
    SportProfil profil;
};

// Takes one calendar through all the steps: filtering by window and league choice, picking and
// checking channels, and sorting for display. Three of the eight events drop out, one as over, one
// as too far ahead and one for its league.
TEST_F(SportPartienLadenTest, FindsTheChannelsOfEachMatchAndOrdersTheMatchesForDisplay)
{
    // Of "de" only "bl" is chosen, of "int" everything. The event of "es" passes because its
    // "austragung" is "int".
    profil.ligen.insert("de", {"bl"});
    profil.ligen.insert("int", {});
    profil.vereine = {"Hamburger SV"};
    kalender(Json::array({
                 ereignis("Hamburger SV", "FC St. Pauli", 3 * kTagS, {"sky", "austria"}, {{"stufe", 2}}),
                 ereignis("FC Bayern München", "Borussia Dortmund", 2 * kStundeS, {"sky", "dazn"}),
                 ereignis("1. FC Köln", "Union Berlin", -kStundeS, {"ran"}),
                 ereignis("Werder Bremen", "VfL Wolfsburg", 2 * kStundeS, {"sky"}, {{"stufe", 0}}),
                 ereignis("Vorbei", "Schon", -5 * kStundeS, {"sky"}),
                 ereignis("Zu", "Spaet", 8 * kTagS + 1, {"sky"}),
                 ereignis("Ohne", "Wahl", kStundeS, {"sky"}, {{"liga", "3l"}}),
                 ereignis("Spanien", "Deutschland", 4 * kTagS, {"sky"},
                          {{"land", "es"}, {"liga", "cl"}, {"austragung", "int"}}),
             }),
             Json::array({{{"titel", "FC Bayern - Dortmund"},
                           {"start", kJetztS + 2 * kStundeS},
                           {"ende", kJetztS + 4 * kStundeS},
                           {"sport", "Fussball"},
                           {"wettbewerb", "Bundesliga"}}}));
    const QList<LiveChannel> channels{kanal(1, "Sky Sport Bundesliga 1 HD"), kanal(2, "SKY SPORT BUNDESLIGA 1 FHD"),
                                      kanal(3, "Sky Sport Bundesliga 2"), kanal(4, "DE: RAN HD"), kanal(5, "DAZN 1")};
    // Channels 1 and 2 carry the same guide and differ in quality alone, so both would prove the
    // Bayern match, but one of them has to be left in the end.
    for (qint64 id : {1, 2})
        guides.insert(id, {guide("Bayern München - Borussia Dortmund", 2 * kStundeS - 5 * kMinuteS, 4 * kStundeS),
                           guide("Hamburger SV - FC St. Pauli", 3 * kTagS, 3 * kTagS + 2 * kStundeS)});
    guides.insert(3, {guide("Werder Bremen - VfL Wolfsburg", 2 * kStundeS, 4 * kStundeS)});
    guides.insert(4, {guide("Bundesliga: Köln gegen Union Berlin", -kStundeS, kStundeS)});
    // Ordered by start, a later match must not bring in channels for itself alone.
    guides.insert(6, {guide("Hamburger SV - FC St. Pauli", 3 * kTagS, 3 * kTagS + 2 * kStundeS)});

    // The hint "austria" belongs to the match in three days and to no earlier one, so channel 6 is
    // a candidate for that match alone.
    const QList<SportPartie> partien = laden(channels + QList<LiveChannel>{kanal(6, "Austria Sport")});

    QStringList reihe;
    for (const SportPartie &p : partien)
        reihe.append(p.heim.value_or(QString()));
    // Werder and Bayern start at the same moment. Werder comes first with its tier 0, as the
    // Bayern event has no tier in the file.
    EXPECT_EQ(reihe, QStringList({"1. FC Köln", "Hamburger SV", "Werder Bremen", "FC Bayern München", "Spanien"}))
        << "running, then the favourite club, then by start, then by tier; out of the window or the choice: gone";
    ASSERT_EQ(partien.size(), 5);
    EXPECT_EQ(namen(partien[0].treffer), QStringList({"DE: RAN HD"}));
    EXPECT_TRUE(partien[1].vereinsflag);
    // This match is itself beyond the 36 hours. Its hit comes from the guide of channel 1, which
    // was fetched for the Bayern match and also covers the third day.
    EXPECT_EQ(namen(partien[1].treffer), QStringList({"Sky Sport Bundesliga 1 HD"}))
        << "the guide of channel 6 was never fetched: no match within 36 hours named it first";
    EXPECT_EQ(namen(partien[2].treffer), QStringList({"Sky Sport Bundesliga 2"}));
    EXPECT_EQ(namen(partien[3].treffer), QStringList({"Sky Sport Bundesliga 1 HD"})) << "one per quality group";
    EXPECT_TRUE(partien[3].dazn);
    EXPECT_FALSE(partien[2].dazn);
    EXPECT_FALSE(partien[3].stand);
    EXPECT_EQ(partien[1].stufe, 2);
    // The five checked channels are 1 to 3 through "sky", 4 through "ran" and 5 through "dazn".
    // The duration is 0s because the clock stands still.
    EXPECT_TRUE(log().contains("SPORTPARTIEN fussball: 5 Partien, 5 Sender geprueft, 0s"));
}

// Holds every guide request open to see how laden() hands them out: four at a time, the next four
// after all of these are answered, and none after the fortieth.
TEST_F(SportPartienLadenTest, ChecksAtMostFortyChannelsFourAtATime)
{
    // Each match has its own channel, and the starts lie one second apart, which fixes the order.
    // The " hd" after the number keeps "kanal 1 hd" from also finding "Kanal 11 HD".
    Json ereignisse = Json::array();
    for (int i = 0; i < 57; ++i)
        ereignisse.push_back(
            ereignis("Heim", "Gast", kStundeS + i, Json::array({"kanal " + std::to_string(i) + " hd"})));
    kalender(ereignisse);
    QList<LiveChannel> channels;
    for (int i = 0; i < 57; ++i)
        channels.append(kanal(100 + i, QStringLiteral("Kanal %1 HD").arg(i)));

    // Started but not yet waited for, because the test has to answer the guide requests while the
    // load is running.
    QCoro::Task<QList<SportPartie>> lauf = SportPartien::laden(Sportart::fussball, channels, {},
                                                               [this](int geprueft, int zuPruefen) {
                                                                   fortschritt.append({geprueft, zuPruefen});
                                                               },
                                                               {sportKalender.get(), &gatedEpg, &scheduler.clock});
    // Ten batches of four make the forty channels that are checked at most.
    for (int stapel = 0; stapel < 10; ++stapel) {
        // Waits in real time, since the calendar first has to come from the loopback server. The
        // event loop runs on meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gated.asked.size() >= 4 * (stapel + 1); }, 10000));
        // Gives a fifth request the chance to show up before the exact count is checked; right
        // after the wait it could still be on its way.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(gated.asked.size(), 4 * (stapel + 1)) << "a batch runs its four requests together";
        // Progress is reported after a batch, not before: while the third batch is open there are
        // two reports.
        EXPECT_EQ(fortschritt.size(), stapel);
        // Requests are numbered across all batches, so the third batch holds the calls 8 to 11.
        for (int k = 0; k < 4; ++k)
            gated.answer(4 * stapel + k, EpgAntwort{{guide("Heim - Gast", kStundeS, 3 * kStundeS)}});
    }
    const QList<SportPartie> partien = QCoro::waitFor(std::move(lauf));

    EXPECT_EQ(gated.asked.first(), 100);
    // The ids start at 100, so the fortieth channel is 139. The other 17 are not asked.
    EXPECT_EQ(gated.asked.last(), 139);
    QList<std::pair<int, int>> erwartet;
    for (int bis = 4; bis <= 40; bis += 4)
        erwartet.append({bis, 40});
    EXPECT_EQ(fortschritt, erwartet);
    // The limit applies to channels, not to matches: those whose channel was not checked are still
    // listed, without a hit.
    ASSERT_EQ(partien.size(), 57);
    EXPECT_EQ(namen(partien[39].treffer), QStringList({"Kanal 39 HD"}));
    EXPECT_TRUE(partien[40].treffer.isEmpty()) << "its channel's guide was not fetched";
    EXPECT_TRUE(log().contains("SPORTPARTIEN fussball: 57 Partien, 40 Sender geprueft,"));
}

// The cancel function is asked before each batch. Once it says yes, no more guides are fetched,
// but the matches are still returned with the hits found so far.
TEST_F(SportPartienLadenTest, ACancelStopsTheFetchingButStillGivesTheMatches)
{
    kalender(Json::array({ereignis("Heim", "Gast", kStundeS, {"sky"}), ereignis("Gast", "Heim", kTagS, {"sky"})}));
    QList<LiveChannel> channels;
    for (int i = 0; i < 6; ++i)
        channels.append(kanal(i + 1, QStringLiteral("Sky %1").arg(i)));
    // Every channel would prove the first match, so the number of its hits shows how many guides
    // were read.
    for (qint64 id = 1; id <= 6; ++id)
        guides.insert(id, {guide("Heim - Gast", kStundeS, 3 * kStundeS)});

    int gefragt = 0;
    // Says yes at the first question, so no batch runs. The count of 1 also shows that it is not
    // asked again afterwards.
    const QList<SportPartie> keine = laden(channels, [&] { return ++gefragt > 0; });
    ASSERT_EQ(keine.size(), 2);
    EXPECT_TRUE(keine[0].treffer.isEmpty() && keine[1].treffer.isEmpty());
    EXPECT_EQ(gefragt, 1);
    EXPECT_TRUE(fortschritt.isEmpty());

    gefragt = 0;
    // Lets the first batch through and stops before the second. Of the six channels four are
    // checked, which gives the single report of 4 out of 6 and the hits "Sky 0" to "Sky 3".
    const QList<SportPartie> erste = laden(channels, [&] { return ++gefragt > 1; });
    EXPECT_EQ(gefragt, 2) << "asked before each batch only";
    EXPECT_EQ(fortschritt, (QList<std::pair<int, int>>{{4, 6}}));
    EXPECT_EQ(namen(erste[0].treffer), QStringList({"Sky 0", "Sky 1", "Sky 2", "Sky 3"}));
}

} // namespace
