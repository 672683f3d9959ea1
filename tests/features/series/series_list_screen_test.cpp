/*
 * Runs the series list screen against a provider held in memory and covers from a loopback server,
 * once with the pointer and once with a TV remote. SetUp() fills profile, age ratings, new marks
 * and provider. oeffnen() then places the screen on a navigator page and waits until it has
 * loaded. From there the tests click, type or press keys and compare tile titles, focus labels,
 * stored profile settings and the page on top of the navigator. Both modes share one fixture and
 * differ in the harness they construct.
 */
#include "core/bilder/plakat_lader.h"
#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/metadata/fsk_cache.h"
#include "core/metadata/new_items_tracker.h"
#include "core/profiles/profile_manager.h"
#include "features/home/rail_order.h"
#include "features/series/fake_episoden_spieler.h"
#include "features/series/series_detail_screen.h"
#include "features/series/series_list_screen.h"
#include "features/series/series_raster.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/plakat_bild.h"
#include "features/shared/side_drawer.h"
#include "features/shared/tv_focus_registry.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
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
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using SeriesList = ProviderResult<QList<SeriesItem>>;
using Categories = ProviderResult<QList<VodCategory>>;

QByteArray coverPng(const QColor &farbe, const QString &text)
{
    QImage bild(320, 480, QImage::Format_RGB32);
    QPainter p(&bild);
    QLinearGradient verlauf(0, 0, 320, 480);
    verlauf.setColorAt(0, farbe.lighter(150));
    verlauf.setColorAt(1, farbe.darker(250));
    // A new QImage has undefined pixels, so the gradient has to cover the whole area before the
    // text is drawn.
    p.fillRect(bild.rect(), verlauf);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(46);
    f.setBold(true);
    p.setFont(f);
    p.drawText(bild.rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, text);
    // Painting must be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

// Replaces the tracker so that the set neu alone decides what is new. The sync does nothing and
// therefore cannot change the set during a test.
class SerienTracker final : public NewItemsTracker
{
public:
    QCoro::Task<> syncSeries(QHash<qint64, QString>, QString, bool) override { co_return; }
    bool isNewSeries(qint64 id) const override { return neu.contains(id); }
    // Uses the id itself as the time first seen, so among new series a higher id counts as later:
    // 104 comes after 100. Zero stands for a series that is not new.
    qint64 firstSeenSeries(qint64 id) const override { return neu.contains(id) ? id : 0; }
    QSet<qint64> neu;
};

/// The provider of the screen: categories and series at once, all series from the same list.
struct SerienAnbieter
{
    QList<VodCategory> kategorien;
    QList<SeriesItem> serien;

    // The functions hold a pointer to this object, so it has to outlive the screen that uses them.
    // They answer without waiting, and they read the lists at the time of the call.
    SeriesQuelle quelle()
    {
        return {[this]() -> QCoro::Task<Categories> { co_return Categories{kategorien}; },
                [this](QString id) -> QCoro::Task<SeriesList> {
                    // Keeps the provider's order, so any sorting a test sees comes from the
                    // screen.
                    QList<SeriesItem> in;
                    for (const SeriesItem &s : serien)
                        if (s.categoryId() == id)
                            in << s;
                    co_return SeriesList{in};
                },
                [this]() -> QCoro::Task<SeriesList> { co_return SeriesList{serien}; }, [] {}};
    }
};

class SeriesListScreenTest : public ::testing::Test
{
protected:
    SeriesListScreenTest() = default;
    // Lets the TV fixture choose the harness mode while it shares the rest of the set-up.
    explicit SeriesListScreenTest(ScreenHarness::Tv tv) : h(tv) {}

    void SetUp() override
    {
        // The expected texts, such as "7 of 7 series", are the English ones.
        setLocalizationScope(h.window(), u"en"_s);
        h.useAppTheme();
        ASSERT_TRUE(server.start());
        const QStringList namen = {u"HAFEN"_s, u"KLINIK"_s, u"ALM"_s, u"REVIER"_s, u"INSEL"_s};
        // One colour for each name, so the covers can be told apart in the saved pictures.
        const QList<QColor> farben = {QColor(0x30, 0x70, 0xC0), QColor(0xC0, 0x50, 0x30), QColor(0x30, 0x90, 0x50),
                                      QColor(0x60, 0x60, 0x70), QColor(0xC0, 0x90, 0x30)};
        for (int i = 0; i < namen.size(); ++i)
            server.on(u"/cover%1.png"_s.arg(i).toUtf8(),
                      HttpTestServer::Reply{200, coverPng(farben[i], namen[i]), {}, 0, false});
        profiles.liste = {testProfil(u"Anna"_s)};
        // The same id is passed to the category order store below, so both work for the same
        // profile.
        profiles.aktiv = u"anna"_s;
        ProfileManager::install(&profiles);
        FskCache::install(&fsk);
        Seam<NewItemsTracker>::install(&tracker);
        AppSettings::instance().metadatenAutomatik = false;
        activeSection().set(Bereich::series);
        QCoro::waitFor(CategoryOrderStore::instance().initFor(u"anna"_s));
        // The counts agree with the series created below: seven in category 1 and two in category
        // 2.
        anbieter.kategorien = {{u"1"_s, u"Krimi"_s, 7, false}, {u"2"_s, u"Dokus"_s, 2, false}};
        const QStringList titel = {u"Hafenkante"_s, u"Klinik am Meer"_s, u"Die Alm"_s,
                                   u"Revier Nord"_s, u"Inselleben"_s,    u"Ohne Cover"_s,
                                   u"Eine Serie mit einem sehr langen Titel über zwei Zeilen"_s};
        // The ids run from 100 to 106 in the order of the titles. The first five get a cover, the
        // last two do not, so tiles without a picture appear as well.
        for (int i = 0; i < titel.size(); ++i) {
            SeriesItem::Fields f;
            f.seriesId = 100 + i;
            f.title = titel[i];
            f.categoryId = u"1"_s;
            if (i < 5)
                f.cover = server.baseUrl() + u"/cover%1.png"_s.arg(i);
            // Index 2 has no year, the others count up from 2012, so Revier Nord at index 3 is
            // from 2015.
            f.year = i == 2 ? std::nullopt : std::optional(2012 + i);
            // Indexes 0, 3 and 6 get a rating of 0. The others rise with the index: 6.75, 7.1, 7.8
            // and 8.15 for 1, 2, 4 and 5. Ohne Cover at index 5 is therefore the best rated, which
            // the sorting test expects.
            f.rating = i % 3 == 0 ? 0.0 : 6.4 + i * 0.35;
            anbieter.serien << SeriesItem(f);
        }
        // Added in the opposite of alphabetical order, so a test can see that the screen sorts
        // them.
        anbieter.serien << serie(200, u"Meere"_s, u"2"_s) << serie(201, u"Berge"_s, u"2"_s);
        // Covers a normal rating, a rating of 0 and a higher one, while the remaining series have
        // no entry.
        fsk.putSeries(100, 12);
        fsk.putSeries(101, 0);
        fsk.putSeries(103, 16);
        tracker.neu = {100, 104};
    }
    void TearDown() override
    {
        // The screen goes first, while provider, player and services still exist. If it is already
        // gone, the QPointer is null and the delete does nothing.
        delete m_screen;
        // Objects marked with deleteLater() would otherwise wait for an event loop and could
        // outlive the services removed below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Navigator::instance().attach(nullptr);
        ProfileManager::install(nullptr);
        FskCache::install(nullptr);
        Seam<NewItemsTracker>::install(nullptr);
        activeSection().set(-1);
    }

    static SeriesItem serie(qint64 id, const QString &titel, const QString &kategorie)
    {
        SeriesItem::Fields f;
        f.seriesId = id;
        f.title = titel;
        f.categoryId = kategorie;
        return SeriesItem(f);
    }

    /// The screen on a page of the navigator, loaded; the detail pages it opens get their details at once and a
    /// fake player.
    SeriesListScreen *oeffnen()
    {
        // The window is the parent and so owns the stack. The stack in turn is the parent of the
        // screen.
        auto *stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(stapel, &h.scheduler(), &h.scheduler().clock);
        m_screen = new SeriesListScreen(anbieter.quelle(), h.scheduler(), h.scheduler().clock, stapel);
        // Supplies the surroundings for detail pages opened from the list. Their details arrive at
        // once and their player is the fixture's fake, so no page reaches a real provider.
        m_screen->setDetailUmgebung([this] {
            SeriesDetailUmgebung umgebung;
            umgebung.details = [](qint64) -> QCoro::Task<ProviderResult<SeriesDetails>> {
                co_return ProviderResult<SeriesDetails>{};
            };
            umgebung.spieler = &spieler;
            umgebung.scheduler = &h.scheduler();
            return umgebung;
        });
        stapel->addWidget(m_screen);
        h.show(stapel);
        // The screen and the chosen category load separately, so both waits are needed before the
        // titles can be read. EXPECT is used because the fatal ASSERT macros do not work in a
        // function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([this] { return state().stand() != SeriesListState::Stand::laedt; }, 10'000));
        EXPECT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
        h.waitForFrames();
        return m_screen;
    }
    SeriesListState &state() { return *m_screen->state(); }
    SeriesKachelModel &model() { return *m_screen->grid()->serien(); }
    // Reads the rows as the model offers them, so category, search and sorting have already taken
    // effect.
    QStringList titles()
    {
        QStringList t;
        for (int i = 0; i < model().rowCount(); ++i)
            t << model().series(i).title();
        return t;
    }
    void coverAbwarten()
    {
        const qreal dichte = h.window()->devicePixelRatioF();
        // The memory cache is asked by address and pixel width. The width therefore has to be
        // worked out as for the tiles, from the delegate's decode width and the screen density, or
        // the lookup would miss covers that have loaded.
        const int breite = PlakatBild::pixelBreite(m_screen->grid()->delegate()->ansicht().decodeBreite, dichte);
        for (int i = 0; i < 5; ++i) {
            const QString adresse = server.baseUrl() + u"/cover%1.png"_s.arg(i);
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !PlakatLader::instance().imSpeicher(adresse, breite).isNull(); }, 10'000))
                << i;
        }
        // Draws the tiles again now that the covers are in memory, so a picture saved afterwards
        // shows them.
        m_screen->grid()->viewport()->repaint();
        h.waitForFrames();
    }

    // Declared first and so destroyed last: the window and the scheduler outlive the other
    // members.
    ScreenHarness h;
    HttpTestServer server;
    FakeProfiles profiles;
    FskCache fsk;
    SerienTracker tracker;
    SerienAnbieter anbieter;
    FakeEpisodenSpieler spieler;
    // Becomes null by itself when the screen is deleted elsewhere, for example together with the
    // stack.
    QPointer<SeriesListScreen> m_screen;
};

TEST(SeriesMetaZeile, YearAndRatingOrADash)
{
    // A rating of 0.0 counts as none and leaves just the year. Ratings have one decimal and a
    // comma, so 8.14 becomes 8,1 and 7.0 becomes 7,0. The dash appears when both values are
    // missing.
    const struct
    {
        std::optional<int> jahr;
        std::optional<double> wertung;
        QString text;
    } faelle[] = {{2019, 8.14, u"2019 • ★ 8,1"_s}, {2019, 0.0, u"2019"_s}, {std::nullopt, 7.0, u"★ 7,0"_s},
                  {std::nullopt, std::nullopt, u"—"_s}};
    for (const auto &f : faelle) {
        SeriesItem::Fields felder;
        felder.title = u"X"_s;
        felder.year = f.jahr;
        felder.rating = f.wertung;
        EXPECT_EQ(serienMetaZeile(SeriesItem(felder)), f.text);
    }
}

TEST_F(SeriesListScreenTest, PointerModeShowsTheGridAndKeepsTheColumnInADrawerThatClosesAfterAChoice)
{
    oeffnen();
    ASSERT_TRUE(m_screen->schublade());
    EXPECT_FALSE(m_screen->schublade()->isOpen());
    EXPECT_FALSE(m_screen->sidebar()->isVisible()) << "no column beside the content";
    // Seven is the size of the first category, not the nine series of the provider: with nothing
    // to continue, the screen opens on a category.
    EXPECT_EQ(m_screen->countLine()->text(), u"7 of 7 series"_s);
    EXPECT_EQ(titles().first(), u"Die Alm"_s);
    coverAbwarten();
    h.hoverSweep();
    h.savePicture(u"series_list"_s);

    m_screen->findChild<QPushButton *>(u"series-menue"_s)->click();
    h.waitForFrames();
    EXPECT_TRUE(m_screen->schublade()->isOpen());
    // The fixed views stand before the provider's categories.
    EXPECT_EQ(m_screen->sidebar()->rowKeys().mid(0, 5),
              (QStringList{u"resume"_s, u"gemerkt"_s, u"alle"_s, u"neu"_s, u"cat:1"_s}));
    QListView *zeilen = m_screen->sidebar()->list();
    // Looks the row up by its key, so the click does not depend on how many rows stand above it.
    const int zeile = int(m_screen->sidebar()->rowKeys().indexOf(u"cat:2"_s));
    // Item views receive mouse events on their viewport, and visualRect() is given in viewport
    // coordinates, so the click has to go there and not to the list itself.
    QTest::mouseClick(zeilen->viewport(), Qt::LeftButton, {}, zeilen->visualRect(zeilen->model()->index(zeile, 0)).center());
    h.waitForFrames();
    EXPECT_FALSE(m_screen->schublade()->isOpen());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    EXPECT_EQ(titles(), (QStringList{u"Berge"_s, u"Meere"_s}));

    // Grid or list is kept in the profile; search and sort follow the field and the menu.
    m_screen->findChild<QPushButton *>(u"series-ansicht"_s)->click();
    EXPECT_FALSE(profiles.seriesGridView());
    EXPECT_EQ(m_screen->grid()->spalten(), 1);
    // Goes back to category 1, because the two series of category 2 have no ratings to sort by.
    state().setCategory(u"1"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    // The menu lists its entries in the order of the enum, so the enum value serves as the index.
    // The profile stores the same number, 2.
    m_screen->sortMenu()->actions().at(int(SeriesSort::ratingDesc))->trigger();
    EXPECT_EQ(profiles.seriesSortIndex(), 2);
    // Its rating is 6.4 + 5 * 0.35 = 8.15, the highest in the category.
    EXPECT_EQ(titles().first(), u"Ohne Cover"_s);
    // The spaces around the word and the small first letter must not matter to the search.
    m_screen->findChild<QLineEdit *>()->setText(u" klinik "_s);
    EXPECT_EQ(titles(), QStringList{u"Klinik am Meer"_s});
    m_screen->findChild<QLineEdit *>()->setText(u"gibt es nicht"_s);
    EXPECT_EQ(m_screen->message()->text(), u"No matches."_s);
}

TEST_F(SeriesListScreenTest, RemovingASeriesInsideTheWatchListDropsItAtOnce)
{
    // Marked before the screen opens, so the watch list is already filled when it is read.
    profiles.toggleGemerkt(u"series"_s, 101);
    profiles.toggleGemerkt(u"series"_s, 104);
    oeffnen();
    state().openGemerkt();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    // By title Inselleben would come first. Here Klinik am Meer leads, the one marked first.
    EXPECT_EQ(titles(), (QStringList{u"Klinik am Meer"_s, u"Inselleben"_s}));
    m_screen->itemMenu(0);
    h.waitForFrames();
    ASSERT_TRUE(h.window()->findChild<AntwortDialog *>(u"series-merken-blatt"_s));
    // The focus already rests on the watch-list entry, so a single Return removes the series.
    EXPECT_EQ(h.focusLabel(), u"series-blatt-merken"_s);
    h.press(Qt::Key_Return);
    // Compared right after the key press without waiting, because the tile must not stay until a
    // reload.
    EXPECT_EQ(titles(), QStringList{u"Inselleben"_s}) << "the tile goes at once";
}

// Repeats the set-up of the base fixture with the harness in TV mode, where keys and focus replace
// the pointer.
class SeriesListScreenTvTest : public SeriesListScreenTest
{
protected:
    SeriesListScreenTvTest() : SeriesListScreenTest(ScreenHarness::kTv) {}
};

TEST_F(SeriesListScreenTvTest, TheRemoteWalksColumnGridPageAndTheResumeSheetAndBackToTheSameTile)
{
    Episode::Fields folge;
    folge.id = 900;
    // Saved before the screen opens, because an entry to continue decides that the resume view
    // comes first. Series 103 is Revier Nord.
    QCoro::waitFor(profiles.saveEpisodeProgress(103, Episode(folge), 5min, 40min, u"Revier Nord"_s, 2015));
    oeffnen();
    EXPECT_FALSE(m_screen->schublade()) << "the column stands beside the content";
    EXPECT_EQ(m_screen->sidebar()->width(), 230);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    EXPECT_EQ(state().view(), SeriesListState::View::resume) << "something to continue";

    // Into the column, down to the first category and OK, on along the first row.
    ASSERT_TRUE(TvFocusRegistry::enterCategory(u"series"_s));
    // The bound of eight presses ends the loop even if the focus never reaches the row. The ASSERT
    // below then reports it.
    for (int i = 0; i < 8 && h.focusLabel() != u"cat-cat:1"_s; ++i)
        h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), u"cat-cat:1"_s);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    EXPECT_EQ(state().view(), SeriesListState::View::category);
    EXPECT_EQ(h.focusLabel(), u"serie-0"_s) << "a category chosen by OK goes on into its series";
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    const QString kachel = h.focusLabel();
    EXPECT_EQ(kachel, u"serie-2"_s);
    coverAbwarten();
    h.savePicture(u"series_list_tv"_s);

    // Remembered before the page opens, so the test can check that Escape removes exactly what
    // Return added.
    const int basis = Navigator::instance().depth();
    h.press(Qt::Key_Return);
    h.waitForFrames();
    auto *seite = qobject_cast<SeriesDetailScreen *>(Navigator::instance().top());
    ASSERT_TRUE(seite);
    EXPECT_EQ(seite->series().seriesId(), model().series(2).seriesId());
    // Plain OK opens the page without resuming. The continue entry of the sheet further down
    // expects the opposite.
    EXPECT_FALSE(seite->autoResume());
    h.press(Qt::Key_Escape);
    // Time is faked here, so the 300 milliseconds for going back have to be advanced by hand
    // before depth and focus are compared.
    h.advanceMs(300);
    EXPECT_EQ(Navigator::instance().depth(), basis);
    EXPECT_EQ(h.focusLabel(), kachel) << "back on the tile the page was opened from";

    // The continue-watching row: the context-menu key opens the resume sheet, its continue entry the page resuming.
    for (int i = 0; i < 4 && !h.focusLabel().startsWith(u"cat"_s); ++i)
        h.press(Qt::Key_Left);
    // The resume row lies above the categories, so the way leads up this time, again with a bound.
    for (int i = 0; i < 8 && h.focusLabel() != u"category-resume"_s; ++i)
        h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), u"category-resume"_s);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !state().categoryLoading(); }, 10'000));
    // Revier Nord is the one series with saved progress.
    EXPECT_EQ(titles(), QStringList{u"Revier Nord"_s});
    // The focus may still be in the column after OK. Right is pressed just in that case, so the
    // test accepts both and continues from the first tile.
    if (h.focusLabel().startsWith(u"cat"_s))
        h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), u"serie-0"_s);
    h.press(Qt::Key_Menu);
    ASSERT_TRUE(h.window()->findChild<AntwortDialog *>(u"series-resume-blatt"_s));
    EXPECT_EQ(h.focusLabel(), u"series-blatt-weiter"_s);
    h.press(Qt::Key_Return);
    h.waitForFrames();
    seite = qobject_cast<SeriesDetailScreen *>(Navigator::instance().top());
    ASSERT_TRUE(seite);
    // The continue entry opens the same kind of page as OK does, but with the automatic resume
    // switched on.
    EXPECT_TRUE(seite->autoResume());
    h.press(Qt::Key_Escape);
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel(), u"serie-0"_s);
}

} // namespace
