/*
 * Tests the tile start page in three stages: the helpers for clock, date, progress and hero
 * picture, the gathering of films and series into a showcase, and the page itself under keys and a
 * fake clock. KachelGrund installs a fake profile, tracker and rating cache globally, and both
 * fixtures build on it. Films and series come in through kachelQuelle(), first-seen times through
 * the tracker and progress through offen. The page copies its lists when it is created, so the
 * data must be filled in before it is shown.
 */
#include "core/bilder/plakat_lader.h"
#include "core/config/app_settings.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "features/series/series_detail_screen.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/schaufenster_reihe.h"
#include "features/start/kachel_schaufenster.h"
#include "features/start/kachel_start_screen.h"
#include "features/vod/vod_detail_screen.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/fake_profiles.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

using KachelFilme = ProviderResult<QList<VodItem>>;
using KachelSerien = ProviderResult<QList<SeriesItem>>;

// Answers first-seen times from two tables and records what the gathering reports. The counts
// start at -1, so a sync that never ran differs from one with an empty list.
class KachelTracker final : public NewItemsTracker
{
public:
    QCoro::Task<> syncVod(QHash<qint64, std::optional<QDateTime>> added, QString konto, bool komplett) override
    {
        // The account is kept just for a complete list, so one check of vodKonto proves both the
        // account and the completeness.
        vodKonto = komplett ? konto : QString();
        vodAnzahl = added.size();
        co_return;
    }
    QCoro::Task<> syncSeries(QHash<qint64, QString> geaendert, QString konto, bool komplett) override
    {
        // An incomplete list leaves -1, the same as no sync at all.
        serienAnzahl = komplett ? geaendert.size() : -1;
        Q_UNUSED(konto);
        co_return;
    }
    // An id missing from the table gives 0, which stands for a film without a first-seen time.
    qint64 firstSeenMovie(qint64 id) const override { return filme.value(id, 0); }
    qint64 firstSeenSeries(qint64 id) const override { return serien.value(id, 0); }

    QString vodKonto;
    qsizetype vodAnzahl = -1;
    qsizetype serienAnzahl = -1;
    QHash<qint64, qint64> filme;
    QHash<qint64, qint64> serien;
};

// Only known ratings; the page never waits for the cache to load.
class KachelFsk final : public FskCache
{
public:
    QCoro::Task<> init() override
    {
        // Counted so that a test can show that the gathering did not start the cache itself.
        ++inits;
        co_return;
    }
    std::optional<int> lookup(const QString &key) const override
    {
        // A rating of 0 is a known rating and must differ from a missing one, which value() alone
        // would also return as 0.
        return werte.contains(key) ? std::optional<int>(werte.value(key)) : std::nullopt;
    }
    QHash<QString, int> werte;
    int inits = 0;
};

// An empty picture or text leaves its field unset instead of setting it to an empty string, so the
// film counts as having none.
VodItem kachelFilm(qint64 id, const QString &titel, const QString &bild, const QString &text = {}, bool adult = false)
{
    VodItem::Fields f;
    f.streamId = id;
    f.title = titel;
    f.url = u"http://127.0.0.1:9/movie/%1.mkv"_s.arg(id);
    if (!bild.isEmpty())
        f.icon = bild;
    if (!text.isEmpty())
        f.synopsis = text;
    f.adult = adult;
    f.year = 2025;
    f.rating = 7.8;
    f.genre = u"Drama"_s;
    return VodItem(f);
}

SeriesItem kachelSerie(qint64 id, const QString &titel, const QString &bild)
{
    SeriesItem::Fields f;
    f.seriesId = id;
    f.title = titel;
    if (!bild.isEmpty())
        f.cover = bild;
    return SeriesItem(f);
}

// The value is taken by copy, so the coroutine's frame owns it and holds no reference to a
// temporary of the caller.
template <typename T> QCoro::Task<T> kachelSofort(T wert)
{
    co_return wert;
}

// The lists are copied into the functions, so the source outlives the caller's variables. With an
// error flag set, the matching function returns a failed result and its list is ignored.
StartQuelle kachelQuelle(const QList<VodItem> &filme, const QList<SeriesItem> &serien, bool filmFehler = false,
                         bool serienFehler = false)
{
    return {[filme, filmFehler] {
                return filmFehler ? kachelSofort(KachelFilme::failed(ProviderError{u"weg"_s}))
                                  : kachelSofort(KachelFilme{filme});
            },
            [serien, serienFehler] {
                return serienFehler ? kachelSofort(KachelSerien::failed(ProviderError{u"weg"_s}))
                                    : kachelSofort(KachelSerien{serien});
            },
            {}};
}

// Keeps the order of the list, so comparing the ids checks the sorting as well as the selection.
QList<qint64> kachelIds(const QList<VodItem> &filme)
{
    QList<qint64> ids;
    for (const VodItem &f : filme)
        ids << f.streamId();
    return ids;
}

// Paints a poster of 300 by 450 pixels and returns it as PNG bytes for the test server. Colour and
// text make each poster recognisable in the saved pictures.
QByteArray kachelPng(const QColor &farbe, const QString &text)
{
    QImage bild(300, 450, QImage::Format_RGB32);
    QPainter p(&bild);
    QLinearGradient verlauf(0, 0, 300, 450);
    verlauf.setColorAt(0, farbe.lighter(160));
    verlauf.setColorAt(1, farbe.darker(260));
    p.fillRect(bild.rect(), verlauf);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(42);
    f.setBold(true);
    p.setFont(f);
    p.drawText(bild.rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, text);
    // Painting has to be finished before the image is written out.
    p.end();
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

// As a base class it is built before the members of the fixtures and destroyed after them, so the
// fakes are in place for as long as the harness and its widgets exist.
class KachelGrund
{
protected:
    KachelGrund()
    {
        profile.liste = {testProfil(u"Anna"_s)};
        profile.aktiv = u"anna"_s;
        ProfileManager::install(&profile);
        Seam<NewItemsTracker>::install(&tracker);
        FskCache::install(&fsk);
    }
    ~KachelGrund()
    {
        // The global pointers are cleared before the fakes they point to are destroyed, so the
        // next test cannot reach them.
        ProfileManager::install(nullptr);
        Seam<NewItemsTracker>::install(nullptr);
        FskCache::install(nullptr);
    }

    // Gives the list's own entry, so a test changes the active profile in place.
    Profile &profil() { return profile.liste.first(); }

    FakeProfiles profile;
    KachelTracker tracker;
    KachelFsk fsk;
    // Progress by the film's stream id; the fixtures hand out copies of it.
    LinkedHash<qint64, MediaProgress> offen;
};

// --- values ---

TEST(KachelWerte, ClockDateAndProgress)
{
    // Seconds are cut off, not rounded: 9:05:59 still reads 09:05. Single digits get a leading
    // zero in the time and in the date.
    const struct
    {
        QDateTime zeit;
        QString uhr, datum;
    } faelle[] = {
        {QDateTime(QDate(2026, 3, 3), QTime(9, 5, 59)), u"09:05"_s, u"03.03.2026"_s},
        {QDateTime(QDate(2025, 12, 31), QTime(23, 59)), u"23:59"_s, u"31.12.2025"_s},
        {QDateTime(QDate(2026, 1, 9), QTime(0, 0)), u"00:00"_s, u"09.01.2026"_s},
    };
    for (const auto &f : faelle) {
        EXPECT_EQ(kachelUhrzeit(f.zeit), f.uhr);
        EXPECT_EQ(kachelDatum(f.zeit), f.datum);
    }
    // Without a duration the share is 0 and nothing is divided; 45,000 of 90,000 gives exactly
    // 0.5.
    EXPECT_EQ(kachelFortschritt({.pos = 30'000, .dur = 0}), 0.0) << "no duration, no share";
    EXPECT_EQ(kachelFortschritt({.pos = 45'000, .dur = 90'000}), 0.5);
}

TEST(KachelWerte, TheHeroPosterIsSmallerOnWeakDevicesAndTheBlurOnlyAtLevel0OffTv)
{
    // The poster shrinks from 320 to 256 at level 2 or with a memory class up to 512; 513 is
    // already large enough and 0 does not count as small. The blur ignores the memory class: it
    // needs level 0 and TV mode off, so it stays on at 512 and is off on a TV with 2048.
    const struct
    {
        bool tv;
        int stufe, klasseMb, breite;
        bool unscharf;
    } faelle[] = {
        {false, 0, 0, 320, true},   {false, 1, 0, 320, false},  {false, 2, 0, 256, false},
        {false, 0, 512, 256, true}, {false, 0, 513, 320, true}, {true, 0, 2048, 320, false},
    };
    AppSettings &settings = AppSettings::instance();
    for (const auto &f : faelle) {
        settings.tvMode = f.tv;
        settings.leistungsStufe = f.stufe;
        settings.geraeteKlasseMb = f.klasseMb;
        EXPECT_EQ(KachelStartScreen::heldPlakatBreite(), f.breite) << f.stufe << " " << f.klasseMb;
        EXPECT_EQ(KachelStartScreen::heldUnscharf(), f.unscharf) << f.tv << " " << f.stufe;
    }
    // The settings are shared by every test in the process, so the values are put back.
    settings.tvMode = false;
    settings.leistungsStufe = 0;
    settings.geraeteKlasseMb = 0;
}

// --- gathering ---

class KachelSammeln : public ::testing::Test, protected KachelGrund
{
protected:
    std::optional<KachelSchaufenster> sammeln(const StartQuelle &quelle)
    {
        // A plain object plays the page. It has to live until waitFor() returns, because a
        // gathering whose page is gone delivers nothing.
        QObject seite;
        LinkedHash<qint64, MediaProgress> o = offen;
        return QCoro::waitFor(kachelSchaufensterLaden(
            quelle, [o] { return o; }, profil(), u"host|user"_s, &uhr, QPointer<QObject>(&seite)));
    }
    // A point in time the given milliseconds before the fake clock's now, so a larger number means
    // seen longer ago.
    qint64 vor(qint64 ms) const { return uhr.nowMs() - ms; }

    FakeClock uhr;
};

TEST_F(KachelSammeln, TheNewest20AndTheFirstWithASynopsisOverTheWholeList)
{
    QList<VodItem> filme;
    for (int i = 1; i <= 30; ++i) {
        // Film i is the i-th newest; the newest 25 have no synopsis.
        filme << kachelFilm(i, u"Film %1"_s.arg(i), u"http://127.0.0.1:9/%1.png"_s.arg(i),
                            i > 25 ? u"Worum es geht."_s : QString());
        tracker.filme.insert(i, vor(i * 60'000));
    }
    // The source now lists the oldest film first, so the expected order can come only from the
    // first-seen times, not from the order of the list.
    std::reverse(filme.begin(), filme.end());
    const std::optional<KachelSchaufenster> s = sammeln(kachelQuelle(filme, {}));
    ASSERT_TRUE(s);
    QList<qint64> neueste;
    for (int i = 1; i <= 20; ++i)
        neueste << i;
    EXPECT_EQ(kachelIds(s->neueFilme), neueste);
    ASSERT_TRUE(s->held);
    // Films 1 to 25 have no synopsis, so 26 is the newest one with a text. It lies beyond the 20
    // of the row, which shows that the hero is searched for in the whole list.
    EXPECT_EQ(s->held->streamId(), 26);
    EXPECT_EQ(tracker.vodKonto, u"host|user"_s);
    EXPECT_EQ(tracker.vodAnzahl, 30);
    EXPECT_EQ(fsk.inits, 0) << "the page does not wait for the rating cache";

    // Without any synopsis the newest film is the hero.
    for (VodItem &f : filme)
        f = kachelFilm(f.streamId(), f.title(), *f.icon());
    EXPECT_EQ(sammeln(kachelQuelle(filme, {}))->held->streamId(), 1);
}

TEST_F(KachelSammeln, ContinueByLastUseAndWhatNoProfileOrOnlyAdultsSee)
{
    const QString bild = u"http://127.0.0.1:9/p.png"_s;
    const QList<VodItem> filme{
        kachelFilm(1, u"Alt"_s, bild),     kachelFilm(2, u"Neu"_s, bild),   kachelFilm(3, u"Nachts"_s, bild, {}, true),
        kachelFilm(4, u"Ohne Bild"_s, {}), kachelFilm(5, u"Ab 16"_s, bild), kachelFilm(6, u"Ohne Stand"_s, bild)};
    // Film 5 was used last and film 1 longest ago, the reverse of the first-seen times below, so
    // the two rows cannot pass with each other's order.
    for (qint64 id : {1, 2, 3, 4, 5})
        offen.insert(id, MediaProgress{.pos = 60'000, .dur = 120'000, .at = 1000 * id});
    offen.insert(6, MediaProgress{.pos = 60'000, .dur = 0, .at = 0});
    for (qint64 id = 1; id <= 6; ++id)
        tracker.filme.insert(id, vor(id * 1000));
    // 25 hours back is too old for the new films, yet film 6 stays in the continue row, which does
    // not ask for the age.
    tracker.filme[6] = vor(25 * 3'600'000);
    const QList<SeriesItem> serien{kachelSerie(101, u"S alt"_s, bild), kachelSerie(102, u"S neu"_s, bild),
                                   kachelSerie(103, u"Ohne Cover"_s, {}), kachelSerie(104, u"Unbekannt"_s, bild)};
    tracker.serien = {{101, vor(5000)}, {102, vor(1000)}, {103, vor(1000)}};
    // The keys are the letter m or s followed by the id. Films 4 and 6 have no entry, which
    // matters only for the kids profile.
    fsk.werte = {{u"m1"_s, 6}, {u"m2"_s, 12}, {u"m3"_s, 0}, {u"m5"_s, 16}, {u"s101"_s, 0}, {u"s102"_s, -1}};

    std::optional<KachelSchaufenster> s = sammeln(kachelQuelle(filme, serien));
    QList<qint64> weiter;
    for (const KachelWeiter &w : s->weiter)
        weiter << w.film.streamId();
    // Film 3 is for adults and film 4 has no picture, so both drop out. Film 6 has no time of last
    // use and comes last.
    EXPECT_EQ(weiter, (QList<qint64>{5, 2, 1, 6})) << "most recent first, 0 when missing; adult never";
    EXPECT_EQ(kachelIds(s->neueFilme), (QList<qint64>{1, 2, 5}));
    ASSERT_EQ(s->neueSerien.size(), 2);
    // Series 102 was seen one second ago and 101 five. 103 has no cover and 104 no first-seen
    // time, so neither is shown.
    EXPECT_EQ(s->neueSerien[0].seriesId(), 102);
    EXPECT_EQ(s->neueSerien[1].seriesId(), 101);
    // The tracker is told of all four series, including the two that are not shown.
    EXPECT_EQ(tracker.serienAnzahl, 4);

    // A kids profile: only known ratings within the limit; a negative series entry counts as unknown.
    profil().isKids = true;
    // The limit itself is allowed: film 2 with 12 stays, while film 5 with 16 and the unrated film
    // 6 go. Series 101 with 0 is known and stays; 102 with -1 counts as unknown.
    profil().maxFsk = 12;
    s = sammeln(kachelQuelle(filme, serien));
    weiter.clear();
    for (const KachelWeiter &w : s->weiter)
        weiter << w.film.streamId();
    EXPECT_EQ(weiter, (QList<qint64>{2, 1}));
    ASSERT_EQ(s->neueSerien.size(), 1);
    EXPECT_EQ(s->neueSerien[0].seriesId(), 101);

    // Without a known rating a kids profile sees nothing at all.
    fsk.werte.clear();
    s = sammeln(kachelQuelle(filme, serien));
    // The hero obeys the same filter, so it is missing too.
    EXPECT_TRUE(s->weiter.isEmpty() && s->neueFilme.isEmpty() && s->neueSerien.isEmpty() && !s->held);
}

TEST_F(KachelSammeln, FailuresEmptyEverythingOrOnlyTheSeries)
{
    const QString bild = u"http://127.0.0.1:9/p.png"_s;
    tracker.filme = {{1, vor(1000)}};
    tracker.serien = {{101, vor(1000)}};
    const QList<VodItem> filme{kachelFilm(1, u"Film"_s, bild)};
    const QList<SeriesItem> serien{kachelSerie(101, u"Serie"_s, bild)};

    // Failed films still give a result, but an empty one, so the page has something to show and
    // does not wait on.
    std::optional<KachelSchaufenster> s = sammeln(kachelQuelle(filme, serien, true));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->neueFilme.isEmpty() && s->neueSerien.isEmpty() && !s->held);
    EXPECT_EQ(tracker.serienAnzahl, -1) << "no series are fetched after the films failed";

    s = sammeln(kachelQuelle(filme, serien, false, true));
    // The other way round the films survive: a failure of the series costs only their own row.
    EXPECT_EQ(kachelIds(s->neueFilme), QList<qint64>{1});
    EXPECT_TRUE(s->neueSerien.isEmpty());

    auto *weg = new QObject;
    // The pointer is made while the object still exists and turns null when it is deleted, which
    // is how the gathering notices that the page is gone.
    QPointer<QObject> zeiger(weg);
    delete weg;
    EXPECT_FALSE(QCoro::waitFor(kachelSchaufensterLaden(kachelQuelle(filme, serien), {}, profil(), {}, &uhr, zeiger)))
        << "a page that is gone gets nothing";
}

// --- the page ---

class KachelStartTest : public ::testing::Test, protected KachelGrund
{
protected:
    KachelStartTest() = default;
    // TV mode is set when the harness is constructed, so a derived fixture has to pass it on here
    // and cannot switch it later in SetUp().
    explicit KachelStartTest(ScreenHarness::Tv tv) : h(tv) {}

    void SetUp() override
    {
        setLocalizationScope(h.window(), u"en"_s);
        h.useAppTheme();
        // The port is known only once the server runs, and adresse() builds the picture addresses
        // from it.
        ASSERT_TRUE(server.start());
        const struct
        {
            const char *pfad;
            QColor farbe;
            QString text;
        } bilder[] = {{"/p1.png", QColor(0xC0, 0x50, 0x30), u"NORDLICHT"_s},
                      {"/p2.png", QColor(0x30, 0x70, 0xC0), u"TIEFSEE"_s},
                      {"/p3.png", QColor(0x40, 0x9A, 0x50), u"LICHTUNG"_s},
                      {"/p4.png", QColor(0x8A, 0x40, 0xB0), u"FERNWEH"_s},
                      {"/p5.png", QColor(0xB0, 0x90, 0x30), u"HAFEN"_s}};
        for (const auto &b : bilder)
            server.on(b.pfad, HttpTestServer::Reply{200, kachelPng(b.farbe, b.text), {}, 0, false});
        profile.liste.first().name = u"Anna"_s;
        AppSettings::instance().anzeigeName = u"Familie Berg"_s;
        // 9:05 on 3 March 2026, local time.
        uhr().setMicros(QDateTime(QDate(2026, 3, 3), QTime(9, 5, 10)).toMSecsSinceEpoch() * 1000);
    }
    void TearDown() override
    {
        // The page goes first, while its clock, scheduler and the route stack still exist. If it
        // was already deleted the pointer is null and this does nothing. After that the navigator,
        // which outlives the test, lets go of the stack.
        delete seite;
        Navigator::instance().attach(nullptr);
        AppSettings::instance().anzeigeName.clear();
    }

    // This is the scheduler's own clock, so h.advanceMs() moves the timers and the time of day
    // together.
    FakeClock &uhr() { return h.scheduler().clock; }
    QString adresse(int n) const { return server.baseUrl() + u"/p%1.png"_s.arg(n); }

    // New films, one to continue and two new series, with pictures from the loopback server.
    void fixture()
    {
        // Only film 11 has a synopsis, and it is the newest as well, so it becomes the hero. Film
        // 15 has an address from which no picture is expected; plakatDa() lets it pass.
        filme = {kachelFilm(11, u"Nordlicht"_s, adresse(1),
                            u"Eine Forscherin kehrt auf die Insel ihrer Kindheit zurück, wo seit Wochen das Nordlicht "
                            u"nicht mehr erloschen ist. Zwischen alten Freunden und einem verschwundenen "
                            u"Leuchtturmwärter sucht sie die Antwort."_s),
                 kachelFilm(12, u"Tiefsee"_s, adresse(2)), kachelFilm(13, u"Lichtung im Wald der Stille"_s, adresse(3)),
                 kachelFilm(14, u"Fernweh"_s, adresse(4)), kachelFilm(15, u"Ohne Plakat"_s, u"http://127.0.0.1:9/x"_s)};
        // Film 11 was seen one minute ago and film 15 five, so the new films appear in the order
        // of their ids.
        for (qint64 id = 11; id <= 15; ++id)
            tracker.filme.insert(id, uhr().nowMs() - (id - 10) * 60'000);
        // Film 14 was used later than film 12, 5 against 3, so it leads the continue row although
        // it is inserted first only by chance of order here.
        offen.insert(14, MediaProgress{.pos = 40 * 60'000, .dur = 90 * 60'000, .at = 5});
        offen.insert(12, MediaProgress{.pos = 10 * 60'000, .dur = 100 * 60'000, .at = 3});
        serien = {kachelSerie(101, u"Hafenlichter"_s, adresse(5)), kachelSerie(102, u"Die Werft"_s, adresse(3))};
        tracker.serien = {{101, uhr().nowMs() - 60'000}, {102, uhr().nowMs() - 90'000}};
    }

    // The lists and the progress are copied at this moment, so fixture() has to run before the
    // page is created. The tracker, the ratings and the profile are reached through the global
    // fakes instead.
    KachelStartScreen::Umgebung umgebung()
    {
        LinkedHash<qint64, MediaProgress> o = offen;
        return {&h.scheduler(), &uhr(), kachelQuelle(filme, serien), [o] { return o; }};
    }

    void zeigen()
    {
        seite = new KachelStartScreen([this](int b) { bereiche << b; }, [this] { ++einstellungen; }, umgebung(),
                                      h.window());
        h.show(seite);
        h.waitForFrames();
    }

    // Shown inside the route stack, so that the detail pages can open.
    void zeigenImStapel()
    {
        auto *stapel = new QStackedWidget(h.window());
        // The navigator needs its stack before the first page is put on it.
        Navigator::instance().attach(stapel, &h.scheduler(), &uhr());
        Navigator::instance().replaceAll(
            [this](QWidget *parent) {
                seite = new KachelStartScreen([this](int b) { bereiche << b; }, [this] { ++einstellungen; }, umgebung(),
                                              parent);
                // The navigator builds the page through this function; the fixture keeps a guarded
                // pointer to it for the checks.
                return seite.data();
            },
            0);
        h.show(stapel);
        h.waitForFrames();
    }

    // Waits for the hero's pictures and the row posters in view (a poster loads when it is first painted).
    void bilderAbwarten()
    {
        // The loader keeps pictures in memory by address and width in pixels, so the same density
        // has to go into the question or the picture would not be found.
        const qreal dichte = h.window()->devicePixelRatioF();
        PlakatLader &lader = PlakatLader::instance();
        const auto da = [&](int n, int breite) {
            return !lader.imSpeicher(adresse(n), PlakatBild::pixelBreite(breite, dichte)).isNull();
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // A poster starts loading when it is painted, so each round of the wait paints the
                // window anew; without that a poster that has not been painted would never arrive.
                h.window()->repaint();
                bool alle =
                    da(1, KachelStartScreen::heldPlakatBreite()) && da(1, KachelStartScreen::kHeldHintergrundBreite);
                for (SchaufensterPlakat *plakat : seite->findChildren<SchaufensterPlakat *>())
                    if (!plakat->visibleRegion().isEmpty() && !plakat->platzhalter())
                        alle = alle && !plakat->toolTip().isEmpty() && plakatDa(*plakat, dichte);
                return alle;
            },
            10000));
        // The last pictures are in memory by now; these frames bring them to the screen.
        h.waitForFrames();
    }
    bool plakatDa(const SchaufensterPlakat &plakat, qreal dichte)
    {
        // The poster is matched to its film or series by the title in its tooltip, films first. A
        // title found in neither list counts as done, so that the wait does not hang on it.
        for (const VodItem &f : filme)
            if (f.title() == plakat.toolTip())
                return !PlakatLader::instance()
                            .imSpeicher(*f.icon(), PlakatBild::pixelBreite(SchaufensterReihe::kDecodeBreite, dichte))
                            .isNull() ||
                       f.icon()->startsWith(u"http://127.0.0.1:9/"_s);
        for (const SeriesItem &s : serien)
            if (s.title() == plakat.toolTip())
                return !PlakatLader::instance()
                            .imSpeicher(*s.cover(), PlakatBild::pixelBreite(SchaufensterReihe::kDecodeBreite, dichte))
                            .isNull();
        return true;
    }

    // Closes the detail page on top; the page under it has its focus back.
    void schliessen()
    {
        Navigator::instance().pop();
        // A page that is to be deleted later would otherwise stay alive until the event loop gets
        // round to it, and could still be found by the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        h.waitForFrames();
    }

    QString text(const char *name) const
    {
        auto *label = seite->findChild<QLabel *>(QString::fromLatin1(name));
        // A missing label gives an empty text, so the comparison fails and the test does not
        // crash.
        return label ? label->text() : QString();
    }
    // The tile's place in the page's coordinates, so that tiles with different parents can be
    // compared. The name must exist, as the result of the search is used unchecked.
    QRect kachelRect(const char *name) const
    {
        const QWidget *k = seite->findChild<QWidget *>(QString::fromLatin1(name));
        return QRect(k->mapTo(seite, QPoint(0, 0)), k->size());
    }

    ScreenHarness h;
    HttpTestServer server;
    QPointer<KachelStartScreen> seite;
    QList<VodItem> filme;
    QList<SeriesItem> serien;
    QList<int> bereiche;
    int einstellungen = 0;
};

TEST_F(KachelStartTest, TilesWalkTheirNeighboursAndRunTheirActions)
{
    zeigen();
    EXPECT_EQ(h.focusLabel(), u"kachel-live"_s);
    // The neighbour table, walked once around.
    const struct
    {
        int taste;
        const char *nach;
    } wege[] = {
        {Qt::Key_Right, "kachel-filme"},        {Qt::Key_Right, "kachel-serien"},
        {Qt::Key_Down, "kachel-profile"},       {Qt::Key_Right, "kachel-weitere"},
        {Qt::Key_Left, "kachel-profile"},       {Qt::Key_Left, "kachel-einstellungen"},
        {Qt::Key_Right, "kachel-profile"},      {Qt::Key_Right, "kachel-weitere"},
        {Qt::Key_Up, "kachel-serien"},          {Qt::Key_Left, "kachel-filme"},
        {Qt::Key_Down, "kachel-einstellungen"}, {Qt::Key_Up, "kachel-filme"},
        {Qt::Key_Left, "kachel-live"},          {Qt::Key_Right, "kachel-filme"},
        {Qt::Key_Down, "kachel-einstellungen"}, {Qt::Key_Left, "kachel-live"},
    };
    // Each step starts where the last one ended, so the order of the table matters and one wrong
    // neighbour shows in the steps after it too.
    for (const auto &w : wege) {
        EXPECT_TRUE(h.press(w.taste)) << w.nach;
        EXPECT_EQ(h.focusLabel(), QString::fromLatin1(w.nach));
    }
    // Nothing lies above the tiles, nothing below them while there are no rows: Down on the settings tile goes to
    // the ordinary move, which finds nothing.
    EXPECT_FALSE(h.press(Qt::Key_Up));
    // The live tile is the leftmost, so Left is not taken and the focus stays.
    EXPECT_FALSE(h.press(Qt::Key_Left));
    EXPECT_EQ(h.focusLabel(), u"kachel-live"_s);
    EXPECT_TRUE(h.press(Qt::Key_Right));
    EXPECT_TRUE(h.press(Qt::Key_Down));
    EXPECT_FALSE(h.press(Qt::Key_Down));
    EXPECT_EQ(h.focusLabel(), u"kachel-einstellungen"_s);
    // Brings the focus back to the live tile, where the runs below begin.
    EXPECT_TRUE(h.press(Qt::Key_Left));

    // Every OK key and Space, each on another tile.
    const struct
    {
        QList<int> hin;
        int taste;
    } laeufe[] = {{{}, Qt::Key_Return},
                  {{Qt::Key_Right}, Qt::Key_Space},
                  {{Qt::Key_Right}, Qt::Key_Select},
                  {{Qt::Key_Down}, Qt::Key_Enter},
                  {{Qt::Key_Right}, Qt::Key_Return},
                  {{Qt::Key_Left, Qt::Key_Left}, Qt::Key_Space}};
    // The runs continue from tile to tile: live, films and series report 1, 2 and 3, Down reaches
    // the profiles, Right the further tile with 9, and two steps Left the settings. That makes
    // four areas and two calls for the settings.
    for (const auto &l : laeufe) {
        for (const int taste : l.hin)
            h.press(taste);
        EXPECT_TRUE(h.press(l.taste)) << h.focusLabel().toStdString();
    }
    EXPECT_EQ(bereiche, (QList<int>{1, 2, 3, 9}));
    EXPECT_EQ(einstellungen, 2) << "the settings and the profiles tile both open the settings";
}

TEST_F(KachelStartTest, TheClockChecksEvery20SecondsAndRebuildsOnANewMinute)
{
    zeigen();
    EXPECT_EQ(text("kachel-zeit"), u"09:05"_s);
    EXPECT_EQ(text("kachel-datum"), u"03.03.2026"_s);
    const int aufbauten = seite->aufbauten();
    h.advanceMs(40'000);
    EXPECT_EQ(seite->aufbauten(), aufbauten) << "09:05:50 is the same minute";
    // The clock starts at 09:05:10 and is checked every 20 seconds, so the check after 09:05:50
    // comes at 09:06:10. One millisecond before it the page still shows 09:05, although the minute
    // has changed.
    h.advanceMs(19'999);
    EXPECT_EQ(text("kachel-zeit"), u"09:05"_s);
    h.advanceMs(1);
    EXPECT_EQ(text("kachel-zeit"), u"09:06"_s);
    // The new minute costs exactly one rebuild; the checks within the same minute cost none.
    EXPECT_EQ(seite->aufbauten(), aufbauten + 1);
}

TEST_F(KachelStartTest, TheFirstBlockIsOneScreenHighWithTheTilesInProportion)
{
    fixture();
    zeigen();
    // The second size is set on the page already shown, so the tiles must follow a resize and not
    // just the first layout.
    for (const QSize groesse : {QSize(1280, 720), QSize(1000, 600)}) {
        h.window()->resize(groesse);
        h.waitForFrames();
        const QRect live = kachelRect("kachel-live");
        const QRect filme = kachelRect("kachel-filme");
        const QRect einst = kachelRect("kachel-einstellungen");
        const QRect weitere = kachelRect("kachel-weitere");
        // The focus rings' 3-px insets are part of each tile's share.
        EXPECT_EQ(live.bottom() + 3 + 1 + 24, groesse.height()) << "the block ends 24 px above the screen's end";
        // right() is the last column inside a rectangle, hence the 1; the 3 on each side put the
        // rings back. Without the rings the ratio of 4 to 6 would be slightly off.
        EXPECT_NEAR(double(live.width() + 6) / (weitere.right() + 3 - filme.left() + 3 + 1), 4.0 / 6, 0.01);
        // The upper and lower tiles share the height 5 to 3, again with 6 pixels of rings added to
        // each.
        EXPECT_NEAR(double(filme.height() + 6) / (einst.height() + 6), 5.0 / 3, 0.02);
        // From the top of the lower tile back to the top of the upper one: its height, 6 pixels of
        // rings and a gap of 18. The result has to meet the top of the live tile.
        EXPECT_EQ(live.top(), einst.top() - (filme.height() + 6 + 18)) << "the two rows share the live tile's height";
    }
    EXPECT_TRUE(seite->findChild<QWidget *>(u"kachel-held"_s)->isVisible());
    EXPECT_EQ(seite->findChild<QWidget *>(u"kachel-held"_s)->height(), KachelStartScreen::kHeldHoehe);
}

TEST_F(KachelStartTest, AKidsProfileWithoutRatingsSeesOnlyHeaderAndTiles)
{
    fixture();
    // The rating cache is empty here, so the filter for kids removes every film and series of the
    // fixture.
    profil().isKids = true;
    zeigen();
    ASSERT_FALSE(seite->laedt());
    // The hero is not created at all, whereas the rows exist and are only hidden, so the two are
    // checked differently.
    EXPECT_EQ(seite->findChild<QWidget *>(u"kachel-held"_s), nullptr);
    for (const QString &name : {u"reihe-weiter"_s, u"reihe-filme"_s, u"reihe-serien"_s})
        EXPECT_FALSE(seite->findChild<QWidget *>(name)->isVisible()) << name.toStdString();
    EXPECT_FALSE(h.press(Qt::Key_Down)) << "nothing lies below the tiles";
}

TEST_F(KachelStartTest, RowsAndHeroOpenTheirDetailPages)
{
    fixture();
    zeigenImStapel();
    ASSERT_TRUE(seite);
    ASSERT_FALSE(seite->laedt());
    EXPECT_EQ(h.focusLabel(), u"kachel-live"_s);
    // Down leaves the tiles by the ordinary move: the hero's Play button lies below.
    EXPECT_TRUE(h.press(Qt::Key_Down));
    EXPECT_EQ(h.focusLabel(), u"kachel-held-abspielen"_s);
    const QWidget *held = seite->findChild<QWidget *>(u"kachel-held"_s);
    EXPECT_EQ(held->mapTo(seite, QPoint(0, 0)).y(), 26) << "the list shows the whole hero panel";
    EXPECT_TRUE(h.press(Qt::Key_Return));
    // The cast gives null when another kind of page is on top, so the check after it covers the
    // page's type as well.
    auto *detail = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->film().title(), u"Nordlicht"_s);
    // The hero opens the page without starting the film, unlike the continue row further down.
    EXPECT_FALSE(detail->autoPlay());
    schliessen();

    // Back on the page the Play button has the focus again. The continue row, the most recent first: Down lands on
    // the poster nearest below the button, Left goes to the first; it opens with playback.
    EXPECT_EQ(h.focusLabel(), u"kachel-held-abspielen"_s);
    EXPECT_TRUE(h.press(Qt::Key_Down));
    EXPECT_EQ(h.focusLabel(), u"schaufenster-1"_s);
    EXPECT_TRUE(h.press(Qt::Key_Left));
    // Film 14 was used last and stands on the left, film 12 next to it, so this poster must open
    // Fernweh.
    EXPECT_EQ(h.focusLabel(), u"schaufenster-0"_s);
    EXPECT_TRUE(h.press(Qt::Key_Return));
    detail = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->film().title(), u"Fernweh"_s);
    EXPECT_TRUE(detail->autoPlay());
    schliessen();

    // Two rows down: the new series.
    EXPECT_TRUE(h.press(Qt::Key_Down));
    // The first Down goes to the new films and the second to the series.
    EXPECT_TRUE(h.press(Qt::Key_Down));
    EXPECT_TRUE(h.press(Qt::Key_Return));
    auto *serie = qobject_cast<SeriesDetailScreen *>(Navigator::instance().top());
    ASSERT_NE(serie, nullptr);
    schliessen();

    // Up through the rows and the hero to the tiles: the first screenful shows again.
    for (int i = 0; i < 5 && !h.focusLabel().startsWith(u"kachel-"_s); ++i)
        EXPECT_TRUE(h.press(Qt::Key_Up));
    // The loop ends on the hero's button, whose name also begins with kachel-, so one more step
    // leads to the tiles. The check for kachel-held below makes sure that the hero was really
    // left.
    EXPECT_TRUE(h.press(Qt::Key_Up)) << "from the hero to a tile";
    EXPECT_TRUE(h.focusLabel().startsWith(u"kachel-"_s));
    EXPECT_FALSE(h.focusLabel().startsWith(u"kachel-held"_s));
    // A focused tile alone would not prove that the list has scrolled all the way back.
    EXPECT_EQ(seite->liste()->verticalScrollBar()->value(), 0);
}

TEST_F(KachelStartTest, Picture)
{
    fixture();
    zeigen();
    // Pictures arrive from the server at their own pace; saving before they are there would show
    // placeholders.
    bilderAbwarten();
    h.hoverSweep();
    EXPECT_EQ(h.savePicture(u"kachel_start"_s).size(), ScreenHarness::k720p);
    // The part below the tiles, reached by the keys.
    EXPECT_TRUE(h.press(Qt::Key_Down));
    // The move down scrolls other posters into view, and they begin to load only now.
    bilderAbwarten();
    h.hoverSweep();
    h.savePicture(u"kachel_start_reihen"_s);
}

// The same fixture with the harness in TV mode; everything else, including the data, is shared.
class KachelStartTvTest : public KachelStartTest
{
protected:
    KachelStartTvTest() : KachelStartTest(ScreenHarness::kTv) {}
};

TEST_F(KachelStartTvTest, TvPicture)
{
    fixture();
    zeigen();
    bilderAbwarten();
    // On a TV the focus starts on the live tile too, before the picture is taken.
    EXPECT_EQ(h.focusLabel(), u"kachel-live"_s);
    EXPECT_EQ(h.savePicture(u"kachel_start_tv"_s).size(), ScreenHarness::kTvScreen);
    EXPECT_TRUE(h.press(Qt::Key_Down));
    bilderAbwarten();
    h.savePicture(u"kachel_start_tv_reihen"_s);
}

} // namespace
