/*
 * Plays the system behind the external player button with two coroutines, one counting the players
 * and one taking the hand-over, which both answer after a stretch of fake time. The fixture's
 * make() wires them into a fresh button; a test advances the clock once to learn the count and,
 * after a click, once more to let the hand-over finish. What was handed over collects in
 * handedOver, and what the user is told is read from the shared Messenger instance.
 */
#include "core/utils/scheduler.h"
#include "features/shared/externer_player_knopf.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "support/screen_harness.h"

#include <QLayout>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kAnswerMs = 200;

class ExternerPlayerKnopfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests compare visible texts, so the language is fixed to English before a button
        // exists.
        setLocalizationScope(h.window(), QStringLiteral("en"));
        Messenger::instance().attach(h.window(), &h.scheduler());
        h.show();
    }

    // The count and the hand-over answer after kAnswerMs of fake time, as a real system would answer later.
    ExternerPlayerKnopf *make(bool compact, const QString &address, int players)
    {
        FakeScheduler *scheduler = &h.scheduler();
        auto anzahl = [scheduler, players]() -> QCoro::Task<int> {
            // The captures are values, since make() has returned by the time the count is
            // answered.
            co_await SchedulerPause{*scheduler, kAnswerMs};
            co_return players;
        };
        auto oeffnen = [this, scheduler](QString address, std::chrono::milliseconds position,
                                         QString label) -> QCoro::Task<bool> {
            // Noted before the pause, so a test can check the hand-over right after the click,
            // with the clock standing still.
            handedOver << QStringLiteral("%1 %2 %3").arg(address).arg(position.count()).arg(label);
            co_await SchedulerPause{*scheduler, kAnswerMs};
            co_return accepted;
        };
        auto *knopf =
            new ExternerPlayerKnopf(compact, address, QStringLiteral("Film A"), 90s, h.window(), anzahl, oeffnen);
        h.window()->layout()->addWidget(knopf);
        return knopf;
    }

    ScreenHarness h;
    QStringList handedOver;
    // Read when the pause is over, so the value at that moment decides the answer.
    bool accepted = false;
};

TEST_F(ExternerPlayerKnopfTest, ShowsOnlyOnceThereIsAPlayerAndAnAddress)
{
    struct Case
    {
        const char *what;
        bool compact;
        QString address;
        int players;
        bool shown;
    };
    const QList<Case> cases = {
        {"no external player", false, "http://tv.example/s/1.ts", 0, false},
        {"no address", false, "", 2, false},
        {"outlined", false, "http://tv.example/s/1.ts", 2, true},
        {"compact", true, "http://tv.example/s/1.ts", 1, true},
    };
    for (const Case &c : cases) {
        ExternerPlayerKnopf *knopf = make(c.compact, c.address, c.players);
        EXPECT_FALSE(knopf->isVisible()) << c.what << ": hidden while the count is unknown";
        h.advanceMs(kAnswerMs);
        EXPECT_EQ(knopf->isVisible(), c.shown) << c.what;
        if (c.compact) {
            EXPECT_TRUE(qobject_cast<QToolButton *>(knopf->button())) << c.what;
            EXPECT_EQ(knopf->button()->toolTip(), "Ext. player") << c.what;
            EXPECT_TRUE(knopf->button()->text().isEmpty()) << c.what;
        } else {
            EXPECT_TRUE(qobject_cast<QPushButton *>(knopf->button())) << c.what;
            EXPECT_EQ(knopf->button()->text(), "Ext. player") << c.what;
        }
        delete knopf;
    }
}

TEST_F(ExternerPlayerKnopfTest, ThisSystemOffersNoExternalPlayer)
{
    // Count and hand-over are left to the constructor's defaults, so neither of the fixture's
    // coroutines takes part.
    auto *knopf = new ExternerPlayerKnopf(false, QStringLiteral("http://tv.example/s/1.ts"), {}, 0ms, h.window());
    h.window()->layout()->addWidget(knopf);
    h.waitForFrames();
    EXPECT_FALSE(knopf->isVisible());
}

TEST_F(ExternerPlayerKnopfTest, AFailedHandOverSaysThereIsNoPlayer)
{
    for (bool ok : {true, false}) {
        accepted = ok;
        handedOver.clear();
        ExternerPlayerKnopf *knopf = make(false, QStringLiteral("http://tv.example/s/1.ts"), 1);
        h.advanceMs(kAnswerMs);
        knopf->button()->click();
        EXPECT_EQ(handedOver, QStringList({"http://tv.example/s/1.ts 90000 Film A"}));
        h.advanceMs(kAnswerMs);
        EXPECT_EQ(Messenger::instance().sichtbarerText(),
                  ok ? QString() : QStringLiteral("No other player found. Install VLC, for example."))
            << ok;
        delete knopf;
        // Lets the display time of a message run out, so that the next round or test starts
        // without one.
        h.advanceMs(Messenger::kAnzeigeMs);
    }
}

TEST_F(ExternerPlayerKnopfTest, AButtonGoneDuringTheHandOverShowsNothing)
{
    ExternerPlayerKnopf *knopf = make(true, QStringLiteral("http://tv.example/s/1.ts"), 1);
    h.advanceMs(kAnswerMs);
    knopf->button()->click();
    // The hand-over is still paused here and will answer false, the answer that makes a living
    // button report a missing player.
    delete knopf;
    h.advanceMs(kAnswerMs);
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());
}

} // namespace
