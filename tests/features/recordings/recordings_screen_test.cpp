/*
 * Tests the formatting helpers, the reading and deleting of saved recordings, and the recordings
 * page with its series page. The first tests call the functions directly, partly on real files in
 * a temporary folder. The page tests share a fixture that installs profiles, a schedule and a
 * recording service; a test then fills the folder and the tasks and opens the page last, since its
 * first load reads both. Checks find widgets by object name and wait for `fertig()`, because
 * loading ends later than the call that starts it.
 */
#include "core/recording/recording_index.h"
#include "core/recording/recording_service.h"
#include "core/recording/recording_task.h"
#include "core/recording/scheduled_recording_service.h"
#include "core/utils/clock.h"
#include "features/recordings/recording_format.h"
#include "features/recordings/recordings_screen.h"
#include "features/recordings/saved_recordings.h"
#include "features/recordings/series_recordings_screen.h"
#include "features/shared/antwort_dialog.h"
#include "features/shared/tv_focus_registry.h"
#include "l10n/app_localizations.h"
#include "root/navigator.h"
#include "support/fake_profiles.h"
#include "support/screen_harness.h"
#include "support/temp_app_root.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;
using test::ScreenHarness;

namespace {

TEST(RecordingFormat, SizesDurationsAndNames)
{
    // Units are steps of 1024: 734'003'200 / 1'048'576 is exactly 700, and 5'905'580'032 /
    // 1'073'741'824 is 5.5. MB come out whole, GB with two decimals.
    EXPECT_EQ(formatBytes(0), u"0 MB"_s);
    EXPECT_EQ(formatBytes(734'003'200), u"700 MB"_s);
    EXPECT_EQ(formatBytes(1'073'741'824), u"1.00 GB"_s);
    EXPECT_EQ(formatBytes(5'905'580'032), u"5.50 GB"_s);
    const LEn l;
    EXPECT_EQ(formatDuration(l, 3'540), u"59 min"_s);
    EXPECT_EQ(formatDuration(l, 3'660), u"1 h 1 min"_s);
    // Just the last suffix is cut, so `Film.2024.mkv` keeps its `.2024`. A name whose one dot
    // stands at the front has no suffix to cut and must not come out empty.
    EXPECT_EQ(aufnahmeName(u"/a/Tatort_2026-03-05.ts"_s), u"Tatort_2026-03-05"_s);
    EXPECT_EQ(aufnahmeName(u"/a/Film.2024.mkv"_s), u"Film.2024"_s);
    EXPECT_EQ(aufnahmeName(u"/a/.versteckt"_s), u".versteckt"_s);
    EXPECT_EQ(aufnahmeName(u"/a/ohne"_s), u"ohne"_s);

    // What went wrong, in the screen's language and with what the service named beside it.
    const LDe de;
    // A detail goes in parentheses before the full stop. Without one, as for the full disk below,
    // the parentheses go too, and `none` gives an empty string.
    EXPECT_EQ(failureText(de, RecordingFailure::notVideo, u"HTTP 200, text/html"_s),
              u"Der Server lieferte keine Videodatei (HTTP 200, text/html)."_s);
    EXPECT_EQ(failureText(l, RecordingFailure::writeFailed, u"Input/output error"_s),
              u"The file could not be written (Input/output error)."_s);
    EXPECT_EQ(failureText(de, RecordingFailure::diskFull, {}), u"Am Speicherort ist kein Platz mehr frei."_s);
    EXPECT_EQ(failureText(l, RecordingFailure::none, {}), QString());
}

/// A running recording or download of the test.
class Lauf final : public RecordingTask
{
public:
    Lauf(const QString &titel, RecordingType art, const QString &pfad, const QString &owner)
        : RecordingTask(titel, art, pfad, QDateTime::currentDateTime(), owner)
    {}
    int stopps = 0;
    void stop() override
    {
        // Ends the task at once with the bytes it had reached, so it is `done` before `stop()`
        // returns. The counter lets a test tell one stop from two.
        ++stopps;
        publish({RecordingState::done, progress().bytes});
    }
};

/// The recording service over a folder of the test, its owners and covers in a real index.
class TestAufnahmen final : public RecordingService
{
public:
    // Installed as the program-wide service for its own lifetime. No second one may live beside
    // it, as the destructor of either leaves the program without a service.
    TestAufnahmen() { RecordingService::install(this); }
    ~TestAufnahmen() override { RecordingService::install(nullptr); }
    QCoro::Task<QString> recordingsDirectory() override
    {
        QString kopie = ordner;
        co_return kopie;
    }
    bool canResume(const RecordingTask *task) const override { return fortsetzbar.contains(task); }
    bool resume(RecordingTask *task) override
    {
        // Notes the title and leaves the task's state alone, so a resumed task still counts as
        // failed.
        fortgesetzt << task->title();
        return true;
    }
    QString ordner;
    QSet<const RecordingTask *> fortsetzbar;
    QStringList fortgesetzt;
};

/// A recordings folder in a temporary folder: files, series folders and their index entries.
class AufnahmenOrdner
{
public:
    AufnahmenOrdner() { dienst.ordner = dir.path(); }
    QString datei(const QString &name, qint64 groesse = 1024, const QString &owner = u"anna"_s,
                  std::optional<qint64> dur = std::nullopt, std::optional<qint64> fsk = std::nullopt)
    {
        // `name` may hold a subfolder, which is created: `Nordlicht/S01E01.mp4` makes an episode
        // of a series. With an owner the file is entered in the index and counts as a recording;
        // with an empty owner it gets no entry and can play a foreign video, an index file or a
        // leftover.
        const QString pfad = dir.filePath(name);
        QDir().mkpath(QFileInfo(pfad).absolutePath());
        QFile f(pfad);
        f.open(QIODevice::WriteOnly);
        // Sets the length without writing content, which keeps the 700 MB file of `befuellen`
        // cheap to make.
        f.resize(groesse);
        if (!owner.isEmpty()) {
            RecordingMeta meta;
            meta.owner = owner;
            meta.dur = dur;
            meta.fsk = fsk;
            QCoro::waitFor(index.eintragen(pfad, meta));
        }
        return pfad;
    }
    // The order matters at the end: `dienst` goes first and uninstalls the service, then the
    // index, and last `dir` removes the folder with its files.
    QTemporaryDir dir;
    RecordingIndex index{Clock::system()};
    TestAufnahmen dienst;
};

// Turns a list into comparable text, a file as its name and a folder as name and count, such as
// `Nordlicht/2`. The order is kept, so one comparison checks content and sorting.
QStringList namen(const QList<GespeicherteAufnahme> &liste)
{
    QStringList out;
    for (const GespeicherteAufnahme &e : liste)
        out << QFileInfo(e.pfad).fileName() + (e.ordner ? u"/%1"_s.arg(e.anzahl) : QString());
    return out;
}

TEST(SavedRecordings, DescendingWithoutIndexFilesEmptyFoldersAndRunningTargets)
{
    test::TempAppRoot root;
    AufnahmenOrdner o;
    o.datei(u"Arena_1.ts"_s);
    o.datei(u"Zeit_2.mp4"_s);
    // An index file's name either extends the full video name, as here, or replaces the suffix, as
    // in `S01E01.meta.json`. Neither form may show up as an entry.
    o.datei(u"Zeit_2.mp4.meta.json"_s, 10, {});
    o.datei(u"Nordlicht/S01E02.mp4"_s);
    o.datei(u"Nordlicht/S01E01.mp4"_s);
    o.datei(u"Nordlicht/S01E01.meta.json"_s, 10, {});
    o.datei(u"Nur Index/a.meta.json"_s, 10, {});
    QDir(o.dir.path()).mkdir(u"Leer"_s);
    const QString laufend = o.datei(u"Mitten_3.ts"_s);
    o.datei(u"Mitten_3.ts.part"_s);
    // A part file that no task writes any more is no recording either.
    o.datei(u"Film 10.mp4.part"_s, 12 * 1024);
    // The user's own videos in a folder chosen for recordings: neither in the index nor with an index file.
    o.datei(u"Urlaub.mp4"_s, 10, {});
    o.datei(u"Videos/Hochzeit.mkv"_s, 10, {});
    o.datei(u"Nordlicht/Privat.mkv"_s, 10, {});
    // An older recording that carries only its index file.
    o.datei(u"Alt.ts"_s, 10, {});
    o.datei(u"Alt.meta.json"_s, 10, {});

    const GespeicherteListe liste = QCoro::waitFor(gespeicherteLaden(o.dir.path(), std::nullopt, {laufend}));
    EXPECT_FALSE(liste.fehler);
    // Names run from Z to A, with folders sorted in among the files. `Nordlicht` counts 2, its
    // indexed episodes, without `Privat.mkv`; `Alt.ts` has no index entry but is taken for its
    // `Alt.meta.json`. `Mitten_3.ts` was handed over as running and is left out, and `Leer` and
    // `Nur Index` hold no video.
    EXPECT_EQ(namen(liste.eintraege), (QStringList{u"Zeit_2.mp4"_s, u"Nordlicht/2"_s, u"Arena_1.ts"_s, u"Alt.ts"_s}));

    // Within a series the order turns round: ascending, although the second episode was created
    // first.
    EXPECT_EQ(namen(QCoro::waitFor(folgenLaden(o.dir.filePath(u"Nordlicht"_s)))),
              (QStringList{u"S01E01.mp4"_s, u"S01E02.mp4"_s}));

    const GespeicherteListe fehlt = QCoro::waitFor(gespeicherteLaden(o.dir.filePath(u"weg"_s), std::nullopt, {}));
    EXPECT_TRUE(fehlt.fehler) << "an unreadable folder is an error, not an empty list";
}

TEST(SavedRecordings, AChildSeesItsOwnFilesAndTheFoldersHoldingOne)
{
    test::TempAppRoot root;
    AufnahmenOrdner o;
    o.datei(u"Eigen.ts"_s, 10, u"mia"_s);
    o.datei(u"Fremd.ts"_s, 10, u"anna"_s);
    o.datei(u"Ohne.ts"_s, 10, {});
    o.datei(u"Gemischt/E1.mp4"_s, 10, u"anna"_s);
    o.datei(u"Gemischt/E2.mp4"_s, 10, u"mia"_s);
    o.datei(u"Fremde Serie/E1.mp4"_s, 10, u"anna"_s);
    // `mia` limits the list to her files, where `std::nullopt` in the test above sets no limit.
    // `Gemischt` stays because one of its episodes is hers, yet its count covers both, hence 2.
    // `Ohne.ts` has no owner and stays hidden.
    const GespeicherteListe liste = QCoro::waitFor(gespeicherteLaden(o.dir.path(), u"mia"_s, {}));
    EXPECT_EQ(namen(liste.eintraege), (QStringList{u"Gemischt/2"_s, u"Eigen.ts"_s}));
}

TEST(SavedRecordings, DeletingASeriesRemovesItsVideosAndIndexFilesOnly)
{
    test::TempAppRoot root;
    AufnahmenOrdner o;
    o.datei(u"Serie/E1.mp4"_s);
    o.datei(u"Serie/E1.mp4.meta.json"_s, 10, {});
    o.datei(u"Serie/Notizen.txt"_s, 10, {});
    o.datei(u"Serie/Extras/Bild.jpg"_s, 10, {});
    o.datei(u"Serie/Eigenes Video.mkv"_s, 10, {});
    o.datei(u"Rein/E1.mkv"_s);
    o.datei(u"Rein/E1.meta.json"_s, 10, {});

    // `E1.mp4` is in the index and goes together with its index file. What remains keeps the
    // folder alive, and the call still reports success. In `Rein` nothing remains, so the folder
    // itself goes as well.
    EXPECT_TRUE(QCoro::waitFor(serieLoeschen(o.dir.filePath(u"Serie"_s))));
    const QDir serie(o.dir.filePath(u"Serie"_s));
    EXPECT_EQ(serie.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{u"Eigenes Video.mkv"_s, u"Extras"_s, u"Notizen.txt"_s}))
        << "a video we did not record stays";
    EXPECT_TRUE(QFile::exists(o.dir.filePath(u"Serie/Extras/Bild.jpg"_s)));

    EXPECT_TRUE(QCoro::waitFor(serieLoeschen(o.dir.filePath(u"Rein"_s))));
    EXPECT_FALSE(QFileInfo::exists(o.dir.filePath(u"Rein"_s))) << "an emptied folder goes";
}

/// The recordings area in a navigator, over a test folder, a schedule and running tasks.
class RecordingsScreenTest : public ::testing::Test
{
protected:
    RecordingsScreenTest() { aufbauen(); }
    explicit RecordingsScreenTest(ScreenHarness::Tv tv) : h(tv) { aufbauen(); }
    ~RecordingsScreenTest() override
    {
        // The order matters: the navigator lets go of the stack before it is deleted, and the
        // stack goes while the tasks, schedule and folder its pages use still exist as members.
        // Deleting `stapel` also takes it out of its parent window, so it is not deleted twice.
        Navigator::instance().attach(nullptr);
        delete stapel;
        ProfileManager::install(nullptr);
        ScheduledRecordingService::install(nullptr);
    }
    void aufbauen()
    {
        // Both constructors come here once `h` exists in its desktop or television form. The
        // expected texts rely on the English scope, and profiles and schedule are installed before
        // a page can ask for them.
        setLocalizationScope(h.window(), u"en"_s);
        h.useAppTheme();
        profile.liste = {test::testProfil(u"Anna"_s), test::testProfil(u"Mia"_s, {}, true)};
        profile.aktiv = u"anna"_s;
        ProfileManager::install(&profile);
        ScheduledRecordingService::install(&plan);
        stapel = new QStackedWidget(h.window());
        Navigator::instance().attach(stapel, &h.scheduler(), &h.scheduler().clock);
        h.show(stapel);
    }
    // Call this before `oeffnen`. It leaves one planned recording, two single files, a series of
    // two episodes, three running tasks, and a file that is the target of one of them.
    void befuellen()
    {
        ScheduledRecording geplant;
        geplant.id = u"k1"_s;
        geplant.channelName = u"ARD"_s;
        geplant.title = u"Tatort"_s;
        geplant.start = QDateTime(QDate(2026, 3, 5), QTime(20, 15));
        geplant.end = QDateTime(QDate(2026, 3, 5), QTime(21, 45));
        plan.scheduled.set({geplant});
        o.datei(u"Arena_2026-03-01.ts"_s, 734'003'200, u"anna"_s, 3'660, 12);
        o.datei(u"Der Film.mp4"_s, 2'000'000, u"anna"_s, 5'400);
        o.datei(u"Nordlicht/S01E01.mp4"_s);
        o.datei(u"Nordlicht/S01E02.mp4"_s);
        const QString ziel = o.datei(u"Zeit_2026-03-06.mp4"_s, 10'485'760);
        download = std::make_unique<Lauf>(u"Zeit"_s, RecordingType::vod, ziel, u"anna"_s);
        // 10'485'760 of 104'857'600 bytes shows as 10 MB of 100 MB. The live recording below has
        // no total and shows 3 MB alone, and the single byte of `fremd` shows as 0 MB.
        download->publish({RecordingState::running, 10'485'760, 104'857'600});
        aufnahme =
            std::make_unique<Lauf>(u"ZDF Nachrichten"_s, RecordingType::live, o.dir.filePath(u"ZDF.ts"_s), u"anna"_s);
        aufnahme->publish({RecordingState::running, 3'145'728});
        fremd =
            std::make_unique<Lauf>(u"Fremder Download"_s, RecordingType::vod, o.dir.filePath(u"x.mp4"_s), u"anna"_s);
        fremd->publish({RecordingState::running, 1});
    }
    void oeffnen()
    {
        Navigator::instance().replaceAll(
            [this](QWidget *parent) {
                RecordingsUmgebung umgebung;
                umgebung.scheduler = &h.scheduler();
                umgebung.tasks = [this] {
                    // Built from the current pointers on each call, so the next reading sees a
                    // task that a test has added or ended. The page gets bare pointers while the
                    // fixture keeps ownership, so replace a task before the page opens, not while
                    // it is shown.
                    QList<RecordingTask *> tasks;
                    for (Lauf *t : {download.get(), aufnahme.get(), fremd.get(), voll.get(), ohneStart.get()})
                        if (t)
                            tasks << t;
                    return tasks;
                };
                umgebung.abspielen = [this](const QString &file) { gespielt << file; };
                seite = new RecordingsScreen(parent, std::move(umgebung));
                return seite.data();
            },
            0);
        h.waitForFrames();
        // The wait runs the event loop until the page reports its list as loaded; the frames after
        // it let the new cards be laid out before a test looks at them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seite->fertig(); }));
        h.waitForFrames();
    }
    QStringList texte(const QString &name) const
    {
        QStringList out;
        // Labels come in the order of the widget tree, which the expected lists rely on.
        // `isVisibleTo` leaves out labels hidden within the page, whether or not the window itself
        // is on screen.
        for (QLabel *label : Navigator::instance().top()->findChildren<QLabel *>(name))
            if (label->isVisibleTo(Navigator::instance().top()))
                out << label->text();
        return out;
    }
    QStringList gespeicherteKarten() const
    {
        QStringList out;
        for (QPushButton *k : seite->findChildren<QPushButton *>())
            if (k->objectName().startsWith(u"aufnahme:"_s) || k->objectName().startsWith(u"serie:"_s))
                out << k->objectName();
        return out;
    }

    ScreenHarness h;
    test::FakeProfiles profile;
    ScheduledRecordingService plan;
    AufnahmenOrdner o;
    QStackedWidget *stapel = nullptr;
    QPointer<RecordingsScreen> seite;
    std::unique_ptr<Lauf> download, aufnahme, fremd, voll, ohneStart;
    QStringList gespielt;

    /// A download stopped by a full disk, with its part file, and a scheduled recording that could not start.
    void gescheitert()
    {
        // The target itself is not created, just its part file, at 12 of 19 MB. The German message
        // in the progress is the service's own text; the page has to word `diskFull` itself.
        const QString ziel = o.dir.filePath(u"Film 10.mp4"_s);
        o.datei(u"Film 10.mp4.part"_s, 12 * 1024 * 1024);
        voll = std::make_unique<Lauf>(u"Film 10"_s, RecordingType::vod, ziel, u"anna"_s);
        voll->publish({RecordingState::error, 12 * 1024 * 1024, 19 * 1024 * 1024,
                       u"Die Datei ließ sich nicht schreiben: No space left on device"_s, RecordingFailure::diskFull});
        // `canResume` looks the task up by its address, so it is true for this one and false for
        // `ohneStart`.
        o.dienst.fortsetzbar.insert(voll.get());
        ohneStart = std::make_unique<Lauf>(u"Tatort"_s, RecordingType::live, QString(), u"anna"_s);
        ohneStart->publish(
            {RecordingState::error, 0, {}, u"Die Aufnahme ließ sich nicht starten."_s, RecordingFailure::notStarted});
    }
};

TEST_F(RecordingsScreenTest, PlannedRunningAndSavedSections)
{
    befuellen();
    oeffnen();
    EXPECT_EQ(texte(u"geplant-zeile"_s), QStringList{u"ARD — Tatort"_s});
    EXPECT_EQ(texte(u"geplant-zeit"_s), QStringList{u"05.03. 20:15 to 21:45"_s});
    EXPECT_EQ(texte(u"laufend-groesse"_s), (QStringList{u"10 MB of 100 MB"_s, u"3 MB"_s, u"0 MB"_s}));
    EXPECT_EQ(gespeicherteKarten(),
              (QStringList{u"serie:Nordlicht"_s, u"aufnahme:Der Film.mp4"_s, u"aufnahme:Arena_2026-03-01.ts"_s}))
        << "the download's target shows only as running";
    EXPECT_TRUE(texte(u"aufnahme-info"_s).contains(u"1 h 1 min  •  700 MB"_s));
    EXPECT_TRUE(texte(u"serie-anzahl"_s).contains(u"Series · 2 episodes"_s));
    h.hoverSweep();
    h.savePicture(u"recordings"_s);

    // A download that ends leaves the running section and its file joins the saved list.
    download->publish({RecordingState::done, 104'857'600});
    // The tasks reach the page through `umgebung.tasks`, not through the service, so the test
    // sends the service's signal itself. `done` has to be published before it, or the reload would
    // still take the file for a running target.
    emit RecordingService::instance().tasksChanged();
    h.waitForFrames();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->fertig(); }));
    EXPECT_TRUE(gespeicherteKarten().contains(u"aufnahme:Zeit_2026-03-06.mp4"_s));
}

TEST_F(RecordingsScreenTest, FailedTasksStayWithTheirMessageUntilDismissedAndTheirPartFileIsNoRecording)
{
    befuellen();
    gescheitert();
    oeffnen();
    EXPECT_EQ(texte(u"gescheitert-titel"_s), (QStringList{u"Film 10"_s, u"Tatort"_s}));
    EXPECT_EQ(texte(u"gescheitert-meldung"_s), (QStringList{u"12 MB  •  No space left at the storage location."_s,
                                                            u"The recording could not be started."_s}))
        << "the user's language, not the service's log text";
    EXPECT_FALSE(gespeicherteKarten().contains(u"aufnahme:Film 10.mp4.part"_s));
    EXPECT_TRUE(seite->findChild<QPushButton *>(u"gescheitert-fortsetzen:Film 10"_s));
    EXPECT_FALSE(seite->findChild<QPushButton *>(u"gescheitert-teil-loeschen:Tatort"_s))
        << "a recording that never began left no part file";
    h.savePicture(u"recordings_failed"_s);

    // Resuming changes nothing on the page here, so `Film 10` is still listed for the next steps.
    // First the other row is dismissed, then deleting the part file removes the file and the row,
    // and with the last row the heading.
    seite->findChild<QPushButton *>(u"gescheitert-fortsetzen:Film 10"_s)->click();
    EXPECT_EQ(o.dienst.fortgesetzt, QStringList{u"Film 10"_s});
    seite->findChild<QPushButton *>(u"gescheitert-schliessen:Tatort"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return texte(u"gescheitert-titel"_s) == QStringList{u"Film 10"_s}; }));
    seite->findChild<QPushButton *>(u"gescheitert-teil-loeschen:Film 10"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return texte(u"gescheitert-titel"_s).isEmpty(); }));
    EXPECT_FALSE(QFile::exists(o.dir.filePath(u"Film 10.mp4.part"_s)));
    EXPECT_FALSE(seite->findChild<QLabel *>(u"gescheitert-ueberschrift"_s));
}

TEST_F(RecordingsScreenTest, ADownloadThatEndsLeavesItsFileAndNoGhostOfItsPart)
{
    befuellen();
    // Creating the file first enters its final name in the index. The rename then leaves what a
    // running download looks like: an entry for the target, and on disk nothing but the part file.
    const QString ziel = o.datei(u"Neu.mp4"_s, 5 * 1024 * 1024);
    ASSERT_TRUE(QFile::rename(ziel, ziel + u".part"_s));
    fremd = std::make_unique<Lauf>(u"Neu"_s, RecordingType::vod, ziel, u"anna"_s);
    fremd->publish({RecordingState::running, 1});
    oeffnen();
    ASSERT_FALSE(gespeicherteKarten().contains(u"aufnahme:Neu.mp4"_s));

    // The file gets its final name before `done` is published, so the reload that the signal sets
    // off finds it there.
    ASSERT_TRUE(QFile::rename(ziel + u".part"_s, ziel));
    fremd->publish({RecordingState::done, 5 * 1024 * 1024});
    emit RecordingService::instance().tasksChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return seite->fertig() && gespeicherteKarten().contains(u"aufnahme:Neu.mp4"_s);
    })) << "the folder is read again when a task ends";
    EXPECT_FALSE(gespeicherteKarten().contains(u"aufnahme:Neu.mp4.part"_s));
}

TEST_F(RecordingsScreenTest, AChildSeesOnlyItsOwnRunningTasks)
{
    befuellen();
    fremd = std::make_unique<Lauf>(u"Mias Film"_s, RecordingType::vod, o.dir.filePath(u"m.mp4"_s), u"mia"_s);
    fremd->publish({RecordingState::running, 1});
    profile.aktiv = u"mia"_s;
    oeffnen();
    // Three tasks run, two of anna's and one of mia's, and two titles are expected: one of anna's
    // is hidden and one stays. No saved file belongs to mia, so the list is empty and the hint
    // appears although tasks are running.
    EXPECT_EQ(texte(u"laufend-titel"_s).size(), 2) << texte(u"laufend-titel"_s).join(u',').toStdString();
    EXPECT_TRUE(gespeicherteKarten().isEmpty());
    EXPECT_EQ(texte(u"recordings-hinweis"_s), QStringList{u"No recordings yet."_s});
}

TEST_F(RecordingsScreenTest, StopReloadsHalfASecondLaterAndDeleteAsksFirst)
{
    befuellen();
    oeffnen();
    seite->findChild<QPushButton *>(u"laufend-stopp:ZDF Nachrichten"_s)->click();
    EXPECT_EQ(aufnahme->stopps, 1);
    // Removing the file behind the page's back makes the reload visible: its card stays until the
    // folder is read again. One millisecond before `kNachStoppMs` it is still there; the last
    // millisecond starts the reading, whose end is waited for.
    QFile::remove(o.dir.filePath(u"Arena_2026-03-01.ts"_s));
    h.advanceMs(RecordingsScreen::kNachStoppMs - 1);
    EXPECT_TRUE(gespeicherteKarten().contains(u"aufnahme:Arena_2026-03-01.ts"_s));
    h.advanceMs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return seite->fertig() && !gespeicherteKarten().contains(u"aufnahme:Arena_2026-03-01.ts"_s);
    })) << "reloaded half a second after the stop";

    seite->findChild<QPushButton *>(u"aufnahme-loeschen:Der Film.mp4"_s)->click();
    h.waitForFrames();
    auto *frage = h.window()->findChild<AntwortDialog *>(u"aufnahme-loeschen-frage"_s);
    ASSERT_TRUE(frage);
    EXPECT_EQ(h.focusLabel(), u"aufnahme-loeschen-frage-abbrechen"_s) << "a deletion opens on Cancel";
    frage->findChild<QPushButton *>(u"aufnahme-loeschen-frage-ja"_s)->click();
    // Two waits, since the file goes first and its card follows once the folder has been read
    // again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(o.dir.filePath(u"Der Film.mp4"_s)); }));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return seite->fertig() && !gespeicherteKarten().contains(u"aufnahme:Der Film.mp4"_s); }));
}

TEST_F(RecordingsScreenTest, AnUnreadableFolderSaysWhy)
{
    // The service still answers, with a folder that does not exist, so the error comes from
    // reading it. Just the start of the text is checked, not the reason after it.
    o.dienst.ordner = o.dir.filePath(u"fehlt"_s);
    oeffnen();
    ASSERT_EQ(texte(u"recordings-hinweis"_s).size(), 1);
    EXPECT_TRUE(texte(u"recordings-hinweis"_s).first().startsWith(u"Error while loading:"_s));
}

TEST_F(RecordingsScreenTest, TheSeriesPageListsItsEpisodesAscending)
{
    befuellen();
    oeffnen();
    seite->findChild<QPushButton *>(u"serie:Nordlicht"_s)->click();
    h.waitForFrames();
    auto *serie = qobject_cast<SeriesRecordingsScreen *>(Navigator::instance().top());
    ASSERT_TRUE(serie);
    ASSERT_TRUE(QTest::qWaitFor([&] { return serie->fertig(); }));
    h.waitForFrames();
    QStringList karten;
    for (QPushButton *k : serie->findChildren<QPushButton *>())
        if (k->objectName().startsWith(u"aufnahme:"_s))
            karten << k->objectName();
    EXPECT_EQ(karten, (QStringList{u"aufnahme:S01E01.mp4"_s, u"aufnahme:S01E02.mp4"_s}));
    h.hoverSweep();
    h.savePicture(u"series_recordings"_s);
}

class RecordingsScreenTvTest : public RecordingsScreenTest
{
protected:
    // The base constructor does the whole set-up, so these tests differ from the ones above in the
    // harness and in working by keys and focus.
    RecordingsScreenTvTest() : RecordingsScreenTest(ScreenHarness::kTv) {}
};

TEST_F(RecordingsScreenTvTest, KeysWalkTheSectionsOpenAFolderAndPlayATile)
{
    befuellen();
    oeffnen();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"recordings"_s));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), u"geplant-loeschen:k1"_s);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"laufend-stopp:Zeit"_s);
    // Three steps: the stop buttons of `ZDF Nachrichten` and `Fremder Download`, then the first
    // saved row. The focus keeps to the right and so lands on the delete button, not on the
    // folder.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"serie-loeschen:Nordlicht"_s);
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), u"serie:Nordlicht"_s);
    h.savePicture(u"recordings_tv"_s);
    h.press(Qt::Key_Return);
    auto *serie = qobject_cast<SeriesRecordingsScreen *>(Navigator::instance().top());
    ASSERT_TRUE(serie);
    ASSERT_TRUE(QTest::qWaitFor([&] { return serie->fertig(); }));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), u"aufnahme:S01E01.mp4"_s);
    h.savePicture(u"series_recordings_tv"_s);
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    ASSERT_EQ(Navigator::instance().top(), seite.data());
    // The page loads again on the way back, so it has to be ready before the focus is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seite->fertig(); }));
    h.waitForFrames();
    EXPECT_EQ(h.focusLabel(), u"serie:Nordlicht"_s) << "the reloaded list keeps the focus on the folder";
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"aufnahme:Der Film.mp4"_s);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gespielt.isEmpty(); }));
    EXPECT_EQ(gespielt, QStringList{o.dir.filePath(u"Der Film.mp4"_s)});
}

TEST_F(RecordingsScreenTvTest, TheButtonsOfAFailedTaskAreReachedByKeys)
{
    befuellen();
    gescheitert();
    oeffnen();
    ASSERT_TRUE(TvFocusRegistry::enterContentArea(u"recordings"_s));
    h.waitForFrames();
    // Whether `w` lies whole in the page's visible part.
    const auto ganzZuSehen = [&](const QString &name) {
        // Climbs to the nearest scroll area and compares in the coordinates of its viewport, so a
        // widget cut off at an edge does not count. The named widget must exist and lie inside a
        // scroll area.
        auto *w = seite->findChild<QWidget *>(name);
        QScrollArea *flaeche = nullptr;
        for (QWidget *p = w->parentWidget(); p && !flaeche; p = p->parentWidget())
            flaeche = qobject_cast<QScrollArea *>(p);
        const QRect lage(w->mapTo(flaeche->viewport(), QPoint(0, 0)), w->size());
        return flaeche->viewport()->rect().contains(lage);
    };
    // Eight presses are an upper bound: if no button of a failed task can be reached, the check
    // below fails and the loop does not run forever.
    for (int i = 0; i < 8 && !h.focusLabel().startsWith(u"gescheitert-"_s); ++i)
        h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"gescheitert-schliessen:Film 10"_s) << "down from the stop buttons on the right";
    h.waitForFrames();
    EXPECT_TRUE(ganzZuSehen(u"gescheitert-ueberschrift"_s)) << "the section's heading stays above its first row";
    EXPECT_TRUE(ganzZuSehen(u"gescheitert-schliessen:Film 10"_s));
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), u"gescheitert-teil-loeschen:Film 10"_s);
    h.waitForFrames();
    EXPECT_TRUE(ganzZuSehen(u"gescheitert-ueberschrift"_s));
    h.savePicture(u"recordings_failed_tv"_s);
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), u"gescheitert-fortsetzen:Film 10"_s);
    // The `Tatort` row has no part file to delete and cannot be resumed, so Down from the leftmost
    // button lands on its dismiss button.
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), u"gescheitert-schliessen:Tatort"_s);
    h.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return texte(u"gescheitert-titel"_s) == QStringList{u"Film 10"_s}; }));
}

} // namespace
