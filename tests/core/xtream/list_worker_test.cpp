#include "core/xtream/list_worker.h"

#include <gtest/gtest.h>

using namespace tolvek;

namespace {

/// What the parser found in its job; written in the worker, read once the work is done.
struct SeenReply
{
    bool onlyReference = false;
    const char *data = nullptr;
};
SeenReply g_seen;

ProviderResult<QList<LiveChannel>> recordingParser(ParseJob job)
{
    g_seen = {job.text.isDetached(), job.text.constData()};
    return {};
}

} // namespace

// A big reply is read in place only when the parser holds it alone; a second reference would make it copy the
// whole reply piece by piece.
TEST(ListWorker, ParserHoldsTheReplyAlone)
{
    QByteArray reply(3 << 20, ' ');
    const char *data = reply.constData();
    QFuture<ProviderResult<QList<LiveChannel>>> parsing =
        parseInWorker<LiveChannel>(&recordingParser, ParseJob{std::move(reply), QStringLiteral("http://127.0.0.1:1"),
                                                              QStringLiteral("u"), QStringLiteral("p")});
    parsing.waitForFinished();
    ASSERT_TRUE(parsing.result().ok());
    EXPECT_TRUE(g_seen.onlyReference);
    EXPECT_EQ(g_seen.data, data);
}
