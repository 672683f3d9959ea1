#include "support/work_under_way.h"

#include "core/net/http_client.h"
#include "core/utils/detached_task.h"
#include "core/utils/safe_file.h"
#include "support/http_test_server.h"

#include <QCoro/QCoroFuture>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using tolvek::test::HttpTestServer;
using tolvek::test::letWorkUnderWayEnd;

namespace {

// A worker that takes its time, a file write, a request whose server answers late and a last worker, each set off
// by the end of the one before: a chain whose steps a short sleep of the test would not see to their end.
QCoro::Task<> kette(QString datei, QString adresse, QStringList *schritte)
{
    co_await QtConcurrent::run([] { QThread::msleep(300); });
    *schritte << u"worker"_s;
    const bool geschrieben = co_await tolvek::writeSafe(datei, u"{}"_s);
    *schritte << (geschrieben ? u"file"_s : u"no file"_s);
    tolvek::HttpClient::Optionen optionen;
    optionen.baseUrl = adresse;
    tolvek::HttpClient client(optionen);
    const tolvek::HttpAntwort antwort = co_await client.get(u"/langsam"_s);
    *schritte << QString::fromUtf8(antwort.body);
    co_await QtConcurrent::run([] { QThread::msleep(100); });
    *schritte << u"end"_s;
}

TEST(WorkUnderWay, EndsAChainOfWorkersFilesAndRequestsButWaitsForNoTimer)
{
    QTemporaryDir ordner;
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    HttpTestServer::Reply langsam;
    langsam.body = "request";
    langsam.delayMs = 400;
    server.on("/langsam", langsam);
    QStringList schritte;
    startDetached(kette(ordner.filePath(u"a.json"_s), server.baseUrl(), &schritte));
    bool spaet = false;
    QTimer::singleShot(60'000, [&spaet] { spaet = true; });

    ASSERT_TRUE(letWorkUnderWayEnd());
    EXPECT_EQ(schritte.join(u' ').toStdString(), "worker file request end");
    EXPECT_FALSE(spaet) << "a timer's work is not under way";
}

} // namespace
