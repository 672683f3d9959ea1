/*
 * Drives the global search page, on the desktop by typing and clicking and on the television by
 * remote and keyboard. The fixture gives the page a search function over a small fixed catalogue
 * and opens it in a navigator; text typed at the field leads, after a wait or an OK key, to one
 * call of that function per area, and the answers become the rows that the tests read back from
 * the list's model. Time moves by the harness's clock, while answers are waited for until
 * `offen()` is empty.
 */
#include "core/config/app_settings.h"
#include "features/home/rail_order.h"
#include "features/search/global_search_screen.h"
#include "features/search/search_result_model.h"
#include "features/shared/tv_focus_registry.h"
#include "features/vod/vod_detail_screen.h"
#include "features/vod/vod_detail_state.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/desktop_tasten.h"
#include "support/fake_player_controller.h"
#include "support/screen_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

SearchHit filmTreffer(qint64 id, const QString &titel, const QString &jahr)
{
    VodItem::Fields f;
    f.streamId = id;
    f.title = titel;
    f.url = u"http://127.0.0.1:9/movie/u/p/%1.mkv"_s.arg(id);
    return {SearchArea::vod, titel, jahr, VodItem(f)};
}

SearchHit senderTreffer(qint64 id, const QString &name, const QString &gruppe)
{
    LiveChannel::Fields f;
    f.streamId = id;
    f.name = name;
    return {SearchArea::live, name, gruppe, LiveChannel(f)};
}

SearchHit serienTreffer(qint64 id, const QString &titel)
{
    SeriesItem::Fields f;
    f.seriesId = id;
    f.title = titel;
    return {SearchArea::series, titel, {}, SeriesItem(f)};
}

/// The search screen as the area's page, over a search that answers at once: films, series and live channels
/// match, the library finds nothing and the recordings fail.
class GlobalSearchScreenTest : public ::testing::Test
{
protected:
    GlobalSearchScreenTest() = default;
    explicit GlobalSearchScreenTest(ScreenHarness::Tv tv) : h(tv) {}

    void SetUp() override
    {
        setLocalizationScope(h.window(), u"en"_s);
        h.useAppTheme();
        stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(stapel, &h.scheduler(), &h.scheduler().clock);
        Navigator::instance().replaceAll(
            [this](QWidget *parent) {
                GlobalSearchUmgebung umgebung;
                umgebung.suche = [this](SearchArea bereich, QString text)
                    -> QCoro::Task<ProviderResult<QList<SearchHit>>> {
                    // Noted before anything else, the failing area included, so one search over
                    // the six areas adds six entries. Nothing is awaited in here, so the answer is
                    // ready when the call returns. A title matches when it holds the text
                    // anywhere, in upper or lower case.
                    gesucht << text;
                    if (bereich == SearchArea::recordings)
                        co_return ProviderResult<QList<SearchHit>>::failed({u"Ordner fehlt"_s});
                    QList<SearchHit> hits;
                    for (const SearchHit &hit : katalog)
                        if (hit.area == bereich && hit.title.contains(text, Qt::CaseInsensitive))
                            hits << hit;
                    co_return ProviderResult<QList<SearchHit>>{hits};
                };
                umgebung.alleSender = []() -> QCoro::Task<QList<LiveChannel>> { co_return {}; };
                umgebung.vergessen = [this] { ++vergessen; };
                umgebung.scheduler = &h.scheduler();
                // A film hit opens a real detail page, so that page gets its own surroundings: the
                // details are the film itself, the player is a fake, and both run on the fixture's
                // clock.
                umgebung.filmUmgebung = [this] {
                    VodDetailUmgebung film;
                    film.scheduler = &h.scheduler();
                    film.details = [](VodItem f) -> QCoro::Task<ProviderResult<VodItem>> { co_return {f}; };
                    film.spieler.controller = [] { return std::make_unique<FakePlayerController>(false); };
                    film.spieler.clock = &h.scheduler().clock;
                    film.spieler.frageAdresse = []() -> QCoro::Task<std::optional<bool>> { co_return true; };
                    return film;
                };
                seite = new GlobalSearchScreen(std::move(umgebung), parent);
                return seite.data();
            },
            0);
        h.show(stapel);
        h.waitForFrames();
    }
    void TearDown() override
    {
        // The navigator lets go of the stack before it is deleted. `activeSection` is shared by
        // the whole program and is reset last, when the page is gone and cannot count the change
        // as leaving the area; a value left standing would reach the next test.
        Navigator::instance().attach(nullptr);
        delete stapel;
        activeSection().set(-1);
    }

    QString hinweis() const
    {
        auto *label = seite->findChild<QLabel *>(u"search-hinweis"_s);
        // A hidden hint reads as an empty text, so comparing with `QString()` checks that none is
        // shown.
        return label->isVisibleTo(seite) ? label->text() : QString();
    }
    QStringList zeilen() const
    {
        QStringList texte;
        // The headers are rows too: with three films found, row 0 is `Movies (3)` and the first
        // film is row 1.
        auto *model = static_cast<SearchResultModel *>(seite->ergebnisse()->model());
        for (int i = 0; i < model->rowCount(); ++i)
            texte << model->zeile(i).text;
        return texte;
    }

    ScreenHarness h;
    // The titles are picked for the searches below: `tief` and `ti` match all seven, `Tiefsee 2`
    // matches one and `tiefxyz` none. The tags in the last title have to come out as plain text.
    QList<SearchHit> katalog{filmTreffer(1, u"Tiefsee"_s, u"2021"_s),
                             filmTreffer(2, u"Tiefsee 2 — Die Rückkehr der Wale in den Nordatlantik"_s, u"2023"_s),
                             filmTreffer(3, u"Die Tiefe"_s, {}), serienTreffer(5, u"Tiefseestation"_s),
                             senderTreffer(11, u"Tief TV HD"_s, u"Doku"_s), senderTreffer(12, u"Tief TV SD"_s, u"Doku"_s),
                             senderTreffer(13, u"<b>Tiefland</b>"_s, u"Regional"_s)};
    QStringList gesucht;
    int vergessen = 0;
    QStackedWidget *stapel = nullptr;
    QPointer<GlobalSearchScreen> seite;
};

class GlobalSearchScreenTvTest : public GlobalSearchScreenTest
{
protected:
    GlobalSearchScreenTvTest() : GlobalSearchScreenTest(ScreenHarness::kTv) {}
};

TEST_F(GlobalSearchScreenTest, TypingSearchesAfterHalfASecondAndShowsTheBlocksOfTheAreasInTheirOrder)
{
    EXPECT_EQ(hinweis(), u"Enter at least 2 letters.\nSearching in: Movies, Series, Live TV, Private, Recordings."_s)
        << "the broadcaster library is not named";
    auto *nochmal = seite->findChild<QPushButton *>(u"search-appbar"_s);
    EXPECT_FALSE(nochmal->isEnabled());

    QLineEdit *editor = seite->findChild<QLineEdit *>();
    QTest::keyClicks(editor, u"t"_s);
    // One letter is below the minimum of two, so even the full wait starts no search.
    h.advanceMs(GlobalSearchState::kWarteMs);
    EXPECT_TRUE(gesucht.isEmpty());
    QTest::keyClicks(editor, u"ief"_s);
    // The wait counts from the last letter: nothing has happened at `kWarteMs - 1`, and one
    // millisecond later six areas are asked, the library that the hint does not name among them.
    h.advanceMs(GlobalSearchState::kWarteMs - 1);
    EXPECT_TRUE(gesucht.isEmpty());
    h.advanceMs(1);
    EXPECT_EQ(gesucht.size(), 6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seite->state().offen().isEmpty(); }));
    h.waitForFrames();
    // An area that found nothing gets no header. The recordings failed, so they keep theirs,
    // without a count and with a message where the hits would be.
    EXPECT_EQ(zeilen(), (QStringList{u"Movies (3)"_s, u"Tiefsee"_s, u"Tiefsee 2 — Die Rückkehr der Wale in den Nordatlantik"_s,
                                     u"Die Tiefe"_s, u"Series (1)"_s, u"Tiefseestation"_s, u"Live TV (3)"_s,
                                     u"Tief TV HD"_s, u"Tief TV SD"_s, u"<b>Tiefland</b>"_s, u"Recordings"_s,
                                     u"Could not be searched."_s}));
    EXPECT_TRUE(nochmal->isEnabled());
    h.hoverSweep();
    EXPECT_EQ(h.savePicture(u"search"_s).size(), ScreenHarness::k720p);

    // A click on a hit opens its page.
    QListView *liste = seite->ergebnisse();
    // Row 2 is the second film, since the header takes row 0.
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(liste->model()->index(2, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<VodDetailScreen *>(Navigator::instance().top()); }));
    EXPECT_EQ(static_cast<VodDetailScreen *>(Navigator::instance().top())->state().film().title(),
              u"Tiefsee 2 — Die Rückkehr der Wale in den Nordatlantik"_s);
    Navigator::instance().pop();
    h.waitForFrames();

    // The button does not wait: the six further calls are there right after the click.
    nochmal->click();
    EXPECT_EQ(gesucht.size(), 12) << "search again";

    // The field still holds `tief`, so the new letters are added to it.
    QTest::keyClicks(editor, u"xyz"_s);
    h.advanceMs(GlobalSearchState::kWarteMs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seite->state().query() == u"tiefxyz"_s && seite->state().offen().isEmpty(); }));
    EXPECT_EQ(hinweis(), QString()) << "a failing area is no empty result";
    EXPECT_EQ(zeilen(), (QStringList{u"Recordings"_s, u"Could not be searched."_s}));

    // Leaving the area drops the search's lists; coming back keeps them until the next leave.
    activeSection().set(Bereich::search);
    EXPECT_EQ(vergessen, 0);
    // Entering the search was no leave; the change to another section is, and it counts once.
    activeSection().set(Bereich::vod);
    EXPECT_EQ(vergessen, 1);
}

TEST_F(GlobalSearchScreenTvTest, TheRemoteTypesOnTheKeyboardOpensAFilmAndComesBackToItsHit)
{
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"search"_s)) << "as the shell enters the area";
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), u"tv-field"_s);
    h.press(Qt::Key_Select);
    EXPECT_EQ(h.focusLabel(), u"taste-q"_s);
    h.press(Qt::Key_T);
    h.press(Qt::Key_I);
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), u"taste-ok"_s);
    h.press(Qt::Key_Select);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seite->state().query() == u"ti"_s && seite->state().offen().isEmpty(); }));
    h.waitForFrames();

    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"vod-0"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"vod-1"_s);
    // `ti` finds three films, so the first press reaches `vod-2` and the second steps over the
    // series header to `series-0`. The two presses upwards take the same way back.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"series-0"_s) << "the area's header is passed over";
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"vod-1"_s);
    EXPECT_EQ(h.savePicture(u"search_tv"_s).size(), ScreenHarness::kTvScreen);

    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<VodDetailScreen *>(Navigator::instance().top()); }));
    h.waitForFrames();
    h.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Navigator::instance().top() == seite.data(); }));
    // The clock moves on before the focus is checked, so that the return to the list has run its
    // course.
    h.advanceMs(300);
    EXPECT_EQ(h.focusLabel(), u"vod-1"_s) << "Back returns onto the hit";

    // Up from the first hit reaches the field, and from there the toolbar.
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"tv-field"_s);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), u"search-appbar"_s);
}

// A keyboard on the television box: the words typed at the field, a blank among them, open the on-screen keyboard with
// every character, and its OK key by the remote searches them.
TEST_F(GlobalSearchScreenTvTest, AKeyboardTypesTheWholeSearchAtTheField)
{
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"search"_s));
    h.waitForFrames();
    ASSERT_EQ(h.focusLabel(), u"tv-field"_s);
    desktopTippen(h, u"Tiefsee 2"_s);
    ASSERT_EQ(h.focusLabel(), u"taste-q"_s) << "the on-screen keyboard is open";
    EXPECT_EQ(h.window()->findChild<QLabel *>(u"tastatur-anzeige"_s)->text(), u"Tiefsee 2"_s);
    EXPECT_EQ(h.savePicture(u"search_keyboard_typed_tv"_s).size(), ScreenHarness::kTvScreen);
    for (int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Right})
        h.press(key);
    ASSERT_EQ(h.focusLabel(), u"taste-ok"_s);
    h.press(Qt::Key_Select);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return seite->state().query() == u"Tiefsee 2"_s && seite->state().offen().isEmpty(); }));
    h.waitForFrames();
    EXPECT_EQ(seite->findChild<QLineEdit *>()->text(), u"Tiefsee 2"_s);
    // Just the top two rows are compared, as the failed recordings follow below them. `Tiefsee`
    // and `Tiefseestation` drop out because the blank and the 2 belong to the text searched for.
    EXPECT_EQ(zeilen().mid(0, 2),
              (QStringList{u"Movies (1)"_s, u"Tiefsee 2 — Die Rückkehr der Wale in den Nordatlantik"_s}));
    EXPECT_EQ(h.savePicture(u"search_typed_tv"_s).size(), ScreenHarness::kTvScreen);
}

} // namespace
