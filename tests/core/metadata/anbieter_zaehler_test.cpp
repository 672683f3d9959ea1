/*
 * Checks the gate that spaces requests to the provider, refuses them once 900 fall within an hour,
 * and counts them per day in a file. Each caller is a coroutine that notes its outcome in a shared
 * Aufruf. The helper treiben() takes turns between running the event loop and moving the fake time
 * to the next due wait, so hours pass without real waiting. Counting and writing go on after a
 * caller has its answer, so tests wait for gezaehlt() before they look at the day's count or the
 * file.
 */
#include "core/metadata/anbieter_zaehler.h"
#include "support/fake_scheduler.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>

using namespace tolvek;

namespace {

// The fake time, with a wall-clock read that throws once when armed.
class WerfendeUhr final : public Clock
{
public:
    // Only a reference is kept, so the wrapped clock has to live longer than this one.
    explicit WerfendeUhr(const Clock &uhr) : m_uhr(uhr) {}
    qint64 nowMicros() const override
    {
        // Disarms before throwing, so exactly one read fails and later callers see a working
        // clock.
        if (std::exchange(wirft, false))
            throw std::runtime_error("Uhr kaputt");
        return m_uhr.nowMicros();
    }
    qint64 monotonicMs() const override { return m_uhr.monotonicMs(); }
    qint64 bootMs() const override { return m_uhr.bootMs(); }

    // Mutable because the reading method is const but has to switch it off.
    mutable bool wirft = false;

private:
    const Clock &m_uhr;
};

// One caller of the gate: when it was let through (fake monotonic ms), what it was told, or that it threw.
struct Aufruf
{
    // Empty while the caller still waits or when it threw; false means it was refused.
    std::optional<bool> antwort;
    std::optional<qint64> umMs;
    bool geworfen = false;
};

// The Aufruf is shared by value, so it stays alive in the coroutine even if the test lets go of
// it. Gate and clock are references and must outlive the run.
QCoro::Task<> anmelden(AnbieterZaehler &zaehler, const Clock &uhr, std::shared_ptr<Aufruf> aufruf)
{
    try {
        const bool antwort = co_await zaehler.anmelden();
        aufruf->antwort = antwort;
        // Read right after the gate answers, before treiben() can move the fake time any further.
        aufruf->umMs = uhr.monotonicMs();
    } catch (const std::exception &) {
        // Caught here, because the test watches the Aufruf and does not await the task that would
        // carry the exception.
        aufruf->geworfen = true;
    }
}

class AnbieterZaehlerTest : public ::testing::Test
{
protected:
    // Runs the event loop and moves the fake time on to each wait that comes due, until `fertig` holds.
    bool treiben(const std::function<bool()> &fertig)
    {
        // A limit in real time: a gate that never opens makes the helper return false instead of
        // hanging the test run.
        const QDeadlineTimer frist(30'000);
        while (!fertig()) {
            if (frist.hasExpired())
                return false;
            // Events come before any jump in time, since a resumed coroutine may first have to
            // register its next wait.
            QCoreApplication::processEvents();
            // Asked again so that the time does not move on once the goal is reached; a test would
            // otherwise measure later times than it caused.
            if (fertig())
                break;
            // Jumps exactly to the due moment: with a wait due at 250 and the clock at 100, it
            // moves on by 150.
            if (const std::optional<qint64> due = scheduler.nextDueMs())
                scheduler.advanceMs(*due - scheduler.clock.monotonicMs());
            else
                QTest::qWait(1); // a file job on the worker thread
        }
        return true;
    }

    std::shared_ptr<Aufruf> starten()
    {
        auto aufruf = std::make_shared<Aufruf>();
        // The task is kept until the test ends. The list is declared after the gate and the
        // scheduler, so it is destroyed before them.
        m_laeufe.push_back(anmelden(zaehler, scheduler.clock, aufruf));
        return aufruf;
    }

    // One caller after the other, each to its end: what each was told.
    QList<bool> nacheinander(int anzahl)
    {
        QList<bool> antworten;
        for (int i = 0; i < anzahl; ++i) {
            const std::shared_ptr<Aufruf> aufruf = starten();
            if (!treiben([&] { return aufruf->antwort.has_value(); }))
                ADD_FAILURE() << "caller " << i << " was never let through";
            antworten.append(aufruf->antwort.value_or(false));
        }
        return antworten;
    }

    // Driven by treiben() so that the event loop and waits on the fake time can both go on until
    // the counting is done.
    void gezaehlt()
    {
        const QCoro::Task<> fertig = zaehler.gezaehlt();
        ASSERT_TRUE(treiben([&] { return fertig.isReady(); }));
    }

    // The date in local time, in the form used for "tag" in the file.
    QString tagVon(qint64 ms) const
    {
        return QDateTime::fromMSecsSinceEpoch(ms).date().toString(QStringLiteral("yyyy-MM-dd"));
    }

    void schreiben(const QByteArray &text)
    {
        QFile file(root.supportFile(AnbieterZaehler::kDateiName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    nlohmann::json datei() const
    {
        QFile file(root.supportFile(AnbieterZaehler::kDateiName));
        // A null value means there is no file, while damaged text gives a discarded value, so the
        // two can be told apart.
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }

    test::TempAppRoot root;
    test::LogNotes notes;
    test::FakeScheduler scheduler;
    AnbieterZaehler zaehler{&scheduler.clock, &scheduler};

private:
    std::vector<QCoro::Task<>> m_laeufe;
};

TEST_F(AnbieterZaehlerTest, CallersAtOnceAreLetThroughInCallOrderAQuarterSecondApart)
{
    const qint64 start = scheduler.clock.monotonicMs();
    QList<std::shared_ptr<Aufruf>> aufrufe;
    for (int i = 0; i < 5; ++i)
        aufrufe.append(starten());
    ASSERT_TRUE(treiben([&] { return aufrufe.last()->antwort.has_value(); }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(aufrufe[i]->antwort, true) << i;
        // The first passes at once, the others each a quarter second later: 0, 250, 500, 750 and
        // 1000 ms after the start.
        EXPECT_EQ(aufrufe[i]->umMs, start + i * AnbieterZaehler::kAbstandMs) << "caller " << i;
    }
    EXPECT_EQ(scheduler.pendingCount(), 0) << "nobody waits any more";

    // The fifth passed at 1000 ms and it is now 1100, so the sixth waits 150 ms and passes at
    // 1250. A full new wait would end at 1350.
    scheduler.advanceMs(100);
    const std::shared_ptr<Aufruf> spaeter = starten();
    ASSERT_TRUE(treiben([&] { return spaeter->antwort.has_value(); }));
    EXPECT_EQ(spaeter->umMs, start + 5 * AnbieterZaehler::kAbstandMs) << "only the rest of the spacing is waited";
}

TEST_F(AnbieterZaehlerTest, ACallerThatThrowsOnItsTurnStillLetsTheNextOneIn)
{
    WerfendeUhr uhr(scheduler.clock);
    AnbieterZaehler eigener(&uhr, &scheduler);
    auto erster = std::make_shared<Aufruf>(), zweiter = std::make_shared<Aufruf>(), dritter = std::make_shared<Aufruf>();
    const QCoro::Task<> a = anmelden(eigener, uhr, erster);
    // Armed only when the first caller is already under way, so the throw hits the second. If its
    // turn were not handed on, the third would wait until treiben() gives up.
    uhr.wirft = true;
    const QCoro::Task<> b = anmelden(eigener, uhr, zweiter);
    const QCoro::Task<> c = anmelden(eigener, uhr, dritter);
    ASSERT_TRUE(treiben([&] { return dritter->antwort.has_value(); }));
    EXPECT_EQ(erster->antwort, true);
    EXPECT_TRUE(zweiter->geworfen);
    EXPECT_EQ(dritter->antwort, true);
}

TEST_F(AnbieterZaehlerTest, NineHundredInTheHourRefuseTheNextUntilTheOldestHasLeftTheHour)
{
    const qint64 ersterMs = scheduler.clock.monotonicMs();
    // At a quarter second each, the last of the 900 passes 224,750 ms after the first, so all of
    // them still lie within the hour.
    EXPECT_EQ(nacheinander(900), QList<bool>(900, true));
    EXPECT_EQ(nacheinander(2), (QList<bool>{false, false}));
    EXPECT_EQ(notes.lines().filter(QStringLiteral("NOTAUS")),
              QStringList(2, QStringLiteral("NOTAUS Anbieter: 900 Anfragen in der letzten Stunde — weitere werden "
                                            "abgewiesen.")));

    // Moves to exactly one hour after the first request. It still counts at that moment and drops
    // out one millisecond later, making room for one more.
    scheduler.advanceMs(ersterMs + AnbieterZaehler::kFensterMs - scheduler.clock.monotonicMs());
    EXPECT_EQ(nacheinander(1), QList<bool>{false}) << "the oldest is exactly an hour old";
    scheduler.advanceMs(1);
    EXPECT_EQ(nacheinander(1), QList<bool>{true}) << "the oldest has left the hour";
    gezaehlt();
    EXPECT_EQ(zaehler.tagesAnfragen(), 901) << "refused requests are not counted";
}

TEST_F(AnbieterZaehlerTest, EveryTwentiethRequestIsWrittenAndTheNextDaysFirstLogsTheDay)
{
    // Taken now, because the clock moves to the next day further down and the log line must name
    // the old one.
    const QString heute = tagVon(scheduler.clock.nowMs());
    nacheinander(19);
    gezaehlt();
    EXPECT_EQ(datei(), nullptr) << "nothing is written before the 20th";
    nacheinander(1);
    gezaehlt();
    EXPECT_EQ(datei(), (nlohmann::json{{"tag", heute.toStdString()}, {"anfragen", 20}}));
    // Brings the day to 23, which is not written yet. The log line below must show 23 from memory,
    // not the 20 from the file.
    nacheinander(3);

    scheduler.advanceMs(24 * 3'600'000);
    nacheinander(1);
    gezaehlt();
    EXPECT_EQ(notes.lines().filter(QStringLiteral("MESSUNG")),
              QStringList{QStringLiteral("MESSUNG [anbieter] %1: 23 Anfragen an player_api").arg(heute)});
    EXPECT_EQ(zaehler.tag(), tagVon(scheduler.clock.nowMs()));
    EXPECT_EQ(zaehler.tagesAnfragen(), 1);
}

TEST_F(AnbieterZaehlerTest, TheStoredDayGoesOnAnEarlierOneIsLoggedAndADamagedOneStartsAfresh)
{
    const QString heute = tagVon(scheduler.clock.nowMs());
    const QString gestern = tagVon(scheduler.clock.nowMs() - 24 * 3'600'000);
    // `danach` is the day's count after one more request: 40 stored today becomes 41, while
    // yesterday's count is only logged and today starts at 1. The 37.0 shows that a number with a
    // decimal point is read as well.
    const struct
    {
        QByteArray datei;
        int danach;
        QStringList zeilen;
    } faelle[] = {
        {QStringLiteral(R"({"tag":"%1","anfragen":40})").arg(heute).toUtf8(), 41, {}},
        {QStringLiteral(R"({"tag":"%1","anfragen":37.0})").arg(gestern).toUtf8(),
         1,
         {QStringLiteral("MESSUNG [anbieter] %1: 37 Anfragen an player_api").arg(gestern)}},
        {"{\"tag\":", 1, {QStringLiteral("MESSUNG [anbieter] anbieter_tag.json unlesbar — die Zaehlung des Tages beginnt neu")}},
    };
    for (const auto &[text, danach, zeilen] : faelle) {
        schreiben(text);
        const test::LogNotes eigeneNotes;
        // A new gate for each case, so that it starts from the file just written and not from an
        // earlier count.
        AnbieterZaehler eigener(&scheduler.clock, &scheduler);
        auto aufruf = std::make_shared<Aufruf>();
        const QCoro::Task<> lauf = anmelden(eigener, scheduler.clock, aufruf);
        // Called after the request has been registered, so it waits for the counting of that
        // request too.
        const QCoro::Task<> fertig = eigener.gezaehlt();
        ASSERT_TRUE(treiben([&] { return fertig.isReady(); })) << text.toStdString();
        EXPECT_EQ(eigener.tag(), heute) << text.toStdString();
        EXPECT_EQ(eigener.tagesAnfragen(), danach) << text.toStdString();
        EXPECT_EQ(eigeneNotes.lines().filter(QStringLiteral("MESSUNG")), zeilen) << text.toStdString();
    }
}

} // namespace
