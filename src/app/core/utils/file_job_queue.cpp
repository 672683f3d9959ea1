/*
 * Decides which queued file jobs may run now and hands them to a thread pool. The add functions
 * build an Entry for enqueue, which appends it under m_mutex and lets takeReady pick what may
 * start. A pool task runs its job and then calls finished, which removes the entry and picks
 * again, so held-back jobs are started by the thread that released them. No worker is tied up
 * waiting for a busy file, because a held-back job is just an entry in m_entries.
 */
#include "core/utils/file_job_queue.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace tolvek {

namespace {

constexpr int kProcessThreads = 4;

// A job that throws (out of memory) has failed; its callers learn that from its result, not from the queue.
void runGuarded(const std::function<void()> &job)
{
    try {
        job();
    } catch (...) {
    }
}

} // namespace

Q_GLOBAL_STATIC_WITH_ARGS(FileJobQueue, theProcessQueue, (kProcessThreads))

FileJobQueue &FileJobQueue::process()
{
    // The global static yields null once it has been destroyed; only then is the queue without
    // workers made.
    if (FileJobQueue *queue = theProcessQueue())
        return *queue;
    static FileJobQueue afterTheEnd{RunHere{}};
    return afterTheEnd;
}

FileJobQueue::FileJobQueue(int threads)
{
    m_pool.setMaxThreadCount(std::max(1, threads));
}

FileJobQueue::FileJobQueue(RunHere) : m_runHere(true) {}

FileJobQueue::~FileJobQueue()
{
    // A job that finishes starts the next ones before its thread counts as idle, so this also waits for the jobs
    // that were still held back behind others.
    m_pool.waitForDone();
}

void FileJobQueue::add(const QStringList &files, std::function<void()> job)
{
    Entry entry;
    entry.kind = Kind::Files;
    // Different spellings such as "a" and "b/../a" become the same path here, but symbolic links
    // are not resolved. A job left with no files is held back only by an unfinished exclusive job.
    for (const QString &file : files)
        if (!file.isEmpty())
            entry.files << QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    entry.job = std::move(job);
    enqueue(std::move(entry));
}

void FileJobQueue::addExclusive(std::function<void()> job)
{
    Entry entry;
    entry.kind = Kind::Exclusive;
    entry.job = std::move(job);
    enqueue(std::move(entry));
}

void FileJobQueue::addAfterAll(std::function<void()> job)
{
    Entry entry;
    entry.kind = Kind::AfterAll;
    entry.job = std::move(job);
    enqueue(std::move(entry));
}

void FileJobQueue::enqueue(Entry entry)
{
    if (m_runHere) {
        runGuarded(entry.job);
        return;
    }
    std::vector<Ready> ready;
    {
        const std::lock_guard lock(m_mutex);
        entry.ticket = m_nextTicket++;
        m_entries.push_back(std::move(entry));
        ready = takeReady();
    }
    start(std::move(ready));
}

// Looks the entry up by ticket because its position shifts as jobs before it leave.
void FileJobQueue::finished(std::uint64_t ticket)
{
    std::vector<Ready> ready;
    {
        const std::lock_guard lock(m_mutex);
        const auto done =
            std::find_if(m_entries.begin(), m_entries.end(), [ticket](const Entry &e) { return e.ticket == ticket; });
        if (done != m_entries.end())
            m_entries.erase(done);
        ready = takeReady();
    }
    start(std::move(ready));
}

// Walks from the oldest entry to the newest. With A on x running, B on x and y, then C on y and D
// on z, B waits for A, C waits for B although nobody is using y yet, and D starts.
std::vector<FileJobQueue::Ready> FileJobQueue::takeReady()
{
    std::vector<Ready> ready;
    QSet<QString> busy; // files of earlier unfinished jobs
    bool anyEarlier = false;
    for (Entry &entry : m_entries) {
        bool free = !entry.started;
        switch (entry.kind) {
        case Kind::Files:
            free = free && std::none_of(entry.files.cbegin(), entry.files.cend(),
                                        [&busy](const QString &file) { return busy.contains(file); });
            for (const QString &file : std::as_const(entry.files))
                busy.insert(file);
            break;
        case Kind::Exclusive:
        case Kind::AfterAll:
            free = free && !anyEarlier;
            break;
        }
        if (free) {
            // The entry stays in m_entries without its job until finished removes it, so its files
            // keep blocking later jobs.
            entry.started = true;
            ready.push_back({entry.ticket, std::move(entry.job)});
        }
        // Nothing after an unfinished exclusive job may start.
        if (entry.kind == Kind::Exclusive)
            break;
        anyEarlier = true;
    }
    return ready;
}

void FileJobQueue::start(std::vector<Ready> ready)
{
    for (Ready &next : ready)
        m_pool.start([this, ticket = next.ticket, job = std::move(next.job)] {
            runGuarded(job);
            finished(ticket);
        });
}

} // namespace tolvek
