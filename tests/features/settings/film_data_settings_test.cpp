#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "core/metadata/anbieter_bremse.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "core/metadata/release_date_worker.h"
#include "core/metadata/series_fsk_worker.h"
#include "core/metadata/workload_gate.h"
#include "core/xtream/release_date_cache.h"
#include "core/xtream/series_library.h"
#include "core/xtream/vod_library.h"
#include "features/settings/filmdaten_karte.h"
#include "features/settings/settings_row.h"
#include "features/settings/settings_ziele.h"
#include "features/settings/tmdb_sammel_bereich.h"
#include "features/settings/tmdb_settings_screen.h"
#include "features/shared/bremse_zeit.h"
#include "features/support/tastatur_tippen.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/failing_file_calls.h"
#include "support/fake_player_api.h"
#include "support/fake_tmdb.h"
#include "support/held_file_worker.h"
#include "support/screen_harness.h"
#include "support/work_under_way.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// The key page and the access settings over a plain first page, with collectors of its own on the harness's fake time and a loopback
// provider and film-metadata service.
class TmdbSettingsTest : public ::testing::Test
{
public:
    TmdbSettingsTest() { einrichten(); }
    explicit TmdbSettingsTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    ~TmdbSettingsTest() override
    {
        h.waitForFrames();
        Messenger::instance().schliessen();
        Seam<ReleaseDateWorker>::install(nullptr);
        Seam<SeriesFskWorker>::install(nullptr);
        Seam<WorkloadGate>::install(nullptr);
        Seam<FskCache>::install(nullptr);
        Seam<GenreCache>::install(nullptr);
        TmdbConfig::setCurrent(m_config);
        AnbieterBremse::instance().gesperrtBis().set(std::nullopt);
        AnbieterBremse::instance().gesperrtBisAuf(BremsSpur::tmdb).set(std::nullopt);
        AppSettings &e = AppSettings::instance();
        e.tmdbApiKey = m_schluessel;
        e.playlists = m_playlists;
        e.activePlaylistId = m_aktiv;
        e.metadatenAutomatik = m_automatik;
        e.trailerYoutubeOk = m_trailer;
    }

    void einrichten()
    {
        const bool tv = AppSettings::instance().tvMode;
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings &e = AppSettings::instance();
        e.tvMode = tv;
        m_schluessel = e.tmdbApiKey;
        m_playlists = e.playlists;
        m_aktiv = e.activePlaylistId;
        m_automatik = e.metadatenAutomatik;
        m_trailer = e.trailerYoutubeOk;
        e.tmdbApiKey = QString();
        m_config = TmdbConfig::current();
        EXPECT_TRUE(tmdb.start());
        TmdbConfig::setCurrent(tmdb.config());
        Seam<ReleaseDateWorker>::install(&filme);
        Seam<SeriesFskWorker>::install(&serien);
        Seam<WorkloadGate>::install(&gate);
        Seam<FskCache>::install(&fsk);
        Seam<GenreCache>::install(&genres);
        QCoro::waitFor(bremse.init());
        EXPECT_TRUE(api.start());
        api.answer(QString(), R"({"user_info":{"auth":1}})");
        api.answer(u"get_vod_categories"_s, R"([{"category_id":"1","category_name":"Kino"}])");
        api.answer(u"get_vod_streams"_s, R"([{"stream_id":"901","name":"Film 901","category_id":"1"},)"
                                         R"({"stream_id":"902","name":"Film 902"},)"
                                         R"({"stream_id":"903","name":"Film 903"},)"
                                         R"({"stream_id":"904","name":"Film 904"}])");
        api.answer(u"get_series"_s, R"([{"series_id":"77","name":"Serie 77"}])");
        tmdb.answer("/search/movie", R"({"results":[]})");
        tmdb.answer("/search/tv", R"({"results":[]})");
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    void linie(bool versiegelt = false)
    {
        AccessOptions optionen;
        optionen.hidden = versiegelt;
        QCoro::waitFor(AppSettings::instance().saveAccess(api.baseUrl(), u"pw"_s, u"anna"_s, std::move(optionen)));
        VodLibrary::instance().refresh();
        SeriesLibrary::instance().refresh();
    }
    void oeffnen()
    {
        Navigator::instance().push([](QWidget *parent) { return new TmdbSettingsScreen(parent); });
        h.waitForFrames();
        ASSERT_NE(seite(), nullptr);
    }
    TmdbSettingsScreen *seite() { return qobject_cast<TmdbSettingsScreen *>(Navigator::instance().top()); }
    template <class T = QWidget> T *teil(const QString &name)
    {
        for (T *w : Navigator::instance().top()->findChildren<T *>(name)) {
            if (w->isVisible())
                return w;
        }
        return nullptr;
    }
    QString text(const QString &name)
    {
        auto *l = teil<QLabel>(name);
        return l ? l->text() : QString();
    }
    QLineEdit *feld() { return teil(u"tmdb-schluessel"_s)->parentWidget()->findChild<QLineEdit *>(); }
    void klick(const QString &name)
    {
        auto *knopf = teil<QPushButton>(name);
        ASSERT_NE(knopf, nullptr) << name.toStdString();
        knopf->click();
        h.waitForFrames();
    }
    QString meldung()
    {
        const QString gezeigt = Messenger::instance().sichtbarerText();
        Messenger::instance().schliessen();
        return gezeigt;
    }
    QPushButton *dialogKnopf(const QString &name)
    {
        for (auto *knopf : h.window()->findChildren<QPushButton *>(name))
            if (knopf->isVisible())
                return knopf;
        return nullptr;
    }
    /// Moves the fake time on until `bis` holds; false when it does not within a minute (a hang).
    bool treiben(const std::function<bool()> &bis)
    {
        for (const QDeadlineTimer frist(60'000); !bis() && !frist.hasExpired();) {
            QTest::qWait(5);
            h.advanceMs(300);
        }
        return bis();
    }

    ScreenHarness h;
    FakePlayerApi api;
    FakeTmdb tmdb;
    WorkloadGate gate{&h.scheduler()};
    AnbieterBremse bremse{&h.scheduler().clock};
    FskCache fsk;
    GenreCache genres;
    ReleaseDateWorker filme{{&h.scheduler(), &h.scheduler().clock, &bremse}};
    SeriesFskWorker serien{{&h.scheduler(), &h.scheduler().clock, &bremse}};

private:
    SealedValue m_schluessel;
    bool m_automatik = false;
    std::optional<bool> m_trailer;
    QList<PlaylistEintrag> m_playlists;
    QString m_aktiv;
    TmdbConfig m_config;
};

class TmdbSettingsScreenTest : public TmdbSettingsTest
{};

// Blanks, the placeholder and a key pasted with blanks: only the last is stored, trimmed, and the page turns active;
// Deactivate empties field and key and takes the collect section away.
TEST_F(TmdbSettingsScreenTest, AKeyIsStoredTrimmedAndDeactivatingRemovesIt)
{
    linie();
    oeffnen();
    EXPECT_EQ(text(u"tmdb-chip-text"_s), "Not active");
    EXPECT_EQ(teil<QPushButton>(u"tmdb-anwenden"_s)->text(), "Activate");
    EXPECT_EQ(teil(u"tmdb-entfernen"_s), nullptr);
    EXPECT_EQ(teil(u"tmdb-sammeln"_s), nullptr);
    EXPECT_EQ(teil<QLabel>(u"tmdb-anmeldeseite"_s)->text(), "https://www.themoviedb.org/signup");
    EXPECT_EQ(feld()->echoMode(), QLineEdit::Password);

    for (const QString &abgelehnt : {u"   "_s, u" HIER_TMDB_KEY_EINTRAGEN "_s}) {
        feld()->setText(abgelehnt);
        klick(u"tmdb-anwenden"_s);
        EXPECT_EQ(meldung(), "Please paste a key first.");
        EXPECT_FALSE(AppSettings::instance().tmdbKeyConfigured());
        EXPECT_TRUE(AppSettings::instance().tmdbApiKey.isEmpty());
    }

    feld()->setText(u"  abc123  "_s);
    klick(u"tmdb-anwenden"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(u"tmdb-chip-text"_s) == "Active"; }, 5000));
    h.waitForFrames();
    EXPECT_EQ(AppSettings::instance().tmdbApiKey.text(), "abc123");
    EXPECT_EQ(meldung(), "TMDB add-on active — cast and age-rating analysis are starting in the background.");
    EXPECT_EQ(teil<QPushButton>(u"tmdb-anwenden"_s)->text(), "Update key");
    ASSERT_NE(teil<QPushButton>(u"tmdb-entfernen"_s), nullptr);
    EXPECT_EQ(teil<QPushButton>(u"tmdb-entfernen"_s)->text(), "Deactivate");
    EXPECT_NE(teil(u"tmdb-sammeln-start"_s), nullptr);
    // The key is not tried against the service.
    EXPECT_TRUE(tmdb.apiRequests().isEmpty());

    klick(u"tmdb-entfernen"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(u"tmdb-chip-text"_s) == "Not active"; }, 5000));
    h.waitForFrames();
    EXPECT_TRUE(AppSettings::instance().tmdbApiKey.isEmpty());
    EXPECT_EQ(feld()->text(), "");
    EXPECT_EQ(teil(u"tmdb-entfernen"_s), nullptr);
    EXPECT_EQ(teil(u"tmdb-sammeln"_s), nullptr);
    EXPECT_EQ(meldung(), "");
}

// On a sealed line a stored key is the provider's: a locked row instead of field and buttons. Without a key the
// field is there as usual.
TEST_F(TmdbSettingsScreenTest, ASealedLineShowsTheLockRowOnlyWithAKey)
{
    linie(true);
    oeffnen();
    EXPECT_EQ(teil(u"tmdb-vom-anbieter"_s), nullptr);
    EXPECT_NE(teil(u"tmdb-schluessel"_s), nullptr);
    Navigator::instance().pop();
    h.waitForFrames();

    AppSettings::instance().tmdbApiKey = u"vom-anbieter"_s;
    oeffnen();
    EXPECT_EQ(text(u"tmdb-vom-anbieter-text"_s), "Your provider has stored the TMDB key.");
    EXPECT_EQ(teil(u"tmdb-schluessel"_s), nullptr);
    EXPECT_EQ(teil(u"tmdb-anwenden"_s), nullptr);
    EXPECT_EQ(teil(u"tmdb-entfernen"_s), nullptr);
    for (QLineEdit *f : seite()->findChildren<QLineEdit *>())
        EXPECT_NE(f->text(), "vom-anbieter");
    EXPECT_NE(teil(u"tmdb-sammeln-start"_s), nullptr);
}

// The section shows a pass that runs anywhere: its bar (moving without a value while the total is 0), its count
// and Stop in place of the fetch button.
TEST_F(TmdbSettingsScreenTest, TheCollectSectionFollowsTheFilmCollector)
{
    linie();
    AppSettings::instance().tmdbApiKey = tmdb.key();
    oeffnen();
    filme.progress().set(ReleaseWorkerProgress{0, 0, true});
    EXPECT_EQ(teil(u"tmdb-sammeln-start"_s), nullptr);
    EXPECT_EQ(teil<QProgressBar>(u"tmdb-sammeln-balken"_s)->maximum(), 0);
    filme.progress().set(ReleaseWorkerProgress{30, 120, true});
    EXPECT_EQ(teil<QProgressBar>(u"tmdb-sammeln-balken"_s)->maximum(), 120);
    EXPECT_EQ(teil<QProgressBar>(u"tmdb-sammeln-balken"_s)->value(), 30);
    EXPECT_EQ(text(u"tmdb-sammeln-zaehler"_s), "30 of 120");
    EXPECT_EQ(teil<QPushButton>(u"tmdb-sammeln-stop"_s)->text(), "Stop");
    h.hoverSweep();
    h.savePicture(u"tmdb_settings"_s);
    filme.progress().set(ReleaseWorkerProgress{120, 120, false});
    EXPECT_TRUE(teil<QPushButton>(u"tmdb-sammeln-start"_s)->isEnabled());
    EXPECT_EQ(teil(u"tmdb-sammeln-stop"_s), nullptr);
}

class TmdbSammelnTest : public TmdbSettingsTest
{
public:
    TmdbSammelnTest()
    {
        linie();
        AppSettings::instance().tmdbApiKey = tmdb.key();
        oeffnen();
    }
    /// Fetch, then "Start now" in the dialog.
    void starten()
    {
        klick(u"tmdb-sammeln-start"_s);
        QPushButton *jetzt = dialogKnopf(u"tmdb-sammeln-jetzt"_s);
        ASSERT_NE(jetzt, nullptr);
        EXPECT_TRUE(jetzt->hasFocus());
        jetzt->click();
        h.waitForFrames();
    }
    bool filmPassLaeuft() { return filme.progress().value() && filme.progress().value()->running; }
};

// Cancel starts nothing; "Start now" runs the film pass over every film, then the series pass, and the button
// comes back.
TEST_F(TmdbSammelnTest, AFullCollectionRunsFilmsThenSeries)
{
    klick(u"tmdb-sammeln-start"_s);
    dialogKnopf(u"tmdb-sammeln-abbrechen"_s)->click();
    h.waitForFrames();
    EXPECT_FALSE(seite()->findChild<TmdbSammelBereich *>()->laeuft());
    EXPECT_FALSE(api.actions().contains(u"get_vod_streams"_s));

    starten();
    EXPECT_TRUE(seite()->findChild<TmdbSammelBereich *>()->laeuft());
    // Fetching the lists and the series pass show no film pass: the section still shows that it works.
    bool ohneFortschritt = false;
    ASSERT_TRUE(treiben([this, &ohneFortschritt] {
        const bool laeuft = seite()->findChild<TmdbSammelBereich *>()->laeuft();
        if (laeuft && !teil(u"tmdb-sammeln-balken"_s) && !teil(u"tmdb-sammeln-wartet"_s))
            ohneFortschritt = true;
        return !laeuft;
    }));
    EXPECT_FALSE(ohneFortschritt) << "a collection under way always shows a moving bar";
    EXPECT_EQ(teil(u"tmdb-sammeln-wartet"_s), nullptr);
    EXPECT_EQ(filme.progress().value(), (ReleaseWorkerProgress{4, 4, false}));
    EXPECT_EQ(serien.progress().value(), (ReleaseWorkerProgress{1, 1, false}));
    EXPECT_TRUE(api.actions().contains(u"get_vod_categories"_s));
    EXPECT_TRUE(teil<QPushButton>(u"tmdb-sammeln-start"_s)->isEnabled());
}

// Stop ends the film pass early and the fetch button shows again; a page closed during the film pass lets that pass
// end but starts no series pass.
TEST_F(TmdbSammelnTest, StopAndClosingEndTheCollectionEarly)
{
    starten();
    ASSERT_TRUE(treiben([this] { return filmPassLaeuft(); }));
    klick(u"tmdb-sammeln-stop"_s);
    ASSERT_TRUE(treiben([this] { return !filmPassLaeuft(); }));
    EXPECT_LT(filme.progress().value()->done, 4);
    ASSERT_TRUE(treiben([this] { return !seite()->findChild<TmdbSammelBereich *>()->laeuft(); }));
    EXPECT_NE(teil(u"tmdb-sammeln-start"_s), nullptr);

    serien.progress().set(std::nullopt);
    const qsizetype serienVorher = api.actions().count(u"get_series"_s);
    starten();
    ASSERT_TRUE(treiben([this] { return filmPassLaeuft(); }));
    Navigator::instance().pop();
    h.waitForFrames();
    ASSERT_TRUE(treiben([this] { return !filme.laeuft(); }));
    // The films the stopped pass looked up are done already.
    EXPECT_EQ(filme.progress().value()->done, filme.progress().value()->total);
    for (int i = 0; i < 10; ++i)
        h.advanceMs(300);
    EXPECT_EQ(serien.progress().value(), std::nullopt);
    EXPECT_EQ(api.actions().count(u"get_series"_s), serienVorher);
}

class FilmdatenKarteTest : public TmdbSettingsTest
{
public:
    FilmdatenKarteTest()
    {
        linie();
        // Films the other tests never collect: 9101 and 9102 have date and genre, 9103 has neither; one series.
        api.answer(u"get_vod_streams"_s, R"([{"stream_id":"9101","name":"Film 9101"},)"
                                         R"({"stream_id":"9102","name":"Film 9102"},)"
                                         R"({"stream_id":"9103","name":"Film 9103"}])");
        api.answer(u"get_series"_s, R"([{"series_id":"9177","name":"Serie 9177"}])");
        QCoro::waitFor(ReleaseDateCache::instance().init());
        for (const qint64 id : {9101, 9102}) {
            ReleaseDateCache::instance().put(id, QDate(2020, 1, 1));
            genres.put(id, u"Drama"_s);
        }
    }
    void zugangOeffnen()
    {
        Navigator::instance().push(settingsZielRoute(SettingsZiel::zugangsdaten, u"Access"_s));
        h.waitForFrames();
        ASSERT_NE(karte(), nullptr);
    }
    FilmdatenKarte *karte() { return Navigator::instance().top()->findChild<FilmdatenKarte *>(); }
    bool gezaehlt() { return karte()->fehlend() != -1; }
    void zeigeKarte()
    {
        Navigator::instance().top()->findChild<QScrollArea *>()->ensureWidgetVisible(karte(), 0, 0);
        h.waitForFrames();
    }
};

// Without a key a film counts as missing only without date or genre, every series without a rating; with a key the
// films' ratings count too. An unreachable provider ends in the failure line, never in "complete", and offers no
// "Load now".
TEST_F(FilmdatenKarteTest, TheCountTellsWhatIsMissing)
{
    api.answer(u"get_vod_streams"_s, {HttpTestServer::Reply{200, R"([{"stream_id":"9101","name":"Film 9101"}])", {}, 300}});
    zugangOeffnen();
    EXPECT_NE(teil<QProgressBar>(u"filmdaten-zaehlt"_s), nullptr);
    EXPECT_EQ(teil(u"filmdaten-zaehlung"_s), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return gezaehlt(); }, 10'000));
    h.waitForFrames();
    EXPECT_EQ(karte()->fehlend(), 1);
    EXPECT_EQ(teil(u"filmdaten-zaehlt"_s), nullptr);
    Navigator::instance().pop();

    struct Fall
    {
        const char *filme;
        bool mitSchluessel;
        int fehlend;
        const char *zeile;
    };
    const QByteArray alle = R"([{"stream_id":"9101","name":"A"},{"stream_id":"9102","name":"B"},)"
                            R"({"stream_id":"9103","name":"C"}])";
    for (const Fall &fall : {Fall{alle.constData(), false, 2,
                                  "2 titles are still waiting for extra data (date, age rating, genre)."},
                             Fall{alle.constData(), true, 4,
                                  "4 titles are still waiting for extra data (date, age rating, genre)."},
                             Fall{nullptr, false, -2, "The count is unavailable right now."}}) {
        SCOPED_TRACE(fall.fehlend);
        AppSettings::instance().tmdbApiKey = fall.mitSchluessel ? tmdb.key() : QString();
        if (fall.filme)
            api.answer(u"get_vod_streams"_s, QByteArray(fall.filme));
        else
            api.answer(u"get_vod_streams"_s, {HttpTestServer::Reply{500, "{}"}});
        VodLibrary::instance().refresh();
        zugangOeffnen();
        ASSERT_TRUE(QTest::qWaitFor([this] { return gezaehlt(); }, 10'000));
        h.waitForFrames();
        EXPECT_EQ(karte()->fehlend(), fall.fehlend);
        EXPECT_EQ(text(u"filmdaten-zaehlung"_s), fall.zeile);
        EXPECT_EQ(teil(u"filmdaten-laden"_s) != nullptr, fall.fehlend > 0);
        if (fall.fehlend == 2) {
            zeigeKarte();
            h.hoverSweep();
            h.savePicture(u"film_data_card"_s);
        }
        Navigator::instance().pop();
        h.waitForFrames();
    }

    // A page closed while the count is under way is left alone by its answer.
    api.answer(u"get_vod_streams"_s, {HttpTestServer::Reply{200, alle, {}, 300}});
    VodLibrary::instance().refresh();
    zugangOeffnen();
    Navigator::instance().pop();
    h.waitForFrames();
    const ProviderResult<QList<VodItem>> geteilt = QCoro::waitFor(VodLibrary::instance().get());
    EXPECT_TRUE(geteilt.ok());
    ASSERT_TRUE(letWorkUnderWayEnd());
    h.waitForFrames();
}

// While the provider is paused its notice tells until when and "Load now" is not offered; a pause of the
// film-metadata service has its own line.
TEST_F(FilmdatenKarteTest, APausedProviderHidesLoadNow)
{
    const QDateTime bis = QDateTime::currentDateTime().addSecs(3600);
    AnbieterBremse::instance().gesperrtBis().set(bis);
    AnbieterBremse::instance().gesperrtBisAuf(BremsSpur::tmdb).set(bis);
    zugangOeffnen();
    ASSERT_TRUE(QTest::qWaitFor([this] { return gezaehlt(); }, 10'000));
    h.waitForFrames();
    EXPECT_EQ(karte()->fehlend(), 2);
    const QString zeit = bremseZeitText(karte(), bis);
    EXPECT_EQ(text(u"filmdaten-anbieter-pause"_s),
              u"Your provider is currently refusing further requests. The app is not collecting movie data and will "
              u"try again from "_s + zeit + u"."_s);
    EXPECT_EQ(text(u"filmdaten-tmdb-pause"_s),
              u"Film data is paused until "_s + zeit + u" — TMDB is not accepting further requests right now."_s);
    EXPECT_EQ(teil(u"filmdaten-laden"_s), nullptr);

    AnbieterBremse::instance().gesperrtBis().set(std::nullopt);
    h.waitForFrames();
    EXPECT_EQ(teil(u"filmdaten-anbieter-pause"_s), nullptr);
    EXPECT_NE(teil(u"filmdaten-laden"_s), nullptr);
}

// Without a key both collectors end at once: the label reads "Series next …" while the series are fetched, and the
// recount finds the same titles missing.
TEST_F(FilmdatenKarteTest, LoadNowWithoutAKeyRunsBothPhasesAndRecounts)
{
    zugangOeffnen();
    ASSERT_TRUE(QTest::qWaitFor([this] { return gezaehlt(); }, 10'000));
    api.answer(u"get_series"_s, {HttpTestServer::Reply{200, R"([{"series_id":"9177","name":"Serie 9177"}])", {}, 400}});
    SeriesLibrary::instance().refresh();
    const qsizetype zaehlungen = api.actions().count(u"get_vod_streams"_s);
    klick(u"filmdaten-laden"_s);
    EXPECT_TRUE(karte()->vonHand());
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(u"filmdaten-lauf-text"_s) == "Series next …"; }, 10'000));
    EXPECT_NE(teil(u"filmdaten-abbrechen"_s), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !karte()->vonHand(); }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return teil(u"filmdaten-laden"_s) != nullptr; }, 10'000));
    EXPECT_EQ(karte()->fehlend(), 2);
    EXPECT_EQ(serien.progress().value(), std::nullopt);
    EXPECT_GT(api.actions().count(u"get_vod_streams"_s) + api.actions().count(u"get_vod_categories"_s), zaehlungen);
}

// A provider list that cannot be fetched ends a collection by hand on either page: the page's flag clears, its
// button is offered again, nothing is collected and the failure is written to the diagnostic log.
TEST_F(FilmdatenKarteTest, AFailedProviderListEndsTheCollectionInTheLog)
{
    AppSettings::instance().tmdbApiKey = tmdb.key();
    api.answer(u"get_vod_categories"_s, {HttpTestServer::Reply{500, "{}"}});
    QFile log(CrashLog::path());
    const auto zonen = [&log] {
        CrashLog::spuelen();
        log.open(QIODevice::ReadOnly);
        const qsizetype n = QString::fromUtf8(log.readAll()).count(u"] Zone: Filmdaten laden: "_s);
        log.close();
        return n;
    };

    zugangOeffnen();
    ASSERT_TRUE(QTest::qWaitFor([this] { return gezaehlt(); }, 10'000));
    h.waitForFrames();
    klick(u"filmdaten-laden"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !karte()->vonHand(); }, 10'000));
    h.waitForFrames();
    EXPECT_NE(teil(u"filmdaten-laden"_s), nullptr);
    EXPECT_EQ(zonen(), 1);
    Navigator::instance().pop();
    h.waitForFrames();

    oeffnen();
    klick(u"tmdb-sammeln-start"_s);
    dialogKnopf(u"tmdb-sammeln-jetzt"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return zonen() == 2; }, 10'000));
    h.waitForFrames();
    EXPECT_FALSE(seite()->findChild<TmdbSammelBereich *>()->laeuft());
    EXPECT_TRUE(teil<QPushButton>(u"tmdb-sammeln-start"_s)->isEnabled());
    EXPECT_EQ(filme.progress().value(), std::nullopt);
    EXPECT_TRUE(tmdb.apiRequests().isEmpty());
}

// The switches store their answer at once; trailers not yet answered show off, and turning an agreement off stores
// false.
TEST_F(FilmdatenKarteTest, TheSwitchesStoreTheirAnswer)
{
    AppSettings::instance().metadatenAutomatik = false;
    AppSettings::instance().trailerYoutubeOk = std::nullopt;
    zugangOeffnen();
    auto *automatik = teil<SettingsRow>(u"filmdaten-automatik"_s);
    auto *trailer = teil<SettingsRow>(u"filmdaten-trailer"_s);
    EXPECT_FALSE(automatik->an());
    EXPECT_FALSE(trailer->an());
    automatik->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return automatik->an(); }, 5000));
    EXPECT_TRUE(AppSettings::instance().metadatenAutomatik);
    trailer->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trailer->an(); }, 5000));
    EXPECT_EQ(AppSettings::instance().trailerYoutubeOk, true);
    trailer->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !trailer->an(); }, 5000));
    EXPECT_EQ(AppSettings::instance().trailerYoutubeOk, false);
}

class TmdbSettingsTvTest : public TmdbSettingsTest
{
public:
    TmdbSettingsTvTest() : TmdbSettingsTest(ScreenHarness::kTv) {}
};

// On the television the remote opens the keyboard on the key field; its OK stores the key at once.
TEST_F(TmdbSettingsTvTest, TheKeyboardsOkActivatesTheKey)
{
    linie();
    oeffnen();
    EXPECT_EQ(h.focusLabel(), "tmdb-schluessel");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "tmdb-anwenden");
    // The attribution below the last control shows with it.
    const QWidget *nennung = teil(u"tmdb-nennung"_s);
    EXPECT_LE(nennung->mapTo(h.window(), QPoint(0, nennung->height())).y(), h.window()->height());
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Select);
    h.waitForFrames();
    ASSERT_TRUE(tastaturTippen(h, u"k3y 42"_s));
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(u"tmdb-chip-text"_s) == "Active"; }, 5000));
    h.waitForFrames();
    EXPECT_EQ(AppSettings::instance().tmdbApiKey.text(), "k3y 42");
    Messenger::instance().schliessen();
    filme.progress().set(ReleaseWorkerProgress{30, 120, true});
    h.waitForFrames();
    for (int i = 0; i < 10 && h.focusLabel() != "tmdb-sammeln-stop"; ++i)
        h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "tmdb-sammeln-stop");
    h.savePicture(u"tmdb_settings_tv"_s);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "tmdb-anwenden");
}

// "Deactivate" pressed while the save of "Update key" still runs: the later press wins, in the store and on the page,
// and the earlier one tells nothing when it ends.
TEST_F(TmdbSettingsTvTest, DeactivatePressedWhileTheKeyIsStillBeingSavedWins)
{
    linie();
    QCoro::waitFor(AppSettings::instance().saveTmdbKey(u"k1"_s));
    oeffnen();
    EXPECT_EQ(h.focusLabel(), "tmdb-schluessel");
    HeldFileWorker gehalten;
    // The buttons' row lies below the field.
    h.press(Qt::Key_Down);
    if (h.focusLabel() != u"tmdb-anwenden"_s)
        h.press(Qt::Key_Left);
    ASSERT_EQ(h.focusLabel(), "tmdb-anwenden");
    h.press(Qt::Key_Select);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "tmdb-entfernen");
    h.press(Qt::Key_Select);
    h.waitForFrames();
    gehalten.release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return text(u"tmdb-chip-text"_s) == "Not active"; }, 5000));
    QCoro::waitFor(queuedFileWorkDone());
    h.waitForFrames();
    EXPECT_EQ(meldung(), "");
    EXPECT_EQ(feld()->text(), "");
    EXPECT_EQ(h.focusLabel(), "tmdb-anwenden");
    EXPECT_EQ(teil<QPushButton>(u"tmdb-anwenden"_s)->text(), "Activate");
    QCoro::waitFor(AppSettings::instance().load());
    EXPECT_TRUE(AppSettings::instance().tmdbApiKey.isEmpty()) << "the stored key is gone";
}

// A key save that cannot be written says so, after Activate, Update and Deactivate alike: the page, the settings in
// memory and the file keep the key that was stored. A typed key stays in the field for another try.
TEST_F(TmdbSettingsTvTest, AKeySaveThatCannotBeWrittenSaysSoAndKeepsTheStoredKey)
{
    linie();
    struct Fall
    {
        const char *was;
        QString gespeichert;
        QString getippt; // typed on the keyboard after what the field holds, and sent with its OK
        QString knopf;   // pressed instead of typing
    };
    const Fall faelle[] = {
        {"Activate", u""_s, u"k2"_s, {}},
        {"Update key", u"k1"_s, u"x9"_s, {}},
        {"Deactivate", u"k1"_s, {}, u"tmdb-entfernen"_s},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.was);
        QCoro::waitFor(AppSettings::instance().saveTmdbKey(fall.gespeichert));
        oeffnen();
        ASSERT_EQ(h.focusLabel(), "tmdb-schluessel");
        const QString aktiv = fall.gespeichert.isEmpty() ? u"Not active"_s : u"Active"_s;
        {
            FailingFileCalls kaputt;
            if (fall.knopf.isEmpty()) {
                h.press(Qt::Key_Select);
                h.waitForFrames();
                ASSERT_TRUE(tastaturTippen(h, fall.getippt));
            } else {
                // The buttons' row lies below the field.
                h.press(Qt::Key_Down);
                for (int i = 0; i < 2 && h.focusLabel() != fall.knopf; ++i)
                    h.press(Qt::Key_Right);
                ASSERT_EQ(h.focusLabel(), fall.knopf);
                h.press(Qt::Key_Select);
            }
            ASSERT_TRUE(QTest::qWaitFor([] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 10'000));
            QCoro::waitFor(queuedFileWorkDone());
            h.waitForFrames();
        }
        if (!fall.knopf.isEmpty())
            h.savePicture(u"tmdb_settings_not_saved_tv"_s);
        EXPECT_EQ(meldung(), "The change could not be saved — nothing was stored.");
        EXPECT_EQ(text(u"tmdb-chip-text"_s), aktiv);
        EXPECT_EQ(AppSettings::instance().tmdbApiKey.text(), fall.gespeichert);
        EXPECT_EQ(feld()->text(), fall.knopf.isEmpty() ? fall.gespeichert + fall.getippt : fall.gespeichert);
        EXPECT_EQ(teil<QPushButton>(u"tmdb-anwenden"_s)->text(), fall.gespeichert.isEmpty() ? "Activate" : "Update key");
        EXPECT_EQ(teil(u"tmdb-entfernen"_s) != nullptr, !fall.gespeichert.isEmpty());
        EXPECT_EQ(teil(u"tmdb-sammeln"_s) != nullptr, !fall.gespeichert.isEmpty());
        QCoro::waitFor(AppSettings::instance().load());
        EXPECT_EQ(AppSettings::instance().tmdbApiKey.text(), fall.gespeichert) << "the file";
        h.press(Qt::Key_Escape);
        h.waitForFrames();
    }
}

// "Update key" and then "Deactivate" while neither can be written: the page, the settings in memory and the file
// end with the key stored before the first press, not with the one the second press replaced.
TEST_F(TmdbSettingsTvTest, TwoKeySavesThatBothFailLeaveTheKeyStoredBeforeThem)
{
    linie();
    QCoro::waitFor(AppSettings::instance().saveTmdbKey(u"k1"_s));
    oeffnen();
    {
        FailingFileCalls kaputt;
        HeldFileWorker gehalten;
        h.press(Qt::Key_Select);
        h.waitForFrames();
        ASSERT_TRUE(tastaturTippen(h, u"x9"_s));
        EXPECT_EQ(AppSettings::instance().tmdbApiKey.text(), "k1x9");
        h.press(Qt::Key_Down);
        for (int i = 0; i < 2 && h.focusLabel() != u"tmdb-entfernen"_s; ++i)
            h.press(Qt::Key_Right);
        ASSERT_EQ(h.focusLabel(), "tmdb-entfernen");
        h.press(Qt::Key_Select);
        h.waitForFrames();
        gehalten.release();
        ASSERT_TRUE(QTest::qWaitFor([] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 10'000));
        QCoro::waitFor(queuedFileWorkDone());
        h.waitForFrames();
    }
    EXPECT_EQ(meldung(), "The change could not be saved — nothing was stored.");
    EXPECT_EQ(AppSettings::instance().tmdbApiKey.text(), "k1");
    EXPECT_EQ(text(u"tmdb-chip-text"_s), "Active");
    EXPECT_EQ(feld()->text(), "k1");
    EXPECT_EQ(h.focusLabel(), "tmdb-entfernen");
    QCoro::waitFor(AppSettings::instance().load());
    EXPECT_EQ(AppSettings::instance().tmdbApiKey.text(), "k1") << "the file";
}

// The remote reaches the card's switches in the access settings and OK turns automatic collection on; a pass that
// runs shows with its Cancel.
TEST_F(TmdbSettingsTvTest, TheRemoteReachesTheFilmDataCard)
{
    linie();
    AppSettings::instance().metadatenAutomatik = false;
    Navigator::instance().push(settingsZielRoute(SettingsZiel::zugangsdaten, u"Access"_s));
    h.waitForFrames();
    for (int i = 0; i < 40 && h.focusLabel() != "filmdaten-automatik"; ++i)
        h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "filmdaten-automatik");
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([] { return AppSettings::instance().metadatenAutomatik; }, 5000));
    filme.progress().set(ReleaseWorkerProgress{40, 160, true});
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "filmdaten-trailer");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "filmdaten-abbrechen");
    h.savePicture(u"film_data_card_tv"_s);
    EXPECT_EQ(text(u"filmdaten-lauf-text"_s), "Loading movie data …");
    EXPECT_EQ(text(u"filmdaten-zaehler"_s), "40 of 160");
}

} // namespace
