#include "support/held_file_worker.h"

#include "core/utils/safe_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using tolvek::readSafe;
using tolvek::SafeRead;
using tolvek::writeSafe;
using tolvek::test::HeldFileWorker;

namespace {

QCoro::Task<> schreibenNach(QString datei, bool *fertig)
{
    QCoro::Task<bool> schreiben = writeSafe(std::move(datei), u"{\"a\":1}"_s);
    EXPECT_TRUE(co_await std::move(schreiben));
    *fertig = true;
}

QCoro::Task<> lesenNach(QString datei, SafeRead *gesehen)
{
    QCoro::Task<SafeRead> lesen = readSafe(std::move(datei), {});
    *gesehen = co_await std::move(lesen);
}

// While it holds, the file work queued on any file waits, reads as well as writes; released, all of it runs.
TEST(HeldFileWorker, HoldsTheWorkOnEveryFileUntilReleased)
{
    QTemporaryDir ordner;
    const QString neu = ordner.filePath(u"neu.json"_s);
    const QString alt = ordner.filePath(u"alt.json"_s);
    ASSERT_TRUE(QCoro::waitFor(writeSafe(alt, u"{\"b\":1}"_s)));
    std::optional<HeldFileWorker> gehalten(std::in_place);
    bool geschrieben = false;
    SafeRead gelesen;
    QCoro::Task<> schreiben = schreibenNach(neu, &geschrieben);
    QCoro::Task<> lesen = lesenNach(alt, &gelesen);

    // That work never runs cannot be shown; work that ran while held would have ended long before this.
    EXPECT_FALSE(QTest::qWaitFor([&] { return geschrieben || gelesen.content; }, 500));
    EXPECT_FALSE(QFile::exists(neu));

    gehalten->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return geschrieben && gelesen.content; }, 30'000));
    EXPECT_EQ(gelesen.content, u"{\"b\":1}"_s);
    gehalten.reset();
    QCoro::waitFor(std::move(schreiben));
    QCoro::waitFor(std::move(lesen));
}

} // namespace
