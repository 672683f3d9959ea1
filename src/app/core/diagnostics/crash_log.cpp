/*
 * Collects notes and error records from any thread and appends them to one log file. A note goes
 * masked into a queue and arms a single timer, whose flush writes all waiting notes together; an
 * error record skips that wait and takes the waiting notes along. Both paths share one state
 * object, whose recursive lock guards the queue and the file writes. A flush leaves the queue
 * alone until init() has set the path. Once init() has installed the hooks, critical Qt messages
 * and std::terminate lead here too.
 */
#include "core/diagnostics/crash_log.h"

#include "core/diagnostics/resident_memory.h"
#include "core/utils/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/mask.h"
#include "core/utils/scheduler.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <unistd.h>

namespace tolvek {

namespace {

constexpr qint64 kMaxBytes = 512000;
// Counted in UTF-16 units, not bytes. For plain ASCII, a file just over 512,000 bytes shrinks to
// 204,800, which leaves about 307,000 bytes of growth before the next cut.
constexpr qsizetype kKeepChars = 204800;
constexpr qsizetype kTailChars = 30000;
constexpr int kLinesBetweenChecks = 500;
constexpr int kMaxFrames = 15;
constexpr qint64 kFlushDelayMs = 1000;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Bound for notes given while the file is unknown, so a missing folder cannot grow memory forever.
constexpr qsizetype kMaxQueued = 20000;

struct Entry
{
    QString time;
    QString text;
};

struct State
{
    // Every writer of the file, the queue and the flush timer's state; recursive because a hook may fire while
    // it is held.
    QRecursiveMutex lock;
    QList<Entry> queue;
    QString path;
    // True from arming until the flush starts, so that many notes share one timer.
    bool timerArmed = false;
    // The recursive lock lets its own thread in again, so this flag keeps a flush that starts
    // inside another from writing.
    bool busy = false;
    int linesSinceCheck = 0;
    Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
    std::function<void(const QString &)> mithoerer;
    QtMessageHandler previousHandler = nullptr;
    std::terminate_handler previousTerminate = nullptr;
    bool hooksInstalled = false;
};

State &state()
{
    static State s;
    return s;
}

Clock &clock()
{
    return state().clock ? *state().clock : Clock::system();
}

QString memoryText()
{
    const qint64 mb = residentMb();
    return mb < 0 ? QStringLiteral("?") : QString::number(mb) + QStringLiteral("MB");
}

// The time was taken when the note was given, but the memory figure is read at writing, so notes
// written together show the same one.
QString noteLine(const Entry &e, const QString &memory)
{
    return QLatin1Char('[') + e.time + QStringLiteral("] MARKE ") + memory + QStringLiteral(" \u00B7 ") + e.text +
           QLatin1Char('\n');
}

bool appendToFile(const QString &path, const QString &text, bool sync)
{
    QFile f(path);
    // The permissions apply only when this call creates the file; init() sets them on one that
    // already exists.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (f.write(bytes) != bytes.size())
        return false;
    if (!f.flush())
        return false;
    // flush() only hands the bytes to the kernel; fsync asks for them to reach the disk. The timed
    // flush of notes does without it.
    if (sync)
        ::fsync(f.handle());
    return true;
}

// Cuts the file to its last characters through a temporary file that replaces it in one rename, so that a crash
// in the middle leaves either the old or the cut file. Runs under the lock.
void trimIfLarge(const QString &path)
{
    QFile f(path);
    if (!f.exists() || f.size() <= kMaxBytes)
        return;
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray kept = QString::fromUtf8(f.readAll()).right(kKeepChars).toUtf8();
    f.close();
    const QString temp = path + QStringLiteral(".tmp");
    // NewOnly below refuses an existing file, so a leftover from an interrupted cut has to go
    // first.
    QFile::remove(temp);
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return;
    // The copy is synced before the rename; otherwise a crash could leave the log's name on
    // incomplete content.
    const bool written = out.write(kept) == kept.size() && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!written || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
        QFile::remove(temp);
}

Scheduler &scheduler()
{
    return state().scheduler ? *state().scheduler : Scheduler::system();
}

// Arms the one flush timer. Timers belong to the main thread, so a note from any other thread asks it to arm.
void armTimer()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    {
        QMutexLocker locker(&state().lock);
        if (state().timerArmed)
            return;
        // Set under the lock and before the timer starts, so two threads noting at once cannot
        // both arm it. Without an application object the flag stays clear, and a later note or
        // init() can still arm.
        state().timerArmed = true;
    }
    const auto start = [] { scheduler().nachMs(kFlushDelayMs, QCoreApplication::instance(), &CrashLog::spuelen); };
    if (QThread::currentThread() == app->thread())
        start();
    else
        QMetaObject::invokeMethod(app, start, Qt::QueuedConnection);
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The handler found at installation runs first, so its output is kept. The logging that
    // follows is synchronous, because Qt aborts on a fatal message once this function returns.
    if (state().previousHandler)
        state().previousHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(message));
    CrashLog::toolkitFehler(message, type == QtCriticalMsg || type == QtFatalMsg);
}

QString currentExceptionText()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QStringLiteral("terminate ohne Ausnahme");
    try {
        std::rethrow_exception(current);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unbekannte Ausnahme");
    }
}

[[noreturn]] void terminateHandler()
{
    CrashLog::write(CrashLog::kPlattformFehler, currentExceptionText(), CrashLog::aktuellerStapel());
    if (state().previousTerminate)
        state().previousTerminate();
    // Reached when the earlier handler returns or there was none; a terminate handler must not
    // return.
    std::abort();
}

} // namespace

QCoro::Task<void> CrashLog::init()
{
    try {
        const QString dir = AppPaths::supportDir();
        const QString file = dir.isEmpty() ? QString() : dir + QStringLiteral("/crash.log");
        QMutexLocker locker(&state().lock);
        if (!file.isEmpty()) {
            trimIfLarge(file);
            if (QFile::exists(file))
                QFile::setPermissions(file, kOwnerOnly);
        }
        state().path = file;
    } catch (...) {
    }
    State &s = state();
    // Installing twice would hand messageHandler back as the previous handler, and it would then
    // call itself without end.
    if (!s.hooksInstalled) {
        s.hooksInstalled = true;
        s.previousHandler = qInstallMessageHandler(messageHandler);
        s.previousTerminate = std::set_terminate(terminateHandler);
    }
    bool pending = false;
    {
        QMutexLocker locker(&s.lock);
        pending = !s.queue.isEmpty();
    }
    if (pending)
        armTimer();
    co_return;
}

void CrashLog::note(const QString &text)
{
    try {
        // Masked before it enters the queue, so neither the file nor the listener gets the raw
        // text.
        Entry entry{isoLocalTime(clock().nowMicros()), maskiereZugangsdaten(text)};
        std::function<void(const QString &)> mithoerer;
        const QString gemerkt = entry.text;
        {
            QMutexLocker locker(&state().lock);
            if (state().queue.size() >= kMaxQueued)
                state().queue.removeFirst();
            state().queue.append(std::move(entry));
            mithoerer = state().mithoerer;
        }
        armTimer();
        // Called through a copy after the lock is released, so a slow listener does not hold up
        // notes from other threads.
        if (mithoerer)
            mithoerer(gemerkt);
    } catch (...) {
    }
}

void CrashLog::spuelen()
{
    State &s = state();
    try {
        QMutexLocker locker(&s.lock);
        s.timerArmed = false;
        if (!s.busy && !s.queue.isEmpty() && !s.path.isEmpty()) {
            s.busy = true;
            const QList<Entry> taken = std::exchange(s.queue, {});
            const QString memory = memoryText();
            QString text;
            for (const Entry &e : taken)
                text += noteLine(e, memory);
            if (appendToFile(s.path, text, false)) {
                s.linesSinceCheck += int(taken.size());
                // Only notes written by a flush count, not the records of write() or
                // appendLines(). With 480 counted so far, a flush of 30 makes 510, so the size is
                // checked and the count starts again at 0.
                if (s.linesSinceCheck >= kLinesBetweenChecks) {
                    s.linesSinceCheck = 0;
                    trimIfLarge(s.path);
                }
            }
            s.busy = false;
        }
    } catch (...) {
        QMutexLocker locker(&s.lock);
        s.busy = false;
    }
    bool pending = false;
    {
        QMutexLocker locker(&s.lock);
        pending = !s.queue.isEmpty();
    }
    // While the path is empty the notes stay in the queue, so this keeps trying about once a
    // second until init() has set it.
    if (pending)
        armTimer();
}

void CrashLog::write(const QString &kind, const QString &text, const QString &stack)
{
    try {
        State &s = state();
        const QString memory = memoryText();
        QMutexLocker locker(&s.lock);
        QString out;
        // Waiting notes go first, so they stand above the error they led up to.
        for (const Entry &e : std::exchange(s.queue, {}))
            out += noteLine(e, memory);
        if (s.path.isEmpty())
            return;
        out += QLatin1Char('[') + isoLocalTime(clock().nowMicros()) + QStringLiteral("] ") + kind +
               QStringLiteral(": ") + maskiereZugangsdaten(text) + QLatin1Char('\n') +
               maskiereZugangsdaten(kurzerStapel(stack)) + QStringLiteral("\n---\n");
        appendToFile(s.path, out, true);
    } catch (...) {
    }
}

bool CrashLog::appendLines(const QString &lines)
{
    try {
        QString text = maskiereZugangsdaten(lines);
        // Without the closing line break the next record would continue on this text's last line.
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        State &s = state();
        QMutexLocker locker(&s.lock);
        return !s.path.isEmpty() && appendToFile(s.path, text, true);
    } catch (...) {
        return false;
    }
}

QCoro::Task<std::optional<QString>> CrashLog::tail()
{
    const QString file = path();
    if (file.isEmpty())
        co_return std::nullopt;
    // The worker reads without the lock. A trim replaces the file by a rename, so a handle opened
    // before it still sees the whole old file.
    QFuture<std::optional<QString>> lesen = QtConcurrent::run([file]() -> std::optional<QString> {
        QFile f(file);
        if (!f.exists() || !f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QString text = QString::fromUtf8(f.readAll());
        return text.size() > kTailChars ? text.right(kTailChars) : text;
    });
    co_return co_await lesen;
}

QString CrashLog::path()
{
    QMutexLocker locker(&state().lock);
    return state().path;
}

// Each line counts as a frame: 20 lines give the first 15 and a line naming 5 more, while exactly
// 15 pass unchanged.
QString CrashLog::kurzerStapel(const QString &stack)
{
    const QStringList lines = stack.split(QLatin1Char('\n'));
    if (lines.size() <= kMaxFrames)
        return stack;
    return lines.mid(0, kMaxFrames).join(QLatin1Char('\n')) + QStringLiteral("\n\u2026 ") +
           QString::number(lines.size() - kMaxFrames) +
           QStringLiteral(" weitere Rahmen (gekuerzt, siehe CrashLog._stapelRahmen)");
}

QString CrashLog::aktuellerStapel()
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    QStringList lines;
    // Frame 0 is this function itself.
    for (int i = 1; i < count; ++i) {
        QString line = symbols ? QString::fromLocal8Bit(symbols[i]) : QStringLiteral("?");
        // "binary(mangled+0x12) [0x...]": show the demangled name where there is one.
        const qsizetype open = line.indexOf(QLatin1Char('(')), plus = line.indexOf(QLatin1Char('+'), open);
        // For "app(_Z3foov+0x12)" open is 3 and plus is 11, so the 7 characters between them are
        // demangled and the line becomes "app(foo()+0x12)". A frame without a symbol,
        // "app(+0x12)", has plus right after open and stays as it is.
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLatin1();
            int status = 0;
            char *name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
            if (status == 0 && name)
                line = line.left(open + 1) + QString::fromLatin1(name) + line.mid(plus);
            free(name);
        }
        lines << QStringLiteral("#%1 ").arg(i - 1) + line;
    }
    // backtrace_symbols allocates the array and its strings as one block, so the strings must not
    // be freed one by one.
    free(symbols);
    return lines.join(QLatin1Char('\n'));
}

void CrashLog::toolkitFehler(const QString &message, bool isError)
{
    if (!isError)
        return;
    if (message.contains(kKanalOhneHandler) && message.contains(QStringLiteral("qvn/exo/")) &&
        message.contains(QStringLiteral("events"))) {
        // A note takes one line, so line breaks and runs of blanks in the message become single
        // spaces.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        note(QStringLiteral("KANAL schon weg beim Abbestellen (harmlos): ") +
             QString(message).replace(blanks, QStringLiteral(" ")).trimmed());
        return;
    }
    write(kToolkitFehler, message, aktuellerStapel());
}

void CrashLog::setClock(Clock *c)
{
    state().clock = c;
}

void CrashLog::setScheduler(Scheduler *s)
{
    QMutexLocker locker(&state().lock);
    state().scheduler = s;
    // A flush armed on the old scheduler may not fire any more; with the flag still set,
    // armTimer() would return at once and new notes would wait unwritten.
    state().timerArmed = false;
}

void CrashLog::setMithoerer(std::function<void(const QString &)> hoerer)
{
    QMutexLocker locker(&state().lock);
    state().mithoerer = std::move(hoerer);
}

} // namespace tolvek
