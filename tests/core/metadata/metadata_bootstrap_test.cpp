/*
 * Runs MetadataBootstrap on fake time against a fake provider and a fake film service and checks
 * which requests go out and when. SetUp points process-wide settings and the seams at objects of
 * the fixture, and TearDown takes the seams down again. A test calls start, keeps its task and
 * lets bis alternate between waiting for real replies and jumping the fake clock, until a
 * collector reports a progress that is no longer running. The recorded requests and the ratings
 * cache then show the outcome.
 */
#include "core/config/app_settings.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "core/metadata/metadata_bootstrap.h"
#include "core/metadata/release_date_worker.h"
#include "core/metadata/reported_failure.h"
#include "core/metadata/series_fsk_worker.h"
#include "core/metadata/workload_gate.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/series_library.h"
#include "support/fake_player_api.h"
#include "support/fake_scheduler.h"
#include "support/fake_tmdb.h"
#include "support/temp_app_root.h"
#include "support/work_under_way.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tolvek;
using test::FakeScheduler;

namespace bootstrap_test {

class MetadataBootstrapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmdb.start());
        ASSERT_TRUE(api.start());
        m_config = TmdbConfig::current();
        TmdbConfig::setCurrent(tmdb.config());
        AppSettings &s = AppSettings::instance();
        m_schluessel = s.tmdbApiKey.text();
        m_automatik = s.metadatenAutomatik;
        m_host = s.xtreamHost;
        s.tmdbApiKey = tmdb.key();
        // Off unless a test turns it on, so by default start collects the series and leaves the
        // films alone.
        s.metadatenAutomatik = false;
        s.xtreamHost = api.baseUrl();
        s.xtreamUsername = QStringLiteral("user");
        s.xtreamPassword = QStringLiteral("pw");
        AdressWahl::instance().uebernehmen({api.baseUrl()}, {});
        s.revision.set(s.revision.value() + 1); // no list of another test's provider is held
        api.answer(QString(), R"({"user_info":{"auth":1,"status":"Active"}})");
        api.answer(QStringLiteral("get_series"), R"([{"series_id":"77","name":"Serie 77"}])");
        api.answer(QStringLiteral("get_vod_streams"), R"([{"stream_id":"5","name":"Film 5","tmdb":"5"}])");
        // Series 77 is searched by its name, found as id 77 and rated 12 there, so a 12 in the
        // cache proves the path from the provider's list to the rating.
        tmdb.answer("/search/tv", R"({"results":[{"id":77,"name":"Serie 77"}]})");
        tmdb.answer("/tv/77/content_ratings", R"({"results":[{"iso_3166_1":"DE","rating":"12"}]})");
        tmdb.answer("/movie/5", R"({"id":5,"genres":[{"id":18,"name":"Drama"}]})");
        // The seams take plain pointers to members of the fixture, which is why TearDown sets them
        // to null before the members are destroyed.
        Seam<WorkloadGate>::install(&gate);
        Seam<FskCache>::install(&fsk);
        Seam<GenreCache>::install(&genres);
        Seam<SeriesFskWorker>::install(&serien);
        Seam<ReleaseDateWorker>::install(&filme);
    }
    void TearDown() override
    {
        Seam<ReleaseDateWorker>::install(nullptr);
        Seam<SeriesFskWorker>::install(nullptr);
        Seam<GenreCache>::install(nullptr);
        Seam<FskCache>::install(nullptr);
        Seam<WorkloadGate>::install(nullptr);
        AppSettings &s = AppSettings::instance();
        s.tmdbApiKey = m_schluessel;
        s.metadatenAutomatik = m_automatik;
        s.xtreamHost = m_host;
        s.revision.set(s.revision.value() + 1);
        TmdbConfig::setCurrent(m_config);
    }

    /// Moves the fake time on by every pause until `fertig` holds.
    bool bis(const std::function<bool()> &fertig)
    {
        // At most 100 jumps, so a pass that keeps pausing gives false instead of looping on.
        for (int schritte = 0; schritte < 100; ++schritte) {
            if (!QTest::qWaitFor([&] { return fertig() || scheduler.pendingCount() > 0; }, 30000))
                return false;
            // Has to come before the jump: the wait may have ended with no timer pending, and then
            // there is no due time to read.
            if (fertig())
                return true;
            // Jumps exactly to the earliest timer: one due at 3000 with the clock at 2999 gives a
            // step of 1 ms.
            scheduler.advanceMs(*scheduler.nextDueMs() - scheduler.clock.monotonicMs());
        }
        return false;
    }
    bool fertig(MetadatenSammler &sammler)
    {
        // No progress at all counts as not finished, so waiting for a collector that has not
        // started yet does not end early.
        return sammler.progress().value() && !sammler.progress().value()->running;
    }

    test::TempAppRoot root;
    FakeScheduler scheduler;
    test::FakeTmdb tmdb;
    test::FakePlayerApi api;
    WorkloadGate gate{&scheduler};
    AnbieterBremse bremse{&scheduler.clock};
    FskCache fsk;
    GenreCache genres;
    SeriesFskWorker serien{{&scheduler, &scheduler.clock, &bremse}};
    ReleaseDateWorker filme{{&scheduler, &scheduler.clock, &bremse}};

private:
    TmdbConfig m_config;
    QString m_schluessel;
    QString m_host;
    bool m_automatik = false;
};

TEST_F(MetadataBootstrapTest, StartsOnceAfterThreeSecondsWithTheSeriesTheFilmsOnlyWithTheAutomatik)
{
    MetadataBootstrap start(&scheduler, &bremse);
    QCoro::Task<> erster = start.start();
    // One millisecond short of the delay; a request sent too early gets the time to show up before
    // the check.
    scheduler.advanceMs(2999);
    ASSERT_TRUE(test::letWorkUnderWayEnd());
    EXPECT_TRUE(api.actions().isEmpty()) << "nothing before 3 seconds";
    ASSERT_TRUE(bis([&] { return fertig(serien); }));
    EXPECT_EQ(fsk.seriesFsk(77), 12);
    EXPECT_FALSE(api.actions().contains(QStringLiteral("get_vod_streams")));
    EXPECT_FALSE(filme.progress().value().has_value());

    QCoro::waitFor(start.start());
    EXPECT_EQ(api.actions().count(QStringLiteral("get_series")), 1) << "only the first call starts";
}

// The series pass takes the series list the lists of the access already hold instead of asking the provider again.
TEST_F(MetadataBootstrapTest, TheSeriesPassUsesTheHeldSeriesListOfTheAccess)
{
    // This fetch is the one get_series counted at the end.
    ASSERT_TRUE(QCoro::waitFor(SeriesLibrary::instance().get()).ok());
    MetadataBootstrap start(&scheduler, &bremse);
    QCoro::Task<> laeuft = start.start();
    ASSERT_TRUE(bis([&] { return fertig(serien); }));
    EXPECT_EQ(fsk.seriesFsk(77), 12);
    EXPECT_EQ(api.actions().count(QStringLiteral("get_series")), 1);
}

TEST_F(MetadataBootstrapTest, TheFilmCollectorWaitsForAProviderPauseTheSeriesOneForAKey)
{
    AppSettings::instance().metadatenAutomatik = true;
    AppSettings::instance().tmdbApiKey = QString();
    {
        // The first bootstrap ends with this block. The second half needs a new one, because an
        // object starts only on its first call.
        MetadataBootstrap start(&scheduler, &bremse);
        QCoro::Task<> laeuft = start.start();
        scheduler.advanceMs(MetadataBootstrap::kVerzoegerungMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return api.actions().contains(QStringLiteral("get_vod_streams")); }, 30000));
        ASSERT_TRUE(test::letWorkUnderWayEnd());
        EXPECT_FALSE(filme.progress().value().has_value()) << "the film collector has nothing to do without a key";
        EXPECT_FALSE(api.actions().contains(QStringLiteral("get_series"))) << "no series without a key";
        EXPECT_TRUE(tmdb.apiRequests().isEmpty());
    }

    AppSettings::instance().tmdbApiKey = tmdb.key();
    ReportedFailure gesperrt;
    gesperrt.host = QUrl(api.baseUrl()).host();
    gesperrt.status = 403;
    gesperrt.text = QStringLiteral("403");
    ASSERT_TRUE(bremse.melde(gesperrt));
    // The first half has already asked for the film list, so the check compares with this count
    // and not with zero.
    const qsizetype gelesen = api.actions().count(QStringLiteral("get_vod_streams"));
    MetadataBootstrap start(&scheduler, &bremse);
    QCoro::Task<> laeuft = start.start();
    // The series pass reaches its end although the provider is paused, which gives the test a
    // point at which to look for a film request.
    ASSERT_TRUE(bis([&] { return fertig(serien); }));
    EXPECT_EQ(api.actions().count(QStringLiteral("get_vod_streams")), gelesen) << "the provider is paused";
}

} // namespace bootstrap_test
