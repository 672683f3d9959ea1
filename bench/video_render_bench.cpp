#include "core/player/engine_factory.h"
#include "core/player/engine_module.h"
#include "core/utils/detached_task.h"
#include "plain_mpv_view.h"
#include "player/media_kit_player_controller.h"
#include "player/video_view.h"
#include "support/engine_module_path.h"
#include "support/ffmpeg_stream.h"
#include "support/http_test_server.h"
#include "support/private_display.h"
#include "support/silent_engine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

// The interface thread while a 25 fps loopback stream plays in a real window: how long each paint takes, the
// longest stall of the event loop, and the time from open to the first picture on screen. The player's video
// view is measured against a plain libmpv render loop (update callback, blocking render call, swap report)
// with the engine options the player uses. Targets: median paint under 3 ms, no stall over 20 ms, first
// picture within 5 % of the plain loop.
namespace {

using namespace tolvek;

constexpr int kBreite = 960;
constexpr int kHoehe = 540;
constexpr int kStreamSekunden = 10;
constexpr int kSpielMs = 5'000;
constexpr int kErstesBildMaxMs = 20'000;

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

double median(std::vector<double> werte)
{
    std::nth_element(werte.begin(), werte.begin() + werte.size() / 2, werte.end());
    return werte[werte.size() / 2];
}

// What one view needs from the measurement: the time of each paint and whether a picture shows yet.
struct Messpunkte
{
    QElapsedTimer uhr;
    std::vector<double> paintMs;
    std::optional<double> erstesBildMs;

    // Runs `zeichnen` timed; then, until the first picture was seen, reads one pixel of what was drawn.
    template <typename F> void paint(QOpenGLWidget &view, F zeichnen)
    {
        QElapsedTimer dauer;
        dauer.start();
        zeichnen();
        paintMs.push_back(ms(dauer.nsecsElapsed()));
        if (erstesBildMs)
            return;
        QOpenGLFunctions *gl = view.context()->functions();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, view.defaultFramebufferObject());
        unsigned char pixel[4] = {};
        const qreal dpr = view.devicePixelRatioF();
        gl->glReadPixels(int(view.width() * dpr / 2), int(view.height() * dpr * 3 / 4), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixel);
        if (pixel[0] + pixel[1] + pixel[2] > 48)
            erstesBildMs = ms(uhr.nsecsElapsed());
    }
};

class GemesseneAnsicht : public VideoView
{
public:
    GemesseneAnsicht(MediaKitPlayerController *player, Messpunkte &punkte) : VideoView(player, false), m_punkte(punkte)
    {}

protected:
    void paintGL() override
    {
        m_punkte.paint(*this, [this] { VideoView::paintGL(); });
    }

private:
    Messpunkte &m_punkte;
};

struct Umgebung;

// The plain render loop on an engine set up with the player's options and properties, switched to the render
// output as the player's video view switches it.
class GemessenerPlainPlayer : public bench::PlainMpvView
{
public:
    GemessenerPlainPlayer(const Umgebung &u, Messpunkte &punkte);

protected:
    void paintGL() override
    {
        m_punkte.paint(*this, [this] { renderFrame(); });
    }

private:
    Messpunkte &m_punkte;
};

// Display, application, stream and the player's engine options: made once, kept for the process.
struct Umgebung
{
    QString fehler; ///< why the video benchmarks cannot run; empty when they can
    test::PrivateDisplay display;
    test::HttpTestServer *server = nullptr;
    QString adresse;
    QList<std::pair<QString, QString>> optionen;
    QList<std::pair<QString, QString>> eigenschaften;
};

GemessenerPlainPlayer::GemessenerPlainPlayer(const Umgebung &u, Messpunkte &punkte)
    : PlainMpvView(u.optionen + Settings{{QStringLiteral("ao"), QStringLiteral("null")}},
                   u.eigenschaften + Settings{{QStringLiteral("vo"), QStringLiteral("libmpv")},
                                              {QStringLiteral("hwdec"), QStringLiteral("auto")},
                                              {QStringLiteral("vid"), QStringLiteral("auto")}}),
      m_punkte(punkte)
{}

Umgebung &umgebung()
{
    static Umgebung u;
    static bool bereitet = false;
    if (bereitet)
        return u;
    bereitet = true;
    const std::optional<QString> display = u.display.open();
    if (!display) {
        u.fehler = QStringLiteral("skipped: no X display and no Xvfb that starts");
        return u;
    }
    qputenv("DISPLAY", display->toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "tolvek_bench";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
    // The player loads its engine module, which does not lie beside this program.
    EngineModule::setProcessPath(test::engineModulePath());
    {
        QOffscreenSurface flaeche;
        flaeche.create();
        QOpenGLContext probe;
        if (!probe.create() || !probe.makeCurrent(&flaeche)) {
            u.fehler = QStringLiteral("skipped: no OpenGL on the display");
            return u;
        }
    }
    const std::optional<QByteArray> stream = test::makeTestTransportStream(kStreamSekunden);
    if (!stream) {
        u.fehler = QStringLiteral("skipped: ffmpeg with libx264 is not installed");
        return u;
    }
    u.server = new test::HttpTestServer;
    if (!u.server->start()) {
        u.fehler = QStringLiteral("skipped: no loopback port");
        return u;
    }
    u.server->on("/live/kanal.ts",
                 test::HttpTestServer::Reply{200, *stream, {{"Content-Type", "video/mp2t"}}, 0, false});
    u.adresse = u.server->baseUrl() + QStringLiteral("/live/kanal.ts");

    // The options and properties the player gives its engine, for the plain loop.
    auto engines = std::make_shared<test::StummeEngines>();
    MediaKitPlayerOptionen optionen;
    optionen.live = true;
    optionen.services.engines = engines;
    MediaKitPlayerController player(optionen);
    QCoro::waitFor(player.init());
    u.optionen = engines->letzte->optionen;
    for (const auto &[name, wert] : std::as_const(engines->letzte->eigenschaften))
        if (wert.typeId() != QMetaType::QStringList)
            u.eigenschaften.append({name, wert.toString()});
    QCoro::waitFor(player.dispose());
    return u;
}

void warteMs(int ms)
{
    QEventLoop schleife;
    QTimer::singleShot(ms, &schleife, &QEventLoop::quit);
    schleife.exec();
}

bool sichtbarWerden(QWidget &view)
{
    view.resize(kBreite, kHoehe);
    view.show();
    QElapsedTimer uhr;
    uhr.start();
    while (!(view.windowHandle() && view.windowHandle()->isExposed()) && uhr.elapsed() < 5'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return view.windowHandle() && view.windowHandle()->isExposed();
}

struct Ergebnis
{
    double paintMedianMs = 0;
    double paintMaxMs = 0;
    double stauMs = 0;
    std::optional<double> erstesBildMs;
};

// From the open on: the longest gap between the ticks of a 1 ms timer, i.e. the longest stall of the loop.
Ergebnis messen(Messpunkte &punkte, const std::function<void()> &oeffnen)
{
    double stau = 0;
    QElapsedTimer takt;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        stau = std::max(stau, ms(takt.nsecsElapsed()) - 1);
        takt.restart();
    });
    punkte.uhr.start();
    takt.start();
    tick.start();
    oeffnen();
    QElapsedTimer uhr;
    uhr.start();
    while (!punkte.erstesBildMs && uhr.elapsed() < kErstesBildMaxMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Paints are counted while the stream plays; stalls from the open on.
    punkte.paintMs.clear();
    warteMs(kSpielMs);
    tick.stop();

    Ergebnis e;
    if (!punkte.paintMs.empty()) {
        e.paintMedianMs = median(punkte.paintMs);
        e.paintMaxMs = *std::max_element(punkte.paintMs.begin(), punkte.paintMs.end());
    }
    e.stauMs = stau;
    e.erstesBildMs = punkte.erstesBildMs;
    return e;
}

Ergebnis spielerLauf(const Umgebung &u)
{
    Messpunkte punkte;
    MediaKitPlayerOptionen optionen;
    optionen.live = true;
    optionen.services.engines = std::make_shared<test::StummeEngines>();
    MediaKitPlayerController player(optionen);
    QCoro::waitFor(player.init());
    Ergebnis e;
    {
        GemesseneAnsicht view(&player, punkte);
        if (sichtbarWerden(view))
            e = messen(punkte, [&] { startDetached(player.open(u.adresse)); });
        QCoro::waitFor(player.dispose());
    }
    return e;
}

Ergebnis plainLauf(const Umgebung &u)
{
    Messpunkte punkte;
    GemessenerPlainPlayer view(u, punkte);
    if (!sichtbarWerden(view))
        return {};
    return messen(punkte, [&] { view.oeffnen(u.adresse); });
}

void laufen(benchmark::State &state, Ergebnis (*lauf)(const Umgebung &))
{
    const Umgebung &u = umgebung();
    if (!u.fehler.isEmpty()) {
        state.SkipWithError(u.fehler.toUtf8().constData());
        return;
    }
    // The first run in a process loads decoders and drivers; it is not counted.
    lauf(u);
    std::vector<double> paint, erstesBild;
    double paintMax = 0, stau = 0;
    for (auto _ : state) {
        const Ergebnis e = lauf(u);
        if (!e.erstesBildMs) {
            state.SkipWithError("no picture within 20 s");
            return;
        }
        state.SetIterationTime(e.paintMedianMs / 1000);
        paint.push_back(e.paintMedianMs);
        erstesBild.push_back(*e.erstesBildMs);
        paintMax = std::max(paintMax, e.paintMaxMs);
        stau = std::max(stau, e.stauMs);
    }
    state.counters["paint_median_ms"] = median(paint);
    state.counters["paint_max_ms"] = paintMax;
    state.counters["stall_max_ms"] = stau;
    state.counters["first_picture_ms"] = median(erstesBild);
}

void BM_VideoViewWhilePlaying(benchmark::State &state)
{
    laufen(state, &spielerLauf);
}

void BM_PlainLibmpvLoopWhilePlaying(benchmark::State &state)
{
    laufen(state, &plainLauf);
}

// Without an X display and without Xvfb the video benchmarks are not registered at all.
[[maybe_unused]] const bool registriert = [] {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::fprintf(stderr, "Video benchmarks skipped: no X display and no Xvfb\n");
        return false;
    }
    for (auto *b : {benchmark::RegisterBenchmark("BM_VideoViewWhilePlaying", &BM_VideoViewWhilePlaying),
                    benchmark::RegisterBenchmark("BM_PlainLibmpvLoopWhilePlaying", &BM_PlainLibmpvLoopWhilePlaying)})
        b->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
