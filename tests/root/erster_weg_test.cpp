#include "core/config/app_settings.h"
#include "core/config/playlist_eintrag.h"
#include "core/profiles/profile_manager.h"
#include "core/source/m3u_catalog_source.h"
#include "features/home/home_shell.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "features/shared/tv_focus_registry.h"
#include "features/startup/setup_screen.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"

#include <QLayout>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kListe = "#EXTM3U\n"
                          "#EXTINF:-1 tvg-id=\"eins\" group-title=\"Nachrichten\",Kanal Eins\n"
                          "http://127.0.0.1:9/eins.ts\n"
                          "#EXTINF:-1 tvg-id=\"zwei\" group-title=\"Nachrichten\",Kanal Zwei\n"
                          "http://127.0.0.1:9/zwei.ts\n";

// The part of the settings the setup changes, put back afterwards.
struct Zugang
{
    SourceKind art;
    SealedValue m3u;
    QList<PlaylistEintrag> linien;
    QString aktiv;
    bool ohneZugang;

    static Zugang jetzt()
    {
        const AppSettings &s = AppSettings::instance();
        return {s.sourceKind, s.m3uUrl, s.playlists, s.activePlaylistId, s.ohneZugang};
    }
    void zurueck() const
    {
        AppSettings &s = AppSettings::instance();
        s.sourceKind = art;
        s.m3uUrl = m3u;
        s.playlists = linien;
        s.activePlaylistId = aktiv;
        s.ohneZugang = ohneZugang;
    }
};

} // namespace

// The first road of a new user: the setup takes a playlist address, the picker passes its one profile by itself,
// and the home shell comes to live, whose channel list loads the playlist.
TEST(ErsterWeg, SetupThenPickerThenTheHomeShellOnLive)
{
    const Zugang vorher = Zugang::jetzt();
    ScreenHarness h;
    setLocalizationScope(h.window(), u"en"_s);
    M3uCatalogSource::anmelden();
    QCoro::waitFor(ProfileManager::instance().init());
    LiveScreenState::sitzung().clear();
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/liste.m3u", HttpTestServer::Reply{200, kListe, {}, 0, false});
    auto *stack = new QStackedWidget;
    h.window()->layout()->addWidget(stack);
    Navigator::instance().attach(stack, &h.scheduler(), &h.scheduler().clock);
    Messenger::instance().attach(h.window(), &h.scheduler());
    AppSettings &s = AppSettings::instance();
    // The store writes only once it knows its file, and the setup goes on only after a save that landed.
    QCoro::waitFor(s.load());
    s.sourceKind = SourceKind::xtream;
    s.m3uUrl = QString();
    s.playlists.clear();
    s.activePlaylistId.clear();
    s.ohneZugang = false;

    Navigator::instance().replaceAll([](QWidget *parent) { return new SetupScreen(parent); }, 0);
    h.show();
    h.waitForFrames();
    const auto hin = [&](const QString &ziel, int taste) {
        for (int i = 0; i < 30 && h.focusLabel() != ziel; ++i)
            h.press(taste);
        ASSERT_EQ(h.focusLabel(), ziel);
    };
    // The kind row, then along it to the playlist.
    for (int i = 0; i < 30 && !h.focusLabel().startsWith(u"setup-art-"_s); ++i)
        h.press(Qt::Key_Down);
    hin(u"setup-art-m3u"_s, Qt::Key_Right);
    h.press(Qt::Key_Return);
    hin(u"setup-m3u"_s, Qt::Key_Down);
    h.press(Qt::Key_Return);
    for (const QChar c : server.baseUrl() + u"/liste.m3u"_s)
        h.press(c.isLetter() ? c.toUpper().unicode() : c.unicode());
    // Return in the playlist's field sends the form.
    h.press(Qt::Key_Return);

    ASSERT_TRUE(QTest::qWaitFor(
        [] { return Navigator::instance().top() && Navigator::instance().top()->objectName() == u"HomeShell"_s; },
        15000))
        << "the picker passes its single profile on by itself";
    h.waitForFrames();
    EXPECT_EQ(s.m3uUrl.text(), server.baseUrl() + u"/liste.m3u"_s);
    auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
    ASSERT_NE(shell, nullptr);
    // The shell opens on the start page, which finds nothing new on a first visit and hands over to live.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell->current() == 1; }, 15000));
    EXPECT_EQ(activeSection().value(), 1);
    auto *live = qobject_cast<LiveScreen *>(shell->bildschirm(1));
    ASSERT_NE(live, nullptr) << "the live area holds the channel screen";
    ASSERT_TRUE(QTest::qWaitFor([&] { return live->state()->stand() != LiveScreenState::Stand::laedt; }, 15000));
    EXPECT_EQ(live->state()->stand(), LiveScreenState::Stand::geladen);
    EXPECT_EQ(live->state()->rows().size(), 2);
    EXPECT_EQ(server.requests().size(), 2) << "the setup's check of the playlist, then the one load";

    Navigator::instance().attach(nullptr);
    Messenger::instance().attach(nullptr);
    delete stack;
    h.waitForFrames();
    LiveScreenState::sitzung().clear();
    vorher.zurueck();
}
