#pragma once

#include "core/utils/seam.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QThread;
class QWidget;

namespace tolvek {

class Clock;
class Scheduler;

/// Watches from a thread of its own ("wachhund") whether the interface thread still answers and the windows still
/// draw, and writes what it finds into the diagnostic log itself, so that a frozen interface still leaves its trace.
/// The interface side sends a heartbeat every 2 seconds and a sleep message when the application leaves the
/// foreground; the worker learns everything from these copied messages and shares no state with this side. The
/// interface side is for the interface thread.
class Wachhund : public QObject, public Seam<Wachhund>
{
    Q_OBJECT
public:
    /// Appends whole lines to the diagnostic log from any thread (`CrashLog::appendLines`): the watchdog
    /// writes through the log's own lock, never to the file by its path beside it.
    using Schreiber = std::function<bool(const QString &lines)>;

    static constexpr qint64 kHerzschlagMs = 2'000;
    static constexpr qint64 kPruefenMs = 2'000;

    /// Null arguments take the process's clock (read on both sides; it must be safe to read from any thread), the
    /// event loop's timers and the resident-memory reader.
    explicit Wachhund(Clock *clock = nullptr, Scheduler *scheduler = nullptr, std::function<qint64()> rssMb = {});
    /// Ends the worker and waits for it.
    ~Wachhund() override;

    /// Once: starts the worker, which writes through `appendLines`, counts the frames and starts the heartbeat.
    /// Later calls start nothing. The worker ends when the application quits.
    virtual void start(Schreiber appendLines);
    /// Keeps a one-pixel probe in `fenster` that every heartbeat repaints while the window is exposed: an idle
    /// screen paints nothing by itself and would read as a lost picture.
    void beobachte(QWidget *fenster);
    /// The application left the foreground (hidden, paused, detached) or came back. Away, the heartbeats are
    /// withheld after a sleep message, so the worker sleeps; the first heartbeat after the return wakes it.
    virtual void setImHintergrund(bool hinten);
    /// Ends the worker and waits for it; nothing is sent any more.
    void beenden();
    bool laeuft() const;

    /// What the application is doing, for the heartbeat: "Menue" or "Wiedergabe(<count>)". For the interface
    /// thread.
    virtual void setTaetigkeit(QString text) { m_taetigkeit = std::move(text); }
    QString taetigkeit() const { return m_taetigkeit; }

signals:
    /// To the worker: sent at `t` (ms of the clock that counts suspend) from "<activity>/<area>", with the frames
    /// drawn since the previous heartbeat and the resident memory in MiB (-1 when unknown).
    void herzschlag(qint64 t, QString wo, qint64 bilder, qint64 speicherMb);
    /// To the worker: the application went to the background.
    void schlaf();

private:
    void schlage();
    void planeHerzschlag();
    Clock &clock() const;
    Scheduler &scheduler() const;
    qint64 rss() const;

    Clock *m_clock;
    Scheduler *m_scheduler;
    std::function<qint64()> m_rssMb;
    QThread *m_thread = nullptr;
    QPointer<QWidget> m_sonde;
    QString m_taetigkeit = QStringLiteral("Menue");
    qint64 m_bilder = 0;
    bool m_imHintergrund = false;
    bool m_beendet = false;
};

} // namespace tolvek
