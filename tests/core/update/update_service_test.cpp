/*
 * Drives the update service against a loopback server that serves a manifest at /version.json and
 * an installer at /Tolvek.deb, with a fake clock so that hours pass at once. The fixture's fields
 * hold what the server answers and what the opener returns; the handlers read them at request
 * time, so a test changes a field and the next request sees it. A check turns the manifest into an
 * offered or a pending entry, and a download compares the file with the entry's SHA-256 before
 * handing it to the opener. The mandatory run joins both, driven by the scheduler.
 */
#include "core/config/app_settings.h"
#include "core/config/branding.h"
#include "core/crypto/crypto.h"
#include "core/diagnostics/crash_log.h"
#include "core/playback/player_registry.h"
#include "core/update/update_service.h"
#include "core/utils/app_paths.h"
#include "player/media_kit_player_controller.h"
#include "support/fake_scheduler.h"
#include "support/http_test_server.h"
#include "support/maker_server_loopback.h"
#include "support/openssl_unavailable.h"
#include "support/temp_app_root.h"
#include "support/tls_test_front.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using test::HttpTestServer;

namespace {

constexpr qint64 kStundeMs = 3'600'000;

QString logText()
{
    CrashLog::spuelen();
    QFile f(CrashLog::path());
    // A log that cannot be opened reads as empty text, so a search for an expected line fails
    // instead of stopping the test run.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One manifest section as JSON text.
QByteArray abschnitt(qint64 versionCode, const QByteArray &extra = {}, const QByteArray &url = "https://u.test/a.deb",
                     const QByteArray &sha256 = QByteArray(64, 'a'))
{
    // Nothing is escaped here: `extra` has to bring its own leading comma, and a backslash in
    // `sha256` reaches the parser as a JSON escape. abschnitt(392) yields version "1.392".
    return "{\"versionCode\":" + QByteArray::number(versionCode) + ",\"version\":\"1." +
           QByteArray::number(versionCode) + "\",\"url\":\"" + url + "\",\"sha256\":\"" + sha256 + "\"" + extra + "}";
}

class UpdateServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoro::waitFor(CrashLog::init());
        ASSERT_TRUE(maker.start());
        server.on("/version.json", [this](const HttpTestServer::Request &) {
            return HttpTestServer::Reply{status, manifest, {}, 0, false};
        });
        server.on("/Tolvek.deb", [this](const HttpTestServer::Request &) {
            return HttpTestServer::Reply{installerStatus, installer, {}, 0, false, installerKopien};
        });
    }

    std::unique_ptr<UpdateService> make()
    {
        // The service gets pointers to the fixture's members, so a test can change branding or
        // settings after make() and the same service follows. It must be gone before the fixture
        // is.
        return std::make_unique<UpdateService>(UpdateUmgebung{server.baseUrl(), &scheduler.clock, &scheduler, &branding,
                                                              &settings, [this](const QString &path) {
                                                                  // Stands in for the system's opener: it records the
                                                                  // path and answers with `oeffnetSich`, so no
                                                                  // installer is ever launched.
                                                                  geoeffnet.append(path);
                                                                  return oeffnetSich;
                                                              }});
    }

    int manifestAbrufe() const
    {
        int n = 0;
        // A prefix is compared because the target also carries the query; each match adds 1.
        for (const HttpTestServer::Request &r : server.requests())
            n += r.target.startsWith("/version.json");
        return n;
    }

    // Counts whatever is not a manifest request, which holds as long as the tests ask the server
    // for these two paths alone.
    int installerAbrufe() const { return int(server.requests().size()) - manifestAbrufe(); }

    // The checksum is taken from `installer` as it is at this call. Changing `installer`
    // afterwards makes the served file fail the check, which the failure tests rely on.
    UpdateInfo eintrag(QString version = QStringLiteral("1.392")) const
    {
        return {version, 392,   front.baseUrl() + QStringLiteral("/Tolvek.deb"),
                {},      false, QString::fromLatin1(crypto::sha256(installer).toHex())};
    }

    // Like eintrag(), this fixes the checksum at the moment of the call, but as manifest text for
    // check() to read.
    QByteArray mitInstaller(bool mandatory)
    {
        return "{\"linux\":" +
               abschnitt(392, mandatory ? ",\"mandatory\":true" : "", front.baseUrl().toUtf8() + "/Tolvek.deb",
                         crypto::sha256(installer).toHex()) +
               "}";
    }

    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    test::MakerServerLoopback maker;
    // Both references point into `maker`, which therefore has to be declared before them.
    HttpTestServer &server = maker.server;
    test::TlsTestFront &front = maker.front;
    Branding branding;
    // Takes the address of the scheduler's clock, so `scheduler` must stay declared above it.
    AppSettings settings{&scheduler.clock};
    int status = 200;
    QByteArray manifest = "{\"linux\":" + abschnitt(392) + "}";
    int installerStatus = 200;
    QByteArray installer = QByteArray(200 * 1024, 'd');
    /// The installer body is sent this many times over.
    int installerKopien = 1;
    bool oeffnetSich = true;
    QStringList geoeffnet;
};

TEST_F(UpdateServiceTest, ASecondCheckWithinSixHoursStaysHomeUnlessForced)
{
    auto service = make();
    EXPECT_TRUE(QCoro::waitFor(service->check()));
    ASSERT_EQ(manifestAbrufe(), 1);
    EXPECT_EQ(server.requests().first().url().query(), QStringLiteral("t=%1").arg(scheduler.clock.nowMs()))
        << "a fresh query defeats caches";
    ASSERT_TRUE(service->available.value());
    EXPECT_EQ(service->available.value()->versionCode, 392);

    // One millisecond short of six hours: the check still reports success, but the request count
    // stays at 1.
    scheduler.clock.advanceMs(6 * kStundeMs - 1);
    EXPECT_TRUE(QCoro::waitFor(service->check()));
    EXPECT_EQ(manifestAbrufe(), 1);
    EXPECT_TRUE(QCoro::waitFor(service->check(true)));
    EXPECT_EQ(manifestAbrufe(), 2) << "forced";
    // Counts a full six hours from the forced check, so the next one is due whichever of the two
    // earlier requests the interval is measured from.
    scheduler.clock.advanceMs(6 * kStundeMs);
    EXPECT_TRUE(QCoro::waitFor(service->check()));
    EXPECT_EQ(manifestAbrufe(), 3) << "six hours later";

    // The service is told to force the check and still sends no request: the count below stays at
    // 3.
    branding.resellerId = 7;
    EXPECT_FALSE(QCoro::waitFor(service->check(true))) << "a reseller build without a section gets no updates";
    EXPECT_EQ(manifestAbrufe(), 3);
}

TEST_F(UpdateServiceTest, ChoosesTheSectionAndReadsOnlyUsableEntries)
{
    // The doubled backslash puts the two characters \n into the JSON text, which the parser turns
    // into a real line break after the 64 digits.
    const QByteArray sha = " " + QByteArray(64, 'B') + "\\n";
    struct Fall
    {
        const char *name;
        bool beta;
        QString section;
        int status;
        QByteArray body;
        // What the forced check returns. True means the manifest was understood, even if it offers
        // nothing; false means it was not usable, and then the earlier offer of 392 stays in
        // place.
        bool result;
        std::optional<qint64> available; ///< after a first check offered 392
        bool testfassung;
        // Text the log must contain after the row; empty means the log is not looked at.
        QString log;
    };
    // Order matters for the log texts, because the log grows over all rows. The "not JSON" row
    // expects only the common beginning of the failure message, so it stands before the two rows
    // whose longer messages start the same way; behind them it would match theirs.
    const QList<Fall> faelle{
        {"beta above section",
         true,
         {},
         200,
         "{\"linux\":" + abschnitt(395) + ",\"linux_beta\":" + abschnitt(400) + "}",
         true,
         400,
         true,
         {}},
        {"beta not above section",
         true,
         {},
         200,
         "{\"linux\":" + abschnitt(395) + ",\"linux_beta\":" + abschnitt(395) + "}",
         true,
         395,
         false,
         {}},
        {"beta off",
         false,
         {},
         200,
         "{\"linux\":" + abschnitt(395) + ",\"linux_beta\":" + abschnitt(400) + "}",
         true,
         395,
         false,
         {}},
        {"beta without section", true, {}, 200, "{\"linux_beta\":" + abschnitt(392) + "}", true, 392, true, {}},
        {"brand's section",
         false,
         QStringLiteral("eigen"),
         200,
         "{\"linux\":" + abschnitt(395) + ",\"eigen\":" + abschnitt(393) + "}",
         true,
         393,
         false,
         {}},
        {"running build", false, {}, 200, "{\"linux\":" + abschnitt(391) + "}", true, std::nullopt, false, {}},
        {"checksum in capitals and blanks",
         false,
         {},
         200,
         "{\"linux\":" + abschnitt(394, {}, "https://u.test/a.deb", sha) + "}",
         true,
         394,
         false,
         {}},
        {"63-digit checksum",
         false,
         {},
         200,
         "{\"linux\":" + abschnitt(394, {}, "https://u.test/a.deb", QByteArray(63, 'a')) + "}",
         true,
         std::nullopt,
         false,
         {}},
        {"plain http installer",
         false,
         {},
         200,
         "{\"linux\":" + abschnitt(394, {}, "http://u.test/a.deb") + "}",
         false,
         392,
         false,
         QStringLiteral("Update: Eintrag unbrauchbar (versionCode=394, url=\"http://u.test/a.deb\").")},
        {"empty entry",
         false,
         {},
         200,
         "{\"linux\":{}}",
         false,
         392,
         false,
         QStringLiteral("Update: Eintrag unbrauchbar (versionCode=0, url=\"-\").")},
        {"missing section",
         false,
         {},
         200,
         "{\"macos\":" + abschnitt(395) + "}",
         true,
         std::nullopt,
         false,
         QStringLiteral("Update: Abschnitt \"linux\" fehlt in version.json — diese Variante bekommt kein Update.")},
        {"not an object",
         false,
         {},
         200,
         "[1,2]",
         false,
         392,
         false,
         QStringLiteral("Update: version.json ist keine Tabelle — ignoriert.")},
        {"not JSON", false, {}, 200, "<html>", false, 392, false, QStringLiteral("Update: Pruefung fehlgeschlagen (")},
        {"manifest over 1 MiB",
         false,
         {},
         200,
         "{\"linux\":" + abschnitt(395) + "}" + QByteArray(1024 * 1024, ' '),
         false,
         392,
         false,
         QStringLiteral("Update: Pruefung fehlgeschlagen (Antwort zu gross).")},
        {"server error",
         false,
         {},
         503,
         "{}",
         false,
         392,
         false,
         QStringLiteral("Update: Pruefung fehlgeschlagen (Server antwortete 503).")},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        settings.betaUpdates = fall.beta;
        // The first check must read the "linux" section and find 392, whatever section the
        // previous row had set. Only then are the row's own section, body and status put in place.
        branding.updateSection.clear();
        manifest = "{\"linux\":" + abschnitt(392) + "}";
        status = 200;
        auto service = make();
        ASSERT_TRUE(QCoro::waitFor(service->check()));
        branding.updateSection = fall.section;
        manifest = fall.body;
        status = fall.status;

        // Forced, because the clock has not moved since the first check and the six-hour rule
        // would otherwise skip the request.
        EXPECT_EQ(QCoro::waitFor(service->check(true)), fall.result);
        const std::optional<UpdateInfo> &available = service->available.value();
        EXPECT_EQ(available ? std::optional<qint64>(available->versionCode) : std::nullopt, fall.available);
        EXPECT_EQ(service->testfassung, fall.testfassung);
        if (!fall.log.isEmpty()) {
            EXPECT_TRUE(logText().contains(fall.log)) << qPrintable(logText().right(300));
        }
    }
    EXPECT_FALSE(logText().contains(QStringLiteral("sha256"))) << "the checksum note goes to the console only";
}

TEST_F(UpdateServiceTest, StagedRolloutSpreadsDevicesAndKeepsEachOnesPlace)
{
    // A device whose digest for build 392 begins with 0x80 0x00 waits half of the window.
    QString mitte;
    // Tries identifiers until the first two digest bytes fit, about 65,536 attempts on average.
    // The hashed text is the identifier, a bar and the build number, so a device's place changes
    // from build to build.
    for (int i = 0; mitte.isEmpty(); ++i) {
        const QString id = QStringLiteral("geraet-%1").arg(i);
        const QByteArray digest = crypto::sha256((id + QStringLiteral("|392")).toUtf8());
        if (quint8(digest.at(0)) == 0x80 && digest.at(1) == 0)
            mitte = id;
    }
    // Half of 24 hours is 43200 s. The expected 43201 agrees with 0x8000 / 0xFFFF, that is 32768 /
    // 65535, of 86400 s: about 43200.66, rounded to a whole second.
    EXPECT_EQ(UpdateService::waitSeconds(mitte, 392, 24), 43201);
    EXPECT_EQ(UpdateService::waitSeconds(mitte, 392, 0), 0);

    QFile id(root.supportFile(QStringLiteral("device.id")));
    ASSERT_TRUE(id.open(QIODevice::WriteOnly));
    // The blank and the line break must be trimmed before hashing; otherwise the digest, and with
    // it the due time below, would differ.
    id.write(" " + mitte.toUtf8() + "\n");
    id.close();
    // The window opened an hour ago, so of the 43201 s of waiting 39601 s are left.
    const qint64 startS = scheduler.clock.nowMs() / 1000 - 3600;
    // The fraction of 24.9 hours has to be dropped: the due time expected below is that of a
    // 24-hour window, while 24.9 hours would put it near 44820 s.
    manifest =
        "{\"linux\":" + abschnitt(392, ",\"rolloutStart\":" + QByteArray::number(startS) + ",\"rolloutHours\":24.9") +
        "}";
    auto service = make();
    ASSERT_TRUE(QCoro::waitFor(service->check()));
    EXPECT_FALSE(service->available.value());
    ASSERT_TRUE(service->pending.value());
    EXPECT_EQ(service->pending.value()->dueAt.toSecsSinceEpoch(), startS + 43201);

    // A mandatory entry in the same window is never held back.
    const QByteArray vorher = manifest;
    manifest =
        "{\"linux\":" +
        abschnitt(392, ",\"mandatory\":true,\"rolloutStart\":" + QByteArray::number(startS) + ",\"rolloutHours\":24") +
        "}";
    MediaKitPlayerController film; // keeps the mandatory run from starting
    PlayerRegistry::anmelden(&film);
    // A new service has made no check yet, so it fetches the mandatory manifest without force, and
    // `service` keeps its pending entry for the last part.
    auto pflicht = make();
    ASSERT_TRUE(QCoro::waitFor(pflicht->check()));
    PlayerRegistry::abmelden(&film);
    EXPECT_TRUE(pflicht->available.value());
    EXPECT_FALSE(pflicht->pending.value());

    manifest = vorher;
    // Moves the clock by exactly the 39601 s left. As startS was cut to whole seconds, the clock
    // then stands at the due time or less than a second past it.
    scheduler.clock.advanceMs((43201 - 3600) * 1000);
    ASSERT_TRUE(QCoro::waitFor(service->check(true)));
    EXPECT_FALSE(service->pending.value()) << "the turn has come";
    EXPECT_TRUE(service->available.value());
}

// Without the digest library no place in the window can be drawn: the device waits the whole window, the
// cautious end of a staged rollout.
TEST(UpdateRollout, ADeviceWhosePlaceCannotBeDrawnWaitsTheWholeWindow)
{
    // Works by being in scope, so it has to be created before the calls it is meant to affect.
    test::OpenSslUnavailable unavailable;
    EXPECT_EQ(UpdateService::waitSeconds(QStringLiteral("geraet-1"), 392, 24), 24 * 3600);
    EXPECT_EQ(UpdateService::waitSeconds(QStringLiteral("geraet-1"), 392, 0), 0);
}

TEST_F(UpdateServiceTest, TheDeviceIdentifierIsMadeOnceAndKept)
{
    // With a window of 1000 hours a random identifier's turn is most unlikely to come at once, so
    // the entry stays pending through the whole test.
    const QByteArray rollout =
        ",\"rolloutStart\":" + QByteArray::number(scheduler.clock.nowMs() / 1000) + ",\"rolloutHours\":1000";
    manifest = "{\"linux\":" + abschnitt(392, rollout) + "}";
    auto first = make();
    ASSERT_TRUE(QCoro::waitFor(first->check()));
    ASSERT_TRUE(first->pending.value());

    QFile id(root.supportFile(QStringLiteral("device.id")));
    ASSERT_TRUE(id.open(QIODevice::ReadOnly));
    const QString kennung = QString::fromUtf8(id.readAll());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(kennung).hasMatch())
        << "a new installation's identifier is 128 random bits: " << kennung.toStdString();
    const QDateTime firstDue = first->pending.value()->dueAt;
    for (int i = 0; i < 2; ++i) { // the same process asks again, and again
        ASSERT_TRUE(QCoro::waitFor(first->check(true)));
        ASSERT_TRUE(first->pending.value());
        EXPECT_EQ(first->pending.value()->dueAt, firstDue) << "check " << i + 2;
        EXPECT_FALSE(first->available.value()) << "its turn has not come";
    }

    // Moving the clock shows that the due time is derived from the rollout's start and the
    // identifier, not from the time of the check.
    scheduler.clock.advanceMs(1000);
    auto second = make(); // a later start reads the same identifier
    ASSERT_TRUE(QCoro::waitFor(second->check()));
    ASSERT_TRUE(second->pending.value());
    EXPECT_EQ(second->pending.value()->dueAt, first->pending.value()->dueAt);
}

TEST_F(UpdateServiceTest, DownloadVerifiesTheInstallerAndHandsItToTheSystem)
{
    auto service = make();
    QList<double> fortschritt;
    // An empty progress value is recorded as -1, so the end of a download can be told from a
    // progress of 0.
    QObject::connect(&service->progress, &ObservableSignal::changed,
                     [&] { fortschritt.append(service->progress.value().value_or(-1)); });

    // The version comes from the manifest and becomes part of the file name. Each slash is
    // replaced by an underscore, so "1.392/../../x" cannot lead out of the downloads folder.
    EXPECT_EQ(QCoro::waitFor(service->downloadAndInstall(eintrag(QStringLiteral("1.392/../../x")))), std::nullopt);
    ASSERT_EQ(geoeffnet.size(), 1);
    const QFileInfo datei(geoeffnet.first());
    EXPECT_EQ(datei.absolutePath(), QDir(AppPaths::downloadsDir()).absolutePath()) << "stays in the folder";
    EXPECT_EQ(datei.fileName(), QStringLiteral("Tolvek-1.392_.._.._x.deb"));
    EXPECT_EQ(datei.size(), installer.size());
    EXPECT_TRUE(server.requests().last().headers.contains("x-app-token"));
    // Three entries are the least possible: 0 at the start, 1 when complete, and the reset to
    // empty.
    ASSERT_GE(fortschritt.size(), 3);
    EXPECT_EQ(fortschritt.first(), 0.0);
    EXPECT_EQ(fortschritt.at(fortschritt.size() - 2), 1.0);
    EXPECT_EQ(fortschritt.last(), -1) << "no download runs any more";

    oeffnetSich = false;
    // A refusal by the opener gives an error text but keeps the verified file, so the user can
    // still open it by hand. The empty version gives the name "Tolvek-.deb".
    EXPECT_EQ(QCoro::waitFor(service->downloadAndInstall(eintrag(QString()))),
              QStringLiteral("Die Datei liegt in „Downloads\", liess sich aber nicht oeffnen."));
    EXPECT_TRUE(QFile::exists(AppPaths::downloadsDir() + QStringLiteral("/Tolvek-.deb")));

    UpdateInfo ohne = eintrag();
    // With 63 digits the checksum is unusable, and the entry is refused before any request: the
    // installer count does not change.
    ohne.sha256.chop(1);
    const int vorher = installerAbrufe();
    EXPECT_EQ(QCoro::waitFor(service->downloadAndInstall(ohne)),
              QStringLiteral("Update ohne Pruefsumme — abgebrochen."));
    EXPECT_EQ(installerAbrufe(), vorher);
    EXPECT_FALSE(QCoro::waitFor(service->openInstallPermission())) << "no native side answers here";
}

TEST_F(UpdateServiceTest, AFailedDownloadLeavesNoFileBehind)
{
    auto service = make();
    const QString pfad = AppPaths::downloadsDir() + QStringLiteral("/Tolvek-1.392.deb");
    installer = "anderer Inhalt";
    // Taken between the two assignments on purpose: the entry holds the checksum of the first
    // content while the server sends the second.
    UpdateInfo info = eintrag();
    installer = QByteArray(1000, 'x');
    EXPECT_EQ(QCoro::waitFor(service->downloadAndInstall(info)),
              QStringLiteral("Pruefsumme passt nicht — Datei verworfen."));
    EXPECT_FALSE(QFile::exists(pfad));

    installerStatus = 404;
    EXPECT_EQ(QCoro::waitFor(service->downloadAndInstall(eintrag())), QStringLiteral("Download fehlgeschlagen."));
    EXPECT_FALSE(QFile::exists(pfad));
    EXPECT_TRUE(logText().contains(QStringLiteral("Update (Mac) fehlgeschlagen: HTTP-Status 404")));
    EXPECT_FALSE(service->progress.value());

    // 513 MiB announced: refused at once, not written to the disk first.
    installerStatus = 200;
    // The body is 1 MiB sent 513 times, so the test itself never holds the whole 513 MiB in
    // memory.
    installer = QByteArray(1024 * 1024, 'x');
    installerKopien = 513;
    EXPECT_EQ(QCoro::waitFor(service->downloadAndInstall(eintrag())), QStringLiteral("Download fehlgeschlagen."));
    EXPECT_FALSE(QFile::exists(pfad));
    EXPECT_TRUE(logText().contains(QStringLiteral("Update (Mac) fehlgeschlagen: Antwort zu gross")));
    // Covers all three failures above: wrong checksum, error status and excessive size never reach
    // the opener.
    EXPECT_TRUE(geoeffnet.isEmpty());
}

TEST_F(UpdateServiceTest, MandatoryRunWaitsForPlayersAndRetriesWithGrowingPauses)
{
    const QByteArray richtig = installer;
    // Must come before the extra byte is added, so that the manifest carries the checksum of the
    // right installer.
    manifest = mitInstaller(true);
    installer = richtig + "x"; // the checksum fails until the server is mended
    auto service = make();

    MediaKitPlayerController film;
    PlayerRegistry::anmelden(&film);
    ASSERT_TRUE(QCoro::waitFor(service->check()));
    EXPECT_TRUE(service->pflichtOffen());
    service->startPeriodic();
    scheduler.advanceMs(UpdateService::kPflichtAbstandMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manifestAbrufe() == 2; }))
        << "a waiting mandatory update is checked every 15 minutes, past the 6-hour rule";
    EXPECT_FALSE(service->pflichtAktiv.value()) << "nothing starts while a player is open";
    EXPECT_EQ(installerAbrufe(), 0);

    PlayerRegistry::abmelden(&film);
    // Closing the player starts nothing by itself here; the next 15-minute tick finds the way free
    // and begins attempt 1.
    scheduler.advanceMs(UpdateService::kPflichtAbstandMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->pflichtFehler.value().has_value(); }));
    EXPECT_TRUE(service->pflichtAktiv.value());
    EXPECT_EQ(service->pflichtAnlauf.value(), 1);
    EXPECT_EQ(*service->pflichtFehler.value(), QStringLiteral("Pruefsumme passt nicht — Datei verworfen."));
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Pflicht-Update 392: Anlauf 1 fehlgeschlagen — Pruefsumme passt nicht — Datei verworfen.")));

    // Each pair is an attempt and the pause before it: attempt 2 follows the first failure after
    // 60 s, attempt 6 follows the fifth after 1800 s.
    for (const auto &[anlauf, pauseS] :
         QList<std::pair<int, qint64>>{{2, 60}, {3, 120}, {4, 300}, {5, 600}, {6, 1800}}) {
        SCOPED_TRACE(anlauf);
        const int vorher = installerAbrufe();
        scheduler.advanceMs(pauseS * 1000 - 1);
        // Gives a request sent too early the chance to show up before the count is compared.
        // Manifest checks falling into the pause do not disturb it, since only installer requests
        // are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(installerAbrufe(), vorher) << "still waiting";
        // Mended one millisecond before attempt 6 is due, so that this attempt is the first to
        // receive the right bytes.
        if (anlauf == 6)
            installer = richtig;
        scheduler.advanceMs(1);
        const QString zeile = anlauf == 6 ? QStringLiteral("Pflicht-Update 392: Installer gestartet (Anlauf 6).")
                                          : QStringLiteral("Pflicht-Update 392: Anlauf %1 fehlgeschlagen").arg(anlauf);
        // Waiting for the log line lets the attempt finish before the clock moves again; the next
        // pause can only be measured once this failure is known.
        ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains(zeile); }));
    }
    EXPECT_FALSE(service->pflichtAktiv.value());
    EXPECT_FALSE(service->pflichtFehler.value());
    EXPECT_EQ(geoeffnet.size(), 1);
}

TEST_F(UpdateServiceTest, AServiceDeletedWhileItAwaitsTheServerLeavesQuietly)
{
    server.on("/version.json", HttpTestServer::Reply{200, manifest, {}, 100, false});
    auto service = make();
    bool fertig = false;
    // The service and the flag are passed as parameters, not captured: the lambda object is a
    // temporary that dies at the end of this statement, while the coroutine lives on with its own
    // copies of the parameters.
    auto task = [](UpdateService *s, bool &done) -> QCoro::Task<> {
        co_await s->check();
        done = true;
    }(service.get(), fertig);
    // Only once the request has arrived is check() known to be suspended, which is the state in
    // which the service is to be deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }));
    service.reset();
    // The awaiting task has to be resumed even though its service is gone; after that it touches
    // nothing but the flag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fertig; }));
}

} // namespace
