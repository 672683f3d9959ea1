// The whole program ended by a signal, as a logout, a shutdown or a service manager ends it: during live playback
// and after it, it ends as when its window is closed.

#include "core/playback/player_registry.h"
#include "core/profiles/profile_manager.h"
#include "features/home/home_shell.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "player/keep_awake.h"
#include "root/navigator.h"
#include "support/display_run.h"
#include "support/ffmpeg_stream.h"
#include "support/ganzer_weg_programm.h"
#include "support/temp_app_root.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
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

// The live list of an M3U playlist on the provider, stored as an earlier setup left it.
void playlistSpeichern(const GanzerWegAnbieter &anbieter)
{
    ASSERT_TRUE(QDir().mkpath(datenOrdner()));
    QFile settings(datenOrdner() + u"/settings.json"_s);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QJsonObject werte{
        {u"sourceKind"_s, u"m3u"_s}, {u"m3uUrl"_s, anbieter.baseUrl() + u"/liste.m3u"_s}, {u"tmdbHintShown"_s, true}};
    settings.write(QJsonDocument(werte).toJson());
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
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    QElapsedTimer uhr;
    uhr.start();
    QTimer waechter;
    waechter.setSingleShot(true);
    QObject::connect(&waechter, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    waechter.start(10'000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the signal did not end the event loop";
    EXPECT_LT(uhr.elapsed(), 5'000);
    EXPECT_EQ(KeepAwake::halter(), 0) << "a player still holds the display";
    EXPECT_EQ(PlayerRegistry::offen(), 0) << PlayerRegistry::uebersicht().toStdString();
}

// In the parent, once the child has ended: the clean end is the log's last line, and the watch list on disk holds
// `filme`.
void endeAufDerPlatte(const QList<qint64> &filme)
{
    QFile log(datenOrdner() + u"/crash.log"_s);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QByteArray text = log.readAll().trimmed();
    EXPECT_TRUE(text.mid(text.lastIndexOf('\n') + 1).endsWith("SITZUNG ENDE sauber")) << text.right(1500).toStdString();

    QFile profile(datenOrdner() + u"/profiles.json"_s);
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QString aktiv = QJsonDocument::fromJson(profile.readAll()).object().value(u"active"_s).toString();
    QFile daten(datenOrdner() + u"/profile_%1.json"_s.arg(aktiv));
    ASSERT_TRUE(daten.open(QIODevice::ReadOnly)) << daten.fileName().toStdString();
    const QJsonArray gemerkt =
        QJsonDocument::fromJson(daten.readAll()).object().value(u"gemerkt"_s).toObject().value(u"vod"_s).toArray();
    for (const qint64 film : filme)
        EXPECT_TRUE(gemerkt.contains(QJsonValue(film))) << film << " is not on the watch list on disk";
}

} // namespace

// SIGTERM while a live channel plays, and on the next start after one played: each time the program ends with 0 in
// a few seconds, its log ends with the clean end, and a profile change made just before is on disk.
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
        QProcessEnvironment umgebung;
        umgebung.insert(u"TOLVEK_SIGNAL_ENDE_WALK"_s, QString::fromLatin1(fall.walk));
        const DisplayRun lauf = runOnDisplay(kSignalEndeKind, umgebung, {1280, 720});
        if (lauf.skipped)
            GTEST_SKIP() << lauf.output.toStdString();
        ASSERT_TRUE(lauf.passed) << lauf.output.toStdString();
        gemerkt << fall.gemerkterFilm;
        ASSERT_NO_FATAL_FAILURE(endeAufDerPlatte(gemerkt));
    }
}
