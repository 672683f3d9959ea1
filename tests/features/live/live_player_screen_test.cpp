#include "core/config/app_settings.h"
#include "core/config/app_texte.h"
#include "core/metadata/stream_quality_cache.h"
#include "core/metadata/variant_auswahl.h"
#include "core/xtream/adress_wahl.h"
#include "features/live/live_player_screen.h"
#include "features/live/variant_auswahl_fake.h"
#include "features/live/variant_sheet.h"
#include "player/media_kit_player_controller.h"
#include "support/fake_player_controller.h"
#include "support/ffmpeg_stream.h"
#include "support/http_test_server.h"
#include "support/screen_harness.h"
#include "support/silent_engine.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// The screen on the harness with a scripted player, reported through `player`, in the foreground.
LivePlayerUmgebung umgebung(test::ScreenHarness &h, AdressWahl &adressen, test::FakePlayerController *&player,
                            bool initHalten = false)
{
    LivePlayerUmgebung u;
    u.controller = [&player, initHalten] {
        auto fake = std::make_unique<test::FakePlayerController>();
        if (initHalten)
            fake->halten(u"init"_s);
        player = fake.get();
        return fake;
    };
    u.clock = &h.scheduler().clock;
    u.scheduler = &h.scheduler();
    u.adressWahl = &adressen;
    u.imHintergrund = [] { return false; };
    return u;
}

TEST(LivePlayerScreen, ShowsThePictureOnceThePlayerIsReadyAndTheErrorOverIt)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    test::FakePlayerController *player = nullptr;
    AdressWahl adressen;
    const LivePlayerUmgebung u = umgebung(h, adressen, player, true);
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = u"http://127.0.0.1:8001/live/u/p/7.ts"_s});
    auto *screen = new LivePlayerScreen({arte}, 0, {arte}, h.window(), u);
    h.show(screen);

    EXPECT_EQ(screen->findChild<QWidget *>(u"fake-video"_s), nullptr) << "no view before the player is initialised";
    player->freigeben(u"init"_s);
    h.waitForFrames();
    QWidget *bild = screen->findChild<QWidget *>(u"fake-video"_s);
    ASSERT_NE(bild, nullptr);
    EXPECT_EQ(bild->geometry(), screen->rect());
    EXPECT_EQ(player->calls->filter(u"buildVideo"_s), QStringList{u"buildVideo false"_s});

    EXPECT_EQ(screen->videoNode()->objectName(), u"live-video"_s);
    EXPECT_EQ(screen->barsNode()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(screen->pauseNode()->objectName(), u"live-pause"_s);

    player->sendError(u"Verbindung verloren"_s);
    h.waitForFrames();
    bool gezeigt = false;
    for (QLabel *l : screen->findChildren<QLabel *>())
        gezeigt = gezeigt || (l->isVisible() && l->text() == u"Verbindung verloren"_s);
    EXPECT_TRUE(gezeigt);
}

// The real engine on a loopback stream: the first picture arrives and stops the no-picture clock.
TEST(LivePlayerScreen, PlaysALoopbackStreamOnTheRealEngine)
{
    const std::optional<QByteArray> stream = test::makeTestTransportStream(8);
    if (!stream)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    test::HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.on("/live/u/p/7.ts", test::HttpTestServer::Reply{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false});

    auto engines = std::make_shared<test::StummeEngines>(true);
    AdressWahl adressen;
    LivePlayerUmgebung u;
    u.controller = [engines] {
        MediaKitPlayerOptionen optionen;
        optionen.live = true;
        optionen.services.engines = engines;
        return std::make_unique<MediaKitPlayerController>(optionen);
    };
    u.adressWahl = &adressen;
    const LiveChannel arte({.streamId = 7, .name = u"Arte"_s, .url = server.baseUrl() + u"/live/u/p/7.ts"_s});
    {
        LivePlayerScreenState state({arte}, 0, {arte}, u);
        const bool bild =
            QTest::qWaitFor([&] { return !h.logLines().filter(u"ERSTES BILD nach"_s).isEmpty(); }, 20'000);
        EXPECT_TRUE(bild) << h.logLines().join(u'\n').toStdString();
        EXPECT_TRUE(state.pictureSeen()) << "the picture stops the no-picture clock";
        EXPECT_FALSE(state.errorText());
    }
    QTest::qWait(200); // the player releases the engine after the screen
}

struct Gemessen final : StreamQualityCache
{
    QMap<qint64, StreamQuality> werte;
    std::optional<StreamQuality> quality(qint64 streamId) const override
    {
        return werte.contains(streamId) ? std::optional(werte.value(streamId)) : std::nullopt;
    }
};

QStringList sichtbareTexte(const QWidget *w)
{
    QStringList texte;
    for (const QLabel *l : w->findChildren<QLabel *>())
        if (l->isVisibleTo(w))
            texte << l->text();
    return texte;
}

TEST(LivePlayerScreen, TheQualityBadgeOpensTheSheetWhoseTicksAndRowsChooseTheVariant)
{
    test::ScreenHarness h;
    QCoro::waitFor(AppSettings::instance().load());
    AppSettings::instance().bundleChannels = true;
    Gemessen gemessen;
    gemessen.werte[2] = StreamQuality{1920, 1080, 6500, true, 0};
    gemessen.werte[3] = StreamQuality{0, 0, 1800, std::nullopt, 0};
    StreamQualityCache::install(&gemessen);
    test::VariantAuswahlFake haken;
    VariantAuswahl::install(&haken);
    test::FakePlayerController *player = nullptr;
    AdressWahl adressen;
    const LivePlayerUmgebung u = umgebung(h, adressen, player);
    const auto kanal = [](qint64 id, const QString &name) {
        return LiveChannel({.streamId = id, .name = name, .url = u"http://127.0.0.1:8001/live/u/p/%1.ts"_s.arg(id)});
    };
    const QList<LiveChannel> alle = {kanal(1, u"Arte FHD"_s), kanal(2, u"Arte HD"_s), kanal(3, u"Arte SD"_s),
                                     kanal(4, u"Kika"_s)};
    auto *screen = new LivePlayerScreen({alle[0]}, 0, alle, h.window(), u);
    h.show(screen);
    h.waitForFrames();
    ASSERT_TRUE(screen->qualityBadge()->isVisible());
    EXPECT_EQ(screen->qualityBadge()->text(), u"HQ HD"_s);

    screen->qualityBadge()->click();
    h.waitForFrames();
    auto *sheet = screen->findChild<VariantSheet *>();
    ASSERT_NE(sheet, nullptr);
    const L t = AppTexte::texte();
    const QStringList texte = sichtbareTexte(sheet);
    for (const QString &erwartet : {t.liveChooseQuality(), t.liveAutomatikHinweis(), t.liveMitInAutomatik(),
                                    u"1080i · 6.5 Mbit/s"_s, u"1.8 Mbit/s"_s, t.liveNotMeasuredYet()})
        EXPECT_TRUE(texte.contains(erwartet)) << qPrintable(erwartet) << '\n' << qPrintable(texte.join(u'\n'));
    EXPECT_EQ(h.focusLabel(), u"variante-2"_s) << "the playing variant's row";

    // Unticking every level tells the user that nothing changes on its own; the sheet stays open.
    for (const qint64 id : {1, 2, 3})
        sheet->findChild<QCheckBox *>(u"automatik-%1"_s.arg(id))->click();
    h.waitForFrames();
    EXPECT_EQ(haken.aus, (QSet<qint64>{1, 2, 3}));
    EXPECT_TRUE(sichtbareTexte(sheet).contains(t.liveAutomatikAus()));
    EXPECT_EQ(h.logLines().filter(u"AUTOMATIK-AUSWAHL"_s),
              (QStringList{u"AUTOMATIK-AUSWAHL Arte FHD: raus"_s, u"AUTOMATIK-AUSWAHL Arte HD: raus"_s,
                           u"AUTOMATIK-AUSWAHL Arte SD: raus"_s}));
    EXPECT_EQ(screen->qualityBadge()->text(), u"✋ HD"_s);

    QPointer<VariantSheet> offen(sheet);
    sheet->findChild<QPushButton *>(u"variante-1"_s)->click();
    h.waitForFrames();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(offen.isNull());
    EXPECT_EQ(screen->state().channel().name(), u"Arte FHD"_s);
    EXPECT_TRUE(screen->state().variantLocked());
    EXPECT_EQ(player->opened().last(), alle[0].url());

    // Escape closes a sheet without a change.
    screen->showVariantPicker();
    h.waitForFrames();
    offen = screen->findChild<VariantSheet *>();
    h.press(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(offen.isNull());
    EXPECT_EQ(screen->state().channel().name(), u"Arte FHD"_s);

    delete screen;
    StreamQualityCache::install(nullptr);
    VariantAuswahl::install(nullptr);
}

} // namespace
