/*
 * Drives the sync of whole devices against a fake vault server and checks when uploads go out, how
 * pulls are merged and what stays pending after a failure. The fixture's devices a and b each have
 * their own files and profile store but share one server and one scheduler, whose time the tests
 * advance by hand. A typical test gives a device profiles, initialises it, triggers the sync and
 * then compares request counts, revisions, files and log text with values noted beforehand. Counts
 * are taken after the device has been run or settled, since uploads are asynchronous. The last
 * test lets two devices edit separately and expects the same result on both.
 */
#include "core/config/category_order_store.h"
#include "sync_devices.h"

#include <QDirIterator>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>

using namespace tolvek;
using test::Device;
using test::FakeMakerServer;
using test::HttpTestServer;
using test::SyncDevicesTest;
using Json = nlohmann::ordered_json;

namespace {

// Times are in microseconds, so 120'000'000 is the 120-second limit, and the limit itself already
// counts: one microsecond less still postpones. Without a first change nothing is waiting, so the
// answer is to postpone however late it is.
TEST(UploadTakt, ForcesAnUploadFrom120SecondsAfterTheFirstChange)
{
    const qint64 first = 5'000'000;
    const struct
    {
        std::optional<qint64> first;
        qint64 now;
        UploadEntscheidung expected;
    } cases[] = {
        {std::nullopt, first + 500'000'000, UploadEntscheidung::verschieben},
        {first, first, UploadEntscheidung::verschieben},
        {first, first + 119'999'999, UploadEntscheidung::verschieben},
        {first, first + 120'000'000, UploadEntscheidung::sofort},
        {first, first + 300'000'000, UploadEntscheidung::sofort},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UploadTakt::entscheide(c.first, c.now), c.expected) << c.now - first;
}

// Every change restarts the quiet period, so the ten changes share one upload that is timed from
// the last of them.
TEST_F(SyncDevicesTest, ABurstOfChangesIsUploadedOnceTwentySecondsAfterItsLastChange)
{
    giveProfiles(*a, "anna", "ben");
    init(*a);
    const qsizetype before = posts();
    for (int i = 0; i < 10; ++i) {
        a->sync.scheduleUpload();
        scheduler.advanceMs(1000);
    }
    // The last change was made at 9 s and the loop ended at 10 s, so one second of the quiet
    // period has already passed. Adding 18.999 s gives 19.999 s, and the single millisecond
    // further down completes the 20 s.
    scheduler.advanceMs(18'999);
    settle(*a);
    EXPECT_EQ(posts(), before) << "19.999 s after the last change";
    scheduler.advanceMs(1);
    settle(*a);
    EXPECT_EQ(posts(), before + 1);
    // Three more quiet periods pass, so a timer left over from one of the earlier changes would
    // show up as a second upload.
    scheduler.advanceMs(60'000);
    settle(*a);
    EXPECT_EQ(posts(), before + 1) << "one upload for the burst";
}

TEST_F(SyncDevicesTest, ChangesThatNeverPauseAreUploadedAtTheFirstOneFrom120Seconds)
{
    giveProfiles(*a, "anna", "ben");
    init(*a);
    const qsizetype before = posts();
    // A change every 10 s never leaves the 20 s pause that would trigger an upload, so only the
    // limit since the first change can. Time advances after the check, which means that the upload
    // at 120 s comes from that change itself and not from a timer.
    for (int second = 0; second <= 120; second += 10) {
        a->sync.scheduleUpload();
        settle(*a);
        EXPECT_EQ(posts(), before + (second == 120 ? 1 : 0)) << second;
        scheduler.advanceMs(10'000);
    }
}

TEST_F(SyncDevicesTest, AChangeWhileAFilmPlaysWaitsForTheNextTrigger)
{
    giveProfiles(*a, "anna", "ben");
    init(*a);
    const qsizetype before = posts();
    a->film = true;
    a->sync.scheduleUpload();
    // 300 s is beyond both the 20 s pause and the 120 s limit, so only the film can be holding the
    // upload back.
    scheduler.advanceMs(300'000);
    settle(*a);
    EXPECT_EQ(posts(), before);

    a->film = false;
    run(*a, a->sync.flush());
    EXPECT_EQ(posts(), before + 1) << "pausing the application uploads it";
    // A flush uploads only what is pending. The one before it has stored everything, so this one
    // must send nothing.
    run(*a, a->sync.flush());
    EXPECT_EQ(posts(), before + 1) << "nothing pending any more";
}

TEST_F(SyncDevicesTest, AStaleUploadPullsAndRetriesOnceOnly)
{
    giveProfiles(*a, "anna", "ben");
    init(*a);
    run(*a, a->sync.uploadNow());
    const qint64 rev = a->sync.rev();
    ASSERT_GT(rev, 0);

    // One refusal costs two posts and one get: the refused upload, the pull that learns the
    // current revision, and the retry. Only the retry is stored, so the revision rises by one.
    maker.stale = FakeMakerServer::Stale::once;
    qsizetype postsBefore = posts(), getsBefore = gets();
    run(*a, a->sync.uploadNow());
    EXPECT_EQ(posts(), postsBefore + 2);
    EXPECT_EQ(gets(), getsBefore + 1) << "the refusal pulls before the retry";
    EXPECT_EQ(a->sync.rev(), rev + 1);

    // With each post refused, the sequence has to end after the same two posts and one get. A
    // retry that repeated itself would never finish against such a server.
    maker.stale = FakeMakerServer::Stale::always;
    postsBefore = posts();
    getsBefore = gets();
    run(*a, a->sync.uploadNow());
    EXPECT_EQ(posts(), postsBefore + 2) << "a second refusal is left alone";
    EXPECT_EQ(gets(), getsBefore + 1);
    EXPECT_EQ(a->sync.rev(), rev + 1);

    // postsBefore still dates from before the refused round, so its two posts and the one of this
    // flush make three. The revision is two above the start: one from the retry that succeeded and
    // one from here.
    maker.stale = FakeMakerServer::Stale::never;
    run(*a, a->sync.flush());
    EXPECT_EQ(posts(), postsBefore + 3) << "the refused changes stay pending";
    EXPECT_EQ(a->sync.rev(), rev + 2);
}

// An answer that neither refuses the upload as stale nor names the new revision did not store it: the changes
// stay pending for the next trigger and the failure is logged.
TEST_F(SyncDevicesTest, AnUploadWithoutARevisionInItsAnswerStaysPending)
{
    giveProfiles(*a, "anna", "ben");
    init(*a);
    // Each round switches on exactly one kind of bad answer, and both switches are reset before
    // the flush so that the server stores normally again.
    for (const bool notJson : {false, true}) {
        SCOPED_TRACE(notJson ? "a body that is not JSON" : "200 without a revision");
        maker.notJson = notJson;
        maker.storesWithoutRev = !notJson;
        EXPECT_FALSE(run(*a, a->sync.uploadNow()));
        EXPECT_TRUE(logText().contains(QStringLiteral("ABGLEICH: Hochladen fehlgeschlagen")));
        maker.notJson = false;
        maker.storesWithoutRev = false;
        const qsizetype postsBefore = posts();
        run(*a, a->sync.flush());
        // Only an increase is required, because an upload that is first refused as stale posts
        // twice.
        EXPECT_GT(posts(), postsBefore) << "the changes went with the next trigger";
        EXPECT_GT(a->sync.rev(), 0);
    }
}

// A server that keeps its reply alive a byte at a time holds the sync no longer than the deadline.
TEST_F(SyncDevicesTest, ATricklingServerFailsTheUploadAtTheDeadline)
{
    // A separate device is needed because the deadline is set on construction; 400 ms keeps the
    // test short.
    Device c(maker.baseUrl(), scheduler, settings, std::chrono::milliseconds(400));
    giveProfiles(c, "anna", "ben");
    init(c);
    // The whole reply would take more than half a minute; the upload ends within a second at its deadline, so the
    // bound below only catches a deadline that does not hold, on a machine however busy.
    maker.trickleMs = 2'000;
    // This measures real time, not the scheduler's, because the server's trickle and the deadline
    // both run in real time.
    QElapsedTimer watch;
    watch.start();
    EXPECT_FALSE(run(c, c.sync.uploadNow()));
    EXPECT_LT(watch.elapsed(), 15'000);
    // A failed upload must release the sync, or the flush below could not send the pending
    // changes.
    EXPECT_FALSE(c.sync.busy());
    maker.trickleMs = 0;
    run(c, c.sync.flush());
    EXPECT_GT(c.sync.rev(), 0) << "the changes stayed pending";
    // The local device is destroyed at the end of this body while the fixture lives on, so a
    // becomes the device in use again first.
    use(*a);
}

TEST_F(SyncDevicesTest, AFreshInstallationTakesTheVaultsProfilesBeforeItsFirstUpload)
{
    giveProfiles(*a, "anna", "ben");
    init(*a);
    run(*a, a->sync.pullAndMerge());

    // Both devices talk to the same server, so the requests of a are cut off here and the first
    // one left is the first that b made.
    const qsizetype requestsBefore = maker.requests().size();
    init(*b);
    const QList<HttpTestServer::Request> requests = maker.requests().mid(requestsBefore);
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests.first().method, "GET") << "the pull comes before the first upload";
    EXPECT_TRUE(names(*b).contains(QStringLiteral("anna")) && names(*b).contains(QStringLiteral("ben")))
        << names(*b).join(u',').toStdString();
    EXPECT_TRUE(QFile::exists(path(*b, QStringLiteral("sync_v2_migrated"))));
}

TEST_F(SyncDevicesTest, TheRevisionQuestionIsPacedAndPullsOnlyANewerVault)
{
    giveProfiles(*a, "anna", "ben");
    init(*a);
    run(*a, a->sync.pullAndMerge());
    const qint64 known = a->sync.rev();
    ASSERT_GT(known, 0) << "the first pull of a set-up device moves its data into the vault";
    // Counts the gets that ask only for the revision. Since gets() includes them, gets() minus
    // questions() is the number of full fetches, which is what the checks below compare.
    const auto questions = [this] {
        qsizetype n = 0;
        for (const HttpTestServer::Request &r : maker.requestsTo("/sync.php", "GET"))
            n += r.url().query().contains(QStringLiteral("nur_rev=1"));
        return n;
    };
    const qsizetype fetchesBefore = gets() - questions();

    // The failed question starts the 15 s interval as a successful one would. At 14.999 s the next
    // call is still silent, and one millisecond later it asks again.
    maker.status = 500;
    run(*a, a->sync.holenWennNeuer());
    EXPECT_EQ(questions(), 1);
    scheduler.advanceMs(14'999);
    run(*a, a->sync.holenWennNeuer());
    EXPECT_EQ(questions(), 1) << "a failed question is paced too";

    maker.status = 200;
    scheduler.advanceMs(1);
    run(*a, a->sync.holenWennNeuer());
    EXPECT_EQ(questions(), 2);
    EXPECT_EQ(gets() - questions(), fetchesBefore) << "the known revision";

    maker.vaults[vault().id].rev = 0;
    scheduler.advanceMs(15'000);
    run(*a, a->sync.holenWennNeuer());
    EXPECT_EQ(gets() - questions(), fetchesBefore) << "revision 0 is never newer";

    // Only the revision number is raised and the blob stays the same, so the pull fetches data the
    // device already has. It must then apply nothing, which the unchanged apply count shows.
    maker.vaults[vault().id].rev = known + 4;
    const int applied = a->sync.applyCount();
    scheduler.advanceMs(15'000);
    run(*a, a->sync.holenWennNeuer());
    EXPECT_GT(gets() - questions(), fetchesBefore) << "the newer vault is pulled";
    EXPECT_EQ(a->sync.applyCount(), applied) << "the vault holds what this device has";
    EXPECT_TRUE(logText().contains(
        QStringLiteral("ABGLEICH: Tresor neuer (%1 statt %2) \u2014 hole").arg(known + 4).arg(known)));
}

TEST_F(SyncDevicesTest, APullWritesOnlySafeNamesAndDeletesTheDataOfDeletedProfiles)
{
    giveProfiles(*a, "anna", "ben");
    init(*a);
    const QString active = a->store.activeId();
    // A data file for a profile that the vault lists as deleted. The vault below even carries a
    // copy of it, which must not bring it back.
    put(*a, QStringLiteral("profile_gone.json"), R"({"favorites":{}})");
    const int revision = settings.revision.value();
    const int leiste = a->store.leisteRevision.value();

    const QByteArray profiles = R"({"profiles":[{"id":"gone","name":"","at":4102444800000,"del":true},)"
                                R"({"id":"neu","name":"Neu","at":4102444800000}],"active":"neu"})";
    // Beside the valid files, the vault offers names with a slash, a backslash or an empty profile
    // id, and two names that are not to be taken from a vault. None of these may reach the disk
    // with the vault's content.
    storeVault({{QStringLiteral("profiles.json"), profiles},
                {QStringLiteral("profile_gone.json"), R"({"favorites":{}})"},
                {QStringLiteral("profile_neu.json"), R"({"vodSortIndex":2})"},
                {QStringLiteral("category_order_neu.json"), R"({"at":5,"sections":{}})"},
                {QStringLiteral("profile_x/../a.json"), "{}"},
                {QStringLiteral("profile_..\\b.json"), "{}"},
                {QStringLiteral("profile_.json"), "{}"},
                {QStringLiteral("settings.json"), "{}"},
                {QStringLiteral("profiles.bak.json"), "{}"}});
    run(*a, a->sync.pullAndMerge());
    // The profiles' backup is written behind the reload, queued with the other file work.
    run(*a, queuedFileWorkDone());

    EXPECT_FALSE(QFile::exists(path(*a, QStringLiteral("profile_gone.json"))));
    EXPECT_EQ(read(*a, QStringLiteral("profile_neu.json")), R"({"vodSortIndex":2})");
    EXPECT_TRUE(QFile::exists(path(*a, QStringLiteral("category_order_neu.json"))));
    EXPECT_FALSE(QFile::exists(path(*a, QStringLiteral("settings.json"))));
    EXPECT_NE(read(*a, QStringLiteral("profiles.bak.json")), "{}");
    QStringList strays;
    // The whole tree is searched, because a name with a separator in it could end up in another
    // directory than the one of the profiles.
    for (QDirIterator it(a->root.root(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString name = it.next().section(QLatin1Char('/'), -1);
        // The second name is matched by its ending part: where a backslash is no path separator,
        // it stays inside the file name, which then reads profile_..\b.json.
        if (name == QStringLiteral("a.json") || name.contains(QStringLiteral("b.json")) ||
            name == QStringLiteral("profile_.json"))
            strays << it.filePath();
    }
    EXPECT_TRUE(strays.isEmpty()) << strays.join(u' ').toStdString();

    EXPECT_TRUE(names(*a).contains(QStringLiteral("Neu"))) << "taken over";
    EXPECT_EQ(a->store.activeId(), active) << "the local active profile stays";
    // Several files arrived, but in one pull, so it counts as one application and each of the two
    // revision counters moves by exactly one.
    EXPECT_EQ(a->sync.applyCount(), 1);
    EXPECT_EQ(settings.revision.value(), revision + 1);
    EXPECT_EQ(a->store.leisteRevision.value(), leiste + 1);
}

TEST_F(SyncDevicesTest, ACategoryOrderSavedDuringTheFetchIsNeitherLostNorOverwritten)
{
    giveProfiles(*a, "anna", "ben");
    init(*a);
    const QString file = QStringLiteral("category_order_%1.json").arg(a->store.activeId());
    // The vault knows only the "vod" section and the device is about to save only "live", so a
    // merge by whole files would lose one of the two.
    storeVault({{file, R"({"at":1000,"sections":{"vod":{"order":["v2","v1"],"hidden":[],"at":1000}}})"}});

    QCoro::Task<> pull = a->sync.pullAndMerge();
    // The pull now waits for the vault; the user reorders the live categories meanwhile.
    QCoro::Task<> save =
        CategoryOrderStore::instance().saveOrder(QStringLiteral("live"), {QStringLiteral("l2"), QStringLiteral("l1")});
    // Waiting runs the event loop, so the fetch may progress meanwhile. The save is finished
    // before the pull is run to its end, which makes the pull meet a file that changed after it
    // had started.
    QCoro::waitFor(std::move(save));
    run(*a, std::move(pull));

    const Json sections = Json::parse(read(*a, file).toStdString(), nullptr, false)["sections"];
    ASSERT_TRUE(sections.is_object()) << read(*a, file).toStdString();
    EXPECT_EQ(sections["live"]["order"], Json({"l2", "l1"})) << "the save survives the pull";
    EXPECT_EQ(sections["vod"]["order"], Json({"v2", "v1"})) << "the vault's section arrives";
    // The checks above read the file; this one asks the store in memory. The categories go in as
    // v1, v2, so v2 can only come first if the store has taken up the pulled order.
    const QList<VodCategory> vod = CategoryOrderStore::instance().applyOrderOnly(
        QStringLiteral("vod"), {VodCategory{QStringLiteral("v1")}, VodCategory{QStringLiteral("v2")}});
    ASSERT_EQ(vod.size(), 2);
    EXPECT_EQ(vod.first().id, QStringLiteral("v2")) << "the store read the pulled order again";
}

TEST_F(SyncDevicesTest, AnUnreadableVaultIsNotedAndReplacedByTheNextUpload)
{
    giveProfiles(*a, "anna", "ben");
    init(*a);
    // The blob is properly sealed, but under a key other than the vault's, so it arrives intact
    // and cannot be opened.
    maker.vaults[vault().id] = {9, *SealedBlob().seal(QByteArray(32, 'x'), QStringLiteral("{}")), 0};
    run(*a, a->sync.pullAndMerge());
    EXPECT_TRUE(logText().contains(QStringLiteral("ABGLEICH: Tresor nicht lesbar")));

    run(*a, a->sync.uploadNow());
    // Fetches through the client directly, so the check sees what the server holds now and not
    // what the sync believes it stored.
    const VaultFetch after = QCoro::waitFor(a->client.fetch(vault()));
    EXPECT_FALSE(after.unreadable);
    EXPECT_TRUE(after.files && after.files->contains(QStringLiteral("profiles.json")));
}

// The parameter sets how the server treats an upload with revision 0 to an existing vault: false
// refuses it as stale, true writes it. The devices have to converge with both.
class TwoDevicesTest : public SyncDevicesTest, public ::testing::WithParamInterface<bool>
{};

TEST_P(TwoDevicesTest, EditsOnBothDevicesConverge)
{
    maker.revZeroAlwaysWrites = GetParam();
    giveProfiles(*a, "anna", "ada");
    giveProfiles(*b, "ben", "bea");
    init(*a);
    run(*a, a->sync.pullAndMerge());
    init(*b);
    run(*b, b->sync.pullAndMerge());
    QCoro::waitFor(b->store.createProfile(QStringLiteral("Dora"), false));
    settle(*b);

    // Profile ids are made of the time: another moment on the other device.
    scheduler.advanceMs(5000);
    use(*a);
    const QString cleo = QCoro::waitFor(a->store.createProfile(QStringLiteral("Cleo"), true))->id;
    // The switch comes before the favourite so that it lands in Cleo's data, and jetztSichern
    // writes it out before the sync reads the file.
    QCoro::waitFor(a->store.switchTo(cleo));
    a->store.toggleFavorite(42);
    QCoro::waitFor(a->store.jetztSichern());
    settle(*a);

    // One round is not enough: a pulls before b has flushed, so Dora reaches the vault only at the
    // end of round one and a receives her in round two.
    for (int round = 0; round < 2; ++round)
        for (Device *d : {a.get(), b.get()}) {
            use(*d);
            run(*d, d->sync.pullAndMerge());
            run(*d, d->sync.flush());
        }

    EXPECT_EQ(names(*a), names(*b));
    for (const char *name : {"anna", "ada", "ben", "bea", "Cleo", "Dora"})
        EXPECT_TRUE(names(*a).contains(QString::fromUtf8(name))) << name;
    const QString data = QStringLiteral("profile_%1.json").arg(cleo);
    // Plain json is used here instead of the ordered kind, so the two files may differ in the
    // order of their fields. A missing or broken file gives a discarded value instead of an
    // exception, and the object check catches it.
    const nlohmann::json onA = nlohmann::json::parse(read(*a, data).toStdString(), nullptr, false);
    EXPECT_TRUE(onA.is_object());
    EXPECT_EQ(nlohmann::json::parse(read(*b, data).toStdString(), nullptr, false), onA)
        << "the favourite of Cleo reached the other device";
}

INSTANTIATE_TEST_SUITE_P(RevisionZero, TwoDevicesTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "WritesAlways" : "IsStale"; });

} // namespace
