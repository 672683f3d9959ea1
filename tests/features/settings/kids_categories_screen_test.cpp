/*
 * Tests the page on which the categories of one section are ticked for a kids profile. The fixture
 * writes a profiles.json, lets the profile manager load it, and pushes the page with a loader
 * whose calls stay open until the test answers them. Results are read in three places: the live
 * profile, the stored file, which is written later and therefore polled, and the settings
 * revision. That revision is shared by the process, so it is compared with a value taken before
 * the page opens.
 */
#include "core/config/app_settings.h"
#include "core/config/category_order_store.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/app_paths.h"
#include "features/settings/kids_categories_screen.h"
#include "features/shared/lade_ring.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/gated_calls.h"
#include "support/screen_harness.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

using Antwort = ProviderResult<QList<VodCategory>>;

// The same key names the section in the loader call, in the saved category order and in the
// profile's allowed lists.
const QString kVod = QStringLiteral("vod");

// "KIDS & Teens" covers upper case and "Familienkino" a match inside a longer word; the three rows
// expecting false share no such word.
TEST(KidsCategoriesScreen, TheSuggestionMatchesItsWordsInAnyCaseAnywhereInTheName)
{
    const struct
    {
        const char *name;
        bool vorgeschlagen;
    } faelle[] = {
        {"Kinderfilme", true},     {"Nicksen TV", true},      {"KIDS & Teens", true}, {"Familienkino", true},
        {"Disney+", true},         {"Zeichentrick DE", true}, {"Junior", true},       {"Animationsfilme", true},
        {"Cartoon Network", true}, {"Action", false},         {"Sport HD", false},    {"Dokumentation", false},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(KidsCategoriesScreen::kindgerecht(QString::fromUtf8(f.name)), f.vorgeschlagen) << f.name;
}

// Anna is the active profile and has ordered her films; Kim is the kids profile edited here. The categories come
// from `lader`, answered call by call.
class KidsCategoriesTest : public ::testing::Test
{
public:
    KidsCategoriesTest() { einrichten(); }
    explicit KidsCategoriesTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }

    // The file has to be complete before store.init() reads it. Kim starts with an entry for
    // "live" and none for "vod", so a test can tell whether the page wrote one.
    void einrichten()
    {
        QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
        EXPECT_TRUE(datei.open(QIODevice::WriteOnly));
        datei.write(R"({"profiles":[{"id":"anna","name":"Anna"},)"
                    R"({"id":"kim","name":"Kim","isKids":true,"allowed":{"live":["l1"]}}],"active":"anna"})");
        datei.close();
        ProfileManager::install(&store);
        QCoro::waitFor(store.init());
        // The order belongs to Anna, the active profile, not to Kim. It names just c4 and c1,
        // which leaves the other categories to the provider's order.
        QCoro::waitFor(CategoryOrderStore::instance().initFor(QStringLiteral("anna")));
        QCoro::waitFor(CategoryOrderStore::instance().saveOrder(kVod, {"c4", "c1"}));
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }
    ~KidsCategoriesTest() override
    {
        // Calls a test left unanswered are completed here, so nothing still waits on the loader
        // when it is destroyed.
        lader.answerOpen(Antwort{});
        // The store's writes run one after another: once this one is done, the screen's have reached it too.
        QCoro::waitFor(store.saveProfiles());
        // The installed pointer refers to a member of this fixture and has to be withdrawn before
        // that member goes.
        ProfileManager::install(nullptr);
    }

    // Returns with the page shown and its load still open; antworten() has to follow before there
    // are rows. The loader lambda uses this fixture's gate, so the page must not outlive it.
    void oeffnen()
    {
        std::shared_ptr<Profile> kim = store.liveProfile(QStringLiteral("kim"));
        Navigator::instance().push([this, kim](QWidget *parent) {
            return new KidsCategoriesScreen(
                kim, kVod, QStringLiteral("Movies"), [this] { return lader.fn()(kVod); }, parent);
        });
        h.waitForFrames();
    }
    // Answers the latest call, so at least one must have been made; after reopening the page, that
    // is the new page's call.
    void antworten(const Antwort &antwort)
    {
        lader.answer(lader.asked.size() - 1, antwort);
        h.waitForFrames();
    }
    void verlassen()
    {
        h.press(Qt::Key_Escape);
        // Carries out pending deferred deletions now, so the page is gone before the caller reads
        // the revision.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    KidsCategoriesScreen *screen() const { return qobject_cast<KidsCategoriesScreen *>(Navigator::instance().top()); }
    QStringList gezeigt() const
    {
        QStringList ids;
        for (const VodCategory &k : screen()->shown())
            ids << k.id;
        return ids;
    }
    // Tells "no entry for this section" (nullopt) apart from "an entry with nothing allowed" (an
    // empty list).
    std::optional<QStringList> erlaubt() const
    {
        const QStringList *liste = store.liveProfile(QStringLiteral("kim"))->allowed.find(kVod);
        return liste ? std::optional<QStringList>(*liste) : std::nullopt;
    }
    // Reads the file afresh on each call and gives an empty text if it cannot be opened, so it can
    // be polled while a write is under way.
    QString gespeicherteDatei() const
    {
        QFile datei(AppPaths::supportDir() + QStringLiteral("/profiles.json"));
        return datei.open(QIODevice::ReadOnly) ? QString::fromUtf8(datei.readAll()) : QString();
    }
    int revision() const { return AppSettings::instance().revision.value(); }

    // Two entries have to be left out for different reasons: c2 by its name, c5 by its flag
    // although the name is harmless. Among the rest, c1 and c3 match the suggestion and c4 and c6
    // do not.
    static Antwort katalog()
    {
        return Antwort{{
            {"c1", "Kinderfilme", 12},
            {"c2", "Erotik", 40},
            {"c3", "Nicksen TV", std::nullopt},
            {"c4", "Action", 310},
            {"c5", "Family Night", 7, true},
            {"c6", "Dokumentation", 55},
        }};
    }

    ScreenHarness h;
    // Built from the harness's clock and scheduler, so h has to be declared first; it is then also
    // destroyed after the store.
    ProfileManager store{h.scheduler().clock, h.scheduler()};
    GatedCalls<QString, Antwort> lader;
};

TEST_F(KidsCategoriesTest, ListsTheSectionWithoutAdultCategoriesInTheActiveProfilesOrderAndTicksByOk)
{
    const int vorher = revision();
    oeffnen();
    EXPECT_EQ(screen()->title(), "Kim: Movies");
    // The ring can be checked reliably because the load cannot finish before antworten() is
    // called.
    EXPECT_TRUE(screen()->findChild<LadeRing *>()->isVisible());
    antworten(katalog());
    EXPECT_EQ(gezeigt(), (QStringList{"c4", "c1", "c3", "c6"}))
        << "Anna's order first, then the provider's; Erotik and the flagged Family Night are never listed";
    EXPECT_EQ(h.focusLabel(), "c4");
    EXPECT_EQ(screen()->findChild<QLabel *>("kids-categories-hint")->text(),
              "Only ticked categories are visible in the kids profile. With nothing ticked, the child sees nothing "
              "here.");
    h.hoverSweep();
    h.savePicture("kids_categories");

    // Focus starts on c4, so one step down ticks c1.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    EXPECT_EQ(erlaubt(), QStringList{"c1"});
    EXPECT_EQ(screen()->findChild<QAbstractItemView *>()->currentIndex().data(Qt::CheckStateRole).toInt(), Qt::Checked);
    ASSERT_TRUE(QTest::qWaitFor([this] { return gespeicherteDatei().contains(R"("vod":["c1"])"); }));
    const Profile kim = *store.liveProfile(QStringLiteral("kim"));
    ASSERT_NE(kim.fAt.find(QStringLiteral("allowed")), nullptr) << "the change is stamped like any profile edit";
    EXPECT_GT(kim.updatedAtMs, 0);

    // Up from the first row reaches the suggestion; pressed twice it adds nothing the second time.
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "kids-categories-suggest");
    // c1 is already ticked, so the suggestion adds c3 alone and keeps what was there.
    h.press(Qt::Key_Select);
    EXPECT_EQ(erlaubt(), (QStringList{"c1", "c3"}));
    h.press(Qt::Key_Select);
    EXPECT_EQ(erlaubt(), (QStringList{"c1", "c3"}));
    EXPECT_EQ(lader.asked.size(), 1) << "redraws never load again";

    verlassen();
    // Three presses on this visit, yet the revision rises once, and only on leaving.
    EXPECT_EQ(revision(), vorher + 1);
}

class KidsCategoriesTvTest : public KidsCategoriesTest
{
public:
    KidsCategoriesTvTest() : KidsCategoriesTest(ScreenHarness::kTv) {}
};

TEST_F(KidsCategoriesTvTest, TheTelevisionListsTheCategoriesAndTicksByOk)
{
    oeffnen();
    antworten(katalog());
    EXPECT_EQ(h.focusLabel(), "c4");
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    EXPECT_EQ(erlaubt(), QStringList{"c1"});
    h.savePicture("kids_categories_tv");
}

TEST_F(KidsCategoriesTest, AnOnlySuggestionPressStillCountsAsAChange)
{
    const int vorher = revision();
    oeffnen();
    antworten(katalog());
    // One press is enough here, since the focus is still on the first row.
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Select);
    EXPECT_EQ(erlaubt(), (QStringList{"c1", "c3"}));
    verlassen();
    EXPECT_EQ(revision(), vorher + 1);

    // Nothing left to suggest: the press writes nothing new, yet the page counts it.
    oeffnen();
    antworten(katalog());
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Select);
    EXPECT_EQ(erlaubt(), (QStringList{"c1", "c3"}));
    verlassen();
    EXPECT_EQ(revision(), vorher + 2);
}

TEST_F(KidsCategoriesTest, UntickingEveryCategoryLeavesAnEmptyListAndLeavingUnchangedRaisesNothing)
{
    // Set directly on the live profile, so c4 is already ticked when the page opens and no press
    // is involved.
    store.liveProfile(QStringLiteral("kim"))->allowed.insert(kVod, {"c4"});
    const int vorher = revision();
    oeffnen();
    antworten(katalog());
    verlassen();
    EXPECT_EQ(revision(), vorher);

    oeffnen();
    antworten(katalog());
    EXPECT_EQ(h.focusLabel(), "c4");
    // OK on a ticked row takes the tick away.
    h.press(Qt::Key_Select);
    // The entry stays as an empty list instead of vanishing, and the file has to show the same
    // "[]".
    EXPECT_EQ(erlaubt(), QStringList{});
    ASSERT_TRUE(QTest::qWaitFor([this] { return gespeicherteDatei().contains(R"("vod":[])"); }));
    EXPECT_TRUE(gespeicherteDatei().contains(R"("live":["l1"])")) << "the other sections stay";
    verlassen();
    EXPECT_EQ(revision(), vorher + 1);
}

TEST_F(KidsCategoriesTest, AChangeJustBeforeTheProgramEndsIsStoredAndReloadsNothing)
{
    const int vorher = revision();
    oeffnen();
    antworten(katalog());
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Select);
    // The window is taken down with the page still open, in place of the usual Escape. The store
    // belongs to the fixture and outlives it, so the write can still finish and is polled below.
    endAppRoot(h);
    EXPECT_EQ(revision(), vorher) << "nothing reloads in a window that is going away";
    EXPECT_TRUE(QTest::qWaitFor([this] { return gespeicherteDatei().contains(R"("vod":["c1"])"); }));
}

TEST_F(KidsCategoriesTest, AFailingLoadShowsTheErrorWithoutCredentialsAndWritesNothing)
{
    const int vorher = revision();
    oeffnen();
    // The message carries an address with a query. Its readable beginning must survive on the page
    // while the value after "password=" must not appear.
    antworten(Antwort::failed({QStringLiteral("Keine Verbindung: http://tv.example/player_api.php?password=geheim")}));
    const QLabel *fehler = screen()->findChild<QLabel *>("kids-categories-error");
    EXPECT_TRUE(fehler->isVisible());
    EXPECT_TRUE(fehler->text().startsWith("Error while loading:\nKeine Verbindung")) << fehler->text().toStdString();
    EXPECT_FALSE(fehler->text().contains("geheim")) << fehler->text().toStdString();
    EXPECT_TRUE(screen()->shown().isEmpty());
    verlassen();
    EXPECT_EQ(revision(), vorher);
    // Not even an empty list may be left behind by a load that failed.
    EXPECT_EQ(erlaubt(), std::nullopt);
}

} // namespace
