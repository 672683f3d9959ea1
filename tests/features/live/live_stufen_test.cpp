/*
 * Drives LiveStufen through stalls and calm stretches on a fake clock and checks what it does to
 * the player's buffer and which variant it asks for. The fixture wires real LiveVariants and
 * PlayerHalter objects to a fake player, and each call to its stufen() rebuilds that chain.
 * Results come back by three routes: log lines, the calls the fake player records, and the signals
 * collected in schritte. Both tests walk a table of cases while the opening, the time shift and
 * the log live on from row to row, so each row must set or cut off what it shares.
 */
#include "core/config/app_settings.h"
#include "core/config/geheimfach.h"
#include "core/metadata/variant_memory.h"
#include "core/playback/buffer_tuner.h"
#include "core/playback/oeffnung.h"
#include "features/live/live_stufen.h"
#include "features/live/live_variants.h"
#include "features/live/live_zeitversatz.h"
#include "features/live/variant_auswahl_fake.h"
#include "features/live/varianten_index.h"
#include "player/player_halter.h"
#include "support/fake_player_controller.h"
#include "support/fake_scheduler.h"
#include "support/fake_secret_store.h"
#include "support/log_notes.h"
#include "support/temp_app_root.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace Qt::StringLiterals;

namespace {

// The variants of one channel, best first; the stream id is the position plus one.
QList<LiveChannel> arteStufen(const QStringList &stufen)
{
    // Ids and URLs count from 1 while list positions count from 0: for {FHD, HD}, position 1 is
    // "Arte HD" with stream id 2 and a URL ending in /2.ts.
    QList<LiveChannel> alle;
    for (qsizetype i = 0; i < stufen.size(); ++i)
        alle << LiveChannel(
            {.streamId = i + 1, .name = u"Arte "_s + stufen[i], .url = u"http://127.0.0.1:8001/%1.ts"_s.arg(i + 1)});
    return alle;
}

// Keeps nothing and answers 0 for every key, so no judgement on a variant can pass through the
// memory from one table row to the next.
struct KeineGemerkten final : VariantMemory
{
    QCoro::Task<> init() override { co_return; }
    qint64 goodFor(const QString &) const override { return 0; }
    QCoro::Task<> remember(QString, qint64) override { co_return; }
    QCoro::Task<> forget(QString) override { co_return; }
};

class LiveStufenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake store goes in before load(), so that a secret looked up through Geheimfach
        // while loading would meet the fake.
        Geheimfach::instance().setStore(std::make_shared<test::FakeSecretStore>());
        QCoro::waitFor(AppSettings::instance().load());
        AppSettings::instance().bundleChannels = true;
        AppSettings::instance().bufferAuto = true;
        VariantMemory::install(&m_memory);
        VariantAuswahl::install(&m_auswahl);
    }
    void TearDown() override
    {
        // LiveStufen goes first: its signal handlers append to schritte, which is declared after
        // m_stufen and would otherwise be destroyed before it. The two install(nullptr) calls then
        // withdraw pointers to fixture members that are about to die.
        m_stufen.reset();
        VariantMemory::install(nullptr);
        VariantAuswahl::install(nullptr);
    }

    // Steps among `alle`, playing `alle[spielt]` from a tune now, on a player made by `vorStart`'s rules.
    LiveStufen &stufen(const QList<LiveChannel> &alle, qsizetype spielt,
                       std::function<void(test::FakePlayerController &)> vorStart = {})
    {
        // LiveStufen was built on references to the variants and the player holder, so it must go
        // before either is replaced. On the first call both resets do nothing.
        m_stufen.reset();
        m_halter.reset();
        m_varianten.emplace(alle[0], alle[spielt], scheduler.clock.monotonicMs());
        m_varianten->setIndex(QCoro::waitFor(VariantenIndex::fuer(alle)));
        m_varianten->getunt(scheduler.clock.monotonicMs());
        // The factory keeps its own copy of vorStart, because the holder may call it after this
        // function's argument is gone. It also shares the fake's call list with the fixture before
        // giving the player away, so calls follows the player made last.
        m_halter.emplace(
            [this, vorStart] {
                auto fake = std::make_unique<test::FakePlayerController>();
                calls = fake->calls;
                if (vorStart)
                    vorStart(*fake);
                return fake;
            },
            true, scheduler.clock, scheduler);
        m_stufen = std::make_unique<LiveStufen>(*m_varianten, *m_halter, oeffnung, zeit, scheduler.clock, scheduler);
        // Each requested change becomes one "reason: name" string and each verdict a bare
        // "verurteilt", so a single list comparison also checks their order.
        QObject::connect(m_stufen.get(), &LiveStufen::wechseln, [this](const LiveChannel &v, const QString &grund) {
            schritte << grund + u": "_s + v.name();
        });
        QObject::connect(m_stufen.get(), &LiveStufen::varianteVerurteilt, [this] { schritte << u"verurteilt"_s; });
        m_halter->tuner().started();
        m_stufen->getunt();
        return *m_stufen;
    }

    // A stall of the engine as the live player passes it on.
    void stockt()
    {
        m_stufen->pufferLeer();
        m_stufen->stall();
    }

    test::TempAppRoot root;
    test::FakeScheduler scheduler;
    test::LogNotes log;
    KeineGemerkten m_memory;
    test::VariantAuswahlFake m_auswahl;
    Oeffnung oeffnung;
    LiveZeitversatz zeit;
    std::optional<LiveVariants> m_varianten;
    std::optional<PlayerHalter> m_halter;
    std::unique_ptr<LiveStufen> m_stufen;
    std::shared_ptr<QStringList> calls;
    QStringList schritte;
};

TEST_F(LiveStufenTest, TheBufferReactsToAStallByItsCauseAndTheNumberOfVariants)
{
    struct Fall
    {
        int varianten;
        int startBuffer;
        bool engpass;
        QStringList zeilen;
        QStringList gesetzt;
    };
    // Every row stalls twice. With one variant the buffer is set once, to 8 s from a start of 5
    // but to 10 s from a start of 10, and the second stall adds nothing. With engpass set, both
    // stalls log the refusal and the buffer is never touched. With two variants no PUFFER line
    // appears, only the change to 48 s.
    const Fall faelle[] = {
        {1, 5, false, {u"PUFFER einmalig auf 8s (eine Stufe, keine weitere Regelung)"_s}, {u"setBufferSecs 8"_s}},
        {1, 10, false, {u"PUFFER einmalig auf 10s (eine Stufe, keine weitere Regelung)"_s}, {u"setBufferSecs 10"_s}},
        {1,
         30,
         true,
         {u"PUFFER nicht erhoeht — Engpass ist das Bild, nicht die Leitung (Vorrat 30s)"_s,
          u"PUFFER nicht erhoeht — Engpass ist das Bild, nicht die Leitung (Vorrat 30s)"_s},
         {}},
        {2, 30, false, {}, {u"setBufferSecs 48"_s}}, // the tuner's own step, once past its first 8 s
    };
    oeffnung.beginnen();
    for (const Fall &f : faelle) {
        // Written anew for each row, since the settings object is shared and a value left by the
        // row before would alter the start.
        AppSettings::instance().bufferLearnedLive = 30;
        const QList<LiveChannel> alle =
            arteStufen(f.varianten == 1 ? QStringList{u"HD"_s} : QStringList{u"FHD"_s, u"HD"_s});
        // The log grows across rows; only lines from this position on belong to the current one.
        const qsizetype ab = log.lines().size();
        stufen(alle, 0, [&f](test::FakePlayerController &p) {
            p.startBuffer = f.startBuffer;
            p.engpass = f.engpass;
        });
        scheduler.advanceMs(9'000);
        for (int i = 0; i < 2; ++i)
            stockt();
        EXPECT_EQ(log.lines().mid(ab).filter(u"PUFFER"_s), f.zeilen) << f.varianten << ' ' << f.startBuffer;
        EXPECT_EQ(calls->filter(u"setBufferSecs"_s), f.gesetzt) << f.varianten << ' ' << f.startBuffer;
    }
}

TEST_F(LiveStufenTest, StepsOnlyForAnActiveOpeningOutsideTheArchiveAndNeverUpWhilePaused)
{
    AppSettings::instance().bufferAuto = false;
    const QList<LiveChannel> alle = arteStufen({u"FHD"_s, u"HD"_s, u"SD"_s});
    struct Fall
    {
        // Names the row in failure output; hoch is what the run starting on SD must yield, runter
        // the run starting on HD.
        const char *lage;
        std::function<void(Oeffnung &, LiveZeitversatz &)> stellen;
        QStringList hoch;
        QStringList runter;
    };
    const QString hochZuHd = u"hoch — 4 Minuten ohne Aussetzer: Arte HD"_s;
    const QString runterZuSd = u"runter — es ruckelte trotz mehr Vorrat: Arte SD"_s;
    // A pause blocks only the way up: stalls still condemn HD and lead to SD. Without an opening,
    // or in the archive, neither direction yields anything, not even the verdict.
    const Fall faelle[] = {
        {"active", [](Oeffnung &o, LiveZeitversatz &) { o.beginnen(); }, {hochZuHd}, {u"verurteilt"_s, runterZuSd}},
        {"no opening", [](Oeffnung &o, LiveZeitversatz &) { o.beenden(); }, {}, {}},
        {"paused",
         [](Oeffnung &o, LiveZeitversatz &z) {
             o.beginnen();
             z.pausieren(QDateTime::currentDateTime());
         },
         {},
         {u"verurteilt"_s, runterZuSd}},
        {"archive",
         [](Oeffnung &o, LiveZeitversatz &z) {
             o.beginnen();
             z.archiv(QDateTime::currentDateTime());
         },
         {},
         {}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.lage);
        // Clears the pause or archive position of the row before; otherwise "archive" would start
        // out from the paused state.
        zeit.live();
        f.stellen(oeffnung, zeit);
        schritte.clear();
        // Starts on SD, the lowest of three, so the expected step to HD also shows that the climb
        // goes one variant at a time and doesn't jump to FHD.
        stufen(alle, 2);
        // Stops one millisecond short of eight ticks, so that the step is pinned to the exact end
        // of the calm time: nothing before it, the change on the next millisecond.
        scheduler.advanceMs(LiveStufen::kUpgradeTaktMs * 8 - 1);
        EXPECT_TRUE(schritte.isEmpty());
        scheduler.advanceMs(1); // four calm minutes
        EXPECT_EQ(schritte, f.hoch);

        // Three stalls of a new series on the variant that plays: the playing HD when no step up came.
        schritte.clear();
        // A fresh set-up on HD, the middle variant, leaves room both ways, and dropping the old
        // LiveStufen ends its signals. The clock stands still between the three stalls, which
        // together must give one verdict and one step, not one per stall.
        stufen(alle, 1);
        scheduler.advanceMs(13'000);
        for (int i = 0; i < 3; ++i)
            stockt();
        EXPECT_EQ(schritte, f.runter);
    }
}

} // namespace
