/*
 * Tests what happens when a stream fails: the check asks the provider whether it still answers,
 * charges the server if it does not, and names a replacement address once the selection moves to
 * another server. The fixture supplies two local addresses and a question with an adjustable
 * answer and duration. Selection, check and question share the harness clock, so every span is
 * moved by hand. Calls go through the fixture's belasten(), which itself takes up `m_dauerMs` of
 * that time.
 */
#include "core/xtream/adress_wahl.h"
#include "core/playback/adress_pruefung.h"
#include "support/screen_harness.h"

#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

const QString kA = u"http://127.0.0.1:8001"_s;
const QString kB = u"http://127.0.0.1:8002"_s;
// Starts with kA; a move swaps this base for kB and keeps the path.
const QString kStrom = kA + u"/live/u/p/7.ts"_s;

class AdressPruefungTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_wahl.setClock(&h.scheduler().clock);
        m_wahl.uebernehmen({kA, kB}, {AdressModus::automatisch, AdressModus::automatisch});
    }

    // The check whose provider answers `m_antwort` after `m_dauerMs`.
    std::unique_ptr<AdressPruefung> pruefung()
    {
        // Counts when the question starts but reads the answer only after the pause.
        auto frage = [this]() -> QCoro::Task<std::optional<bool>> {
            ++m_fragen;
            const SchedulerPause pause{h.scheduler(), m_dauerMs};
            co_await pause;
            co_return m_antwort;
        };
        return std::make_unique<AdressPruefung>(m_wahl, frage, h.scheduler().clock);
    }

    // Starts the call, lets the provider's answer come due and returns the outcome. The clock
    // moves by `m_dauerMs` even if nobody is asked, which has to be added to the spans in the
    // tests.
    AdressPruefung::Ergebnis belasten(AdressPruefung &p, const QString &adresse, bool istFehler)
    {
        std::optional<AdressPruefung::Ergebnis> ergebnis;
        auto warten = [&]() -> QCoro::Task<> { ergebnis = co_await p.belasten(adresse, istFehler, u"Arte"_s); };
        QCoro::Task<> t = warten();
        h.advanceMs(m_dauerMs);
        h.waitForFrames();
        EXPECT_TRUE(ergebnis.has_value());
        return ergebnis.value_or(AdressPruefung::Ergebnis{});
    }

    // Declared before the selection, which uses its clock, and therefore destroyed after it.
    test::ScreenHarness h;
    AdressWahl m_wahl;
    std::optional<bool> m_antwort = true;
    qint64 m_dauerMs = 1'000;
    int m_fragen = 0;
};

TEST_F(AdressPruefungTest, TheProvidersAnswerDecidesWhetherTheServerIsChargedAndAfter20sTheStreamMoves)
{
    struct Fall
    {
        std::optional<bool> antwort;
        bool istFehler;
        bool belastet;
        bool zeile; // "ADRESSE antwortet"
    };
    // A clear answer decides alone: true spares the server, false charges it, whatever `istFehler`
    // says. Only without an answer does `istFehler` decide.
    const Fall faelle[] = {
        {true, false, false, true}, {true, true, false, true},           {false, false, true, false},
        {false, true, true, false}, {std::nullopt, false, false, false}, {std::nullopt, true, true, false},
    };
    for (const Fall &f : faelle) {
        // A fresh selection carries no charges from the previous case, but it also lacks the clock
        // and the addresses, so SetUp() has to run again.
        m_wahl = AdressWahl();
        SetUp();
        m_antwort = f.antwort;
        // Only lines after this mark are searched, since the log still holds those of earlier
        // cases.
        const qsizetype zeilen = h.logLines().size();
        auto p = pruefung();
        const AdressPruefung::Ergebnis erste = belasten(*p, kStrom, f.istFehler);
        const QString fall = u"%1/%2"_s.arg(f.antwort ? int(*f.antwort) : -1).arg(f.istFehler);
        EXPECT_EQ(erste.belastet, f.belastet) << qPrintable(fall);
        EXPECT_FALSE(erste.ersatz) << qPrintable(fall);
        EXPECT_EQ(h.logLines().mid(zeilen).contains(
                      u"ADRESSE antwortet — kein Ausfall der Adresse, nur dieser Sender: Arte"_s),
                  f.zeile)
            << qPrintable(fall);

        // The first failure only charges; the second, more than 20 s later, yields the
        // replacement. A server that was spared the first time gives none here either.
        h.advanceMs(20'000);
        const AdressPruefung::Ergebnis zweite = belasten(*p, kStrom, f.istFehler);
        EXPECT_EQ(zweite.ersatz, f.belastet ? std::optional(kB + u"/live/u/p/7.ts"_s) : std::nullopt)
            << qPrintable(fall);
    }
}

TEST_F(AdressPruefungTest, OneAnswerServesTenSecondsAndAStreamOnAServerNoLongerSelectedMovesWithoutAsking)
{
    m_antwort = false;
    auto p = pruefung();
    belasten(*p, kStrom, false);
    h.advanceMs(7'000);
    belasten(*p, kStrom, true);
    EXPECT_EQ(m_fragen, 1);
    // Each call adds its own second: the second call starts 8 s after the first question and is
    // served by its answer, the third starts 11 s after it and asks again.
    h.advanceMs(2'000);
    belasten(*p, kStrom, true);
    EXPECT_EQ(m_fragen, 2) << "an answer older than 10 s is asked afresh";

    // Another player moved the selection: the stream follows at once.
    h.advanceMs(20'000);
    // Reported straight to the selection, past the check, while the stream still runs on kA. The
    // check then returns the address on kB without charging anyone.
    m_wahl.gescheitertMit(kA);
    ASSERT_EQ(m_wahl.aktuell(), kB);
    const int vorher = m_fragen;
    const AdressPruefung::Ergebnis e = belasten(*p, kStrom, false);
    EXPECT_EQ(e.ersatz, kB + u"/live/u/p/7.ts"_s);
    EXPECT_FALSE(e.belastet);
    EXPECT_EQ(m_fragen, vorher);

    // With one server there is nothing to move to and nobody is asked.
    m_wahl.uebernehmen({kA}, {AdressModus::automatisch});
    EXPECT_FALSE(belasten(*p, kStrom, true).ersatz);
    EXPECT_EQ(m_fragen, vorher);
}

TEST_F(AdressPruefungTest, DeletingTheCheckWhileItAsksMovesNothing)
{
    m_antwort = false;
    auto p = pruefung();
    std::optional<AdressPruefung::Ergebnis> ergebnis;
    auto warten = [&]() -> QCoro::Task<> { ergebnis = co_await p->belasten(kStrom, true, u"Arte"_s); };
    // The task runs at once up to the pause inside the question, so the reset on the next line
    // destroys the check while its call is suspended.
    QCoro::Task<> t = warten();
    p.reset();
    h.advanceMs(m_dauerMs);
    h.waitForFrames();
    // The caller must still get a result, an empty one, instead of waiting forever.
    ASSERT_TRUE(ergebnis);
    EXPECT_FALSE(ergebnis->ersatz);
    EXPECT_FALSE(ergebnis->belastet);
}

} // namespace
