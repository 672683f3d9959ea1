/*
 * Runs the watchdog as two halves joined by signals that cross threads. The interface half rearms
 * a timer through the scheduler and, in the foreground, emits a heartbeat each time; the Wache
 * object in the QThread passes it to WatchdogRules and hands the lines they answer to the writer.
 * Because the worker checks on its own timer, a blocked interface thread cannot hold up the
 * finding about itself. `start` sets both halves going, and `beenden`, reached from the
 * destructor, from quitting or from the post routine, stops both for good.
 */
#include "core/diagnostics/wachhund.h"

#include "core/diagnostics/frame_timings.h"
#include "core/diagnostics/perf_probe.h"
#include "core/diagnostics/resident_memory.h"
#include "core/diagnostics/watchdog_rules.h"
#include "core/utils/clock.h"
#include "core/utils/scheduler.h"

#include <QCoreApplication>
#include <QList>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tolvek {

namespace {

// The worker: lives in the watchdog's thread, judges the messages and its own checks and writes the findings.
class Wache final : public QObject
{
public:
    // Made on the interface thread at the start, which is where both clocks begin.
    Wache(Wachhund::Schreiber schreiber, Clock &clock, std::function<qint64()> rssMb)
        : m_schreiber(std::move(schreiber)), m_clock(clock), m_rssMb(std::move(rssMb)), m_regeln(clock.bootMs())
    {}

    void beginne()
    {
        // Made here and not in the constructor: `started` calls this slot in the worker's thread,
        // and a QTimer must be started in the thread it lives in.
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Wache::pruefe);
        timer->start(int(Wachhund::kPruefenMs));
    }

    void herzschlag(qint64 t, const QString &wo, qint64 bilder, qint64 speicherMb)
    {
        schreibe(m_regeln.herzschlag(t, wo, bilder, speicherMb));
    }

    void schlaf() { m_regeln.schlaf(); }

private:
    void pruefe() { schreibe(m_regeln.pruefe(m_clock.bootMs(), m_rssMb())); }

    // A line the log cannot take is lost: the watchdog goes on and does not try it again.
    void schreibe(const QStringList &zeilen)
    {
        for (const QString &zeile : zeilen)
            m_schreiber(QLatin1Char('[') + isoLocalTime(m_clock.nowMicros()) + QStringLiteral("] ") + zeile);
    }

    Wachhund::Schreiber m_schreiber;
    Clock &m_clock;
    std::function<qint64()> m_rssMb;
    WatchdogRules m_regeln;
};

// The started watchdogs, ended when the application object goes: a test program that never runs the event loop
// ends without a running thread too.
QList<QPointer<Wachhund>> &gestartete()
{
    static QList<QPointer<Wachhund>> liste;
    return liste;
}

void alleBeenden()
{
    for (const QPointer<Wachhund> &wachhund : std::as_const(gestartete()))
        if (wachhund)
            wachhund->beenden();
    gestartete().clear();
}

bool sichtbar(const QWidget *fenster)
{
    const QWindow *handle = fenster->windowHandle();
    return handle && handle->isExposed();
}

} // namespace

Wachhund::Wachhund(Clock *clock, Scheduler *scheduler, std::function<qint64()> rssMb)
    : m_clock(clock), m_scheduler(scheduler), m_rssMb(std::move(rssMb))
{}

Wachhund::~Wachhund()
{
    // The thread is a child of this object, and destroying a QThread that still runs aborts the
    // program.
    beenden();
}

Clock &Wachhund::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

Scheduler &Wachhund::scheduler() const
{
    return m_scheduler ? *m_scheduler : Scheduler::system();
}

qint64 Wachhund::rss() const
{
    return m_rssMb ? m_rssMb() : residentMb();
}

void Wachhund::start(Schreiber appendLines)
{
    // `m_thread` is never reset, so a watchdog that was ended after its start cannot be started
    // again either.
    if (m_thread || !appendLines)
        return;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("wachhund"));
    // Without a parent, since an object with one cannot change threads; the `finished` connection
    // below deletes it instead.
    auto *wache = new Wache(
        std::move(appendLines), clock(), m_rssMb ? m_rssMb : [] { return residentMb(); });
    wache->moveToThread(m_thread);
    connect(m_thread, &QThread::started, wache, &Wache::beginne);
    connect(m_thread, &QThread::finished, wache, &QObject::deleteLater);
    connect(this, &Wachhund::herzschlag, wache, &Wache::herzschlag);
    connect(this, &Wachhund::schlaf, wache, &Wache::schlaf);
    connect(&FrameTimings::instance(), &FrameTimings::gemeldet, this, [this] { ++m_bilder; });
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &Wachhund::beenden);
        // The static initialiser registers the post routine once per process, however many
        // watchdogs start.
        static const bool angemeldet = [] {
            qAddPostRoutine(&alleBeenden);
            return true;
        }();
        Q_UNUSED(angemeldet);
    }
    gestartete().append(this);
    m_thread->start();
    planeHerzschlag();
}

void Wachhund::beobachte(QWidget *fenster)
{
    // When the watched window is deleted the probe goes with it and the QPointer turns null, so
    // another window can be taken then.
    if (!fenster || m_sonde)
        return;
    m_sonde = new QWidget(fenster);
    m_sonde->setObjectName(QStringLiteral("wachhund-sonde"));
    m_sonde->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_sonde->setFocusPolicy(Qt::NoFocus);
    m_sonde->setGeometry(0, 0, 1, 1);
    m_sonde->show();
}

void Wachhund::setImHintergrund(bool hinten)
{
    m_imHintergrund = hinten;
    if (hinten && laeuft())
        emit schlaf();
}

void Wachhund::beenden()
{
    // Set before the early return, so that a heartbeat already scheduled finds it and neither
    // sends nor reschedules.
    m_beendet = true;
    if (!m_thread || m_thread->isFinished())
        return;
    m_thread->quit();
    // Blocks the caller until the worker has left its current slot, so the writer must not wait
    // for the calling thread.
    m_thread->wait();
}

bool Wachhund::laeuft() const
{
    return m_thread && !m_beendet;
}

void Wachhund::planeHerzschlag()
{
    scheduler().nachMs(kHerzschlagMs, this, [this] { schlage(); });
}

void Wachhund::schlage()
{
    if (m_beendet)
        return;
    if (!m_imHintergrund) {
        const QString lage = PerfProbe::instance().lage;
        emit herzschlag(clock().bootMs(),
                        m_taetigkeit + QLatin1Char('/') + (lage.isEmpty() ? QStringLiteral("Start") : lage), m_bilder,
                        rss());
        if (m_sonde && sichtbar(m_sonde->window())) {
            m_sonde->raise();
            m_sonde->update();
        }
    }
    // Cleared in the background too, so the first heartbeat after the return carries only the
    // frames since the last tick.
    m_bilder = 0;
    planeHerzschlag();
}

} // namespace tolvek
