/*
 * Measures the processor, the smoothness of the interface and the free memory, and passes on the
 * hardware facts. The interface test keeps the visible windows repainting and judges each reported
 * frame against a limit derived from the screen's refresh rate. It waits through the scheduler, so
 * the event loop goes on drawing meanwhile. The processor test, by contrast, blocks its calling
 * thread for the whole duration.
 */
#include "core/diagnostics/box_benchmark.h"

#include "core/diagnostics/frame_timings.h"
#include "core/diagnostics/system_auskunft.h"
#include "core/utils/scheduler.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <memory>

namespace tolvek {

namespace {

// Without a screen the result is 0, which the functions below answer with their 60 Hz values.
double primaryHertz()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->refreshRate() : 0.0;
}

} // namespace

double BoxBenchmark::rechenLeistung(std::chrono::milliseconds dauer)
{
    using Uhr = std::chrono::steady_clock;
    const Uhr::time_point ende = Uhr::now() + dauer;
    // volatile keeps the loop's result alive so that the optimiser cannot drop the work
    volatile double ergebnis = 1.0;
    double x = 1.0;
    qint64 schritte = 0;
    while (Uhr::now() < ende) {
        // The clock is read once per 1000 steps so that reading it hardly weighs on the result;
        // the run may overshoot its end by one such batch.
        for (int i = 0; i < 1000; ++i) {
            x = x * 1.000001 + 0.000001;
            // Keeps x from growing towards infinity over a long run.
            if (x > 1000000.0)
                x = 1.0;
        }
        ergebnis = x;
        schritte += 1000;
    }
    Q_UNUSED(ergebnis);
    // The total of the run in millions: 250,000 batches of 1000 steps give 250.
    return double(schritte) / 1000000.0;
}

QCoro::Task<BoxBenchmark::Oberflaeche> BoxBenchmark::oberflaeche()
{
    co_return co_await oberflaeche(Scheduler::system());
}

QCoro::Task<BoxBenchmark::Oberflaeche> BoxBenchmark::oberflaeche(Scheduler &scheduler, std::chrono::milliseconds dauer)
{
    struct Zaehlung
    {
        qint64 bilder = 0;
        qint64 zaeh = 0;
        bool laeuft = true;
    };
    auto zaehlung = std::make_shared<Zaehlung>();
    // Read once before the run, so all frames face the same limit; at 60 Hz it is 25 ms, or 25,000
    // microseconds.
    const qint64 grenzeUs = std::llround(zaehGrenzeMs() * 1000.0);
    // Its destruction cuts the connection, also when the coroutine is destroyed while it waits.
    QObject kontext;
    QObject::connect(&FrameTimings::instance(), &FrameTimings::gemeldet, &kontext,
                     [zaehlung, grenzeUs](const FrameTiming &timing, QWidget *fenster) {
                         if (!zaehlung->laeuft)
                             return;
                         ++zaehlung->bilder;
                         if (timing.totalSpan() > grenzeUs)
                             ++zaehlung->zaeh;
                         fenster->update(); // the next frame, as long as the test runs
                     });
    // Starts the chain of repaints: each reported frame asks for the next, but an idle interface
    // might never report a first one.
    for (QWidget *fenster : QApplication::topLevelWidgets())
        if (fenster->isVisible())
            fenster->update();
    co_await SchedulerPause{scheduler, dauer.count()};
    // From here on a late frame neither counts nor asks for another repaint.
    zaehlung->laeuft = false;

    const double sekunden = double(dauer.count()) / 1000.0;
    Oberflaeche ergebnis;
    ergebnis.fps = sekunden > 0 ? double(zaehlung->bilder) / sekunden : 0.0;
    // A percentage of the frames seen: 6 slow ones out of 120 give 5. Without a frame it is 0,
    // which avoids a division by zero.
    ergebnis.zaeh = zaehlung->bilder > 0 ? double(zaehlung->zaeh) * 100.0 / double(zaehlung->bilder) : 0.0;
    co_return ergebnis;
}

QCoro::Task<QVariantMap> BoxBenchmark::speicher()
{
    co_return co_await speicherIn(QString());
}

QCoro::Task<QVariantMap> BoxBenchmark::speicherIn(QString wurzel)
{
    // Not the facts kept since their first read: the free memory is that of this moment.
    QFuture<QVariantMap> lesen = QtConcurrent::run([wurzel] { return SystemAuskunft::ausOrdner(wurzel, {}, {}, 0); });
    const QVariantMap fakten = co_await lesen;
    QVariantMap speicher;
    // A value that could not be read is left out, not set to 0, so that the caller can tell the
    // two apart.
    if (fakten.contains(QStringLiteral("ramTotalMb")))
        speicher.insert(QStringLiteral("totalMb"), fakten.value(QStringLiteral("ramTotalMb")));
    if (fakten.contains(QStringLiteral("ramFreiMb")))
        speicher.insert(QStringLiteral("availMb"), fakten.value(QStringLiteral("ramFreiMb")));
    co_return speicher;
}

QCoro::Task<QVariantMap> BoxBenchmark::hardware()
{
    co_return co_await SystemAuskunft::lesen();
}

double BoxBenchmark::bildPeriodeMsBei(double hertz)
{
    return hertz > 0 ? 1000.0 / hertz : 1000.0 / 60.0;
}

double BoxBenchmark::zaehGrenzeMsBei(double hertz)
{
    // One and a half periods: 30 ms at 50 Hz. The fallback of 25 ms is the same rule at 60 Hz.
    return hertz > 0 ? 1.5 * (1000.0 / hertz) : 25.0;
}

double BoxBenchmark::bildPeriodeMs()
{
    return bildPeriodeMsBei(primaryHertz());
}

double BoxBenchmark::zaehGrenzeMs()
{
    return zaehGrenzeMsBei(primaryHertz());
}

} // namespace tolvek
