/*
 * Drives the report form through its widgets, found by object name, against a fake service that
 * keeps the reports it is handed and gives the answer a test has set. The fixture installs the
 * fake, shows a bare root page and pushes the form on top of it. Tests then fill in the form, send
 * it and compare the stored reports, the visible message and the focus. One fixture subclass uses
 * the harness's default mode, the other its television mode, where the form is operated by keys.
 */
#include "core/config/app_settings.h"
#include "core/support/report_service.h"
#include "features/settings/report_screen.h"
#include "features/settings/settings_row.h"
#include "features/shared/auswahl_chip.h"
#include "root/messenger.h"
#include "root/navigator.h"
#include "support/app_root.h"
#include "support/screen_harness.h"

#include "bericht_attrappe.h"

#include <QCoro/QCoroFuture>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tolvek;
using namespace tolvek::test;
using namespace Qt::StringLiterals;

namespace {

class ReportTest : public ::testing::Test
{
public:
    ReportTest() { einrichten(); }
    explicit ReportTest(ScreenHarness::Tv tv) : h(tv) { einrichten(); }
    // Runs before the members are destroyed, so the service pointer is cleared while the fake
    // still exists.
    ~ReportTest() override { ReportService::install(nullptr); }

    // The fake goes in before the form is built, so the form never meets another service. The
    // plain widget underneath gives the navigator a page to fall back to when the form closes.
    void einrichten()
    {
        ReportService::install(&dienst);
        showAppRoot(h, [](QWidget *parent) { return new QWidget(parent); });
        Navigator::instance().push([](QWidget *parent) { return new ReportScreen(parent); });
        h.waitForFrames();
    }
    // Null as soon as another page is on top, which is how the tests recognise a closed form.
    ReportScreen *screen() { return qobject_cast<ReportScreen *>(Navigator::instance().top()); }
    // Valid only while the form is on top, since screen() is dereferenced unchecked. A wrong name
    // or type gives null.
    template <typename T> T *teil(const QString &name) { return screen()->findChild<T *>(name); }
    QPlainTextEdit *feld() { return teil<QPlainTextEdit>(u"report-text"_s); }
    // click() does nothing on a disabled button, so calling this during a running send tests the
    // lock.
    void senden()
    {
        teil<QPushButton>(u"report-senden"_s)->click();
        h.waitForFrames();
    }

    ScreenHarness h;
    BerichtAttrappe dienst;
};

class ReportScreenTest : public ReportTest
{};

// Send with nothing to send says what is missing and leads to the description.
TEST_F(ReportScreenTest, ABlankDescriptionSendsNothingAndSaysWhatIsMissing)
{
    for (const QString &text : {QString(), u"  \n\t "_s}) {
        feld()->setPlainText(text);
        // Takes the focus off the description first. Otherwise the second round would start with
        // the focus the first one left there, and the check below would prove nothing.
        teil<QPushButton>(u"report-senden"_s)->setFocus();
        senden();
        EXPECT_TRUE(dienst.berichte.isEmpty());
        EXPECT_EQ(Messenger::instance().sichtbarerText(), "Please describe what is not working.");
        EXPECT_EQ(h.focusLabel(), "report-text");
    }
}

// Untouched, a report is a crash with the log; the chip and the switch change both, and the text goes trimmed.
TEST_F(ReportScreenTest, TheChosenCategoryAndTheLogSwitchGoWithTheText)
{
    QTest::keyClicks(feld(), u"  Nach dem Spulen bleibt das Bild schwarz "_s);
    senden();
    ASSERT_EQ(dienst.berichte.size(), 1);
    EXPECT_EQ(dienst.berichte[0].area, "crash");
    EXPECT_EQ(dienst.berichte[0].text, "Nach dem Spulen bleibt das Bild schwarz");
    EXPECT_TRUE(dienst.berichte[0].withLog);
    EXPECT_TRUE(teil<QPushButton>(u"report-fertig"_s)->isVisible()) << "sent: the thank-you view";
}

TEST_F(ReportScreenTest, ARefusalKeepsTheTextAndShowsTheServersAnswer)
{
    h.hoverSweep();
    h.savePicture(u"report_screen"_s);
    // The form starts on crash with the log on, so one click on each control changes both values.
    teil<AuswahlChip>(u"report-playback"_s)->click();
    teil<SettingsRow>(u"report-log"_s)->click();
    EXPECT_TRUE(teil<AuswahlChip>(u"report-playback"_s)->gewaehlt());
    EXPECT_FALSE(teil<AuswahlChip>(u"report-crash"_s)->gewaehlt()) << "exactly one is chosen";
    // The answer carries tags on purpose: the message is expected to hold them unchanged,
    // character for character.
    dienst.antwort = u"<b>Danke</b> — schon mehrere Meldungen unterwegs."_s;
    feld()->setPlainText(u"Ton weg"_s);
    senden();
    ASSERT_EQ(dienst.berichte.size(), 1);
    EXPECT_EQ(dienst.berichte[0].area, "playback");
    EXPECT_FALSE(dienst.berichte[0].withLog) << "switched off, no log";
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "<b>Danke</b> — schon mehrere Meldungen unterwegs.");
    EXPECT_EQ(feld()->toPlainText(), "Ton weg");
    EXPECT_TRUE(teil<QPushButton>(u"report-senden"_s)->isEnabled());
    EXPECT_TRUE(teil<QPushButton>(u"report-senden"_s)->isVisible()) << "the form stays";
}

// While sending the button rests under a thin bar; success turns the form into the thanks, whose button closes.
TEST_F(ReportScreenTest, SendingDisablesTheButtonAndSuccessShowsTheThanks)
{
    // Holds the answer back until freigeben(), which keeps the form in its sending state long
    // enough to be examined.
    dienst.anhalten = true;
    feld()->setPlainText(u"Absturz beim Start"_s);
    senden();
    EXPECT_TRUE(screen()->sendetGerade());
    EXPECT_FALSE(teil<QPushButton>(u"report-senden"_s)->isEnabled());
    EXPECT_TRUE(teil<QProgressBar>(u"report-balken"_s)->isVisible());
    senden();
    EXPECT_EQ(dienst.berichte.size(), 1) << "one report at a time";

    // An empty optional means success; a text, as in the next test, is a refusal.
    dienst.freigeben(std::nullopt);
    // The answer reaches the form through the event loop, so the thanks are waited for, ten
    // seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([this] { return teil<QPushButton>(u"report-fertig"_s)->isVisible(); }, 10'000));
    EXPECT_EQ(h.focusLabel(), "report-fertig");
    h.hoverSweep();
    h.savePicture(u"report_thanks"_s);
    h.press(Qt::Key_Return);
    h.waitForFrames();
    EXPECT_EQ(screen(), nullptr);
}

TEST_F(ReportScreenTest, AScreenClosedWhileSendingShowsNothingAfterwards)
{
    dienst.anhalten = true;
    feld()->setPlainText(u"Hängt"_s);
    senden();
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    // Carries out deletions queued by deleteLater() now, so that the answer below arrives after
    // the screen has gone and not merely after it was hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(screen(), nullptr);
    // A refusal is used because an open form would show its text, so an empty messenger proves
    // that the late answer was dropped.
    dienst.freigeben(u"Keine Verbindung"_s);
    h.waitForFrames();
    EXPECT_TRUE(Messenger::instance().sichtbarerText().isEmpty());
}

class ReportTvTest : public ReportTest
{
public:
    ReportTvTest() : ReportTest(ScreenHarness::kTv) {}
};

// By the remote: down from any chip lands in the description, whose OK opens the keyboard; what it confirms is sent.
TEST_F(ReportTvTest, TheRemoteChoosesACategoryTypesTheTextAndSends)
{
    EXPECT_EQ(h.focusLabel(), "report-zum-chat");
    h.press(Qt::Key_Down);
    EXPECT_EQ(h.focusLabel(), "report-crash");
    for (const char *weiter : {"report-playback", "report-ui", "report-lists", "report-history"}) {
        h.press(Qt::Key_Right);
        EXPECT_EQ(h.focusLabel(), weiter);
    }
    h.press(Qt::Key_Up);
    EXPECT_EQ(h.focusLabel(), "report-zum-chat") << "up leaves the group upwards from any chip";
    // Down enters the group at crash again, not at the chip that was left, so two steps right pass
    // playback and reach ui.
    h.press(Qt::Key_Down);
    h.press(Qt::Key_Right);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "report-ui");
    h.press(Qt::Key_Select);
    EXPECT_EQ(screen()->kategorie(), "ui");
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "report-text");
    h.savePicture(u"report_screen_tv"_s);

    h.press(Qt::Key_Select);
    ASSERT_TRUE(h.focusLabel().startsWith(u"taste-"_s)) << "the keyboard is open";
    for (const int k : {int(Qt::Key_H), int(Qt::Key_A), int(Qt::Key_K), int(Qt::Key_E), int(Qt::Key_L)})
        h.press(k);
    // This path depends on the keyboard's layout and on where the focus rests after typing; the
    // assertion stops the test if either changes.
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Right);
    ASSERT_EQ(h.focusLabel(), "taste-ok");
    h.press(Qt::Key_Return);
    h.release(Qt::Key_Return);
    h.waitForFrames();
    EXPECT_EQ(feld()->toPlainText(), "hakel");
    EXPECT_EQ(h.focusLabel(), "report-text");

    // The limit of six keeps a focus that never reaches the button from looping forever; the
    // assertion then reports where it stopped.
    for (int i = 0; i < 6 && h.focusLabel() != u"report-senden"_s; ++i)
        h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "report-senden");
    h.press(Qt::Key_Select);
    ASSERT_EQ(dienst.berichte.size(), 1);
    EXPECT_EQ(dienst.berichte[0].area, "ui");
    EXPECT_EQ(dienst.berichte[0].text, "hakel");
}

} // namespace
