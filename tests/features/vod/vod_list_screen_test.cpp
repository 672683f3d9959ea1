/*
 * Runs the movie list screen end to end against an in-memory provider, a local HTTP server for the
 * posters and fakes for the process-wide services, and checks it with a pointer and with a remote.
 * The fixture installs the fakes and fills the catalogue, a test then seeds what it needs (watch
 * list, progress, hidden categories, a failure), and only after that opens the screen, which loads
 * from that state. Checks read the screen's state object, its film model and its widgets, with
 * waits in between because loading runs through the event loop. Teardown deletes the screen before
 * it uninstalls the fakes the screen may still use. One test stands apart and checks the subtitle
 * text of a film on its own.
 */
#include "core/bilder/plakat_lader.h"
#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/genre_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/metadata/release_date_worker.h"
#include "core/profiles/profile_manager.h"
#include "core/xtream/adress_wahl.h"
#include "core/xtream/release_date_cache.h"
#include "core/xtream/xtream_client.h"
#include "features/home/rail_order.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/load_error.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/side_drawer.h"
#include "features/shared/tv_focus_registry.h"
#include "features/vod/vod_detail_screen.h"
#include "features/vod/vod_film_grid.h"
#include "features/vod/vod_film_model.h"
#include "features/vod/vod_list_screen.h"
#include "features/vod/vod_untertitel.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/fake_player_api.h"
#include "support/fake_player_controller.h"
#include "support/fake_profiles.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Films = ProviderResult<QList<VodItem>>;
using Categories = ProviderResult<QList<VodCategory>>;

// Paints a 320 x 480 poster as a diagonal gradient with a title on it and returns it as PNG bytes.
// The different colours and words make it visible in the saved pictures which poster landed on
// which tile.
QByteArray posterPng(const QColor &farbe, const QString &text)
{
    // The pixels start out undefined; the fillRect over the whole rectangle is what gives each of
    // them a value, so it has to stay ahead of the text.
    QImage bild(320, 480, QImage::Format_RGB32);
    QPainter p(&bild);
    QLinearGradient verlauf(0, 0, 320, 480);
    verlauf.setColorAt(0, farbe.lighter(150));
    verlauf.setColorAt(1, farbe.darker(250));
    p.fillRect(bild.rect(), verlauf);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(46);
    f.setBold(true);
    p.setFont(f);
    p.drawText(bild.rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, text);
    // The painter has to let go of the image before it is encoded, so that all drawing is finished
    // when save reads the pixels.
    p.end();
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

// Stands in for the collector of new films. Its sync does nothing, so the set changes only when a
// test writes to it, and both queries answer straight from that set.
class ScreenTracker final : public NewItemsTracker
{
public:
    QCoro::Task<> syncVod(QHash<qint64, std::optional<QDateTime>>, QString, bool) override { co_return; }
    bool isNewMovie(qint64 streamId) const override { return neu.contains(streamId); }
    int neuAufDemServer() const override { return int(neu.size()); }
    QSet<qint64> neu;
};

/// The provider of the screen: categories and films at once, all films from the same list.
struct Anbieter
{
    QList<VodCategory> kategorien;
    QList<VodItem> filme;
    std::optional<QString> fehler;

    // The functions capture this and read the fields when they are called, not when the source is
    // built. A test can therefore change fehler after opening the screen and see the effect on the
    // next load. It also means that this object must stay where it is and outlive the screen.
    VodQuelle quelle()
    {
        // Only the category request can fail; the two film requests succeed even while fehler is
        // set. A failure of the whole page is thus produced through the categories alone.
        return {[this]() -> QCoro::Task<Categories> {
                    if (fehler)
                        co_return Categories::failed({*fehler});
                    co_return Categories{kategorien};
                },
                [this](QString id) -> QCoro::Task<Films> {
                    QList<VodItem> in;
                    for (const VodItem &f : filme)
                        if (f.categoryId() == id)
                            in << f;
                    co_return Films{in};
                },
                [this]() -> QCoro::Task<Films> { co_return Films{filme}; }, [] {}};
    }
};

// Holds the fakes, the provider and the screen for one test. The services are reached through
// process-wide pointers into this object, so SetUp and TearDown have to stay mirror images:
// whatever is installed here must be taken out before the members are destroyed.
class VodListScreenTest : public ::testing::Test
{
protected:
    VodListScreenTest() = default;
    // The harness fixes its mode on construction, which happens before SetUp, so a derived fixture
    // has to pass the TV mode through here.
    explicit VodListScreenTest(ScreenHarness::Tv tv) : h(tv) {}

    void SetUp() override
    {
        // The tests compare literal English texts such as "Recently added", so the language is
        // pinned before any widget is created.
        setLocalizationScope(h.window(), u"en"_s);
        h.useAppTheme();
        // Must come before the films are built, since their poster addresses are put together from
        // the server's base URL. If it fails, the test body is skipped but TearDown still runs,
        // with no screen to delete.
        ASSERT_TRUE(server.start());
        const QStringList namen = {u"NORDLICHT"_s, u"TIEFSEE"_s, u"WÜSTE"_s, u"STADT"_s, u"WALD"_s, u"EIS"_s};
        const QList<QColor> farben = {QColor(0xC0, 0x50, 0x30), QColor(0x30, 0x70, 0xC0), QColor(0xC0, 0x90, 0x30),
                                      QColor(0x60, 0x60, 0x70), QColor(0x30, 0x90, 0x50), QColor(0x70, 0xA0, 0xC0)};
        for (int i = 0; i < namen.size(); ++i)
            server.on(u"/poster%1.png"_s.arg(i).toUtf8(),
                      HttpTestServer::Reply{200, posterPng(farben[i], namen[i]), {}, 0, false});
        profiles.liste = {testProfil(u"Anna"_s)};
        profiles.aktiv = u"anna"_s;
        ProfileManager::install(&profiles);
        FskCache::install(&fsk);
        GenreCache::install(&genres);
        Seam<NewItemsTracker>::install(&tracker);
        AppSettings::instance().metadatenAutomatik = false;
        activeSection().set(Bereich::vod);
        // Uses the same key as the active profile above and is waited for, so the category order
        // is loaded before a test hides a category or opens the screen.
        QCoro::waitFor(CategoryOrderStore::instance().initFor(u"anna"_s));
        // The numbers 8, 2 and 1 match the films added below, 11 in all. Nothing is hidden yet,
        // not even the category called "Versteckt"; the test that needs that hides it itself.
        anbieter.kategorien = {{u"1"_s, u"Kino"_s, 8, false},
                               {u"2"_s, u"Dokumentationen"_s, 2, false},
                               {u"3"_s, u"Versteckt"_s, 1, false}};
        const QStringList titel = {
            u"Nordlicht"_s,      u"Tiefsee"_s, u"Die Wüste lebt"_s, u"Stadt der Träume"_s,
            u"Im tiefen Wald"_s, u"Eiszeit"_s, u"Ohne Bild"_s,      u"Ein sehr langer Filmtitel, der umbrechen muss"_s};
        for (int i = 0; i < titel.size(); ++i) {
            VodItem::Fields f;
            f.streamId = 100 + i;
            f.title = titel[i];
            f.url = u"http://127.0.0.1:9/movie/u/p/%1.mkv"_s.arg(f.streamId);
            f.categoryId = u"1"_s;
            // Only the first six films get a poster, matching the six images served above. Films
            // 106 and 107 cover the tile without a picture.
            if (i < 6)
                f.icon = server.baseUrl() + u"/poster%1.png"_s.arg(i);
            // The fields vary with the index so that gaps occur too: film 101 has no year, films
            // 100, 103 and 106 have rating 0, and those with an even index have no genre. Film
            // 104, for instance, gets 2014 and 6.5 + 4 * 0.3 = 7.7.
            f.year = i == 1 ? std::nullopt : std::optional(2010 + i);
            f.rating = i % 3 == 0 ? 0.0 : 6.5 + i * 0.3;
            f.genre = i % 2 ? u"Drama"_s : QString();
            // One day apart in list order, so film 107 is the newest of these eight and comes
            // first when sorted by date added.
            f.added = QDateTime::fromSecsSinceEpoch(1'700'000'000 + i * 86'400, Qt::UTC);
            anbieter.filme << VodItem(f);
        }
        anbieter.filme << film(200, u"Meer"_s, u"2"_s) << film(201, u"Berge"_s, u"2"_s)
                       << film(300, u"Geheim"_s, u"3"_s);
        // Films 103, 106 and 107 are left without an entry, whereas 101 has an explicit 0, so both
        // a missing value and a zero occur in the grid.
        fsk.putMovie(100, 12);
        fsk.putMovie(101, 0);
        fsk.putMovie(102, 6);
        fsk.putMovie(104, 16);
        fsk.putMovie(105, 18);
        tracker.neu = {100, 103};
    }
    void TearDown() override
    {
        // Goes first because the screen works with the fakes and its source points into the
        // provider. The pointer is a QPointer, so this is a harmless delete of null when a test
        // never opened the screen.
        delete m_screen;
        // No event loop runs between the tests, so objects that were given to deleteLater would
        // linger. This delivers their deletion now, while the services are still installed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Navigator::instance().attach(nullptr);
        ProfileManager::install(nullptr);
        FskCache::install(nullptr);
        GenreCache::install(nullptr);
        Seam<NewItemsTracker>::install(nullptr);
        activeSection().set(-1);
    }

    // A film with the bare minimum: no poster, year, rating, genre or date. Used for the
    // categories 2 and 3.
    static VodItem film(qint64 id, const QString &titel, const QString &kategorie)
    {
        VodItem::Fields f;
        f.streamId = id;
        f.title = titel;
        f.url = u"http://127.0.0.1:9/movie/u/p/%1.mkv"_s.arg(id);
        f.categoryId = kategorie;
        return VodItem(f);
    }

    /// The screen on a page of the navigator, loaded, its lists from the fixture's provider unless a test hands in
    /// others.
    VodListScreen *oeffnen(std::optional<VodQuelle> quelle = std::nullopt)
    {
        auto *stapel = new QStackedWidget(h.window());
        // The navigator gets the harness's scheduler and clock, the same ones as the screen, so a
        // test moves their time with advanceMs instead of waiting for it.
        Navigator::instance().attach(stapel, &h.scheduler(), &h.scheduler().clock);
        m_screen = new VodListScreen(quelle ? std::move(*quelle) : anbieter.quelle(), h.scheduler(),
                                     h.scheduler().clock, stapel);
        // Detail pages opened from the list get a fake player and an address question that is
        // answered with yes at once, so no real playback is needed.
        m_screen->setDetailUmgebung([this] {
            VodDetailUmgebung umgebung;
            umgebung.scheduler = &h.scheduler();
            umgebung.spieler.controller = [] { return std::make_unique<FakePlayerController>(false); };
            umgebung.spieler.clock = &h.scheduler().clock;
            umgebung.spieler.frageAdresse = []() -> QCoro::Task<std::optional<bool>> { co_return true; };
            return umgebung;
        });
        stapel->addWidget(m_screen);
        h.show(stapel);
        // Any state other than laedt ends this wait, a failed load included, which is why the
        // error tests can use this helper as well. The films of the chosen category are tracked
        // separately and need the second wait.
        EXPECT_TRUE(QTest::qWaitFor([this] { return state().stand() != VodListState::Stand::laedt; }, 10'000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
        h.waitForFrames();
        return m_screen;
    }
    VodListState &state() { return *m_screen->state(); }
    VodFilmModel &model() { return *m_screen->grid()->films(); }
    QStringList titles()
    {
        QStringList t;
        for (int i = 0; i < model().rowCount(); ++i)
            t << model().film(i).title();
        return t;
    }
    /// Waits until the posters the grid asked for are decoded, then paints once more.
    void posterAbwarten()
    {
        const qreal dichte = h.window()->devicePixelRatioF();
        // The poster memory is looked up by address and pixel width, so the width has to be worked
        // out from the grid's own decode width and the window's pixel ratio. With another width
        // the lookup would ask for a different picture than the one the grid requested.
        const int breite = PlakatBild::pixelBreite(m_screen->grid()->delegate()->ansicht().decodeBreite, dichte);
        for (int i = 0; i < 6; ++i) {
            const QString adresse = server.baseUrl() + u"/poster%1.png"_s.arg(i);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !PlakatLader::instance().imSpeicher(adresse, breite).isNull(); }, 10'000))
                << i;
        }
        m_screen->grid()->viewport()->repaint();
        h.waitForFrames();
    }

    ScreenHarness h;
    HttpTestServer server;
    FakeProfiles profiles;
    FskCache fsk;
    GenreCache genres;
    ScreenTracker tracker;
    Anbieter anbieter;
    // Set by oeffnen; state(), model() and titles() dereference it, so they may only be called
    // after that.
    QPointer<VodListScreen> m_screen;
};

TEST(VodUntertitelTest, YearRatingGenreAndTheSortsDates)
{
    FskCache fsk;
    GenreCache genres;
    GenreCache::install(&genres);
    // Film 77 gets a release date whose year, 2021, differs from the 1999 in its fields, so the
    // last case can tell which of the two was used.
    ReleaseDateCache::instance().put(77, QDate(2021, 3, 4));
    const auto mit = [](std::optional<int> jahr, double wertung, const QString &genre) {
        VodItem::Fields f;
        f.streamId = 77;
        f.title = u"X"_s;
        f.year = jahr;
        f.rating = wertung;
        f.genre = genre;
        f.added = QDateTime(QDate(2024, 5, 6), QTime(12, 0));
        return VodItem(f);
    };
    const L l = LEn();
    // A rating of 0 and an empty genre leave no part behind, and with nothing left a dash stands
    // alone. The genre is trimmed, and 7.25 becomes "7,3", with a comma even in English. Sorting
    // by date added appends that date after the year, while sorting by release puts the full
    // release date in the year's place.
    const struct
    {
        VodItem film;
        VodSort sort;
        QString text;
    } faelle[] = {
        {mit(std::nullopt, 0, {}), VodSort::alphabetical, u"—"_s},
        {mit(1999, 7.25, u" Krimi "_s), VodSort::alphabetical, u"1999 • ★ 7,3 • Krimi"_s},
        {mit(1999, 0, {}), VodSort::addedDesc, u"1999 • added 06.05.2024"_s},
        {mit(1999, 8, {}), VodSort::releaseDesc, u"released 04.03.2021 • ★ 8,0"_s},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(vodUntertitel(f.film, f.sort, l), f.text) << f.text.toStdString();
    GenreCache::install(nullptr);
}

TEST_F(VodListScreenTest, PointerModeKeepsTheColumnInADrawerThatClosesAfterAChoice)
{
    oeffnen();
    ASSERT_TRUE(m_screen->schublade());
    EXPECT_FALSE(m_screen->schublade()->isOpen());
    EXPECT_FALSE(m_screen->sidebar()->isVisible()) << "no column beside the content";
    EXPECT_EQ(model().rowCount(), 8);
    EXPECT_EQ(m_screen->countLine()->text(), u"8 of 8 movies • Alphabetical"_s);
    posterAbwarten();
    h.hoverSweep();
    h.savePicture(u"vod_list"_s);

    m_screen->findChild<QPushButton *>(u"vod-menue"_s)->click();
    h.waitForFrames();
    EXPECT_TRUE(m_screen->schublade()->isOpen());
    EXPECT_EQ(m_screen->sidebar()->rowKeys().mid(0, 5),
              (QStringList{u"resume"_s, u"gemerkt"_s, u"alle"_s, u"neu"_s, u"cat:1"_s}));
    // A click on a category row chooses it and closes the drawer.
    QListView *zeilen = m_screen->sidebar()->list();
    // The row is found through its key, because fixed rows come before the categories and a fixed
    // number would shift with them. A missing key gives -1, which the assertion stops before it
    // becomes an index.
    const int zeile = int(m_screen->sidebar()->rowKeys().indexOf(u"cat:2"_s));
    ASSERT_GE(zeile, 0);
    const QRect rechteck = zeilen->visualRect(zeilen->model()->index(zeile, 0));
    QTest::mouseClick(zeilen->viewport(), Qt::LeftButton, {}, rechteck.center());
    h.waitForFrames();
    EXPECT_FALSE(m_screen->schublade()->isOpen());
    EXPECT_EQ(state().categoryId(), u"2"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    // The provider lists Meer before Berge, so this order shows that the alphabetical sort was
    // applied to the newly loaded category.
    EXPECT_EQ(titles(), (QStringList{u"Berge"_s, u"Meer"_s}));
}

TEST_F(VodListScreenTest, SortGridAndSearchFollowTheToolbarAndTheField)
{
    oeffnen();
    // The menu's actions are addressed by the enum's value, so both must keep the same order. The
    // choice is also stored in the profile, as index 1.
    m_screen->sortMenu()->actions().at(int(VodSort::addedDesc))->trigger();
    EXPECT_EQ(profiles.vodSortIndex(), 1);
    EXPECT_EQ(titles().first(), u"Ein sehr langer Filmtitel, der umbrechen muss"_s) << "added last";
    EXPECT_TRUE(m_screen->countLine()->text().endsWith(u"Recently added"_s));
    m_screen->findChild<QPushButton *>(u"vod-ansicht"_s)->click();
    EXPECT_FALSE(profiles.vodGridView());
    EXPECT_EQ(m_screen->grid()->spalten(), 1);
    auto *feld = m_screen->findChild<QLineEdit *>();
    ASSERT_TRUE(feld);
    // The blanks around the word and the capital letter in Tiefsee must not matter. Film 104
    // precedes 101 because it was added three days later and the sort is still by date added.
    feld->setText(u"  tief "_s);
    EXPECT_EQ(titles(), (QStringList{u"Im tiefen Wald"_s, u"Tiefsee"_s}));
    feld->setText(u"gibt es nicht"_s);
    EXPECT_EQ(m_screen->message()->text(), u"No matches."_s);
}

TEST_F(VodListScreenTest, ContinueWatchingTapsOpenTheResumeSheetAndTheWatchListDropsARemovedFilm)
{
    // 40 of 90 minutes leaves the film unfinished, which is what puts it into the resume view the
    // screen then opens with.
    QCoro::waitFor(profiles.saveMovieProgress(103, 40min, 90min, u"Stadt der Träume"_s, 2013));
    profiles.toggleGemerkt(u"vod"_s, 101);
    profiles.toggleGemerkt(u"vod"_s, 102);
    oeffnen();
    const int basis = Navigator::instance().depth();
    EXPECT_EQ(state().view(), VodFilterRules::View::resume) << "the screen starts where there is something to finish";
    EXPECT_EQ(titles(), QStringList{u"Stadt der Träume"_s});
    m_screen->tapItem(0);
    h.waitForFrames();
    auto *blatt = h.window()->findChild<AntwortDialog *>(u"vod-resume-blatt"_s);
    ASSERT_TRUE(blatt) << "not the detail page";
    // The sheet lies over the page and is no page of its own, so the navigator's depth stays as it
    // was before the tap.
    EXPECT_EQ(Navigator::instance().depth(), basis);
    blatt->closeNow();
    h.waitForFrames();

    state().openGemerkt();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    // Tiefsee, which was marked first, comes before Die Wüste lebt although D sorts before T.
    EXPECT_EQ(titles(), (QStringList{u"Tiefsee"_s, u"Die Wüste lebt"_s}));
    m_screen->itemMenu(0);
    h.waitForFrames();
    blatt = h.window()->findChild<AntwortDialog *>(u"vod-merken-blatt"_s);
    ASSERT_TRUE(blatt);
    // The focus starts on the watch list button, so the Return that follows takes film 101 off the
    // list without any further key.
    EXPECT_EQ(h.focusLabel(), u"vod-blatt-merken"_s);
    h.press(Qt::Key_Return);
    EXPECT_EQ(titles(), QStringList{u"Die Wüste lebt"_s}) << "the tile goes at once";
}

TEST_F(VodListScreenTest, TheWatchListWithoutCategoryKeepsTheHiddenNote)
{
    QCoro::waitFor(CategoryOrderStore::instance().setHidden(u"vod"_s, u"3"_s, true));
    profiles.toggleGemerkt(u"vod"_s, 300);
    profiles.toggleGemerkt(u"vod"_s, 100);
    oeffnen();
    state().setCategory(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    // Of the 11 films, number 300 lies in the hidden category and is left out, which gives 10 of
    // 11 and the note.
    EXPECT_EQ(m_screen->countLine()->text(), u"10 of 11 movies (1 in hidden categories) • Alphabetical"_s);
    state().openGemerkt();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    // On the watch list film 300 does count although its category is hidden: both marked films are
    // shown, and the note still names the one.
    EXPECT_EQ(m_screen->countLine()->text(), u"2 of 2 movies (1 in hidden categories) • Alphabetical"_s);
}

TEST_F(VodListScreenTest, AFailedLoadShowsTheErrorViewAndAFailedCategoryItsLine)
{
    anbieter.fehler = u"Server antwortet nicht"_s;
    oeffnen();
    // A QPointer turns null when its widget is deleted. If a rebuild replaced the error view, the
    // check further down would fail rather than read a dead object.
    const QPointer<LoadError> ansicht = m_screen->findChild<LoadError *>();
    ASSERT_TRUE(ansicht);
    const auto gemeldet = [this] {
        return h.logLines().filter(QStringLiteral("LADEFEHLER")).size();
    };
    EXPECT_EQ(gemeldet(), 1);
    // The screen rebuilds while the failure stands (a collector's news, a switched view).
    emit state().geaendert();
    h.waitForFrames();
    EXPECT_TRUE(ansicht && ansicht->isVisible()) << "the same view stays";
    EXPECT_EQ(gemeldet(), 1) << "the failure is logged once";
    // The source reads this field on each call, so clearing it is enough for the reload to
    // succeed.
    anbieter.fehler.reset();
    state().reload();
    ASSERT_TRUE(QTest::qWaitFor([this] { return state().stand() == VodListState::Stand::geladen; }, 10'000));
    EXPECT_EQ(model().rowCount(), 8);
}

// The object a panel sends for a disabled or expired account, in place of the film categories, is no empty catalogue:
// the page says the account is not active.
TEST_F(VodListScreenTest, AnObjectForTheFilmCategoriesSaysTheAccountIsNotActive)
{
    FakePlayerApi api;
    ASSERT_TRUE(api.start());
    AdressWahl::instance().uebernehmen({api.baseUrl()}, {});
    // An assertion leaves the test early, so the process-wide address list is reset by a guard. It
    // is declared after the server and therefore runs while that still exists.
    const auto aufraeumen = qScopeGuard([] { AdressWahl::instance().uebernehmen({}, {}); });
    api.answer(u"get_vod_categories"_s, R"({"user_info":{"auth":"0","status":"Expired"}})");
    oeffnen(VodQuelle::vomAnbieter(XtreamClient(
        {.baseUrl = api.baseUrl(), .username = u"u"_s, .password = u"p"_s, .alleAdressen = {api.baseUrl()}})));
    ASSERT_EQ(state().stand(), VodListState::Stand::fehler);
    const LoadError *ansicht = m_screen->findChild<LoadError *>();
    ASSERT_TRUE(ansicht && ansicht->isVisible());
    // Compared through the localisation rather than a literal, so rewording the text does not
    // break the test; what counts is that this explanation was chosen and not another.
    EXPECT_EQ(ansicht->findChild<QLabel *>(u"load-error-erklaerung"_s)->text(),
              L::of(m_screen).ladeFehlerZugangInaktiv());
    EXPECT_EQ(h.focusLabel(), u"load-error-retry"_s);
}

// Repeats the same setup with the harness in TV mode, where the category column stands beside the
// grid and the focus moves by keys.
class VodListScreenTvTest : public VodListScreenTest
{
protected:
    VodListScreenTvTest() : VodListScreenTest(ScreenHarness::kTv) {}
};

TEST_F(VodListScreenTvTest, TheRemoteWalksColumnGridDetailPageAndBackToTheSameTile)
{
    oeffnen();
    EXPECT_FALSE(m_screen->schublade()) << "the column stands beside the content";
    EXPECT_TRUE(m_screen->sidebar()->isVisible());
    EXPECT_EQ(m_screen->sidebar()->width(), 230);
    ASSERT_TRUE(TvFocusRegistry::enterCategory(u"vod"_s));
    EXPECT_TRUE(h.focusLabel().startsWith(u"cat"_s) || h.focusLabel() == u"alle"_s) << h.focusLabel().toStdString();
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"film-0"_s);
    const int spalten = m_screen->grid()->spalten();
    // The column count depends on the layout, so the expected tiles are calculated from it. Fewer
    // than 8 columns guarantees a second row for the 8 films, which the step past the row's end
    // needs.
    ASSERT_GE(spalten, 3);
    ASSERT_LT(spalten, 8);
    for (int i = 1; i < spalten; ++i)
        h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"film-%1"_s.arg(spalten - 1));
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"film-%1"_s.arg(spalten)) << "the row's end goes on to the next row";
    // Presses more often than there are tiles, to show that the focus stops at the end. With 5
    // columns the focus is on film-5 and 5 more presses follow, of which 2 reach film-7 and the
    // other 3 change nothing. Up then leads to film-2 and Left to film-1.
    for (int i = spalten; i < 10; ++i)
        h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"film-7"_s) << "the last tile keeps the focus";
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"film-%1"_s.arg(7 - spalten));
    h.press(Qt::Key_Left);
    const QString kachel = h.focusLabel();
    EXPECT_EQ(kachel, u"film-%1"_s.arg(6 - spalten));
    const int basis = Navigator::instance().depth();
    posterAbwarten();
    h.savePicture(u"vod_list_tv"_s);

    h.press(Qt::Key_Return);
    h.waitForFrames();
    ASSERT_EQ(Navigator::instance().depth(), basis + 1);
    auto *seite = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
    ASSERT_TRUE(seite);
    EXPECT_FALSE(seite->autoPlay());
    // The label is "film-" plus the row in the model, so cutting off its five characters gives the
    // index of the film that should have been opened.
    EXPECT_EQ(seite->film().streamId(), model().film(kachel.mid(5).toInt()).streamId());
    h.press(Qt::Key_Escape);
    // The way back runs on the harness's clock, which has to be moved on before depth and focus
    // are checked.
    h.advanceMs(300);
    EXPECT_EQ(Navigator::instance().depth(), basis);
    EXPECT_EQ(h.focusLabel(), kachel) << "back on the tile the page was opened from";
}

TEST_F(VodListScreenTvTest, ToolbarKeysAndTheStatusLines)
{
    oeffnen();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"vod"_s));
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"vod-suche"_s);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"vod-sort"_s);
    // OK opens the sort menu; the arrows and the remote's OK choose the second sort, and the focus is back.
    h.press(Qt::Key_Return);
    QMenu *menue = m_screen->sortMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menue->isVisible(); }, 5'000));
    // Two presses are needed for the second entry: the first one lands on the first entry, as none
    // is highlighted when the menu opens.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menue->isVisible(); }, 5'000));
    EXPECT_EQ(state().sort(), VodSort::addedDesc);
    EXPECT_EQ(h.focusLabel(), u"vod-sort"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"vod-suche"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"film-0"_s);
    // Along the toolbar to its reload, and down from there too, not on along the Tab order.
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"vod-reload"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"vod-suche"_s);

    auto &fortschritt = ReleaseDateWorker::instance().progress();
    fortschritt.set(ReleaseWorkerProgress{3, 10, true});
    auto *sammler = m_screen->findChild<QLabel *>(u"vod-sammler"_s);
    ASSERT_TRUE(sammler);
    EXPECT_TRUE(sammler->isVisible());
    EXPECT_TRUE(sammler->text().contains(u"3 / 10"_s));
    // The flag decides here, not the count: with false the line disappears, and it had been
    // visible at 3 of 10 with true.
    fortschritt.set(ReleaseWorkerProgress{10, 10, false});
    EXPECT_FALSE(sammler->isVisible());
    // The progress belongs to a process-wide worker, so it is cleared again to keep it out of the
    // tests that follow.
    fortschritt.set(std::nullopt);

    // Until the new list is there, the category line names what loads.
    state().setCategory(u"2"_s);
    EXPECT_FALSE(m_screen->categoryLine()->isHidden());
    EXPECT_EQ(m_screen->categoryLine()->text(), u"Dokumentationen"_s);
    EXPECT_EQ(m_screen->message()->text(), QString()) << "no empty text while the category loads";
    // Changes the choice while category 2 is still loading. In the end all 11 films must be there,
    // so an answer for the earlier choice must not win over the later one.
    state().setCategory(std::nullopt);
    EXPECT_EQ(m_screen->categoryLine()->text(), u"Loading …"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    h.waitForFrames();
    EXPECT_FALSE(m_screen->categoryLine()->isVisible());
    EXPECT_EQ(model().rowCount(), 11);
}

} // namespace
