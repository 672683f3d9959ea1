/*
 * Runs the receiving and the sending pairing page in a test window, with the network answers and
 * the sync pull given by hand. The gates record each call and leave it open until the test
 * answers, so overlapping, late and failed answers can be set up in a chosen order. The countdown
 * and the polling move with advanceMs(), while qWaitFor() covers work that ends through the event
 * loop. The fixture installs the sync, loads the settings and shows the root before a page is
 * opened; the QR picture is checked without it.
 */
#include "core/config/app_settings.h"
#include "core/pairing/pair_service.h"
#include "core/sync/sync_service.h"
#include "core/utils/app_paths.h"
#include "core/utils/detached_task.h"
#include "features/pairing/pair_receive_screen.h"
#include "features/pairing/pair_send_screen.h"
#include "features/pairing/qr_bild.h"
#include "features/shared/lade_ring.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/gated_calls.h"
#include "support/screen_harness.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

using Sendung = std::optional<QString>;
using Abholung = std::optional<PairTransfer>;

// The pairing service with send and poll answered by the test, call by call; applying is the real one, on the
// settings the test gives.
class PairGate final : public PairService
{
public:
    explicit PairGate(AppSettings &settings) : PairService(QStringLiteral("https://127.0.0.1:1"), settings) {}
    // Answers what is still open while both gates are alive, so that no coroutine stays suspended
    // on a call that can no longer finish.
    ~PairGate() override
    {
        sends.answerOpen(std::nullopt);
        polls.answerOpen(std::nullopt);
    }
    // An empty answer means the transfer went out; a text is the error the sender page shows.
    QCoro::Task<Sendung> send(QString code) override { return sends.fn()(std::move(code)); }
    // An empty answer means nothing has arrived yet, and the receiver goes on polling.
    QCoro::Task<Abholung> poll(QString code) override { return polls.fn()(std::move(code)); }

    GatedCalls<QString, Sendung> sends;
    GatedCalls<QString, Abholung> polls;
};

// The sync's pull after a new access, held until the test lets it finish.
class PairGatedPull final : public SyncService
{
public:
    ~PairGatedPull() override { pulls.answerOpen(0); }
    void scheduleUpload() override {}
    void pushNow() override {}
    QCoro::Task<bool> uploadNow(bool) override { co_return true; }
    QCoro::Task<> flush() override { co_return; }
    QCoro::Task<> pullAndMerge() override { co_return; }
    // Held open, this keeps the receiver in its applying state; the length of pulls.asked also
    // tells how often a transfer was applied. The argument 0 carries no meaning.
    QCoro::Task<> pullAfterSetup() override { co_await pulls.fn()(0); }
    QCoro::Task<> holenWennNeuer() override { co_return; }
    GatedCalls<int, int> pulls;
};

// The holder is shared: the answer of a page that goes with the test arrives after the test.
QCoro::Task<> pairMerkeErgebnis(std::shared_ptr<std::optional<bool>> ergebnis, Navigator::Route route)
{
    *ergebnis = co_await Navigator::instance().pushUndWarten(std::move(route));
}

PairTransfer pairKonto()
{
    PairTransfer transfer;
    transfer.host = QStringLiteral("http://tv.example:8080");
    transfer.user = QStringLiteral("anna");
    transfer.pass = QStringLiteral("geheim");
    transfer.tmdb = QStringLiteral("tmdb-1");
    return transfer;
}

class PairScreensTest : public ::testing::Test
{
public:
    PairScreensTest() { einrichten(); }
    explicit PairScreensTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    // Closes the pages and uninstalls the sync before the members are destroyed, since the pages
    // were built on the service and the installed pointer leads to a member.
    ~PairScreensTest() override
    {
        Navigator::instance().popToFirst();
        SyncService::install(nullptr);
    }

    void einrichten()
    {
        SyncService::install(&sync);
        // Without this load the settings would store nothing, and applying a transfer would fail.
        QCoro::waitFor(settings.load());
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
    }

    // Opens the receiver as the setup screen does and keeps what it closes with.
    PairReceiveScreen *empfangen(PairService *dienst = nullptr)
    {
        // A new holder for each opening: the coroutine of an earlier page keeps writing to its own
        // one.
        ergebnis = std::make_shared<std::optional<bool>>();
        PairService &mit = dienst ? *dienst : service;
        // Detached because the coroutine finishes only when the page closes; waiting for it here
        // would block the test. The service is captured by reference, so a dienst passed in must
        // outlive the page.
        startDetached(pairMerkeErgebnis(
            ergebnis, [this, &mit](QWidget *parent) { return new PairReceiveScreen(parent, mit, h.scheduler()); }));
        h.waitForFrames();
        // Null if another page is on top.
        return qobject_cast<PairReceiveScreen *>(Navigator::instance().top());
    }
    PairSendScreen *senden()
    {
        Navigator::instance().push([this](QWidget *parent) { return new PairSendScreen(parent, service); });
        h.waitForFrames();
        return qobject_cast<PairSendScreen *>(Navigator::instance().top());
    }
    QString text(const char *name) const { return Navigator::instance().top()->findChild<QLabel *>(name)->text(); }
    bool sichtbar(const char *name) const
    {
        return Navigator::instance().top()->findChild<QWidget *>(name)->isVisible();
    }

    // Declaration order matters: settings use the clock of h, and service uses settings.
    // Destruction runs in reverse, so each goes before what it relies on.
    ScreenHarness h;
    PairGatedPull sync;
    AppSettings settings{&h.scheduler().clock};
    PairGate service{settings};
    std::shared_ptr<std::optional<bool>> ergebnis;
};

class PairScreensTvTest : public PairScreensTest
{
public:
    PairScreensTvTest() : PairScreensTest(ScreenHarness::kTv) {}
};

TEST_F(PairScreensTest, TheReceiverShowsItsCodeCountsDownAndPollsEveryThreeSecondsEvenWhileAPollIsOpen)
{
    PairReceiveScreen *screen = empfangen();
    ASSERT_TRUE(screen);
    const QString code = screen->code();
    ASSERT_EQ(code.size(), 12);
    EXPECT_EQ(text("pair-receive-title"), "Pair with phone");
    // Shown in three groups of four, while the QR text carries the code without spaces.
    EXPECT_EQ(text("pair-code"), code.left(4) + u' ' + code.mid(4, 4) + u' ' + code.mid(8));
    EXPECT_EQ(screen->qrText(), "qvn:pair:" + code);
    EXPECT_EQ(text("pair-status"), "Waiting for the phone … (10:00)");
    EXPECT_TRUE(sichtbar("pair-ring"));
    EXPECT_FALSE(sichtbar("pair-error"));
    h.hoverSweep();
    h.savePicture(QStringLiteral("pair_receive"));

    h.advanceMs(2999);
    // The first poll comes at exactly 3000 ms, not on opening.
    EXPECT_TRUE(service.polls.asked.isEmpty());
    h.advanceMs(1);
    EXPECT_EQ(text("pair-status"), "Waiting for the phone … (9:57)");
    h.advanceMs(3000);
    EXPECT_EQ(service.polls.asked, (QList<QString>{code, code})) << "the second tick does not wait for the first poll";
    // Leaves poll 1 open, to be answered below once the page has closed.
    service.polls.answer(0, std::nullopt);
    h.advanceMs(3000);
    EXPECT_EQ(text("pair-status"), "Waiting for the phone … (9:51)");
    EXPECT_EQ(screen->code(), code) << "one code for the screen's life";

    // Back leaves without a result; an answer that comes later applies nothing, and no tick follows.
    h.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return ergebnis->has_value(); }));
    EXPECT_EQ(*ergebnis, false);
    service.polls.answer(1, pairKonto());
    h.advanceMs(9000);
    // The ticks at 3, 6 and 9 s made these three; 9 s more after closing add none.
    EXPECT_EQ(service.polls.asked.size(), 3);
    EXPECT_TRUE(sync.pulls.asked.isEmpty());
    EXPECT_TRUE(settings.xtreamUsername.isEmpty());

    PairReceiveScreen *again = empfangen();
    ASSERT_TRUE(again);
    EXPECT_NE(again->code(), code) << "a new opening makes a new code";
}

TEST_F(PairScreensTest, OverlappingPollsWithTheTransferApplyItOnceAndCloseWithTrue)
{
    empfangen();
    h.advanceMs(6000);
    ASSERT_EQ(service.polls.asked.size(), 2);
    // The second poll is answered first, so the transfer from the first arrives while this one is
    // still being applied, held at the gated pull.
    service.polls.answer(1, pairKonto());
    h.waitForFrames();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !sync.pulls.asked.isEmpty(); }));
    EXPECT_EQ(text("pair-status"), "Data received — applying it …");
    service.polls.answer(0, pairKonto());
    h.advanceMs(9000);
    EXPECT_EQ(service.polls.asked.size(), 2) << "no poll once a transfer came";

    sync.pulls.answer(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return ergebnis->has_value(); }));
    EXPECT_EQ(*ergebnis, true);
    EXPECT_EQ(sync.pulls.asked.size(), 1) << "applied once";
    EXPECT_EQ(settings.xtreamUsername.text(), "anna");
    EXPECT_EQ(settings.xtreamPassword.text(), "geheim");
    EXPECT_EQ(settings.tmdbApiKey.text(), "tmdb-1");
}

TEST_F(PairScreensTest, AfterSixHundredSecondsTheReceiverClosesWithFalse)
{
    empfangen();
    // 597 s is the 199th tick and leaves 3 of the 600 s. The tick at 600 s closes the page and
    // does not poll, so the count stays at 199.
    h.advanceMs(597000);
    EXPECT_EQ(text("pair-status"), "Waiting for the phone … (0:03)");
    EXPECT_FALSE(ergebnis->has_value());
    h.advanceMs(3000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return ergebnis->has_value(); }));
    EXPECT_EQ(*ergebnis, false);
    EXPECT_EQ(service.polls.asked.size(), 199);
}

TEST_F(PairScreensTest, DataThatCannotBeStoredLeaveARedLineAndTheScreenOpen)
{
    // Settings whose file was never read store nothing.
    AppSettings ungelesen(&h.scheduler().clock);
    PairGate dienst(ungelesen);
    empfangen(&dienst);
    h.advanceMs(3000);
    dienst.polls.answer(0, pairKonto());
    ASSERT_TRUE(QTest::qWaitFor([this] { return sichtbar("pair-error"); }));
    EXPECT_EQ(text("pair-error"), "The received data could not be saved.");
    EXPECT_FALSE(sichtbar("pair-status"));
    // Storing comes before the pull, so a failed store leads to no pull.
    EXPECT_TRUE(sync.pulls.asked.isEmpty());
    h.advanceMs(9000);
    EXPECT_EQ(dienst.polls.asked.size(), 1) << "no poll after the transfer came";
    EXPECT_FALSE(ergebnis->has_value());
    EXPECT_TRUE(qobject_cast<PairReceiveScreen *>(Navigator::instance().top()));
    EXPECT_TRUE(h.logLines().join('\n').contains(QStringLiteral("KOPPELN")));
    // dienst is a local of this test, so the page must close before the body ends; popToFirst() in
    // the fixture's destructor would come too late.
    h.press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return ergebnis->has_value(); }));
}

TEST_F(PairScreensTvTest, TheReceiverFitsTheTelevision)
{
    ASSERT_TRUE(empfangen());
    h.savePicture(QStringLiteral("pair_receive_tv"));
    const QWidget *qr = Navigator::instance().top()->findChild<QWidget *>("pair-qr");
    const QWidget *status = Navigator::instance().top()->findChild<QWidget *>("pair-status");
    EXPECT_EQ(qr->width(), 234);
    // The point at x 0 and y height is the label's lower edge; in window coordinates it must not
    // pass 540.
    EXPECT_LE(status->mapTo(h.window(), QPoint(0, status->height())).y(), 540) << "the status is on the screen";
}

TEST(PairQrBild, TheCodeIsSquareWithItsFinderPatternsInTheCorners)
{
    const QImage bild = qrBild(QStringLiteral("qvn:pair:A2C4E6G8K3M5"), 210);
    ASSERT_EQ(bild.size(), QSize(210, 210));
    // A QR code has finder patterns in three corners, so the lower right one is left out. One
    // pixel in from the edge must already be dark, which rules out a wider light margin in the
    // picture.
    for (const QPoint ecke : {QPoint(1, 1), QPoint(208, 1), QPoint(1, 208)})
        EXPECT_EQ(qGray(bild.pixel(ecke)), 0) << ecke.x() << "," << ecke.y();
    // Along the diagonal from the top left corner: the finder's dark frame, its light ring, its dark centre.
    QList<bool> wechsel{true};
    // Notes only the changes between dark and light, so the check does not depend on how many
    // pixels a module takes.
    for (int i = 0; i < 60; ++i)
        if ((qGray(bild.pixel(i, i)) == 0) != wechsel.last())
            wechsel << !wechsel.last();
    EXPECT_GE(wechsel.size(), 3);
    EXPECT_EQ(wechsel.mid(0, 3), (QList<bool>{true, false, true}));
    EXPECT_NE(bild, qrBild(QStringLiteral("qvn:pair:A2C4E6G8K3M6"), 210));
    EXPECT_TRUE(qrBild(QStringLiteral("qvn:pair:A2C4E6G8K3M5"), 10).isNull()) << "smaller than one pixel a module";
}

TEST_F(PairScreensTest, TheSenderSendsTheTypedCodeOnceShowsItsErrorAndEndsInTheDoneView)
{
    ASSERT_TRUE(senden());
    EXPECT_EQ(text("pair-send-title"), "Transfer to box");
    EXPECT_EQ(h.focusLabel(), "pair-send") << "the code field is not focused on opening";
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "pair-code-field");
    h.press(Qt::Key_Select);
    ASSERT_EQ(h.focusLabel(), "tv-field-edit");
    for (const int key : {Qt::Key_A, Qt::Key_2, Qt::Key_C, Qt::Key_4, Qt::Key_Minus, Qt::Key_E, Qt::Key_6})
        h.press(key);
    auto *editor = Navigator::instance().top()->findChild<QLineEdit *>("tv-field-edit");
    EXPECT_EQ(editor->text(), "A2C4-E6") << "letters come out as capitals";

    h.press(Qt::Key_Return);
    // The text goes out as typed, with its dash and at seven characters; the page does not insist
    // on the full twelve.
    ASSERT_EQ(service.sends.asked, QList<QString>{"A2C4-E6"});
    auto *button = Navigator::instance().top()->findChild<QPushButton *>("pair-send-button");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(sichtbar("pair-send-ring"));
    EXPECT_TRUE(button->text().isEmpty());
    service.sends.answer(0, PairService::kKeineVerbindung);
    h.waitForFrames();
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }));
    EXPECT_EQ(text("pair-send-error"), PairService::kKeineVerbindung);
    EXPECT_EQ(button->text(), "Send account details");
    h.hoverSweep();
    h.savePicture(QStringLiteral("pair_send"));

    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "pair-send-button");
    // The first press starts the second send and disables the button, so the next press has no
    // effect.
    h.press(Qt::Key_Select);
    h.press(Qt::Key_Select);
    EXPECT_EQ(service.sends.asked.size(), 2) << "a second press while sending sends nothing";
    EXPECT_FALSE(sichtbar("pair-send-error")) << "a new send clears the last error";
    service.sends.answer(1, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([this] { return sichtbar("pair-sent-done"); }));
    h.waitForFrames();
    // The done view belongs to the same page, which keeps the button hidden, so the pointer taken
    // before the first send is still valid.
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(text("pair-sent-done"), "Transferred! The box is setting itself up now.");
    EXPECT_EQ(h.focusLabel(), "pair-sent-close");
    // Focus has moved to the close button, so this press closes the page; the count of 2 shows
    // that it did not send again.
    h.press(Qt::Key_Select);
    EXPECT_EQ(service.sends.asked.size(), 2);
    EXPECT_FALSE(qobject_cast<PairSendScreen *>(Navigator::instance().top())) << "Done closes the page";
}

} // namespace
