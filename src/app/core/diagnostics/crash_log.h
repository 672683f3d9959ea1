#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace tolvek {

class Clock;
class Scheduler;

/// The application-wide diagnostic log "crash.log" (owner-only) in the application-support folder. Notes from
/// any thread are masked, queued and appended a second later in one write by a timer on the main thread; error
/// records are appended at once and synced to disk so that they survive a crash that follows. One lock covers
/// the queue, the timer's state and every writer of the file.
class CrashLog
{
public:
    /// Label of error records reported by the Qt message handler (critical and fatal messages).
    static inline const QString kToolkitFehler = QStringLiteral("Qt");
    /// Label of error records for failures no other handler took (an exception reaching terminate).
    static inline const QString kPlattformFehler = QStringLiteral("Plattform");
    /// Prefix of the error a named channel gives when no handler answers it.
    static inline const QString kKanalOhneHandler = QStringLiteral("MissingPluginException");

    /// Finds the file, trims it when it is too large and installs the error hooks. Never fails.
    static QCoro::Task<void> init();

    /// Queues a masked one-line note; written by the next flush. Never throws.
    static void note(const QString &text);

    /// Appends the queued notes and an error record with a shortened stack, synchronously. Never throws.
    static void write(const QString &kind, const QString &text, const QString &stack);

    /// Appends masked whole lines for another writer of the file (the watchdog) under the log's lock, synced to
    /// disk before it returns. Any thread; false when the file is unknown or cannot be written. Never throws.
    static bool appendLines(const QString &lines);

    /// The last 30,000 characters of the log, or nothing when it is missing or unreadable.
    static QCoro::Task<std::optional<QString>> tail();

    /// The file's path; empty while it is not known.
    static QString path();

    /// Appends the queued notes now (the timer calls this a second after the first queued note).
    static void spuelen();

    /// The stack text cut to at most 15 frames, with a line telling how many were left out.
    static QString kurzerStapel(const QString &stack);

    /// The calling thread's current stack as text, one frame a line.
    static QString aktuellerStapel();

    /// Handles one message of the Qt message system as the toolkit error hook does.
    static void toolkitFehler(const QString &message, bool isError);

    /// Replaces the time source (tests); nullptr restores the system clock.
    static void setClock(Clock *clock);
    /// Replaces the timers of the flush (tests); nullptr restores the event loop's. Forgets an armed flush.
    static void setScheduler(Scheduler *scheduler);
    /// Hands the masked text of each note to `hoerer` as it is queued, on the thread that wrote it (tests that
    /// follow notes in their order with other events); an empty function stops it.
    static void setMithoerer(std::function<void(const QString &)> hoerer);
};

} // namespace tolvek
