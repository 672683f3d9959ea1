#include "core/utils/safe_file.h"

#include "core/utils/file_job_queue.h"
#include "core/utils/seam.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace tolvek {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
// A temporary file is "<file>.tmp-" and six characters that make it unique (mkostemp creates it owner-only).
const QString kTempInfix = QStringLiteral(".tmp-");
constexpr qsizetype kTempSuffixLength = 6;

// Queues `job`, which touches `files`, and hands out its result. Jobs on one file run in the order they were queued,
// so its writes land in call order and a read sees every write queued before it; other files' jobs run beside them.
template <typename Job> QFuture<std::invoke_result_t<Job>> queued(QStringList files, Job job)
{
    using Result = std::invoke_result_t<Job>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> result = promise->future();
    promise->start();
    FileJobQueue::process().add(files, [promise, job = std::move(job)] {
        try {
            promise->addResult(job());
        } catch (...) {
            // Out of memory in the middle of the work: a write that is not done, a read that cannot tell what
            // the file holds (so that nobody takes the file for new and writes over it).
            Result failed{};
            if constexpr (std::is_same_v<Result, SafeRead>)
                failed.damaged = true;
            promise->addResult(std::move(failed));
        }
        promise->finish();
    });
    return result;
}

// Writes all of `bytes` to `fd` and syncs them to disk.
bool writeAllSynced(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return ::fsync(fd) == 0;
}

// Replaces the file's content and syncs it; the file is created owner-only and an older one is narrowed too.
bool writeSynced(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kOwnerOnly);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, kOwnerOnly) == 0 && writeAllSynced(fd, bytes);
    return ::close(fd) == 0 && ok;
}

SafeFileCalls &calls()
{
    return Seam<SafeFileCalls>::instance();
}

// Replaces `path` in one rename from a temporary file that no other writer shares, then makes the rename durable.
// Whatever fails, `path` keeps its previous content and the temporary file is gone.
bool replaceDurably(const QString &path, const QByteArray &bytes)
{
    QByteArray pattern = QFile::encodeName(path + kTempInfix) + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const QString temp = QFile::decodeName(pattern);
    const bool written = writeAllSynced(fd, bytes);
    if (::close(fd) != 0 || !written || !calls().renameOver(temp, path)) {
        ::unlink(pattern.constData());
        return false;
    }
    return calls().syncFolder(QFileInfo(path).absolutePath());
}

bool isLeftoverTemporary(const QString &name)
{
    const qsizetype at = name.lastIndexOf(kTempInfix);
    return at > 0 && name.size() - at - kTempInfix.size() == kTempSuffixLength;
}

std::optional<QString> readCandidate(const QString &path, const std::function<bool(const QString &)> &validator)
{
    try {
        QFile f(path);
        if (!f.exists() || !f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return std::nullopt;
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(bytes);
        if (decoder.hasError() || text.trimmed().isEmpty())
            return std::nullopt;
        if (validator && !validator(text))
            return std::nullopt;
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

QString backupOf(const QString &path, const std::optional<QString> &backupPath)
{
    return backupPath ? *backupPath : path + QStringLiteral(".bak");
}

// An empty `backup` makes no copy.
bool writeNow(const QString &path, const QByteArray &bytes, const QString &backup)
{
    if (!replaceDurably(path, bytes))
        return false;
    if (!backup.isEmpty())
        (void)replaceDurably(backup, bytes);
    return true;
}

SafeRead readNow(const QString &path, const std::function<bool(const QString &)> &validator, const QString &backup)
{
    SafeRead result;
    if (auto main = readCandidate(path, validator)) {
        result.content = std::move(main);
        return result;
    }
    if (auto saved = backup.isEmpty() ? std::nullopt : readCandidate(backup, validator)) {
        writeNow(path, saved->toUtf8(), backup);
        result.content = std::move(saved);
        return result;
    }
    if (!QFile::exists(path) && (backup.isEmpty() || !QFile::exists(backup)))
        result.fresh = true;
    else
        result.damaged = true;
    return result;
}

QCoro::Task<bool> written(QFuture<bool> job)
{
    co_return co_await job;
}

} // namespace

QCoro::Task<bool> writeSafe(QString path, QString text, std::optional<QString> backupPath)
{
    QString backup = backupOf(path, backupPath);
    // Queued here, before any suspension, so that the order of the calls is the order of the writes.
    QStringList files{path, backup};
    // Encoded on the file worker: a file with an entry for each of a million channels takes the interface thread
    // tens of milliseconds to encode.
    return written(queued(std::move(files), [path = std::move(path), text = std::move(text), backup] {
        return writeNow(path, text.toUtf8(), backup);
    }));
}

QCoro::Task<SafeRead> readSafe(QString path, std::function<bool(const QString &)> validator,
                               std::optional<QString> backupPath)
{
    QString backup = backupOf(path, backupPath);
    // A read may repair the main file from the backup, so it is ordered with the jobs on both.
    QStringList files{path, backup};
    QFuture<SafeRead> job = queued(std::move(files), [path = std::move(path), validator = std::move(validator),
                                                      backup] { return readNow(path, validator, backup); });
    co_return co_await job;
}

QCoro::Task<bool> removeSafe(QString path)
{
    QStringList files{path};
    return written(
        queued(std::move(files), [path = std::move(path)] { return !QFile::exists(path) || QFile::remove(path); }));
}

QCoro::Task<bool> setAsideSafe(QString path, QDateTime at)
{
    const QString stamp = at.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QStringList files{path};
    return written(queued(std::move(files), [path = std::move(path), stamp] {
        if (!QFile::exists(path))
            return true;
        const QString base = path + QStringLiteral(".unreadable-") + stamp;
        QString target = base;
        for (int n = 2; QFile::exists(target); ++n)
            target = base + QLatin1Char('-') + QString::number(n);
        return QFile::rename(path, target);
    }));
}

QCoro::Task<> queuedFileWorkDone()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    FileJobQueue::process().addAfterAll([promise] { promise->finish(); });
    co_await done;
}

bool queuedFileWorkDoneWithin(std::chrono::milliseconds limit)
{
    // Shared with the job: it may run after this call has given up.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    FileJobQueue::process().addAfterAll([done] { done->set_value(); });
    return ran.wait_for(limit) == std::future_status::ready;
}

bool writeSafeBlocking(const QString &path, const QByteArray &bytes, const std::optional<QString> &backupPath)
{
    return writeNow(path, bytes, backupOf(path, backupPath));
}

void removeLeftoverTemporaries(QString folder)
{
    // Nobody waits for it: it runs alone, so no write's temporary file is taken for a leftover.
    FileJobQueue::process().addExclusive([folder = std::move(folder)] {
        if (folder.isEmpty())
            return;
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*") + kTempInfix + QStringLiteral("*")},
                                                 QDir::Files | QDir::Hidden | QDir::System))
            if (isLeftoverTemporary(name))
                QFile::remove(dir.filePath(name));
    });
}

bool SafeFileCalls::renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool SafeFileCalls::syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot sync folders (EINVAL) makes its renames durable by itself.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

bool writeViaPartial(const QString &path, const QString &partial, const QByteArray &bytes)
{
    return writeSynced(partial, bytes) &&
           std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace tolvek
