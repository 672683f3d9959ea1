// The whole program ended by a signal, as a logout, a shutdown or a service manager ends it: during live playback
// and after it, it ends as when its window is closed. And the end while a film, an episode or a file plays over the
// whole window, by closing the window, by a signal, by another client of the display that destroys the window, and by
// the loss of the display itself: the window is going away then, and the position watched is kept. A later start
// meanwhile finds the window on the screen, or says in a window of its own that the program does not answer.

#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "features/home/home_shell.h"
#include "features/home/rail_order.h"
#include "features/library/file_player_screen.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "features/series/serien_spieler.h"
#include "features/series/series_detail_screen.h"
#include "features/series/series_detail_state.h"
#include "features/series/series_list_screen.h"
#include "features/series/series_raster.h"
#include "features/vod/film_player_state.h"
#include "features/vod/vod_detail_screen.h"
#include "features/vod/vod_detail_state.h"
#include "features/vod/vod_film_grid.h"
#include "features/vod/vod_list_screen.h"
#include "player/keep_awake.h"
#include "player/playback_core.h"
#include "player/player_controller.h"
#include "root/navigator.h"
#include "support/build_paths.h"
#include "support/display_run.h"
#include "support/ffmpeg_stream.h"
#include "support/ganzer_weg_programm.h"
#include "support/other_x_client.h"
#include "support/temp_app_root.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

// Set in the child that runs a walk on the display: which walk it is.
constexpr char kSignalEndeKind[] = "TOLVEK_SIGNAL_ENDE_KIND";

struct SignalEnde
{
    const char *walk;
    bool imPlayer;        ///< the signal comes while the channel plays, else back in the list after it played
    qint64 gemerkterFilm; ///< put on the watch list just before the signal
};

const SignalEnde kWaehrend{"waehrend", true, kGanzerWegErsterFilm};
const SignalEnde kDanach{"danach", false, kGanzerWegErsterFilm + 1};

QString datenOrdner()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The live list of an M3U playlist on the provider.
void playlistSpeichern(const GanzerWegAnbieter &anbieter)
{
    einstellungenSpeichern(
        {{u"sourceKind"_s, u"m3u"_s}, {u"m3uUrl"_s, anbieter.baseUrl() + u"/liste.m3u"_s}, {u"tmdbHintShown"_s, true}});
}

// From the splash to a channel playing its pictures in the player; with `zurueck`, Back to the list after it.
void kanalSpielen(GanzerWegProgramm &p, bool zurueck)
{
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }));
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
    ASSERT_TRUE(shell);
    ASSERT_TRUE(p.warte([&] { return shell->current() == 1; })) << "the shell goes on to live";
    auto *live = qobject_cast<LiveScreen *>(shell->bildschirm(1));
    ASSERT_TRUE(live);
    ASSERT_TRUE(p.warte([&] { return live->state()->stand() == LiveScreenState::Stand::geladen; }));
    ASSERT_TRUE(p.warte([] { return !Navigator::instance().blende(); }));
    ASSERT_FALSE(live->state()->rows().isEmpty());
    const QString kanal = QString::number(live->state()->rows()[1].channel.streamId());
    ASSERT_TRUE(p.hin(kanal, Qt::Key_Down)) << GanzerWegProgramm::fokus().toStdString();
    // The first OK previews the channel beside the list, the second opens the player.
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] { return live->state()->vorschauAktiv(); }));
    p.taste(Qt::Key_Return);
    LivePlayerScreen *player = nullptr;
    ASSERT_TRUE(p.warte(
        [&] {
            player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
            return player && player->state().pictureSeen();
        },
        20'000))
        << "the channel shows no picture";
    if (zurueck) {
        p.taste(Qt::Key_Escape);
        ASSERT_TRUE(p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }));
    }
}

// The walk `walk` of the current test in a child of this program on a display of `screen` pixels, managed by a window
// manager with `fensterManager`.
DisplayRun aufDemDisplay(const char *walk, QSize screen = {1280, 720}, bool fensterManager = false)
{
    QProcessEnvironment umgebung;
    umgebung.insert(u"TOLVEK_SIGNAL_ENDE_WALK"_s, QString::fromLatin1(walk));
    return runOnDisplay(kSignalEndeKind, umgebung, screen, fensterManager);
}

// In the child: the program plays a channel, a profile change comes, and then SIGTERM. The event loop ends with 0
// through the program's own end, which takes the screens and their players down.
void signalWeg(const SignalEnde &fall)
{
    const std::optional<QByteArray> strom = makeTestTransportStream(20);
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    GanzerWegAnbieter anbieter(*strom);
    ASSERT_TRUE(anbieter.start());
    ASSERT_NO_FATAL_FAILURE(playlistSpeichern(anbieter));
    schluesselAusDerWurzel();
    GanzerWegProgramm p;
    ASSERT_TRUE(p.starten());
    ASSERT_NO_FATAL_FAILURE(kanalSpielen(p, !fall.imPlayer));
    p.bild(QString::fromLatin1(fall.imPlayer ? "e2e_sigterm_while_playing" : "e2e_sigterm_after_playing"));

    // Written with the next changes a moment later, or by the end.
    ProfileManager::instance().toggleGemerkt(u"vod"_s, fall.gemerkterFilm);
    EXPECT_TRUE(p.durchSignalBeenden(SIGTERM)) << "the signal did not end the event loop";
    EXPECT_EQ(KeepAwake::halter(), 0) << "a player still holds the display";
    EXPECT_EQ(PlayerRegistry::offen(), 0) << PlayerRegistry::uebersicht().toStdString();
}

// The log's lines on how a session ended: closed as the user closes it, and ended because its display went away.
constexpr char kSauber[] = "SITZUNG ENDE sauber";
constexpr char kAnzeigeVerloren[] = "SITZUNG ENDE Anzeige verloren";

// In the parent, once the child has ended: the log's last line says how the session ended, `ende`.
void endeZuletzt(const char *ende = kSauber)
{
    QFile log(datenOrdner() + u"/crash.log"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QByteArray text = log.readAll().trimmed();
    EXPECT_TRUE(text.mid(text.lastIndexOf('\n') + 1).endsWith(ende)) << text.right(1500).toStdString();
}

// The active profile's data as the last run left them on disk.
QJsonObject profilDaten()
{
    QFile profile(datenOrdner() + u"/profiles.json"_s);
    EXPECT_TRUE(profile.open(QIODevice::ReadOnly));
    const QString aktiv = QJsonDocument::fromJson(profile.readAll()).object().value(u"active"_s).toString();
    QFile daten(datenOrdner() + u"/profile_%1.json"_s.arg(aktiv));
    EXPECT_TRUE(daten.open(QIODevice::ReadOnly)) << daten.fileName().toStdString();
    return QJsonDocument::fromJson(daten.readAll()).object();
}

// And the watch list on disk holds `filme`.
void endeAufDerPlatte(const QList<qint64> &filme)
{
    ASSERT_NO_FATAL_FAILURE(endeZuletzt());
    const QJsonArray gemerkt = profilDaten().value(u"gemerkt"_s).toObject().value(u"vod"_s).toArray();
    for (const qint64 film : filme)
        EXPECT_TRUE(gemerkt.contains(QJsonValue(film))) << film << " is not on the watch list on disk";
}

// What plays over the whole window as the program ends, and how it ends: its window closed, SIGTERM, its window
// destroyed by another client of the display, or its connection to the display cut by another client (as when the
// X server ends).
enum class Vollbild { film, folge, datei };
enum class Ende { fenster, signal, vonAussen, anzeigeWeg };

struct VollbildEnde
{
    const char *walk;
    Vollbild was;
    Ende wie;
    bool pausiert = false; ///< paused before the end
    bool tv = false;       ///< on a television without a window manager; with a pointer, one under openbox
    /// From another client of the display, under a window manager; else on a bare display.
    bool vonAussen() const { return wie == Ende::vonAussen || wie == Ende::anzeigeWeg; }
};

// Where a film or an episode resumes before the walk plays it: past the point from which a position is kept.
constexpr std::chrono::milliseconds kGemerkt{40'000};
// How long a film, an episode or a recording may take to play from its start: a hang guard, fifteen times the three
// seconds it takes (a busy machine took more than twenty).
constexpr int kSpielFrist = 45'000;
// The recording that the file player plays, in the recordings folder of the settings; the provider's streams too.
const QString kAufnahme = u"aufnahme.ts"_s;

QString aufnahmeOrdner()
{
    return QDir::home().filePath(u"Aufnahmen"_s);
}

// What plays over the whole window: its player, and where its progress is kept on disk (`liste` names the records,
// "movies" or "episodes").
struct Gespielt
{
    const PlaybackCore *spieler = nullptr;
    QString liste;
    qint64 id = 0;
};

// The positions of what played as the program ended: the one shown just before the end, and the furthest one the
// player reported until it went. Kept by the child and written as its process ends, however it ends (a lost display
// ends it from inside the event loop); read by the parent.
struct Gezeigt
{
    QString liste;
    qint64 id = 0;
    qint64 ms = 0;
    qint64 zuletzt = 0;
};

Gezeigt &stellen()
{
    static Gezeigt gezeigt;
    return gezeigt;
}

QString gezeigtDatei()
{
    return QDir::home().filePath(u"gezeigt.json"_s);
}

void stellenSchreiben()
{
    const Gezeigt &g = stellen();
    QFile datei(gezeigtDatei());
    if (datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
        datei.write(QJsonDocument(
                        QJsonObject{{u"liste"_s, g.liste}, {u"id"_s, g.id}, {u"ms"_s, g.ms}, {u"zuletzt"_s, g.zuletzt}})
                        .toJson());
}

// Takes the position `gespielt` shows now, keeps from now on the furthest one its engine reports, and writes them as
// the process ends. Connected after the player itself: each report has reached it when it is kept here.
void stellenBisZumEnde(const Gespielt &gespielt)
{
    PlayerController *engine = gespielt.spieler->player();
    ASSERT_TRUE(engine);
    const qint64 jetzt = gespielt.spieler->position().count();
    stellen() = {gespielt.liste, gespielt.id, jetzt, jetzt};
    QObject::connect(engine, &PlayerController::positionChanged, engine, [](std::chrono::milliseconds stelle) {
        stellen().zuletzt = std::max(stellen().zuletzt, qint64(stelle.count()));
    });
    std::atexit(&stellenSchreiben);
}

// What the child says just before another client cuts its connection to the display; after it the process ends
// without a word from the test.
constexpr char kGekappt[] = "[weg] the connection to the display is cut now";

// The area `bereich` of the shell by the desktop keys, as the films' walk with a pointer goes there: Tab to the bar at
// the bottom, along it, and Return; on a television by the remote over the rail.
void zumBereich(GanzerWegProgramm &p, HomeShell *shell, int bereich)
{
    if (p.tv()) {
        ASSERT_TRUE(p.hin(u"rail-live"_s, Qt::Key_Left)) << GanzerWegProgramm::fokus().toStdString();
        ASSERT_TRUE(p.hin(u"rail-"_s + bereichsSchluessel(bereich), Qt::Key_Down))
            << GanzerWegProgramm::fokus().toStdString();
    } else {
        ASSERT_TRUE(p.hin(u"nav-search"_s, Qt::Key_Tab)) << GanzerWegProgramm::fokus().toStdString();
        ASSERT_TRUE(p.hin(u"nav-"_s + bereichsSchluessel(bereich), Qt::Key_Right))
            << GanzerWegProgramm::fokus().toStdString();
    }
    p.taste(Qt::Key_Return);
    ASSERT_TRUE(p.warte([&] { return shell->current() == bereich; })) << bereichsSchluessel(bereich).toStdString();
}

// The control `name` of the shown page by `key`, and Return on it.
void waehlen(GanzerWegProgramm &p, const QString &name, int key)
{
    ASSERT_TRUE(p.hin(name, key)) << name.toStdString() << ", not " << GanzerWegProgramm::fokus().toStdString();
    p.taste(Qt::Key_Return);
}

// The first film of the films area, its page, and Play: the film resumes at `kGemerkt` over the whole window; with
// `pausiert` the picture's OK key pauses it then. `dabei` runs while it plays.
void filmImVollbild(GanzerWegProgramm &p, HomeShell *shell, bool pausiert, Gespielt &gespielt,
                    const std::function<void()> &dabei)
{
    ASSERT_NO_FATAL_FAILURE(zumBereich(p, shell, Bereich::vod));
    auto *filme = qobject_cast<VodListScreen *>(shell->bildschirm(Bereich::vod));
    ASSERT_TRUE(filme);
    ASSERT_TRUE(p.warte([&] { return filme->state()->stand() == VodListState::Stand::geladen; }));
    ASSERT_NO_FATAL_FAILURE(waehlen(p, u"film-0"_s, p.tv() ? Qt::Key_Right : Qt::Key_Tab));
    VodDetailScreen *seite = nullptr;
    ASSERT_TRUE(p.warte([&] {
        seite = qobject_cast<VodDetailScreen *>(Navigator::instance().top());
        return seite && seite->state().detailsFertig() && seite->state().spieler().bereit();
    }));
    const VodItem film = seite->film();
    QCoro::waitFor(ProfileManager::instance().saveMovieProgress(film.streamId(), kGemerkt, std::chrono::hours(1),
                                                                film.title(), film.year()));
    ASSERT_NO_FATAL_FAILURE(waehlen(p, u"poster-play"_s, p.tv() ? Qt::Key_Up : Qt::Key_Tab));
    const FilmPlayerState &spieler = seite->state().spieler();
    ASSERT_TRUE(p.warte([&] { return spieler.playing() && spieler.position() > kGemerkt + std::chrono::seconds(2); },
                        kSpielFrist))
        << "the film does not play on from where it was left: " << spieler.position().count() << " ms";
    EXPECT_TRUE(spieler.vollbild());
    if (pausiert) {
        p.taste(Qt::Key_Space);
        ASSERT_TRUE(p.warte([&] { return !spieler.playing(); })) << "the film does not pause";
    }
    if (dabei) {
        const std::chrono::milliseconds vorher = spieler.position();
        ASSERT_NO_FATAL_FAILURE(dabei());
        // The film played on meanwhile: it reports a later position.
        ASSERT_TRUE(p.warte([&] { return spieler.playing() && spieler.position() > vorher; }))
            << "the film does not play on from " << vorher.count() << " ms";
    }
    gespielt = {&spieler, u"movies"_s, film.streamId()};
}

// The first series of the series area, its page, and its first episode: it resumes at `kGemerkt` over the whole
// window.
void folgeImVollbild(GanzerWegProgramm &p, HomeShell *shell, Gespielt &gespielt)
{
    ASSERT_NO_FATAL_FAILURE(zumBereich(p, shell, Bereich::series));
    auto *serien = qobject_cast<SeriesListScreen *>(shell->bildschirm(Bereich::series));
    ASSERT_TRUE(serien);
    ASSERT_TRUE(p.warte([&] {
        return serien->state()->stand() == SeriesListState::Stand::geladen && !serien->state()->categoryLoading();
    }));
    ASSERT_NO_FATAL_FAILURE(waehlen(p, u"serie-0"_s, Qt::Key_Tab));
    SeriesDetailScreen *seite = nullptr;
    ASSERT_TRUE(p.warte([&] {
        seite = qobject_cast<SeriesDetailScreen *>(Navigator::instance().top());
        return seite && seite->state().detailsFertig() && seite->state().spielerBereit() &&
               !seite->state().folgen().isEmpty();
    }));
    const Episode folge = seite->state().folgen().first();
    const SeriesItem &serie = seite->series();
    QCoro::waitFor(ProfileManager::instance().saveEpisodeProgress(serie.seriesId(), folge, kGemerkt,
                                                                  std::chrono::hours(1), serie.title(), serie.year()));
    ASSERT_NO_FATAL_FAILURE(waehlen(p, u"folge-%1"_s.arg(folge.id()), Qt::Key_Tab));
    const SerienSpieler *spieler = seite->spieler();
    ASSERT_TRUE(spieler);
    ASSERT_TRUE(p.warte([&] { return spieler->playing() && spieler->position() > kGemerkt + std::chrono::seconds(2); },
                        kSpielFrist))
        << "the episode does not play on from where it was left: " << spieler->position().count() << " ms";
    EXPECT_TRUE(spieler->vollbild());
    gespielt = {spieler, u"episodes"_s, folge.id()};
}

// A recording from the recordings area in the file player, which fills the window.
void dateiImVollbild(GanzerWegProgramm &p, HomeShell *shell)
{
    ASSERT_NO_FATAL_FAILURE(zumBereich(p, shell, Bereich::weitere));
    ASSERT_NO_FATAL_FAILURE(waehlen(p, u"weitere-%1"_s.arg(Bereich::recordings), Qt::Key_Tab));
    ASSERT_TRUE(p.warte([&] { return shell->current() == Bereich::recordings; }));
    ASSERT_NO_FATAL_FAILURE(waehlen(p, u"aufnahme:"_s + kAufnahme, Qt::Key_Tab));
    FilePlayerScreen *player = nullptr;
    ASSERT_TRUE(p.warte(
        [&] {
            player = qobject_cast<FilePlayerScreen *>(Navigator::instance().top());
            return player && player->state().playing() && player->state().position() > std::chrono::seconds(1);
        },
        kSpielFrist))
        << "the recording does not play";
}

// What the user reads of a later start, in the interface's language.
const QString kLaeuftBereits = u"Tolvek is already running; its window is now in front."_s;
const QString kOhneAntwort = u"Tolvek is already running but does not respond. Close it before you start it again."_s;

// The program started again, as the user starts it, while this one runs: it finds the window on the screen, says so
// and ends. Then once more while this one hangs (its events not handled): that start hears nothing back and shows a
// window of its own that says so.
void spaeterGestartet(GanzerWegProgramm &p, const char *walk)
{
    QProcess spaeter;
    spaeter.setProcessChannelMode(QProcess::MergedChannels);
    spaeter.start(programPath(), {});
    ASSERT_TRUE(p.warte([&] { return spaeter.state() == QProcess::NotRunning; }, 20'000))
        << "the later start does not end";
    const QString ausgabe = QString::fromUtf8(spaeter.readAll());
    EXPECT_EQ(spaeter.exitCode(), 0) << ausgabe.toStdString();
    EXPECT_TRUE(ausgabe.contains(kLaeuftBereits)) << ausgabe.toStdString();
    EXPECT_TRUE(p.fenster()->windowHandle()->isExposed()) << "the window is not on the screen";

    OtherXClient anderer;
    ASSERT_TRUE(anderer.connected());
    QProcess ohneAntwort;
    ohneAntwort.setProcessChannelMode(QProcess::MergedChannels);
    ohneAntwort.start(programPath(), {});
    ASSERT_TRUE(ohneAntwort.waitForStarted());
    const qint64 pid = ohneAntwort.processId();
    QStringList fenster;
    QElapsedTimer uhr;
    uhr.start();
    // Waits on the process and the display only: to the later start this program hangs.
    while (fenster.isEmpty() && !ohneAntwort.waitForFinished(100) && uhr.elapsed() < 20'000)
        fenster = anderer.shownWindows(pid);
    if (!fenster.isEmpty() &&
        !saveArtifact(anderer.screenPicture(), u"e2e_later_start_%1.png"_s.arg(QLatin1String(walk))))
        ADD_FAILURE() << "the picture of the later start could not be written";
    ohneAntwort.kill();
    ohneAntwort.waitForFinished();
    const QString meldung = QString::fromUtf8(ohneAntwort.readAll());
    EXPECT_EQ(fenster.join(u", "_s).toStdString(), "Tolvek")
        << "the later start shows no window of its own while this one hangs; it ended with " << ohneAntwort.exitCode()
        << ": " << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(kOhneAntwort)) << meldung.toStdString();
}

// In the child: an Xtream account as set up before, a film, an episode or a recording playing over the whole window,
// and then the window closed, SIGTERM, or the window destroyed from outside: the event loop ends with 0 through the
// program's own end. Or the connection to the display cut from outside: the program ends the process from inside the
// event loop.
void vollbildWeg(const VollbildEnde &fall)
{
    QFile aufnahme(QDir(aufnahmeOrdner()).filePath(kAufnahme));
    ASSERT_TRUE(aufnahme.open(QIODevice::ReadOnly));
    const QByteArray strom = aufnahme.readAll();
    GanzerWegAnbieter anbieter(strom);
    anbieter.filmeAlsDatei(strom);
    ASSERT_TRUE(anbieter.start());
    ASSERT_NO_FATAL_FAILURE(einstellungenSpeichern({{u"sourceKind"_s, u"xtream"_s},
                                                    {u"xtreamHost"_s, anbieter.baseUrl()},
                                                    {u"xtreamUsername"_s, kGanzerWegNutzer},
                                                    {u"xtreamPassword"_s, kGanzerWegPasswort},
                                                    {u"recordingsPath"_s, aufnahmeOrdner()},
                                                    {u"tmdbHintShown"_s, true}}));
    // The later starts' lines are read in English; the television's border was settled before.
    if (fall.wie == Ende::vonAussen) {
        ASSERT_NO_FATAL_FAILURE(einstellungenSpeichern(
            {{u"appLanguage"_s, u"en"_s}, {u"tvMode"_s, fall.tv}, {u"bildRandGefragt"_s, true}}));
    }
    schluesselAusDerWurzel();
    GanzerWegProgramm p;
    ASSERT_EQ(p.tv(), fall.tv);
    ASSERT_TRUE(p.starten());
    HomeShell *shell = vomSplashAufLive(p);
    ASSERT_TRUE(shell);

    Gespielt gespielt;
    switch (fall.was) {
    case Vollbild::film: {
        std::function<void()> dabei;
        if (fall.wie == Ende::vonAussen)
            dabei = [&] { spaeterGestartet(p, fall.walk); };
        ASSERT_NO_FATAL_FAILURE(filmImVollbild(p, shell, fall.pausiert, gespielt, dabei));
        break;
    }
    case Vollbild::folge:
        ASSERT_NO_FATAL_FAILURE(folgeImVollbild(p, shell, gespielt));
        break;
    case Vollbild::datei:
        ASSERT_NO_FATAL_FAILURE(dateiImVollbild(p, shell));
        break;
    }
    if (fall.was != Vollbild::datei) {
        EXPECT_TRUE(p.fenster()->isFullScreen()) << "the window goes to full screen with the picture";
    }
    p.bild(u"e2e_end_%1"_s.arg(QString::fromLatin1(fall.walk)));
    if (gespielt.spieler) {
        ASSERT_NO_FATAL_FAILURE(stellenBisZumEnde(gespielt));
    }

    bool mitNull = false;
    switch (fall.wie) {
    case Ende::fenster:
        mitNull = p.beenden();
        break;
    case Ende::signal:
        mitNull = p.durchSignalBeenden(SIGTERM);
        break;
    case Ende::vonAussen:
        mitNull = p.vonAussenZerstoeren();
        break;
    case Ende::anzeigeWeg:
        // Only a walk without a failure gets this far: the parent takes the line as the sign of it.
        ASSERT_FALSE(::testing::Test::HasFailure());
        std::fprintf(stderr, "%s\n", kGekappt);
        std::fflush(stderr);
        ASSERT_TRUE(p.anzeigeKappen()) << "the display does not cut the connection";
        ADD_FAILURE() << "the program runs on without its display";
        return;
    }
    EXPECT_TRUE(mitNull) << "the event loop does not end with 0";
    EXPECT_EQ(KeepAwake::halter(), 0) << "a player still holds the display";
    EXPECT_EQ(PlayerRegistry::offen(), 0) << PlayerRegistry::uebersicht().toStdString();
}

// In the parent: each end of `faelle` on a root of its own; after each the log's last line says how the session ended
// (cleanly, or because the display went away), and the position stored for a film or an episode is neither before
// the one shown just before the end nor past the furthest one the player reported.
void vollbildEnden(std::initializer_list<VollbildEnde> faelle)
{
    // Long enough to play on past the resume point: the recording, and the provider's films and episodes.
    const std::optional<QByteArray> strom = makeTestTransportStream(60);
    if (!strom)
        GTEST_SKIP() << "ffmpeg with libx264 is not installed";
    for (const VollbildEnde &fall : faelle) {
        SCOPED_TRACE(fall.walk);
        TempAppRoot wurzel;
        ASSERT_TRUE(QDir().mkpath(aufnahmeOrdner()));
        QFile aufnahme(QDir(aufnahmeOrdner()).filePath(kAufnahme));
        ASSERT_TRUE(aufnahme.open(QIODevice::WriteOnly));
        aufnahme.write(*strom);
        aufnahme.close();
        // An index file of ours beside it: the recordings area lists only what the program recorded.
        QFile index(aufnahme.fileName() + u".meta.json"_s);
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("{}");
        index.close();
        const DisplayRun lauf =
            fall.tv ? aufDemDisplay(fall.walk, {1920, 1080}) : aufDemDisplay(fall.walk, {1280, 720}, fall.vonAussen());
        if (lauf.skipped)
            GTEST_SKIP() << lauf.output.toStdString();
        if (fall.wie == Ende::anzeigeWeg) {
            // The walk got to the cut without a failure, and the process ended by itself with a code that says
            // something went wrong: it has no display any more.
            EXPECT_TRUE(lauf.output.contains(QLatin1String(kGekappt)) && !lauf.output.contains(u": Failure"_s))
                << lauf.output.toStdString();
            EXPECT_TRUE(lauf.exitCode && *lauf.exitCode != 0) << lauf.output.toStdString();
            ASSERT_NO_FATAL_FAILURE(endeZuletzt(kAnzeigeVerloren));
        } else {
            EXPECT_TRUE(lauf.passed) << lauf.output.toStdString();
            ASSERT_NO_FATAL_FAILURE(endeZuletzt());
        }
        if (fall.was == Vollbild::datei)
            continue;
        QFile datei(gezeigtDatei());
        ASSERT_TRUE(datei.open(QIODevice::ReadOnly)) << "the child wrote no positions";
        const QJsonObject gezeigt = QJsonDocument::fromJson(datei.readAll()).object();
        const QJsonObject stand = profilDaten()
                                      .value(gezeigt.value(u"liste"_s).toString())
                                      .toObject()
                                      .value(QString::number(gezeigt.value(u"id"_s).toInteger()))
                                      .toObject();
        // Positions are kept as the player reported them, in milliseconds: the one stored at the end is a report
        // at or after the one shown.
        const qint64 gespeichert = stand.value(u"pos"_s).toInteger(-1);
        EXPECT_GE(gespeichert, gezeigt.value(u"ms"_s).toInteger())
            << "the stored position is behind the one shown; stored " << QJsonDocument(stand).toJson().toStdString();
        EXPECT_LE(gespeichert, gezeigt.value(u"zuletzt"_s).toInteger())
            << "the stored position is past the furthest one the player reached; stored "
            << QJsonDocument(stand).toJson().toStdString();
    }
}

const VollbildEnde kFilmFenster{"film_window_closed", Vollbild::film, Ende::fenster};
const VollbildEnde kFilmSignal{"film_paused_sigterm", Vollbild::film, Ende::signal, true};
const VollbildEnde kFolgeFenster{"episode_window_closed", Vollbild::folge, Ende::fenster};
const VollbildEnde kFolgeSignal{"episode_sigterm", Vollbild::folge, Ende::signal};
const VollbildEnde kDateiFenster{"file_window_closed", Vollbild::datei, Ende::fenster};
const VollbildEnde kDateiSignal{"file_sigterm", Vollbild::datei, Ende::signal};
const VollbildEnde kFilmZerstoert{"film_window_destroyed", Vollbild::film, Ende::vonAussen};
const VollbildEnde kFilmZerstoertTv{"film_window_destroyed_tv", Vollbild::film, Ende::vonAussen, false, true};
const VollbildEnde kFilmAnzeigeWeg{"film_display_lost", Vollbild::film, Ende::anzeigeWeg};
const VollbildEnde kFolgeAnzeigeWeg{"episode_display_lost", Vollbild::folge, Ende::anzeigeWeg};

// In the child: the walk its parent asked for.
bool alsVollbildWeg()
{
    if (!qEnvironmentVariableIsSet(kSignalEndeKind))
        return false;
    const QByteArray walk = qgetenv("TOLVEK_SIGNAL_ENDE_WALK");
    for (const VollbildEnde &fall : {kFilmFenster, kFilmSignal, kFolgeFenster, kFolgeSignal, kDateiFenster,
                                     kDateiSignal, kFilmZerstoert, kFilmZerstoertTv, kFilmAnzeigeWeg, kFolgeAnzeigeWeg})
        if (walk == fall.walk)
            vollbildWeg(fall);
    return true;
}

} // namespace

// SIGTERM while a live channel plays, and on the next start after one played: each time the program ends with 0, its
// log ends with the clean end, and a profile change made just before is on disk.
TEST(SignalEnde, SigtermDuringAndAfterLivePlaybackEndsAsClosingTheWindowDoes)
{
    if (qEnvironmentVariableIsSet(kSignalEndeKind)) {
        const QByteArray walk = qgetenv("TOLVEK_SIGNAL_ENDE_WALK");
        return signalWeg(walk == kWaehrend.walk ? kWaehrend : kDanach);
    }
    TempAppRoot wurzel;
    QList<qint64> gemerkt;
    for (const SignalEnde &fall : {kWaehrend, kDanach}) {
        SCOPED_TRACE(fall.walk);
        const DisplayRun lauf = aufDemDisplay(fall.walk);
        if (lauf.skipped)
            GTEST_SKIP() << lauf.output.toStdString();
        ASSERT_TRUE(lauf.passed) << lauf.output.toStdString();
        gemerkt << fall.gemerkterFilm;
        ASSERT_NO_FATAL_FAILURE(endeAufDerPlatte(gemerkt));
    }
}

// A film played from its page fills the window; closing the window, and SIGTERM while it is paused, end the program
// with 0 and the clean end, and the film's position is kept as far as it played.
TEST(SignalEnde, AFilmInFullScreenEndsCleanlyAndKeepsItsPosition)
{
    if (alsVollbildWeg())
        return;
    vollbildEnden({kFilmFenster, kFilmSignal});
}

// The same for an episode played from its series' page.
TEST(SignalEnde, AnEpisodeInFullScreenEndsCleanlyAndKeepsItsPosition)
{
    if (alsVollbildWeg())
        return;
    vollbildEnden({kFolgeFenster, kFolgeSignal});
}

// And for a recording in the file player.
TEST(SignalEnde, TheFilePlayerEndsCleanly)
{
    if (alsVollbildWeg())
        return;
    vollbildEnden({kDateiFenster, kDateiSignal});
}

// Another client of the display destroys the window while a film plays over it (as "xdotool windowclose" does), with
// a pointer under a window manager and on a television without one: the program ends as when its window is closed,
// with 0, the clean end and the film's position kept. Before that, a later start finds the window on the screen and
// says so; one while the program hangs shows a window of its own that says it does not answer.
TEST(FensterVonAussen, AWindowDestroyedDuringAFilmEndsTheProgramAsAClose)
{
    if (alsVollbildWeg())
        return;
    vollbildEnden({kFilmZerstoert, kFilmZerstoertTv});
}

// Another client of the display cuts the program's connection to it while a film, and then an episode, plays over
// the whole window (as "xdotool windowkill" does, and as the end of the X server does): the program cannot go on, but
// it keeps the position it played to and ends with a code other than 0, its log's last line saying why.
TEST(FensterVonAussen, ACutDisplayConnectionEndsTheProgramWithThePositionKept)
{
    if (alsVollbildWeg())
        return;
    vollbildEnden({kFilmAnzeigeWeg, kFolgeAnzeigeWeg});
}
