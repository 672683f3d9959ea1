// The first road in numbers, on a private Xvfb and a loopback Xtream provider with 100,000 live channels: the time
// from the program's start to the live list with its channels shown and focused, and the time from OK on a channel
// to its first picture on screen, against a plain libmpv player opening the same stream in the same run.
// Targets: the list at most 1.5 s after the start, the player's picture within 1.05 x the plain player. With a
// pointer the first OK plays the channel in the preview beside the list, after the preview's rest; its time is
// shown too. The second OK opens the player, whose picture is held against the target.
//
// The account is set up once by keys (not measured); every measured run is a start of the program on that root,
// which skips the intro with OK as soon as the splash has the focus. One unmeasured start warms the caches. Each run
// is followed by one with the provider request gate taken out (its plain default admits every request at once), so
// that the gate's cost on this road shows beside it.
//
//   build/bench/tolvek_road_bench [runs]      5 runs when not given

#include "core/xtream/provider_seams.h"
#include "erstes_bild.h"
#include "features/home/home_shell.h"
#include "features/live/live_channel_list.h"
#include "features/live/live_player_screen.h"
#include "features/live/live_preview_pane.h"
#include "features/live/live_screen.h"
#include "features/live/live_screen_state.h"
#include "median.h"
#include "player/video_view.h"
#include "program_child.h"
#include "support/ganzer_weg_programm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace tolvek;
using namespace tolvek::test;
using tolvek::bench::beimErstenBild;
using tolvek::bench::plainErstesBild;
using tolvek::bench::programChildOutput;
using tolvek::bench::ProgramStage;
using tolvek::bench::runAsProgramChild;
using tolvek::bench::setUpAccount;
using namespace Qt::StringLiterals;

namespace {

constexpr int kStrassenKanaele = 100'000;
constexpr double kListeZielMs = 1'500;
constexpr double kBildZielFaktor = 1.05;
constexpr char kStrassenRolle[] = "TOLVEK_ROAD_ROLE";
constexpr char kStrassenStart[] = "TOLVEK_ROAD_T0";
constexpr char kStrassenAdresse[] = "TOLVEK_ROAD_URL";
constexpr char kStrassenOhneTor[] = "TOLVEK_ROAD_NO_GATE";

// Milliseconds on the system's monotonic clock, the same in every process of the run.
qint64 strassenJetzt()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Watches every video view from the moment it is shown: the first picture a view shows in a measurement counts
// for it (the preview's, or for the player's only one in the player's screen), timed from that measurement's key.
// A view is watched from its show event, not when a poll finds it, so that no picture on screen goes unseen; a view
// shown again in a later measurement (the preview's, moved into the player) is watched anew.
class BildWache : public QObject
{
public:
    BildWache() { qApp->installEventFilter(this); }
    ~BildWache() override { qApp->removeEventFilter(this); }

    /// Times the next first picture from now into `dauer`; with `nurImPlayer` only one in the player's screen.
    void messen(std::optional<double> *dauer, bool nurImPlayer)
    {
        ++m_messung;
        m_dauer = dauer;
        m_nurImPlayer = nurImPlayer;
        m_uhr.start();
    }

protected:
    bool eventFilter(QObject *objekt, QEvent *event) override
    {
        auto *view = event->type() == QEvent::Show ? qobject_cast<VideoView *>(objekt) : nullptr;
        if (!view || view->property(kMessung).toInt() == m_messung)
            return false;
        view->setProperty(kMessung, m_messung);
        beimErstenBild(view, [wache = QPointer<BildWache>(this), messung = m_messung, view] {
            if (wache && wache->m_messung == messung && wache->m_dauer && !wache->m_dauer->has_value() &&
                (!wache->m_nurImPlayer || imPlayer(view)))
                *wache->m_dauer = double(wache->m_uhr.nsecsElapsed()) / 1e6;
        });
        return false;
    }

private:
    static bool imPlayer(const QWidget *view)
    {
        for (const QWidget *w = view->parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<const LivePlayerScreen *>(w))
                return true;
        return false;
    }

    static constexpr char kMessung[] = "strassenMessung";
    int m_messung = 0;
    std::optional<double> *m_dauer = nullptr;
    bool m_nurImPlayer = false;
    QElapsedTimer m_uhr;
};

// One measured start: prints the list's time after the start, the picture's time after OK and the plain player's.
int messen()
{
    const qint64 start = qEnvironmentVariable(kStrassenStart).toLongLong();
    schluesselAusDerWurzel();
    GanzerWegProgramm p;
    if (!p.starten() || !p.warte([] { return GanzerWegProgramm::fokus() == u"splash"_s; }))
        return 2;
    // The start put the gate in place before the splash came up.
    if (qEnvironmentVariableIsSet(kStrassenOhneTor))
        ProviderRequestGate::install(nullptr);
    p.taste(Qt::Key_Return);
    LiveScreen *live = nullptr;
    const bool liste = QTest::qWaitFor(
        [&] {
            auto *shell = qobject_cast<HomeShell *>(Navigator::instance().top());
            live = shell && shell->current() == 1 ? qobject_cast<LiveScreen *>(shell->bildschirm(1)) : nullptr;
            return live && live->state()->stand() == LiveScreenState::Stand::geladen &&
                   live->state()->allChannels().size() == kStrassenKanaele && live->list()->isVisible() &&
                   live->list()->currentIndex().isValid();
        },
        30'000);
    if (!liste) {
        std::fprintf(stderr, "no focused list (focus %s)\n", qPrintable(GanzerWegProgramm::fokus()));
        return 3;
    }
    const qint64 listeMs = strassenJetzt() - start;

    // The list's current channel, given the keyboard's focus by the arrows (a pointer's start leaves it on the menu).
    const int zeile = live->list()->currentIndex().row();
    if (zeile >= live->state()->rows().size())
        return 3;
    const QString kanal = QString::number(live->state()->rows()[zeile].channel.streamId());

    // The plain player first, in its own window, while the program waits on its list. The channel gets the focus
    // only afterwards: a focus resting on it plays its preview unasked, and the first OK would open the player.
    const std::optional<double> plainMs =
        plainErstesBild(qEnvironmentVariable(kStrassenAdresse) + u"/live/"_s + kGanzerWegNutzer + u"/"_s +
                        kGanzerWegPasswort + u"/"_s + kanal + u".ts"_s);
    p.fenster()->activateWindow();
    if (!plainMs || !QTest::qWaitForWindowActive(p.fenster(), 10'000))
        return 4;
    if (!p.hin(kanal, Qt::Key_Down))
        return 3;

    // The first OK on the focused channel plays it in the preview beside the list (after the preview's rest), the
    // second opens the player: each time from the key to the first picture in a video view of the screen.
    std::optional<double> vorschauMs;
    std::optional<double> bildMs;
    BildWache wache;
    for (std::optional<double> *dauer : {&vorschauMs, &bildMs}) {
        wache.messen(dauer, dauer == &bildMs);
        p.taste(Qt::Key_Return);
        (void)QTest::qWaitFor([&] { return dauer->has_value(); }, 20'000);
        if (!dauer->has_value())
            return 5;
    }
    std::printf("road list_ms=%lld picture_ms=%.1f plain_ms=%.1f preview_ms=%.1f channel=%s\n", listeMs, *bildMs,
                *plainMs, *vorschauMs, qPrintable(kanal));
    std::fflush(stdout);
    return p.beenden() ? 0 : 6;
}

// Runs this program as a child on the display in role `rolle`; its output, or nothing when it failed.
std::optional<QString> kindLaufen(const QString &display, const QString &adresse, const char *rolle, bool mitTor = true)
{
    QProcessEnvironment umgebung;
    if (!mitTor)
        umgebung.insert(QString::fromLatin1(kStrassenOhneTor), u"1"_s);
    umgebung.insert(QString::fromLatin1(kStrassenRolle), QString::fromLatin1(rolle));
    umgebung.insert(QString::fromLatin1(kStrassenAdresse), adresse);
    umgebung.insert(QString::fromLatin1(kStrassenStart), QString::number(strassenJetzt()));
    return programChildOutput(display, umgebung, 120'000, rolle);
}

// The child's role: the account's setup once, or a measured start.
int alsKind()
{
    return qgetenv(kStrassenRolle) == "einrichten" ? setUpAccount(qEnvironmentVariable(kStrassenAdresse), 60'000)
                                                   : messen();
}

int alsMessung(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int laeufe = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const std::unique_ptr<ProgramStage> buehne = ProgramStage::make("road", 200, kStrassenKanaele);
    if (!buehne)
        return 0;
    const QString &display = buehne->display();
    const QString adresse = buehne->provider().baseUrl();
    if (!kindLaufen(display, adresse, "einrichten"))
        return 1;
    (void)kindLaufen(display, adresse, "messen");

    std::vector<double> liste, ohneTor, bild, plain, vorschau;
    const QRegularExpression zeile(
        u"road list_ms=(\\d+) picture_ms=([\\d.]+) plain_ms=([\\d.]+) preview_ms=([\\d.]+)"_s);
    for (int i = 0; i < laeufe; ++i) {
        const std::optional<QString> ausgabe = kindLaufen(display, adresse, "messen");
        const QRegularExpressionMatch m = ausgabe ? zeile.match(*ausgabe) : QRegularExpressionMatch();
        if (!m.hasMatch())
            return 1;
        liste.push_back(m.captured(1).toDouble());
        bild.push_back(m.captured(2).toDouble());
        plain.push_back(m.captured(3).toDouble());
        vorschau.push_back(m.captured(4).toDouble());
        const std::optional<QString> ohne = kindLaufen(display, adresse, "messen", false);
        const QRegularExpressionMatch o = ohne ? zeile.match(*ohne) : QRegularExpressionMatch();
        if (!o.hasMatch())
            return 1;
        ohneTor.push_back(o.captured(1).toDouble());
        std::printf("run %d: list %.0f ms (without the gate %.0f ms), player's picture %.1f ms, plain libmpv %.1f ms "
                    "(%.2f of it), preview %.1f ms\n",
                    i + 1, liste.back(), ohneTor.back(), bild.back(), plain.back(), bild.back() / plain.back(),
                    vorschau.back());
        std::fflush(stdout);
    }
    const double l = bench::median(liste), b = bench::median(bild), p = bench::median(plain),
                 v = bench::median(vorschau);
    std::printf("Median of %d runs, %d live channels on the loopback provider:\n", laeufe, kStrassenKanaele);
    std::printf("  start to focused channel list  %8.0f ms (target at most %.0f ms: %s)\n", l, kListeZielMs,
                l <= kListeZielMs ? "met" : "missed");
    std::printf("  the same without the gate      %8.0f ms\n", bench::median(ohneTor));
    std::printf("  OK to the preview's picture    %8.1f ms (with the preview's rest of %lld ms)\n", v,
                LivePreviewPane::kRuheMs);
    std::printf("  OK to the player's picture     %8.1f ms\n", b);
    std::printf("  plain libmpv to first picture  %8.1f ms\n", p);
    std::printf("  picture / plain libmpv         %8.2f (target at most %.2f: %s)\n", b / p, kBildZielFaktor,
                b <= p * kBildZielFaktor ? "met" : "missed");
    // A slow start now and then is what a small box shows its user: every run counts, not only the middle one.
    size_t langsamster = 0;
    for (size_t i = 1; i < bild.size(); ++i)
        if (bild[i] / plain[i] > bild[langsamster] / plain[langsamster])
            langsamster = i;
    const double schlimmstes = bild[langsamster] / plain[langsamster];
    std::printf("  slowest run (%zu)                %8.2f of its plain libmpv (target at most %.2f in every run: %s)\n",
                langsamster + 1, schlimmstes, kBildZielFaktor, schlimmstes <= kBildZielFaktor ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return qEnvironmentVariableIsSet(kStrassenRolle) ? runAsProgramChild(argc, argv, alsKind) : alsMessung(argc, argv);
}
