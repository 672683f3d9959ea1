#include "core/utils/safe_file.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvek {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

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

} // namespace

QCoro::Task<bool> writeSafe(QString path, QString text)
{
    const QByteArray bytes = text.toUtf8();
    const QString tmp = path + QStringLiteral(".tmp");
    if (!writeSynced(tmp, bytes) || !renameOver(tmp, path))
        co_return false;
    writeSynced(path + QStringLiteral(".bak"), bytes);
    co_return true;
}

QCoro::Task<SafeRead> readSafe(QString path, std::function<bool(const QString &)> validator)
{
    SafeRead result;
    if (auto main = readCandidate(path, validator)) {
        result.content = std::move(main);
        co_return result;
    }
    const QString backup = path + QStringLiteral(".bak");
    if (auto saved = readCandidate(backup, validator)) {
        (void)co_await writeSafe(path, *saved);
        result.content = std::move(saved);
        co_return result;
    }
    if (!QFile::exists(path) && !QFile::exists(backup))
        result.fresh = true;
    else
        result.damaged = true;
    co_return result;
}

} // namespace tolvek
