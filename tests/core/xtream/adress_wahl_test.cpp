/*
 * Checks how AdressWahl picks one of several server addresses and when it moves on, by stepping a
 * fake clock through runs of failures. The address list and the modes go in through uebernehmen(),
 * failures and successes are then reported, and the current address decides how URLs are
 * rewritten. The remaining tests cover the pure conversions: mode lists after a user's choice, and
 * the stored text that says how an address is displayed.
 */
#include "core/diagnostics/crash_log.h"
#include "core/xtream/adress_anzeige.h"
#include "core/xtream/adress_wahl.h"
#include "support/fake_clock.h"
#include "support/temp_app_root.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tolvek;
using M = AdressModus;

namespace {

const QString kA = QStringLiteral("http://a.example:8080");
const QString kB = QStringLiteral("http://b.example:8080");
const QString kC = QStringLiteral("http://c.example");

class AdressWahlTest : public ::testing::Test
{
protected:
    // The clock is declared after the object under test, so it is handed over here, once both
    // exist.
    void SetUp() override { wahl.setClock(&clock); }

    // Reports a failure of the current address `seconds` after the run began at the clock's start.
    std::optional<QString> failAt(int seconds)
    {
        // Sets an absolute time counted from the start and does not advance the clock, so a later
        // call with a smaller number moves it back.
        clock.setMicros(start + qint64(seconds) * 1'000'000);
        return wahl.gescheitertMit(wahl.aktuell());
    }

    AdressWahl wahl;
    test::FakeClock clock;
    // Initialised from the clock, so it has to stay declared below it.
    const qint64 start = clock.nowMicros();
};

TEST_F(AdressWahlTest, CleansTheGivenAddresses)
{
    // Spaces and trailing slashes are cut and the empty entry drops, which leaves two addresses
    // for a single mode.
    wahl.uebernehmen({QStringLiteral("  http://a.example:8080//  "), QString(), kB}, {M::automatisch});
    EXPECT_EQ(wahl.adressen(), QStringList({kA, kB}));
    EXPECT_EQ(wahl.aktuell(), kA);
    EXPECT_TRUE(wahl.hatErsatz()) << "the missing mode counts as auto";
}

TEST_F(AdressWahlTest, MovesOnlyAfterTwentySecondsOfFailures)
{
    // This test writes a log, so the temporary root must be in place before CrashLog::init().
    test::TempAppRoot root;
    QCoro::waitFor(CrashLog::init());
    wahl.uebernehmen({kA, kB}, {M::automatisch, M::automatisch});
    // The first failure only starts the run. At 19 s nothing moves, at exactly 20 s the address
    // changes, and that fourth failure is included in the logged count.
    EXPECT_FALSE(failAt(0));
    EXPECT_FALSE(failAt(5));
    EXPECT_FALSE(failAt(19));
    EXPECT_EQ(failAt(20), kB);
    EXPECT_EQ(wahl.aktuell(), kB);
    CrashLog::spuelen();
    QFile log(CrashLog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("ADRESSE gewechselt nach ")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("ADRESSE gewechselt nach 20s Ausfall (4 Fehlschlaege): ")));
}

TEST_F(AdressWahlTest, ASuccessEndsTheRun)
{
    // An empty mode list leaves every address on auto.
    wahl.uebernehmen({kA, kB}, {});
    failAt(0);
    clock.setMicros(start + 10'000'000);
    wahl.hatGeantwortet(kA);
    // Without the success at 10 s, the run from 0 s would be 25 s long and the address would move
    // here. Counted from 25 s, 44 gives 19 s and 45 gives the needed 20 s.
    EXPECT_FALSE(failAt(25)) << "a new run starts at 25 s";
    EXPECT_FALSE(failAt(44));
    EXPECT_EQ(failAt(45), kB);
}

TEST_F(AdressWahlTest, SkipsAddressesThatAreOffAndNeverLeavesAForcedOne)
{
    wahl.uebernehmen({kA, kB, kC}, {M::automatisch, M::aus, M::automatisch});
    failAt(0);
    EXPECT_EQ(failAt(20), kC);
    // The move to kC ended the old run, so 30 s starts a new one. At 50 s the search passes the
    // end of the list and wraps round to kA.
    failAt(30);
    EXPECT_EQ(failAt(50), kA);

    // A forced address has no substitute even though kB is on auto, and failures lasting ten
    // minutes do not change that.
    wahl.uebernehmen({kA, kB}, {M::an, M::automatisch});
    EXPECT_FALSE(wahl.hatErsatz());
    for (int s : {0, 20, 60, 600})
        EXPECT_FALSE(failAt(s));
    EXPECT_EQ(wahl.aktuell(), kA);
}

TEST_F(AdressWahlTest, KeepsTheCurrentAddressAcrossANewConfigurationUnlessItIsOff)
{
    wahl.uebernehmen({kA, kB}, {});
    failAt(0);
    failAt(20);
    ASSERT_EQ(wahl.aktuell(), kB);
    wahl.uebernehmen({kA, kB, kC}, {});
    EXPECT_EQ(wahl.aktuell(), kB);
    wahl.uebernehmen({kA, kB, kC}, {M::automatisch, M::aus, M::automatisch});
    EXPECT_EQ(wahl.aktuell(), kA);
    wahl.uebernehmen({kA, kB, kC}, {M::automatisch, M::automatisch, M::an});
    EXPECT_EQ(wahl.aktuell(), kA) << "the remembered address wins over the forced start";
    // kA is no longer in the list and kB is off, so nothing remembered can be kept and the forced
    // address is taken.
    wahl.uebernehmen({kB, kC}, {M::aus, M::an});
    EXPECT_EQ(wahl.aktuell(), kC);
}

TEST_F(AdressWahlTest, RewritesOnlyTextsOnConfiguredAddresses)
{
    const QString withPath = kA + QStringLiteral("/sub");
    // One address is a prefix of another here, and the longer one is made current by a run of
    // failures.
    wahl.uebernehmen({kA, withPath, kB}, {});
    failAt(0);
    ASSERT_EQ(failAt(20), withPath);

    struct Case
    {
        QString in, out;
    };
    // The longest matching address has to win: if kA matched in the second case, its "/sub" would
    // be doubled to "/sub/sub/live". In the fourth case the extra digit turns port 8080 into
    // 80800, so it is not kA at all.
    const Case cases[] = {
        {kB + "/live/u/p/1.ts", withPath + "/live/u/p/1.ts"},
        {kA + "/sub/live/u/p/1.ts", kA + "/sub/live/u/p/1.ts"}, // the longer address is found and is current
        {kA + "/live/u/p/1.ts", withPath + "/live/u/p/1.ts"},
        {kA + "0/live/1.ts", kA + "0/live/1.ts"},               // a digit after the address: another port
        {QStringLiteral("http://other.example/live/1.ts"), QStringLiteral("http://other.example/live/1.ts")},
        {kB, withPath},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wahl.aufAktuell(c.in), c.out) << c.in.toStdString();
}

TEST_F(AdressWahlTest, StreamFailuresMoveStreamsToTheNextServer)
{
    wahl.uebernehmen({kA, kB}, {});
    const QString stream = kA + QStringLiteral("/live/u/p/7.ts");
    clock.setMicros(start);
    EXPECT_FALSE(wahl.ersatzFuerStrom(stream));
    clock.setMicros(start + 21'000'000);
    EXPECT_EQ(wahl.ersatzFuerStrom(stream), kB + QStringLiteral("/live/u/p/7.ts"));
    // The stream still names kA, which is no longer current. It gets its new URL at once, and this
    // does not count as a failure of kB.
    EXPECT_EQ(wahl.ersatzFuerStrom(stream), kB + QStringLiteral("/live/u/p/7.ts")) << "opened before the change";
    EXPECT_FALSE(wahl.ersatzFuerStrom(QStringLiteral("http://x.example/1.ts")));
}

TEST(AdressWahlModes, ChoiceGivesTheNewModeList)
{
    // Forcing one address switches all others off and extends the list up to the chosen index.
    // Choosing auto, as in the next line, lifts the others' "aus" too, while "aus" changes just
    // its own entry.
    EXPECT_EQ(AdressWahl::modiNachWahl({M::automatisch}, 2, M::an), QList<M>({M::aus, M::aus, M::an}));
    EXPECT_EQ(AdressWahl::modiNachWahl({M::an, M::aus}, 0, M::automatisch), QList<M>({M::automatisch, M::automatisch}));
    EXPECT_EQ(AdressWahl::modiNachWahl({M::automatisch, M::an}, 0, M::aus), QList<M>({M::aus, M::an}));
    // Unknown text falls back to auto.
    EXPECT_EQ(adressModusVon(QStringLiteral("irgendwas")), M::automatisch);
    EXPECT_EQ(adressModusName(M::automatisch), QStringLiteral("auto"));
}

TEST(AdressAnzeigeTest, ReadsCleansAndStoresDisplays)
{
    EXPECT_EQ(AdressAnzeige::von(QStringLiteral("name:  Haupt\tServer  ")).name(), QStringLiteral("Haupt Server"));
    // A name that is empty after cleaning hides the address, whereas an empty text shows it
    // plainly.
    EXPECT_EQ(AdressAnzeige::von(QStringLiteral("name:")), AdressAnzeige::verborgen());
    EXPECT_EQ(AdressAnzeige::von(QString()), AdressAnzeige::klar());
    EXPECT_EQ(AdressAnzeige::von(QStringLiteral(" aus ")), AdressAnzeige::verborgen());
    // Names are cut to 40 characters. The space at index 37 lies inside the cut, so it stays with
    // the two digits after it.
    const QString fifty = QStringLiteral("0123456789012345678901234567890123456 89012345678901");
    EXPECT_EQ(AdressAnzeige::benannt(fifty).name(), fifty.left(40).trimmed());
    // Each entry comes back in its stored form: the line break shrinks to one space, the empty
    // name becomes "aus", and the unknown "x" becomes "adresse".
    EXPECT_EQ(anzeigenRoh({QStringLiteral("name: a\r\nb "), QStringLiteral("name: "), QStringLiteral("x"),
                           QStringLiteral("aus")}),
              QStringList({QStringLiteral("name:a b"), QStringLiteral("aus"), QStringLiteral("adresse"),
                           QStringLiteral("aus")}));
}

} // namespace
