#include "core/utils/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tolvek;

namespace {

// Asks the holder from another thread, as a later start does from its own process, while this thread runs the
// holder's event loop; the wait's limit only ends a failing test.
std::optional<bool> askFromAnotherStart(const InstanceLock &later)
{
    const QFuture<bool> answer = QtConcurrent::run([&later] { return later.askHolderToShow(); });
    if (!QTest::qWaitFor([&] { return answer.isFinished(); }, 20000))
        return std::nullopt;
    return answer.result();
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
    ASSERT_EQ(first->claim(), InstanceLock::Anspruch::gehalten);
    EXPECT_EQ(first->claim(), InstanceLock::Anspruch::gehalten) << "claiming again keeps the lock";
    InstanceLock second(dir.path());
    EXPECT_EQ(second.claim(), InstanceLock::Anspruch::belegt);
    first.reset();
    EXPECT_EQ(second.claim(), InstanceLock::Anspruch::gehalten) << "the lock ends with its holder";
}

// A folder where the lock file cannot even be made is no sign of another start: the caller must tell the user
// about the folder, not about a program that does not run. (A file in the folder's place fails for every user,
// root included.)
TEST(InstanceLock, AnUnusableFolderIsToldApartFromAHeldLock)
{
    QTemporaryDir dir;
    const QString keinOrdner = QDir(dir.path()).filePath(QStringLiteral("datei"));
    QFile datei(keinOrdner);
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    datei.close();
    EXPECT_EQ(InstanceLock(keinOrdner).claim(), InstanceLock::Anspruch::ordnerUnbrauchbar);
    EXPECT_EQ(InstanceLock(QDir(dir.path()).filePath(QStringLiteral("fehlt"))).claim(),
              InstanceLock::Anspruch::ordnerUnbrauchbar);
    // The support folder's place when it could not be made at all.
    EXPECT_EQ(InstanceLock(QString()).claim(), InstanceLock::Anspruch::ordnerUnbrauchbar);
}

// A later start asks the holder to bring its window to the front and hears yes only when the holder's window is on
// the screen; a no comes at once, without the later start waiting out its time.
TEST(InstanceLock, ALaterStartHearsWhetherTheHoldersWindowIsOnTheScreen)
{
    for (const bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen ? "on the screen" : "not on the screen");
        QTemporaryDir dir;
        leaveStaleSocket(QDir(dir.path()).filePath(QStringLiteral("tolvek.socket")));
        InstanceLock holder(dir.path());
        ASSERT_EQ(holder.claim(), InstanceLock::Anspruch::gehalten);
        int asked = 0;
        holder.setShowWindow([&asked, onScreen]() -> QCoro::Task<bool> {
            ++asked;
            co_return onScreen;
        });
        InstanceLock later(dir.path());
        ASSERT_EQ(later.claim(), InstanceLock::Anspruch::belegt);
        EXPECT_EQ(askFromAnotherStart(later), onScreen);
        EXPECT_EQ(asked, 1);
    }
}

TEST(InstanceLock, AskingWithoutAHolderReportsThatNobodyAnswered)
{
    QTemporaryDir dir;
    EXPECT_FALSE(InstanceLock(dir.path()).askHolderToShow());
}

} // namespace
