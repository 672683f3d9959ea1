#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace tolvek {

/// What `readSafe` found: `fresh` when neither the file nor its backup exists, `damaged` when one exists but
/// neither gave a usable text, otherwise the `content` that was read.
struct SafeRead
{
    bool fresh = false;
    bool damaged = false;
    std::optional<QString> content;
};

/// Writes `text` (UTF-8) to a temporary file of its own beside `path` ("<path>.tmp-" and six characters), flushes it
/// to disk, renames it over `path` and syncs the folder, so that a save reported done survives a power cut; then
/// writes `backupPath` ("<path>.bak" when not given, no copy when given empty) the same way. False when the main
/// file could not be replaced; it then keeps its previous content. A failed backup is ignored. The files are
/// owner-only because several of them hold credentials.
/// The file work runs on the file workers, queued when this is called: the calls for one file (its backup included)
/// run one after another in call order, so the last call for a path leaves its text in the file; other files' calls
/// may run beside them.
[[nodiscard]] QCoro::Task<bool> writeSafe(QString path, QString text, std::optional<QString> backupPath = {});

/// Resolves once every file job queued before this call has run, so that a reader of the files sees every write
/// queued so far.
QCoro::Task<> queuedFileWorkDone();

/// The same, blocking for at most `limit`: true once every file job queued before this call has run, false when
/// `limit` passed first. For the end of the process, when no event loop runs any more.
[[nodiscard]] bool queuedFileWorkDoneWithin(std::chrono::milliseconds limit);

/// The same write as `writeSafe`, blocking and not queued behind it: for work that already runs on a worker thread.
/// Writers that meet on one file (threads, or processes) never tear, empty or remove it: each has its own
/// temporary file, and the last rename wins.
[[nodiscard]] bool writeSafeBlocking(const QString &path, const QByteArray &bytes,
                                     const std::optional<QString> &backupPath = {});

/// Removes, on the file workers and before any write queued after this call, the temporary files that
/// writes into `folder` left behind when the process ended in their middle. Call it once at start, when no other
/// process writes into the folder.
void removeLeftoverTemporaries(QString folder);

/// The file-system calls of the crash-safe writes that tests watch or make fail (installed through
/// `Seam<SafeFileCalls>`); the plain default makes the system calls.
class SafeFileCalls
{
public:
    virtual ~SafeFileCalls() = default;
    /// Renames `from` over `to` in one step.
    virtual bool renameOver(const QString &from, const QString &to);
    /// Flushes the folder's entries to disk, so that a rename in it survives a power cut.
    virtual bool syncFolder(const QString &folder);
};

/// Reads `path`, falling back to `backupPath` ("<path>.bak" when not given, none when given empty) and repairing
/// the main file from it, when the main file is missing, blank, not UTF-8 or refused by `validator`. Never fails.
/// Runs on the file workers, after every write of the file queued before it; `validator` is called there
/// (perhaps beside another read's) and must only look at the text.
QCoro::Task<SafeRead> readSafe(QString path, std::function<bool(const QString &)> validator,
                               std::optional<QString> backupPath = {});

/// Deletes `path` on the file workers, after every write of it queued before, so that no earlier write
/// brings the file back. True when the file is gone.
[[nodiscard]] QCoro::Task<bool> removeSafe(QString path);

/// Moves `path`, a file that neither it nor its backup gave a usable text, to "<path>.unreadable-<yyyyMMdd-HHmmss>"
/// of `at` (local time; "-2", "-3" … after it when that name is taken), on the file workers and before any
/// write queued after this call: the store's next save then cannot replace what the user may still recover by hand.
/// True when the file is moved or was not there.
[[nodiscard]] QCoro::Task<bool> setAsideSafe(QString path, QDateTime at);

/// Writes `bytes` to `partial`, flushes it to disk and renames it to `path`, so that nobody ever reads a half-written
/// `path`. Blocking, owner-only like `writeSafe`; false on any failure, and `partial` may then remain.
[[nodiscard]] bool writeViaPartial(const QString &path, const QString &partial, const QByteArray &bytes);

} // namespace tolvek
