#pragma once

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace tolvek {

/// Runs file work on a few worker threads. A job names the files it touches: jobs that share a file run one after
/// another in the order they were queued, jobs on different files run side by side, so that reading one file never
/// waits behind the flushes to disk of another. The queue waits for every queued job when it is destroyed, so that
/// a save started just before the process ends still lands. A job that throws counts as run: the jobs behind it go on.
class FileJobQueue
{
public:
    explicit FileJobQueue(int threads);
    /// The process's queue, which the crash-safe file functions use. Once it has gone at the process's end, it
    /// waited for every job queued before: a job queued after that runs at once on the caller's thread.
    static FileJobQueue &process();
    ~FileJobQueue();
    FileJobQueue(const FileJobQueue &) = delete;
    FileJobQueue &operator=(const FileJobQueue &) = delete;

    /// Queues `job`, which touches `files` (each compared as its clean absolute path; empty names are
    /// ignored).
    void add(const QStringList &files, std::function<void()> job);
    /// Queues `job` to run alone: after every job queued before it and before every job queued after it.
    void addExclusive(std::function<void()> job);
    /// Queues `job` to run once every job queued before it has run; jobs queued after it do not wait for it.
    void addAfterAll(std::function<void()> job);

private:
    struct RunHere
    {
    };
    explicit FileJobQueue(RunHere);

    enum class Kind { Files, Exclusive, AfterAll };
    struct Entry
    {
        std::uint64_t ticket = 0;
        Kind kind = Kind::Files;
        QStringList files;
        std::function<void()> job;
        bool started = false;
    };

    struct Ready
    {
        std::uint64_t ticket;
        std::function<void()> job;
    };

    void enqueue(Entry entry);
    void finished(std::uint64_t ticket);
    // Marks the jobs that may run now as started and hands them out; called with `m_mutex` held.
    std::vector<Ready> takeReady();
    void start(std::vector<Ready> ready);

    std::mutex m_mutex;
    // Unfinished jobs in the order they were queued; a job leaves when it has run.
    std::deque<Entry> m_entries;
    std::uint64_t m_nextTicket = 0;
    bool m_runHere = false;
    QThreadPool m_pool;
};

} // namespace tolvek
