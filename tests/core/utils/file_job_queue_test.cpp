#include "core/utils/file_job_queue.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>

using namespace tolvek;
using namespace std::chrono_literals;

namespace {

// A job that waits until the test lets it finish, and the record of which jobs ran in which order.
class RecordedJobs
{
public:
    ~RecordedJobs() { release(); }

    std::function<void()> held(QString name)
    {
        return [this, name, open = m_open] {
            m_started.set_value();
            open.wait();
            note(name);
        };
    }
    std::function<void()> plain(QString name)
    {
        return [this, name] { note(name); };
    }
    void waitUntilHeld() { ASSERT_EQ(m_started.get_future().wait_for(30s), std::future_status::ready); }
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_release.set_value();
        }
    }
    // Waits until `name` has run; false after a generous bound.
    bool waitFor(const QString &name)
    {
        std::unique_lock lock(m_mutex);
        return m_ran.wait_for(lock, 30s, [&] { return m_order.contains(name); });
    }
    QStringList order()
    {
        const std::lock_guard lock(m_mutex);
        return m_order;
    }

private:
    void note(const QString &name)
    {
        const std::lock_guard lock(m_mutex);
        m_order << name;
        m_ran.notify_all();
    }

    std::promise<void> m_started;
    std::promise<void> m_release;
    std::shared_future<void> m_open = m_release.get_future().share();
    bool m_released = false;
    std::mutex m_mutex;
    std::condition_variable m_ran;
    QStringList m_order;
};

const QString kQueueFileA = QDir::temp().filePath(QStringLiteral("a.json"));
const QString kQueueFileB = QDir::temp().filePath(QStringLiteral("b.json"));
const QString kQueueFileC = QDir::temp().filePath(QStringLiteral("c.json"));
const QString kQueueFileD = QDir::temp().filePath(QStringLiteral("d.json"));

// While a job on file a is held, the jobs that name a (under any spelling of its path) wait in their order, and so
// do the jobs behind those on their other files and a barrier; jobs on other files run at once.
TEST(FileJobQueueTest, JobsOnOneFileWaitInOrderWhileOtherFilesGoOn)
{
    RecordedJobs jobs;
    std::optional<FileJobQueue> queue(std::in_place, 4);
    queue->add({kQueueFileA}, jobs.held(QStringLiteral("a1")));
    jobs.waitUntilHeld();
    queue->add({kQueueFileA}, jobs.plain(QStringLiteral("a2")));
    queue->add({kQueueFileC, QDir::temp().filePath(QStringLiteral("x/../a.json"))}, jobs.plain(QStringLiteral("c+a")));
    queue->addAfterAll(jobs.plain(QStringLiteral("after all")));
    queue->add({kQueueFileB}, jobs.plain(QStringLiteral("b")));
    queue->add({kQueueFileC}, jobs.plain(QStringLiteral("c")));
    queue->add({kQueueFileD, QString()}, jobs.plain(QStringLiteral("d")));

    ASSERT_TRUE(jobs.waitFor(QStringLiteral("b")));
    ASSERT_TRUE(jobs.waitFor(QStringLiteral("d")));
    QStringList early = jobs.order();
    early.sort();
    EXPECT_EQ(early, QStringList({"b", "d"})) << "run while a1 was held";

    jobs.release();
    queue.reset(); // waits for every queued job
    const QStringList order = jobs.order();
    ASSERT_EQ(order.size(), 7) << order.join(u' ').toStdString();
    const auto at = [&](const char *name) { return order.indexOf(QString::fromLatin1(name)); };
    EXPECT_LT(at("a1"), at("a2"));
    EXPECT_LT(at("a2"), at("c+a"));
    EXPECT_LT(at("c+a"), at("c"));
    EXPECT_LT(at("c+a"), at("after all"));
}

// A job that throws still frees its files: the jobs behind it run, and the queue (and the process) go on.
TEST(FileJobQueueTest, AJobThatThrowsStillLetsTheJobsBehindItRun)
{
    RecordedJobs jobs;
    std::optional<FileJobQueue> queue(std::in_place, 4);
    queue->add({kQueueFileA}, [] { throw std::bad_alloc(); });
    queue->add({kQueueFileA}, jobs.plain(QStringLiteral("a2")));
    queue->addExclusive([] { throw std::runtime_error("disk"); });
    queue->addAfterAll(jobs.plain(QStringLiteral("after all")));
    ASSERT_TRUE(jobs.waitFor(QStringLiteral("after all")));
    queue.reset();
    EXPECT_EQ(jobs.order(), QStringList({"a2", "after all"}));
}

// Work queued at the very end of the process, after the process's queue has gone (a save from another object's
// destructor), still runs instead of ending the process with a crash.
void writeAtTheEnd()
{
    QFile file(QDir::temp().filePath(QStringLiteral("tolvek-file-queue-at-exit")));
    FileJobQueue::process().add({file.fileName()}, [&file] {
        if (file.open(QIODevice::WriteOnly))
            file.write("written");
    });
    std::_Exit(file.size() == 7 ? 0 : 3);
}

TEST(FileJobQueueDeathTest, WorkQueuedAfterTheProcessQueueHasGoneStillRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered before the queue is made, so it runs after the queue's destruction.
            std::atexit(writeAtTheEnd);
            FileJobQueue::process().add({kQueueFileA}, [] {});
            std::exit(5);
        },
        ::testing::ExitedWithCode(0), "");
}

// An exclusive job waits for every earlier job and holds back every later one, on any file; the queue's end
// waits for all of them.
TEST(FileJobQueueTest, AnExclusiveJobRunsAloneAndTheEndWaitsForEverything)
{
    RecordedJobs jobs;
    std::optional<FileJobQueue> queue(std::in_place, 4);
    queue->add({kQueueFileA}, jobs.held(QStringLiteral("a")));
    jobs.waitUntilHeld();
    queue->addExclusive(jobs.plain(QStringLiteral("alone")));
    queue->add({kQueueFileB}, jobs.plain(QStringLiteral("b")));
    for (int i = 0; i < 100; ++i)
        queue->add({kQueueFileC}, jobs.plain(QStringLiteral("c%1").arg(i)));
    jobs.release();
    queue.reset();

    const QStringList order = jobs.order();
    ASSERT_EQ(order.size(), 103);
    EXPECT_EQ(order.mid(0, 2), QStringList({"a", "alone"}));
    QStringList cs, expected;
    for (const QString &name : order)
        if (name.startsWith(u'c'))
            cs << name;
    for (int i = 0; i < 100; ++i)
        expected << QStringLiteral("c%1").arg(i);
    EXPECT_EQ(cs, expected);
}

} // namespace
