// The whole program on a real X display, driven by keys as a remote control drives it: the first road of a new
// user from the splash to a playing channel and back, and the next start on the same application root.

#include "channel_hub.h"
#include "host/host_api.h"
#include "host_plugin_registry.h"
#include "main_window.h"

#include "core/config/geheimfach.h"
#include "features/home/home_shell.h"
#include "features/live/live_channel_list.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_node.h"
#include "player/player_controller.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/display_run.h"
#include "support/fake_player_api.h"
#include "support/fake_secret_store.h"
#include "support/ffmpeg_stream.h"
#include "support/temp_app_root.h"
#include "support/test_artifacts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

// The application library's entry points, compiled into this program as the runner finds them in the library.
extern "C" int tolvek_app_tv_scale_v1();
extern "C" int tolvek_app_main_v1(const TolvekHost *host);

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// Set in the child process that runs a walk on the display: which walk it is.
constexpr char kGanzerWegKind[] = "TOLVEK_GANZER_WEG_KIND";
// The key store of a run, kept in the root for the next start as the platform's key ring would keep it.
constexpr char kGanzerWegSchluessel[] = "ganzer-weg-schluessel.json";

constexpr int kGanzerWegKanaele = 2000;
const QStringList kGanzerWegKategorien{u"Nachrichten"_s, u"Sport"_s, u"Filme"_s, u"Kinder"_s, u"Musik"_s};
const QString kGanzerWegNutzer = u"anna"_s;
const QString kGanzerWegPasswort = u"geheim"_s;

// A loopback provider: an Xtream account with its categories, 2,000 live channels and a short guide, the same
// channels as an M3U list, and each channel's stream as MPEG-TS that runs far longer than any walk.
class GanzerWegAnbieter
{
public:
    explicit GanzerWegAnbieter(QByteArray strom)
    {
        m_api.server().fallback([this, strom](const HttpTestServer::Request &r) {
            const QString pfad = r.url().path();
            if (pfad == u"/liste.m3u"_s)
                return HttpTestServer::Reply{200, m3u(), {{"Content-Type", "audio/x-mpegurl"}}, 0, false};
            if (pfad.startsWith(u"/live/"_s) || pfad.startsWith(u"/strom/"_s))
                return HttpTestServer::Reply{200, strom, {{"Content-Type", "video/mp2t"}}, 0, false, 200};
            return HttpTestServer::Reply{404, "nicht hier", {}, 0, false};
        });
        m_api.answer(QString(), konto(true));
        m_api.answer(u"get_live_categories"_s, kategorien());
        m_api.answer(u"get_live_streams"_s, kanaele());
        for (const char *leer : {"get_vod_categories", "get_vod_streams", "get_series_categories", "get_series"})
            m_api.answer(QString::fromLatin1(leer), "[]");
        m_api.answer(u"get_short_epg"_s, kurzEpg());
    }

    bool start() { return m_api.start(); }
    QString baseUrl() const { return m_api.baseUrl(); }
    FakePlayerApi &api() { return m_api; }

    // The first account request refuses the password, every later one takes it.
    void ersteAnmeldungAbweisen()
    {
        m_api.answer(QString(), {HttpTestServer::Reply{200, konto(false), {}, 0, false},
                                 HttpTestServer::Reply{200, konto(true), {}, 0, false}});
    }

    static QString kanalName(int id) { return u"Kanal %1"_s.arg(id, 4, 10, QLatin1Char('0')); }
    static int kategorieVon(int id) { return (id - 1) % kGanzerWegKategorien.size(); }

private:
    static QByteArray konto(bool angenommen)
    {
        QJsonObject user{{u"auth"_s, angenommen ? 1 : 0}, {u"status"_s, u"Active"_s},
                         {u"username"_s, kGanzerWegNutzer}, {u"max_connections"_s, u"1"_s}};
        return QJsonDocument(QJsonObject{{u"user_info"_s, user}}).toJson(QJsonDocument::Compact);
    }
    static QByteArray kategorien()
    {
        QJsonArray liste;
        for (int i = 0; i < kGanzerWegKategorien.size(); ++i)
            liste.append(QJsonObject{{u"category_id"_s, QString::number(i + 1)},
                                     {u"category_name"_s, kGanzerWegKategorien[i]},
                                     {u"parent_id"_s, 0}});
        return QJsonDocument(liste).toJson(QJsonDocument::Compact);
    }
    static QByteArray kanaele()
    {
        QJsonArray liste;
        for (int id = 1; id <= kGanzerWegKanaele; ++id)
            liste.append(QJsonObject{{u"num"_s, id},
                                     {u"name"_s, kanalName(id)},
                                     {u"stream_type"_s, u"live"_s},
                                     {u"stream_id"_s, id},
                                     {u"epg_channel_id"_s, u"kanal%1"_s.arg(id)},
                                     {u"category_id"_s, QString::number(kategorieVon(id) + 1)},
                                     {u"tv_archive"_s, 0}});
        return QJsonDocument(liste).toJson(QJsonDocument::Compact);
    }
    QByteArray m3u() const
    {
        QByteArray text = "#EXTM3U\n";
        for (int id = 1; id <= kGanzerWegKanaele; ++id)
            text += u"#EXTINF:-1 tvg-id=\"kanal%1\" group-title=\"%2\",%3\n%4/strom/%1.ts\n"_s
                        .arg(id)
                        .arg(kGanzerWegKategorien[kategorieVon(id)], kanalName(id), m_api.baseUrl())
                        .toUtf8();
        return text;
    }
    static QByteArray kurzEpg()
    {
        const qint64 jetzt = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
        QJsonArray liste;
        for (int i = 0; i < 3; ++i)
            liste.append(QJsonObject{
                {u"title"_s, QString::fromLatin1(u"Sendung %1"_s.arg(i + 1).toUtf8().toBase64())},
                {u"description"_s, QString::fromLatin1(QByteArray("Eine Stunde Programm").toBase64())},
                {u"start_timestamp"_s, QString::number(jetzt + i * 3600)},
                {u"stop_timestamp"_s, QString::number(jetzt + (i + 1) * 3600)}});
        return QJsonDocument(QJsonObject{{u"epg_listings"_s, liste}}).toJson(QJsonDocument::Compact);
    }

    FakePlayerApi m_api;
};

// The program as the runner hosts it: its main window, the plug-ins on the channel hub, and the application's
// entry point on the window's content slot. One start per process, as in the program.
class GanzerWegProgramm
{
public:
    GanzerWegProgramm()
    {
        m_tv = tolvek_app_tv_scale_v1() == 1;
        m_fenster = std::make_unique<runner::MainWindow>(m_tv);
        m_plugins = std::make_unique<runner::HostPluginRegistry>(m_kanaele, m_fenster.get());
        runner::registerGeneratedPlugins(*m_plugins);
    }

    bool starten()
    {
        const TolvekHost host{TOLVEK_HOST_API_VERSION, m_fenster->contentSlot(), &m_kanaele, &m_fehler};
        if (tolvek_app_main_v1(&host) != 0)
            return false;
        // Pictures of 1280 x 720; a television's window is its screen.
        if (!m_tv)
            m_fenster->resize(1280, 720);
        m_fenster->show();
        // An X server without a window manager gives the keyboard to a window only when asked.
        if (!QTest::qWaitForWindowExposed(m_fenster.get(), 10'000))
            return false;
        m_fenster->activateWindow();
        return QTest::qWaitForWindowActive(m_fenster.get(), 10'000);
    }

    bool tv() const { return m_tv; }
    QWidget *fenster() const { return m_fenster.get(); }

    void frames()
    {
        for (int i = 0; i < 200; ++i) {
            QCoreApplication::processEvents();
            if (pendingAfterFrameCalls() == 0)
                return;
        }
    }

    // A key of the remote through the window system, as the X server delivers it.
    void taste(int key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QTest::keyClick(m_fenster->windowHandle(), Qt::Key(key), mod);
        frames();
    }
    void tippen(const QString &text)
    {
        for (const QChar c : text) {
            const char zeichen = c.toLatin1();
            QTest::keyClick(m_fenster->windowHandle(), zeichen, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        }
        frames();
    }

    static QString fokus() { return focusedNode().label(); }
    static QString oben()
    {
        QWidget *top = Navigator::instance().top();
        return top ? top->objectName() : QString();
    }

    // Moves the focus with `key` until `ziel` has it; the focus may take a frame or a short animation to move.
    bool hin(const QString &ziel, int key)
    {
        for (int i = 0; i < 40; ++i) {
            if (QTest::qWaitFor([&] { return fokus() == ziel; }, i == 0 ? 300 : 150))
                return true;
            taste(key);
        }
        return fokus() == ziel;
    }

    bool warte(const std::function<bool()> &bedingung, int ms = 15'000)
    {
        return QTest::qWaitFor([&] { return bedingung(); }, ms);
    }

    QImage bild(const QString &name)
    {
        frames();
        QImage b = m_fenster->grab().toImage();
        if (!saveArtifact(b, name + u".png"_s))
            ADD_FAILURE() << "the picture " << name.toStdString() << " could not be written";
        return b;
    }

private:
    bool m_tv = false;
    runner::ChannelHub m_kanaele;
    std::unique_ptr<runner::MainWindow> m_fenster;
    std::unique_ptr<runner::HostPluginRegistry> m_plugins;
    TolvekErrorHandler m_fehler = nullptr;
};

// The fake key store of this run, filled from the root and written back there at the end.
std::shared_ptr<FakeSecretStore> schluesselAusDerWurzel()
{
    auto store = std::make_shared<FakeSecretStore>();
    QFile datei(QDir::home().filePath(QString::fromLatin1(kGanzerWegSchluessel)));
    if (datei.open(QIODevice::ReadOnly)) {
        const QJsonObject gespeichert = QJsonDocument::fromJson(datei.readAll()).object();
        for (auto it = gespeichert.begin(); it != gespeichert.end(); ++it)
            store->entries.insert(it.key(), it.value().toString());
    }
    Geheimfach::instance().setStore(store);
    return store;
}

[[maybe_unused]] void schluesselInDieWurzel(const FakeSecretStore &store)
{
    QJsonObject eintraege;
    for (auto it = store.entries.begin(); it != store.entries.end(); ++it)
        eintraege.insert(it.key(), it.value());
    QFile datei(QDir::home().filePath(QString::fromLatin1(kGanzerWegSchluessel)));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.write(QJsonDocument(eintraege).toJson());
}

[[maybe_unused]] void tvModusSpeichern()
{
    const QString ordner = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(ordner));
    QFile settings(ordner + u"/settings.json"_s);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"tvMode":true})");
}

} // namespace

namespace {

// What a walk writes to its output, so that a failure on the display says where the road broke.
void schritt(const char *text)
{
    std::fprintf(stderr, "[weg] %s (oben %s, fokus %s)\n", text, qPrintable(GanzerWegProgramm::oben()),
                 qPrintable(GanzerWegProgramm::fokus()));
}

// Opens the category column (in pointer mode a drawer behind the menu button) and picks the category `nummer`.
void kategorieWaehlen(GanzerWegProgramm &p, LiveScreen *live, int nummer)
{
    const QString zeile = u"cat-cat:%1"_s.arg(nummer);
    if (!p.tv()) {
        ASSERT_TRUE(p.hin(u"live-menue"_s, Qt::Key_Up));
        p.taste(Qt::Key_Return);
    } else {
        ASSERT_TRUE(p.hin(u"cat-guide"_s, Qt::Key_Left));
    }
    ASSERT_TRUE(p.hin(zeile, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.bild(u"e2e_05_category"_s);
    p.taste(Qt::Key_Select);
    ASSERT_TRUE(p.warte([&] { return live->state()->kategorie() == QString::number(nummer); }));
}

// The live player is open on channel `id`: the engine knows the picture's size, and the view paints pictures.
void spieltBilder(GanzerWegProgramm &p, qint64 id, const QString &bildName)
{
    LivePlayerScreen *player = nullptr;
    ASSERT_TRUE(p.warte([&] {
        player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
        return player != nullptr;
    }));
    EXPECT_EQ(player->state().channel().streamId(), id);
    const bool gesehen = p.warte([&] { return player->state().pictureSeen(); }, 20'000);
    ASSERT_TRUE(gesehen);
    std::optional<VideoInfo> info;
    ASSERT_TRUE(p.warte([&] {
        info = QCoro::waitFor(player->state().controller().videoInfo());
        return info.has_value();
    }, 10'000)) << "the engine reports no picture size";
    EXPECT_EQ(info->width, 320);
    EXPECT_EQ(info->height, 240);
    // The test pattern's colours, not a black view: most of the middle of the screen is bright.
    QImage bild;
    ASSERT_TRUE(p.warte([&] {
        bild = p.fenster()->grab().toImage();
        int hell = 0;
        int alle = 0;
        for (int y = bild.height() / 3; y < bild.height() * 2 / 3; y += 8)
            for (int x = bild.width() / 3; x < bild.width() * 2 / 3; x += 8, ++alle)
                hell += qGray(bild.pixel(x, y)) > 60;
        return hell * 2 > alle;
    }, 10'000)) << "the view shows no picture";
    p.bild(bildName);
}

// Back from the player: the list returns on the row of the channel that played; on a television the remote's focus
// is on it, with a pointer it is the list's current row, scrolled into view.
void zurueckZurListe(GanzerWegProgramm &p, LiveScreen *live, const QString &kanal, int zeile)
{
    p.taste(Qt::Key_Escape);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    ASSERT_TRUE(p.warte([&] { return live->sprungIndex() == zeile; }));
    if (p.tv())
        EXPECT_TRUE(p.warte([&] { return GanzerWegProgramm::fokus() == kanal; }, 5'000))
            << GanzerWegProgramm::fokus().toStdString();
    else
        EXPECT_EQ(live->list()->currentIndex().row(), zeile);
    EXPECT_TRUE(p.fenster()->isActiveWindow()) << "the window keeps the keyboard after the video";
    p.bild(p.tv() ? u"e2e_tv_08_back_to_list"_s : u"e2e_08_back_to_list"_s);
}

void xtreamErsterWeg()
{
    const std::optional<QByteArray> strom = makeTestTransportStream(20);
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    GanzerWegAnbieter anbieter(*strom);
    ASSERT_TRUE(anbieter.start());
    anbieter.ersteAnmeldungAbweisen();
    const std::shared_ptr<FakeSecretStore> schluessel = schluesselAusDerWurzel();
    GanzerWegProgramm p;
    ASSERT_TRUE(p.starten());

    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"SplashScreen"_s; }));
    schritt("splash");
    p.bild(u"e2e_01_splash"_s);
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"SetupScreen"_s; }));
    schritt("setup");
    p.bild(u"e2e_02_setup"_s);

    // Server, user and a wrong password, each typed into its field: the provider refuses, the screen says so.
    const auto feld = [&](const QString &name, const QString &text, int richtung) {
        ASSERT_TRUE(p.hin(name, richtung)) << name.toStdString();
        p.taste(Qt::Key_Return);
        p.tippen(text);
        p.taste(Qt::Key_Return);
    };
    feld(u"setup-server"_s, anbieter.baseUrl(), Qt::Key_Down);
    feld(u"setup-user"_s, kGanzerWegNutzer, Qt::Key_Down);
    feld(u"setup-passwort"_s, u"falsch"_s, Qt::Key_Down);
    ASSERT_TRUE(p.hin(u"setup-weiter"_s, Qt::Key_Down));
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return !Messenger::instance().sichtbarerText().isEmpty(); }));
    schritt("refused");
    EXPECT_EQ(GanzerWegProgramm::oben(), u"SetupScreen"_s);
    p.bild(u"e2e_03_setup_refused"_s);

    // The corrected password goes on: the one profile passes the picker, the home shell opens on live.
    ASSERT_TRUE(p.hin(u"setup-passwort"_s, Qt::Key_Up));
    p.taste(Qt::Key_Return);
    for (int i = 0; i < 6; ++i)
        p.taste(Qt::Key_Backspace);
    p.tippen(kGanzerWegPasswort);
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.hin(u"setup-weiter"_s, Qt::Key_Down));
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    schritt("home");
    auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
    ASSERT_TRUE(shell);
    ASSERT_TRUE(p.warte([&] { return shell->current() == 1; }));
    auto *live = qobject_cast<LiveScreen *>(shell->bildschirm(1));
    ASSERT_TRUE(live);
    ASSERT_TRUE(p.warte([&] { return live->state()->stand() == LiveScreenState::Stand::geladen; }));
    schritt("live loaded");
    ASSERT_TRUE(p.warte([] { return !Navigator::instance().blende(); })) << "the picker's fade ends";
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty()) << "the refusal is over once the access is taken";
    p.bild(u"e2e_04_home_live"_s);

    // The category column, then the second category.
    ASSERT_NO_FATAL_FAILURE(kategorieWaehlen(p, live, 2));
    schritt("category");

    // The third channel of the category: the first OK previews it beside the list, the second opens the player.
    const QString kanal = QString::number(2 + 2 * kGanzerWegKategorien.size());
    ASSERT_TRUE(p.hin(kanal, Qt::Key_Down));
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] { return live->state()->vorschauAktiv(); }));
    p.bild(u"e2e_06_channel"_s);
    p.taste(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(spieltBilder(p, kanal.toLongLong(), u"e2e_07_player"_s));

    // Back: the list again, on the same channel.
    ASSERT_NO_FATAL_FAILURE(zurueckZurListe(p, live, kanal, 2));
    schluesselInDieWurzel(*schluessel);
}

} // namespace

TEST(GanzerWeg, XtreamFromTheSplashToAPlayingChannelAndBack)
{
    if (qEnvironmentVariableIsSet(kGanzerWegKind)) {
        xtreamErsterWeg();
        return;
    }
    TempAppRoot wurzel;
    const DisplayRun lauf = runOnDisplay(kGanzerWegKind);
    if (lauf.skipped)
        GTEST_SKIP() << lauf.output.toStdString();
    EXPECT_TRUE(lauf.passed) << lauf.output.toStdString();
}
