#pragma once

#include "core/utils/single_shot.h"

#include <QObject>
#include <QString>
#include <optional>

namespace tolvek {

class Clock;
class Scheduler;

/// The live player's no-picture clock and its retry ladder. Set for an opening, it reports when no picture came in
/// its time; the first picture stops it. After a missing picture it says what follows by the retries so far: wait
/// 10 s, then 15 s, then give up; the archive has one retry before the channel plays live.
class LiveBildUhr : public QObject
{
    Q_OBJECT
public:
    /// What follows a missing picture.
    struct Schritt
    {
        enum Art {
            /// Open the stream again and wait `fristMs` for its picture.
            warten,
            /// Show that nothing plays.
            aufgeben,
            /// The archive had its one retry: play the channel live.
            zurueckLive,
        } art;
        qint64 fristMs = 0;

        bool operator==(const Schritt &) const = default;
    };

    LiveBildUhr(Clock &clock, Scheduler &scheduler, QObject *parent = nullptr);

    /// The wait before the next no-picture retry after `retries` retries: 10 s, 15 s, then none.
    static std::optional<qint64> frist(int retries);

    /// Waits `ms` for the picture of the opening, from now; a clock still running is replaced.
    void stellen(qint64 ms);
    /// Stops the clock without a verdict.
    void anhalten() { m_uhr.cancel(); }
    bool laeuft() const { return m_uhr.isActive(); }
    /// The stream delivers: the clock stops and the ladder starts over.
    void bildDa();
    /// The picture of the opening came since the clock was last set.
    bool bildGesehen() const { return m_bildGesehen; }
    /// The stream delivers already when it is taken on: no start is known to measure its first picture from.
    void ohneStart() { m_startMs.reset(); }
    /// Whether the clock knows when it was set.
    bool hatStart() const { return m_startMs.has_value(); }
    /// The seconds since the clock was set, with one decimal and a dot as the log lines write them; "?" without.
    QString seit() const;

    /// The step after a missing picture, by the retries so far. `archiv`: the archive plays. `nichtAufgeben`: the
    /// stream dropped while it played, or the address choice may still move it; it keeps the longest wait instead
    /// of being given up.
    Schritt nachKeinemBild(bool archiv, bool nichtAufgeben) const;
    int retries() const { return m_retries; }
    void neuerVersuch() { ++m_retries; }
    /// A picture came, or the stream is judged afresh.
    void vonVorn() { m_retries = 0; }

signals:
    /// The clock ran out before the picture came.
    void keinBild();

private:
    Clock &m_clock;
    SingleShot m_uhr;
    std::optional<qint64> m_startMs;
    bool m_bildGesehen = false;
    int m_retries = 0;
};

} // namespace tolvek
