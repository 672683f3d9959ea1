// Hours of use in numbers: the whole program on a private Xvfb against a loopback Xtream provider with 100,000 live
// channels (a few hundred logos, a third of them missing on the server), 100,000 films and 10,000 series, driven by the
// keys of a remote. It zaps to the next channel every 5 s; right away and then every 10 minutes it leaves the player
// for the programme guide (paged through, and Back), the films (a film plays 60 s, is wound on, and Back), the series
// (an episode plays 30 s, and Back) and the search (two letters typed on the screen's keyboard, and Back), and comes
// back to the live player. Every minute it prints resident memory, threads, open descriptors, the crash log's bytes,
// provider requests (per hour, those to the player API and those for missing logos), the interface thread's share of a
// core and its stalls over 100 ms; at the end the stalls by the step they fell in. Targets: after the first 10 minutes
// memory grows by at most 10 MB per hour, threads and descriptors stay flat, no stall over 250 ms.
//
// The account is set up once by a pointer (not measured); the soak is the next start of the program on that root,
// as a television.
//
//   build/bench/tolvek_soak_bench [minutes]      20 minutes when not given

#include "core/bilder/bild_cache.h"
#include "features/home/home_shell.h"
#include "features/live/epg_guide_screen.h"
#include "features/live/live_channel_list.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "features/series/serien_spieler.h"
#include "features/series/series_detail_screen.h"
#include "features/series/series_detail_state.h"
#include "features/series/series_list_screen.h"
#include "features/startup/bild_rand_frage.h"
#include "features/vod/film_player_state.h"
#include "features/vod/vod_detail_screen.h"
#include "features/vod/vod_detail_state.h"
#include "features/vod/vod_list_screen.h"
#include "player/video_view.h"
#include "program_child.h"
#include "support/ganzer_weg_programm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <ranges>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;
using tolvek::bench::ProgramStage;
using tolvek::bench::runAsProgramChild;
using tolvek::bench::runProgramChild;
using tolvek::bench::setUpAccount;

namespace {

constexpr int kKanaele = 100'000;
constexpr int kFilme = 100'000;
constexpr int kSerien = 10'000;
constexpr int kLogos = 300;         // logos shared by the channels
constexpr int kFehlendeLogos = 100; // of them answered with 404
constexpr int kZapMs = 5'000;
constexpr int kRundeMs = 10 * 60'000;
constexpr int kFilmMs = 60'000;
constexpr int kFolgeMs = 30'000;
constexpr int kStauMs = 100;
constexpr double kWachstumZielMiBProStunde = 10.0 * 1e6 / (1024 * 1024);
constexpr int kStauZielMs = 250;
constexpr char kRolle[] = "TOLVEK_SOAK_ROLE";
constexpr char kAdresse[] = "TOLVEK_SOAK_URL";
constexpr char kDauer[] = "TOLVEK_SOAK_MS";
// For looking into what a round leaves behind: minutes between rounds, and a heap trim after each round whose
// effect is printed (it changes what the soak measures afterwards, so it is off unless asked for).
constexpr char kRundenMinuten[] = "TOLVEK_SOAK_ROUND_MIN";
constexpr char kTrimmen[] = "TOLVEK_SOAK_TRIM";
// For finding which step of a round keeps memory: the steps a round takes, e.g. "guide,search" (all when unset).
constexpr char kSchritte[] = "TOLVEK_SOAK_STEPS";

bool schrittGewaehlt(QStringView name)
{
    return !qEnvironmentVariableIsSet(kSchritte) || qEnvironmentVariable(kSchritte).split(u',').contains(name);
}

// Between two rounds: 10 minutes, or as TOLVEK_SOAK_ROUND_MIN asks (the child inherits it).
qint64 rundeMs()
{
    return qEnvironmentVariableIsSet(kRundenMinuten)
               ? std::max(1, qEnvironmentVariableIntValue(kRundenMinuten)) * 60'000LL
               : kRundeMs;
}

double eigenerSpeicherMiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &zeile : status.readAll().split('\n'))
        if (zeile.startsWith("VmRSS:"))
            return zeile.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// What the program holds: memory, the decoded pictures, the widgets and the video views; when asked for, also after
// a heap trim, which tells memory the heap keeps from memory still in use.
void bestand(const char *wann)
{
    const auto zeile = [wann](const char *art) {
        int videos = 0;
        const QWidgetList alle = QApplication::allWidgets();
        for (QWidget *w : alle)
            videos += qobject_cast<VideoView *>(w) != nullptr;
        const BildCache &bilder = BildCache::instance();
        std::printf("held %s%s rss_MiB=%.1f pictures=%d picture_MiB=%.1f live_pictures=%d widgets=%lld "
                    "video_views=%d\n",
                    wann, art, eigenerSpeicherMiB(), bilder.count(), double(bilder.bytes()) / (1024 * 1024),
                    bilder.lebend(), qint64(alle.size()), videos);
    };
    zeile("");
    if (qEnvironmentVariableIsSet(kTrimmen)) {
        malloc_trim(0);
        zeile(", heap trimmed");
    }
    std::fflush(stdout);
}

// The step the walk is in, named in each stall's line.
QByteArray &jetzigerSchritt()
{
    static QByteArray schritt = "start";
    return schritt;
}

// What the walk did, on standard error, so that a broken road says where.
void schritt(const QString &text)
{
    static QElapsedTimer uhr;
    if (!uhr.isValid())
        uhr.start();
    jetzigerSchritt() = text.toUtf8().replace(' ', '_');
    std::fprintf(stderr, "[soak] %6lld s: %s (oben %s, fokus %s)\n", uhr.elapsed() / 1000, qPrintable(text),
                 qPrintable(GanzerWegProgramm::oben()), qPrintable(GanzerWegProgramm::fokus()));
}

// The interface thread's stalls: a timer every 10 ms that reports each gap over 100 ms on standard output.
class StauWache : public QObject
{
public:
    StauWache()
    {
        m_uhr.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 jetzt = m_uhr.elapsed();
            if (const qint64 luecke = jetzt - m_letzte; luecke > kStauMs) {
                std::printf("stall %lld %s\n", luecke, jetzigerSchritt().constData());
                std::fflush(stdout);
            }
            m_letzte = jetzt;
        });
        m_timer.start(10);
    }

private:
    QElapsedTimer m_uhr;
    QTimer m_timer;
    qint64 m_letzte = 0;
};

class Soak
{
public:
    explicit Soak(GanzerWegProgramm &p) : m_p(p) {}

    // Waits `ms` with the event loop running.
    static void ruhen(int ms) { QTest::qWait(ms); }

    HomeShell *shell() const { return qobject_cast<HomeShell *>(Navigator::instance().top()); }

    // Back until the home shell is on top.
    bool zurHeimat()
    {
        for (int i = 0; i < 6 && GanzerWegProgramm::oben() != u"HomeShell"_s; ++i) {
            m_p.taste(Qt::Key_Escape);
            (void)m_p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }, 3'000);
        }
        return GanzerWegProgramm::oben() == u"HomeShell"_s;
    }

    // Over the rail to the area `ziel` ("rail-live", "rail-vod", "rail-series").
    bool bereich(const QString &ziel, int index)
    {
        if (!zurHeimat())
            return false;
        if (shell()->current() == index)
            return true;
        for (int i = 0; i < 8 && !GanzerWegProgramm::fokus().startsWith(u"rail-"_s); ++i) {
            const QString vorher = GanzerWegProgramm::fokus();
            m_p.taste(Qt::Key_Left);
            (void)QTest::qWaitFor([&] { return GanzerWegProgramm::fokus() != vorher; }, 500);
        }
        if (!GanzerWegProgramm::fokus().startsWith(u"rail-"_s))
            return false;
        const int richtung = index < shell()->current() ? Qt::Key_Up : Qt::Key_Down;
        if (!m_p.hin(ziel, richtung) && !m_p.hin(ziel, richtung == Qt::Key_Up ? Qt::Key_Down : Qt::Key_Up))
            return false;
        m_p.taste(Qt::Key_Return);
        return m_p.warte([&] { return shell() && shell()->current() == index; });
    }

    // From the live list's current channel into the live player.
    bool insLivePlayer()
    {
        if (!bereich(u"rail-live"_s, 1))
            return false;
        auto *live = qobject_cast<LiveScreen *>(shell()->bildschirm(1));
        if (!live || !m_p.warte([&] {
                return live->state()->stand() == LiveScreenState::Stand::geladen && live->list()->isVisible() &&
                       live->list()->currentIndex().isValid();
            }, 60'000))
            return false;
        const int zeile = live->list()->currentIndex().row();
        if (zeile >= live->state()->rows().size())
            return false;
        const QString kanal = QString::number(live->state()->rows()[zeile].channel.streamId());
        if (GanzerWegProgramm::fokus() != kanal) {
            if (GanzerWegProgramm::fokus().startsWith(u"rail-"_s))
                m_p.taste(Qt::Key_Right);
            if (GanzerWegProgramm::fokus() != kanal && !m_p.hin(kanal, Qt::Key_Right) && !m_p.hin(kanal, Qt::Key_Down))
                return false;
        }
        // OK plays the channel in the preview, the next OK opens the player.
        for (int i = 0; i < 3 && !qobject_cast<LivePlayerScreen *>(Navigator::instance().top()); ++i) {
            m_p.taste(Qt::Key_Return);
            (void)m_p.warte([] { return qobject_cast<LivePlayerScreen *>(Navigator::instance().top()) != nullptr; },
                            3'000);
        }
        return qobject_cast<LivePlayerScreen *>(Navigator::instance().top()) != nullptr;
    }

    // The films: the grid's third tile, its page, Play, 60 s with two steps on, Back to the grid.
    bool film()
    {
        schritt(u"zu den filmen"_s);
        if (!bereich(u"rail-vod"_s, 2))
            return false;
        auto *filme = qobject_cast<VodListScreen *>(shell()->bildschirm(2));
        if (!filme || !m_p.warte([&] { return filme->state()->stand() == VodListState::Stand::geladen; }, 60'000))
            return false;
        if (GanzerWegProgramm::fokus().startsWith(u"rail-"_s))
            m_p.taste(Qt::Key_Right);
        if (!GanzerWegProgramm::fokus().startsWith(u"film-"_s) && !m_p.hin(u"film-0"_s, Qt::Key_Right))
            return false;
        if (!m_p.hin(u"film-2"_s, Qt::Key_Right))
            return false;
        m_p.taste(Qt::Key_Return);
        VodDetailScreen *seite = nullptr;
        if (!m_p.warte([&] { return (seite = qobject_cast<VodDetailScreen *>(Navigator::instance().top())); }))
            return false;
        if (!m_p.warte([&] { return seite->state().detailsFertig() && seite->state().spieler().bereit(); }) ||
            !m_p.hin(u"poster-play"_s, Qt::Key_Up))
            return false;
        m_p.taste(Qt::Key_Return);
        if (!m_p.warte([&] { return seite->state().spieler().playing(); }, 20'000))
            return false;
        schritt(u"film spielt"_s);
        ruhen(kFilmMs / 2);
        m_p.taste(Qt::Key_Right);
        ruhen(1'000);
        m_p.taste(Qt::Key_Right);
        ruhen(kFilmMs / 2 - 1'000);
        return zurHeimat();
    }

    // The series: the first tile, its page, the first episode for 30 s, Back to the grid.
    bool folge()
    {
        schritt(u"zu den serien"_s);
        if (!bereich(u"rail-series"_s, 3))
            return false;
        auto *serien = qobject_cast<SeriesListScreen *>(shell()->bildschirm(3));
        if (!serien || !m_p.warte([&] {
                return serien->state()->stand() == SeriesListState::Stand::geladen &&
                       !serien->state()->categoryLoading();
            }, 60'000))
            return false;
        if (GanzerWegProgramm::fokus().startsWith(u"rail-"_s))
            m_p.taste(Qt::Key_Right);
        if (GanzerWegProgramm::fokus().startsWith(u"cat"_s))
            m_p.taste(Qt::Key_Right);
        if (!GanzerWegProgramm::fokus().startsWith(u"serie-"_s) && !m_p.hin(u"serie-0"_s, Qt::Key_Down))
            return false;
        m_p.taste(Qt::Key_Return);
        SeriesDetailScreen *seite = nullptr;
        if (!m_p.warte([&] { return (seite = qobject_cast<SeriesDetailScreen *>(Navigator::instance().top())); }))
            return false;
        if (!m_p.warte([&] { return seite->state().detailsFertig() && seite->state().spielerBereit(); }) ||
            !m_p.hin(u"folge-%1"_s.arg(kGanzerWegErsteFolge), Qt::Key_Down))
            return false;
        m_p.taste(Qt::Key_Return);
        if (!m_p.warte([&] { return seite->spieler() && seite->spieler()->playing(); }, 20'000))
            return false;
        schritt(u"folge spielt"_s);
        ruhen(kFolgeMs);
        return zurHeimat();
    }

    // The programme guide of the live list's channels: opened from the category column, paged down and along the
    // hours, Back.
    bool guide()
    {
        schritt(u"zum guide"_s);
        if (!bereich(u"rail-live"_s, 1))
            return false;
        auto *live = qobject_cast<LiveScreen *>(shell()->bildschirm(1));
        if (!live || !m_p.warte([&] { return live->state()->stand() == LiveScreenState::Stand::geladen; }, 60'000))
            return false;
        if (GanzerWegProgramm::fokus().startsWith(u"rail-"_s))
            m_p.taste(Qt::Key_Right);
        // Left from the list reaches the category column on the shown category; the guide heads the column.
        for (int i = 0; i < 3 && !GanzerWegProgramm::fokus().startsWith(u"cat-"_s); ++i)
            m_p.taste(Qt::Key_Left);
        if (!GanzerWegProgramm::fokus().startsWith(u"cat-"_s) || !m_p.hin(u"cat-guide"_s, Qt::Key_Up))
            return false;
        m_p.taste(Qt::Key_Return);
        if (!m_p.warte([] { return qobject_cast<EpgGuideScreen *>(Navigator::instance().top()) != nullptr; }))
            return false;
        schritt(u"guide offen"_s);
        ruhen(3'000);
        for (int i = 0; i < 20; ++i) {
            m_p.taste(i % 5 == 4 ? Qt::Key_Right : Qt::Key_Down);
            ruhen(500);
        }
        return zurHeimat();
    }

    // The search: two letters typed on the screen's keyboard, the hits shown a while, Back.
    bool suche()
    {
        schritt(u"zur suche"_s);
        if (!bereich(u"rail-search"_s, 8))
            return false;
        if (GanzerWegProgramm::fokus().startsWith(u"rail-"_s))
            m_p.taste(Qt::Key_Right);
        // The field's focus stop on a television is the text field's own.
        if (GanzerWegProgramm::fokus() != u"tv-field"_s && !m_p.hin(u"tv-field"_s, Qt::Key_Down) &&
            !m_p.hin(u"tv-field"_s, Qt::Key_Up))
            return false;
        m_p.taste(Qt::Key_Return);
        schritt(u"suche tippt"_s);
        m_p.amBildschirmTippen(u"ti"_s);
        ruhen(5'000);
        return zurHeimat();
    }

    bool zurueckZuLive()
    {
        schritt(u"zurueck zu live"_s);
        return insLivePlayer();
    }

private:
    GanzerWegProgramm &m_p;
};

// The soak itself, as a television: zaps every 5 s, and every 10 minutes a film, an episode and back.
int soak()
{
    const qint64 dauer = qEnvironmentVariable(kDauer).toLongLong();
    schluesselAusDerWurzel();
    StauWache wache;
    GanzerWegProgramm p;
    if (!p.starten() || !p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }, 60'000))
        return 2;
    p.taste(Qt::Key_Return);
    // The television's first start asks for the picture's border once.
    if (p.warte([] { return GanzerWegProgramm::oben() == u"BildRandFrage"_s; }, 10'000)) {
        auto *frage = qobject_cast<BildRandFrage *>(Navigator::instance().top());
        if (!p.hin(u"bildrand-passt-so"_s, Qt::Key_Down) || !frage || !p.warte([&] { return !frage->gesperrt(); }))
            return 3;
        p.taste(Qt::Key_Return);
    }
    if (!p.warte([] { return GanzerWegProgramm::oben() == u"HomeShell"_s; }, 60'000))
        return 3;
    Soak s(p);
    if (!s.insLivePlayer()) {
        schritt(u"kein Live-Player"_s);
        return 4;
    }
    schritt(u"zappen"_s);
    QElapsedTimer uhr;
    uhr.start();
    // The first round comes right away: it loads the films' and series' catalogues, which the program keeps, so
    // the memory measured from minute 10 on is that of a program whose every road has been walked once.
    const qint64 runde = rundeMs();
    qint64 naechsteRunde = 0;
    bestand("start");
    int zaps = 0;
    while (uhr.elapsed() < dauer) {
        if (uhr.elapsed() >= naechsteRunde) {
            naechsteRunde += runde;
            bestand("before round");
            const bool g = !schrittGewaehlt(u"guide") || s.guide();
            schritt(g ? u"guide fertig"_s : u"guide misslungen"_s);
            const bool f = !schrittGewaehlt(u"film") || s.film();
            schritt(f ? u"film fertig"_s : u"film misslungen"_s);
            bestand("after film");
            const bool e = !schrittGewaehlt(u"episode") || s.folge();
            schritt(e ? u"folge fertig"_s : u"folge misslungen"_s);
            bestand("after episode");
            const bool su = !schrittGewaehlt(u"search") || s.suche();
            schritt(su ? u"suche fertig"_s : u"suche misslungen"_s);
            const bool l = s.zurueckZuLive();
            schritt(l ? u"zappen"_s : u"zurueck zu live misslungen"_s);
            std::printf("round guide=%d film=%d episode=%d search=%d live=%d\n", g, f, e, su, l);
            bestand("after round");
            continue;
        }
        if (!qobject_cast<LivePlayerScreen *>(Navigator::instance().top()) && !s.zurueckZuLive()) {
            Soak::ruhen(kZapMs);
            continue;
        }
        p.taste(Qt::Key_Up);
        ++zaps;
        Soak::ruhen(kZapMs);
    }
    std::printf("zaps %d\n", zaps);
    std::fflush(stdout);
    return p.beenden() ? 0 : 6;
}

// The provider's lists at soak size: channels with shared logos (some missing), films and series with posters.
QByteArray kanalListe(const QString &basis)
{
    QJsonArray liste;
    for (int id = 1; id <= kKanaele; ++id) {
        const int logo = id % kLogos;
        const QString pfad = logo < kFehlendeLogos ? u"/logo-fehlt/%1.png"_s : u"/plakat/%1.png"_s;
        liste.append(QJsonObject{{u"num"_s, id},
                                 {u"name"_s, GanzerWegAnbieter::kanalName(id)},
                                 {u"stream_type"_s, u"live"_s},
                                 {u"stream_id"_s, id},
                                 {u"stream_icon"_s, basis + pfad.arg(logo)},
                                 {u"epg_channel_id"_s, u"kanal%1"_s.arg(id)},
                                 {u"category_id"_s, QString::number(GanzerWegAnbieter::kategorieVon(id) + 1)},
                                 {u"tv_archive"_s, 0}});
    }
    return QJsonDocument(liste).toJson(QJsonDocument::Compact);
}

QByteArray filmListe(const QString &basis)
{
    QJsonArray liste;
    for (int id = kGanzerWegErsterFilm; id < kGanzerWegErsterFilm + kFilme; ++id)
        liste.append(QJsonObject{{u"num"_s, id - kGanzerWegErsterFilm + 1},
                                 {u"name"_s, GanzerWegAnbieter::filmName(id)},
                                 {u"stream_type"_s, u"movie"_s},
                                 {u"stream_id"_s, id},
                                 {u"stream_icon"_s, u"%1/plakat/%2.png"_s.arg(basis).arg(id % 5000)},
                                 {u"rating"_s, QString::number(5 + id % 5)},
                                 {u"year"_s, QString::number(1990 + id % 35)},
                                 {u"added"_s, QString::number(1'700'000'000 + id * 60)},
                                 {u"category_id"_s, GanzerWegAnbieter::filmKategorieId(id)},
                                 {u"container_extension"_s, u"ts"_s}});
    return QJsonDocument(liste).toJson(QJsonDocument::Compact);
}

QByteArray serienListe(const QString &basis)
{
    QJsonArray liste;
    for (int id = kGanzerWegErsteSerie; id < kGanzerWegErsteSerie + kSerien; ++id)
        liste.append(QJsonObject{
            {u"num"_s, id - kGanzerWegErsteSerie + 1},
            {u"name"_s, GanzerWegAnbieter::serienName(id)},
            {u"series_id"_s, id},
            {u"cover"_s, u"%1/plakat/%2.png"_s.arg(basis).arg(id % 5000)},
            {u"rating"_s, QString::number(5 + id % 5)},
            {u"year"_s, QString::number(2000 + id % 25)},
            {u"last_modified"_s, QString::number(1'700'000'000 + id)},
            {u"category_id"_s,
             QString::number(300 + (id - kGanzerWegErsteSerie) % kGanzerWegSerienKategorien.size())}});
    return QJsonDocument(liste).toJson(QJsonDocument::Compact);
}

// One minute's figures of the child process.
struct Probe
{
    double rssMiB = 0;
    double anonMiB = 0;
    int threads = 0;
    int fds = 0;
    qint64 logBytes = 0;
    qsizetype requests = 0;
    qsizetype apiRequests = 0;
    qsizetype logoRequests = 0;
    qint64 uiTicks = 0;
    qint64 allTicks = 0;
};

QByteArray lesen(const QString &pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// utime + stime of a /proc stat line, in clock ticks.
qint64 ticks(const QByteArray &stat)
{
    const QList<QByteArray> felder = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return felder.size() > 12 ? felder[11].toLongLong() + felder[12].toLongLong() : 0;
}

Probe messen(qint64 pid, const QString &crashLog, HttpTestServer &server)
{
    Probe m;
    const QString proc = u"/proc/%1"_s.arg(pid);
    for (const QByteArray &zeile : lesen(proc + u"/status"_s).split('\n')) {
        if (zeile.startsWith("VmRSS:"))
            m.rssMiB = zeile.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        if (zeile.startsWith("RssAnon:"))
            m.anonMiB = zeile.mid(8).trimmed().split(' ').value(0).toDouble() / 1024;
        if (zeile.startsWith("Threads:"))
            m.threads = zeile.mid(8).trimmed().toInt();
    }
    m.fds = int(QDir(proc + u"/fd"_s).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    m.logBytes = QFileInfo(crashLog).size();
    m.requests = server.requests().size();
    m.logoRequests = std::ranges::count_if(server.requests(), [](const HttpTestServer::Request &r) {
        return r.target.startsWith("/logo-fehlt/");
    });
    // The player API's requests, which the provider's hourly gate counts (streams and pictures it does not).
    m.apiRequests = std::ranges::count_if(server.requests(), [](const HttpTestServer::Request &r) {
        return r.target.startsWith("/player_api.php");
    });
    m.uiTicks = ticks(lesen(proc + u"/task/%1/stat"_s.arg(pid)));
    m.allTicks = ticks(lesen(proc + u"/stat"_s));
    return m;
}

// The child's role: the account's setup once, or the soak.
int alsKind()
{
    return qgetenv(kRolle) == "einrichten" ? setUpAccount(qEnvironmentVariable(kAdresse), 120'000) : soak();
}

int alsMessung(int argc, char **argv)
{
    // The provider draws its posters: this side needs a picture toolkit, though no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Tolvek"_s);
    const int minuten = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    // Each stream runs far longer than the soak: 20 s sent 1,000 times.
    const std::unique_ptr<ProgramStage> buehne = ProgramStage::make("soak", 1'000, kKanaele);
    if (!buehne)
        return 0;
    GanzerWegAnbieter &anbieter = buehne->provider();
    const QString basis = anbieter.baseUrl();
    anbieter.api().answer(u"get_live_streams"_s, kanalListe(basis));
    anbieter.api().answer(u"get_vod_streams"_s, filmListe(basis));
    anbieter.api().answer(u"get_series"_s, serienListe(basis));

    const auto kind = [&](const char *rolle, qint64 dauerMs, const std::function<void(QProcess &)> &laeuft) {
        QProcessEnvironment umgebung;
        umgebung.insert(QString::fromLatin1(kRolle), QString::fromLatin1(rolle));
        umgebung.insert(QString::fromLatin1(kAdresse), basis);
        umgebung.insert(QString::fromLatin1(kDauer), QString::number(dauerMs));
        QProcess prozess;
        prozess.setProcessChannelMode(QProcess::SeparateChannels);
        prozess.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&prozess, &QProcess::readyReadStandardError, &prozess, [&prozess] {
            std::fputs(prozess.readAllStandardError().constData(), stderr);
        });
        return runProgramChild(prozess, buehne->display(), umgebung, dauerMs + 300'000, rolle, laeuft);
    };
    if (!kind("einrichten", 0, {}))
        return 1;
    // The soak's start is a television's.
    {
        const QString ordner = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QFile settings(ordner + u"/settings.json"_s);
        QJsonObject alle;
        if (settings.open(QIODevice::ReadOnly))
            alle = QJsonDocument::fromJson(settings.readAll()).object();
        settings.close();
        alle.insert(u"tvMode"_s, true);
        if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        settings.write(QJsonDocument(alle).toJson());
    }
    // The child's support folder: the platform's, below the root's own data folder.
    const QString crashLog = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/crash.log"_s;
    const long tickProSekunde = sysconf(_SC_CLK_TCK);

    std::vector<Probe> proben;
    struct Stau
    {
        int minute;
        qint64 ms;
        QByteArray schritt;
    };
    std::vector<Stau> staus;
    std::vector<QString> runden;
    QTimer takt;
    QElapsedTimer uhr;
    QByteArray rest;
    const bool ok = kind("soak", qint64(minuten) * 60'000, [&](QProcess &prozess) {
        const qint64 pid = prozess.processId();
        uhr.start();
        const QString kopf = u"minute  rss_MiB  anon_MiB  threads  fds  log_bytes  req/h  api/h  404logo/h  ui_core%  "
                             "proc_core%  stalls>100ms  max_ms"_s;
        std::printf("%s\n", qPrintable(kopf));
        std::fflush(stdout);
        proben.push_back(messen(pid, crashLog, anbieter.api().server()));
        QObject::connect(&prozess, &QProcess::readyReadStandardOutput, &prozess, [&] {
            rest += prozess.readAllStandardOutput();
            qsizetype ende;
            while ((ende = rest.indexOf('\n')) >= 0) {
                const QByteArray zeile = rest.left(ende).trimmed();
                rest.remove(0, ende + 1);
                if (zeile.startsWith("stall ")) {
                    const QList<QByteArray> teile = zeile.split(' ');
                    staus.push_back({int(uhr.elapsed() / 60'000), teile.value(1).toLongLong(), teile.value(2)});
                }
                else if (!zeile.isEmpty())
                    runden.push_back(QString::fromUtf8(zeile));
            }
        });
        QObject::connect(&takt, &QTimer::timeout, &prozess, [&, pid] {
            const Probe jetzt = messen(pid, crashLog, anbieter.api().server());
            const Probe &vorher = proben.back();
            const int minute = int(proben.size());
            int anzahl = 0;
            qint64 laengste = 0;
            for (const auto &[m, ms, _] : staus)
                if (m == minute - 1) {
                    ++anzahl;
                    laengste = std::max(laengste, ms);
                }
            const double sekunden = 60.0;
            std::printf("%6d  %7.1f  %8.1f  %7d  %3d  %9lld  %5lld  %5lld  %9lld  %8.1f  %10.1f  %12d  %6lld\n", minute,
                        jetzt.rssMiB, jetzt.anonMiB, jetzt.threads, jetzt.fds, jetzt.logBytes,
                        qint64(jetzt.requests - vorher.requests) * 60,
                        qint64(jetzt.apiRequests - vorher.apiRequests) * 60,
                        qint64(jetzt.logoRequests - vorher.logoRequests) * 60,
                        100.0 * double(jetzt.uiTicks - vorher.uiTicks) / double(tickProSekunde) / sekunden,
                        100.0 * double(jetzt.allTicks - vorher.allTicks) / double(tickProSekunde) / sekunden, anzahl,
                        laengste);
            std::fflush(stdout);
            proben.push_back(jetzt);
        });
        takt.start(60'000);
    });
    takt.stop();
    for (const QString &r : runden)
        std::printf("child: %s\n", qPrintable(r));
    if (!ok || proben.size() < 2)
        return 1;

    // The verdicts, from minute 10 on (or from the start of a shorter run).
    const std::size_t ab = std::min<std::size_t>(10, proben.size() - 2);
    const Probe &anfang = proben[ab];
    const Probe &schluss = proben.back();
    const double stunden = double(proben.size() - 1 - ab) / 60.0;
    const double wachstum = (schluss.rssMiB - anfang.rssMiB) / stunden;
    auto [tMin, tMax] = std::ranges::minmax(proben | std::views::drop(ab), {}, &Probe::threads);
    auto [fMin, fMax] = std::ranges::minmax(proben | std::views::drop(ab), {}, &Probe::fds);
    qint64 laengster = 0;
    for (const Stau &st : staus)
        laengster = std::max(laengster, st.ms);
    QSet<QByteArray> logos;
    for (const HttpTestServer::Request &r : anbieter.api().server().requests())
        if (r.target.startsWith("/logo-fehlt/"))
            logos.insert(r.target);
    const double alleStunden = double(proben.size() - 1) / 60.0;
    std::printf("Soak of %zu minutes, %d live channels, %d films, %d series on the loopback provider:\n",
                proben.size() - 1, kKanaele, kFilme, kSerien);
    std::printf("  memory from minute %zu: %.1f -> %.1f MiB, %+.1f MiB per hour (target at most %.1f: %s)\n", ab,
                anfang.rssMiB, schluss.rssMiB, wachstum, kWachstumZielMiBProStunde,
                wachstum <= kWachstumZielMiBProStunde ? "met" : "missed");
    // A minute before each round the program is zapping again in the same state, so the growth between those
    // minutes tells what each hour keeps.
    const std::size_t rundeMin = std::size_t(rundeMs() / 60'000);
    std::printf("  memory a minute before each round:");
    for (std::size_t m = rundeMin - 1; m < proben.size(); m += rundeMin)
        std::printf(" %zu: %.1f", m, proben[m].rssMiB);
    std::printf(" MiB\n");
    if (const std::size_t von = rundeMin - 1, bis = (proben.size() - 1 + 1) / rundeMin * rundeMin - 1;
        bis > von && bis < proben.size()) {
        const double h = double(bis - von) / 60.0;
        std::printf("  memory from minute %zu to %zu (a minute before a round each): %.1f -> %.1f MiB, %+.1f MiB "
                    "per hour\n",
                    von, bis, proben[von].rssMiB, proben[bis].rssMiB, (proben[bis].rssMiB - proben[von].rssMiB) / h);
    }
    std::printf("  threads %d..%d, descriptors %d..%d from minute %zu (target flat: %s)\n", tMin.threads,
                tMax.threads, fMin.fds, fMax.fds, ab,
                tMin.threads == tMax.threads && fMin.fds == fMax.fds ? "met" : "missed");
    std::printf("  stalls over %d ms: %zu, longest %lld ms (target none over %d ms: %s)\n", kStauMs, staus.size(),
                laengster, kStauZielMs, laengster <= kStauZielMs ? "met" : "missed");
    std::map<QByteArray, std::tuple<int, int, qint64>> jeSchritt; // over 100 ms, over 250 ms, longest
    for (const Stau &st : staus) {
        auto &[anzahl, lang, laengste] = jeSchritt[st.schritt];
        ++anzahl;
        lang += st.ms > kStauZielMs;
        laengste = std::max(laengste, st.ms);
    }
    for (const auto &[name, werte] : jeSchritt)
        std::printf("    in step %-26s %5d over %d ms, %4d over %d ms, longest %lld ms\n", name.constData(),
                    std::get<0>(werte), kStauMs, std::get<1>(werte), kStauZielMs, std::get<2>(werte));
    std::printf("  crash log: %lld bytes written, %.0f bytes per hour\n", schluss.logBytes - proben.front().logBytes,
                double(schluss.logBytes - proben.front().logBytes) / alleStunden);
    std::printf("  provider requests: %lld per hour, %lld of them to the player API (the gate admits 900); missing "
                "logos: %lld requests for %lld addresses\n",
                qint64(double(schluss.requests - proben.front().requests) / alleStunden),
                qint64(double(schluss.apiRequests - proben.front().apiRequests) / alleStunden),
                qint64(schluss.logoRequests - proben.front().logoRequests), qint64(logos.size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return qEnvironmentVariableIsSet(kRolle) ? runAsProgramChild(argc, argv, alsKind) : alsMessung(argc, argv);
}
