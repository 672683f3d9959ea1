/*
 * Drives the PIN dialog and the checks built on it, from pointer clicks and desktop keys to a
 * television's remote and its on-screen pad. The prompts are coroutines: a test starts one
 * detached, lets frames run until the dialog stands, enters something, lets frames run again and
 * then reads the answer the coroutine stored. An answer of none is a valid result, so a separate
 * flag or an outer optional tells it from a prompt still waiting. The fixture holds those results
 * for most tests, while the television tests build their own harness and keep the answer in a
 * local variable.
 */
#include "core/config/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/shared/pin_dialog.h"
#include "features/shared/tv_tastatur.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "root/messenger.h"
#include "support/desktop_tasten.h"
#include "support/screen_harness.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

Profile pinProfil(const QString &name, const QString &pin, bool kids = false)
{
    // The first field is the name in lower case, so "Anna" is stored with "anna" in front.
    return Profile{name.toLower(), name, kids, pin, 0};
}

TEST(PinWaechter, AdultProfilesWithAPinGuardAnyOfTheirPinsOpens)
{
    // One profile for each case: adults with a PIN, a child with a PIN and an adult without one.
    // Only the first kind is a guard, and the guards keep the order of this list.
    const QList<Profile> alle{pinProfil("Anna", "1111"), pinProfil("Kind", "2222", true), pinProfil("Ben", ""),
                              pinProfil("Cem", "3333")};
    QStringList namen;
    for (const Profile &p : pinWaechter(alle))
        namen << p.name;
    EXPECT_EQ(namen, (QStringList{"Anna", "Cem"}));

    // The whole list is passed in, so pinOeffnet has to leave out the child itself: "2222" is a
    // PIN in the list and still does not open. "111" and "1111 " show that neither a beginning nor
    // an entry with a space added is enough.
    const struct
    {
        const char *pin;
        bool oeffnet;
    } faelle[] = {{"1111", true}, {"3333", true}, {"2222", false}, {"", false}, {"111", false}, {"1111 ", false}};
    for (const auto &f : faelle)
        EXPECT_EQ(pinOeffnet(QString::fromLatin1(f.pin), alle), f.oeffnet) << f.pin;
    // Here the entry and the stored PIN are equal, both empty, so a plain comparison would open.
    EXPECT_FALSE(pinOeffnet(QString(), {pinProfil("Leer", "")})) << "an empty entry never opens";
}

// A calling screen in the window; the checks run detached and leave their answer here.
class PinDialogTest : public ::testing::Test
{
public:
    // The language is set before a dialog is built because the tests compare English texts. The
    // messenger gets the harness's scheduler, so a test can let a message run out by advancing the
    // harness's time.
    PinDialogTest()
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        Messenger::instance().attach(h.window(), &h.scheduler());
        screen = new QWidget(h.window());
        h.show(screen);
    }
    ~PinDialogTest() override
    {
        // Dialogs left open are deleted while the fixture still exists, and the frames after that
        // let their waiting coroutines end. Those write through a pointer to this fixture, so they
        // must not resume after its members are gone.
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        // The settings object is shared by the whole process, so television mode would otherwise
        // carry over into the next test.
        AppSettings::instance().tvMode = false;
    }

    // Opens the PIN dialog and returns while it is still waiting; the answer lands in pin and
    // fertig later. Callers that ask a second time reset fertig first.
    void frage(bool confirm = false)
    {
        // The lambda captures nothing and takes its values as parameters, because a coroutine
        // keeps copies of its parameters, while captures live in the lambda object, which is gone
        // once this statement ends. The QPointer turns null if the screen is deleted meanwhile.
        startDetached([](PinDialogTest *t, QPointer<QWidget> s, bool c) -> QCoro::Task<> {
            std::optional<QString> pin =
                co_await promptPin(s, QStringLiteral("Neue PIN"), c, t->h.scheduler().clock, t->h.scheduler());
            // The answer is stored before the flag, so a set fertig means that pin belongs to this
            // prompt.
            t->pin = pin;
            t->fertig = true;
        }(this, screen, confirm));
        h.waitForFrames();
    }
    // Runs a check the same way and stores its yes or no in ergebnis. The function is handed over
    // by value, so it lives in the coroutine for as long as the check waits for a PIN.
    void pruefe(std::function<QCoro::Task<bool>()> check)
    {
        startDetached([](PinDialogTest *t, std::function<QCoro::Task<bool>()> c) -> QCoro::Task<> {
            const bool ok = co_await c();
            t->ergebnis = ok;
        }(this, std::move(check)));
        h.waitForFrames();
    }

    // findChildren also returns hidden dialogs, so one that has closed but is not yet destroyed is
    // passed over. Null means that no PIN dialog is showing.
    QDialog *dialog()
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>(QStringLiteral("pin-dialog")))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Needs an open dialog, as the result of dialog() is used unchecked. A field the dialog lacks
    // comes back as null, which is how the tests see that there is no repeat field.
    TvTextField *feld(const char *name) { return dialog()->findChild<TvTextField *>(QString::fromLatin1(name)); }
    QString titel() { return dialog()->findChild<QLabel *>(QStringLiteral("pin-titel"))->text(); }
    QString fehler()
    {
        const QLabel *l = dialog()->findChild<QLabel *>(QStringLiteral("pin-fehler"));
        // A hidden label counts as no error, whatever text it still holds.
        return l->isVisible() ? l->text() : QString();
    }
    // Types in pointer mode, where the field's digit filter and length limit apply.
    void tippe(const char *name, const QString &text)
    {
        QLineEdit *edit = feld(name)->editor();
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    // The frames after the click let the waiting coroutine resume, so its answer can be read as
    // soon as this returns.
    void ok()
    {
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pin-ok")), Qt::LeftButton);
        h.waitForFrames();
    }

    ScreenHarness h;
    QWidget *screen;
    // Set once a prompt has answered. Without it an answer of none would look the same as no
    // answer yet, since pin is empty in both cases.
    bool fertig = false;
    std::optional<QString> pin;
    // Empty while a check is still waiting, then true or false. Tests reset it before a further
    // check so that an old result cannot pass for the new one.
    std::optional<bool> ergebnis;
};

TEST_F(PinDialogTest, SubmitClosesOnlyWithFourDigitsAndAMatchingRepeat)
{
    // Each row is one attempt: whether the dialog asks for a repeat, what goes into the two
    // fields, and the error expected. The row "1234" / "1243" has the same digits in another
    // order, so the order counts too.
    const struct
    {
        bool confirm;
        const char *pin;
        const char *wiederholung;
        const char *fehler; // empty: closes with the PIN
    } faelle[] = {
        {false, "123", "", "Please enter exactly 4 digits."},
        {false, "", "", "Please enter exactly 4 digits."},
        {false, "1234", "", ""},
        {false, "12345", "", ""}, // the field stops at four digits
        {true, "1234", "1243", "The entries do not match."},
        {true, "1234", "", "The entries do not match."},
        {true, "1234", "1234", ""},
    };
    for (const auto &f : faelle) {
        const std::string fall = std::string(f.pin) + "/" + f.wiederholung;
        fertig = false;
        frage(f.confirm);
        ASSERT_NE(dialog(), nullptr) << fall;
        EXPECT_EQ(titel(), "Neue PIN");
        EXPECT_TRUE(feld("pin-feld")->focusStop()->hasFocus()) << "the PIN field takes the focus";
        EXPECT_EQ(feld("pin-wiederholung") != nullptr, f.confirm) << fall;
        tippe("pin-feld", QString::fromLatin1(f.pin));
        if (f.confirm)
            tippe("pin-wiederholung", QString::fromLatin1(f.wiederholung));
        ok();
        // Looks at the first character: an empty text starts with the terminating zero and means
        // that the dialog should close.
        if (*f.fehler) {
            EXPECT_FALSE(fertig) << fall;
            EXPECT_EQ(fehler(), f.fehler) << fall;
            // The refused dialog is still open. Deleting it ends this round's prompt and shows at
            // the same time that the waiting caller gets an answer instead of hanging.
            delete dialog();
            h.waitForFrames();
            EXPECT_TRUE(fertig);
            EXPECT_EQ(pin, std::nullopt) << "a dialog that goes away answers none";
        } else {
            EXPECT_TRUE(fertig) << fall;
            // The rows that close all end in "1234", also the one that types "12345", because the
            // fifth digit never enters the field.
            EXPECT_EQ(pin, QStringLiteral("1234")) << fall;
            EXPECT_EQ(dialog(), nullptr);
        }
    }
}

// On a desktop the New-PIN dialog takes digits at once, in the first field and after Tab in the second, edits both
// with the desktop's keys, and Return answers it; no on-screen keyboard opens.
TEST_F(PinDialogTest, DesktopKeysEditBothFieldsAndReturnAnswers)
{
    frage(true);
    const char *felder[] = {"pin-feld", "pin-wiederholung"};
    for (const char *name : felder) {
        ASSERT_TRUE(tabBis(h, feld(name)->focusStop())) << name;
        desktopTastenPruefen(h, feld(name)->editor(), QStringLiteral("1234"), name);
        // Ctrl+A selects what the key check left in the field, so the new digits replace it. Both
        // fields end up with "2580" and the repeat matches.
        h.press(Qt::Key_A, false, Qt::ControlModifier);
        desktopTippen(h, QStringLiteral("2580"));
        EXPECT_EQ(feld(name)->text(), "2580") << name;
        h.press(Qt::Key_Tab);
    }
    // The loop's last Tab has left the repeat field, so the test goes back to it before trying
    // Shift+Tab.
    ASSERT_TRUE(tabBis(h, feld("pin-wiederholung")->focusStop()));
    h.press(Qt::Key_End);
    h.press(Qt::Key_Backtab, false, Qt::ShiftModifier);
    EXPECT_TRUE(feld("pin-feld")->isFocused()) << "Shift+Tab goes back one field";
    h.press(Qt::Key_Return);
    // Checked between the two Returns, when an on-screen keyboard opened by the first would be
    // showing. The answer is read after the second.
    EXPECT_EQ(h.window()->findChild<QDialog *>(QStringLiteral("tastatur-dialog")), nullptr);
    h.press(Qt::Key_Return);
    h.waitForFrames();
    EXPECT_TRUE(fertig);
    EXPECT_EQ(pin, QStringLiteral("2580"));
}

TEST_F(PinDialogTest, EnterInTheFieldSubmitsCancelEscapeAndBackAnswerNone)
{
    frage();
    tippe("pin-feld", QStringLiteral("4321"));
    h.press(Qt::Key_Return);
    EXPECT_EQ(pin, QStringLiteral("4321"));

    // Three ways to leave without a PIN. The first starts with "4321" still in pin, so finding it
    // empty shows that cancelling overwrites the earlier answer; in the later two it is fertig
    // that shows a new answer arrived.
    const struct
    {
        const char *wie;
        std::function<void()> tun;
    } wege[] = {
        {"Cancel",
         [this] {
             QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pin-abbrechen")), Qt::LeftButton);
         }},
        {"Escape", [this] { h.press(Qt::Key_Escape); }},
        {"Back", [this] { h.press(Qt::Key_Back); }},
    };
    for (const auto &weg : wege) {
        fertig = false;
        frage();
        EXPECT_EQ(dialog()->findChild<QPushButton *>(QStringLiteral("pin-abbrechen"))->text(), "Cancel");
        weg.tun();
        h.waitForFrames();
        EXPECT_TRUE(fertig) << weg.wie;
        EXPECT_EQ(pin, std::nullopt) << weg.wie;
        EXPECT_EQ(dialog(), nullptr) << weg.wie;
    }
}

TEST_F(PinDialogTest, TvKeyboardSubmitsAtOnceAndItsLettersAreRefused)
{
    AppSettings::instance().tvMode = true;
    // Finds the on-screen keyboard that is showing, or null, apart from the PIN dialog beneath it.
    const auto tastatur = [this]() -> QDialog * {
        for (QDialog *d : h.window()->findChildren<QDialog *>(QStringLiteral("tastatur-dialog")))
            if (d->isVisible())
                return d;
        return nullptr;
    };
    // Types by giving each key of the pad the focus and pressing Return on it. A "!" stands for
    // the pad's OK key, so "12!" presses 1, 2 and OK. The arrow paths between the keys are left to
    // other tests.
    const auto tastaturTippe = [&](const QString &zeichen) {
        for (const QChar c : zeichen) {
            const QString name = c == QLatin1Char('!') ? QStringLiteral("ok") : QString(c);
            tastatur()->findChild<QWidget *>(QStringLiteral("taste-") + name)->setFocus();
            h.press(Qt::Key_Return);
            h.release(Qt::Key_Return);
        }
        h.waitForFrames();
    };

    frage(true);
    // The PIN field has the focus when the dialog opens, so Return acts on the field and brings up
    // the pad.
    h.press(Qt::Key_Return);
    ASSERT_NE(tastatur(), nullptr);
    EXPECT_EQ(tastatur()->findChild<QLabel *>(QStringLiteral("tastatur-titel"))->text(), "PIN");
    EXPECT_EQ(tastatur()->findChild<QWidget *>(QStringLiteral("taste-q")), nullptr) << "the digit pad, no letters";
    // The pad's OK submits the dialog at once: "1234" is compared with the empty repeat, and the
    // mismatch is reported without a click on the dialog's own button.
    tastaturTippe(QStringLiteral("1234!"));
    EXPECT_EQ(fehler(), "The entries do not match.") << "submitted while the repeat is still empty";
    EXPECT_FALSE(fertig);

    // The order matters: the deleted dialog's coroutine sets fertig while the frames run, so the
    // flag is cleared after that. Cleared earlier, it would be true again before the second prompt
    // is checked.
    delete dialog();
    h.waitForFrames();
    fertig = false;
    frage();
    h.press(Qt::Key_Return);
    tastaturTippe(QStringLiteral("12!"));
    EXPECT_EQ(feld("pin-feld")->text(), "12");
    EXPECT_EQ(fehler(), "Please enter exactly 4 digits.");
    EXPECT_FALSE(fertig);
}

// The remote's number keys type into the PIN field that has the focus, in every PIN dialog, without opening the
// pad first; other keys type nothing, and a fifth digit is dropped.
TEST(PinDialogTv, TheRemotesDigitKeysTypeIntoEveryPinField)
{
    ScreenHarness h(ScreenHarness::kTv);
    setLocalizationScope(h.window(), QStringLiteral("en"));
    auto *screen = new QWidget;
    h.show(screen);
    for (const bool confirm : {false, true}) {
        // The outer optional is filled when the prompt has ended, the inner one when it ended with
        // a PIN. This tells a dialog still open from one that was cancelled.
        std::optional<std::optional<QString>> antwort;
        startDetached([](QWidget *s, bool c, std::optional<std::optional<QString>> &a) -> QCoro::Task<> {
            a = co_await promptPin(s, QStringLiteral("PIN"), c);
        }(screen, confirm, antwort));
        h.waitForFrames();
        QDialog *d = nullptr;
        for (QDialog *offen : h.window()->findChildren<QDialog *>(QStringLiteral("pin-dialog")))
            if (offen->isVisible())
                d = offen;
        ASSERT_NE(d, nullptr);
        QStringList felder{QStringLiteral("pin-feld")};
        if (confirm)
            felder << QStringLiteral("pin-wiederholung");
        for (const QString &name : felder) {
            TvTextField *feld = d->findChild<TvTextField *>(name);
            ASSERT_TRUE(feld->focusStop()->hasFocus()) << name.toStdString();
            // Of the six keys, A types nothing and 9 comes as the fifth digit, which leaves
            // "2580".
            for (const int taste : {Qt::Key_2, Qt::Key_5, Qt::Key_A, Qt::Key_8, Qt::Key_0, Qt::Key_9})
                h.press(taste);
            EXPECT_EQ(feld->text(), "2580") << name.toStdString();
            EXPECT_TRUE(feld->focusStop()->hasFocus()) << "no keyboard opened, the focus stays";
            // Down leads from the PIN field to the repeat if there is one, and from the last field
            // to the buttons.
            h.press(Qt::Key_Down);
        }
        // Down may land on either button, so Right is pressed until OK has the focus, at most
        // twice; the assertion after the loop catches a focus that never gets there.
        for (int i = 0; i < 2 && h.focusLabel() != "pin-ok"; ++i)
            h.press(Qt::Key_Right);
        ASSERT_EQ(h.focusLabel(), "pin-ok");
        h.press(Qt::Key_Select);
        h.waitForFrames();
        ASSERT_TRUE(antwort.has_value()) << confirm;
        EXPECT_EQ(*antwort, QStringLiteral("2580"));
    }
}

// On a television OK in the field confirms what the remote's digits typed there: too few say so and the dialog
// stays. The menu key opens the pad on the digits typed, and its OK answers with them.
TEST(PinDialogTv, OkConfirmsTheTypedDigitsAndTheMenuKeyOpensThePadOnThem)
{
    ScreenHarness h(ScreenHarness::kTv);
    setLocalizationScope(h.window(), QStringLiteral("en"));
    auto *screen = new QWidget;
    h.show(screen);
    std::optional<std::optional<QString>> antwort;
    startDetached([](QWidget *s, std::optional<std::optional<QString>> &a) -> QCoro::Task<> {
        a = co_await promptPin(s, QStringLiteral("PIN"));
    }(screen, antwort));
    h.waitForFrames();
    const auto offen = [&h](const char *name) -> QDialog * {
        for (QDialog *d : h.window()->findChildren<QDialog *>(QString::fromLatin1(name)))
            if (d->isVisible())
                return d;
        return nullptr;
    };
    const auto ok = [&h] {
        h.press(Qt::Key_Return);
        h.release(Qt::Key_Return);
    };

    // Three digits are one too few, so the OK that follows has something to refuse.
    for (const int taste : {Qt::Key_1, Qt::Key_2, Qt::Key_3})
        h.press(taste);
    h.press(Qt::Key_Select);
    ASSERT_NE(offen("pin-dialog"), nullptr);
    EXPECT_EQ(offen("pin-dialog")->findChild<QLabel *>(QStringLiteral("pin-fehler"))->text(),
              "Please enter exactly 4 digits.");
    EXPECT_EQ(offen("tastatur-dialog"), nullptr) << "no pad over digits already typed";
    EXPECT_FALSE(antwort.has_value());

    h.press(Qt::Key_Menu);
    ASSERT_NE(offen("tastatur-dialog"), nullptr);
    // The pad starts with the field's text, so a single 4 is enough to make "1234" below.
    EXPECT_EQ(offen("tastatur-dialog")->findChild<TvTastatur *>()->text(), "123");
    ASSERT_EQ(h.focusLabel(), "taste-1");
    h.press(Qt::Key_Down);
    ASSERT_EQ(h.focusLabel(), "taste-4");
    ok();
    // From 4 the way leads down over 7 to the delete key in the bottom row, then two steps right
    // to the pad's OK.
    for (const int weiter : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right})
        h.press(weiter);
    ASSERT_EQ(h.focusLabel(), "taste-ok");
    ok();
    h.waitForFrames();
    ASSERT_TRUE(antwort.has_value());
    EXPECT_EQ(*antwort, QStringLiteral("1234"));
}

// A new PIN set from the sofa: the arrow keys reach every field and button, OK opens the keyboard and types.
TEST(PinDialogTv, ANewPinIsSetWithArrowsAndOkOnly)
{
    ScreenHarness h(ScreenHarness::kTv);
    setLocalizationScope(h.window(), QStringLiteral("en"));
    auto *screen = new QWidget;
    h.show(screen);
    std::optional<std::optional<QString>> antwort;
    startDetached([](QWidget *s, std::optional<std::optional<QString>> &a) -> QCoro::Task<> {
        a = co_await promptPin(s, QStringLiteral("New PIN"), true);
    }(screen, antwort));
    h.waitForFrames();
    const auto dialog = [&h](const char *name) -> QDialog * {
        for (QDialog *d : h.window()->findChildren<QDialog *>(QString::fromLatin1(name)))
            if (d->isVisible())
                return d;
        return nullptr;
    };
    const auto feld = [&](const char *name) { return dialog("pin-dialog")->findChild<TvTextField *>(name); };
    const auto ok = [&h] {
        h.press(Qt::Key_Return);
        h.release(Qt::Key_Return);
    };
    // On the digit pad from "1": along the first row, down and back to "4", and down to the pad's OK key.
    const auto tippe1234 = [&] {
        // A failed assertion in this lambda ends the lambda, not the test, so the checks after the
        // call still run.
        ASSERT_NE(dialog("tastatur-dialog"), nullptr);
        ASSERT_EQ(h.focusLabel(), "taste-1");
        const std::pair<const char *, int> wege[] = {
            {"1", Qt::Key_Right}, {"2", Qt::Key_Right}, {"3", Qt::Key_Down}, {"6", Qt::Key_Left}, {"5", Qt::Key_Left}};
        for (const auto &[ziffer, weiter] : wege) {
            ASSERT_EQ(h.focusLabel(), QStringLiteral("taste-") + QString::fromLatin1(ziffer));
            // 6 and 5 lie on the way back from 3 to 4 and are passed without a press, so the
            // digits typed are 1, 2, 3 and then 4 below.
            if (*ziffer != '6' && *ziffer != '5')
                ok();
            h.press(weiter);
        }
        ASSERT_EQ(h.focusLabel(), "taste-4");
        ok();
        for (const char *ziel : {"taste-7", "taste-loeschen"}) {
            h.press(Qt::Key_Down);
            ASSERT_EQ(h.focusLabel(), ziel);
        }
        h.press(Qt::Key_Right);
        h.press(Qt::Key_Right);
        ASSERT_EQ(h.focusLabel(), "taste-ok");
        ok();
    };

    EXPECT_TRUE(feld("pin-feld")->focusStop()->hasFocus());
    // The second Down may reach either button, so both are accepted here; the Right after the loop
    // has to end on OK from either of them.
    for (const char *unten : {"pin-wiederholung", "buttons"}) {
        h.press(Qt::Key_Down);
        if (QByteArray(unten) == "buttons")
            EXPECT_TRUE(h.focusLabel() == "pin-ok" || h.focusLabel() == "pin-abbrechen")
                << h.focusLabel().toStdString();
        else
            EXPECT_TRUE(feld(unten)->focusStop()->hasFocus());
    }
    h.press(Qt::Key_Right);
    EXPECT_EQ(h.focusLabel(), "pin-ok");
    h.press(Qt::Key_Left);
    EXPECT_EQ(h.focusLabel(), "pin-abbrechen");
    // Two steps up mirror the two steps down: from the buttons to the repeat and on to the first
    // field.
    h.press(Qt::Key_Up);
    h.press(Qt::Key_Up);
    ASSERT_TRUE(feld("pin-feld")->focusStop()->hasFocus()) << "back up to the first field";

    ok();
    // This first round ends with the pad's OK while the repeat is empty, so the error is expected
    // and the dialog stays open with the first PIN in place.
    tippe1234();
    EXPECT_EQ(dialog("pin-dialog")->findChild<QLabel *>("pin-fehler")->text(), "The entries do not match.");
    ASSERT_TRUE(feld("pin-feld")->focusStop()->hasFocus()) << "the focus is back on the field";
    h.press(Qt::Key_Down);
    ok();
    // Now both fields hold "1234", and the pad's OK answers the prompt without the dialog's own
    // button being pressed.
    tippe1234();
    h.waitForFrames();
    ASSERT_TRUE(antwort.has_value());
    EXPECT_EQ(*antwort, QStringLiteral("1234"));
    EXPECT_EQ(dialog("pin-dialog"), nullptr);
}

TEST_F(PinDialogTest, ProfilePinWithoutPinPassesRightPinOpensWrongPinSaysSo)
{
    pruefe([this] { return verifyProfilePin(screen, pinProfil("Anna", ""), h.scheduler().clock, h.scheduler()); });
    EXPECT_EQ(ergebnis, true);
    EXPECT_EQ(dialog(), nullptr) << "no dialog for a profile without a PIN";

    // The right PIN comes first because its round expects no message; after the wrong one "Wrong
    // PIN." would still be showing.
    for (const char *eingabe : {"1111", "9999"}) {
        ergebnis.reset();
        pruefe(
            [this] { return verifyProfilePin(screen, pinProfil("Anna", "1111"), h.scheduler().clock, h.scheduler()); });
        EXPECT_EQ(titel(), "PIN for \"Anna\"");
        tippe("pin-feld", QString::fromLatin1(eingabe));
        ok();
        const bool richtig = QByteArray(eingabe) == "1111";
        EXPECT_EQ(ergebnis, richtig) << eingabe;
        EXPECT_EQ(Messenger::instance().sichtbarerText(), richtig ? QString() : QStringLiteral("Wrong PIN."));
    }

    // Lets the message of the wrong PIN run out, so that an empty text at the end shows that
    // cancelling brought up none of its own.
    h.advanceMs(Messenger::kAnzeigeMs);
    ergebnis.reset();
    pruefe([this] { return verifyProfilePin(screen, pinProfil("Anna", "1111"), h.scheduler().clock, h.scheduler()); });
    h.press(Qt::Key_Escape);
    h.waitForFrames();
    EXPECT_EQ(ergebnis, false);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), QString()) << "cancelling is silent";
}

TEST_F(PinDialogTest, WrongPinShowsNothingOnceTheScreenHasGone)
{
    pruefe([this] { return verifyProfilePin(screen, pinProfil("Anna", "1111"), h.scheduler().clock, h.scheduler()); });
    tippe("pin-feld", QStringLiteral("2222"));
    // Clicks directly instead of calling ok(), which would let frames run. The screen has to go
    // after the wrong PIN is submitted and before the waiting check resumes; the check then still
    // answers no, but shows no message.
    QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pin-ok")), Qt::LeftButton);
    delete screen;
    h.waitForFrames();
    EXPECT_EQ(ergebnis, false);
    EXPECT_EQ(Messenger::instance().sichtbarerText(), QString());
}

TEST_F(PinDialogTest, AdultPinAsksNobodyOneGuardByNameOrAnyGuard)
{
    // With no guard in the list there is nobody to ask, so the check passes without a dialog.
    pruefe([this] { return verifyAdultPin(screen, {}, h.scheduler().clock, h.scheduler()); });
    EXPECT_EQ(ergebnis, true);
    EXPECT_EQ(dialog(), nullptr);

    ergebnis.reset();
    // A single guard is asked for by name; with two or more the title names none of them, as the
    // rounds below show.
    pruefe([this] { return verifyAdultPin(screen, {pinProfil("Cem", "3333")}, h.scheduler().clock, h.scheduler()); });
    EXPECT_EQ(titel(), "PIN for \"Cem\"");
    tippe("pin-feld", QStringLiteral("3333"));
    ok();
    EXPECT_EQ(ergebnis, true);

    const QList<Profile> waechter{pinProfil("Anna", "1111"), pinProfil("Cem", "3333")};
    // "3333" belongs to the second guard, so more than the first entry is compared. The wrong PIN
    // comes last, which leaves its message showing for the check after the loop.
    for (const char *eingabe : {"1111", "3333", "2222"}) {
        ergebnis.reset();
        pruefe([&] { return verifyAdultPin(screen, waechter, h.scheduler().clock, h.scheduler()); });
        EXPECT_EQ(titel(), "PIN of an adult profile");
        tippe("pin-feld", QString::fromLatin1(eingabe));
        ok();
        EXPECT_EQ(ergebnis, QByteArray(eingabe) != "2222") << eingabe;
    }
    EXPECT_EQ(Messenger::instance().sichtbarerText(), "Wrong PIN.");

    ergebnis.reset();
    pruefe([&] { return verifyAdultPin(screen, waechter, h.scheduler().clock, h.scheduler()); });
    // Cancelling has to count as a refusal, the same answer as a wrong PIN.
    QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pin-abbrechen")), Qt::LeftButton);
    h.waitForFrames();
    EXPECT_EQ(ergebnis, false);
}

} // namespace
