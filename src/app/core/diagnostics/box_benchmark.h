#pragma once

#include <QCoro/QCoroTask>
#include <QVariantMap>

#include <chrono>

class QWidget;

namespace tolvek {

class Scheduler;

/// The benchmark's measurements of the device: computing power, how smoothly the surface draws, memory, hardware
/// facts, and the display's frame period, which the frame probe uses too.
class BoxBenchmark
{
public:
    BoxBenchmark() = delete;

    struct Oberflaeche
    {
        double fps = 0;
        double zaeh = 0; ///< share of sluggish frames in percent
    };

    /// Million arithmetic steps per second over `dauer`; blocks the calling thread for that long.
    static double rechenLeistung(std::chrono::milliseconds dauer = std::chrono::seconds(1));
    /// Keeps the visible top-level windows repainting for `dauer` and counts their frames and sluggish frames.
    static QCoro::Task<Oberflaeche> oberflaeche(Scheduler &scheduler,
                                                std::chrono::milliseconds dauer = std::chrono::seconds(3));
    static QCoro::Task<Oberflaeche> oberflaeche();
    /// "totalMb" and "availMb" of this device now, each only when known.
    static QCoro::Task<QVariantMap> speicher();
    /// The same from the system files below `wurzel`, read on a worker.
    static QCoro::Task<QVariantMap> speicherIn(QString wurzel);
    /// The hardware facts (`SystemAuskunft::lesen`).
    static QCoro::Task<QVariantMap> hardware();

    /// 1000 / the primary screen's refresh rate; 60 Hz without a screen or rate.
    static double bildPeriodeMs();
    /// 1.5 frame periods of the primary screen; 25 ms without a screen or rate.
    static double zaehGrenzeMs();
    static double bildPeriodeMsBei(double hertz);
    static double zaehGrenzeMsBei(double hertz);
};

} // namespace tolvek
