/*
 * Drives the recording service against a scripted HTTP server and a fake clock, then checks the
 * files on disk, the progress of the tasks and the log. A test registers a reply for a path,
 * starts a live recording or a download through dienst, and moves time by hand through scheduler,
 * so reconnect pauses and end times pass without real waiting. Network and file work still run on
 * the event loop, so a test has to wait with QTest::qWaitFor or endet before it judges a final
 * state. The server, the scheduler and the quota come from the fixture and are shared by all steps
 * of a test.
 */
#include "core/recording/recording_names.h"
#include "recording_service_fixture.h"

#include <QDir>
#include <QFileInfo>

using namespace tolvek;
using namespace Qt::StringLiterals;
using test::HttpTestServer;

namespace {

using test::kWarteMs;
using test::lesen;
using test::Mitschrift;
using test::RecordingServiceTest;

TEST_F(RecordingServiceTest, ALiveStreamThatTheServerClosesIsReconnectedUntilItsEnd)
{
    // A reply is a little larger than one report step: three connections bring 1800 KiB, which
    // holds three full steps of 512 KiB but not a fourth.
    const QByteArray stueck(600 * 1024, 'T');
    server.on("/live/u/p/1.ts", HttpTestServer::Reply{200, stueck, {{"Content-Type", "video/mp2t"}}});
    const QDateTime beginn = scheduler.clock.now();
    const QDateTime ende = beginn.addSecs(3600);
    const RecordingStart start =
        QCoro::waitFor(dienst->startLiveRecording(url(u"/live/u/p/1.ts"_s), u"Tatort: Teil 1"_s, ende));
    ASSERT_TRUE(start.task) << start.fehler.toStdString();
    RecordingTask *task = start.task;
    Mitschrift mit(task);
    // The colon of the title becomes an underscore, and the stamp is the start time on the fake
    // clock. That clock stands still until the test moves it, so beginn matches to the digit.
    EXPECT_EQ(task->path(), ordner + u"/Tatort_ Teil 1_"_s + zeitStempel(beginn) + u".ts"_s);
    EXPECT_EQ(task->owner(), u"kind"_s);
    EXPECT_EQ(task->type(), RecordingType::live);
    EXPECT_EQ(dienst->tasks(), QList<RecordingTask *>{task});
    EXPECT_EQ(QCoro::waitFor(dienst->ownerOf(task->path())), u"kind"_s);

    // Together with the connection made by the start, these two rounds bring the server to three
    // requests before the end time is touched.
    naechsterVersuch();
    naechsterVersuch();
    // The end time passes during the third pause: no fourth connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }, kWarteMs));
    // The clock jumps alone while the timers stay where they are; it takes microseconds, hence the
    // factor 1000. The waiting reconnect then fires with the end already behind it and finishes
    // the recording.
    scheduler.clock.setMicros(ende.toMSecsSinceEpoch() * 1000);
    scheduler.advanceMs(3000);
    endet(task);

    EXPECT_EQ(task->progress().state, RecordingState::done);
    EXPECT_EQ(task->progress().bytes, 3 * stueck.size());
    EXPECT_EQ(lesen(task->path()), stueck + stueck + stueck);
    EXPECT_EQ(server.requests().size(), 3);
    // The third break is announced as well, although no connection follows it.
    EXPECT_EQ(mit.meldungen(), QStringList(3, u"Verbindung abgerissen — wird neu aufgebaut."_s));
    // Running reports that carry a message are the break notices, so they are left out and the
    // pure byte reports remain.
    const auto berichte = std::count_if(mit.liste.cbegin(), mit.liste.cend(), [](const RecordingProgress &p) {
        return p.state == RecordingState::running && !p.message;
    });
    EXPECT_EQ(berichte, 3) << "one report per 512 KiB";
    EXPECT_TRUE(notizen(u"AUFNAHME Abschnitt endete"_s).isEmpty()) << "a stream the server closed logs nothing";
}

TEST_F(RecordingServiceTest, AnErrorPageNeverLandsInTheRecordingAndFiveBreaksWithoutDataEndIt)
{
    // The error page has a body on purpose: its bytes must neither reach the file nor count as
    // data that arrived.
    server.on("/live/u/p/2.ts", HttpTestServer::Reply{404, "<html>weg</html>", {{"Content-Type", "text/html"}}});
    const RecordingStart start = QCoro::waitFor(
        dienst->startLiveRecording(url(u"/live/u/p/2.ts"_s), u"Nachrichten"_s, scheduler.clock.now().addSecs(3600)));
    ASSERT_TRUE(start.task);
    Mitschrift mit(start.task);
    // The start makes the first connection and the loop four more. The fifth break in a row
    // without data ends the task, although its end time is still an hour away.
    for (int i = 0; i < 4; ++i)
        naechsterVersuch();
    endet(start.task);

    EXPECT_EQ(server.requests().size(), 5);
    EXPECT_FALSE(QFile::exists(start.task->path()));
    EXPECT_EQ(start.task->progress().state, RecordingState::error);
    EXPECT_EQ(start.task->progress().message, u"Es konnte nichts geschrieben werden: "_s + ordner);
    EXPECT_EQ(start.task->progress().failure, RecordingFailure::nothingWritten);
    EXPECT_TRUE(mit.meldungen().contains(u"Verbindung zum Sender riss 5 Mal ab, ohne dass Daten kamen."_s));
    // The section line appears once for each of the five connections, while the line about the
    // absent file below is written once for the whole task.
    EXPECT_EQ(notizen(u"AUFNAHME Abschnitt endete: HTTP-Status 404 (Ziel "_s + start.task->path() +
                      u", auf der Platte 0 Byte)"_s)
                  .size(),
              5);
    EXPECT_EQ(notizen(u"AUFNAHME OHNE DATEI: "_s + start.task->path() + u" — 0 Byte kamen an, 0 liegen da"_s).size(),
              1);
}

TEST_F(RecordingServiceTest, HeadersThenSilenceCountAsABreakAndAStopDuringThePauseKeepsTheFile)
{
    // Replaces the fixture's service by one with a receive timeout of 300 ms, the figure that
    // returns in the log text below. It has to happen before the start, since a task belongs to
    // the service that made it.
    dienst =
        std::make_unique<RecordingService>(RecordingService::Umgebung{&scheduler.clock, &scheduler, &kontingent, 300});
    int anfragen = 0;
    server.on("/live/u/p/3.ts", [&](const HttpTestServer::Request &) {
        HttpTestServer::Reply reply{200, QByteArray(1000, 'S'), {{"Content-Type", "video/mp2t"}}};
        // The first request makes the counter 1 and gets headers followed by silence. The second
        // makes it 2, so it receives the 1000 bytes and a normal close.
        reply.silentAfterHeaders = ++anfragen == 1;
        return reply;
    });
    const RecordingStart start = QCoro::waitFor(
        dienst->startLiveRecording(url(u"/live/u/p/3.ts"_s), u"Sport"_s, scheduler.clock.now().addSecs(3600)));
    ASSERT_TRUE(start.task);
    naechsterVersuch();
    EXPECT_EQ(notizen(u"AUFNAHME Abschnitt endete: Empfangs-Timeout nach 300 ms"_s).size(), 1);

    // A pending timer means the second connection is over and the pause before a third has begun.
    // The stop has to fall into this pause; were it ignored, the 3000 ms below would bring request
    // number three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }, kWarteMs));
    EXPECT_EQ(anfragen, 2);
    start.task->stop();
    scheduler.advanceMs(3000);
    endet(start.task);
    EXPECT_EQ(start.task->progress().state, RecordingState::done);
    EXPECT_EQ(start.task->progress().bytes, 1000);
    EXPECT_EQ(anfragen, 2) << "no connection after the stop";
}

TEST_F(RecordingServiceTest, AStopEndsARunningRecordingAtOnceAndStopAndDeleteRemovesItsFile)
{
    server.on("/live/u/p/4.ts", [](const HttpTestServer::Request &) {
        HttpTestServer::Reply reply{200, {}, {{"Content-Type", "video/mp2t"}}};
        // The body has no end of its own, so a recording of this address ends through the stop and
        // not because the server closed.
        reply.endless = [] { return QByteArray(64 * 1024, 'E'); };
        return reply;
    });
    const QDateTime ende = scheduler.clock.now().addSecs(3600);
    // Both recordings share title and start instant, so their file names collide and the second
    // has to take a number.
    const RecordingStart behalten =
        QCoro::waitFor(dienst->startLiveRecording(url(u"/live/u/p/4.ts"_s), u"Film"_s, ende));
    const RecordingStart weg = QCoro::waitFor(dienst->startLiveRecording(url(u"/live/u/p/4.ts"_s), u"Film"_s, ende));
    ASSERT_TRUE(behalten.task && weg.task);
    EXPECT_EQ(weg.task->path(), ordner + u"/Film_"_s + zeitStempel(scheduler.clock.now()) + u" (2).ts"_s)
        << "the name the first recording holds";
    // The list runs from the newest task to the oldest.
    EXPECT_EQ(dienst->tasks(), (QList<RecordingTask *>{weg.task, behalten.task}));

    // Both tasks must have received data first. Otherwise there might be no file yet, and its
    // absence after stopAndDelete would prove nothing.
    for (RecordingTask *task : {behalten.task, weg.task})
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return task->progress().bytes >= RecordingService::kLiveBericht; }, kWarteMs));
    behalten.task->stop();
    weg.task->stopAndDelete();
    endet(behalten.task);
    endet(weg.task);

    EXPECT_EQ(behalten.task->progress().state, RecordingState::done);
    EXPECT_GT(behalten.task->progress().bytes, 0);
    // Count and file size are compared after the end of the task, when buffered data has been
    // written; earlier the two may differ.
    EXPECT_EQ(behalten.task->progress().bytes, QFileInfo(behalten.task->path()).size());
    EXPECT_FALSE(QFile::exists(weg.task->path()));
    EXPECT_EQ(notizen(u"vom Nutzer gestoppt"_s).size(), 2);
    EXPECT_EQ(scheduler.pendingCount(), 0) << "a stopped recording does not reconnect";
}

TEST_F(RecordingServiceTest, AFilmDownloadsWithinTheQuotaThroughItsPartialFile)
{
    setLimit(u"1"_s);
    // Running numbers instead of one repeated byte, so that a lost, doubled or swapped block
    // changes the content and not just the size. The 17 bytes push the film past a whole MiB and
    // leave a short last piece.
    QByteArray film;
    for (int i = 0; film.size() < 3 * 1024 * 1024 + 17; ++i)
        film += QByteArray::number(i) + ' ';
    server.on("/movie/u/p/7.mkv", HttpTestServer::Reply{200, film, {{"Content-Type", "video/x-matroska"}}});
    const RecordingStart eins = QCoro::waitFor(
        dienst->startVodDownload(url(u"/movie/u/p/7.mkv"_s), u"Film: Eins"_s, u"http://127.0.0.1/c.jpg"_s, 5400, 12));
    // The unit is taken when a download starts, not when it completes. A refusal by the quota
    // gives no task and an empty fehler, which tells it apart from a start that failed with a
    // reason.
    const RecordingStart zwei =
        QCoro::waitFor(dienst->startVodDownload(url(u"/movie/u/p/7.mkv"_s), u"Film: Zwei"_s, {}, {}, {}));
    ASSERT_TRUE(eins.task) << eins.fehler.toStdString();
    EXPECT_FALSE(zwei.task) << "the day's one unit is taken";
    EXPECT_TRUE(zwei.fehler.isEmpty());
    Mitschrift mit(eins.task);
    endet(eins.task);

    EXPECT_EQ(eins.task->path(), ordner + u"/Film_ Eins.mkv"_s);
    EXPECT_EQ(eins.task->type(), RecordingType::vod);
    EXPECT_EQ(eins.task->progress().state, RecordingState::done);
    EXPECT_EQ(eins.task->progress().bytes, film.size());
    EXPECT_EQ(eins.task->progress().total, film.size());
    EXPECT_EQ(lesen(eins.task->path()), film);
    EXPECT_FALSE(QFile::exists(eins.task->path() + u".part"_s));
    const auto berichte = std::count_if(mit.liste.cbegin(), mit.liste.cend(),
                                        [](const RecordingProgress &p) { return p.state == RecordingState::running; });
    EXPECT_GE(berichte, 1);
    // The film is just over 3 MiB, so it holds three full steps of one MiB.
    EXPECT_LE(berichte, 3) << "at most one report per MiB";

    const std::optional<RecordingMeta> meta = QCoro::waitFor(dienst->metaOf(eins.task->path()));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->owner, u"kind"_s);
    EXPECT_EQ(meta->title, u"Film: Eins"_s);
    EXPECT_EQ(meta->cover, u"http://127.0.0.1/c.jpg"_s);
    EXPECT_EQ(meta->dur, 5400);
    EXPECT_EQ(meta->fsk, 12);
}

TEST_F(RecordingServiceTest, SeriesEpisodesWithinTheUnitsLeftLoadOneAtATimeInTheirOrder)
{
    setLimit(u"3"_s);
    QList<SeriesEpisode> folgen;
    QList<int> fertigBeiAnfrage;
    for (int i = 1; i <= 8; ++i) {
        const QByteArray path = "/series/u/p/" + QByteArray::number(i) + ".mkv";
        // The file extension comes from the episode's second field and not from its address: MKV
        // is lowered to mkv, and webm5 falls back to mp4, although all addresses end in .mkv.
        folgen.append({1500, i == 2 ? u"MKV"_s : u"webm5"_s, u"Folge %1"_s.arg(i), url(QString::fromLatin1(path))});
        // The handler runs after the loop has ended, so i is captured by value; a reference to it
        // would dangle by then.
        server.on(path, [&, i](const HttpTestServer::Request &) {
            // Notes how many tasks have ended at the moment a request arrives. Loading in parallel
            // would show up as a repeated 0 instead of 0, 1, 2.
            fertigBeiAnfrage.append(int(std::count_if(dienst->tasks().cbegin(), dienst->tasks().cend(),
                                                      [](const RecordingTask *t) { return !t->isRunning(); })));
            return HttpTestServer::Reply{200, QByteArray(200'000, char('0' + i)), {{"Content-Type", "video/mp4"}}};
        });
    }
    // Eight episodes meet three free units: the first three are accepted instead of the whole
    // series being refused.
    const SeriesDownloadStart start =
        QCoro::waitFor(dienst->startSeriesDownload(u"http://127.0.0.1/s.jpg"_s, folgen, 16, u"Die Serie: S1"_s));
    EXPECT_EQ(start.angenommen, 3);
    ASSERT_EQ(dienst->tasks().size(), 3);
    for (RecordingTask *task : dienst->tasks())
        endet(task);

    const QString serie = ordner + u"/Die Serie_ S1"_s;
    QStringList pfade;
    for (const RecordingTask *task : dienst->tasks()) {
        EXPECT_EQ(task->progress().state, RecordingState::done) << task->title().toStdString();
        // tasks() starts with the newest, so prepending restores the order of the episodes.
        pfade.prepend(task->path());
    }
    EXPECT_EQ(pfade, (QStringList{serie + u"/Folge 1.mp4"_s, serie + u"/Folge 2.mkv"_s, serie + u"/Folge 3.mp4"_s}));
    EXPECT_EQ(fertigBeiAnfrage, (QList<int>{0, 1, 2})) << "each episode waits for the one before";
    const std::optional<RecordingMeta> meta = QCoro::waitFor(dienst->metaOf(pfade[1]));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->cover, u"http://127.0.0.1/s.jpg"_s);
    EXPECT_EQ(meta->dur, 1500);
    EXPECT_EQ(meta->fsk, 16);
}

TEST_F(RecordingServiceTest, AQueuedDownloadStoppedBeforeItsTurnGivesItsUnitBackAndLeavesAFinishedFileAlone)
{
    setLimit(u"2"_s);
    ASSERT_TRUE(QDir().mkpath(ordner));
    {
        // The inner block closes the file, which puts ALT on disk before the service looks for a
        // free name.
        QFile alt(ordner + u"/Film.mp4"_s);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("ALT");
    }
    server.on("/movie/u/p/1.mp4", [](const HttpTestServer::Request &) {
        HttpTestServer::Reply reply{200, QByteArray(1000, 'L'), {{"Content-Type", "video/mp4"}}};
        // Headers and then silence keep the first download busy, so the second one stays in the
        // queue.
        reply.silentAfterHeaders = true;
        return reply;
    });
    const RecordingStart langsam =
        QCoro::waitFor(dienst->startVodDownload(url(u"/movie/u/p/1.mp4"_s), u"Langsam"_s, {}, {}, {}));
    const RecordingStart wartet =
        QCoro::waitFor(dienst->startVodDownload(url(u"/movie/u/p/2.mp4"_s), u"Film"_s, {}, {}, {}));
    ASSERT_TRUE(langsam.task && wartet.task);
    EXPECT_EQ(wartet.task->path(), ordner + u"/Film (2).mp4"_s);
    EXPECT_TRUE(wartet.task->isRunning()) << "a queued download counts as running";

    wartet.task->stop();
    // A queued download has no transfer to wind down, so its state is final as soon as stop()
    // returns and no wait is needed.
    EXPECT_EQ(wartet.task->progress().state, RecordingState::cancelled);
    EXPECT_EQ(wartet.task->progress().bytes, 0);
    // Both units of the limit were booked by the two starts, so booking one more can succeed only
    // because the stop released one.
    EXPECT_EQ(QCoro::waitFor(kontingent.buchen(1)), 1) << "the unit came back";
    EXPECT_EQ(lesen(ordner + u"/Film.mp4"_s), "ALT");

    // The request must have arrived before the stop, so that a running transfer is cancelled and
    // not a queued one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, kWarteMs));
    langsam.task->stop();
    endet(langsam.task);
    EXPECT_EQ(langsam.task->progress().state, RecordingState::cancelled);
    EXPECT_FALSE(QFile::exists(langsam.task->path() + u".part"_s));
    EXPECT_FALSE(QFile::exists(langsam.task->path()));
    for (const HttpTestServer::Request &r : server.requests())
        EXPECT_NE(r.target, "/movie/u/p/2.mp4");
}

TEST_F(RecordingServiceTest, AWebPageInsteadOfAFilmEndsTheDownloadWithoutAFile)
{
    // The status is 200, so nothing but the content type shows that this is no film. The message
    // quotes the header in full, including the charset.
    server.on(
        "/movie/u/p/9.mp4",
        HttpTestServer::Reply{200, "<html>Konto gesperrt</html>", {{"Content-Type", "text/html; charset=utf-8"}}});
    const RecordingStart start =
        QCoro::waitFor(dienst->startVodDownload(url(u"/movie/u/p/9.mp4"_s), u"Film"_s, {}, {}, {}));
    ASSERT_TRUE(start.task);
    endet(start.task);
    EXPECT_EQ(start.task->progress().state, RecordingState::error);
    EXPECT_EQ(start.task->progress().message,
              u"Server lieferte keine Videodatei (HTTP 200, text/html; charset=utf-8)"_s);
    EXPECT_FALSE(QFile::exists(start.task->path()));
    EXPECT_FALSE(QFile::exists(start.task->path() + u".part"_s));
}

TEST_F(RecordingServiceTest, TheFolderIsTheSettingElseIptvAufnahmenInTheDownloadsFolder)
{
    EXPECT_EQ(QCoro::waitFor(dienst->recordingsDirectory()), ordner);
    EXPECT_TRUE(QFileInfo(ordner).isDir());
    // Without a setting the service falls back to its default folder, and asking for the folder is
    // enough to create it.
    AppSettings::instance().recordingsPath.reset();
    const QString standard = QCoro::waitFor(dienst->recordingsDirectory());
    EXPECT_EQ(QFileInfo(standard).fileName(), u"IPTV-Aufnahmen"_s);
    EXPECT_TRUE(standard.startsWith(root.root()));
    EXPECT_TRUE(QFileInfo(standard).isDir());
}

} // namespace
