// Live TV against a real-time source in numbers: the whole program on a private Xvfb against a loopback Xtream
// provider whose channels are sent as a broadcast sends them (the live clip at exactly its bit rate, each connection
// joined at an arbitrary packet, looped for ever; with a burst at each start when asked). After a zap in the live
// player it counts, for 20 s, the frames its video view puts on screen and the stalls (the picture standing 0.5 s or
// more), against a plain libmpv player with the engine's defaults on a channel of the same source in a view of the
// same size, counted the same way. Targets: frames at least 0.95 x the plain player's, stalls at most the plain
// player's. It also tells how often the window is composed while the ring turns over a standing picture, how often the
// ring paints meanwhile (target: at most 1.5 x its steps a second), how long after the new channel's frames follow one
// another the ring goes (target: at most 1 s) and the longest a standing picture goes without the ring (target: at
// most 600 ms, the ring's own wait of 400 ms and the moment of showing it).
//
// The account is set up once by keys (not measured). Each run is a start of the program on that root: while the
// program waits on its list the plain player plays alone; then a channel opens in the program's player, plays for a
// few seconds and is zapped away from. Run it on two cores to see a small box: `taskset -c 0,1 ...`.
//
//   build/bench/tolvek_live_bench [runs] [burst seconds]      3 runs and no burst when not given

#include "features/home/home_shell.h"
#include "features/live/live_channel_list.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "features/live/picture_motion.h"
#include "features/shared/lade_ring.h"
#include "median.h"
#include "plain_mpv_view.h"
#include "player/frame_clock.h"
#include "player/video_view.h"
#include "program_child.h"
#include "support/ffmpeg_stream.h"
#include "support/ganzer_weg_programm.h"
#include "support/live_bild_zaehler.h"
#include "support/live_stream_server.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvek;
using namespace tolvek::test;
using tolvek::bench::PlainMpvView;
using tolvek::bench::programChildOutput;
using tolvek::bench::ProgramStage;
using tolvek::bench::runAsProgramChild;
using tolvek::bench::setUpAccount;
using namespace Qt::StringLiterals;

namespace {

constexpr int kKanaele = 40;
constexpr qint64 kFensterMs = 20'000;
constexpr qint64 kStandMs = 500;
constexpr qint64 kVorZapMs = 4'000;
constexpr double kBildZiel = 0.95;
// The ring turns once a second in its steps: a paint at each of them, and some for its showing.
constexpr double kRingMalZiel = 1.5 * LadeRing::kSchritte;
constexpr qint64 kRingWegZielMs = 1'000;
constexpr qint64 kOhneRingZielMs = 600;
constexpr char kRolle[] = "TOLVEK_LIVE_BENCH_ROLE";
constexpr char kAdresse[] = "TOLVEK_LIVE_BENCH_URL";

// What one view showed in the window after its zap or open.
struct Zaehlung
{
    int bilder = 0;
    int stillstaende = 0;
    qint64 standMs = 0; ///< time the picture stood in stalls
    qint64 ersteMs = 0; ///< from the zap to the first new frame
};

// The frames shown in the window from `abMs` on: a picture that stands 0.5 s or more after the first frame is a
// stall, up to the window's end.
Zaehlung auswerten(const QList<qint64> &bilder, qint64 abMs)
{
    Zaehlung z;
    std::optional<qint64> vorige;
    const auto stand = [&z](qint64 ms) {
        if (ms >= kStandMs) {
            ++z.stillstaende;
            z.standMs += ms;
        }
    };
    for (const qint64 t : bilder) {
        if (t < abMs || t > abMs + kFensterMs)
            continue;
        ++z.bilder;
        if (vorige)
            stand(t - *vorige);
        else
            z.ersteMs = t - abMs;
        vorige = t;
    }
    if (vorige)
        stand(abMs + kFensterMs - *vorige);
    return z;
}

// Counts the paints of a widget.
class Malzaehler : public QObject
{
public:
    explicit Malzaehler(QWidget *widget) { widget->installEventFilter(this); }
    int gemalt = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        gemalt += event->type() == QEvent::Paint;
        return false;
    }
};

// The ring's course after a tune at `getunt`, from its looks every few ms (`ring`) and the new frames (`bilder`): how
// long after the frames first followed one another for 100 ms (none coming 400 ms after the one before) it went, and
// the longest it was missing over a standing picture (the tune's until a second new frame follows the first, later
// one since its last new frame).
struct RingLauf
{
    qint64 wegNachMs = -1; ///< none: it did not go, or the frames never followed one another
    qint64 ohneRingMs = 0;
};

RingLauf ringLesen(const QList<std::pair<qint64, bool>> &ring, const QList<qint64> &bilder, qint64 getunt)
{
    RingLauf lauf;
    std::optional<qint64> fliesst;
    for (qsizetype i = 1, ab = 0; i < bilder.size() && !fliesst; ++i) {
        if (bilder[i] - bilder[i - 1] >= PictureMotion::kStandMs)
            ab = i;
        else if (bilder[i] - bilder[ab] >= PictureMotion::kFlowMs)
            fliesst = bilder[i];
    }
    for (const auto &[t, sichtbar] : ring) {
        if (t < getunt)
            continue;
        if (fliesst && t >= *fliesst && !sichtbar && lauf.wegNachMs < 0)
            lauf.wegNachMs = t - *fliesst;
        const qsizetype gezeigt = std::upper_bound(bilder.cbegin(), bilder.cend(), t) - bilder.cbegin();
        if (!sichtbar)
            lauf.ohneRingMs = std::max(lauf.ohneRingMs, t - (gezeigt < 2 ? getunt : bilder[gezeigt - 1]));
    }
    return lauf;
}

// One measured start: the plain player, then the program's player zapped once; prints both counts.
int messen()
{
    schluesselAusDerWurzel();
    GanzerWegProgramm p;
    if (!p.starten() || !p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }))
        return 2;
    p.taste(Qt::Key_Return);
    LiveScreen *live = nullptr;
    const bool liste = p.warte(
        [&] {
            auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
            live = shell && shell->current() == 1 ? qobject_cast<LiveScreen *>(shell->bildschirm(1)) : nullptr;
            return live && live->state()->stand() == LiveScreenState::Stand::geladen && live->list()->isVisible() &&
                   !live->state()->rows().isEmpty();
        },
        30'000);
    if (!liste)
        return 3;
    // The plain player first, alone in a view of the player's size, while the program waits on its list.
    const QSize groesse = p.fenster()->size();
    Zaehlung ohne;
    {
        PlainMpvView plain({{u"vo"_s, u"libmpv"_s}}, {});
        plain.resize(groesse);
        plain.show();
        if (!QTest::qWaitForWindowExposed(&plain, 10'000))
            return 6;
        LiveBildZaehler plainZaehler(&plain);
        const qint64 oeffnen = LiveBildZaehler::jetztMs();
        plain.oeffnen(qEnvironmentVariable(kAdresse) + u"/live/"_s + kGanzerWegNutzer + u"/"_s + kGanzerWegPasswort +
                      u"/2.ts"_s);
        QTest::qWait(int(kFensterMs));
        ohne = auswerten(plainZaehler.bilder(), oeffnen);
    }
    p.fenster()->activateWindow();
    if (!QTest::qWaitForWindowActive(p.fenster(), 10'000))
        return 6;

    const QString kanal = QString::number(live->state()->rows()[0].channel.streamId());
    if (!p.hin(kanal, Qt::Key_Down))
        return 3;
    // The first OK plays the channel in the preview, the second opens the player with its stream.
    p.taste(Qt::Key_Return);
    if (!p.warte([&] { return live->state()->vorschauAktiv(); }))
        return 4;
    p.taste(Qt::Key_Return);
    LivePlayerScreen *player = nullptr;
    VideoView *view = nullptr;
    if (!p.warte([&] {
            player = qobject_cast<LivePlayerScreen *>(Navigator::instance().top());
            view = player ? player->findChild<VideoView *>() : nullptr;
            return view && view->isVisible() && player->state().pictureSeen();
        }))
        return 4;
    LiveBildZaehler zaehler(view);
    int gemalt = 0;
    QObject::connect(&FrameClock::instance(), &FrameClock::frames, &zaehler, [&](int n) { gemalt += n; });
    QWidget *ring = player->findChild<QWidget *>(u"live-ring"_s);
    if (!ring)
        return 4;
    Malzaehler ringGemalt(ring);
    QTest::qWait(int(kVorZapMs));

    p.taste(Qt::Key_Up);
    const qint64 zap = LiveBildZaehler::jetztMs();
    gemalt = 0;
    // The ring's time over a standing picture, and the window's compositions and the ring's paints meanwhile; the
    // ring's looks for its course.
    qint64 ringMs = 0;
    int ringSwaps = 0;
    int ringPaints = 0;
    QList<std::pair<qint64, bool>> ringBlicke;
    // The old channel's frames until the new one is tuned are not the new channel's; its last may come with the tune.
    std::optional<qint64> getunt;
    while (LiveBildZaehler::jetztMs() < zap + kFensterMs) {
        const int swaps = zaehler.swaps();
        const int paints = ringGemalt.gemalt;
        const qsizetype bilder = zaehler.bilder().size();
        const bool ringDa = ring->isVisible();
        QTest::qWait(20);
        ringBlicke.append({LiveBildZaehler::jetztMs(), ring->isVisible()});
        if (ringDa && ring->isVisible() && zaehler.bilder().size() == bilder) {
            ringMs += 20;
            ringSwaps += zaehler.swaps() - swaps;
            ringPaints += ringGemalt.gemalt - paints;
        }
        if (!getunt && player->state().oeffnet())
            getunt = LiveBildZaehler::jetztMs();
    }
    QList<qint64> neue = zaehler.bilder();
    neue.removeIf([&](qint64 t) { return !getunt || t < *getunt + 100; });
    const Zaehlung programm = auswerten(neue, zap);
    const RingLauf lauf = getunt ? ringLesen(ringBlicke, neue, *getunt) : RingLauf{};
    std::printf("live frames=%d stalls=%d stood_ms=%lld first_ms=%lld paints=%d ring_ms=%lld ring_swaps=%d "
                "ring_paints=%d ring_gone_ms=%lld no_ring_ms=%lld "
                "plain_frames=%d plain_stalls=%d plain_stood_ms=%lld plain_first_ms=%lld\n",
                programm.bilder, programm.stillstaende, programm.standMs, programm.ersteMs, gemalt, ringMs, ringSwaps,
                ringPaints, lauf.wegNachMs, lauf.ohneRingMs, ohne.bilder, ohne.stillstaende, ohne.standMs,
                ohne.ersteMs);
    std::fflush(stdout);
    return p.beenden() ? 0 : 7;
}

// Runs this program as a child on the display in role `rolle`; its output, or nothing when it failed.
std::optional<QString> kindLaufen(const QString &display, const QString &adresse, const char *rolle)
{
    QProcessEnvironment umgebung;
    umgebung.insert(QString::fromLatin1(kRolle), QString::fromLatin1(rolle));
    umgebung.insert(QString::fromLatin1(kAdresse), adresse);
    return programChildOutput(display, umgebung, 120'000, rolle);
}

int alsKind()
{
    return qgetenv(kRolle) == "einrichten" ? setUpAccount(qEnvironmentVariable(kAdresse), 60'000) : messen();
}

int alsMessung(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int laeufe = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const int burst = argc > 2 ? std::max(0, QString::fromLocal8Bit(argv[2]).toInt()) : 0;
    const std::optional<QByteArray> clip = liveClip();
    if (!clip) {
        std::printf("live benchmark skipped: ffmpeg with libx264 is not installed\n");
        return 0;
    }
    const std::unique_ptr<ProgramStage> buehne = ProgramStage::make("live", 1, kKanaele);
    if (!buehne)
        return 0;
    LiveStreamServer sender(*clip, kLiveClipSekunden, LiveSendung::echtzeit(burst * 1000LL));
    buehne->provider().liveVon(sender);
    buehne->provider().inZweiQualitaeten();
    const QString &display = buehne->display();
    const QString adresse = buehne->provider().baseUrl();
    if (!kindLaufen(display, adresse, "einrichten"))
        return 1;

    const QRegularExpression zeile(
        u"live frames=(\\d+) stalls=(\\d+) stood_ms=(\\d+) first_ms=(\\d+) paints=(\\d+) ring_ms=(\\d+) "
        "ring_swaps=(\\d+) ring_paints=(\\d+) ring_gone_ms=(-?\\d+) no_ring_ms=(\\d+) plain_frames=(\\d+) "
        "plain_stalls=(\\d+) plain_stood_ms=(\\d+) plain_first_ms=(\\d+)"_s);
    std::vector<double> bilder, stalls, plainBilder, plainStalls, ringWeg, ohneRing;
    qint64 ringMs = 0, ringSwaps = 0, ringPaints = 0;
    for (int i = 0; i < laeufe; ++i) {
        const std::optional<QString> ausgabe = kindLaufen(display, adresse, "messen");
        const QRegularExpressionMatch m = ausgabe ? zeile.match(*ausgabe) : QRegularExpressionMatch();
        if (!m.hasMatch())
            return 1;
        const auto n = [&m](int k) { return m.captured(k).toDouble(); };
        bilder.push_back(n(1));
        stalls.push_back(n(2));
        plainBilder.push_back(n(11));
        plainStalls.push_back(n(12));
        ringMs += qint64(n(6));
        ringSwaps += qint64(n(7));
        ringPaints += qint64(n(8));
        // A ring that never went after the frames followed counts as the whole window.
        ringWeg.push_back(n(9) < 0 ? double(kFensterMs) : n(9));
        ohneRing.push_back(n(10));
        std::printf(
            "run %d: player %.0f frames, %.0f stalls (%.0f ms standing), first frame after %.0f ms, %.0f paints, "
            "ring over a standing picture %.0f ms with %.0f window compositions and %.0f paints of the ring, ring gone "
            "%.0f ms after frames flowed, a standing picture without it for at most %.0f ms; plain libmpv %.0f "
            "frames, %.0f stalls (%.0f ms standing), first frame after %.0f ms\n",
            i + 1, n(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), n(9), n(10), n(11), n(12), n(13), n(14));
        std::fflush(stdout);
    }
    const double b = bench::median(bilder), pb = bench::median(plainBilder);
    const double s = bench::median(stalls), ps = bench::median(plainStalls);
    std::printf("Median of %d runs, %lld s after a zap on a real-time source (%d s burst):\n", laeufe,
                kFensterMs / 1000, burst);
    std::printf("  frames shown  player %6.0f  plain libmpv %6.0f  (%.2f of it, target at least %.2f: %s)\n", b, pb,
                pb > 0 ? b / pb : 0.0, kBildZiel, b >= kBildZiel * pb ? "met" : "missed");
    std::printf("  stalls        player %6.0f  plain libmpv %6.0f  (target at most the plain player's: %s)\n", s, ps,
                s <= ps ? "met" : "missed");
    if (ringMs > 0) {
        const double malRate = ringPaints * 1000.0 / double(ringMs);
        std::printf("  while the ring turns over a standing picture the window is composed %.1f times a second\n",
                    ringSwaps * 1000.0 / double(ringMs));
        std::printf("  ring paints   %6.1f a second over a standing picture (target at most %.0f: %s)\n", malRate,
                    kRingMalZiel, malRate <= kRingMalZiel ? "met" : "missed");
    }
    const double weg = bench::median(ringWeg), fehlt = bench::median(ohneRing);
    std::printf(
        "  ring gone     %6.0f ms after the new channel's frames follow one another for 100 ms (target at most %lld: "
        "%s)\n",
        weg, kRingWegZielMs, weg <= double(kRingWegZielMs) ? "met" : "missed");
    std::printf("  no ring       %6.0f ms at most over a standing picture (target at most %lld: %s)\n", fehlt,
                kOhneRingZielMs, fehlt <= double(kOhneRingZielMs) ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return qEnvironmentVariableIsSet(kRolle) ? runAsProgramChild(argc, argv, alsKind) : alsMessung(argc, argv);
}
