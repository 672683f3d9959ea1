/*
 * Tests the per-profile station lists through their public calls: adding, bulk take-over, removal,
 * group order, the first read, recovery from a damaged file and the move from old favourites. Each
 * test builds a Store on a temporary root, runs the coroutine methods to their end with
 * QCoro::waitFor, and then looks at the lists in memory, the revision counter or the file on disk.
 * Revision and file are the evidence for "nothing changed". Where a test must prove that no write
 * happened, it deletes the file first and waits for queued file work before looking.
 */
#include "core/radio/my_radio_stations.h"
#include "core/radio/radio_browser.h"
#include "core/radio/radio_favoriten.h"
#include "core/utils/safe_file.h"
#include "radio_test_stations.h"
#include "support/fake_profiles.h"
#include "support/http_test_server.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tolvek;
using test::HttpTestServer;
using test::idsOf;

namespace {

// ASSERT_TRUE returns from this helper only, so after a failed open the failure is recorded but
// the calling test carries on. The file is closed when the helper returns, so its bytes are there
// for the next reader.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each test starts with an unread store of its own, in a fresh application root.
struct Store
{
    // Code that is given no reference finds the lists through this installation;
    // radioFavoritenUebernehmen in the last test depends on it.
    Store() { MyRadioStations::install(&stations); }
    // Runs before the members are destroyed, so the installed pointer never outlives stations.
    ~Store() { MyRadioStations::install(nullptr); }
    QString file() const { return root.supportFile(MyRadioStations::kFileName); }

    // Declared ahead of stations: members are built in this order and destroyed in reverse, so the
    // root exists for the whole life of the lists.
    test::TempAppRoot root;
    MyRadioStations stations;
};

} // namespace

TEST(MyRadioStations, AddsOncePerIdAndKeepsTheStationsOwnGroupWithoutANewOne)
{
    Store store;
    MyRadioStations &s = store.stations;
    EXPECT_TRUE(QCoro::waitFor(
        s.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("a"), {}, QStringLiteral("alt")))));
    EXPECT_TRUE(QCoro::waitFor(
        s.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("b")), QStringLiteral("Pop"))));
    // Comparing bytes pins the key order, the spacing and the key qvn_gruppe. The file is read
    // with no further wait, so hinzufuegen must have written it by the time its task completes.
    // Station a keeps "alt" because its call named no group.
    const QByteArray written = test::dateiInhalt(store.file());
    EXPECT_EQ(written, QByteArray(R"({"p":[{"stationuuid":"a","name":"Sender a","url_resolved":"http://127.0.0.1:9/a",)"
                                  R"("qvn_gruppe":"alt"},{"stationuuid":"b","name":"Sender b",)"
                                  R"("url_resolved":"http://127.0.0.1:9/b","qvn_gruppe":"Pop"}]})"));

    // Adding a again is refused by id alone: the other group X is not applied, and neither
    // revision nor file moves.
    const int revision = s.revision.value();
    EXPECT_FALSE(
        QCoro::waitFor(s.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("a")), QStringLiteral("X"))));
    EXPECT_EQ(s.revision.value(), revision);
    EXPECT_EQ(test::dateiInhalt(store.file()), written);
    EXPECT_TRUE(s.enthaelt(QStringLiteral("p"), QStringLiteral("b")));
    EXPECT_FALSE(s.enthaelt(QStringLiteral("q"), QStringLiteral("b")));
}

TEST(MyRadioStations, GroupsAreInCodeUnitOrderWithTheUngroupedLast)
{
    Store store;
    MyRadioStations &s = store.stations;
    // An empty group argument leaves the station its own group, here "rock".
    QCoro::waitFor(
        s.uebernehmen(QStringLiteral("p"), {test::testSender(QStringLiteral("a"), {}, QStringLiteral("rock"))}, {}));
    QCoro::waitFor(s.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("b")), QStringLiteral("Pop")));
    QCoro::waitFor(s.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("c"))));
    QCoro::waitFor(
        s.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("d")), QStringLiteral("Favoriten")));
    QCoro::waitFor(s.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("e")), QStringLiteral("Pop")));

    // By code unit "Ohne Rubrik" would stand between the others, as O is 79, F 70 and P 80, yet it
    // comes last because it collects stations without a group, here c. Pop belongs to b and e but
    // is listed once.
    EXPECT_EQ(s.gruppenFuerProfil(QStringLiteral("p")),
              (QStringList{QStringLiteral("Favoriten"), QStringLiteral("Pop"), QStringLiteral("rock"),
                           QStringLiteral("Ohne Rubrik")}));
    EXPECT_TRUE(s.gruppenFuerProfil(QStringLiteral("leer")).isEmpty());
}

TEST(MyRadioStations, TakingOverCountsEachNewIdOnceAndWritesNothingWhenNoneIsNew)
{
    Store store;
    MyRadioStations &s = store.stations;
    QCoro::waitFor(s.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("a"))));
    // The list holds a, and the batch is b, a, b. Only the first b is new: a is already there and
    // the second b repeats one from the same batch. So the count is 1 and the list becomes a, b.
    const int added =
        QCoro::waitFor(s.uebernehmen(QStringLiteral("p"),
                                     {test::testSender(QStringLiteral("b")), test::testSender(QStringLiteral("a")),
                                      test::testSender(QStringLiteral("b"))},
                                     QStringLiteral("Suche: b")));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(idsOf(s.fuerProfil(QStringLiteral("p"))), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(s.fuerProfil(QStringLiteral("p"))[1].group, QStringLiteral("Suche: b"));

    // With the file gone, even a rewrite of identical content would show, because the file would
    // exist again.
    ASSERT_TRUE(QFile::remove(store.file()));
    const int revision = s.revision.value();
    EXPECT_EQ(QCoro::waitFor(
                  s.uebernehmen(QStringLiteral("p"), {test::testSender(QStringLiteral("a"))}, QStringLiteral("X"))),
              0);
    // Without this wait a write still in the queue could land after the check and go unnoticed.
    QCoro::waitFor(queuedFileWorkDone());
    EXPECT_FALSE(QFile::exists(store.file()));
    EXPECT_EQ(s.revision.value(), revision);
}

TEST(MyRadioStations, RemovingTouchesOnlyAProfileThatHasAList)
{
    Store store;
    MyRadioStations &s = store.stations;
    QCoro::waitFor(s.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("a"))));
    ASSERT_TRUE(QFile::remove(store.file()));

    // Profile "ohne" has no list at all, so the removal ends without a new revision and without a
    // file.
    int revision = s.revision.value();
    QCoro::waitFor(s.entfernen(QStringLiteral("ohne"), QStringLiteral("a")));
    QCoro::waitFor(queuedFileWorkDone());
    EXPECT_EQ(s.revision.value(), revision);
    EXPECT_FALSE(QFile::exists(store.file()));

    // Profile p has a list, so the removal saves it although "fremd" is not in it, and the deleted
    // file comes back.
    QCoro::waitFor(s.entfernen(QStringLiteral("p"), QStringLiteral("fremd")));
    EXPECT_EQ(s.revision.value(), revision + 1) << "an unknown id still counts as a change";
    EXPECT_TRUE(QFile::exists(store.file()));

    QCoro::waitFor(s.entfernen(QStringLiteral("p"), QStringLiteral("a")));
    EXPECT_TRUE(s.fuerProfil(QStringLiteral("p")).isEmpty());
}

TEST(MyRadioStations, ReadsEveryProfileThatHoldsAListAndSkipsTheRest)
{
    Store store;
    // The entries of p cover three cases: an address in url_resolved, an address in url only, and
    // a missing id, which drops that entry but not its neighbours. q holds a number where a list
    // belongs and must read as empty without stopping the rest.
    writeFile(store.file(), R"({"p":[{"stationuuid":"a","name":"A","url_resolved":"http://x.invalid/a"},)"
                            R"({"stationuuid":"b","name":"B","url":"http://x.invalid/b","qvn_gruppe":"Pop"},)"
                            R"({"name":"ohne id","url":"http://x.invalid/c"}],"q":17,"r":[]})");
    QCoro::waitFor(store.stations.init());
    // One read raises the revision once, however many profiles the file names.
    EXPECT_EQ(store.stations.revision.value(), 1);
    EXPECT_EQ(idsOf(store.stations.fuerProfil(QStringLiteral("p"))),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(store.stations.fuerProfil(QStringLiteral("p"))[1].group, QStringLiteral("Pop"));
    EXPECT_TRUE(store.stations.fuerProfil(QStringLiteral("q")).isEmpty());
}

TEST(MyRadioStations, AChangeBeforeTheFirstReadKeepsTheStoredLists)
{
    Store store;
    writeFile(store.file(), R"({"p":[{"stationuuid":"a","name":"A","url_resolved":"http://x.invalid/a"}],)"
                            R"("q":[{"stationuuid":"z","name":"Z","url_resolved":"http://x.invalid/z"}]})");
    // Neither the change nor a second caller waits for anyone else's call to init.
    QCoro::Task<bool> adding = store.stations.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("b")));
    // A QCoro task starts running when it is called, so the addition is already under way when
    // init is called, and both need the same first read.
    QCoro::waitFor(store.stations.init());
    EXPECT_TRUE(QCoro::waitFor(std::move(adding)));

    // A second instance sees only what reached the disk. Had the addition been saved before the
    // stored lists were read, a would be missing from p, and q with its z would be gone.
    MyRadioStations reread;
    QCoro::waitFor(reread.init());
    EXPECT_EQ(idsOf(reread.fuerProfil(QStringLiteral("p"))), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(idsOf(reread.fuerProfil(QStringLiteral("q"))), QStringList{QStringLiteral("z")});
}

TEST(MyRadioStations, ADamagedFileComesBackFromItsBackupOrIsSetAsideBeforeTheFirstSave)
{
    const QByteArray good = R"({"p":[{"stationuuid":"a","name":"A","url_resolved":"http://x.invalid/a"}]})";
    {
        // The inner scope ends this Store, and with it the installation, before the loop installs
        // the next one.
        Store store;
        // The main file breaks off in the middle of an entry while the backup is whole, so a comes
        // from the backup and b is added behind it.
        writeFile(store.file(), R"({"p":[{"stationuuid":"a",)");
        writeFile(store.file() + QStringLiteral(".bak"), good);
        QCoro::waitFor(store.stations.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("b"))));
        EXPECT_EQ(idsOf(store.stations.fuerProfil(QStringLiteral("p"))),
                  (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }
    // Neither case has a backup. The first is valid JSON, but a list where an object keyed by
    // profile belongs; the second is not valid UTF-8. Both start from empty lists, so only b
    // remains.
    for (const QByteArray &damaged : {QByteArray(R"([{"stationuuid":"a"}])"), QByteArray("\xff\xfe{")}) {
        Store store;
        writeFile(store.file(), damaged);
        QCoro::waitFor(store.stations.hinzufuegen(QStringLiteral("p"), test::testSender(QStringLiteral("b"))));
        EXPECT_EQ(idsOf(store.stations.fuerProfil(QStringLiteral("p"))), QStringList{QStringLiteral("b")});
        // The suffix varies, hence the pattern. Exactly one copy with the damaged bytes must
        // exist, so the save that follows cannot destroy the only remains of the old lists.
        const QStringList aside =
            QDir(store.root.supportFile({})).entryList({QStringLiteral("radio_stations.json.unreadable-*")});
        ASSERT_EQ(aside.size(), 1) << damaged.constData();
        EXPECT_EQ(test::dateiInhalt(store.root.supportFile(aside[0])), damaged);
    }
}

TEST(MyRadioStations, OldFavouritesBecomeOwnStationsOnlyWhileTheProfileHasNone)
{
    Store store;
    test::FakeProfiles profiles;
    profiles.liste = {test::testProfil(QStringLiteral("Anna"))};
    profiles.aktiv = QStringLiteral("anna");
    ProfileManager::install(&profiles);
    HttpTestServer mirror;
    ASSERT_TRUE(mirror.start());
    // Echoes the id from the request path into the station, so f1 and f2 each come back under
    // their own id.
    mirror.fallback([](const HttpTestServer::Request &request) {
        const QByteArray id = request.target.mid(QByteArray("/json/stations/byuuid/").size());
        return HttpTestServer::Reply{200, R"([{"stationuuid":")" + id + R"(","name":"N","url":"http://x.invalid/"}])"};
    });
    RadioBrowser browser({mirror.baseUrl()});
    RadioBrowser::install(&browser);

    EXPECT_EQ(QCoro::waitFor(radioFavoritenUebernehmen()), 0) << "no favourites";
    profiles.toggleRadioFavorite(QStringLiteral("f1"));
    profiles.toggleRadioFavorite(QStringLiteral("f2"));
    EXPECT_EQ(QCoro::waitFor(radioFavoritenUebernehmen()), 2);
    const QList<RadioStation> own = store.stations.fuerProfil(QStringLiteral("anna"));
    EXPECT_EQ(idsOf(own), (QStringList{QStringLiteral("f1"), QStringLiteral("f2")}));
    EXPECT_EQ(own[0].group, QStringLiteral("Favoriten"));
    EXPECT_EQ(profiles.radioFavorites().size(), 2) << "the stars stay";

    // Drops the earlier lookups from the record. f2 is still in the list after the removal, so the
    // next call must return 0 before it asks the mirror anything.
    mirror.clearRequests();
    QCoro::waitFor(store.stations.entfernen(QStringLiteral("anna"), QStringLiteral("f1")));
    EXPECT_EQ(QCoro::waitFor(radioFavoritenUebernehmen()), 0) << "the profile has a station of its own";
    EXPECT_TRUE(mirror.requests().isEmpty());

    // browser and profiles are locals of this test, so both are uninstalled before they go out of
    // scope.
    RadioBrowser::install(nullptr);
    ProfileManager::install(nullptr);
}
