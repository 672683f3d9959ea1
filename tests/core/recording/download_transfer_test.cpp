/*
 * Runs film downloads from start to end against a loopback server that breaks off, falls silent,
 * redirects, refuses or sends bodies of unknown length. A test registers the server's answers,
 * starts a download through the service, attaches a Mitschrift to the task and lets fake time pass
 * until the task ends. It then compares the final progress, the files on disk and the requests the
 * server received. Pauses and silence limits run on the fake scheduler and pass only when a test
 * advances it, while network traffic needs the real event loop, which QTest::qWaitFor keeps
 * running.
 */
#include "core/recording/download_transfer.h"
#include "core/xtream/adress_wahl.h"
#include "recording_service_fixture.h"

#include <QDir>
#include <QFileInfo>

using namespace tolvek;
using namespace Qt::StringLiterals;
using test::HttpTestServer;
using test::kWarteMs;
using test::lesen;
using test::Mitschrift;

namespace {

// Matched in full against the published messages; ablaufen() also counts it to recognise a new
// pause.
const QString kUnterbrochen = u"Verbindung abgerissen — wird fortgesetzt."_s;
const QString kAufgegeben = u"Download riss 5 Mal ab, ohne voranzukommen."_s;
const QList<QPair<QByteArray, QByteArray>> kVideo = {{"Content-Type", "video/mp4"}};

// Running numbers make a shifted or repeated section show up as different content, which a
// constant fill would hide. The loop may overshoot, so the end is cut: film(5) builds "0 1 2 " and
// keeps "0 1 2".
QByteArray film(qsizetype size)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += QByteArray::number(i) + ' ';
    bytes.truncate(size);
    return bytes;
}

// The file server's answer to `request`, cut off after `nach` bytes of its body.
HttpTestServer::Reply abgerissen(const HttpTestServer::Request &request, const QByteArray &inhalt, qint64 nach)
{
    HttpTestServer::Reply reply = HttpTestServer::fileReply(request, inhalt, HttpTestServer::Ranges::honoured);
    reply.closeAfterBytes = nach;
    return reply;
}

class DownloadTransferTest : public test::RecordingServiceTest
{
protected:
    void TearDown() override
    {
        // AdressWahl is a shared instance, so the addresses a test registered there would
        // otherwise reach the next one.
        AdressWahl::instance().uebernehmen({}, {});
        RecordingServiceTest::TearDown();
    }

    RecordingTask *starten(const QString &path)
    {
        // Waits only for the start; the task that comes back is still to be driven to its end. A
        // failed start is reported here and passed on as null, so callers assert on the result
        // before using it.
        const RecordingStart start = QCoro::waitFor(dienst->startVodDownload(url(path), u"Film"_s, {}, {}, {}));
        EXPECT_TRUE(start.task) << start.fehler.toStdString();
        return start.task;
    }

    /// Lets every pause before a resumption pass until the task has ended; the pauses it took.
    int ablaufen(RecordingTask *task, const Mitschrift &mit)
    {
        int pausen = 0;
        for (;;) {
            // A message count above `pausen` means a pause that has not been let pass yet. With
            // one break the count rises to 1, the pause is counted and skipped, and the next wait
            // ends because the task does, giving 1.
            const bool weiter = QTest::qWaitFor(
                [&] { return !task->isRunning() || mit.meldungen().count(kUnterbrochen) > pausen; }, kWarteMs);
            EXPECT_TRUE(weiter) << "the transfer hangs after " << pausen << " pauses";
            // A timeout also leaves the loop, so a hanging transfer fails the test instead of
            // blocking it.
            if (!weiter || !task->isRunning())
                return pausen;
            ++pausen;
            scheduler.advanceMs(DownloadTransfer::kPauseMs);
        }
    }

    QList<QByteArray> bereiche() const
    {
        // Callers compare the whole list, so a request too many fails just like a wrong offset.
        QList<QByteArray> out;
        for (const HttpTestServer::Request &r : server.requests())
            out.append(r.headers.value("range"));
        return out;
    }
};

TEST_F(DownloadTransferTest, ABrokenTransferResumesFromTheBytesOnDiskAndEndsAtTheAnnouncedTotal)
{
    const QByteArray inhalt = film(3 * 1024 * 1024 + 17);
    // The first connection breaks at 1,048,581 of 3,145,745 bytes, off any round block size, so
    // the next request has to ask for "bytes=1048581-".
    const qint64 n = 1024 * 1024 + 5;
    const qint64 s = inhalt.size();
    const QByteArray sText = QByteArray::number(s);
    struct Fall
    {
        const char *name;
        // Answers the requests after the first one, whereas `bereiche` lists the ranges of the
        // whole download, the first included.
        std::function<HttpTestServer::Reply(const HttpTestServer::Request &)> weiter;
        QList<QByteArray> bereiche;
    };
    const QList<Fall> faelle = {
        {"Range honoured",
         [&](const HttpTestServer::Request &r) {
             return HttpTestServer::fileReply(r, inhalt, HttpTestServer::Ranges::honoured);
         },
         {"bytes=0-", "bytes=" + QByteArray::number(n) + '-'}},
        {"Range ignored: written again from the start",
         [&](const HttpTestServer::Request &r) {
             // The body starts at 0 again; appending it to the part would give 4,194,326 bytes
             // instead of 3,145,745.
             return HttpTestServer::fileReply(r, inhalt, HttpTestServer::Ranges::ignored);
         },
         {"bytes=0-", "bytes=" + QByteArray::number(n) + '-'}},
        {"206 without Content-Range: its length is the rest",
         [&](const HttpTestServer::Request &) {
             // Without Content-Range the total can only come from the 1,048,581 bytes on disk plus
             // the 2,097,164 bytes of this body.
             return HttpTestServer::Reply{206, inhalt.mid(n), kVideo};
         },
         {"bytes=0-", "bytes=" + QByteArray::number(n) + '-'}},
        {"206 from the start instead of the bytes on disk: written again from the start",
         [&](const HttpTestServer::Request &) {
             // The status alone would suggest appending; only the Content-Range shows that the
             // body starts at 0.
             return HttpTestServer::Reply{206,
                                          inhalt,
                                          {{"Content-Type", "video/mp4"},
                                           {"Content-Range", "bytes 0-" + QByteArray::number(s - 1) + '/' + sText}}};
         },
         {"bytes=0-", "bytes=" + QByteArray::number(n) + '-'}},
        {"206 from another offset: of no use, the next section starts again from 0",
         [&](const HttpTestServer::Request &r) {
             // Serves the third request, which starts over after the useless section; the very
             // first one also asks for "bytes=0-" but is answered by abgerissen().
             if (r.headers.value("range") == "bytes=0-")
                 return HttpTestServer::fileReply(r, inhalt, HttpTestServer::Ranges::honoured);
             return HttpTestServer::Reply{206,
                                          inhalt.mid(7),
                                          {{"Content-Type", "video/mp4"},
                                           {"Content-Range", "bytes 7-" + QByteArray::number(s - 1) + '/' + sText}}};
         },
         {"bytes=0-", "bytes=" + QByteArray::number(n) + '-', "bytes=0-"}},
        {"more than announced: the file stops at the total, which the server then confirms",
         [&](const HttpTestServer::Request &r) {
             // Matches the third request, which starts at `s`, just behind the last byte. It is
             // sent although the part already holds the whole film, because the section before it
             // carried 9 bytes too many.
             if (r.headers.value("range") != "bytes=" + QByteArray::number(n) + '-')
                 return HttpTestServer::fileReply(r, inhalt, HttpTestServer::Ranges::honoured);
             return HttpTestServer::Reply{
                 206,
                 inhalt.mid(n) + "NOCH MEHR",
                 {{"Content-Type", "video/mp4"},
                  {"Content-Range", "bytes " + QByteArray::number(n) + '-' + QByteArray::number(s - 1) + '/' + sText}}};
         },
         {"bytes=0-", "bytes=" + QByteArray::number(n) + '-', "bytes=" + sText + '-'}},
    };
    // The film's address names a server that is configured but not the current one: every section moves to it.
    const QString anderer = u"http://127.0.0.3:%1"_s.arg(HttpTestServer::closedPort());
    // bereiche() sees only what reaches `server`, so a section sent to the address named in the
    // download would be missing from the comparison.
    AdressWahl::instance().uebernehmen({server.baseUrl(), anderer}, {});
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        server.clearRequests();
        int anfragen = 0;
        // The handler refers to this round's counter and case, so it is registered again in each
        // round, and the task has to end before they go out of scope.
        server.on("/movie/u/p/1.mp4", [&](const HttpTestServer::Request &r) {
            return ++anfragen > 1 ? fall.weiter(r) : abgerissen(r, inhalt, n);
        });
        const RecordingStart start =
            QCoro::waitFor(dienst->startVodDownload(anderer + u"/movie/u/p/1.mp4"_s, u"Film"_s, {}, {}, {}));
        ASSERT_TRUE(start.task);
        RecordingTask *task = start.task;
        Mitschrift mit(task);
        // The number of pauses is left unused here because the message list below checks it.
        ablaufen(task, mit);

        EXPECT_EQ(task->progress().state, RecordingState::done)
            << task->progress().message.value_or(QString()).toStdString();
        EXPECT_EQ(task->progress().bytes, s);
        EXPECT_EQ(task->progress().total, s);
        EXPECT_EQ(bereiche(), fall.bereiche);
        // The path has to come from the task: the cases share one title and folder, and the
        // finished films of earlier cases still lie there. Comparing inside EXPECT_TRUE keeps a
        // mismatch from printing megabytes of content.
        EXPECT_TRUE(lesen(task->path()) == inhalt);
        EXPECT_FALSE(QFile::exists(task->path() + u".part"_s));
        // One message stands between two sections, so three ranges mean two messages.
        EXPECT_EQ(mit.meldungen(), QStringList(fall.bereiche.size() - 1, kUnterbrochen));
        for (const RecordingProgress &p : mit.liste)
            EXPECT_LE(p.bytes, s) << "progress never passes the whole film";
    }
}

TEST_F(DownloadTransferTest, AnAnswerThatIsNoVideoEndsTheDownloadAtOnceAndLeavesWhatWasOnDisk)
{
    const QByteArray inhalt = film(200'000);
    int anfragen = 0;
    server.on("/movie/u/p/2.mp4", [&](const HttpTestServer::Request &r) {
        // The status 206 would fit a resumption; it is the content type that has to rule the
        // answer out.
        if (++anfragen > 1)
            return HttpTestServer::Reply{206, "{\"error\":\"limit\"}", {{"Content-Type", "application/json"}}};
        return abgerissen(r, inhalt, 70'000);
    });
    RecordingTask *task = starten(u"/movie/u/p/2.mp4"_s);
    ASSERT_TRUE(task);
    Mitschrift mit(task);
    // The one pause follows the break at 70,000 bytes; the JSON answer after it ends the task
    // without another.
    EXPECT_EQ(ablaufen(task, mit), 1);

    EXPECT_EQ(task->progress().state, RecordingState::error);
    EXPECT_EQ(task->progress().message, u"Server lieferte keine Videodatei (HTTP 206, application/json)"_s);
    EXPECT_EQ(task->progress().failure, RecordingFailure::notVideo);
    EXPECT_EQ(task->progress().detail, u"HTTP 206, application/json"_s);
    // The 17 bytes of JSON must be neither counted nor written.
    EXPECT_EQ(task->progress().bytes, 70'000);
    EXPECT_TRUE(lesen(task->path() + u".part"_s) == inhalt.left(70'000)) << "the part written before stays";
    EXPECT_EQ(anfragen, 2) << "a refusal is not tried again";
}

TEST_F(DownloadTransferTest, AFullDiskEndsTheDownloadNamedAsSuchAndANewAttemptContinuesThePart)
{
    // Writing to /dev/full, a Linux device, fails with the error of a full disk; where it is
    // missing, the test cannot run.
    if (!QFileInfo(u"/dev/full"_s).isWritable())
        GTEST_SKIP() << "no /dev/full to stand for a full disk";
    const QByteArray inhalt = film(3 * 1024 * 1024);
    server.on("/movie/u/p/10.mp4", [&](const HttpTestServer::Request &r) {
        return HttpTestServer::fileReply(r, inhalt, HttpTestServer::Ranges::honoured);
    });
    // The part file of an earlier attempt lies on a disk that takes no byte more.
    ASSERT_TRUE(QDir().mkpath(ordner));
    // The link bears the name of the part file, so opening the part for writing reaches the
    // device.
    ASSERT_TRUE(QFile::link(u"/dev/full"_s, ordner + u"/Film.mp4.part"_s));
    RecordingTask *task = starten(u"/movie/u/p/10.mp4"_s);
    ASSERT_TRUE(task);
    // Under a fresh name the bytes would go to an ordinary file and no write would fail.
    EXPECT_EQ(task->path(), ordner + u"/Film.mp4"_s) << "the new attempt continues the old part";
    Mitschrift mit(task);
    EXPECT_EQ(ablaufen(task, mit), 0) << "a full disk is no connection break to try again";
    EXPECT_EQ(task->progress().state, RecordingState::error);
    EXPECT_TRUE(task->progress().message.value_or(QString()).startsWith(u"Die Datei ließ sich nicht schreiben: "_s))
        << task->progress().message.value_or(QString()).toStdString();
    // The system's own error text has to follow the German prefix.
    EXPECT_TRUE(task->progress().message.value_or(QString()).contains(u"No space left on device"_s));
    EXPECT_EQ(task->progress().failure, RecordingFailure::diskFull) << "named as such for the screens";
    EXPECT_FALSE(mit.meldungen().contains(kUnterbrochen));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(DownloadTransferTest, ASectionSilentAfterItsHeadersIsGivenUpAt45SecondsAndFiveSuchEndTheDownload)
{
    // The headers promise 1000 bytes, but none follow, so a section can end only through the time
    // limit.
    HttpTestServer::Reply still{200, QByteArray(1000, 'x'), kVideo};
    still.silentAfterHeaders = true;
    server.on("/movie/u/p/3.mp4", still);
    RecordingTask *task = starten(u"/movie/u/p/3.mp4"_s);
    ASSERT_TRUE(task);
    Mitschrift mit(task);
    for (int i = 1; i <= 5; ++i) {
        // Time may move only once request `i` has arrived, so that the 45 s are spent on this
        // section and not on the one before.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == i; }, kWarteMs));
        scheduler.advanceMs(40'000);
        // Lets pending events run, so that giving up too early would already show in the list.
        QCoreApplication::processEvents();
        EXPECT_EQ(mit.liste.size(), i - 1) << "nothing is given up before 45 s";
        scheduler.advanceMs(5'000);
        // Exactly one progress is added per section: four interruptions and then the final error,
        // five in all.
        ASSERT_TRUE(QTest::qWaitFor([&] { return mit.liste.size() == i; }, kWarteMs));
        if (i < 5) {
            EXPECT_EQ(mit.liste.last().message, kUnterbrochen);
            scheduler.advanceMs(DownloadTransfer::kPauseMs);
        }
    }
    EXPECT_EQ(task->progress().state, RecordingState::error);
    EXPECT_EQ(task->progress().message, kAufgegeben);
    EXPECT_EQ(task->progress().failure, RecordingFailure::connection);
    EXPECT_FALSE(QFile::exists(task->path() + u".part"_s)) << "an empty part file goes";
    EXPECT_EQ(notizen(u"Stillstand ohne Daten"_s).size(), 5);
    EXPECT_EQ(server.requests().size(), 5);
}

TEST_F(DownloadTransferTest, AStopDuringThePauseEndsCancelledAndRemovesOnlyItsOwnPartFile)
{
    ASSERT_TRUE(QDir().mkpath(ordner));
    {
        // The finished file takes the plain name, so the download has to use another one, and its
        // clean-up must leave this file alone.
        QFile alt(ordner + u"/Film.mp4"_s);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("ALT");
    }
    const QByteArray inhalt = film(100'000);
    server.on("/movie/u/p/4.mp4", [&](const HttpTestServer::Request &r) { return abgerissen(r, inhalt, 30'000); });
    RecordingTask *task = starten(u"/movie/u/p/4.mp4"_s);
    ASSERT_TRUE(task);
    Mitschrift mit(task);
    // Stopping only after this message makes sure that the task is waiting in its pause and not
    // receiving.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mit.meldungen().contains(kUnterbrochen); }, kWarteMs));
    task->stop();
    // Lets the time of the pause run out after the stop; a resumption still pending would then
    // show up as a second request.
    scheduler.advanceMs(DownloadTransfer::kPauseMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !task->isRunning(); }, kWarteMs));

    EXPECT_EQ(task->progress().state, RecordingState::cancelled);
    // The count keeps what was received, even though the part file itself is gone.
    EXPECT_EQ(task->progress().bytes, 30'000);
    EXPECT_FALSE(QFile::exists(task->path() + u".part"_s));
    EXPECT_FALSE(QFile::exists(task->path()));
    EXPECT_EQ(lesen(ordner + u"/Film.mp4"_s), "ALT");
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(DownloadTransferTest, FiveRedirectsAreFollowedASixthIsABreak)
{
    const QByteArray inhalt = film(50'000);
    server.onFile("/film.mp4", inhalt, HttpTestServer::Ranges::honoured, kVideo);
    server.redirectChain("/movie/u/p/5.mp4", 5, "/film.mp4");
    server.redirectChain("/movie/u/p/6.mp4", 6, "/film.mp4");

    RecordingTask *fuenf = starten(u"/movie/u/p/5.mp4"_s);
    ASSERT_TRUE(fuenf);
    Mitschrift mitFuenf(fuenf);
    EXPECT_EQ(ablaufen(fuenf, mitFuenf), 0);
    EXPECT_EQ(fuenf->progress().state, RecordingState::done);
    EXPECT_TRUE(lesen(fuenf->path()) == inhalt);

    // The first download did fetch /film.mp4, so its requests must go before the loop below looks
    // for that target.
    server.clearRequests();
    RecordingTask *sechs = starten(u"/movie/u/p/6.mp4"_s);
    ASSERT_TRUE(sechs);
    Mitschrift mitSechs(sechs);
    // Each attempt breaks at the sixth redirect without gaining a byte, so the fifth break ends
    // the task and only four pauses lie between.
    EXPECT_EQ(ablaufen(sechs, mitSechs), 4);
    EXPECT_EQ(sechs->progress().state, RecordingState::error);
    EXPECT_EQ(sechs->progress().message, kAufgegeben);
    for (const HttpTestServer::Request &r : server.requests())
        EXPECT_NE(r.target, "/film.mp4");
}

TEST_F(DownloadTransferTest, WithoutAnAnnouncedSizeTheCleanEndOfABodyEndsTheFilmButAnEmptyBodyDoesNot)
{
    const QByteArray inhalt = film(300'000);
    for (const qint64 laenge : {qint64(inhalt.size()), qint64(0)}) {
        SCOPED_TRACE(laenge);
        server.on("/movie/u/p/7.mp4", [&](const HttpTestServer::Request &) {
            // The body comes from a generator and has no announced length; closing after `laenge`
            // bytes yields either exactly one copy of the film or nothing.
            HttpTestServer::Reply ohneLaenge{200, {}, kVideo};
            ohneLaenge.endless = [&] { return inhalt; };
            ohneLaenge.closeAfterBytes = laenge;
            return ohneLaenge;
        });
        RecordingTask *task = starten(u"/movie/u/p/7.mp4"_s);
        ASSERT_TRUE(task);
        Mitschrift mit(task);
        ablaufen(task, mit);
        if (laenge > 0) {
            EXPECT_EQ(task->progress().state, RecordingState::done);
            EXPECT_EQ(task->progress().bytes, laenge);
            EXPECT_FALSE(task->progress().total);
            EXPECT_TRUE(lesen(task->path()) == inhalt);
        } else {
            // An empty body counts as a break without progress, so the task repeats it until the
            // limit of five is reached.
            EXPECT_EQ(task->progress().state, RecordingState::error);
            EXPECT_EQ(task->progress().message, kAufgegeben);
            EXPECT_FALSE(QFile::exists(task->path()));
        }
    }
}

} // namespace
