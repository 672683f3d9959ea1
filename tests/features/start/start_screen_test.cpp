/*
 * Exercises the start page from its parts up to the whole widget: formatted values and card sizes,
 * the two timers, the coroutine that gathers boards, and then the page under key presses and
 * passing time. Film and series lists flow from a StartQuelle through tafelnSammeln, which checks
 * them against the profile, the first-seen times and the ratings and returns the boards. The
 * fixtures install the fake profile manager, tracker and rating cache globally before a test and
 * remove them afterwards. Timers and freshness follow a fake clock, so a test moves time itself,
 * while picture loading is awaited in real time.
 */
#include "core/bilder/plakat_lader.h"
#include "core/config/app_settings.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "features/shared/bewertung_text.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/tv_focus_registry.h"
#include "features/start/start_screen.h"
#include "features/start/start_takt.h"
#include "features/vod/vod_detail_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/fake_profiles.h"
#include "support/gated_calls.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// One hour in milliseconds, the unit of the tracker's times; the profile's freshness window is
// given in hours.
constexpr qint64 kStartStundeMs = 3'600'000;

using StartFilme = ProviderResult<QList<VodItem>>;
using StartSerien = ProviderResult<QList<SeriesItem>>;
using StartDetails = ProviderResult<VodItem>;

// The tracker's answers are set by the test; it records what the page synced.
class StartTracker final : public NewItemsTracker
{
public:
    // Keeps the number of entries, not the entries themselves. It finishes without suspending, so
    // the record is there as soon as the gathering returns.
    QCoro::Task<> syncVod(QHash<qint64, std::optional<QDateTime>> added, QString konto, bool komplett) override
    {
        vodSync = {qsizetype(added.size()), konto, komplett};
        co_return;
    }
    QCoro::Task<> syncSeries(QHash<qint64, QString> geaendert, QString konto, bool komplett) override
    {
        serienSync = {qsizetype(geaendert.size()), konto, komplett};
        co_return;
    }
    // An id the test did not enter gives 0, which NothingNewHandsOverToLive relies on: a
    // first-seen time of 0 must not count as new.
    qint64 firstSeenMovie(qint64 id) const override { return filme.value(id, 0); }
    qint64 firstSeenSeries(qint64 id) const override { return serien.value(id, 0); }

    struct Sync
    {
        // Starts at -1 so that a sync that was not called differs from one called with an empty
        // list, which would record 0.
        qsizetype anzahl = -1;
        QString konto;
        bool komplett = false;
    };
    Sync vodSync;
    Sync serienSync;
    QHash<qint64, qint64> filme;
    QHash<qint64, qint64> serien;
};

class StartFsk final : public FskCache
{
public:
    QCoro::Task<> init() override
    {
        ++inits;
        co_return;
    }
    // A missing key and a stored -1 are different answers: nullopt means there is no entry, while
    // -1 is an entry that says the rating is unknown.
    std::optional<int> lookup(const QString &key) const override
    {
        return werte.contains(key) ? std::optional<int>(werte.value(key)) : std::nullopt;
    }
    // Film keys are "m" followed by the stream id, so "m5" rates film 5.
    QHash<QString, int> werte;
    int inits = 0;
};

VodItem film(qint64 id, const QString &titel, const QString &bild = u"http://127.0.0.1:9/p.png"_s)
{
    VodItem::Fields f;
    f.streamId = id;
    f.title = titel;
    f.url = u"http://127.0.0.1:9/movie/%1.mkv"_s.arg(id);
    // Only a null string leaves the picture unset; an empty string that is not null would still be
    // assigned. Tests pass QString() to get a film without a picture.
    if (!bild.isNull())
        f.icon = bild;
    f.categoryId = u"k1"_s;
    return VodItem(f);
}

SeriesItem serie(qint64 id, const QString &titel)
{
    SeriesItem::Fields f;
    f.seriesId = id;
    f.title = titel;
    f.cover = u"http://127.0.0.1:9/s.png"_s;
    f.categoryId = u"k1"_s;
    return SeriesItem(f);
}

// Completes without suspending, so a source built from it answers within the call and needs no
// turn of the event loop. The value is taken by value because a coroutine keeps its parameters in
// its own frame.
template <typename T> QCoro::Task<T> startSofort(T wert)
{
    co_return wert;
}

// Builds a provider from fixed lists. The lambdas hold copies, so changing the test's lists
// afterwards does not change a source already built. With serienFehler set, the series call fails
// while the films still arrive.
StartQuelle startQuelle(const QList<VodItem> &filme, const QList<SeriesItem> &serien,
                        std::optional<QString> serienFehler = std::nullopt)
{
    // The order is films, series, details. The details call hands back the same film, so it adds
    // nothing to a board.
    return {[filme] { return startSofort(StartFilme{filme}); },
            [serien, serienFehler] {
                return serienFehler ? startSofort(StartSerien::failed(ProviderError{*serienFehler}))
                                    : startSofort(StartSerien{serien});
            },
            [](VodItem f) { return startSofort(StartDetails{f}); }};
}

// Reduces boards to their keys in display order: "v" plus the id for a film, "s" plus the id for a
// series. One comparison then checks selection and order together.
QStringList startSchluessel(const QList<Tafel> &tafeln)
{
    QStringList s;
    for (const Tafel &t : tafeln)
        s << t.schluessel();
    return s;
}

// Paints a 2:3 poster in memory so that the tests need no picture files. QImage leaves new pixels
// uninitialised, and the gradient fill covers all of them before the text is drawn.
QByteArray startPng(const QColor &farbe, const QString &text)
{
    QImage bild(300, 450, QImage::Format_RGB32);
    QPainter p(&bild);
    QLinearGradient verlauf(0, 0, 300, 450);
    verlauf.setColorAt(0, farbe.lighter(150));
    verlauf.setColorAt(1, farbe.darker(250));
    p.fillRect(bild.rect(), verlauf);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.drawText(bild.rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, text);
    // The painter has to let go of the image before it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

// What every test of the page shares: a profile, the tracker and the rating cache.
class StartGrund
{
protected:
    // The globals receive plain pointers to the members below, which are already constructed when
    // this body runs.
    StartGrund()
    {
        profile.liste = {testProfil(u"Anna"_s)};
        profile.aktiv = u"anna"_s;
        ProfileManager::install(&profile);
        Seam<NewItemsTracker>::install(&tracker);
        FskCache::install(&fsk);
    }
    // Clears the globals before the members they point to are destroyed. As a base class this runs
    // after the fixture's own members are gone, so the harness is still torn down with the fakes
    // in place.
    ~StartGrund()
    {
        ProfileManager::install(nullptr);
        Seam<NewItemsTracker>::install(nullptr);
        FskCache::install(nullptr);
    }

    // Returns a reference into the fake's list, so a test can edit the profile between two
    // gatherings and the next one sees the change.
    Profile &profil() { return profile.liste.first(); }

    FakeProfiles profile;
    StartTracker tracker;
    StartFsk fsk;
};

// --- the values the page shows ---

TEST(StartWerte, RunningTimeRatingAndFreshness)
{
    // Seconds are cut down to whole minutes: 45 gives "0 min", and 7260 is 121 minutes, so "2 h 1
    // min". Zero, negative and missing times give no text at all, so "0 min" stands for a known
    // but very short time.
    const struct
    {
        std::optional<int> sekunden;
        std::optional<QString> text;
    } laufzeiten[] = {
        {45, u"0 min"_s},  {3600, u"1 h"_s},   {5400, u"1 h 30 min"_s},      {7260, u"2 h 1 min"_s},
        {0, std::nullopt}, {-5, std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto &f : laufzeiten)
        EXPECT_EQ(laufzeitText(f.sekunden), f.text) << f.sekunden.value_or(-1);
    // Ratings use a decimal comma and keep one decimal place, even for a whole number.
    EXPECT_EQ(bewertungText(7.5), u"7,5"_s);
    EXPECT_EQ(bewertungText(8), u"8,0"_s);
}

TEST(StartWerte, CardRulesForNarrowWideAndCompactSpace)
{
    // The poster keeps a 2:3 shape, and its height is held between 120 and 520 in the wide layout.
    // A height of 600 gives 520 and a width of 346.67; a height of 100 gives 120 by 80, taller
    // than the card itself.
    const struct
    {
        qreal hoehe, breite;
        bool schmal, kompakt;
        QSizeF plakat;
    } faelle[] = {
        {450, 1200, false, false, {300, 450}},
        {600, 1200, false, false, {520 * 2.0 / 3, 520}},
        {280, 1200, false, true, {280 * 2.0 / 3, 280}},
        {100, 1200, false, true, {80, 120}},
        {450, 500, true, false, {120, 180}},
        // The poster would be wider than 60 % of the card: it takes 60 % of the width and 90 % as its height.
        {450, 150, true, false, {90, 135}},
    };
    for (const auto &f : faelle) {
        const KartenMass m = kartenMass(f.hoehe, f.breite);
        EXPECT_EQ(m.schmal, f.schmal) << f.hoehe << "x" << f.breite;
        EXPECT_EQ(m.kompakt, f.kompakt) << f.hoehe << "x" << f.breite;
        // A tolerance is needed because two thirds of 520 or 280 has no exact floating-point
        // value.
        EXPECT_NEAR(m.plakat.width(), f.plakat.width(), 0.01) << f.hoehe << "x" << f.breite;
        EXPECT_NEAR(m.plakat.height(), f.plakat.height(), 0.01) << f.hoehe << "x" << f.breite;
    }
}

TEST(StartWerte, LineNameFromPlaylistAddressOrUser)
{
    // The settings are filled step by step and earlier values stay set, so each check also proves
    // precedence: the active playlist's name wins over the host, and the host over the user name.
    // The scheme may be in capitals, the port is dropped and the playlist name is trimmed.
    AppSettings s;
    s.xtreamUsername = u"kunde7"_s;
    EXPECT_EQ(linienName(s), u"kunde7"_s);
    s.xtreamHost = u"HTTPS://tv.example-line.net:8080"_s;
    EXPECT_EQ(linienName(s), u"tv.example-line.net"_s);
    PlaylistEintrag eintrag;
    eintrag.insert(u"id"_s, u"p1"_s);
    eintrag.insert(u"name"_s, u"  Wohnzimmer  "_s);
    s.playlists = {eintrag};
    s.activePlaylistId = u"p1"_s;
    EXPECT_EQ(linienName(s), u"Wohnzimmer"_s);
}

// --- the timers ---

TEST(StartTakt, ABoardStands15SecondsAndALongSynopsisScrollsFirst)
{
    // Scrolling starts after 10 s and runs at 38 units per second, and the board stays 3 s after
    // it ends. A length of 380 scrolls for 10 s, so 10 + 10 + 3 = 23 s; 95 scrolls for 2.5 s,
    // giving 15.5 s. A length of 4 is too little to scroll.
    const struct
    {
        qreal laenge;
        std::optional<qint64> scrollNachMs;
        qint64 scrollDauerMs;
        qint64 weiterNachMs;
    } faelle[] = {
        {0, std::nullopt, 0, 15'000},
        {4, std::nullopt, 0, 15'000},
        {380, 10'000, 10'000, 23'000},
        {95, 10'000, 2'500, 15'500},
    };
    for (const auto &f : faelle) {
        // A new scheduler per case starts its clock at zero, which lets the later arithmetic read
        // the clock as the time since starten.
        FakeScheduler scheduler;
        StartTakt takt(scheduler);
        QSignalSpy weiter(&takt, &StartTakt::weiter);
        QSignalSpy scrollen(&takt, &StartTakt::scrollen);
        takt.starten(f.laenge);
        if (f.scrollNachMs) {
            scheduler.advanceMs(*f.scrollNachMs - 1);
            EXPECT_EQ(scrollen.count(), 0) << f.laenge;
            scheduler.advanceMs(1);
            ASSERT_EQ(scrollen.count(), 1) << f.laenge;
            EXPECT_EQ(scrollen.first().first().toLongLong(), f.scrollDauerMs) << f.laenge;
        }
        // Advances to one millisecond before the change, whether or not a scroll check has already
        // used up time. For 380 the clock stands at 10,000, so this adds 12,999 and the next step
        // reaches 23,000.
        scheduler.advanceMs(f.weiterNachMs - scheduler.clock.monotonicMs() - 1);
        EXPECT_EQ(weiter.count(), 0) << f.laenge;
        scheduler.advanceMs(1);
        EXPECT_EQ(weiter.count(), 1) << f.laenge;
        EXPECT_EQ(scrollen.count(), f.scrollNachMs ? 1 : 0) << f.laenge;
        // Nothing is pending after weiter, so the next round needs a new call to starten.
        EXPECT_TRUE(takt.leer());
    }
}

TEST(StartTakt, TouchingWaits20SecondsAndCancellingDropsBothTimers)
{
    FakeScheduler scheduler;
    StartTakt takt(scheduler);
    QSignalSpy weiter(&takt, &StartTakt::weiter);
    QSignalSpy scrollen(&takt, &StartTakt::scrollen);
    takt.starten(380);
    scheduler.advanceMs(5000);
    // The touch comes at 5 s, before the scroll due at 10 s, and replaces both timers. The change
    // then falls 20 s after the touch, at 25 s, instead of at 23 s.
    takt.beruehrt();
    scheduler.advanceMs(19'999);
    EXPECT_EQ(weiter.count(), 0);
    EXPECT_EQ(scrollen.count(), 0) << "touching cancels the pending scroll";
    scheduler.advanceMs(1);
    EXPECT_EQ(weiter.count(), 1);

    // The same object can be started again once it has fired. After abbrechen a full minute passes
    // without either signal, so the counts stay as they were.
    takt.starten(380);
    EXPECT_FALSE(takt.leer());
    takt.abbrechen();
    EXPECT_TRUE(takt.leer());
    scheduler.advanceMs(60'000);
    EXPECT_EQ(weiter.count(), 1);
    EXPECT_EQ(scrollen.count(), 0);
}

// --- gathering the boards ---

class StartSammeln : public ::testing::Test, protected StartGrund
{
protected:
    // Runs the gathering to its end and returns its boards. The local object plays the page and
    // outlives the wait, so the coroutine finds its owner alive; nullopt is the answer for an
    // owner that is gone.
    std::optional<QList<Tafel>> sammeln(const StartQuelle &quelle)
    {
        QObject seite;
        return QCoro::waitFor(tafelnSammeln(quelle, profil(), u"host|user"_s, &uhr, QPointer<QObject>(&seite)));
    }
    // Turns an age into a first-seen time on the same clock that tafelnSammeln receives.
    qint64 vor(qint64 ms) const { return uhr.nowMs() - ms; }

    FakeClock uhr;
};

TEST_F(StartSammeln, TenFilmsAndFiveSeriesGiveTheEightNewestMixed)
{
    // Films are 2, 4, 6 … minutes old and series 3, 5, 7 …, so the two kinds alternate when sorted
    // by age. The eighth board is s104 at 9 minutes; v5 at 10 minutes is the first to be cut.
    QList<VodItem> filme;
    QList<SeriesItem> serien;
    for (int i = 1; i <= 10; ++i) {
        filme << film(i, u"Film %1"_s.arg(i));
        tracker.filme.insert(i, vor(i * 2 * 60'000));
    }
    for (int i = 1; i <= 5; ++i) {
        serien << serie(100 + i, u"Serie %1"_s.arg(i));
        tracker.serien.insert(100 + i, vor((i * 2 + 1) * 60'000));
    }
    const std::optional<QList<Tafel>> tafeln = sammeln(startQuelle(filme, serien));
    ASSERT_TRUE(tafeln);
    EXPECT_EQ(startSchluessel(*tafeln),
              (QStringList{u"v1"_s, u"s101"_s, u"v2"_s, u"s102"_s, u"v3"_s, u"s103"_s, u"v4"_s, u"s104"_s}));
    EXPECT_EQ(fsk.inits, 1);
    // The tracker is given the whole list of ten films, not just those that become boards.
    EXPECT_EQ(tracker.vodSync.anzahl, 10);
    EXPECT_EQ(tracker.vodSync.konto, u"host|user"_s);
    EXPECT_TRUE(tracker.vodSync.komplett);
    EXPECT_EQ(tracker.serienSync.anzahl, 5);
    EXPECT_TRUE(tracker.serienSync.komplett);
}

TEST_F(StartSammeln, FiltersImageAdultCategoriesKidsRatingAndFreshness)
{
    // Films 3 and 4 each carry a picture and a fresh time, so the adult flag and the foreign
    // category are what these two cases test.
    VodItem::Fields erwachsen;
    erwachsen.streamId = 3;
    erwachsen.title = u"Nachts"_s;
    erwachsen.icon = u"http://127.0.0.1:9/a.png"_s;
    erwachsen.adult = true;
    VodItem::Fields fremd;
    fremd.streamId = 4;
    fremd.title = u"Andere Kategorie"_s;
    fremd.icon = u"http://127.0.0.1:9/b.png"_s;
    fremd.categoryId = u"k2"_s;
    const QList<VodItem> filme{film(1, u"Mit Bild"_s), film(2, u"Ohne Bild"_s, QString()),
                               VodItem(erwachsen),     VodItem(fremd),
                               film(5, u"Ab 16"_s),    film(6, u"Zu alt"_s),
                               film(7, u"Ungeprüft"_s)};
    for (qint64 id = 1; id <= 7; ++id)
        tracker.filme.insert(id, vor(id * 1000));
    // Film 6 is 25 hours old. Its rating of 0 would pass a limit of 12, so its age is what keeps
    // it out, even in the kids profile.
    tracker.filme[6] = vor(25 * kStartStundeMs);
    fsk.werte = {{u"m1"_s, 6}, {u"m5"_s, 16}, {u"m6"_s, 0}, {u"m7"_s, -1}};

    // Everyone: no picture, adult and stale films go; every category is allowed.
    EXPECT_EQ(startSchluessel(*sammeln(startQuelle(filme, {}))), (QStringList{u"v1"_s, u"v4"_s, u"v5"_s, u"v7"_s}));
    // The profile's start categories.
    profil().startFilmKategorien = {u"k1"_s};
    // Film 4 belongs to k2 and drops out now. The profile's changes add up from here, so the kids
    // check below still runs with this category filter.
    EXPECT_EQ(startSchluessel(*sammeln(startQuelle(filme, {}))), (QStringList{u"v1"_s, u"v5"_s, u"v7"_s}));
    // A kids profile: only known ratings within its limit; an unknown (−1) rating never passes.
    profil().isKids = true;
    // With a limit of 12, film 1 rated 6 stays and film 5 rated 16 goes. Film 7 must go too,
    // although its -1 is numerically below the limit.
    profil().maxFsk = 12;
    EXPECT_EQ(startSchluessel(*sammeln(startQuelle(filme, {}))), (QStringList{u"v1"_s}));
}

TEST_F(StartSammeln, TheWindowIsClampedToOneHourAnd90Days)
{
    // A setting of 0 hours acts as 1 hour, and 5000 acts as 2160 hours, which is 90 days. The
    // limit itself is included: an item exactly that old is new, and one millisecond more makes it
    // stale.
    const struct
    {
        int stunden;
        qint64 alterMs;
        bool neu;
    } faelle[] = {
        {0, kStartStundeMs, true},           {0, kStartStundeMs + 1, false},           {24, 24 * kStartStundeMs, true},
        {5000, 2160 * kStartStundeMs, true}, {5000, 2160 * kStartStundeMs + 1, false},
    };
    for (const auto &f : faelle) {
        profil().startStunden = f.stunden;
        // The map is replaced as a whole, so the film has just the age of this case.
        tracker.filme = {{1, vor(f.alterMs)}};
        EXPECT_EQ(sammeln(startQuelle({film(1, u"Film"_s)}, {}))->size(), f.neu ? 1 : 0)
            << f.stunden << " h, " << f.alterMs << " ms old";
    }
}

TEST_F(StartSammeln, SwitchesOffOrAFailureKeepWhatWasGathered)
{
    // The series is the newer of the two, so it would come first if it were gathered.
    tracker.filme = {{1, vor(1000)}};
    tracker.serien = {{101, vor(500)}};
    const QList<VodItem> filme{film(1, u"Film"_s)};
    const QList<SeriesItem> serien{serie(101, u"Serie"_s)};

    // With both kinds off the result is an empty list, not nullopt, so the page can tell "nothing
    // to show" from "stopped".
    profil().startFilme = false;
    profil().startSerien = false;
    EXPECT_TRUE(sammeln(startQuelle(filme, serien))->isEmpty());
    EXPECT_EQ(tracker.vodSync.anzahl, -1) << "nothing is fetched for switched-off kinds";

    profil().startFilme = true;
    profil().startSerien = true;
    // The failed series list does not spoil the result: the film gathered before it is still
    // returned.
    EXPECT_EQ(startSchluessel(*sammeln(startQuelle(filme, serien, u"Zeitüberschreitung"_s))), QStringList{u"v1"_s});

    // Deleting the object clears the QPointer, which is how the gathering learns that its page has
    // gone.
    auto *weg = new QObject;
    QPointer<QObject> zeiger(weg);
    delete weg;
    EXPECT_FALSE(QCoro::waitFor(tafelnSammeln(startQuelle(filme, serien), profil(), {}, &uhr, zeiger)))
        << "a page that is gone gets nothing";
}

// --- the page ---

class StartScreenTest : public ::testing::Test, protected StartGrund
{
protected:
    StartScreenTest() = default;
    explicit StartScreenTest(ScreenHarness::Tv tv) : h(tv) {}

    // The server has to run before any film is built, because fixtureFilm puts its base address
    // into the poster links. Settings and the active section are process-wide, so TearDown resets
    // them for the next test.
    void SetUp() override
    {
        setLocalizationScope(h.window(), u"en"_s);
        h.useAppTheme();
        ASSERT_TRUE(server.start());
        server.on("/poster1.png",
                  HttpTestServer::Reply{200, startPng(QColor(0xC0, 0x50, 0x30), u"NORDLICHT"_s), {}, 0, false});
        server.on("/poster2.png",
                  HttpTestServer::Reply{200, startPng(QColor(0x30, 0x70, 0xC0), u"TIEFSEE"_s), {}, 0, false});
        AppSettings::instance().xtreamHost = u"http://line.example.tv:8080"_s;
        AppSettings::instance().xtreamUsername = u"kunde"_s;
        activeSection().set(0);
    }
    void TearDown() override
    {
        // The page goes first, so answers to requests that are still open reach no living page. If
        // the page was already destroyed, the QPointer is null and the delete does nothing.
        delete seite;
        // Ends any details request a test left open, so no coroutine stays suspended on the gate.
        details.answerOpen(StartDetails::failed(ProviderError{u"Ende"_s}));
        Navigator::instance().attach(nullptr);
        AppSettings::instance().xtreamHost.clear();
        AppSettings::instance().xtreamUsername = QString();
        activeSection().set(0);
    }

    VodItem fixtureFilm(qint64 id, const QString &titel, const QString &pfad, const QString &text)
    {
        VodItem::Fields f;
        f.streamId = id;
        f.title = titel;
        f.url = u"http://127.0.0.1:9/movie/%1.mkv"_s.arg(id);
        f.icon = server.baseUrl() + pfad;
        f.synopsis = text;
        f.categoryId = u"k1"_s;
        f.year = 2025;
        f.rating = 7.5;
        f.genre = u"Drama, Mystery"_s;
        f.durationSecs = 5400;
        return VodItem(f);
    }

    // Two films, new within the last hour, with posters from the loopback server.
    void zweiFilme()
    {
        filme = {fixtureFilm(11, u"Nordlicht"_s, u"/poster1.png"_s,
                             u"Eine Forscherin kehrt auf die Insel ihrer Kindheit zurück, wo seit Wochen das "
                             u"Nordlicht nicht mehr erloschen ist. Zwischen alten Freunden und einem verschwundenen "
                             u"Leuchtturmwärter sucht sie die Antwort."_s),
                 fixtureFilm(12, u"Tiefsee"_s, u"/poster2.png"_s,
                             u"Sechs Menschen, ein Tauchboot und dreitausend Meter Wasser über ihnen."_s)};
        // Film 11 is one minute old and film 12 two, so film 11 is board 0. Only film 11 gets an
        // age rating.
        tracker.filme = {{11, uhr().nowMs() - 60'000}, {12, uhr().nowMs() - 120'000}};
        fsk.werte = {{u"m11"_s, 12}};
    }

    // The scheduler's own clock, shared with the page, so moving time on ages the films and fires
    // the timers alike.
    FakeClock &uhr() { return h.scheduler().clock; }

    // The source copies the lists here, so a test must fill filme, serien and the tracker
    // beforehand. With gehaltenDetails the details requests stay open until the test answers them,
    // which makes their order visible.
    void zeigen(bool gehaltenDetails = false)
    {
        StartQuelle quelle = startQuelle(filme, serien);
        if (gehaltenDetails)
            quelle.details = details.fn();
        seite = new StartScreen([this] { ++interaktionen; }, [this] { ++verlassen; },
                                StartScreen::Umgebung{&h.scheduler(), &uhr(), quelle}, h.window());
        h.show(seite);
        h.waitForFrames();
    }

    // Waits until the shown board's poster and backdrop are decoded and the fades have ended, for a picture.
    void bilderAbwarten()
    {
        // Pictures are held in memory by address and pixel width, and that width depends on the
        // display density. The lookup must compute it as the page does, or it would wait for an
        // entry that does not come.
        const qreal dichte = h.window()->devicePixelRatioF();
        {
            const QString adresse = *filme.first().icon();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    // The same address is needed twice, at poster width and at backdrop width, and
                    // both must be decoded before the picture is taken.
                    PlakatLader &lader = PlakatLader::instance();
                    return !lader.imSpeicher(adresse, PlakatBild::pixelBreite(StartScreen::kPlakatBreite, dichte))
                                .isNull() &&
                           !lader.imSpeicher(adresse, PlakatBild::pixelBreite(StartScreen::kHintergrundBreite, dichte))
                                .isNull();
                },
                10000));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seite->blendet(); }, 5000));
        h.waitForFrames();
    }

    // A provider that answers only when told: the page waits, names the list it waits for after a few seconds, and
    // says it shows boards once they come.
    void wartenPruefen(const QString &bild)
    {
        zweiFilme();
        GatedCalls<int, StartFilme> filmListe;
        GatedCalls<int, StartSerien> serienListe;
        StartQuelle quelle = startQuelle(filme, serien);
        // Both lists are held back separately, so the test can stop the page while it waits for
        // either one.
        quelle.filme = [&] { return filmListe.fn()(0); };
        quelle.serien = [&] { return serienListe.fn()(0); };
        seite = new StartScreen([] {}, [] {}, StartScreen::Umgebung{&h.scheduler(), &uhr(), quelle}, h.window());
        // Attached while both lists are still held back, so the signal for the boards cannot be
        // missed.
        QSignalSpy tafeln(seite.data(), &StartScreen::zeigtTafeln);
        h.show(seite);
        h.waitForFrames();
        auto *text = seite->findChild<QLabel *>(u"start-warte-text"_s);
        ASSERT_NE(text, nullptr);
        // The series list is not requested yet: the page asks for it once the films have arrived.
        ASSERT_EQ(filmListe.asked.size(), 1);

        h.advanceMs(StartScreen::kWarteHinweisMs - 1);
        EXPECT_FALSE(text->isVisible()) << "a short wait shows the ring alone";
        h.advanceMs(1);
        EXPECT_TRUE(text->isVisible());
        EXPECT_EQ(text->text(), u"Waiting for the movie list from your provider\u2026"_s);
        if (!h.isTv())
            h.hoverSweep();
        h.savePicture(bild);

        // With the films in, the request moves on to the series and the visible hint changes its
        // text in place. No boards are announced in between.
        filmListe.answer(0, StartFilme{filme});
        ASSERT_TRUE(QTest::qWaitFor([&] { return serienListe.asked.size() == 1; }, 10000));
        h.waitForFrames();
        EXPECT_EQ(text->text(), u"Waiting for the series list from your provider\u2026"_s);
        EXPECT_TRUE(tafeln.isEmpty());

        serienListe.answer(0, StartSerien{serien});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seite->laedt(); }, 10000));
        ASSERT_EQ(tafeln.size(), 1);
        // The signal's argument is true when there are boards to show; here they are the two
        // films, as the series list is empty.
        EXPECT_TRUE(tafeln.first().first().toBool());
        // Ends any request still open before the local gates go out of scope.
        filmListe.answerOpen(StartFilme{});
        serienListe.answerOpen(StartSerien{});
    }

    ScreenHarness h;
    HttpTestServer server;
    QPointer<StartScreen> seite;
    QList<VodItem> filme;
    QList<SeriesItem> serien;
    GatedCalls<VodItem, StartDetails> details;
    int interaktionen = 0;
    int verlassen = 0;
};

TEST_F(StartScreenTest, ShowsTheNewestBoardAndPicture)
{
    zweiFilme();
    // The list carries no running time; the details add it.
    zeigen(true);
    // Loading is over as soon as both lists are in; the details request is still open at this
    // point and does not hold up the boards.
    ASSERT_FALSE(seite->laedt());
    EXPECT_EQ(seite->anzahl(), 2);
    EXPECT_EQ(h.focusLabel(), u"start-show"_s);
    EXPECT_EQ(TvFocusRegistry::enterCategory(u"start"_s), true);
    // Answering the first request starts the one for film 12, which stays open until TearDown.
    details.answer(0, StartDetails{filme[0]});
    bilderAbwarten();

    // A missing or hidden label gives an empty string, so the comparisons below check visibility
    // as well as text.
    const auto text = [&](const char *name) {
        auto *label = seite->findChild<QLabel *>(QString::fromLatin1(name));
        return label && label->isVisible() ? label->text() : QString();
    };
    EXPECT_EQ(text("start-titel"), u"Nordlicht"_s);
    EXPECT_EQ(text("start-laufzeit-text"), u"1 h 30 min"_s);
    EXPECT_EQ(text("start-jahr-text"), u"2025"_s);
    EXPECT_EQ(text("start-wertung-text"), u"7,5"_s);
    EXPECT_NE(seite->findChild<QWidget *>(u"start-fsk"_s), nullptr);
    auto *weiter = seite->findChild<QToolButton *>(u"start-weiter"_s);
    ASSERT_NE(weiter, nullptr);
    EXPECT_TRUE(weiter->isVisible()) << "round arrows with a pointer and two boards";
    h.hoverSweep();
    EXPECT_EQ(h.savePicture(u"start_screen"_s).size(), ScreenHarness::k720p);
}

class StartScreenTvTest : public StartScreenTest
{
protected:
    StartScreenTvTest() : StartScreenTest(ScreenHarness::kTv) {}
};

TEST_F(StartScreenTvTest, TvPictureWithoutArrows)
{
    zweiFilme();
    zeigen();
    bilderAbwarten();
    // Two boards are loaded, so the count is not what hides the arrow here.
    EXPECT_FALSE(seite->findChild<QToolButton *>(u"start-weiter"_s)->isVisible());
    EXPECT_EQ(h.savePicture(u"start_screen_tv"_s).size(), ScreenHarness::kTvScreen);
}

TEST_F(StartScreenTest, AProviderThatHangsIsNamedAfterAFewSeconds)
{
    wartenPruefen(u"start_wartet"_s);
}

TEST_F(StartScreenTvTest, AProviderThatHangsIsNamedAfterAFewSeconds)
{
    wartenPruefen(u"start_wartet_tv"_s);
}

TEST_F(StartScreenTest, KeysMoveOpenLeaveAndTheFirstOtherKeyOnlyInteracts)
{
    zweiFilme();
    zeigen();
    // Moving right counts neither as an interaction nor as leaving, even when it wraps from the
    // last board to the first.
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_EQ(seite->index(), 1);
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_EQ(seite->index(), 0) << "the carousel wraps";
    EXPECT_EQ(interaktionen, 0);

    // A result of false means the page did not take the key, and interaktionen stays unchanged.
    EXPECT_FALSE(h.press(Qt::Key_Down)) << "a short synopsis leaves Down to the shell";
    EXPECT_FALSE(h.press(Qt::Key_Up));
    // The first such key is swallowed and only marks the page as touched. The same key is passed
    // on the second time, and the callback is not called again.
    EXPECT_TRUE(h.press(Qt::Key_Escape));
    EXPECT_EQ(interaktionen, 1);
    EXPECT_TRUE(seite->beruehrt());
    EXPECT_FALSE(h.press(Qt::Key_Escape)) << "once touched, other keys pass on";
    EXPECT_EQ(interaktionen, 1);

    // The carousel is back on board 0, where Left leaves the page instead of wrapping to the last
    // board.
    EXPECT_TRUE(h.press(Qt::Key_Left));
    EXPECT_EQ(verlassen, 1);
}

TEST_F(StartScreenTest, BoardsAdvanceEvery15SecondsAndPauseAwayFromTheStartArea)
{
    zweiFilme();
    zeigen();
    // Neither synopsis delays the change here, so the plain 15 s apply; stopping one millisecond
    // short pins the limit down.
    h.advanceMs(14'999);
    EXPECT_EQ(seite->index(), 0);
    h.advanceMs(1);
    EXPECT_EQ(seite->index(), 1);

    activeSection().set(1);
    h.advanceMs(60'000);
    EXPECT_EQ(seite->index(), 1) << "no timers while another area is shown";
    // Coming back begins a full 15 s for the board that was left standing.
    activeSection().set(0);
    h.waitForFrames();
    h.advanceMs(15'000);
    EXPECT_EQ(seite->index(), 0);
}

TEST_F(StartScreenTest, OneBoardRestartsAndFetchesItsDetailsOnce)
{
    // The tracker still knows film 12, but boards are made from the provider's lists, so one
    // remains.
    zweiFilme();
    filme.removeLast();
    zeigen(true);
    ASSERT_EQ(seite->anzahl(), 1);
    EXPECT_FALSE(seite->findChild<QToolButton *>(u"start-weiter"_s)->isVisible());
    // With a single board each round starts it again: the index stays 0 and the text is back at
    // the top.
    for (int i = 0; i < 3; ++i) {
        h.advanceMs(15'000);
        EXPECT_EQ(seite->index(), 0);
        EXPECT_EQ(seite->inhaltsAngabe()->verticalScrollBar()->value(), 0);
    }
    // Three restarts lead to no second request, although the first is still unanswered.
    EXPECT_EQ(details.asked.size(), 1);
}

TEST_F(StartScreenTest, DetailsAreFetchedOneAfterAnotherEachBoardOnce)
{
    zweiFilme();
    filme << fixtureFilm(13, u"Drittens"_s, u"/poster1.png"_s, u"Kurz."_s);
    // Three minutes old, so this film is the last board and the last link of the chain.
    tracker.filme.insert(13, uhr().nowMs() - 180'000);
    zeigen(true);
    ASSERT_EQ(details.asked.size(), 1);
    EXPECT_EQ(details.asked[0].streamId(), 11);
    // A failed request leaves that board as it was and the chain goes on.
    details.answer(0, StartDetails::failed(ProviderError{u"Zeitüberschreitung"_s}));
    h.waitForFrames();
    ASSERT_EQ(details.asked.size(), 2);
    EXPECT_EQ(details.asked[1].streamId(), 12);
    // This shows film 12, whose request is still open. Showing a board does not ask for it a
    // second time.
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_EQ(details.asked.size(), 2) << "the shown board was requested already";
    VodItem::Details mehr;
    // Differs from the list's 5400 s, so the label can read "0 min" only if the answer reached the
    // board now on screen.
    mehr.durationSecs = 45;
    details.answer(1, StartDetails{filme[1].copyWith(mehr)});
    h.waitForFrames();
    ASSERT_EQ(details.asked.size(), 3);
    EXPECT_EQ(details.asked[2].streamId(), 13);
    EXPECT_EQ(seite->aktuelle()->film()->durationSecs(), 45);
    auto *laufzeit = seite->findChild<QLabel *>(u"start-laufzeit-text"_s);
    ASSERT_NE(laufzeit, nullptr);
    EXPECT_EQ(laufzeit->text(), u"0 min"_s);
    details.answer(2, StartDetails{filme[2]});
    h.waitForFrames();
    EXPECT_EQ(details.asked.size(), 3) << "the chain stops at the first board again";
}

TEST_F(StartScreenTest, OkOpensTheDetailPageAndReturningRestartsTheTimers)
{
    zweiFilme();
    auto *stapel = new QStackedWidget(h.window());
    // The navigator needs its stack before replaceAll can build a page in it. The page is created
    // by the factory with the parent it is given, and the QPointer keeps track of it.
    Navigator::instance().attach(stapel, &h.scheduler(), &uhr());
    Navigator::instance().replaceAll(
        [this](QWidget *parent) {
            seite = new StartScreen([this] { ++interaktionen; }, [this] { ++verlassen; },
                                    StartScreen::Umgebung{&h.scheduler(), &uhr(), startQuelle(filme, serien)}, parent);
            return seite.data();
        },
        0);
    h.show(stapel);
    h.waitForFrames();
    ASSERT_TRUE(seite);
    ASSERT_EQ(seite->anzahl(), 2);

    // Two thirds of the board's time are used up before the detail page opens, so a timer that
    // merely resumed would fire 5 s after the return.
    h.advanceMs(10'000);
    EXPECT_TRUE(h.press(Qt::Key_Return));
    auto *detail = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->film().title(), u"Nordlicht"_s);
    EXPECT_FALSE(detail->autoPlay());
    h.advanceMs(60'000);
    EXPECT_EQ(seite->index(), 0) << "no board changes behind the detail page";

    // Returning starts the full 15 s again: 14,999 ms later the board is unchanged, and one
    // millisecond more moves it on.
    Navigator::instance().pop();
    h.waitForFrames();
    h.advanceMs(14'999);
    EXPECT_EQ(seite->index(), 0);
    h.advanceMs(1);
    EXPECT_EQ(seite->index(), 1);
}

TEST_F(StartScreenTest, NothingNewHandsOverToLive)
{
    zweiFilme();
    // The provider still delivers both films, but without a first-seen time neither counts as new.
    tracker.filme.clear();
    zeigen();
    EXPECT_FALSE(seite->laedt());
    EXPECT_EQ(seite->anzahl(), 0);
    // The page calls the leave callback by itself, once and without a key press. Its empty text is
    // set all the same.
    EXPECT_EQ(verlassen, 1);
    auto *leer = seite->findChild<QLabel *>(u"start-leer-text"_s);
    ASSERT_NE(leer, nullptr);
    EXPECT_EQ(leer->text(), u"No movies loaded yet."_s);
}

} // namespace
