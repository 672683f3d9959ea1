#include "core/utils/instance_lock.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tolvek;

namespace {

// Runs the event loop until the holder hears a request for its window; the guard only ends a failing test.
bool showRequestArrives(InstanceLock &holder)
{
    bool heard = false;
    QEventLoop loop;
    QObject::connect(&holder, &InstanceLock::showRequested, &loop, [&] {
        heard = true;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return heard;
}

// What a holder killed with -9 leaves behind: a socket file nobody listens on.
void leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    ASSERT_LT(size_t(native.size()), sizeof address.sun_path);
    std::copy(native.begin(), native.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(InstanceLock, OnlyOneHolderAtATimeAndTheLockGoesWithIt)
{
    QTemporaryDir dir;
    auto first = std::make_unique<InstanceLock>(dir.path());
    ASSERT_TRUE(first->claim());
    EXPECT_TRUE(first->claim()) << "claiming again keeps the lock";
    InstanceLock second(dir.path());
    EXPECT_FALSE(second.claim());
    first.reset();
    EXPECT_TRUE(second.claim()) << "the lock ends with its holder";
}

TEST(InstanceLock, ALaterStartBringsTheHoldersWindowToTheFront)
{
    QTemporaryDir dir;
    leaveStaleSocket(QDir(dir.path()).filePath(QStringLiteral("tolvek.socket")));
    InstanceLock holder(dir.path());
    ASSERT_TRUE(holder.claim());
    InstanceLock later(dir.path());
    ASSERT_FALSE(later.claim());
    ASSERT_TRUE(later.askHolderToShow());
    EXPECT_TRUE(showRequestArrives(holder));
}

TEST(InstanceLock, AskingWithoutAHolderReportsThatNobodyAnswered)
{
    QTemporaryDir dir;
    EXPECT_FALSE(InstanceLock(dir.path()).askHolderToShow());
}

} // namespace
