/*
 * Drives the page that arranges the main categories and checks its two lists, its focus and what
 * gets stored. The fixture writes a profile list with Anna active, installs its own ProfileManager
 * and shows an empty root page. A test then opens the page with oeffnen() and reads it through
 * screen(). A change for Anna is checked in the store at once, one for Ben by polling his data
 * file. Any order for Ben has to be written with benHat() before oeffnen(), which loads his
 * settings.
 */
#include "core/config/app_settings.h"
#include "core/profiles/profil_einstellungen.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/app_paths.h"
#include "features/settings/bereiche_screen.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// Anna is the active profile, Ben another one whose settings live only in his data file.
class BereicheTest : public ::testing::Test
{
public:
    explicit BereicheTest(QSize groesse = ScreenHarness::k720p) : h(groesse) { einrichten(); }
    explicit BereicheTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    // The body runs before the members are destroyed, so pending writes are finished and the
    // global pointer is taken back while `store` still exists.
    ~BereicheTest() override
    {
        AppSettings::instance().radio = m_radio;
        QCoro::waitFor(store.writePendingData());
        ProfileManager::install(nullptr);
    }

    void einrichten()
    {
        // The settings object is shared by the whole process, so the value is kept here and put
        // back by the destructor.
        m_radio = AppSettings::instance().radio;
        QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
        EXPECT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(R"({"profiles":[{"id":"anna","name":"Anna"},{"id":"ben","name":"Ben"}],"active":"anna"})");
        // Closing flushes the buffered text, so the whole list is on disk before init() runs.
        datei.close();
        ProfileManager::install(&store);
        QCoro::waitFor(store.init());
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }

    // Ben's data file holds `leiste` as his rail order.
    void benHat(const QByteArray &leiste)
    {
        // Opening for writing truncates, so this list is all that the file holds. The argument is
        // pasted in as raw JSON: "[1, 2]" gives {"bereichsleiste":[1, 2]}. The QFile closes and
        // flushes on return.
        QFile datei(store.datenDatei(QStringLiteral("ben")));
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(R"({"bereichsleiste":)" + leiste + "}");
    }

    void oeffnen(const QString &id)
    {
        // Each call replaces `einst`. The page gets the same shared object, so a test can still
        // read the settings after the page is gone.
        einst = std::make_shared<ProfilEinstellungen>(QCoro::waitFor(ProfilEinstellungen::laden(id)));
        Navigator::instance().push([this](QWidget *parent) { return new BereicheScreen(einst, parent); });
        h.waitForFrames();
    }
    void verlassen()
    {
        h.press(Qt::Key_Escape);
        // Deferred deletions normally wait for the event loop. Sending them here destroys objects
        // given to deleteLater() before the next page opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Null when another page is on top.
    BereicheScreen *screen() const { return qobject_cast<BereicheScreen *>(Navigator::instance().top()); }
    // A file that can't be opened reads as an empty string, so a polling test just tries again.
    QString benDatei() const
    {
        QFile datei(store.datenDatei(QStringLiteral("ben")));
        return datei.open(QIODevice::ReadOnly) ? QString::fromUtf8(datei.readAll()) : QString();
    }
    // The areas whose rows show, top to bottom.
    QList<int> gezeigteZeilen() const
    {
        // The y position comes first in the pair, so sorting orders the rows by height: (60, 8),
        // (0, 0), (120, 1) becomes 0, 8, 1. mapTo() puts all rows into the page's coordinates,
        // whichever parent they have.
        QList<std::pair<int, int>> zeilen;
        for (int bereich = 0; bereich < 12; ++bereich)
            if (const QWidget *w = screen()->findChild<QWidget *>(QStringLiteral("bereich-%1").arg(bereich));
                w && w->isVisible())
                zeilen.append({w->mapTo(screen(), QPoint()).y(), bereich});
        std::sort(zeilen.begin(), zeilen.end());
        QList<int> bereiche;
        for (const auto &[y, bereich] : zeilen)
            bereiche << bereich;
        return bereiche;
    }

    ScreenHarness h;
    // Declared after `h` because it is built from the harness's clock and scheduler; it is also
    // destroyed before them.
    ProfileManager store{h.scheduler().clock, h.scheduler()};
    std::shared_ptr<ProfilEinstellungen> einst;

private:
    bool m_radio = true;
};

TEST_F(BereicheTest, TheStoredOrderOpensNormalisedAndTheLowerListKeepsOnlyAvailableAreas)
{
    // In the third case 15, -1 and the second 1 drop out and the leading 7 comes out last, which
    // leaves 1, 10, 4, 9, 7. In the fourth, 9 and 7 are not named and are added at the end.
    // Without the radio, 10 is missing from the lower list unless the order names it.
    const struct
    {
        QByteArray gespeichert;
        bool radio;
        QList<int> oben, unten;
    } faelle[] = {
        {"[]", true, {0, 8, 1, 2, 3, 9, 7}, {10, 5, 6, 11}},
        {"[]", false, {0, 8, 1, 2, 3, 9, 7}, {5, 6, 11}},
        // Unavailable areas that the order names stay on top; numbers that are no area are dropped.
        {"[7, 1, 10, 4, 15, -1, 9, 1]", false, {1, 10, 4, 9, 7}, {0, 8, 2, 3, 5, 6, 11}},
        {"[0, 8, 1, 2, 3, 10, 5, 6, 11]", true, {0, 8, 1, 2, 3, 10, 5, 6, 11, 9, 7}, {}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.gespeichert.toStdString());
        AppSettings::instance().radio = f.radio;
        benHat(f.gespeichert);
        oeffnen(QStringLiteral("ben"));
        EXPECT_EQ(screen()->oben(), f.oben);
        EXPECT_EQ(screen()->unten(), f.unten);
        // Comparing with both lists joined also proves that the lower rows stand below the upper
        // ones and that no other row shows.
        EXPECT_EQ(gezeigteZeilen(), f.oben + f.unten);
        EXPECT_EQ(screen()->findChild<QLabel *>("bereiche-unten-leer")->isVisible(), f.unten.isEmpty());
        EXPECT_EQ(h.focusLabel(), QStringLiteral("bereich-%1").arg(f.oben.front()));
        verlassen();
    }
}

TEST_F(BereicheTest, ShowsTheAreasWithTheirNamesAndTheFixedOnesMarked)
{
    oeffnen(QStringLiteral("anna"));
    EXPECT_EQ(screen()->title(), "Manage main categories");
    EXPECT_EQ(screen()->findChild<QLabel *>("bereich-name-8")->text(), "Search");
    for (const int bereich : {7, 9})
        EXPECT_EQ(screen()->findChild<QLabel *>(QStringLiteral("bereich-fest-%1").arg(bereich))->text(),
                  "Stays in the sidebar");
    // An area that may leave the sidebar has no such label at all, not merely a hidden one.
    EXPECT_EQ(screen()->findChild<QLabel *>("bereich-fest-1"), nullptr);
    EXPECT_FALSE(screen()->findChild<QWidget *>("bereich-weitere-7")->isEnabled());
    // Anna has no stored order, so the default applies: 0 stands first and can't go up, 7 stands
    // last and can't go down.
    EXPECT_FALSE(screen()->findChild<QWidget *>("bereich-hoch-0")->isEnabled());
    EXPECT_FALSE(screen()->findChild<QWidget *>("bereich-runter-7")->isEnabled());
    EXPECT_TRUE(screen()->findChild<QWidget *>("bereich-oben-10")->isVisible());
    // Area 10 is in the lower list, where a row offers the way up into the sidebar instead of the
    // arrows. The arrow exists but is hidden.
    EXPECT_FALSE(screen()->findChild<QWidget *>("bereich-hoch-10")->isVisible());
    const QWidget *hinweis = screen()->findChild<QLabel *>("bereiche-hinweis");
    // visibleRegion() leaves out what parent widgets clip, so equal heights mean that no part is
    // scrolled away.
    EXPECT_EQ(hinweis->visibleRegion().boundingRect().height(), hinweis->height()) << "the hint is wholly shown";
    h.hoverSweep();
    h.savePicture("area_bar");
}

class BereicheTvTest : public BereicheTest
{
public:
    // TEST_F builds its fixture without arguments, so the television size needs a class of its
    // own.
    BereicheTvTest() : BereicheTest(ScreenHarness::kTv) {}
};

// The hint above the first row is wholly on screen when the page opens with the focus on that row, and again
// when the focus comes back to it.
TEST_F(BereicheTvTest, TheHintStaysInViewAboveTheFocusedFirstRow)
{
    oeffnen(QStringLiteral("anna"));
    const auto hinweisGanz = [this] {
        const QWidget *hinweis = screen()->findChild<QLabel *>("bereiche-hinweis");
        return hinweis->visibleRegion().boundingRect().height() == hinweis->height();
    };
    EXPECT_TRUE(hinweisGanz());
    h.savePicture("area_bar_tv");
    // Walking down and back up gives the page a chance to scroll the hint away.
    for (int i = 0; i < 4; ++i)
        h.press(Qt::Key_Down);
    for (int i = 0; i < 4; ++i)
        h.press(Qt::Key_Up);
    EXPECT_TRUE(hinweisGanz());
}

TEST_F(BereicheTest, UpOnTheSecondRowMovesItFirstAndTheFocusFollowsTheArrowThatStillWorks)
{
    oeffnen(QStringLiteral("anna"));
    // The focus starts on area 0, the first row. The up arrow of area 8 then swaps the two.
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "bereich-8");
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "bereich-hoch-8");
    h.press(Qt::Key_Select);
    EXPECT_EQ(screen()->oben(), (QList<int>{8, 0, 1, 2, 3, 9, 7}));
    EXPECT_EQ(h.focusLabel(), "bereich-runter-8") << "the up arrow is of no use on the first row";
    EXPECT_EQ(store.bereichsleiste(), (QList<int>{8, 0, 1, 2, 3, 9, 7})) << "the active profile's order is stored";
    EXPECT_EQ(einst->bereichsleiste, store.bereichsleiste());

    // On a middle row the focus stays on the up arrow.
    h.press(Qt::Key_Down);
    // The focus goes down the column of down arrows, from 8 past 0 to 1, and Left then reaches the
    // up arrow of 1.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), "bereich-hoch-1");
    h.press(Qt::Key_Select);
    EXPECT_EQ(screen()->oben(), (QList<int>{8, 1, 0, 2, 3, 9, 7}));
    EXPECT_EQ(h.focusLabel(), "bereich-hoch-1");

    // Down on the row before the last moves it last; the focus goes to its up arrow.
    for (int i = 0; i < 4; ++i)
        h.press(Qt::Key_Down);
    // Four steps down the arrow column from 1 pass 0, 2 and 3 and end at 9, the last row but one.
    EXPECT_EQ(h.focusLabel(), "bereich-hoch-9");
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Select);
    EXPECT_EQ(screen()->oben(), (QList<int>{8, 1, 0, 2, 3, 7, 9})) << "the fixed areas move within this list";
    EXPECT_EQ(h.focusLabel(), "bereich-hoch-9");
    EXPECT_EQ(store.bereichsleiste(), screen()->oben());
}

TEST_F(BereicheTest, AnAreaMovedUnderMoreAndBackStandsLastAndTheDefaultRestoresTheOrder)
{
    benHat("[1, 2, 9, 7]");
    oeffnen(QStringLiteral("ben"));
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "bereich-weitere-1") << "the first row's up arrow is passed over";
    // Area 1 doesn't go to the end of the lower list but to its place in the default order,
    // between 8 and 3.
    h.press(Qt::Key_Select);
    EXPECT_EQ(screen()->oben(), (QList<int>{2, 9, 7}));
    EXPECT_EQ(screen()->unten(), (QList<int>{0, 8, 1, 3, 10, 5, 6, 11}));
    EXPECT_EQ(h.focusLabel(), "bereich-oben-1");
    // The way back doesn't restore the old first place: 1 is appended behind 7.
    h.press(Qt::Key_Select);
    EXPECT_EQ(screen()->oben(), (QList<int>{2, 9, 7, 1}));
    EXPECT_EQ(gezeigteZeilen().mid(0, 4), (QList<int>{2, 9, 7, 1}));
    // The write to Ben's file finishes later, so the test polls for the compact JSON text.
    ASSERT_TRUE(QTest::qWaitFor([this] { return benDatei().contains(R"("bereichsleiste":[2,9,7,1])"); }));
    EXPECT_TRUE(store.bereichsleiste().isEmpty()) << "the active profile is left alone";

    // The limit of eight presses keeps a page without a reachable button from looping forever; the
    // assertion below then fails.
    for (int i = 0; i < 8 && h.focusLabel() != "bereiche-standard"; ++i)
        h.press(Qt::Key_Up);
    ASSERT_EQ(h.focusLabel(), "bereiche-standard");
    h.press(Qt::Key_Select);
    EXPECT_EQ(screen()->oben(), (QList<int>{0, 8, 1, 2, 3, 9, 7}));
    EXPECT_EQ(screen()->unten(), (QList<int>{10, 5, 6, 11}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return benDatei().contains(R"("bereichsleiste":[0,8,1,2,3,9,7])"); }));
    verlassen();
    EXPECT_EQ(einst->bereichsleiste, (QList<int>{0, 8, 1, 2, 3, 9, 7})) << "the opening page sees the new order";
}

} // namespace
