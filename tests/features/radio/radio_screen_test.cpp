/*
 * Runs the radio pages in a test window and drives them by mouse and keys, from the station list
 * to the add page, the player and back. The fixture installs its own profiles, stations and check
 * result as the global ones; a test that needs saved stations stores them with eigene() and then
 * calls zeigen(). Input goes through the widgets themselves, and results are read from the list's
 * model, the stations saved for "anna", the navigator's top page and the messenger's text. Saving
 * and loading finish later, so tests wait for the stored result and let frames pass before they
 * look at the page.
 */
#include "core/radio/my_radio_stations.h"
#include "core/radio/radio_upkeep.h"
#include "features/radio/radio_add_screen.h"
#include "features/radio/radio_add_state.h"
#include "features/radio/radio_player_screen.h"
#include "features/radio/radio_player_state.h"
#include "features/radio/radio_screen.h"
#include "features/radio/radio_station_list.h"
#include "features/radio/radio_station_model.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/tv_focus_registry.h"
#include "l10n/app_localizations.h"
#include "radio_test_verzeichnis.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/fake_player_controller.h"
#include "support/fake_profiles.h"
#include "support/screen_harness.h"

#include <QCoreApplication>
#include <QDialog>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using test::HttpTestServer;

namespace {

// Id and name are the same, so row ids, focus labels and messages can be compared with one string.
// A station without a group is listed under "Ohne Rubrik".
RadioStation sender(const QString &id, const QString &group = {}, qint64 bitrate = 128)
{
    RadioStation s;
    s.stationuuid = id;
    s.name = id;
    s.url = QStringLiteral("http://127.0.0.1:9/") + id;
    s.codec = QStringLiteral("mp3");
    s.bitrate = bitrate;
    s.country = QStringLiteral("Germany");
    s.group = group;
    return s;
}

// Reads the model behind the list, so the result has the group filter and the sort order applied,
// unlike the saved list.
QStringList zeilen(const RadioStationList *liste)
{
    QStringList ids;
    for (const RadioStation &s : liste->stations()->stations())
        ids << s.stationuuid;
    return ids;
}

// The radio area as the navigator's first page, with the active profile "anna", fresh station lists and check
// result, a loopback directory and players that are fakes.
class RadioScreenTest : public ::testing::Test
{
protected:
    RadioScreenTest() { aufbauen(); }
    explicit RadioScreenTest(test::ScreenHarness::Tv tv) : h(tv) { aufbauen(); }
    ~RadioScreenTest() override
    {
        // The popped pages go now, while the fakes they use still exist.
        delete m_stapel;
        // deleteLater() normally takes effect only back in the event loop. This carries out such
        // pending deletes at once, for all objects, as the null receiver asks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Navigator, messenger and the three globals outlive the test but point at members of this
        // fixture, so each is detached before those members go.
        Navigator::instance().attach(nullptr);
        Messenger::instance().attach(nullptr);
        RadioUpkeep::install(nullptr);
        MyRadioStations::install(nullptr);
        ProfileManager::install(nullptr);
    }

    // Called from both constructors, when all members exist already. It shows no page yet, which
    // leaves a test room to store stations and favourites first.
    void aufbauen()
    {
        profiles.liste = {test::testProfil(QStringLiteral("Anna"))};
        profiles.aktiv = QStringLiteral("anna");
        ProfileManager::install(&profiles);
        MyRadioStations::install(&stations);
        RadioUpkeep::install(&upkeep);
        h.useAppTheme();
        setLocalizationScope(h.window(), QStringLiteral("en"));
        Messenger::instance().attach(h.window(), &h.scheduler());
    }

    // Returns only when the list is stored for "anna", so a page shown afterwards finds it.
    void eigene(const QList<RadioStation> &liste)
    {
        QCoro::waitFor(stations.uebernehmen(QStringLiteral("anna"), liste, {}));
    }

    // The navigator is attached to the stack before the page is built. The page becomes the
    // stack's child and goes with it in the destructor.
    RadioScreen *zeigen()
    {
        m_stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(m_stapel, &h.scheduler(), &h.scheduler().clock);
        m_screen = new RadioScreen(h.scheduler(), h.scheduler().clock, m_stapel, [this] {
            auto fake = std::make_unique<test::FakePlayerController>();
            m_calls = fake->calls;
            return fake;
        });
        m_stapel->addWidget(m_screen);
        h.show(m_stapel);
        // The page is already on screen when loading ends; the frames after it let the page take
        // over the result.
        QCoro::waitFor(stations.init());
        h.waitForFrames();
        return m_screen;
    }
    template <class T> T *finde(const QString &name) const { return m_screen->findChild<T *>(name); }
    RadioStationList *liste() const { return finde<RadioStationList>(QStringLiteral("radio-liste")); }
    // Looks through the whole window, not just the radio page. A widget that does not exist counts
    // as not visible.
    bool sichtbar(const QString &name) const
    {
        QWidget *w = h.window()->findChild<QWidget *>(name);
        return w && w->isVisibleTo(h.window());
    }
    void klick(QWidget *w)
    {
        // A missing widget fails the test here and skips the click. ASSERT leaves only this
        // helper, so the calling test goes on.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        h.waitForFrames();
    }
    // Item views take mouse input on their viewport, and visualRect() is given in its coordinates,
    // so the click goes there and not to the view.
    void zeileKlicken(QListView *view, int row)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
        h.waitForFrames();
    }
    // Gives null when the top page is of another type, so a check for non-null also checks which
    // page is open.
    template <class T> T *oben() const { return qobject_cast<T *>(Navigator::instance().top()); }
    // Closed dialogs may linger as children of the window, so only a visible one counts.
    QDialog *dialog() const
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // Mutable because the const helpers use it. As the first member it is destroyed last, after
    // the profiles and stations below; pages left in its window would outlive those, which is why
    // the destructor deletes the stack itself.
    mutable test::ScreenHarness h;
    test::FakeProfiles profiles;
    MyRadioStations stations;
    RadioUpkeep upkeep;
    test::TestVerzeichnis verzeichnis;
    // Stays null until zeigen() runs; deleting it is harmless then.
    QStackedWidget *m_stapel = nullptr;
    QPointer<RadioScreen> m_screen;
    std::shared_ptr<QStringList> m_calls;
};

// The same pages and fakes with the harness's TV setting.
class RadioScreenTvTest : public RadioScreenTest
{
protected:
    RadioScreenTvTest() : RadioScreenTest(test::ScreenHarness::kTv) {}
};

} // namespace

TEST_F(RadioScreenTest, WithoutStationsBothAddButtonsOpenTheAddPageAndThereIsNoCheck)
{
    zeigen();
    EXPECT_TRUE(sichtbar(QStringLiteral("radio-leer")));
    EXPECT_EQ(h.focusLabel(), QStringLiteral("radio-leer-hinzufuegen"));
    EXPECT_FALSE(sichtbar(QStringLiteral("radio-pruefen")));
    EXPECT_FALSE(sichtbar(QStringLiteral("radio-menue")));
    // The toolbar's button and the one in the empty page must lead to the same add page, and
    // popping it must bring back the very same radio page.
    for (const char *knopf : {"radio-appbar", "radio-leer-hinzufuegen"}) {
        klick(finde<QPushButton>(QString::fromLatin1(knopf)));
        ASSERT_TRUE(oben<RadioAddScreen>()) << knopf;
        Navigator::instance().pop();
        h.waitForFrames();
        EXPECT_EQ(oben<RadioScreen>(), m_screen.data());
    }
}

TEST_F(RadioScreenTest, GroupsShowInTheDrawerFromTwoOnAndAVanishedGroupFallsBackToAll)
{
    eigene({sender(QStringLiteral("Alpha"), QStringLiteral("Pop")), sender(QStringLiteral("Beta")),
            sender(QStringLiteral("Gamma"), QStringLiteral("Pop"), 320)});
    // Sets a finished check by hand, with Gamma as the silent station, so no real check has to
    // run.
    upkeep.befund.set(RadioBefund{QDateTime::currentDateTime(), {QStringLiteral("Gamma")}, {}, {}});
    profiles.toggleRadioFavorite(QStringLiteral("Alpha"));
    zeigen();
    EXPECT_TRUE(sichtbar(QStringLiteral("radio-pruefen")));
    ASSERT_TRUE(sichtbar(QStringLiteral("radio-menue")));
    auto *spalte = h.window()->findChild<CategorySidebar *>();
    // Two named groups arise from three stations: Pop with two and "Ohne Rubrik" for Beta, which
    // has no group. The entry for all comes first.
    EXPECT_EQ(spalte->rowKeys(),
              (QStringList{QStringLiteral("alle"), QStringLiteral("cat:Pop"), QStringLiteral("cat:Ohne Rubrik")}));
    EXPECT_EQ(spalte->list()->model()->index(0, 0).data().toString(), QStringLiteral("All (3)"));
    // Rows keep the saved order at first, so row 2 is Gamma, marked silent, and row 0 is Alpha,
    // the favourite.
    EXPECT_TRUE(liste()->stations()->index(2).data(RadioStationModel::TotRolle).toBool());
    EXPECT_TRUE(liste()->stations()->index(0).data(RadioStationModel::FavoritRolle).toBool());
    h.hoverSweep();
    h.savePicture(QStringLiteral("radio"));

    // The drawer's Pop, then the best quality first.
    klick(finde<QPushButton>(QStringLiteral("radio-menue")));
    // Row 1 is Pop, after the entry for all in row 0.
    zeileKlicken(spalte->list(), 1);
    EXPECT_EQ(m_screen->gruppe(), QStringLiteral("Pop"));
    EXPECT_EQ(zeilen(liste()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
    finde<QMenu>(QStringLiteral("radio-sortier-menue"))->findChild<QAction *>(QStringLiteral("qualitaet"))->trigger();
    // Gamma has 320 and Alpha 128, so sorting by quality turns the saved order round.
    EXPECT_EQ(zeilen(liste()), (QStringList{QStringLiteral("Gamma"), QStringLiteral("Alpha")}));

    // Removing both Pop stations, without a question: the list falls back to all, the column goes.
    for (int i = 0; i < 2; ++i) {
        // The remove mark is painted by the delegate and is no widget, so its place is computed
        // from the row. Row 0 is hit both times because the second station moves up after the
        // first is gone.
        QTest::mouseClick(
            liste()->viewport(), Qt::LeftButton, {},
            RadioStationDelegate::entfernenRect(liste()->visualRect(liste()->stations()->index(0)), Qt::LeftToRight)
                .center());
        // Three stations are saved at the start: 2 must remain after the first click and 1 after
        // the second. The wait keeps the next click from landing on the old rows.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return stations.fuerProfil(QStringLiteral("anna")).size() == 2 - i; }, 10000));
    }
    h.waitForFrames();
    // Pop has lost its last station, so the page gives up that choice by itself and shows Beta,
    // the one left.
    EXPECT_EQ(m_screen->gruppe(), QStringLiteral("__alle__"));
    EXPECT_EQ(zeilen(liste()), QStringList{QStringLiteral("Beta")});
    EXPECT_FALSE(sichtbar(QStringLiteral("radio-menue"))) << "one group only: no column";
}

TEST_F(RadioScreenTest, TheCheckAsksFirstAndMarksTheSilentStations)
{
    eigene({sender(QStringLiteral("Stumm"))});
    zeigen();
    // This click only brings up the question; the check starts with Return on the button that has
    // the focus.
    klick(finde<QPushButton>(QStringLiteral("radio-pruefen")));
    ASSERT_TRUE(dialog());
    EXPECT_EQ(h.focusLabel(), QStringLiteral("radio-pruefen-los"));
    h.press(Qt::Key_Return);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), QStringLiteral("The check is running in the background."));
    // The check really tries the station's address, and the test relies on nothing answering at
    // port 9 of the local machine. The time of the check is set at the end, so it serves as the
    // sign to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return upkeep.befund.value().geprueftAm.has_value(); }, 20000));
    h.waitForFrames();
    EXPECT_TRUE(liste()->stations()->index(0).data(RadioStationModel::TotRolle).toBool());
}

TEST_F(RadioScreenTest, OldFavouritesBecomeTheListOfAProfileWithoutStations)
{
    // Answers a lookup with a station named after whatever follows the last slash of the path, so
    // a request ending in /fav1 returns "fav1".
    verzeichnis.antwort = [](const HttpTestServer::Request &request) {
        return HttpTestServer::Reply{200, test::TestVerzeichnis::stations({QString::fromUtf8(
                                              request.target.mid(request.target.lastIndexOf('/') + 1))})};
    };
    // The favourite is set while the profile has no saved stations, the case in which the page
    // turns favourites into a list.
    profiles.toggleRadioFavorite(QStringLiteral("fav1"));
    zeigen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !zeilen(liste()).isEmpty(); }, 10000));
    EXPECT_EQ(zeilen(liste()), QStringList{QStringLiteral("fav1")});
    // The stations taken over are saved, not just shown, and are put under a group of their own.
    EXPECT_EQ(stations.fuerProfil(QStringLiteral("anna")).first().group, QStringLiteral("Favoriten"));
}

TEST_F(RadioScreenTest, TheAddPageAddsSinglyAndAllAndShowsAFailureWithRetry)
{
    // The same three stations come back whatever is asked, and Charivari is among those already
    // saved.
    verzeichnis.antwort = [](const HttpTestServer::Request &) {
        return HttpTestServer::Reply{
            200, test::TestVerzeichnis::stations(
                     {QStringLiteral("Antenne"), QStringLiteral("Bayern 3"), QStringLiteral("Charivari")})};
    };
    eigene({sender(QStringLiteral("Charivari"))});
    zeigen();
    klick(finde<QPushButton>(QStringLiteral("radio-appbar")));
    auto *add = oben<RadioAddScreen>();
    ASSERT_TRUE(add);
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->state()->stand() == RadioAddState::Stand::fertig; }, 10000));
    h.waitForFrames();
    auto *ergebnisse = add->findChild<RadioStationList *>(QStringLiteral("radio-add-liste"));
    // Row 2 is Charivari, which the list has to mark as already owned.
    EXPECT_TRUE(ergebnisse->stations()->index(2).data(RadioStationModel::DrinRolle).toBool());

    zeileKlicken(ergebnisse, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stations.fuerProfil(QStringLiteral("anna")).size() == 2; }, 10000));
    // A station added singly goes under the group of the category shown, here the one the page
    // starts with.
    EXPECT_EQ(stations.fuerProfil(QStringLiteral("anna")).last().group, QStringLiteral("Deutschland"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Messenger::instance().sichtbarerText() == QStringLiteral("“Antenne” is now in your list."); },
        10000));
    h.waitForFrames();
    h.hoverSweep();
    h.savePicture(QStringLiteral("radio_add"));

    klick(add->findChild<QPushButton *>(QStringLiteral("radio-add-alle")));
    ASSERT_TRUE(dialog());
    // The question counts all 3 results, although Antenne and Charivari are saved by now. Only
    // Bayern 3 is new, so the total goes from 2 to 3 and the message speaks of 1.
    EXPECT_EQ(dialog()->findChild<QLabel *>(QStringLiteral("tafel-titel"))->text(),
              QStringLiteral("Take over 3 stations?"));
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stations.fuerProfil(QStringLiteral("anna")).size() == 3; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Messenger::instance().sichtbarerText() ==
                   QStringLiteral("1 stations taken over — under “Deutschland”.");
        },
        10000));

    // The revision shows whether the saved list was written: adding all again finds nothing new
    // and must leave it unchanged.
    const int revision = stations.revision.value();
    klick(add->findChild<QPushButton *>(QStringLiteral("radio-add-alle")));
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Messenger::instance().sichtbarerText() == QStringLiteral("They were all already in your list."); },
        10000));
    EXPECT_EQ(stations.revision.value(), revision) << "nothing written";

    // The directory fails: the load error with retry, never an empty list.
    verzeichnis.antwort = [](const HttpTestServer::Request &) { return HttpTestServer::Reply{503}; };
    // Jazz has not been asked for so far, so no kept answer can hide the failure.
    add->state()->waehleKategorie(QStringLiteral("jazz"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->state()->stand() == RadioAddState::Stand::fehler; }, 10000));
    h.waitForFrames();
    EXPECT_TRUE(sichtbar(QStringLiteral("load-error")));
    EXPECT_EQ(add->findChild<QLabel *>(QStringLiteral("load-error-server"))->text(),
              QStringLiteral("Server: 127.0.0.1"))
        << "the directory's host, not the provider's";
    // The directory has to work again before retry is pressed, since retry sends the request anew.
    verzeichnis.antwort = [](const HttpTestServer::Request &) {
        return HttpTestServer::Reply{200, test::TestVerzeichnis::stations({QStringLiteral("Jazz FM")})};
    };
    klick(add->findChild<QPushButton *>(QStringLiteral("load-error-retry")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->state()->stand() == RadioAddState::Stand::fertig; }, 10000));
    // The list that showed the earlier results is filled again, so the old rows are replaced and
    // not added to.
    EXPECT_EQ(zeilen(ergebnisse), QStringList{QStringLiteral("Jazz FM")});
}

TEST_F(RadioScreenTvTest, KeysLeadFromTheColumnIntoTheRowsToThePlayerAndBack)
{
    verzeichnis.antwort = [](const HttpTestServer::Request &request) {
        // Only a text search has name= in its request, so searches and categories get different
        // stations and cannot be mistaken for each other.
        const bool suche = request.target.contains("name=");
        return HttpTestServer::Reply{
            200,
            suche ? test::TestVerzeichnis::stations({QStringLiteral("Rock Antenne"), QStringLiteral("Rockland")}, 192)
                  : test::TestVerzeichnis::stations({QStringLiteral("Antenne"), QStringLiteral("Bayern 3")})};
    };
    eigene({sender(QStringLiteral("Alpha"), QStringLiteral("Pop")), sender(QStringLiteral("Beta")),
            sender(QStringLiteral("Gamma"), QStringLiteral("Pop"), 320)});
    zeigen();
    // The rail's arrow-right enters the column, as the home shell does.
    ASSERT_TRUE(TvFocusRegistry::enterCategory(QStringLiteral("radio")));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), QStringLiteral("category-all"));
    // Right leads from the column into the first row. A further Right inside a row reaches its
    // star, and Left goes back to the row.
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("Alpha"));
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("Beta"));
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("radio-stern"));
    // With the focus on the star, OK toggles the favourite; on the row itself the same key starts
    // the player.
    h.press(Qt::Key_Select);
    EXPECT_TRUE(profiles.radioFavorites().contains(QStringLiteral("Beta")));
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("Beta"));
    h.savePicture(QStringLiteral("radio_tv"));

    // OK plays the row; right and left change the station; Back returns into the list.
    h.press(Qt::Key_Select);
    auto *player = oben<RadioPlayerScreen>();
    ASSERT_TRUE(player);
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), QStringLiteral("radio-inhalt"));
    EXPECT_EQ(player->state()->station().stationuuid, QStringLiteral("Beta"));
    // The player got the whole list and began at Beta, the middle row: Right gives Gamma, and two
    // Lefts pass Beta and reach Alpha.
    h.press(Qt::Key_Right);
    EXPECT_EQ(player->state()->station().stationuuid, QStringLiteral("Gamma"));
    h.press(Qt::Key_Left);
    h.press(Qt::Key_Left);
    EXPECT_EQ(player->state()->station().stationuuid, QStringLiteral("Alpha"));
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(oben<RadioScreen>(), m_screen.data());
    // The stations were switched in the player, so any row, or the list itself, may hold the focus
    // on return.
    EXPECT_TRUE(liste()->hasFocus() || QStringList({"Alpha", "Beta", "Gamma"}).contains(h.focusLabel()))
        << h.focusLabel().toStdString();

    // Up to the toolbar's add button, and a name typed on the on-screen keyboard.
    for (int i = 0; i < 4 && h.focusLabel() != QStringLiteral("radio-appbar"); ++i)
        h.press(Qt::Key_Up);
    // The loop above is bounded, so a focus that never gets to the toolbar fails here and does not
    // hang the test.
    ASSERT_EQ(h.focusLabel(), QStringLiteral("radio-appbar"));
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), QStringLiteral("radio-sortieren"));
    // The sort menu by the remote: OK opens it, down and OK choose "A to Z".
    h.press(Qt::Key_Select);
    h.release(Qt::Key_Select);
    auto *menue = finde<QMenu>(QStringLiteral("radio-sortier-menue"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menue->isVisible(); }, 5000));
    // An open popup menu gets the keys itself, as the window system hands them to it.
    for (int i = 0; i < 3 && menue->activeAction() != menue->actions().value(1); ++i)
        QTest::keyClick(menue, Qt::Key_Down);
    // The second entry is active now. The loop above compares instead of counting because an
    // opened menu may or may not have an active entry at first.
    QTest::keyClick(menue, Qt::Key_Select);
    h.waitForFrames();
    EXPECT_EQ(m_screen->sortierung(), RadioSortierung::alpha);
    EXPECT_FALSE(menue->isVisible());
    // The focus must find its way back into the rows after the menu has closed and the list has
    // been sorted anew.
    h.press(Qt::Key_Down);
    EXPECT_TRUE(QStringList({"Alpha", "Beta", "Gamma"}).contains(h.focusLabel())) << h.focusLabel().toStdString();
    for (int i = 0; i < 4 && h.focusLabel() != QStringLiteral("radio-appbar"); ++i)
        h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), QStringLiteral("radio-appbar"));
    h.press(Qt::Key_Select);
    auto *add = oben<RadioAddScreen>();
    ASSERT_TRUE(add);
    h.waitForFrames();
    // The add page opens with the focus on the search field, and OK there brings up the on-screen
    // keyboard.
    EXPECT_EQ(h.focusLabel(), QStringLiteral("radio-add-suche"));
    h.press(Qt::Key_Select);
    h.waitForFrames();
    for (int key : {Qt::Key_R, Qt::Key_O, Qt::Key_C, Qt::Key_K})
        h.press(key);
    // Down to the bottom row of the keyboard, then right to its OK.
    for (int i = 0; i < 12 && h.focusLabel() != QStringLiteral("taste-ok"); ++i)
        h.press(h.focusLabel() == QStringLiteral("taste-leer") ? Qt::Key_Right : Qt::Key_Down);
    // Down was pressed until the bottom row's "taste-leer" had the focus, then Right; twelve steps
    // are the limit.
    ASSERT_EQ(h.focusLabel(), QStringLiteral("taste-ok"));
    h.press(Qt::Key_Select);
    h.release(Qt::Key_Select);
    h.waitForFrames();
    // Text from the on-screen keyboard is subject to the same wait as other typing, so the clock
    // must be moved on before a search starts.
    h.advanceMs(RadioAddState::kWarteMs);
    // The state may still be fertig from loading the category, so that alone would end the wait
    // too early; the search text has to match as well.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return add->state()->stand() == RadioAddState::Stand::fertig &&
                   add->state()->suchtext() == QStringLiteral("rock");
        },
        10000))
        << add->state()->suchtext().toStdString();
    h.waitForFrames();
    EXPECT_EQ(add->state()->zielGruppe(), QStringLiteral("Suche: rock"));
    h.savePicture(QStringLiteral("radio_add_tv"));
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    // Escape leaves the add page by the same way as the player and returns to the existing radio
    // page.
    EXPECT_EQ(oben<RadioScreen>(), m_screen.data());
    EXPECT_TRUE(QStringList({"Alpha", "Beta", "Gamma"}).contains(h.focusLabel())) << h.focusLabel().toStdString();
}
