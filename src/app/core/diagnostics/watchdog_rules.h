#pragma once

#include <QString>
#include <QStringList>

namespace tolvek {

/// What the watchdog concludes at one of its checks.
enum class Befund { ruhig, still, ohneBild };

/// The watchdog worker's judgement: from the interface thread's heartbeats and sleep messages and from its own
/// checks it decides whether the interface thread stands still, draws no picture or the whole machine slept, and
/// answers the lines to write. Each finding is written once until a recovery, a sleep or a wake-up clears it.
/// Knows no thread, timer or file: every time is given, in milliseconds of one clock that counts suspend.
class WatchdogRules
{
public:
    static constexpr qint64 kStillNachMs = 8'000;
    static constexpr qint64 kOhneBildNachMs = 10'000;
    /// A check this much later than the previous one means the process did not run at all.
    static constexpr qint64 kSchlafLueckeMs = 10'000;

    explicit WatchdogRules(qint64 nowMs);

    /// A heartbeat sent at `t` from `wo` ("<activity>/<area>") with the frames drawn since the previous one and the
    /// resident memory (-1 when unknown). Answers the recovery lines it ends.
    QStringList herzschlag(qint64 t, const QString &wo, qint64 bilder, qint64 speicherMb);
    /// The application went to the background: findings wait for the next heartbeat.
    void schlaf();
    /// The check at `nowMs`, with the memory the worker read itself (-1 when unreadable: the heartbeat's figure
    /// stands in). Answers the finding's line, if it is new.
    QStringList pruefe(qint64 nowMs, qint64 speicherMb);

    /// The finding at `nowMs`, not counting what was already reported.
    Befund befund(qint64 nowMs) const;
    bool schlaeft() const { return m_schlaeft; }

private:
    qint64 m_letzterSchlag;
    QString m_letztesWo = QStringLiteral("Start");
    qint64 m_letzterSpeicher = -1;
    qint64 m_letztesBild;
    bool m_stillGemeldet = false;
    bool m_ohneBildGemeldet = false;
    bool m_schlaeft = false;
    qint64 m_letztePruefung;
};

} // namespace tolvek
