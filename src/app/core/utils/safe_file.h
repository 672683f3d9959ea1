#pragma once

#include <QCoro/QCoroTask>
#include <QString>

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

/// Writes `text` (UTF-8) to "<path>.tmp", flushes it to disk and renames it over `path`, then copies it to
/// `backupPath` ("<path>.bak" when not given, no copy when given empty). False when the main file could not be
/// replaced; it then keeps its previous content. A failed backup copy is ignored. The files are owner-only because
/// several of them hold credentials.
/// The file work runs on one worker thread, queued when this is called: calls run one after another in call
/// order, so the last call for a path leaves its text in the file.
[[nodiscard]] QCoro::Task<bool> writeSafe(QString path, QString text, std::optional<QString> backupPath = {});

/// Reads `path`, falling back to `backupPath` ("<path>.bak" when not given, none when given empty) and repairing
/// the main file from it, when the main file is missing, blank, not UTF-8 or refused by `validator`. Never fails.
/// Runs on the same worker as `writeSafe`, after every write queued before it; `validator` is called there and
/// must only look at the text.
QCoro::Task<SafeRead> readSafe(QString path, std::function<bool(const QString &)> validator,
                               std::optional<QString> backupPath = {});

/// Deletes `path` on the worker of `writeSafe`, after every write queued before it, so that no earlier write
/// brings the file back. True when the file is gone.
[[nodiscard]] QCoro::Task<bool> removeSafe(QString path);

/// Writes `bytes` to `partial`, flushes it to disk and renames it to `path`, so that nobody ever reads a half-written
/// `path`. Blocking, owner-only like `writeSafe`; false on any failure, and `partial` may then remain.
[[nodiscard]] bool writeViaPartial(const QString &path, const QString &partial, const QByteArray &bytes);

} // namespace tolvek
