/*
 * Checks `Briefkasten`, which polls a small JSON file under a name of 32 hex digits and runs a
 * callback when its counter "f" or "c" differs from the last good read. A fake server holds the
 * files and records the requests, a fake scheduler supplies the time, and `pruefen` makes one read
 * that can be waited for. Reads started by naming or by the timer cannot be awaited that way, so
 * the tests count requests at the server.
 */
#include "core/support/briefkasten.h"

#include "support/fake_maker_server.h"
#include "support/fake_scheduler.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace std::chrono_literals;

namespace {

const QString kName = QStringLiteral("0123456789abcdef0123456789abcdef");

class BriefkastenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makerStarted);
        kasten.setBeiFernConfig([this] { ++fernConfig; });
        kasten.setBeiChat([this] { ++chat; });
    }

    qsizetype lesungen(const QString &name = kName) const
    {
        return maker.requestsTo("/bk/" + name.toLatin1() + ".json", "GET").size();
    }
    // Spins the event loop for up to 20 seconds until at least `anzahl` reads have reached the
    // server. More reads would pass too, so exact counts need a check of their own.
    void lesungAbwarten(qsizetype anzahl, const QString &name = kName)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return lesungen(name) >= anzahl; }, 20'000));
    }

    test::TempAppRoot root;
    test::LogNotes notes;
    test::FakeScheduler scheduler;
    test::FakeMakerServer maker;
    // Members are initialised in the order they are declared, so the server is started before
    // `kasten` takes its `baseUrl()`. `SetUp` checks the result, as ASSERT cannot be used in a
    // constructor.
    const bool makerStarted = maker.start();
    Briefkasten kasten{maker.baseUrl(), scheduler, 2s};
    int fernConfig = 0;
    int chat = 0;
};

} // namespace

TEST_F(BriefkastenTest, OnlyANewValidNameIsTakenAndReadAtOnceThenEveryFiveMinutes)
{
    maker.briefkaesten.insert(kName, R"({"f":1,"c":1})");
    // Capitals, 31 characters, 33 characters, and far too short.
    for (const QString &falsch : {kName.toUpper(), kName.left(31), kName + QLatin1Char('0'), QStringLiteral("12345")}) {
        kasten.setzeName(falsch);
        EXPECT_FALSE(kasten.name()) << falsch.toStdString();
    }
    kasten.setzeName(kName);
    EXPECT_EQ(kasten.name(), kName);
    lesungAbwarten(1);
    kasten.setzeName(kName);
    QCoro::waitFor(kasten.pruefen());
    // One read came from the first naming and one from `pruefen`; a read started by the repeated
    // name would make three.
    EXPECT_EQ(lesungen(), 2) << "the same name again reads nothing";

    scheduler.advanceMs(Briefkasten::kAbstandMs);
    lesungAbwarten(3);
    scheduler.advanceMs(Briefkasten::kAbstandMs);
    lesungAbwarten(4);
    EXPECT_EQ(maker.requests().size(), 4) << "nothing but the mailbox, and no read of the wrong names";
}

TEST_F(BriefkastenTest, ChangedCountersRunTheirWorkOnceTheFirstReadOnlySetsTheBaseline)
{
    // The expected counts and lines are running totals after the row, not steps. Every row builds
    // on the last good read before it, so the order of the table matters.
    struct Lesung
    {
        const char *name;
        QByteArray datei;
        int fernConfig;
        int chat;
        QStringList zeilen;
    };
    // Valid JSON with changed counters. The padding alone fills the limit, so only the size can be
    // the reason to refuse it.
    const QByteArray gross = R"({"f":8,"c":8,"x":")" + QByteArray(Briefkasten::kAntwortHoechstens, 'x') + R"("})";
    // The baseline is f 3, c 7. Then f goes to 4, and the missing c counts as 0, a change from 7.
    // The three bad answers run nothing and leave f 4, c 0 in place, which the next row shows by
    // matching it. In the last row both differ, giving one line for the two.
    const Lesung lesungen[] = {
        {"first read", R"({"f":3,"c":7})", 0, 0, {}},
        {"f changed", R"({"f":4,"c":7})", 1, 0, {"BRIEFKASTEN: f"}},
        {"a missing counter is 0", R"({"f":4})", 1, 1, {"BRIEFKASTEN: f", "BRIEFKASTEN: c"}},
        {"not JSON", "kaputt", 1, 1, {"BRIEFKASTEN: f", "BRIEFKASTEN: c"}},
        {"a counter that is no number", R"({"f":"5","c":9})", 1, 1, {"BRIEFKASTEN: f", "BRIEFKASTEN: c"}},
        {"over 4 KiB", gross, 1, 1, {"BRIEFKASTEN: f", "BRIEFKASTEN: c"}},
        {"unchanged since the last good read", R"({"f":4,"c":0})", 1, 1, {"BRIEFKASTEN: f", "BRIEFKASTEN: c"}},
        {"both changed", R"({"f":5,"c":1.9})", 2, 2, {"BRIEFKASTEN: f", "BRIEFKASTEN: c", "BRIEFKASTEN: f,c"}},
    };
    // The read that naming starts finds no file yet and changes nothing, whenever its answer comes; the reads of
    // the table follow one another.
    kasten.setzeName(kName);
    lesungAbwarten(1);
    for (const Lesung &lesung : lesungen) {
        maker.briefkaesten.insert(kName, lesung.datei);
        QCoro::waitFor(kasten.pruefen());
        EXPECT_EQ(fernConfig, lesung.fernConfig) << lesung.name;
        EXPECT_EQ(chat, lesung.chat) << lesung.name;
        EXPECT_EQ(notes.lines(), lesung.zeilen) << lesung.name;
    }

    // Compared with the old name's f 5, the 100 would be a change; the totals staying at 2 show
    // that the baseline went with the old name.
    const QString anderer = QStringLiteral("fedcba9876543210fedcba9876543210");
    maker.briefkaesten.insert(anderer, R"({"f":100,"c":100})");
    kasten.setzeName(anderer);
    lesungAbwarten(1, anderer);
    QCoro::waitFor(kasten.pruefen());
    EXPECT_EQ(fernConfig, 2) << "another name starts from its own first read";
    EXPECT_EQ(chat, 2);
}
