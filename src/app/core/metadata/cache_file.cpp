#include "core/metadata/cache_file.h"

#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "core/utils/safe_file.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <utility>

namespace tolvek {

struct CacheFile::State
{
    QString fileName;
    Reader reader;
    Snapshot snapshot;
    CacheFile::Unlesbar unlesbar = CacheFile::Unlesbar::ersetzen;
    /// Set when the cache is destroyed.
    bool gone = false;
    std::optional<QFuture<void>> loading;
    /// Known once the read has finished; empty when the folder could not be located.
    QString path;
    bool damaged = false;
    bool writing = false;
    /// The write that callers of `save` wait for; taken by the write when it begins.
    std::shared_ptr<QPromise<void>> nextWrite;
};

namespace {

using State = CacheFile::State;

std::shared_ptr<QPromise<void>> startedPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

QCoro::Task<> readOnce(std::shared_ptr<State> state, std::shared_ptr<QPromise<void>> done)
{
    const QString dir = AppPaths::supportDir();
    if (!dir.isEmpty()) {
        const QString path = QDir(dir).filePath(state->fileName);
        // The parse runs where the file is read: a text that does not parse sends the read on to the backup copy.
        auto adopt = std::make_shared<std::function<void()>>();
        auto validator = [reader = state->reader, adopt](const QString &text) {
            std::function<void()> step = reader(text);
            if (!step)
                return false;
            *adopt = std::move(step);
            return true;
        };
        // Started outside the co_await: with the lambda made inside a co_await's operand, g++ 12 released its
        // captures twice, and the step was freed before it ran.
        QCoro::Task<SafeRead> reading = readSafe(path, validator);
        const SafeRead read = co_await std::move(reading);
        if (!state->gone) {
            state->path = path;
            state->damaged = read.damaged;
            if (read.content && *adopt)
                (*adopt)();
        }
    }
    done->finish();
}

QCoro::Task<> writeRuns(std::shared_ptr<State> state)
{
    state->writing = true;
    while (state->nextWrite && !state->gone) {
        const std::shared_ptr<QPromise<void>> done = std::exchange(state->nextWrite, nullptr);
        QFuture<std::optional<QString>> encoding =
            QtConcurrent::run([encode = state->snapshot()]() -> std::optional<QString> {
                try {
                    return encode();
                } catch (...) {
                    return std::nullopt;
                }
            });
        const std::optional<QString> text = co_await encoding;
        // A failed write keeps the previous file; the entries stay in memory for the next save. The write is started
        // outside the co_await, as the read is.
        if (text && state->damaged && state->unlesbar == CacheFile::Unlesbar::beiseiteLegen) {
            state->damaged = false;
            QCoro::Task<bool> moving = setAsideSafe(state->path, QDateTime::currentDateTime());
            (void)co_await std::move(moving);
        }
        if (text) {
            QCoro::Task<bool> writing = writeSafe(state->path, *text);
            (void)co_await std::move(writing);
        }
        done->finish();
    }
    state->writing = false;
}

} // namespace

CacheFile::CacheFile(QString fileName, Reader reader, Snapshot snapshot, Unlesbar unlesbar)
    : m_state(std::make_shared<State>())
{
    m_state->unlesbar = unlesbar;
    m_state->fileName = std::move(fileName);
    m_state->reader = std::move(reader);
    m_state->snapshot = std::move(snapshot);
}

CacheFile::~CacheFile()
{
    m_state->gone = true;
    m_state->reader = {};
    m_state->snapshot = {};
    if (m_state->nextWrite)
        m_state->nextWrite->finish();
}

QCoro::Task<> CacheFile::load()
{
    const std::shared_ptr<State> state = m_state;
    if (!state->loading) {
        const std::shared_ptr<QPromise<void>> done = startedPromise();
        state->loading = done->future();
        startDetached(readOnce(state, done));
    }
    const QFuture<void> loading = *state->loading;
    co_await loading;
}

bool CacheFile::loadStarted() const
{
    return m_state->loading.has_value();
}

bool CacheFile::damaged() const
{
    return m_state->damaged;
}

QCoro::Task<> CacheFile::save()
{
    const std::shared_ptr<State> state = m_state;
    if (!state->loading)
        co_return;
    // Written before the file was read, the few entries in memory would replace all of it.
    if (!state->loading->isFinished()) {
        const QFuture<void> loading = *state->loading;
        co_await loading;
    }
    if (state->gone || state->path.isEmpty())
        co_return;
    if (!state->nextWrite)
        state->nextWrite = startedPromise();
    const QFuture<void> written = state->nextWrite->future();
    if (!state->writing)
        startDetached(writeRuns(state));
    co_await written;
}

} // namespace tolvek
