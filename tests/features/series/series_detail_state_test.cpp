/*
 * Drives the state behind a series page with fake time and provider answers released by hand, and
 * checks which episode starts, what becomes of the resume entry, when metadata is fetched and what
 * a download receives. A playback test usually saves progress first, opens a state through
 * oeffnen(), answers the details call by its index and then moves the scheduler past the sync
 * check. Started episodes show up as ids in spieler.gespielt, and the player counts as ready once
 * a test calls einrichtungBeenden(true). The table test at the end needs no page and checks the
 * message shown after a download request.
 */
#include "core/metadata/fsk_cache.h"
#include "core/metadata/workload_gate.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/detached_task.h"
#include "features/series/fake_episoden_spieler.h"
#include "features/series/series_detail_screen.h"
#include "features/series/series_detail_state.h"
#include "l10n/app_localizations.h"
#include "support/counting_gate.h"
#include "support/fake_scheduler.h"
#include "support/fake_tmdb.h"
#include "support/gated_calls.h"
#include "support/hanging_sync.h"
#include "support/temp_app_root.h"
#include "support/work_under_way.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Without an address the episode gets a loopback one built from its id, so id 12 ends in /12.mkv.
// Tests that care about the file extension pass their own address.
Episode folge(qint64 id, int staffel, int nummer, const QString &adresse = {})
{
    Episode::Fields f;
    f.id = id;
    f.title = u"Folge %1"_s.arg(id);
    f.season = staffel;
    f.episodeNumber = nummer;
    f.url = adresse.isEmpty() ? u"http://127.0.0.1:9/series/u/p/%1.mkv"_s.arg(id) : adresse;
    f.durationSecs = 2700;
    return Episode(f);
}

/// Season 1 with episodes 11 to 13, season 2 with 21 and 22, season 3 with 31.
SeriesDetails dreiStaffeln()
{
    SeriesDetails d;
    d.plot = u"Eine Küste im Norden."_s;
    // The tens digit of an id is its season and the ones digit its number. The resume cases also
    // rely on what is absent: season 1 has no number 7 and season 3 no number 5.
    d.episodes[1] = {folge(11, 1, 1), folge(12, 1, 2), folge(13, 1, 3)};
    d.episodes[2] = {folge(21, 2, 1), folge(22, 2, 2)};
    d.episodes[3] = {folge(31, 3, 1)};
    return d;
}

SeriesItem serie()
{
    SeriesItem::Fields f;
    // Id, title and year must match what merken() stores, otherwise the page would not find the
    // saved progress as its own.
    f.seriesId = 5;
    f.title = u"Nordlicht"_s;
    f.year = 2019;
    // Differs from the plot in dreiStaffeln(), so a test can tell which of the two texts the page
    // shows.
    f.plot = u"Der eigene Text der Serie."_s;
    return SeriesItem(f);
}

/// The page's surroundings: fake time, a real profile store over temporary files, the film-metadata service on
/// loopback, a player whose set-up the test ends, and a counting workload gate.
class SeriesDetailStateTest : public ::testing::Test
{
protected:
    // The installs hand out plain addresses of fixture members to code that reaches these services
    // globally, so TearDown() has to take them back before the members die.
    void SetUp() override
    {
        ASSERT_TRUE(tmdb.start());
        WorkloadGate::install(&gate);
        FskCache::install(&fsk);
        SyncService::install(&sync);
        ProfileManager::install(&profile);
        QCoro::waitFor(profile.init());
    }
    void TearDown() override
    {
        // Ends details calls that a test left open while the services they may still reach are
        // installed.
        details.answerOpen(ProviderResult<SeriesDetails>::failed({u"Ende"_s}));
        WorkloadGate::install(nullptr);
        FskCache::install(nullptr);
        SyncService::install(nullptr);
        ProfileManager::install(nullptr);
    }

    // Calls start() before returning, so the details call is already waiting and the test can
    // answer it at once. The caller owns the state, and destroying it stands for closing the page.
    std::unique_ptr<SeriesDetailState> oeffnen(bool autoResume = false, bool vonVorne = false, bool mitSpieler = true)
    {
        SeriesDetailUmgebung umgebung;
        umgebung.details = details.fn();
        umgebung.tmdb = TmdbClient(tmdb.key(), tmdb.config(), &scheduler);
        // Stands in for the download service: it records its arguments and accepts at most
        // kontingent episodes. With the default of 100, a request for 4 is accepted whole.
        umgebung.herunterladen = [this](std::optional<QString>, QList<SeriesEpisode> folgen,
                                        std::optional<qint64> alter, QString name) -> QCoro::Task<SeriesDownloadStart> {
            geladen = folgen;
            geladenFsk = alter;
            geladenName = name;
            co_return SeriesDownloadStart{int(qMin<qsizetype>(folgen.size(), kontingent)), {}};
        };
        // A null player stands for a page that has no player at all, which differs from one whose
        // set-up is still running or has failed.
        umgebung.spieler = mitSpieler ? &spieler : nullptr;
        umgebung.scheduler = &scheduler;
        auto state = std::make_unique<SeriesDetailState>(serie(), XtreamClient(XtreamConfig{}), autoResume, vonVorne,
                                                         std::move(umgebung));
        state->start();
        return state;
    }

    // Returns once the progress is saved, so a page opened afterwards already sees it. The 45
    // minutes equal the 2700 seconds that folge() gives an episode.
    void merken(const Episode &f, std::chrono::milliseconds position)
    {
        QCoro::waitFor(profile.saveEpisodeProgress(5, f, position, 45min, u"Nordlicht"_s, 2019));
    }

    // Lets finished futures and loopback answers arrive.
    void ruhen() { ASSERT_TRUE(letWorkUnderWayEnd()); }

    // Members are built in this order and destroyed in reverse. The temporary root comes first so
    // that it outlives the profile store, and the scheduler stands before the profile because the
    // profile's constructor takes its clock.
    TempAppRoot root;
    FakeScheduler scheduler;
    ProfileManager profile{scheduler.clock, scheduler};
    FakeTmdb tmdb;
    CountingGate gate;
    FskCache fsk;
    HangingSync sync;
    FakeEpisodenSpieler spieler;
    GatedCalls<qint64, ProviderResult<SeriesDetails>> details;
    // The arguments of the latest download request, kept for the tests to compare.
    QList<SeriesEpisode> geladen;
    std::optional<qint64> geladenFsk;
    QString geladenName;
    qsizetype kontingent = 100;
};

TEST_F(SeriesDetailStateTest, TheAutomaticResumeFindsTheEntrysEpisodeByIdThenInEverySeasonThenByNumber)
{
    // Case two stores id 22 under season 1, number 7: the automatic start finds the id in season
    // 2, but the button looks in season 1 and finds neither id nor number. In case three id 99
    // does not exist, so season 2, number 1 leads to 21. Case four asks for number 5 in season 3,
    // which has one episode, and nothing starts.
    const struct
    {
        const char *fall;
        Episode eintrag;
        std::optional<qint64> gespielt;
        std::optional<int> staffel;
        bool knopf;
    } faelle[] = {
        {"in its season", folge(12, 1, 2), 12, 1, true},
        {"moved to season 2", folge(22, 1, 7), 22, 2, false},
        {"id gone, number found", folge(99, 2, 1), 21, 2, true},
        {"neither", folge(98, 3, 5), std::nullopt, std::nullopt, false},
    };
    // The player is ready before the first page opens, so these cases depend on the search alone
    // and not on the wait for the player.
    spieler.einrichtungBeenden(true);
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        spieler.gespielt.clear();
        // The player is shared by the cases, and an episode left in it from the previous one would
        // influence the next page.
        spieler.aktuell.reset();
        merken(f.eintrag, 90s);
        const auto state = oeffnen(true);
        // The calls of earlier rounds stay in the list, so the page just opened is the last index
        // and not 0.
        details.answer(details.asked.size() - 1, {dreiStaffeln()});
        scheduler.advanceMs(SeriesDetailState::kAbgleichFristMs);
        ruhen();
        EXPECT_EQ(spieler.gespielt, f.gespielt ? QList<qint64>{*f.gespielt} : QList<qint64>());
        if (f.staffel) {
            EXPECT_EQ(state->gezeigteStaffel(), f.staffel);
        }
        // The automatic start has just put the episode into the player, and the button hides for a
        // playing episode. Without the reset, cases one and three would show no button.
        spieler.aktuell.reset();
        EXPECT_EQ(state->fortsetzung().has_value(), f.knopf) << "the button looks only in the entry's season";
    }
}

TEST_F(SeriesDetailStateTest, TheResumeButtonNamesTheEpisodesOwnProgressAndHidesForTheEpisodeThatPlays)
{
    merken(folge(12, 1, 2), 723s);
    const auto state = oeffnen();
    details.answer(0, {dreiStaffeln()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->detailsFertig(); }));
    std::optional<SeriesDetailState::Fortsetzung> weiter = state->fortsetzung();
    ASSERT_TRUE(weiter);
    EXPECT_EQ(weiter->folge.id(), 12);
    EXPECT_EQ(weiter->position, 723s);
    EXPECT_EQ(weiter->eintrag.episodeNum, 2);

    // The player's set-up is still open, so this call has no effect. It is not made up for later
    // either: after the second call the list holds 12 once.
    QCoro::waitFor(state->fortsetzen());
    EXPECT_TRUE(spieler.gespielt.isEmpty()) << "idle until the player is ready";
    spieler.einrichtungBeenden(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->spielerBereit(); }));
    QCoro::waitFor(state->fortsetzen());
    EXPECT_EQ(spieler.gespielt, QList<qint64>{12});
    EXPECT_FALSE(state->fortsetzung()) << "no button for the episode in the player";
}

TEST_F(SeriesDetailStateTest, BothFlagsOnlyStartFromTheBeginningWithTheResumePointReset)
{
    merken(folge(22, 2, 2), 600s);
    SeriesDetails d = dreiStaffeln();
    // The list starts with number 3, so taking its first entry would play 13. The expected 11
    // comes from comparing the episode numbers.
    d.episodes[1] = {folge(13, 1, 3), folge(11, 1, 1), folge(12, 1, 2)};
    spieler.einrichtungBeenden(true);
    const auto state = oeffnen(true, true);
    details.answer(0, {d});
    scheduler.advanceMs(SeriesDetailState::kAbgleichFristMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !spieler.gespielt.isEmpty(); }));
    // Gives a second start time to appear. The saved entry points to 22, which would join the list
    // if the automatic resume ran as well.
    ruhen();
    EXPECT_EQ(spieler.gespielt, QList<qint64>{11}) << "the lowest number of the lowest season, and nothing else";
    const std::optional<SeriesResume> eintrag = profile.seriesResumeFor(5, u"Nordlicht"_s, 2019);
    ASSERT_TRUE(eintrag);
    // The entry now names episode 11 at position 0 instead of 22 at 600 seconds, and the reset
    // does not count 11 as finished.
    EXPECT_EQ(eintrag->episodeId, 11);
    EXPECT_EQ(eintrag->pos, 0);
    EXPECT_FALSE(profile.episodeFinished(11));
}

TEST_F(SeriesDetailStateTest, AutomaticStartsWaitTenSecondsForThePlayerAndAFailedSetUpShowsItsError)
{
    merken(folge(12, 1, 2), 90s);
    {
        const auto state = oeffnen(true);
        details.answer(0, {dreiStaffeln()});
        scheduler.advanceMs(SeriesDetailState::kAbgleichFristMs);
        // The wait for the player begins after the sync check, so the two times are advanced one
        // after the other. One millisecond remains, and the set-up that ends below is still in
        // time.
        scheduler.advanceMs(SeriesDetailState::kSpielerFristMs - 1);
        ruhen();
        EXPECT_TRUE(spieler.gespielt.isEmpty());
        spieler.einrichtungBeenden(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return spieler.gespielt == QList<qint64>{12}; }))
            << "a set-up within ten seconds plays";
    }
    // The fixture's player is already set up, so the late case needs a new one whose set-up is
    // still open.
    FakeEpisodenSpieler zoegernd;
    spieler.gespielt.clear();
    {
        // Built by hand because oeffnen() would pass the fixture's player. The details calls are
        // still shared, which is why this page answers index 1 and the next one index 2.
        SeriesDetailUmgebung umgebung;
        umgebung.details = details.fn();
        umgebung.spieler = &zoegernd;
        umgebung.scheduler = &scheduler;
        SeriesDetailState state(serie(), XtreamClient(XtreamConfig{}), true, false, std::move(umgebung));
        state.start();
        details.answer(1, {dreiStaffeln()});
        scheduler.advanceMs(SeriesDetailState::kAbgleichFristMs);
        scheduler.advanceMs(SeriesDetailState::kSpielerFristMs);
        ruhen();
        // The wait is already over when the set-up fails, yet the page still takes over the error
        // text.
        zoegernd.einrichtungBeenden(false, u"PlayerController.init() ist gescheitert."_s);
        ruhen();
        EXPECT_TRUE(zoegernd.gespielt.isEmpty()) << "a set-up after ten seconds starts nothing by itself";
        EXPECT_EQ(state.spielerFehler(), u"PlayerController.init() ist gescheitert."_s);
        EXPECT_FALSE(state.spielerBereit());
    }
    const auto ohneSpieler = oeffnen(true, false, false);
    details.answer(2, {dreiStaffeln()});
    scheduler.advanceMs(SeriesDetailState::kAbgleichFristMs);
    ruhen();
    EXPECT_FALSE(ohneSpieler->spielerBereit());
    EXPECT_FALSE(ohneSpieler->spielerFehler()) << "no player is no error";
}

TEST_F(SeriesDetailStateTest, AnEpisodeStartedWhileTheAutomaticResumeWaitsIsNotReplacedByIt)
{
    merken(folge(12, 1, 2), 90s);
    spieler.einrichtungBeenden(true);
    const auto state = oeffnen(true);
    details.answer(0, {dreiStaffeln()});
    // With player and details both ready, the sync check is the one thing that still holds back
    // the automatic resume.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->spielerBereit() && state->detailsFertig(); }));
    // The sync check still runs when the user picks an episode.
    QCoro::waitFor(state->spielen(folge(31, 3, 1)));
    // Now the automatic resume comes due. If it ignored the user's choice, 12 would follow 31 in
    // the list.
    scheduler.advanceMs(SeriesDetailState::kAbgleichFristMs);
    ruhen();
    EXPECT_EQ(spieler.gespielt, QList<qint64>{31});
}

TEST_F(SeriesDetailStateTest, APageClosedDuringTheSyncCheckChangesNothing)
{
    merken(folge(12, 1, 2), 90s);
    spieler.einrichtungBeenden(true);
    auto state = oeffnen(true);
    details.answer(0, {dreiStaffeln()});
    // Lets the details arrive first, so the page closes while it waits for the sync check and not
    // while it is loading.
    ruhen();
    state.reset();
    EXPECT_EQ(gate.gestartet, 1);
    EXPECT_EQ(gate.gestoppt, 1);
    // The sum of the page's waits, so a timer that outlived the page would come due here and show
    // up as a playback, a metadata request or a second stop of the gate.
    scheduler.advanceMs(SeriesDetailState::kAbgleichFristMs + SeriesDetailState::kSpielerFristMs +
                        DetailWartezeit::kErstesSpielenMs + DetailWartezeit::kNachSpielenMs);
    ruhen();
    EXPECT_TRUE(spieler.gespielt.isEmpty());
    EXPECT_TRUE(tmdb.apiRequests().isEmpty());
    EXPECT_EQ(gate.gestoppt, 1);
}

TEST_F(SeriesDetailStateTest, FailedDetailsStillGetRatingTrailerAndCastTwoSecondsAfterOpening)
{
    // Name and year match serie(), and the id 77 found here leads to the three addresses answered
    // below.
    tmdb.answer("/search/tv", R"({"results":[{"id":77,"name":"Nordlicht","first_air_date":"2019-03-05"}]})");
    tmdb.answer("/tv/77/content_ratings", R"({"results":[{"iso_3166_1":"DE","rating":"12"}]})");
    tmdb.answer("/tv/77/videos", R"({"results":[{"site":"YouTube","key":"abcdefghijk","type":"Trailer"}]})");
    tmdb.answer("/tv/77/credits", R"({"cast":[{"id":1,"name":"Ana Berg","character":"Lotsin"}]})");
    const auto state = oeffnen();
    details.answer(0, ProviderResult<SeriesDetails>::failed({u"Zeitüberschreitung"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->detailsFertig(); }));
    EXPECT_TRUE(state->staffeln().isEmpty());
    EXPECT_EQ(state->beschreibung(), u"Der eigene Text der Serie."_s);

    // Stops one millisecond before the wait ends. The single millisecond after it then shows that
    // the requests start exactly at its end.
    scheduler.advanceMs(DetailWartezeit::kWarteMs - 1);
    ruhen();
    EXPECT_TRUE(tmdb.apiRequests().isEmpty()) << "nothing is asked before the wait";
    scheduler.advanceMs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->trailerKey().has_value() && state->fsk().has_value(); }));
    EXPECT_EQ(state->fsk(), 12);
    EXPECT_EQ(state->trailerKey(), u"abcdefghijk"_s);
    const QList<Person> besetzung = QCoro::waitFor(state->besetzung());
    ASSERT_EQ(besetzung.size(), 1);
    EXPECT_EQ(besetzung.first().name, u"Ana Berg"_s);
}

TEST_F(SeriesDetailStateTest, DownloadsNameEachEpisodeAndTakeTheExtensionOfItsAddress)
{
    // Stored under the id of serie(). The download below has to receive this 16, although the
    // details carry no age rating.
    fsk.putSeries(5, 16);
    SeriesDetails d;
    // Season 2 goes in first, while the expected titles begin with season 1. The extension comes
    // from the path in lower case, so MKV gives mkv and the dot in the query string does not
    // matter.
    d.episodes[2] = {folge(21, 2, 1, u"http://127.0.0.1:9/series/u/p/21.MKV?token=a.b"_s)};
    // Three addresses without a usable extension, which all become mp4: abcde is too long, the
    // second has no dot, and in the third the dot belongs to a directory.
    d.episodes[1] = {folge(11, 1, 1, u"http://127.0.0.1:9/series/u/p/11.abcde"_s),
                     folge(12, 1, 2, u"http://127.0.0.1:9/series/u/p/ohne-punkt"_s),
                     folge(13, 1, 3, u"http://127.0.0.1:9/series/a.b/13"_s)};
    const auto state = oeffnen();
    details.answer(0, {d});
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->detailsFertig(); }));

    EXPECT_EQ(QCoro::waitFor(state->herunterladen(state->folgenFuer(u"all"_s))).angenommen, 4);
    QStringList titel, endungen;
    for (const SeriesEpisode &e : geladen) {
        titel << e.title;
        endungen << e.ext;
    }
    EXPECT_EQ(titel, (QStringList{u"Nordlicht S01E01 Folge 11"_s, u"Nordlicht S01E02 Folge 12"_s,
                                  u"Nordlicht S01E03 Folge 13"_s, u"Nordlicht S02E01 Folge 21"_s}));
    EXPECT_EQ(endungen, (QStringList{u"mp4"_s, u"mp4"_s, u"mp4"_s, u"mkv"_s}));
    EXPECT_EQ(geladen.first().dur, 2700);
    EXPECT_EQ(geladenFsk, 16);
    EXPECT_EQ(geladenName, u"Nordlicht"_s);

    // Three is the size of season 1, the one shown when there is no progress. Season 2 would give
    // one.
    EXPECT_EQ(state->folgenFuer(u"season"_s).size(), 3);
    geladen.clear();
    EXPECT_EQ(QCoro::waitFor(state->herunterladen({})).angenommen, 0);
    EXPECT_TRUE(geladen.isEmpty()) << "nothing to download asks nothing";
}

TEST(SeriesDownloadMeldung, SaysWhatWasQueuedWhatWaitsForTomorrowAndWhyNothingWas)
{
    const LEn l;
    // anzahl is the number of episodes requested and start.angenommen the number accepted. With 3
    // of 10 accepted, the text names 3, the remaining 7 and the limit of 5. Zero accepted without
    // a reason means the limit is reached, while a folder failure gets its own translated text
    // instead of the German one it carries. Messages about something left out stay for 6 seconds,
    // the others for 4.
    const struct
    {
        SeriesDownloadStart start;
        int anzahl;
        QString text;
        qint64 ms;
    } faelle[] = {
        {{3, {}}, 10, l.dlLimitPartial(3, 7, 5), 6000},
        {{10, {}}, 10, l.vsDownloadingWhat(u"Season 1"_s, 10, l.vsEpisodePlural()), 4000},
        {{1, {}}, 1, l.vsDownloadingWhat(u"Season 1"_s, 1, l.vsEpisodeSingular()), 4000},
        {{0, {}}, 4, l.dlLimitReached(5), 6000},
        {{0, u"Der Aufnahmeordner ließ sich nicht anlegen."_s, RecordingFailure::folder},
         4,
         u"The recordings folder could not be created."_s,
         6000},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.text.toStdString());
        const SeriesDetailScreen::Meldung m =
            SeriesDetailScreen::downloadMeldung(l, f.start, f.anzahl, u"Season 1"_s, 5);
        EXPECT_EQ(m.text, f.text);
        EXPECT_EQ(m.dauerMs, f.ms);
    }
    // The table takes its expected texts from the same functions as the code, so swapped numbers
    // inside the translation would go unnoticed there. This line checks the wording itself.
    EXPECT_TRUE(l.dlLimitPartial(3, 7, 5).contains(u"3 episodes"_s) && l.dlLimitPartial(3, 7, 5).contains(u"7 more"_s));
}

} // namespace
