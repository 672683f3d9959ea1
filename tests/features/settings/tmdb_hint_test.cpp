#include "core/config/app_settings.h"
#include "core/diagnostics/memory_janitor.h"
#include "core/profiles/profile_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/detached_task.h"
#include "features/home/home_screens.h"
#include "features/home/home_shell.h"
#include "features/home/shell_fakes.h"
#include "features/settings/tmdb_hint.h"
#include "features/shared/antwort_dialog.h"
#include "root/lifecycle_observer.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/fake_profiles.h"
#include "support/screen_harness.h"
#include "support/url_fang.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// Every area a plain page.
class Seiten final : public HomeScreens
{
public:
    QWidget *bauen(int bereich, bool, const BereichsRueckrufe &, QWidget *parent) override
    {
        auto *seite = new QLabel(u"Bereich %1"_s.arg(bereich), parent);
        seite->setObjectName(u"seite-%1"_s.arg(bereich));
        return seite;
    }
    bool hatStartseite() const override { return false; }
};

// A home shell as the first screen of the program's root, which offers the hint after its first frame.
class TmdbHintTest : public ::testing::Test
{
public:
    explicit TmdbHintTest(QSize groesse = ScreenHarness::k720p) : h(groesse) { einrichten(); }
    explicit TmdbHintTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    void einrichten()
    {
        profile.liste = {testProfil(u"Anna"_s, u"1234"_s), testProfil(u"Kim"_s, {}, true)};
        profile.aktiv = u"anna"_s;
        ProfileManager::install(&profile);
        HomeScreens::install(&seiten);
        SyncService::install(&sync);
        MemoryJanitor::install(&hausmeister);
        AppSettings &settings = AppSettings::instance();
        settings.tmdbApiKey = SealedValue();
        settings.tmdbHintShown = false;
        QDesktopServices::setUrlHandler(u"https"_s, &fang, "oeffne");
    }
    ~TmdbHintTest() override
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        delete h.window()->findChild<HomeShell *>();
        h.waitForFrames();
        QDesktopServices::unsetUrlHandler(u"https"_s);
        AppSettings::instance().tmdbHintShown = true;
        MemoryJanitor::install(nullptr);
        SyncService::install(nullptr);
        HomeScreens::install(nullptr);
        ProfileManager::install(nullptr);
    }

    void shellZeigen()
    {
        showAppRoot(h, [this](QWidget *parent) {
            HomeShell::Umgebung u;
            u.scheduler = &h.scheduler();
            u.clock = &h.scheduler().clock;
            u.lebenslauf = &lebenslauf;
            u.beenden = [] {};
            return new HomeShell(u, parent);
        });
        h.waitForFrames();
    }
    AntwortDialog *hinweis()
    {
        for (AntwortDialog *d : h.window()->findChildren<AntwortDialog *>(u"tmdb-hint"_s))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    QString oben() const { return Navigator::instance().top() ? Navigator::instance().top()->objectName() : QString(); }
    bool warteAufHinweis()
    {
        return QTest::qWaitFor([this] { return hinweis() != nullptr; }, 5000);
    }

    ScreenHarness h;
    FakeProfiles profile;
    Seiten seiten;
    ZaehlSync sync;
    Hausmeister hausmeister;
    SyncLifecycleObserver lebenslauf{&h.scheduler().clock};
    UrlFang fang;
};

class TmdbHintTvTest : public TmdbHintTest
{
public:
    TmdbHintTvTest() : TmdbHintTest(ScreenHarness::kTv) {}
};

} // namespace

// With a pointer: the hint after the shell's first frame, marked before it opens, with the API-key page as a QR
// code and as text; "Set up now" opens the page in the browser and then the key screen.
TEST_F(TmdbHintTest, SetUpNowOpensThePageAndThenTheKeyScreen)
{
    shellZeigen();
    ASSERT_TRUE(warteAufHinweis());
    EXPECT_TRUE(AppSettings::instance().tmdbHintShown) << "marked before the dialog";
    AntwortDialog *dialog = hinweis();
    EXPECT_EQ(dialog->titel()->text(), "A key is still missing");
    EXPECT_EQ(dialog->findChild<QLabel *>(u"tmdb-hint-adresse"_s)->text(), TmdbHint::apiKeySeite());
    EXPECT_EQ(TmdbHint::apiKeySeite(), "https://www.themoviedb.org/settings/api");
    QWidget *qr = dialog->findChild<QWidget *>(u"tmdb-hint-qr"_s);
    ASSERT_TRUE(qr);
    EXPECT_GE(qr->width(), TmdbHint::kQrGroesse);
    // The dialog hands its first focus on after its first frame, which comes late on a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([this] { return h.focusLabel() == u"tmdb-hint-einrichten"_s; }, 5000))
        << "the main button has the first focus, not " << h.focusLabel().toStdString();
    h.hoverSweep();
    h.savePicture(u"tmdb_hint"_s);

    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return oben() == u"tmdb-settings"_s; }, 5000));
    ASSERT_EQ(fang.geoeffnet.size(), 1);
    EXPECT_EQ(fang.geoeffnet.first(), QUrl(TmdbHint::apiKeySeite()));
}

// Already marked, a stored key or a kids profile whose settings need an adult's PIN: no hint; the key and the kids
// profile leave the flag as it was, so the hint comes at a later start.
TEST_F(TmdbHintTest, NoHintWhenMarkedWithAKeyOrForAPinLockedKidsProfile)
{
    struct Fall
    {
        const char *name;
        std::function<void()> vorher;
        bool markiert;
    };
    const Fall faelle[] = {
        {"marked", [] { AppSettings::instance().tmdbHintShown = true; }, true},
        {"a stored key", [] { AppSettings::instance().tmdbApiKey = SealedValue(u"0123456789abcdef"_s); }, false},
        {"a kids profile behind a PIN", [this] { profile.aktiv = u"kim"_s; }, false},
    };
    for (const Fall &f : faelle) {
        f.vorher();
        auto *seite = new QWidget(h.window());
        h.show(seite);
        QCoro::waitFor(TmdbHint::maybeShow(seite));
        EXPECT_EQ(hinweis(), nullptr) << f.name;
        EXPECT_EQ(AppSettings::instance().tmdbHintShown, f.markiert) << f.name;
        delete seite;
        AppSettings::instance().tmdbApiKey = SealedValue();
        AppSettings::instance().tmdbHintShown = false;
        profile.aktiv = u"anna"_s;
    }
}

// On a television, by the remote: "Later" is one step left of the focused main button and opens nothing; "Set up
// now" opens the key screen without a browser.
TEST_F(TmdbHintTvTest, LaterByTheRemoteAndSetUpNowWithoutABrowser)
{
    shellZeigen();
    ASSERT_TRUE(warteAufHinweis());
    // The dialog hands its first focus on after its first frame, which comes late on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([this] { return h.focusLabel() == u"tmdb-hint-einrichten"_s; }, 5000))
        << "the main button has the first focus, not " << h.focusLabel().toStdString();
    h.savePicture(u"tmdb_hint_tv"_s);
    h.press(Qt::Key_Left);
    ASSERT_EQ(h.focusLabel(), "tmdb-hint-spaeter");
    h.press(Qt::Key_Select);
    EXPECT_TRUE(QTest::qWaitFor([this] { return hinweis() == nullptr; }, 5000));
    h.waitForFrames();
    EXPECT_NE(qobject_cast<HomeShell *>(Navigator::instance().top()), nullptr) << "no key screen";
    EXPECT_TRUE(AppSettings::instance().tmdbHintShown);

    AppSettings::instance().tmdbHintShown = false;
    auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
    ASSERT_TRUE(shell);
    startDetached(TmdbHint::maybeShow(shell));
    ASSERT_TRUE(warteAufHinweis());
    ASSERT_TRUE(QTest::qWaitFor([this] { return h.focusLabel() == u"tmdb-hint-einrichten"_s; }, 5000));
    h.press(Qt::Key_Select);
    EXPECT_TRUE(QTest::qWaitFor([this] { return oben() == u"tmdb-settings"_s; }, 5000));
    EXPECT_TRUE(fang.geoeffnet.isEmpty()) << "no browser on a television";
}
