// The whole program on a real X display, driven by keys as a remote control drives it: the first road of a new
// user from the splash to a playing channel and back, and the next start on the same application root.

#include "channel_hub.h"
#include "host/host_api.h"
#include "host_plugin_registry.h"
#include "main_window.h"

#include "core/config/geheimfach.h"
#include "core/profiles/profile_manager.h"
#include "features/home/home_shell.h"
#include "features/live/live_channel_list.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_node.h"
#include "features/startup/bild_rand_frage.h"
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
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkProxyFactory>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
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
    // Each stream is `strom` sent `wiederholungen` times in a row.
    explicit GanzerWegAnbieter(QByteArray strom, int wiederholungen = 200)
    {
        m_api.server().fallback([this, strom, wiederholungen](const HttpTestServer::Request &r) {
            const QString pfad = r.url().path();
            if (pfad == u"/liste.m3u"_s)
                return HttpTestServer::Reply{200, m3u(), {{"Content-Type", "audio/x-mpegurl"}}, 0, false};
            if (pfad.startsWith(u"/live/"_s) || pfad.startsWith(u"/strom/"_s))
                return HttpTestServer::Reply{200, strom, {{"Content-Type", "video/mp2t"}}, 0, false, wiederholungen};
            return HttpTestServer::Reply{404, "nicht hier", {}, 0, false};
        });
        m_api.answer(QString(), konto(true));
        m_api.answer(u"get_live_categories"_s, kategorien());
        m_api.answer(u"get_live_streams"_s, kanaele());
        for (const char *leer : {"get_vod_categories", "get_vod_streams", "get_series_categories", "get_series"})
            m_api.answer(QString::fromLatin1(leer), "[]");
        m_api.answer(u"get_short_epg"_s, kurzEpg());
    }

    bool start(quint16 port = 0) { return m_api.start(port); }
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

// The program's own services (updates, pairing, the maker's server) reach for names on the internet; in the walks
// every request that is not for loopback goes to a loopback port where nothing listens, so that no name is even
// looked up.
class GanzerWegNurLoopback final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (QHostAddress(query.peerHostName()).isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, m_port)};
    }

private:
    quint16 m_port = HttpTestServer::closedPort();
};

// The program as the runner hosts it: its main window, the plug-ins on the channel hub, and the application's
// entry point on the window's content slot. One start per process, as in the program.
class GanzerWegProgramm
{
public:
    GanzerWegProgramm()
    {
        QNetworkProxyFactory::setApplicationProxyFactory(new GanzerWegNurLoopback);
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

    // Closes the window as the user does: the event loop ends, and the program's end runs.
    bool beenden()
    {
        QTimer::singleShot(0, m_fenster.get(), &QWidget::close);
        QTimer waechter;
        waechter.setSingleShot(true);
        QObject::connect(&waechter, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
        waechter.start(10'000);
        return QCoreApplication::exec() == 0;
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

    // A key of the remote through the window system to the window that has the keyboard, as the X server delivers
    // it.
    void taste(int key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QWindow *ziel = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : m_fenster->windowHandle();
        QTest::keyClick(ziel, Qt::Key(key), mod);
        frames();
    }
    // The television's text entry: the on-screen keyboard, walked with the arrows to each key and typed with OK,
    // closed with its own OK key.
    void amBildschirmTippen(const QString &text)
    {
        for (const QChar c : text + QChar(u'\n')) {
            const QString name = c == u'\n' ? u"taste-ok"_s : u"taste-"_s + c;
            QWidget *ziel = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (!ziel && w->isVisible())
                    ziel = w->findChild<QWidget *>(name);
            ASSERT_TRUE(ziel) << name.toStdString();
            for (int i = 0; i < 40 && QApplication::focusWidget() != ziel; ++i) {
                QWidget *jetzt = QApplication::focusWidget();
                ASSERT_TRUE(jetzt);
                const QPoint d = ziel->mapToGlobal(ziel->rect().center()) - jetzt->mapToGlobal(jetzt->rect().center());
                if (std::abs(d.y()) > ziel->height() / 2)
                    taste(d.y() > 0 ? Qt::Key_Down : Qt::Key_Up);
                else
                    taste(d.x() > 0 ? Qt::Key_Right : Qt::Key_Left);
            }
            ASSERT_EQ(QApplication::focusWidget(), ziel) << name.toStdString();
            taste(Qt::Key_Return);
        }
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

    // Moves the focus with `key` until `ziel` has it; after each key the focus may take a frame or a short scroll to
    // move on.
    bool hin(const QString &ziel, int key)
    {
        for (int i = 0; i < 40 && fokus() != ziel; ++i) {
            const QString vorher = fokus();
            taste(key);
            (void)QTest::qWaitFor([&] { return fokus() != vorher; }, 500);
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

void schluesselInDieWurzel(const FakeSecretStore &store)
{
    QJsonObject eintraege;
    for (auto it = store.entries.begin(); it != store.entries.end(); ++it)
        eintraege.insert(it.key(), it.value());
    QFile datei(QDir::home().filePath(QString::fromLatin1(kGanzerWegSchluessel)));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.write(QJsonDocument(eintraege).toJson());
}

// Adds `werte` to the stored settings, as a choice made in an earlier run.
void einstellungenSpeichern(const QJsonObject &werte)
{
    const QString ordner = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(ordner));
    QFile settings(ordner + u"/settings.json"_s);
    QJsonObject alle;
    if (settings.open(QIODevice::ReadOnly))
        alle = QJsonDocument::fromJson(settings.readAll()).object();
    settings.close();
    for (auto it = werte.begin(); it != werte.end(); ++it)
        alle.insert(it.key(), it.value());
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(QJsonDocument(alle).toJson());
}

} // namespace

namespace {

// What a walk writes to its output, so that a failure on the display says where the road broke.
void schritt(const char *text)
{
    static QElapsedTimer uhr;
    if (!uhr.isValid())
        uhr.start();
    std::fprintf(stderr, "[weg] %lld ms: %s (oben %s, fokus %s)\n", uhr.elapsed(), text, qPrintable(GanzerWegProgramm::oben()),
                 qPrintable(GanzerWegProgramm::fokus()));
}

// The picture's name for this mode: the television's pictures carry "tv".
QString bildName(const GanzerWegProgramm &p, const char *name)
{
    return QString::fromLatin1(name).replace(u"e2e_"_s, p.tv() ? u"e2e_tv_"_s : u"e2e_"_s);
}

// The home shell on the live area with the channels loaded and the fades over.
void aufLive(GanzerWegProgramm &p, LiveScreen *&live)
{
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    schritt("shell");
    auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
    ASSERT_TRUE(shell);
    ASSERT_TRUE(p.warte([&] { return shell->current() == 1; })) << "the shell goes on to live";
    schritt("shell auf live");
    live = qobject_cast<LiveScreen *>(shell->bildschirm(1));
    ASSERT_TRUE(live);
    ASSERT_TRUE(p.warte([&] { return live->state()->stand() == LiveScreenState::Stand::geladen; }));
    ASSERT_TRUE(p.warte([] { return !Navigator::instance().blende(); })) << "the picker's fade ends";
    schritt("live");
}

// Opens the category column (in pointer mode a drawer behind the menu button) and picks the category `name`.
void kategorieWaehlen(GanzerWegProgramm &p, LiveScreen *live, const QString &name)
{
    QString id;
    for (const VodCategory &k : live->state()->spalte())
        if (k.name == name)
            id = k.id;
    ASSERT_FALSE(id.isEmpty()) << name.toStdString();
    if (!p.tv()) {
        ASSERT_TRUE(p.hin(u"live-menue"_s, Qt::Key_Up));
        p.taste(Qt::Key_Return);
    } else {
        // From the shell's rail into the live area, then left to its category column.
        if (GanzerWegProgramm::fokus().startsWith(u"rail-"_s))
            p.taste(Qt::Key_Right);
        schritt("tv live");
        if (!GanzerWegProgramm::fokus().startsWith(u"cat-"_s)) {
            ASSERT_TRUE(p.hin(u"cat-guide"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
        }
    }
    ASSERT_TRUE(p.hin(u"cat-cat:"_s + id, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.bild(bildName(p, "e2e_05_category"));
    p.taste(Qt::Key_Select);
    ASSERT_TRUE(p.warte([&] { return live->state()->kategorie() == id; }));
    schritt("category");
}

// The row key of the shown row `zeile`.
QString zeilenSchluessel(LiveScreen *live, int zeile)
{
    const QList<LiveRow> &rows = live->state()->rows();
    return zeile < rows.size() ? QString::number(rows[zeile].channel.streamId()) : QString();
}

// The live player is open on channel `id`: the engine knows the picture's size, and the view paints pictures.
void spieltBilder(GanzerWegProgramm &p, qint64 id, const QString &name, LivePlayerScreen *&player)
{
    ASSERT_TRUE(p.warte([&] {
        player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
        return player != nullptr;
    }));
    EXPECT_EQ(player->state().channel().streamId(), id);
    ASSERT_TRUE(p.warte([&] { return player->state().pictureSeen(); }, 20'000));
    std::optional<VideoInfo> info;
    ASSERT_TRUE(p.warte(
        [&] {
            info = QCoro::waitFor(player->state().controller().videoInfo());
            return info.has_value();
        },
        10'000))
        << "the engine reports no picture size";
    EXPECT_EQ(info->width, 320);
    EXPECT_EQ(info->height, 240);
    // The test pattern's colours, not a black view: most of the middle of the screen is bright.
    EXPECT_TRUE(p.warte(
        [&] {
            const QImage bild = p.fenster()->grab().toImage();
            int hell = 0;
            int alle = 0;
            for (int y = bild.height() / 3; y < bild.height() * 2 / 3; y += 8)
                for (int x = bild.width() / 3; x < bild.width() * 2 / 3; x += 8, ++alle)
                    hell += qGray(bild.pixel(x, y)) > 60;
            return hell * 2 > alle;
        },
        10'000))
        << "the view shows no picture";
    p.bild(name);
}

// The channel in row `zeile`, picked twice: the first OK previews it beside the list, the second opens the player.
void kanalSpielen(GanzerWegProgramm &p, LiveScreen *live, int zeile)
{
    const QString kanal = zeilenSchluessel(live, zeile);
    ASSERT_TRUE(p.hin(kanal, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] { return live->state()->vorschauAktiv(); }));
    p.bild(bildName(p, "e2e_06_channel"));
    p.taste(Qt::Key_Return);
    LivePlayerScreen *player = nullptr;
    ASSERT_NO_FATAL_FAILURE(spieltBilder(p, kanal.toLongLong(), bildName(p, "e2e_07_player"), player));
}

// Back from the player: the list returns on the row of the channel that played; on a television the remote's focus
// is on it, with a pointer it is the list's current row, scrolled into view.
void zurueckZurListe(GanzerWegProgramm &p, LiveScreen *live, int zeile)
{
    p.taste(Qt::Key_Escape);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    ASSERT_TRUE(p.warte([&] { return live->sprungIndex() == zeile; }));
    if (p.tv())
        EXPECT_TRUE(p.warte([&] { return GanzerWegProgramm::fokus() == zeilenSchluessel(live, zeile); }, 5'000))
            << GanzerWegProgramm::fokus().toStdString();
    else
        EXPECT_EQ(live->list()->currentIndex().row(), zeile);
    EXPECT_TRUE(p.fenster()->isActiveWindow()) << "the window keeps the keyboard after the video";
    p.bild(bildName(p, "e2e_08_back_to_list"));
    schritt("back");
}

// The splash, skipped by OK, and on a television the question about the picture's border.
void ueberDenSplash(GanzerWegProgramm &p)
{
    // OK skips the intro once the splash has the focus.
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }));
    p.bild(bildName(p, "e2e_01_splash"));
    p.taste(Qt::Key_Return);
    if (p.tv()) {
        ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"BildRandFrage"_s; }));
        ASSERT_TRUE(p.hin(u"bildrand-passt-so"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
        // The question takes no OK in its first second: one held through from the splash would answer it.
        auto *frage = qobject_cast<BildRandFrage *>(Navigator::instance().top());
        ASSERT_TRUE(frage);
        ASSERT_TRUE(p.warte([&] { return !frage->gesperrt(); }));
        p.bild(u"e2e_tv_01_border_question"_s);
        p.taste(Qt::Key_Return);
    }
    schritt("splash");
}

// OK on a field puts the caret in, the text is typed key by key, OK ends the input.
void feldTippen(GanzerWegProgramm &p, const QString &feld, const QString &text, int richtung = Qt::Key_Down)
{
    ASSERT_TRUE(p.hin(feld, richtung)) << feld.toStdString() << " " << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    if (p.tv())
        p.amBildschirmTippen(text);
    else
        p.tippen(text);
    if (!p.tv())
        p.taste(Qt::Key_Return);
}

// The port of the provider, the same for every start on one root; each start brings its own server.
quint16 anbieterPort()
{
    return quint16(qEnvironmentVariableIntValue("TOLVEK_GANZER_WEG_PORT"));
}

std::optional<QByteArray> ganzerWegStrom()
{
    return makeTestTransportStream(20);
}

void xtreamErsterWeg()
{
    const std::optional<QByteArray> strom = ganzerWegStrom();
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    GanzerWegAnbieter anbieter(*strom);
    ASSERT_TRUE(anbieter.start(anbieterPort()));
    anbieter.ersteAnmeldungAbweisen();
    const std::shared_ptr<FakeSecretStore> schluessel = schluesselAusDerWurzel();
    GanzerWegProgramm p;
    schritt("vor dem start");
    ASSERT_TRUE(p.starten());
    ASSERT_NO_FATAL_FAILURE(ueberDenSplash(p));
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"SetupScreen"_s; }));
    p.bild(u"e2e_02_setup"_s);

    // Server, user and a wrong password, each typed into its field: the provider refuses, the screen says so.
    ASSERT_NO_FATAL_FAILURE(feldTippen(p, u"setup-server"_s, anbieter.baseUrl()));
    ASSERT_NO_FATAL_FAILURE(feldTippen(p, u"setup-user"_s, kGanzerWegNutzer));
    ASSERT_NO_FATAL_FAILURE(feldTippen(p, u"setup-passwort"_s, u"falsch"_s));
    ASSERT_TRUE(p.hin(u"setup-weiter"_s, Qt::Key_Down));
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return !Messenger::instance().sichtbarerText().isEmpty(); }));
    EXPECT_EQ(GanzerWegProgramm::oben(), u"SetupScreen"_s);
    schritt("abgewiesen");
    p.bild(u"e2e_03_setup_refused"_s);

    // The corrected password goes on: the one profile passes the picker, the home shell opens on live.
    ASSERT_TRUE(p.hin(u"setup-passwort"_s, Qt::Key_Up));
    p.taste(Qt::Key_Return);
    for (int i = 0; i < 6; ++i)
        p.taste(Qt::Key_Backspace);
    p.tippen(kGanzerWegPasswort);
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.hin(u"setup-weiter"_s, Qt::Key_Down));
    schritt("weiter");
    p.taste(Qt::Key_Return);
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty()) << "the refusal is over once the access is taken";
    p.bild(u"e2e_04_home_live"_s);

    ASSERT_NO_FATAL_FAILURE(kategorieWaehlen(p, live, u"Sport"_s));
    ASSERT_NO_FATAL_FAILURE(kanalSpielen(p, live, 2));
    ASSERT_NO_FATAL_FAILURE(zurueckZurListe(p, live, 2));
    schluesselInDieWurzel(*schluessel);
    EXPECT_TRUE(p.beenden());
}

// The next start on the same root: no setup, the account read back through the key store, the live area on the
// channel watched last. Then the provider goes away under the playing channel.
void xtreamZweiterStart()
{
    // A stream of four seconds that ends: a connection that the provider has long filled up would play on from the
    // system's buffers for minutes after the provider went away.
    const std::optional<QByteArray> strom = makeTestTransportStream(4);
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    auto anbieter = std::make_unique<GanzerWegAnbieter>(*strom, 1);
    ASSERT_TRUE(anbieter->start(anbieterPort()));
    ASSERT_FALSE(schluesselAusDerWurzel()->entries.isEmpty()) << "the first start made its key";
    {
        QFile settings(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/settings.json"_s);
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        const QByteArray text = settings.readAll();
        EXPECT_TRUE(text.contains("g1:")) << "the password is stored sealed";
        EXPECT_FALSE(text.contains(kGanzerWegPasswort.toUtf8()));
    }
    GanzerWegProgramm p;
    schritt("vor dem start");
    ASSERT_TRUE(p.starten());
    // OK skips the intro once the splash has the focus.
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }));
    p.taste(Qt::Key_Return);
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    p.bild(u"e2e_second_start"_s);
    bool mitPasswort = false;
    for (const QUrlQuery &q : anbieter->api().queries())
        mitPasswort = mitPasswort || q.queryItemValue(u"password"_s) == kGanzerWegPasswort;
    EXPECT_TRUE(mitPasswort) << "the sealed password was opened";
    EXPECT_EQ(live->state()->kategorie(), u"2"_s) << "the category of the last visit";
    EXPECT_EQ(ProfileManager::instance().lastLiveChannel(), 12);

    // The last channel plays; then its provider goes away, and the player says so instead of freezing.
    LivePlayerScreen *player = nullptr;
    ASSERT_TRUE(p.hin(u"12"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    p.taste(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(spieltBilder(p, 12, u"e2e_second_start_player"_s, player));
    anbieter.reset();
    schritt("anbieter weg");
    const bool fehlerDa = p.warte([&] { return player->state().errorText().has_value(); }, 20'000);
    ASSERT_TRUE(fehlerDa) << "no word of the loss";
    const QString fehler = *player->state().errorText();
    EXPECT_TRUE(p.warte([&] {
        for (QLabel *l : player->findChildren<QLabel *>())
            if (l->isVisible() && l->text().contains(fehler))
                return true;
        return false;
    })) << "the error line shows " << fehler.toStdString();
    p.bild(u"e2e_provider_gone"_s);
}

void m3uImTvModus()
{
    const std::optional<QByteArray> strom = ganzerWegStrom();
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    GanzerWegAnbieter anbieter(*strom);
    ASSERT_TRUE(anbieter.start());
    schluesselAusDerWurzel();
    ASSERT_NO_FATAL_FAILURE(einstellungenSpeichern({{u"tvMode"_s, true}}));
    GanzerWegProgramm p;
    ASSERT_TRUE(p.tv());
    schritt("vor dem start");
    ASSERT_TRUE(p.starten());
    ASSERT_NO_FATAL_FAILURE(ueberDenSplash(p));
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"SetupScreen"_s; }));
    p.bild(u"e2e_tv_02_setup"_s);
    // Along the column to the row of kinds, then along it to the playlist.
    for (int i = 0; i < 30 && !GanzerWegProgramm::fokus().startsWith(u"setup-art-"_s); ++i)
        p.taste(Qt::Key_Down);
    ASSERT_TRUE(p.hin(u"setup-art-m3u"_s, Qt::Key_Right));
    p.taste(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(feldTippen(p, u"setup-m3u"_s, anbieter.baseUrl() + u"/liste.m3u"_s));
    p.bild(u"e2e_tv_03_setup_m3u"_s);
    ASSERT_TRUE(p.hin(u"setup-weiter"_s, Qt::Key_Down));
    p.taste(Qt::Key_Return);
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    EXPECT_EQ(live->state()->allChannels().size(), kGanzerWegKanaele);
    p.bild(u"e2e_tv_04_home_live"_s);
    ASSERT_NO_FATAL_FAILURE(kategorieWaehlen(p, live, u"Sport"_s));
    ASSERT_NO_FATAL_FAILURE(kanalSpielen(p, live, 2));
    ASSERT_NO_FATAL_FAILURE(zurueckZurListe(p, live, 2));
}

// Runs `walk` in a child of this program on an X display; true when it could run there.
void aufDemDisplay(const char *walk, const QProcessEnvironment &extra = {})
{
    QProcessEnvironment umgebung = extra;
    umgebung.insert(u"TOLVEK_GANZER_WEG_WALK"_s, QString::fromLatin1(walk));
    const DisplayRun lauf = runOnDisplay(kGanzerWegKind, umgebung);
    if (lauf.skipped)
        GTEST_SKIP() << lauf.output.toStdString();
    ASSERT_TRUE(lauf.passed) << walk << "\n" << lauf.output.toStdString();
}

bool alsWalk(const char *walk)
{
    return qEnvironmentVariableIsSet(kGanzerWegKind) && qgetenv("TOLVEK_GANZER_WEG_WALK") == walk;
}

} // namespace

// A new user with an Xtream account and a pointer: splash, setup with a wrong and then the right password, the
// picker, the live area, a category, a channel playing its pictures, and back; then the next start on the same root,
// where the provider goes away under the playing channel.
TEST(GanzerWeg, XtreamWithAPointerAndTheNextStart)
{
    if (alsWalk("erster"))
        return xtreamErsterWeg();
    if (alsWalk("zweiter"))
        return xtreamZweiterStart();
    TempAppRoot wurzel;
    QProcessEnvironment port;
    port.insert(u"TOLVEK_GANZER_WEG_PORT"_s, QString::number(HttpTestServer::closedPort()));
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("erster", port));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("zweiter", port));
}

// A television and an M3U address: the same road by the remote, with the question about the picture's border.
TEST(GanzerWeg, M3uOnATelevision)
{
    if (alsWalk("tv"))
        return m3uImTvModus();
    TempAppRoot wurzel;
    aufDemDisplay("tv");
}
