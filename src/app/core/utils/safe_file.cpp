#include "core/utils/safe_file.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvek {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// One thread for all file work: jobs run one at a time in the order they were queued, so two writes of one
// file never share its temporary file, and a read sees every write queued before it. The pool waits for
// queued jobs when the process ends, so a save started just before quitting still lands.
class FileWorker : public QThreadPool
{
public:
    FileWorker() { setMaxThreadCount(1); }
};
Q_GLOBAL_STATIC(FileWorker, theFileWorker)

QThreadPool *fileWorker()
{
    return theFileWorker();
}

// Replaces the file's content and syncs it; the file is created owner-only and an older one is narrowed too.
bool writeSynced(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kOwnerOnly);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, kOwnerOnly) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += n;
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool renameOver(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    if (std::rename(source.constData(), target.constData()) == 0)
        return true;
    QFile::remove(to);
    return std::rename(source.constData(), target.constData()) == 0;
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
    const QString tmp = path + QStringLiteral(".tmp");
    if (!writeSynced(tmp, bytes) || !renameOver(tmp, path))
        return false;
    if (!backup.isEmpty())
        writeSynced(backup, bytes);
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
    return written(
        QtConcurrent::run(fileWorker(), [path = std::move(path), bytes = text.toUtf8(), backup = std::move(backup)] {
            return writeNow(path, bytes, backup);
        }));
}

QCoro::Task<SafeRead> readSafe(QString path, std::function<bool(const QString &)> validator,
                               std::optional<QString> backupPath)
{
    QString backup = backupOf(path, backupPath);
    QFuture<SafeRead> job =
        QtConcurrent::run(fileWorker(), [path = std::move(path), validator = std::move(validator),
                                         backup = std::move(backup)] { return readNow(path, validator, backup); });
    co_return co_await job;
}

QCoro::Task<bool> removeSafe(QString path)
{
    return written(QtConcurrent::run(fileWorker(),
                                     [path = std::move(path)] { return !QFile::exists(path) || QFile::remove(path); }));
}

bool writeViaPartial(const QString &path, const QString &partial, const QByteArray &bytes)
{
    return writeSynced(partial, bytes) && renameOver(partial, path);
}

} // namespace tolvek
