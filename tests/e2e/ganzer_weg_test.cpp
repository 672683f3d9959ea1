// The whole program on a real X display, driven by keys as a remote control drives it, and with a pointer by clicks
// where a mouse user clicks: the first road of a new user from the splash to a playing channel and back, and the
// next start on the same application root.

#include "core/config/app_settings.h"
#include "core/config/geheimfach.h"
#include "core/diagnostics/crash_log.h"
#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "features/home/home_shell.h"
#include "features/home/rail_order.h"
#include "features/live/live_channel_list.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "features/live/picture_motion.h"
#include "features/series/serien_spieler.h"
#include "features/series/series_detail_screen.h"
#include "features/series/series_detail_state.h"
#include "features/series/series_list_screen.h"
#include "features/series/series_raster.h"
#include "features/settings/settings_row.h"
#include "features/shared/after_frame.h"
#include "features/shared/category_sidebar.h"
#include "features/shared/focus_node.h"
#include "features/shared/side_drawer.h"
#include "features/startup/bild_rand_frage.h"
#include "features/vod/film_player_state.h"
#include "features/vod/vod_detail_screen.h"
#include "features/vod/vod_detail_state.h"
#include "features/vod/vod_film_grid.h"
#include "features/vod/vod_list_screen.h"
#include "l10n/app_localizations.h"
#include "player/keep_awake.h"
#include "player/player_controller.h"
#include "player/video_view.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/display_run.h"
#include "support/ffmpeg_stream.h"
#include "support/ganzer_weg_programm.h"
#include "support/live_bild_zaehler.h"
#include "support/live_stream_server.h"
#include "support/log_notes.h"
#include "support/other_x_client.h"
#include "support/temp_app_root.h"
#include "support/test_artifacts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// Set in the child process that runs a walk on the display: which walk it is.
constexpr char kGanzerWegKind[] = "TOLVEK_GANZER_WEG_KIND";
// A desktop screen smaller than the window's first size: the window fits it, and the pictures are 1280 x 720.
constexpr QSize kPointerSchirm{1280, 720};

} // namespace

namespace {

// What a walk writes to its output, so that a failure on the display says where the road broke.
void schritt(const char *text)
{
    static QElapsedTimer uhr;
    if (!uhr.isValid())
        uhr.start();
    std::fprintf(stderr, "[weg] %lld ms: %s (oben %s, fokus %s)\n", uhr.elapsed(), text,
                 qPrintable(GanzerWegProgramm::oben()), qPrintable(GanzerWegProgramm::fokus()));
}

// The visible widget named `name` in any window of the program.
QWidget *sichtbar(const QString &name)
{
    for (QWidget *fenster : QApplication::topLevelWidgets())
        for (QWidget *w : fenster->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
    return nullptr;
}

// With a pointer, the hand goes over every control that `wo` shows before the walk goes on, each painted with the
// pointer on it: no control may lose the program under the pointer.
void zeigerDrueber(GanzerWegProgramm &p, const char *wo)
{
    if (p.tv())
        return;
    const int geruht = p.zeigerUeberAlles();
    std::fprintf(stderr, "[weg] der zeiger ruhte auf %d steuerelementen: %s\n", geruht, wo);
    EXPECT_GT(geruht, 0) << wo;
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

// The film-metadata hint is open over the shell.
bool tmdbHinweisOffen()
{
    for (QWidget *fenster : QApplication::topLevelWidgets())
        for (QDialog *d : fenster->findChildren<QDialog *>(u"tmdb-hint"_s))
            if (d->isVisible())
                return true;
    return false;
}

// A first start without a film-metadata key meets the hint once, over the shell: "Later", one step left of the
// focused "Set up now".
void tmdbHinweisSpaeter(GanzerWegProgramm &p)
{
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"tmdb-hint-einrichten"_s; }))
        << GanzerWegProgramm::fokus().toStdString();
    p.bild(bildName(p, "e2e_tmdb_hint"));
    ASSERT_TRUE(p.hin(u"tmdb-hint-spaeter"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return !tmdbHinweisOffen(); }));
    schritt("tmdb-hinweis");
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
        // Up to the toolbar, then along it to the menu button at its start.
        ASSERT_TRUE(p.hin(u"live-suche"_s, Qt::Key_Up)) << GanzerWegProgramm::fokus().toStdString();
        p.taste(Qt::Key_Up);
        ASSERT_TRUE(p.hin(u"live-menue"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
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
    zeigerDrueber(p, "kategorien");
    p.taste(Qt::Key_Select);
    ASSERT_TRUE(p.warte([&] { return live->state()->kategorie() == id; }));
    schritt("category");
}

// The row key of the shown row `zeile`.
QString zeilenSchluessel(LiveScreen *live, int zeile)
{
    const LiveRowList &rows = live->state()->rows();
    return zeile < rows.size() ? QString::number(rows[zeile].channel.streamId()) : QString();
}

// The engine knows the picture's size. Width and height are asked one after the other: as the first picture decodes,
// the width may still be unknown when the height is known.
bool groesseBekannt(const std::optional<VideoInfo> &info)
{
    return info && info->width > 0;
}

// Most of the middle of the window (or of `flaeche`) is bright: the test pattern's colours, not a black view.
bool zeigtBild(GanzerWegProgramm &p, QWidget *flaeche = nullptr)
{
    const QImage bild = (flaeche ? flaeche : p.fenster())->grab().toImage();
    int hell = 0;
    int alle = 0;
    for (int y = bild.height() / 3; y < bild.height() * 2 / 3; y += 8)
        for (int x = bild.width() / 3; x < bild.width() * 2 / 3; x += 8, ++alle)
            hell += qGray(bild.pixel(x, y)) > 60;
    return hell * 2 > alle;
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
            return groesseBekannt(info);
        },
        10'000))
        << "the engine reports no picture size";
    EXPECT_EQ(info->width, 320);
    EXPECT_EQ(info->height, 240);
    EXPECT_TRUE(p.warte([&] { return zeigtBild(p); }, 10'000)) << "the view shows no picture";
    p.bild(name);
    zeigerDrueber(p, "player");
}

// The channel in row `zeile`, picked twice: the first OK previews it beside the list, the second opens the player.
void kanalSpielen(GanzerWegProgramm &p, LiveScreen *live, int zeile)
{
    const QString kanal = zeilenSchluessel(live, zeile);
    ASSERT_TRUE(p.hin(kanal, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] { return live->state()->vorschauAktiv(); }));
    p.bild(bildName(p, "e2e_06_channel"));
    zeigerDrueber(p, "vorschau");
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
    if (p.tv()) {
        EXPECT_EQ(p.fenster()->geometry(), p.fenster()->screen()->geometry()) << "the window stays the screen";
    }
    p.bild(bildName(p, "e2e_08_back_to_list"));
    zeigerDrueber(p, "zurueck in der liste");
    schritt("back");
}

// From the live list over the rail into the settings, and back the same way into the list.
void einstellungenUndZurueck(GanzerWegProgramm &p, LiveScreen *live)
{
    ASSERT_TRUE(p.hin(u"rail-live"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
    ASSERT_TRUE(p.hin(u"rail-settings"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"settings-first"_s; }))
        << GanzerWegProgramm::fokus().toStdString();
    p.bild(u"e2e_tv_settings"_s);
    ASSERT_TRUE(p.hin(u"rail-settings"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
    ASSERT_TRUE(p.hin(u"rail-live"_s, Qt::Key_Up)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    EXPECT_TRUE(p.warte([live] { return live->isVisible() && live->isAncestorOf(QApplication::focusWidget()); }))
        << GanzerWegProgramm::fokus().toStdString();
    schritt("einstellungen");
}

// Quits as the user does, by closing the window: the event loop ends with 0, the screens and their players are gone
// before the end is noted (the display's keep-awake released through the host's channels, which still answer then),
// and the end is noted as clean.
void beendenUndPruefen(GanzerWegProgramm &p)
{
    schritt("beenden");
    EXPECT_TRUE(p.beenden()) << "the event loop does not end with 0";
    EXPECT_EQ(KeepAwake::halter(), 0) << "a player still holds the display";
    EXPECT_EQ(PlayerRegistry::offen(), 0) << PlayerRegistry::uebersicht().toStdString();
    QFile log(CrashLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << CrashLog::path().toStdString();
    const QByteArray text = log.readAll();
    const QByteArray sitzung = text.mid(text.lastIndexOf("SITZUNG START"));
    EXPECT_TRUE(sitzung.contains("SITZUNG ENDE sauber")) << sitzung.right(2000).toStdString();
}

// The splash, skipped by OK, and on a television's first start the question about the picture's border.
void ueberDenSplash(GanzerWegProgramm &p, bool randFrage = true)
{
    // OK skips the intro once the splash has the focus.
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }));
    p.bild(bildName(p, "e2e_01_splash"));
    p.taste(Qt::Key_Return);
    if (p.tv() && randFrage) {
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
    // The picture waits for the splash to fade out above the setup.
    ASSERT_TRUE(
        p.warte([] { return GanzerWegProgramm::oben() == u"SetupScreen"_s && !Navigator::instance().blende(); }));
    p.bild(u"e2e_02_setup"_s);
    zeigerDrueber(p, "setup");

    // Server, user and a wrong password, each typed into its field: the provider refuses, the screen says so.
    ASSERT_NO_FATAL_FAILURE(feldTippen(p, u"setup-server"_s, anbieter.baseUrl()));
    ASSERT_NO_FATAL_FAILURE(feldTippen(p, u"setup-user"_s, kGanzerWegNutzer));
    // Return in the password field sends the form.
    ASSERT_NO_FATAL_FAILURE(feldTippen(p, u"setup-passwort"_s, u"falsch"_s));
    ASSERT_TRUE(p.warte([] { return !Messenger::instance().sichtbarerText().isEmpty(); }));
    EXPECT_EQ(GanzerWegProgramm::oben(), u"SetupScreen"_s);
    schritt("abgewiesen");
    p.bild(u"e2e_03_setup_refused"_s);
    zeigerDrueber(p, "setup abgewiesen");

    // The corrected password goes on: the one profile passes the picker, the home shell opens on live.
    ASSERT_TRUE(p.hin(u"setup-passwort"_s, Qt::Key_Up));
    p.taste(Qt::Key_Return);
    for (int i = 0; i < 6; ++i)
        p.taste(Qt::Key_Backspace);
    p.tippen(kGanzerWegPasswort);
    schritt("weiter");
    p.taste(Qt::Key_Return);
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    ASSERT_NO_FATAL_FAILURE(tmdbHinweisSpaeter(p));
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty()) << "the refusal is over once the access is taken";
    p.bild(u"e2e_04_home_live"_s);
    zeigerDrueber(p, "live");

    ASSERT_NO_FATAL_FAILURE(kategorieWaehlen(p, live, u"Sport"_s));
    ASSERT_NO_FATAL_FAILURE(kanalSpielen(p, live, 2));
    ASSERT_NO_FATAL_FAILURE(zurueckZurListe(p, live, 2));
    schluesselInDieWurzel(*schluessel);
    beendenUndPruefen(p);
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
    EXPECT_FALSE(tmdbHinweisOffen()) << "the hint comes once per installation";
    p.bild(u"e2e_second_start"_s);
    bool mitPasswort = false;
    for (const QUrlQuery &q : anbieter->api().queries())
        mitPasswort = mitPasswort || q.queryItemValue(u"password"_s) == kGanzerWegPasswort;
    EXPECT_TRUE(mitPasswort) << "the sealed password was opened";
    EXPECT_EQ(live->state()->kategorie(), u"2"_s) << "the category of the last visit";
    EXPECT_EQ(ProfileManager::instance().lastLiveChannel(), 12);

    // The last channel plays; then its provider goes away, and the player says so and keeps trying instead of
    // freezing.
    LivePlayerScreen *player = nullptr;
    ASSERT_TRUE(p.hin(u"12"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    p.taste(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(spieltBilder(p, 12, u"e2e_second_start_player"_s, player));
    anbieter.reset();
    schritt("anbieter weg");
    ASSERT_TRUE(p.warte([&] { return player->state().abgerissen(); }, 30'000)) << "no word of the loss";
    const QString zeile = L::of(player).liveReconnecting();
    EXPECT_TRUE(p.warte([&] {
        for (QLabel *l : player->findChildren<QLabel *>())
            if (l->isVisible() && l->text() == zeile)
                return true;
        return false;
    })) << "the line of the lost stream shows";
    EXPECT_FALSE(player->state().errorText()) << "not the engine's error";
    p.bild(u"e2e_provider_gone"_s);
    // Quit from the player while it tries again.
    beendenUndPruefen(p);
}

// Two profiles of an earlier run: Anna, the active one, guarded by a PIN, and the kids profile Mia.
void zweiProfileSpeichern()
{
    const QString ordner = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(ordner));
    QFile datei(ordner + u"/profiles.json"_s);
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly | QIODevice::Truncate));
    datei.write(R"({"profiles":[{"id":"anna","name":"Anna","pin":"1357"},)"
                R"({"id":"mia","name":"Mia","isKids":true}],"active":"anna"})");
}

// The PIN field of the open PIN dialog has the remote's focus.
bool pinFeldFokussiert()
{
    QWidget *fokus = QApplication::focusWidget();
    for (QWidget *fenster : QApplication::topLevelWidgets())
        for (QWidget *feld : fenster->findChildren<QWidget *>(u"pin-feld"_s))
            if (feld->isVisible() && fokus && (feld == fokus || feld->isAncestorOf(fokus)))
                return true;
    return false;
}

bool dialogOffen(const QString &name)
{
    for (QWidget *fenster : QApplication::topLevelWidgets())
        for (QDialog *d : fenster->findChildren<QDialog *>(name))
            if (d->isVisible())
                return true;
    return false;
}

// Anna's PIN into the open PIN dialog by the remote's number keys, no keyboard opening, and the dialog's OK.
void pinTippen(GanzerWegProgramm &p, const char *bild)
{
    ASSERT_TRUE(p.warte(pinFeldFokussiert)) << GanzerWegProgramm::fokus().toStdString();
    for (const int ziffer : {Qt::Key_1, Qt::Key_3, Qt::Key_5, Qt::Key_7})
        p.taste(ziffer);
    EXPECT_TRUE(pinFeldFokussiert()) << "the digits went into the field, no keyboard opened";
    p.bild(QString::fromLatin1(bild));
    p.taste(Qt::Key_Down);
    if (GanzerWegProgramm::fokus() != u"pin-ok"_s) {
        ASSERT_TRUE(p.hin(u"pin-ok"_s, Qt::Key_Right)) << GanzerWegProgramm::fokus().toStdString();
    }
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return !dialogOffen(u"pin-dialog"_s); }));
}

// The picker on a television: Anna's tile, her PIN typed with the remote's number keys, and OK.
void profilMitPin(GanzerWegProgramm &p)
{
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"ProfilePickerScreen"_s; }))
        << GanzerWegProgramm::oben().toStdString();
    ASSERT_TRUE(p.warte([] {
        return GanzerWegProgramm::fokus() == u"profil-anna"_s && !Navigator::instance().blende();
    })) << GanzerWegProgramm::fokus().toStdString();
    p.bild(u"e2e_tv_picker"_s);
    p.taste(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(pinTippen(p, "e2e_tv_pin_digits"));
    ASSERT_TRUE(p.warte([] { return ProfileManager::instance().activeId() == u"anna"_s; }));
    schritt("pin");
}

// From the live list over the rail to the profile switch and into the kids profile; its settings, locked while an
// adult has a PIN, opened by Anna's PIN on the remote's number keys; the profiles and the kids profile's page: its
// age rating chosen in the dialog (which changes what the active profile may see, so the areas beneath are made
// anew), the remote's focus back on the row, and the page still answers the arrows and Back.
void kinderprofilAltersfreigabe(GanzerWegProgramm &p)
{
    ASSERT_TRUE(p.hin(u"rail-live"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
    ASSERT_TRUE(p.hin(u"rail-profil"_s, Qt::Key_Up)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return dialogOffen(u"profil-wechsel"_s); }));
    ASSERT_TRUE(p.hin(u"profil-mia"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.bild(u"e2e_tv_profile_switch"_s);
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] {
        return ProfileManager::instance().activeId() == u"mia"_s && !dialogOffen(u"profil-wechsel"_s) &&
               GanzerWegProgramm::oben() == u"HomeShell"_s && !Navigator::instance().blende();
    })) << GanzerWegProgramm::oben().toStdString();
    schritt("kinderprofil");
    if (!GanzerWegProgramm::fokus().startsWith(u"rail-"_s)) {
        ASSERT_TRUE(p.hin(u"rail-live"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
    }
    ASSERT_TRUE(p.hin(u"rail-settings"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"settings-first"_s; }))
        << GanzerWegProgramm::fokus().toStdString();
    p.bild(u"e2e_tv_settings_locked"_s);
    p.taste(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(pinTippen(p, "e2e_tv_settings_pin"));
    ASSERT_TRUE(p.warte([] { return sichtbar(u"settings-profile"_s) != nullptr; })) << "the settings open";
    schritt("einstellungen offen");
    ASSERT_TRUE(p.hin(u"settings-profile"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"profiles"_s; }))
        << GanzerWegProgramm::oben().toStdString();
    ASSERT_TRUE(p.hin(u"profile-open-mia"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"profile-detail"_s; }))
        << GanzerWegProgramm::oben().toStdString();
    ASSERT_TRUE(p.hin(u"profil-fsk"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    const int vorher = ProfileManager::instance().liveProfile(u"mia"_s)->maxFsk;
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return dialogOffen(u"fsk-dialog"_s); }));
    p.bild(u"e2e_tv_kids_age_rating_dialog"_s);
    p.taste(Qt::Key_Down);
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] {
        return !dialogOffen(u"fsk-dialog"_s) && ProfileManager::instance().liveProfile(u"mia"_s)->maxFsk != vorher;
    }));
    schritt("altersfreigabe");
    EXPECT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"profil-fsk"_s; }, 5'000))
        << "the focus is back on the row: " << GanzerWegProgramm::fokus().toStdString();
    // The row says the new rating once it is saved.
    auto *zeile = qobject_cast<SettingsRow *>(QApplication::focusWidget());
    ASSERT_TRUE(zeile);
    const QString neu = L::of(zeile).setbFskValue(ProfileManager::instance().liveProfile(u"mia"_s)->maxFsk);
    EXPECT_TRUE(p.warte([&] { return zeile->zeile() == neu; })) << zeile->zeile().toStdString();
    p.bild(u"e2e_tv_kids_age_rating"_s);
    p.taste(Qt::Key_Up);
    EXPECT_TRUE(GanzerWegProgramm::fokus().startsWith(u"profil-"_s))
        << "the arrows move on the page: " << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Escape);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"profiles"_s; }))
        << "Back leaves the page: " << GanzerWegProgramm::oben().toStdString();
    p.taste(Qt::Key_Escape);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    EXPECT_NE(Messenger::instance().sichtbarerText(), L::of(p.fenster()).liveExitHint())
        << "no exit question on the way";
    schritt("zurueck aus den profilen");
}

// The states the window manager holds for the program's window, as xprop reads them from the display.
QString fensterZustaende(GanzerWegProgramm &p)
{
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-id"_s, QString::number(p.fenster()->winId()), u"_NET_WM_STATE"_s});
    xprop.waitForFinished(5'000);
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

// With `fenstermanager` the display has a window manager: the window stays full screen at the first picture, when
// the video's view has the native window made anew.
void m3uImTvModus(bool fenstermanager = false)
{
    const std::optional<QByteArray> strom = ganzerWegStrom();
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    GanzerWegAnbieter anbieter(*strom);
    ASSERT_TRUE(anbieter.start());
    schluesselAusDerWurzel();
    ASSERT_NO_FATAL_FAILURE(einstellungenSpeichern({{u"tvMode"_s, true}}));
    ASSERT_NO_FATAL_FAILURE(zweiProfileSpeichern());
    GanzerWegProgramm p;
    ASSERT_TRUE(p.tv());
    schritt("vor dem start");
    ASSERT_TRUE(p.starten());
    const QScreen *schirm = p.fenster()->screen();
    EXPECT_EQ(schirm->geometry(), QRect(0, 0, 960, 540)) << "a 1080p television is 960 x 540 logical pixels";
    EXPECT_EQ(p.fenster()->geometry(), schirm->geometry()) << "the window is the screen";
    ASSERT_NO_FATAL_FAILURE(ueberDenSplash(p));
    // The picture waits for the splash to fade out above the setup.
    ASSERT_TRUE(
        p.warte([] { return GanzerWegProgramm::oben() == u"SetupScreen"_s && !Navigator::instance().blende(); }));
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
    ASSERT_NO_FATAL_FAILURE(profilMitPin(p));
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    ASSERT_NO_FATAL_FAILURE(tmdbHinweisSpaeter(p));
    EXPECT_EQ(live->state()->allChannels().size(), kGanzerWegKanaele);
    p.bild(u"e2e_tv_04_home_live"_s);
    const auto vollbild = [&] { return fensterZustaende(p).contains(u"_NET_WM_STATE_FULLSCREEN"_s); };
    if (fenstermanager) {
        EXPECT_TRUE(p.warte(vollbild, 5'000)) << fensterZustaende(p).toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(kategorieWaehlen(p, live, u"Sport"_s));
    ASSERT_NO_FATAL_FAILURE(kanalSpielen(p, live, 2));
    if (fenstermanager) {
        EXPECT_TRUE(p.warte(vollbild, 5'000)) << "after the first picture: " << fensterZustaende(p).toStdString();
        EXPECT_EQ(p.fenster()->geometry(), p.fenster()->screen()->geometry());
        EXPECT_TRUE(p.fenster()->isActiveWindow()) << "the remote's keys still reach the window";
    }
    ASSERT_NO_FATAL_FAILURE(zurueckZurListe(p, live, 2));
    ASSERT_NO_FATAL_FAILURE(einstellungenUndZurueck(p, live));
    ASSERT_NO_FATAL_FAILURE(kinderprofilAltersfreigabe(p));
    beendenUndPruefen(p);
}

// From the live area to the films: on a television over the rail, with a pointer and keyboard along the tab
// chain from the top to the bar at the bottom and along it.
void zuDenFilmen(GanzerWegProgramm &p, VodListScreen *&filme)
{
    auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
    ASSERT_TRUE(shell);
    if (p.tv()) {
        ASSERT_TRUE(p.hin(u"rail-live"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
        ASSERT_TRUE(p.hin(u"rail-vod"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    } else {
        ASSERT_TRUE(p.hin(u"nav-search"_s, Qt::Key_Tab)) << GanzerWegProgramm::fokus().toStdString();
        ASSERT_TRUE(p.hin(u"nav-vod"_s, Qt::Key_Right)) << GanzerWegProgramm::fokus().toStdString();
    }
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] { return shell->current() == 2; }));
    filme = qobject_cast<VodListScreen *>(shell->bildschirm(2));
    ASSERT_TRUE(filme);
    ASSERT_TRUE(p.warte([&] { return filme->state()->stand() == VodListState::Stand::geladen; }));
    schritt("filme");
}

// The film category `name` from the column: beside the grid on a television, in the drawer behind the menu button
// with a pointer.
void filmKategorieWaehlen(GanzerWegProgramm &p, VodListScreen *filme, const QString &name)
{
    const QString id = QString::number(100 + int(kGanzerWegFilmKategorien.indexOf(name)));
    if (p.tv()) {
        if (GanzerWegProgramm::fokus().startsWith(u"rail-"_s))
            p.taste(Qt::Key_Right);
        schritt("tv filme");
        if (!filme->sidebar()->isAncestorOf(QApplication::focusWidget())) {
            ASSERT_TRUE(p.hin(u"cat-alle"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
        }
    } else {
        ASSERT_TRUE(p.hin(u"vod-menue"_s, Qt::Key_Tab)) << GanzerWegProgramm::fokus().toStdString();
        p.taste(Qt::Key_Return);
        ASSERT_TRUE(p.warte([&] { return filme->schublade()->isOpen(); }));
    }
    ASSERT_TRUE(p.hin(u"cat-cat:"_s + id, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.bild(bildName(p, "e2e_film_1_category"));
    p.taste(Qt::Key_Select);
    ASSERT_TRUE(p.warte([&] { return filme->state()->categoryId() == id && !filme->state()->categoryLoading(); }));
    if (!p.tv()) {
        EXPECT_TRUE(p.warte([&] { return !filme->schublade()->isOpen(); })) << "the drawer closes after the choice";
    }
    schritt("filmkategorie");
}

// The tile `kachel` of the grid, its detail page, Play and the film's picture, then Back to the page and Back to
// the same tile.
void filmSpielenUndZurueck(GanzerWegProgramm &p, VodListScreen *filme, int kachel)
{
    const QString ziel = u"film-%1"_s.arg(kachel);
    if (!GanzerWegProgramm::fokus().startsWith(u"film-"_s)) {
        ASSERT_TRUE(p.hin(u"film-0"_s, p.tv() ? Qt::Key_Right : Qt::Key_Down))
            << GanzerWegProgramm::fokus().toStdString();
    }
    ASSERT_TRUE(p.hin(ziel, Qt::Key_Right)) << GanzerWegProgramm::fokus().toStdString();
    ASSERT_TRUE(p.warte([&] { return filme->grid()->currentIndex().row() == kachel; }));
    p.bild(bildName(p, "e2e_film_2_grid"));
    zeigerDrueber(p, "filme");
    p.taste(Qt::Key_Return);
    VodDetailScreen *seite = nullptr;
    ASSERT_TRUE(p.warte([&] {
        seite = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
        return seite != nullptr;
    }));
    EXPECT_EQ(seite->film().title(), GanzerWegAnbieter::filmName(int(seite->film().streamId())));
    ASSERT_TRUE(p.warte([&] { return seite->state().detailsFertig() && seite->state().spieler().bereit(); }));
    ASSERT_TRUE(p.hin(u"poster-play"_s, p.tv() ? Qt::Key_Up : Qt::Key_Tab)) << GanzerWegProgramm::fokus().toStdString();
    p.bild(bildName(p, "e2e_film_3_detail"));
    zeigerDrueber(p, "filmseite");
    schritt("filmseite");

    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] { return seite->state().spieler().playing(); }, 20'000)) << "the film does not play";
    std::optional<VideoInfo> info;
    ASSERT_TRUE(p.warte(
        [&] {
            info = QCoro::waitFor(seite->state().spieler().player()->videoInfo());
            return groesseBekannt(info);
        },
        10'000))
        << "the engine reports no picture size";
    EXPECT_EQ(info->width, 320);
    EXPECT_EQ(info->height, 240);
    EXPECT_TRUE(p.warte([&] { return zeigtBild(p); }, 10'000)) << "the view shows no picture";
    p.bild(bildName(p, "e2e_film_4_player"));
    zeigerDrueber(p, "film spielt");
    schritt("film spielt");

    // The first Back leaves the picture for the page, the second the page.
    p.taste(Qt::Key_Escape);
    ASSERT_TRUE(p.warte([&] { return !seite->state().spieler().vollbild(); }));
    schritt("film zurueck");
    p.taste(Qt::Key_Escape);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    EXPECT_EQ(filme->grid()->currentIndex().row(), kachel);
    if (p.tv()) {
        EXPECT_TRUE(p.warte([&] { return GanzerWegProgramm::fokus() == ziel; }, 5'000))
            << GanzerWegProgramm::fokus().toStdString();
    }
    p.bild(bildName(p, "e2e_film_5_back"));
    zeigerDrueber(p, "zurueck bei den filmen");
    schritt("zurueck bei den filmen");
}

// The next start on the root of a first walk, on a television with `tv`: the films by keys.
void filmWeg(bool tv)
{
    const std::optional<QByteArray> strom = ganzerWegStrom();
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    GanzerWegAnbieter anbieter(*strom);
    ASSERT_TRUE(anbieter.start(anbieterPort()));
    schluesselAusDerWurzel();
    if (tv) {
        ASSERT_NO_FATAL_FAILURE(einstellungenSpeichern({{u"tvMode"_s, true}}));
    }
    GanzerWegProgramm p;
    ASSERT_EQ(p.tv(), tv);
    schritt("vor dem start");
    ASSERT_TRUE(p.starten());
    ASSERT_NO_FATAL_FAILURE(ueberDenSplash(p));
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    VodListScreen *filme = nullptr;
    ASSERT_NO_FATAL_FAILURE(zuDenFilmen(p, filme));
    ASSERT_NO_FATAL_FAILURE(filmKategorieWaehlen(p, filme, u"Abenteuer"_s));
    EXPECT_EQ(filme->state()->total(), kGanzerWegFilme / kGanzerWegFilmKategorien.size());
    ASSERT_NO_FATAL_FAILURE(filmSpielenUndZurueck(p, filme, 2));
    beendenUndPruefen(p);
}

// On a television: over the rail to the series, a series' page, its first episode playing its pictures, Back to the
// page's episode row and Back to the same tile of the list.
void serienWeg()
{
    const std::optional<QByteArray> strom = ganzerWegStrom();
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    GanzerWegAnbieter anbieter(*strom);
    ASSERT_TRUE(anbieter.start(anbieterPort()));
    schluesselAusDerWurzel();
    ASSERT_NO_FATAL_FAILURE(einstellungenSpeichern({{u"tvMode"_s, true}}));
    GanzerWegProgramm p;
    ASSERT_TRUE(p.tv());
    ASSERT_TRUE(p.starten());
    // The border was settled on the films' television start.
    ASSERT_NO_FATAL_FAILURE(ueberDenSplash(p, false));
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
    ASSERT_TRUE(shell);
    ASSERT_TRUE(p.hin(u"rail-live"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
    ASSERT_TRUE(p.hin(u"rail-series"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] { return shell->current() == Bereich::series; }));
    auto *serien = qobject_cast<SeriesListScreen *>(shell->bildschirm(Bereich::series));
    ASSERT_TRUE(serien);
    ASSERT_TRUE(p.warte([&] {
        return serien->state()->stand() == SeriesListState::Stand::geladen && !serien->state()->categoryLoading();
    }));
    EXPECT_EQ(serien->state()->total(), kGanzerWegSerien / kGanzerWegSerienKategorien.size());
    schritt("serien");
    // From the rail into the area, from its column into the grid.
    if (GanzerWegProgramm::fokus().startsWith(u"rail-"_s))
        p.taste(Qt::Key_Right);
    schritt("im serienbereich");
    if (GanzerWegProgramm::fokus().startsWith(u"cat"_s))
        p.taste(Qt::Key_Right);
    if (!GanzerWegProgramm::fokus().startsWith(u"serie-"_s)) {
        ASSERT_TRUE(p.hin(u"serie-0"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    }
    ASSERT_TRUE(p.hin(u"serie-1"_s, Qt::Key_Right)) << GanzerWegProgramm::fokus().toStdString();
    p.bild(u"e2e_series_1_list"_s);

    p.taste(Qt::Key_Return);
    SeriesDetailScreen *seite = nullptr;
    ASSERT_TRUE(p.warte([&] {
        seite = qobject_cast<SeriesDetailScreen *>(Navigator::instance().top());
        return seite != nullptr;
    }));
    EXPECT_EQ(seite->series().title(), GanzerWegAnbieter::serienName(int(seite->series().seriesId())));
    // The rows play once the player is set up; until then OK on a row does nothing.
    ASSERT_TRUE(p.warte([&] { return seite->state().detailsFertig() && seite->state().spielerBereit(); }));
    const QString folge = u"folge-%1"_s.arg(kGanzerWegErsteFolge);
    ASSERT_TRUE(p.hin(folge, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.bild(u"e2e_series_2_page"_s);
    schritt("serienseite");

    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] { return seite->spieler() && seite->spieler()->playing(); }, 20'000))
        << "the episode does not play";
    std::optional<VideoInfo> info;
    ASSERT_TRUE(p.warte(
        [&] {
            info = QCoro::waitFor(seite->spieler()->controller()->videoInfo());
            return groesseBekannt(info);
        },
        10'000))
        << "the engine reports no picture size";
    EXPECT_EQ(info->width, 320);
    EXPECT_TRUE(p.warte([&] { return zeigtBild(p); }, 10'000)) << "the view shows no picture";
    p.bild(u"e2e_series_3_player"_s);
    schritt("folge spielt");

    // Back leaves the next-episode offer for the picture and stops the episode with the focus on its row; Back
    // again leaves the page for the same tile.
    for (int i = 0; i < 3 && GanzerWegProgramm::fokus() != folge; ++i) {
        const QString vorher = GanzerWegProgramm::fokus();
        p.taste(Qt::Key_Escape);
        // Each Back moves the focus: a second one before that would go a step too far.
        (void)p.warte([&] { return GanzerWegProgramm::fokus() != vorher; }, 20'000);
    }
    ASSERT_EQ(GanzerWegProgramm::fokus(), folge);
    EXPECT_FALSE(seite->spieler()->playing());
    p.taste(Qt::Key_Escape);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    EXPECT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"serie-1"_s; }, 5'000))
        << GanzerWegProgramm::fokus().toStdString();
    p.bild(u"e2e_series_4_back"_s);
    schritt("zurueck bei den serien");
    beendenUndPruefen(p);
}

// Clicks the visible control `name`, scrolled into view first.
void anklicken(GanzerWegProgramm &p, const QString &name)
{
    QWidget *ziel = nullptr;
    ASSERT_TRUE(p.warte([&] { return (ziel = sichtbar(name)) != nullptr; })) << name.toStdString();
    for (QWidget *w = ziel->parentWidget(); w; w = w->parentWidget())
        if (auto *flaeche = qobject_cast<QScrollArea *>(w))
            flaeche->ensureWidgetVisible(ziel);
    p.frames();
    ASSERT_TRUE(p.klicken(ziel)) << name.toStdString();
}

// The area `bereich` of the shell by its button in the bar at the bottom.
void bereichAnklicken(GanzerWegProgramm &p, HomeShell *shell, int bereich)
{
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"nav-"_s + bereichsSchluessel(bereich)));
    ASSERT_TRUE(p.warte([&] { return shell->current() == bereich; })) << bereichsSchluessel(bereich).toStdString();
}

// The entry `eintrag` of a list or a poster grid, scrolled into view and clicked.
void eintragAnklicken(GanzerWegProgramm &p, QAbstractItemView *ansicht, int eintrag)
{
    ASSERT_GE(eintrag, 0);
    const QModelIndex index = ansicht->model()->index(eintrag, 0);
    ansicht->scrollTo(index);
    p.frames();
    ASSERT_TRUE(p.klicken(ansicht->viewport(), ansicht->visualRect(index).center()));
}

// Opens the page `erwartet` behind the row `zeile` of the shown page by one click, the pointer over every control
// of it, its picture, `drin` on it, and back by its own back button.
void seiteZeigen(GanzerWegProgramm &p, const QString &zeile, const QString &erwartet, const QString &bild,
                 const std::function<void()> &drin = {})
{
    QWidget *vorher = Navigator::instance().top();
    ASSERT_NO_FATAL_FAILURE(anklicken(p, zeile));
    ASSERT_TRUE(p.warte([&] { return Navigator::instance().top() != vorher && !Navigator::instance().blende(); }))
        << "one click on " << zeile.toStdString() << " opens its page";
    QWidget *seite = Navigator::instance().top();
    const std::string name = seite->objectName().toStdString();
    EXPECT_EQ(seite->objectName(), erwartet) << "behind " << zeile.toStdString();
    schritt(name.c_str());
    zeigerDrueber(p, name.c_str());
    p.bild(bild);
    if (drin) {
        drin();
        if (::testing::Test::HasFatalFailure())
            return;
    }
    ASSERT_NO_FATAL_FAILURE(anklicken(p, seite->objectName() + u"-back"_s));
    ASSERT_TRUE(p.warte([&] { return Navigator::instance().top() == vorher && !Navigator::instance().blende(); }))
        << "back from " << name;
}

// A click into the setup's field `feld` puts the caret into it; `text` typed there replaces what it held.
void feldAnklicken(GanzerWegProgramm &p, const QString &feld, const QString &text)
{
    ASSERT_NO_FATAL_FAILURE(anklicken(p, feld));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor && sichtbar(feld)->isAncestorOf(editor))
        << "the click puts the caret into " << feld.toStdString() << ", not "
        << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_A, Qt::ControlModifier);
    p.tippen(text);
    EXPECT_EQ(editor->text(), text);
}

// The bars' controls of the playing live player, each clicked once: a tap on the picture shows the bars, pause
// holds the picture and plays on, the loudspeaker mutes and gives the sound back, the audio menu says there is
// one track only, the record button offers its sheet (closed unanswered by a click beside it), and the back
// button ends the player.
void spielerKnoepfeAnklicken(GanzerWegProgramm &p, LivePlayerScreen *player)
{
    LivePlayerScreenState &s = player->state();
    // The hand rests on the picture until the bars have gone and no notice (a machine without sound gets one) lies
    // over them; then it clicks where it rests, without a move that would bring the bars back by itself.
    const QPoint mitte = player->mapToGlobal(player->rect().center());
    ASSERT_TRUE(restPointerAt(mitte));
    ASSERT_TRUE(p.warte([&] { return !s.overlayVisible() && Messenger::instance().sichtbarerText().isEmpty(); }))
        << "the bars hide while the pointer rests";
    QWidget *bild = sichtbar(u"live-beruehrung"_s);
    ASSERT_TRUE(bild);
    ASSERT_TRUE(p.klicken(bild, bild->mapFromGlobal(mitte)));
    ASSERT_TRUE(p.warte([&] { return s.overlayVisible(); })) << "a tap on the picture shows the bars";

    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"live-pause"_s));
    ASSERT_TRUE(p.warte([&] { return s.paused() && !s.playing(); })) << "pause holds the picture";
    p.bild(u"e2e_pointer_08_paused"_s);
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"live-pause"_s));
    ASSERT_TRUE(p.warte([&] { return !s.paused() && s.playing(); }, 10'000)) << "and plays on";

    const double lautstaerke = AppSettings::instance().playerVolume;
    ASSERT_GT(lautstaerke, 0);
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"volume-knopf"_s));
    ASSERT_TRUE(p.warte([] { return AppSettings::instance().playerVolume == 0; })) << "the click mutes";
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"volume-knopf"_s));
    ASSERT_TRUE(p.warte([&] { return AppSettings::instance().playerVolume == lautstaerke; }))
        << "the second click gives the sound back";

    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"track-audio"_s));
    QMenu *menue = nullptr;
    ASSERT_TRUE(p.warte([&] {
        menue = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menue != nullptr;
    })) << "the audio button opens its menu";
    ASSERT_EQ(menue->actions().size(), 1);
    EXPECT_EQ(menue->actions().first()->text(), L::of(player).trackKeineTonspuren());
    EXPECT_FALSE(menue->actions().first()->isEnabled());
    p.bild(u"e2e_pointer_09_audio_menu"_s);
    p.taste(Qt::Key_Escape);
    ASSERT_TRUE(p.warte([] { return QApplication::activePopupWidget() == nullptr; }));
    ASSERT_EQ(Navigator::instance().top(), player) << "Escape closes the menu, not the player";

    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"live-aufnahme"_s));
    QWidget *blatt = nullptr;
    ASSERT_TRUE(p.warte([&] { return (blatt = sichtbar(u"aufnahme-blatt"_s)) != nullptr; }))
        << "the record button offers its sheet";
    p.bild(u"e2e_pointer_10_record_sheet"_s);
    ASSERT_TRUE(p.klicken(blatt, QPoint(blatt->width() / 2, 8))) << "beside the sheet's panel";
    ASSERT_TRUE(p.warte([] { return sichtbar(u"aufnahme-blatt"_s) == nullptr; })) << "a click beside it closes it";
    EXPECT_FALSE(s.aufnahme().nimmtAuf()) << "nothing was chosen, nothing records";
    ASSERT_EQ(Navigator::instance().top(), player);

    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"live-zurueck"_s));
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; })) << "back leaves the player";
}

// The first start of a desktop user who goes by the mouse wherever a mouse goes: the splash clicked away; the
// setup's fields clicked and typed into, the password shown and hidden again by its eye, the form sent by its
// button, first with a wrong password; the hint closed by "Later"; a category from the drawer behind the menu
// button; a channel's row, which previews it, and the preview's picture, which opens the player; the player's
// controls; and back to the list on the channel that played.
void ersterWegMitKlicks()
{
    const std::optional<QByteArray> strom = ganzerWegStrom();
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    GanzerWegAnbieter anbieter(*strom);
    ASSERT_TRUE(anbieter.start(anbieterPort()));
    anbieter.ersteAnmeldungAbweisen();
    const std::shared_ptr<FakeSecretStore> schluessel = schluesselAusDerWurzel();
    GanzerWegProgramm p;
    ASSERT_FALSE(p.tv());
    ASSERT_TRUE(p.starten());
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }));
    p.bild(u"e2e_pointer_01_splash"_s);
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"SplashScreen"_s));
    ASSERT_TRUE(p.warte([] {
        return GanzerWegProgramm::oben() == u"SetupScreen"_s && !Navigator::instance().blende();
    })) << "a click skips the splash";
    zeigerDrueber(p, "setup");

    ASSERT_NO_FATAL_FAILURE(feldAnklicken(p, u"setup-server"_s, anbieter.baseUrl()));
    ASSERT_NO_FATAL_FAILURE(feldAnklicken(p, u"setup-user"_s, kGanzerWegNutzer));
    ASSERT_NO_FATAL_FAILURE(feldAnklicken(p, u"setup-passwort"_s, u"falsch"_s));
    auto *passwort = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(passwort);
    ASSERT_EQ(passwort->echoMode(), QLineEdit::Password);
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"setup-passwort-zeigen"_s));
    EXPECT_EQ(passwort->echoMode(), QLineEdit::Normal) << "the eye shows the password";
    p.bild(u"e2e_pointer_02_setup"_s);
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"setup-passwort-zeigen"_s));
    EXPECT_EQ(passwort->echoMode(), QLineEdit::Password) << "and hides it again";

    const QString abgelehnt = L::of(p.fenster()).zugangAbgelehnt();
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"setup-weiter"_s));
    ASSERT_TRUE(p.warte([&] { return Messenger::instance().sichtbarerText() == abgelehnt; }))
        << Messenger::instance().sichtbarerText().toStdString();
    EXPECT_EQ(GanzerWegProgramm::oben(), u"SetupScreen"_s);
    p.bild(u"e2e_pointer_03_setup_refused"_s);
    zeigerDrueber(p, "setup abgewiesen");

    ASSERT_NO_FATAL_FAILURE(feldAnklicken(p, u"setup-passwort"_s, kGanzerWegPasswort));
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"setup-weiter"_s));
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    ASSERT_TRUE(p.warte([] { return sichtbar(u"tmdb-hint-spaeter"_s) != nullptr && !Navigator::instance().blende(); }))
        << "the hint comes over the shell";
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"tmdb-hint-spaeter"_s));
    ASSERT_TRUE(p.warte([] { return !tmdbHinweisOffen(); })) << "\"Later\" closes the hint";
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty()) << "the refusal is over once the access is taken";
    p.bild(u"e2e_pointer_04_home_live"_s);
    zeigerDrueber(p, "live");

    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"live-menue"_s));
    ASSERT_TRUE(p.warte([&] { return live->schublade()->isOpen(); })) << "the menu button opens the drawer";
    p.bild(u"e2e_pointer_05_category"_s);
    zeigerDrueber(p, "kategorien");
    QString sport;
    for (const VodCategory &k : live->state()->spalte())
        if (k.name == u"Sport"_s)
            sport = k.id;
    ASSERT_FALSE(sport.isEmpty());
    ASSERT_NO_FATAL_FAILURE(
        eintragAnklicken(p, live->sidebar()->list(), int(live->sidebar()->rowKeys().indexOf(u"cat:"_s + sport))));
    ASSERT_TRUE(p.warte([&] { return live->state()->kategorie() == sport && !live->schublade()->isOpen(); }))
        << "the category is chosen and the drawer closes";

    // Left of the row's middle, away from the favourite star at its end.
    constexpr int zeile = 2;
    const QString kanal = zeilenSchluessel(live, zeile);
    const QModelIndex index = live->list()->model()->index(zeile, 0);
    const QPoint links = live->list()->visualRect(index).center() - QPoint(live->list()->viewport()->width() / 4, 0);
    ASSERT_TRUE(p.klicken(live->list()->viewport(), links));
    ASSERT_TRUE(p.warte([&] {
        return live->state()->vorschauAktiv() && live->state()->vorschauKanal() &&
               QString::number(live->state()->vorschauKanal()->streamId()) == kanal;
    })) << "the first click on a row previews its channel";
    EXPECT_EQ(live->list()->currentIndex().row(), zeile);
    EXPECT_EQ(ProfileManager::instance().lastLiveChannel(), kanal.toLongLong());
    ASSERT_TRUE(p.warte(
        [&] {
            QWidget *schirm = sichtbar(u"live-vorschau-schirm"_s);
            return schirm && zeigtBild(p, schirm);
        },
        20'000))
        << "the preview shows the channel's picture";
    p.bild(u"e2e_pointer_06_preview"_s);
    zeigerDrueber(p, "vorschau");
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"live-vorschau-schirm"_s));
    LivePlayerScreen *player = nullptr;
    ASSERT_NO_FATAL_FAILURE(spieltBilder(p, kanal.toLongLong(), u"e2e_pointer_07_player"_s, player));
    EXPECT_FALSE(live->state()->vorschauAktiv()) << "the preview gives way to the player";

    ASSERT_NO_FATAL_FAILURE(spielerKnoepfeAnklicken(p, player));
    ASSERT_TRUE(p.warte([&] { return live->sprungIndex() == zeile; }));
    EXPECT_EQ(live->list()->currentIndex().row(), zeile) << "the list is back on the channel that played";
    EXPECT_TRUE(p.warte([&] { return live->state()->vorschauAktiv(); })) << "and the preview plays it again";
    p.bild(u"e2e_pointer_11_back_to_list"_s);
    zeigerDrueber(p, "zurueck in der liste");
    schluesselInDieWurzel(*schluessel);
    beendenUndPruefen(p);
}

// The next start on the root of a first walk, with a pointer: every area and page a desktop user reaches by the
// mouse, each with the pointer over every control of it (the start page, the series and a series' page with its
// episodes, the settings and each of their groups with the pages where choices are chips and switches, the
// recordings, the radio), then a channel playing its pictures, and the end after it.
void zeigerWeg()
{
    const std::optional<QByteArray> strom = ganzerWegStrom();
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    GanzerWegAnbieter anbieter(*strom);
    ASSERT_TRUE(anbieter.start(anbieterPort()));
    schluesselAusDerWurzel();
    GanzerWegProgramm p;
    ASSERT_FALSE(p.tv());
    ASSERT_TRUE(p.starten());
    ASSERT_NO_FATAL_FAILURE(ueberDenSplash(p));
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
    ASSERT_TRUE(shell);

    // The start page, while the shell still offers it (it goes from the bar once the shell went on from it).
    if (sichtbar(u"nav-start"_s)) {
        ASSERT_NO_FATAL_FAILURE(bereichAnklicken(p, shell, Bereich::start));
        p.frames();
        zeigerDrueber(p, "start");
        p.bild(u"e2e_hover_start"_s);
    }

    ASSERT_NO_FATAL_FAILURE(bereichAnklicken(p, shell, Bereich::series));
    auto *serien = qobject_cast<SeriesListScreen *>(shell->bildschirm(Bereich::series));
    ASSERT_TRUE(serien);
    ASSERT_TRUE(p.warte([&] {
        return serien->state()->stand() == SeriesListState::Stand::geladen && !serien->state()->categoryLoading();
    }));
    zeigerDrueber(p, "serien");
    ASSERT_NO_FATAL_FAILURE(eintragAnklicken(p, serien->grid(), 1));
    SeriesDetailScreen *serie = nullptr;
    ASSERT_TRUE(p.warte([&] {
        serie = qobject_cast<SeriesDetailScreen *>(Navigator::instance().top());
        return serie != nullptr;
    }));
    ASSERT_TRUE(p.warte([&] { return serie->state().detailsFertig() && !Navigator::instance().blende(); }));
    ASSERT_TRUE(p.warte([&] { return sichtbar(u"folge-%1"_s.arg(kGanzerWegErsteFolge)) != nullptr; }))
        << "the page shows its episodes";
    zeigerDrueber(p, "serienseite");
    p.bild(u"e2e_hover_series_page"_s);
    p.taste(Qt::Key_Escape);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s && !Navigator::instance().blende(); }));
    schritt("serien");

    ASSERT_NO_FATAL_FAILURE(bereichAnklicken(p, shell, Bereich::settings));
    p.frames();
    zeigerDrueber(p, "einstellungen");
    p.bild(u"e2e_hover_settings"_s);
    ASSERT_NO_FATAL_FAILURE(
        seiteZeigen(p, u"settings-first"_s, u"recordings-settings"_s, u"e2e_hover_settings_recordings"_s));
    // The radio is among the areas unless its switch is off.
    ASSERT_NO_FATAL_FAILURE(
        seiteZeigen(p, u"settings-extras"_s, u"extra-inhalte"_s, u"e2e_hover_settings_extras"_s, [&] {
            if (AppSettings::instance().radio)
                return;
            ASSERT_NO_FATAL_FAILURE(anklicken(p, u"extra-inhalte-radio"_s));
            ASSERT_TRUE(p.warte([] { return bool(AppSettings::instance().radio); }));
            zeigerDrueber(p, "extras mit radio");
        }));
    ASSERT_NO_FATAL_FAILURE(seiteZeigen(p, u"settings-hilfe"_s, u"hilfe"_s, u"e2e_hover_settings_help"_s));
    ASSERT_NO_FATAL_FAILURE(
        seiteZeigen(p, u"settings-zugaenge"_s, u"gruppe-zugaenge"_s, u"e2e_hover_settings_access"_s, [&] {
            ASSERT_NO_FATAL_FAILURE(
                seiteZeigen(p, u"zugaenge-editor"_s, u"zugang"_s, u"e2e_hover_settings_playlist_editor"_s));
            ASSERT_NO_FATAL_FAILURE(seiteZeigen(p, u"zugaenge-vpn"_s, u"vpn-settings"_s, u"e2e_hover_settings_vpn"_s));
        }));
    ASSERT_NO_FATAL_FAILURE(seiteZeigen(p, u"settings-lizenzen"_s, u"lizenzen"_s, u"e2e_hover_settings_licenses"_s));
    ASSERT_NO_FATAL_FAILURE(seiteZeigen(p, u"settings-profile"_s, u"profiles"_s, u"e2e_hover_settings_profiles"_s));
    ASSERT_NO_FATAL_FAILURE(
        seiteZeigen(p, u"settings-support"_s, u"gruppe-support"_s, u"e2e_hover_settings_support"_s, [&] {
            ASSERT_NO_FATAL_FAILURE(seiteZeigen(p, u"support-bericht"_s, u"report"_s, u"e2e_hover_settings_report"_s));
        }));
    ASSERT_NO_FATAL_FAILURE(
        seiteZeigen(p, u"settings-wiedergabe"_s, u"gruppe-wiedergabe"_s, u"e2e_hover_settings_playback"_s, [&] {
            ASSERT_NO_FATAL_FAILURE(
                seiteZeigen(p, u"wiedergabe-bildgroesse"_s, u"videoscale"_s, u"e2e_hover_settings_video_scale"_s));
            ASSERT_NO_FATAL_FAILURE(
                seiteZeigen(p, u"wiedergabe-puffer"_s, u"buffer-settings"_s, u"e2e_hover_settings_buffer"_s));
        }));
    schritt("einstellungen");

    ASSERT_NO_FATAL_FAILURE(bereichAnklicken(p, shell, Bereich::weitere));
    p.frames();
    zeigerDrueber(p, "weitere");
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"weitere-%1"_s.arg(Bereich::recordings)));
    ASSERT_TRUE(p.warte([&] { return shell->current() == Bereich::recordings; }));
    p.frames();
    zeigerDrueber(p, "aufnahmen");
    p.bild(u"e2e_hover_recordings"_s);
    ASSERT_NO_FATAL_FAILURE(bereichAnklicken(p, shell, Bereich::weitere));
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"weitere-%1"_s.arg(Bereich::radio)));
    ASSERT_TRUE(p.warte([&] { return shell->current() == Bereich::radio; }));
    p.frames();
    zeigerDrueber(p, "radio");
    p.bild(u"e2e_hover_radio"_s);

    // Live last: the channel of the last visit, picked twice by the mouse, plays; back to the list, and the end.
    ASSERT_NO_FATAL_FAILURE(bereichAnklicken(p, shell, Bereich::live));
    ASSERT_TRUE(p.warte([&] { return live->state()->stand() == LiveScreenState::Stand::geladen; }));
    int zeile = -1;
    for (int i = 0; i < live->state()->rows().size() && zeile < 0; ++i)
        if (zeilenSchluessel(live, i) == u"12"_s)
            zeile = i;
    ASSERT_GE(zeile, 0) << "the channel of the last visit is in the list";
    const QModelIndex index = live->list()->model()->index(zeile, 0);
    live->list()->scrollTo(index);
    p.frames();
    // Left of the middle, away from the favourite star at the row's end.
    const QPoint links = live->list()->visualRect(index).center() - QPoint(live->list()->viewport()->width() / 4, 0);
    ASSERT_TRUE(p.klicken(live->list()->viewport(), links));
    ASSERT_TRUE(p.warte([&] {
        return live->state()->vorschauAktiv() && live->state()->vorschauKanal() &&
               live->state()->vorschauKanal()->streamId() == 12;
    })) << "the first click previews the channel";
    zeigerDrueber(p, "vorschau");
    // A second click on the previewed row opens the player.
    ASSERT_TRUE(p.klicken(live->list()->viewport(), links));
    LivePlayerScreen *player = nullptr;
    ASSERT_NO_FATAL_FAILURE(spieltBilder(p, 12, u"e2e_hover_player"_s, player));
    ASSERT_NO_FATAL_FAILURE(anklicken(p, u"live-zurueck"_s));
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    EXPECT_EQ(live->list()->currentIndex().row(), zeile) << "back on the row of the channel that played";
    zeigerDrueber(p, "zurueck in der liste");
    // The preview plays the channel again, and a machine without sound says so once more: the notice stands clear
    // of the tab bar, and Movies opens at the first click.
    (void)p.warte([] { return !Messenger::instance().sichtbarerText().isEmpty(); }, 3'000);
    p.bild(u"e2e_hover_back_with_notice"_s);
    ASSERT_NO_FATAL_FAILURE(bereichAnklicken(p, shell, Bereich::vod));
    beendenUndPruefen(p);
}

// Only a hang takes this long: on a quiet machine the picture of a zap comes and its ring goes within five seconds (its
// stream may wait two for a keyframe, and the first frame two more for the next), and the ring of a provider's pause
// of five seconds is gone within eight.
constexpr int kHaengtMs = 80'000;
// Frames that came this far apart showed a standing picture: a stall the user saw.
constexpr qint64 kStehtMs = 500;
// A picture that stands this long without the ring is a freeze the user meets: ten times the ring's own wait.
constexpr qint64 kOhneRingMs = 10 * PictureMotion::kStandMs;
// The ring goes once new frames have followed one another for 100 ms: at the fourth of them at 25 frames a second, at
// an earlier one on a busy machine. A ring over more new frames in a row stays over a moving picture.
constexpr int kHoechstensUnterRing = 12;

// What a user sees of a live picture, in the order it came: the ring's showing and hiding, the new frames of a video
// view (read at each of its swaps), and the walk's marks (a zap, a change of channel, a stream's first delivery, a
// counted stall). The times only go into messages. What the program does while a frame goes on screen (from the
// view's paint to the end of its swap) comes after that frame: the program sees the frame before the reader here.
class BildFolge : public QObject
{
public:
    enum class Art { ringAn, ringAus, bild, marke, kanal, geliefert, stall };
    struct Ereignis
    {
        Art art;
        qint64 ms;
        QString text;
        /// Whether the ring showed once this had happened.
        bool ring;
    };

    explicit BildFolge(QWidget *ring) : m_ring(ring), m_ringZeigt(ring->isVisible()) { ring->installEventFilter(this); }

    // The view whose new frames count from now on.
    void ansicht(QOpenGLWidget *view)
    {
        view->installEventFilter(this);
        m_zaehler = std::make_unique<LiveBildZaehler>(view);
        m_zaehler->nachJedemSwap([this](bool neu) {
            m_imSwap = false;
            if (neu)
                eintragen({Art::bild, LiveBildZaehler::jetztMs(), {}, false});
            for (const Ereignis &e : std::exchange(m_aufgeschoben, {}))
                eintragen(e);
        });
    }
    // The view that comes with the ring: looked for as the ring first shows.
    void ansichtMitDemRing(std::function<QOpenGLWidget *()> suchen) { m_suchen = std::move(suchen); }
    void markieren(Art art, const QString &text = {}) { ankommen({art, LiveBildZaehler::jetztMs(), text, false}); }
    const QList<Ereignis> &ereignisse() const { return m_ereignisse; }
    qsizetype size() const { return m_ereignisse.size(); }

    // The events from `ab` to `bis` (exclusive, -1: all), each with its ms after the one at `ab`, for a message.
    std::string verlauf(qsizetype ab, qsizetype bis = -1) const
    {
        static const char *const namen[] = {"ring on", "ring off", "frame", "", "channel", "delivered", "stall"};
        std::string text;
        const qsizetype ende = bis < 0 ? m_ereignisse.size() : std::min(bis, m_ereignisse.size());
        for (qsizetype i = ab; i < ende; ++i) {
            const Ereignis &e = m_ereignisse[i];
            text += "\n  +" + std::to_string(e.ms - m_ereignisse[ab].ms) + " ms " + namen[int(e.art)] +
                    (e.text.isEmpty() ? "" : " " + e.text.toStdString());
        }
        return text;
    }

protected:
    bool eventFilter(QObject *objekt, QEvent *event) override
    {
        if (objekt == m_ring && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
            const bool zeigt = event->type() == QEvent::Show;
            if (zeigt && !m_zaehler && m_suchen)
                if (QOpenGLWidget *view = m_suchen())
                    ansicht(view);
            if (zeigt != m_ringZeigtJetzt) {
                m_ringZeigtJetzt = zeigt;
                ankommen({zeigt ? Art::ringAn : Art::ringAus, LiveBildZaehler::jetztMs(), {}, false});
            }
        } else if (objekt != m_ring && event->type() == QEvent::Paint) {
            m_imSwap = true;
        }
        return false;
    }

private:
    void ankommen(const Ereignis &e)
    {
        if (m_imSwap)
            m_aufgeschoben.append(e);
        else
            eintragen(e);
    }
    void eintragen(Ereignis e)
    {
        if (e.art == Art::ringAn || e.art == Art::ringAus)
            m_ringZeigt = e.art == Art::ringAn;
        e.ring = m_ringZeigt;
        m_ereignisse.append(e);
    }

    QPointer<QWidget> m_ring;
    /// The ring as the events so far tell it, and as it is now.
    bool m_ringZeigt;
    bool m_ringZeigtJetzt = m_ringZeigt;
    std::unique_ptr<LiveBildZaehler> m_zaehler;
    std::function<QOpenGLWidget *()> m_suchen;
    bool m_imSwap = false;
    QList<Ereignis> m_aufgeschoben;
    QList<Ereignis> m_ereignisse;
};
using Art = BildFolge::Art;

// The counted stalls of the player (and its steps down after them) as events of `folge`, in their order with the rest.
class StallsMitschreiben
{
public:
    explicit StallsMitschreiben(BildFolge &folge)
        : m_hoerer([ziel = QPointer<BildFolge>(&folge)](const QString &zeile) {
              if (!zeile.contains(u"(Aussetzer #"_s) && !zeile.contains(u"AUTOMATIK [runter"_s))
                  return;
              // Written on another thread, it comes in the order the interface thread takes it.
              QMetaObject::invokeMethod(
                  qApp,
                  [ziel, zeile] {
                      if (ziel)
                          ziel->markieren(Art::stall, zeile);
                  },
                  QThread::currentThread() == qApp->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
          })
    {}

private:
    NotizenMithoeren m_hoerer;
};

// How a picture came after the event at `start` in `folge`'s events: with `mitLieferung` (`start` is a tune) the first
// delivery of its stream after it, the new frames after that (else after `start`), and the ring going after the second
// of them.
struct BildLauf
{
    std::optional<qsizetype> geliefert;
    QList<qsizetype> bilder;
    std::optional<qsizetype> ringWeg;
};

BildLauf bildLesen(const QList<BildFolge::Ereignis> &e, qsizetype start, bool mitLieferung)
{
    BildLauf lauf;
    if (!mitLieferung)
        lauf.geliefert = start;
    for (qsizetype i = start + 1; i < e.size(); ++i) {
        if (e[i].art == Art::geliefert && !lauf.geliefert)
            lauf.geliefert = i;
        else if (e[i].art == Art::bild && lauf.geliefert)
            lauf.bilder.append(i);
        else if (e[i].art == Art::ringAus && lauf.bilder.size() >= 2 && !lauf.ringWeg)
            lauf.ringWeg = i;
    }
    return lauf;
}

// A new picture under the ring: the ring shows over its first new frame and stays until a second follows, and then
// goes. `wer` names the picture in the messages.
void ringBisBilderFolgen(const BildFolge &folge, qsizetype ab, const BildLauf &lauf, const char *wer)
{
    const QList<BildFolge::Ereignis> &e = folge.ereignisse();
    ASSERT_TRUE(lauf.geliefert) << wer << ": the stream does not deliver" << folge.verlauf(ab);
    ASSERT_GE(lauf.bilder.size(), 2) << wer << ": the picture does not come" << folge.verlauf(ab);
    EXPECT_TRUE(e[lauf.bilder[0]].ring) << wer << ": no ring over the first new frame" << folge.verlauf(ab);
    for (qsizetype i = *lauf.geliefert; i < lauf.bilder[1]; ++i)
        if (e[i].art == Art::ringAus) {
            ADD_FAILURE() << wer << ": the ring went over "
                          << std::count_if(lauf.bilder.cbegin(), lauf.bilder.cend(), [i](qsizetype b) { return b < i; })
                          << " new frame(s), before frames followed one another"
                          << folge.verlauf(ab, lauf.bilder[1] + 1);
            return;
        }
    EXPECT_TRUE(lauf.ringWeg) << wer << ": the ring stays over the moving picture" << folge.verlauf(ab);
}

// Whether the picture stood after the frame at `ab` (the last before a counted stall): one of the next few frames came
// `kStehtMs` or more after the one before it. The frames the view had queued may still come after the engine has run
// dry; unknown (true) when the watch ends first.
bool standDanach(const QList<BildFolge::Ereignis> &e, qsizetype ab)
{
    constexpr int kGepufferteBilder = 5;
    qsizetype vorige = ab;
    int bilder = 0;
    for (qsizetype i = ab + 1; i < e.size() && bilder < kGepufferteBilder; ++i) {
        if (e[i].art != Art::bild)
            continue;
        if (e[i].ms - e[vorige].ms >= kStehtMs)
            return true;
        vorige = i;
        ++bilder;
    }
    return bilder < kGepufferteBilder;
}

// From the first new frame at `ab` on: never more than a few new frames in a row under the ring, no freeze without it,
// and no stall counted while the frames go on coming. The messages show the events from `start` on.
void bildUndRingFolgen(const BildFolge &folge, qsizetype start, qsizetype ab)
{
    const QList<BildFolge::Ereignis> &e = folge.ereignisse();
    int unterRing = 0;
    std::optional<qsizetype> vorigesBild;
    bool ringInDerPause = false;
    bool zuViele = false;
    for (qsizetype i = ab; i < e.size(); ++i) {
        ringInDerPause = ringInDerPause || e[i].ring;
        if (e[i].art == Art::stall && vorigesBild && !standDanach(e, *vorigesBild))
            ADD_FAILURE() << "a stall counted while frames flow: " << e[i].text.toStdString() << folge.verlauf(start);
        if (e[i].art != Art::bild)
            continue;
        unterRing = e[i].ring ? unterRing + 1 : 0;
        if (unterRing > kHoechstensUnterRing && !std::exchange(zuViele, true))
            ADD_FAILURE() << "the ring over " << unterRing << " new frames in a row" << folge.verlauf(start);
        if (vorigesBild && e[i].ms - e[*vorigesBild].ms >= kOhneRingMs && !ringInDerPause)
            ADD_FAILURE() << "no ring over a picture that stood " << e[i].ms - e[*vorigesBild].ms << " ms"
                          << folge.verlauf(start);
        vorigesBild = i;
        ringInDerPause = e[i].ring;
    }
}

// Zaps `zaps` times (with the remote, or by the mouse wheel over the picture) and watches each zap until its ring has
// gone and a second of picture has followed without it, the last also for at least `letzteMs`: the picture comes; the
// ring shows over the new channel's first frame and stays until a second follows it, and then goes; it does not stay
// over a moving picture nor leave out a frozen one, and no stall is counted while frames flow. All of it is judged by
// the order of what happened.
void zappenUndSehen(GanzerWegProgramm &p, LivePlayerScreen *player, BildFolge &folge, int zaps, qint64 letzteMs)
{
    constexpr int kBilderOhneRing = 25;
    bool ringBild = false;
    for (int z = 0; z < zaps; ++z) {
        SCOPED_TRACE(u"zap %1"_s.arg(z + 1).toStdString());
        const qsizetype ab = folge.size();
        folge.markieren(Art::marke, u"zap"_s);
        if (p.tv())
            p.taste(Qt::Key_Up);
        else
            ASSERT_TRUE(p.rad(player));
        const qint64 zap = LiveBildZaehler::jetztMs();
        // The first change of channel is the zap's, the second its tune.
        const auto getunt = [&]() -> std::optional<qsizetype> {
            int kanal = 0;
            for (qsizetype i = ab; i < folge.size(); ++i)
                if (folge.ereignisse()[i].art == Art::kanal && ++kanal == 2)
                    return i;
            return std::nullopt;
        };
        BildLauf lauf;
        const bool durch = p.warte(
            [&] {
                const std::optional<qsizetype> tune = getunt();
                if (!tune)
                    return false;
                lauf = bildLesen(folge.ereignisse(), *tune, true);
                // Once a walk: the ring over the new channel's first frame.
                if (!ringBild && !lauf.bilder.isEmpty() && player->findChild<QWidget *>(u"live-ring"_s)->isVisible()) {
                    ringBild = true;
                    p.bild(bildName(p, "e2e_live_ring_erstes_bild"));
                }
                // Decided once frames follow one another and the ring is gone, early or not, for a second of picture.
                const QList<BildFolge::Ereignis> &e = folge.ereignisse();
                int ohneRing = 0;
                for (qsizetype i = e.size() - 1; i > *tune && !e[i].ring && ohneRing < kBilderOhneRing; --i)
                    ohneRing += e[i].art == Art::bild;
                return lauf.bilder.size() >= 2 && ohneRing >= kBilderOhneRing &&
                       (z + 1 < zaps || LiveBildZaehler::jetztMs() >= zap + letzteMs);
            },
            kHaengtMs);
        const std::optional<qsizetype> tune = getunt();
        ASSERT_TRUE(tune) << "the zap tunes the next channel" << folge.verlauf(ab);
        if (!durch)
            ADD_FAILURE() << "within " << kHaengtMs
                          << " ms of the zap no frames followed one another with the ring gone";
        ASSERT_NO_FATAL_FAILURE(ringBisBilderFolgen(folge, ab, lauf, "the zap"));
        bildUndRingFolgen(folge, ab, lauf.bilder[0]);
        schritt("zap");
    }
}

// The provider stops sending for 5 s well after the tune: the picture stands, the ring shows over it, one stall is
// counted (the buffer grows), and the ring stays over the picture's return until its frames follow one another again.
void stocktWirklich(GanzerWegProgramm &p, LivePlayerScreen *player, LiveStreamServer &sender, BildFolge &folge)
{
    QWidget *ring = player->findChild<QWidget *>(u"live-ring"_s);
    ASSERT_TRUE(ring);
    ASSERT_FALSE(ring->isVisible()) << "the picture flows before the provider falters";
    const qsizetype ab = folge.size();
    folge.markieren(Art::marke, u"the provider pauses"_s);
    sender.stocken(5'000);
    const QList<BildFolge::Ereignis> &e = folge.ereignisse();
    const auto istStall = [&e](qsizetype i) { return e[i].art == Art::stall && e[i].text.contains(u"(Aussetzer #"_s); };
    // The frame that stood after the counted stall: the last before one that came `kStehtMs` or more after it (the
    // view may still show a few frames it had queued once the engine has run dry).
    const auto stand = [&]() -> std::optional<qsizetype> {
        std::optional<qsizetype> stall, vorige;
        for (qsizetype i = ab; i < e.size(); ++i) {
            if (!stall && istStall(i))
                stall = i;
            if (e[i].art != Art::bild)
                continue;
            if (stall && i > *stall && vorige && e[i].ms - e[*vorige].ms >= kStehtMs)
                return vorige;
            vorige = i;
        }
        return std::nullopt;
    };
    BildLauf lauf;
    const bool durch = p.warte(
        [&] {
            const std::optional<qsizetype> gestanden = stand();
            if (gestanden)
                lauf = bildLesen(e, *gestanden, false);
            return gestanden && lauf.bilder.size() >= 2 && !ring->isVisible();
        },
        kHaengtMs);
    ASSERT_TRUE(stand()) << "no counted stall with the picture standing after it" << folge.verlauf(ab);
    EXPECT_TRUE(durch) << "the ring stays after the picture is back" << folge.verlauf(ab);
    ASSERT_NO_FATAL_FAILURE(ringBisBilderFolgen(folge, ab, lauf, "after the pause"));
    int gezaehlt = 0;
    for (qsizetype i = ab; i < lauf.ringWeg.value_or(e.size()); ++i)
        gezaehlt += istStall(i);
    EXPECT_EQ(gezaehlt, 1) << "one pause, one stall" << folge.verlauf(ab);
}

// The account on `anbieter` of an earlier run, on a television with `tv`, whose first start answered its questions.
void kontoEinesFrueherenLaufs(const GanzerWegAnbieter &anbieter, bool tv)
{
    schluesselAusDerWurzel();
    ASSERT_NO_FATAL_FAILURE(
        einstellungenSpeichern({{u"tvMode"_s, tv}, {u"tmdbHintShown"_s, true}, {u"bildRandGefragt"_s, true}}));
    AppSettings &s = AppSettings::instance();
    QCoro::waitFor(s.load());
    ASSERT_TRUE(QCoro::waitFor(s.saveAccess(anbieter.baseUrl(), kGanzerWegPasswort, kGanzerWegNutzer)));
}

// A live channel as a broadcast sends it, on the real engine and the real video view: a user with a pointer (the
// source without a burst) or a remote (with a burst of 10 s at each connection) plays a channel of a provider whose
// channels come in two qualities and zaps ten times.
void liveEchtzeitWeg(bool tv)
{
    const std::optional<QByteArray> clip = liveClip();
    if (!clip)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    LiveStreamServer sender(*clip, kLiveClipSekunden, LiveSendung::echtzeit(tv ? 10'000 : 0));
    GanzerWegAnbieter anbieter(*clip, 1, 40);
    anbieter.liveVon(sender);
    anbieter.inZweiQualitaeten();
    ASSERT_TRUE(anbieter.start());
    ASSERT_NO_FATAL_FAILURE(kontoEinesFrueherenLaufs(anbieter, tv));
    GanzerWegProgramm p;
    ASSERT_EQ(p.tv(), tv);
    ASSERT_TRUE(p.starten());
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }));
    p.taste(Qt::Key_Return);
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    const QString kanal = zeilenSchluessel(live, 0);
    if (tv) {
        // From the rail over the category column into the list; OK previews the channel, OK again opens the player.
        for (int i = 0; i < 3 && !GanzerWegProgramm::fokus().startsWith(u"cat-"_s); ++i)
            p.taste(Qt::Key_Right);
        p.taste(Qt::Key_Right);
        ASSERT_TRUE(p.hin(kanal, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    }
    // The preview: its ring over the black box and over its first frame until frames follow one another, and then
    // gone. Its video view comes with its player, as the ring first shows.
    QWidget *vorschauRing = live->findChild<QWidget *>(u"vorschau-oeffnet"_s);
    ASSERT_TRUE(vorschauRing);
    BildFolge vorschau(vorschauRing);
    vorschau.ansichtMitDemRing([live] { return live->findChild<VideoView *>(); });
    vorschau.markieren(Art::marke, tv ? u"OK"_s : u"click"_s);
    if (tv) {
        p.taste(Qt::Key_Return);
    } else {
        // A click on the row previews the channel.
        const QModelIndex index = live->list()->model()->index(0, 0);
        const QPoint links =
            live->list()->visualRect(index).center() - QPoint(live->list()->viewport()->width() / 4, 0);
        ASSERT_TRUE(p.klicken(live->list()->viewport(), links));
    }
    ASSERT_TRUE(p.warte([&] { return live->state()->vorschauAktiv(); }));
    BildLauf vorschauLauf;
    bool vorschauBild = false;
    p.warte(
        [&] {
            vorschauLauf = bildLesen(vorschau.ereignisse(), 0, false);
            if (!vorschauBild && !vorschauLauf.bilder.isEmpty() && vorschauRing->isVisible()) {
                vorschauBild = true;
                p.bild(bildName(p, "e2e_live_vorschau_ring"));
            }
            return vorschauLauf.bilder.size() >= 2 && !vorschauRing->isVisible();
        },
        kHaengtMs);
    ASSERT_NO_FATAL_FAILURE(ringBisBilderFolgen(vorschau, 0, vorschauLauf, "the preview"));
    schritt("preview");
    // OK again, or a click on the preview's picture, opens the player.
    if (tv) {
        p.taste(Qt::Key_Return);
    } else {
        QWidget *schirm = sichtbar(u"live-vorschau-schirm"_s);
        ASSERT_TRUE(schirm);
        ASSERT_TRUE(p.klicken(schirm));
    }
    LivePlayerScreen *player = nullptr;
    ASSERT_TRUE(p.warte(
        [&] {
            player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
            return player && player->state().pictureSeen() && player->findChild<VideoView *>();
        },
        20'000));
    schritt("player");
    QWidget *ring = player->findChild<QWidget *>(u"live-ring"_s);
    ASSERT_TRUE(ring);
    BildFolge folge(ring);
    folge.ansicht(player->findChild<VideoView *>());
    QObject::connect(&player->state(), &LivePlayerScreenState::kanalWechsel, &folge,
                     [&folge] { folge.markieren(Art::kanal); });
    QObject::connect(&player->state().controller(), &PlayerController::liefert, &folge,
                     [&folge] { folge.markieren(Art::geliefert); });
    const StallsMitschreiben stalls(folge);
    // With its burst a channel shows its picture at once; without, it may wait up to 2 s for its next keyframe. The
    // last zap without a burst is watched long enough for the stall rules (after 8 s and 12 s of a tune).
    ASSERT_NO_FATAL_FAILURE(zappenUndSehen(p, player, folge, 10, tv ? 0 : 15'000));
    p.bild(bildName(p, "e2e_live_echtzeit"));
    // A real stall still counts: only after the start's 8 s, which the pointer's last zap has had.
    if (!tv) {
        ASSERT_NO_FATAL_FAILURE(stocktWirklich(p, player, sender, folge));
    }
    beendenUndPruefen(p);
}

// The X keysyms of Escape, which the remote's Back sends, and of the remote's own Back key.
constexpr std::uint32_t kXEscape = 0xff1b;
constexpr std::uint32_t kXZurueck = 0x1008ff26;

// Runs `dann` once, as the widget named `name` paints for the first time: what a user answers is on the screen.
class BeimErstenBild final : public QObject
{
public:
    BeimErstenBild(QString name, std::function<void()> dann) : m_name(std::move(name)), m_dann(std::move(dann))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objekt, QEvent *event) override
    {
        if (m_dann && event->type() == QEvent::Paint && objekt->objectName() == m_name)
            std::exchange(m_dann, {})();
        return false;
    }

private:
    QString m_name;
    std::function<void()> m_dann;
};

// The lines of the crash log that hold `was`.
QStringList logZeilen(const QString &was)
{
    QFile log(CrashLog::path());
    if (!log.open(QIODevice::ReadOnly))
        return {u"the crash log cannot be read: "_s + CrashLog::path()};
    return QString::fromUtf8(log.readAll()).split(u'\n').filter(was);
}

// The licence page has gone with the ring on its row in the settings.
bool aufDerLizenzZeile()
{
    return GanzerWegProgramm::oben() == u"HomeShell"_s && GanzerWegProgramm::fokus() == u"settings-lizenzen"_s;
}

// OK on the licences' row opens their page, and the key `zurueck` (an X keysym), pressed as the page shows, comes
// through the display as the remote's keys do: it waits for whatever the interface thread is doing, which sets the
// page's notices then. It leaves the page with the ring on the row.
void lizenzenGleichVerlassen(GanzerWegProgramm &p, OtherXClient &fernbedienung, std::uint32_t zurueck)
{
    std::optional<bool> gedrueckt;
    {
        BeimErstenBild seite(u"lizenzen"_s,
                             [&] { gedrueckt = fernbedienung.pressKey(std::uint32_t(p.fenster()->winId()), zurueck); });
        p.taste(Qt::Key_Return);
        ASSERT_TRUE(p.warte([&] { return gedrueckt.has_value(); })) << "the page does not show";
    }
    ASSERT_TRUE(*gedrueckt) << "the display did not take the key";
    EXPECT_TRUE(p.warte(aufDerLizenzZeile, 30'000))
        << "Back leaves the page onto its row: " << GanzerWegProgramm::oben().toStdString() << ", "
        << GanzerWegProgramm::fokus().toStdString();
}

// On a television with the account of an earlier run: over the rail into the settings and onto the licences' row,
// whose page is left the moment it shows, by Escape (what the remote's Back sends) and by the remote's own Back key;
// then it is read with all its notices set (the web engine's alone some 45 KB of text) and left. The interface
// thread never stood still long enough for the watchdog to note it.
void lizenzenWeg()
{
    // Nothing plays on this walk.
    GanzerWegAnbieter anbieter(QByteArray(), 1, 40);
    ASSERT_TRUE(anbieter.start());
    ASSERT_NO_FATAL_FAILURE(kontoEinesFrueherenLaufs(anbieter, true));
    GanzerWegProgramm p;
    ASSERT_TRUE(p.tv());
    ASSERT_TRUE(p.starten());
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }));
    p.taste(Qt::Key_Return);
    LiveScreen *live = nullptr;
    ASSERT_NO_FATAL_FAILURE(aufLive(p, live));
    ASSERT_TRUE(p.hin(u"rail-live"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
    ASSERT_TRUE(p.hin(u"rail-settings"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"settings-first"_s; }))
        << GanzerWegProgramm::fokus().toStdString();
    ASSERT_TRUE(p.hin(u"settings-lizenzen"_s, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    schritt("zeile der lizenzen");

    OtherXClient fernbedienung;
    ASSERT_NO_FATAL_FAILURE(lizenzenGleichVerlassen(p, fernbedienung, kXEscape));
    schritt("escape");
    p.bild(u"e2e_tv_licences_back"_s);
    ASSERT_NO_FATAL_FAILURE(lizenzenGleichVerlassen(p, fernbedienung, kXZurueck));
    schritt("zurueck");

    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] {
        return GanzerWegProgramm::oben() == u"lizenzen"_s && pendingAfterFrameCalls() == 0 &&
               !Navigator::instance().blende();
    }));
    EXPECT_EQ(GanzerWegProgramm::fokus(), u"lizenz-text-0"_s) << "the first long notice takes the ring";
    p.bild(u"e2e_tv_licences"_s);
    p.taste(Qt::Key_Escape);
    EXPECT_TRUE(p.warte(aufDerLizenzZeile)) << GanzerWegProgramm::fokus().toStdString();
    schritt("gelesen");

    const QStringList still = logZeilen(u"WACHHUND STILL"_s);
    EXPECT_TRUE(still.isEmpty()) << "the interface thread stood still:\n" << still.join(u'\n').toStdString();
    beendenUndPruefen(p);
}

// Runs `walk` in a child of this program on an X display whose screen has `screen` pixels, without a window manager
// unless `fenstermanager`.
void aufDemDisplay(const char *walk, QSize screen, const QProcessEnvironment &extra = {}, bool fenstermanager = false)
{
    QProcessEnvironment umgebung = extra;
    umgebung.insert(u"TOLVEK_GANZER_WEG_WALK"_s, QString::fromLatin1(walk));
    const DisplayRun lauf = runOnDisplay(kGanzerWegKind, umgebung, screen, fenstermanager);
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
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("erster", kPointerSchirm, port));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("zweiter", kPointerSchirm, port));
}

// The films of an Xtream account, by keys with a pointer and then on a television on the same root: the area, a
// category, a film's page, its picture and back to the same tile; then the series on the television: a series'
// page, an episode's picture and back to the same tile.
TEST(GanzerWeg, FilmsWithAPointerAndOnATelevisionAndTheSeries)
{
    if (alsWalk("erster"))
        return xtreamErsterWeg();
    if (alsWalk("filme"))
        return filmWeg(false);
    if (alsWalk("filme-tv"))
        return filmWeg(true);
    if (alsWalk("serien-tv"))
        return serienWeg();
    TempAppRoot wurzel;
    QProcessEnvironment port;
    port.insert(u"TOLVEK_GANZER_WEG_PORT"_s, QString::number(HttpTestServer::closedPort()));
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("erster", kPointerSchirm, port));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("filme", kPointerSchirm, port));
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("filme-tv", {1920, 1080}, port));
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("serien-tv", {1920, 1080}, port));
}

// A desktop user's hand over every control of every screen the mouse reaches, from the setup on the first start to
// the settings' pages on the next one, and the end after a channel played; each control the road needs is clicked,
// and what the click must bring follows.
TEST(GanzerWeg, ThePointerOverEveryControlOfEveryScreen)
{
    if (alsWalk("erster"))
        return ersterWegMitKlicks();
    if (alsWalk("zeiger"))
        return zeigerWeg();
    TempAppRoot wurzel;
    QProcessEnvironment port;
    port.insert(u"TOLVEK_GANZER_WEG_PORT"_s, QString::number(HttpTestServer::closedPort()));
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("erster", kPointerSchirm, port));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("zeiger", kPointerSchirm, port));
}

// A television and an M3U address: the same road by the remote, with the question about the picture's border.
TEST(GanzerWeg, M3uOnATelevision)
{
    if (alsWalk("tv"))
        return m3uImTvModus();
    TempAppRoot wurzel;
    aufDemDisplay("tv", {1920, 1080});
}

// The same road under a window manager (openbox), which keeps the television's window full screen only while the
// window keeps telling it so.
TEST(GanzerWeg, M3uOnATelevisionUnderAWindowManager)
{
    if (alsWalk("tv-wm"))
        return m3uImTvModus(true);
    TempAppRoot wurzel;
    aufDemDisplay("tv-wm", {1920, 1080}, {}, true);
}

// A live channel as a broadcast sends it (paced at its bit rate, joined mid-GOP, looped for ever), on the real engine
// and the real video view: ten zaps by a pointer user, and ten by the remote on a source with a burst at each start.
TEST(GanzerWeg, LiveTvAgainstARealTimeSource)
{
    if (alsWalk("echtzeit"))
        return liveEchtzeitWeg(false);
    if (alsWalk("echtzeit-tv"))
        return liveEchtzeitWeg(true);
    TempAppRoot wurzel;
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("echtzeit", kPointerSchirm));
    if (IsSkipped())
        return;
    TempAppRoot fernbedienung;
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("echtzeit-tv", {1920, 1080}));
}

// The licence page on a television, left by the remote's Back the moment it shows, and read to its end.
TEST(GanzerWeg, TheLicencesOnATelevisionLeftByBackAsTheyShow)
{
    if (alsWalk("lizenzen-tv"))
        return lizenzenWeg();
    TempAppRoot wurzel;
    ASSERT_NO_FATAL_FAILURE(aufDemDisplay("lizenzen-tv", {1920, 1080}));
}
