/*
 * The tests put a TvTextField between two buttons and press keys at it in both modes: with tvMode
 * set, OK opens the on-screen keyboard and the text arrives when that is confirmed; without it the
 * caret goes into the field's own editor. The focus starts on the field's stop, a widget apart
 * from the editor, and many checks ask where it ends up. Callbacks append to calls, so their order
 * is checked along with their text. tvMode is global: a test sets it before the key press that
 * depends on it, and the fixture switches it off again.
 */
#include "core/config/app_settings.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_test_widgets.h"
#include "features/shared/tv_text_field.h"
#include "l10n/app_localizations.h"
#include "support/desktop_tasten.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// Gives the activation back to the test window when the keyboard closes, as a window system does; the offscreen
// platform leaves no window active.
class FensterSystem : public QObject
{
public:
    explicit FensterSystem(QWidget *fenster) : m_fenster(fenster) { qApp->installEventFilter(this); }
    ~FensterSystem() override { qApp->removeEventFilter(this); }

protected:
    // The filter sits on the application and so sees the events of all widgets; the object name
    // picks out the keyboard. It returns false so that the Hide event still reaches the dialog.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->objectName() == QLatin1String("tastatur-dialog"))
            QApplication::setActiveWindow(m_fenster);
        return false;
    }

private:
    QWidget *m_fenster;
};

// A screen with a button above and below one field; the field's callbacks are written down in order.
class TextFeld : public ::testing::Test
{
public:
    TextFeld()
    {
        setLocalizationScope(h.window(), QStringLiteral("en"));
        screen = new KeyRecorder(h.window());
        // The field is placed at y 200 to 280 by feld(), so Up leads to "oben" and Down to
        // "unten". Both buttons are created before the field and so come first in the Tab order.
        addButton(screen, QStringLiteral("oben"), QRect(100, 40, 200, 40));
        addButton(screen, QStringLiteral("unten"), QRect(100, 400, 200, 40));
        h.show(screen);
    }
    ~TextFeld() override
    {
        // Keyboards left open are removed first, and the frames let their waiting coroutines end
        // while calls and the harness still exist.
        for (QDialog *d : h.window()->findChildren<QDialog *>())
            delete d;
        h.waitForFrames();
        AppSettings::instance().tvMode = false;
    }

    TvTextField *feld(TvTextField::Optionen o = {}, const QString &text = QString())
    {
        if (o.label.isEmpty())
            o.label = QStringLiteral("Name");
        if (!o.onChanged)
            o.onChanged = [this](const QString &t) { calls << QStringLiteral("changed ") + t; };
        // A field with the action next gets no onSubmitted unless the test brings one, because
        // stepping on to the next widget is tested for a field without it.
        if (!o.onSubmitted && o.textInputAction != TvTextField::TextInputAction::next)
            o.onSubmitted = [this](const QString &t) { calls << QStringLiteral("submitted ") + t; };
        auto *f = new TvTextField(std::move(o), screen, h.scheduler().clock, h.scheduler());
        f->setGeometry(100, 200, 300, 80);
        // Setting the text this way does not count as a change: calls stays empty.
        f->setText(text);
        f->show();
        f->focusStop()->setFocus();
        h.waitForFrames();
        return f;
    }

    QDialog *tastatur()
    {
        for (QDialog *d : h.window()->findChildren<QDialog *>(QStringLiteral("tastatur-dialog")))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    void tippe(const QString &taste)
    {
        ASSERT_NE(tastatur(), nullptr) << taste.toStdString();
        tastatur()->findChild<QWidget *>(QStringLiteral("taste-") + taste)->setFocus();
        h.press(Qt::Key_Return);
        h.release(Qt::Key_Return);
        h.waitForFrames();
    }

    ScreenHarness h;
    // Declared after h because it takes the window from it; it is destroyed before h, so the
    // filter does not outlive the window it activates.
    FensterSystem fensterSystem{h.window()};
    KeyRecorder *screen;
    QStringList calls;
};

TEST_F(TextFeld, TvOkKeysOpenTheKeyboardWithTheTextOthersPassOn)
{
    AppSettings::instance().tvMode = true;
    TvTextField *f = feld({}, QStringLiteral("abc"));
    for (int key : {Qt::Key_Select, Qt::Key_Return, Qt::Key_Space}) {
        h.press(key);
        ASSERT_NE(tastatur(), nullptr) << key;
        EXPECT_EQ(tastatur()->findChild<QLabel *>(QStringLiteral("tastatur-anzeige"))->text(), "abc");
        EXPECT_EQ(tastatur()->findChild<QLabel *>(QStringLiteral("tastatur-titel"))->text(), "Name");
        h.press(Qt::Key_Escape);
        h.waitForFrames();
        EXPECT_EQ(tastatur(), nullptr);
        f->focusStop()->setFocus();
    }
    // Key_Enter is the number pad's key and is not among those that open the keyboard, though it
    // presses keys inside it. The list is cleared first so that it holds these two presses alone.
    screen->keys.clear();
    for (int key : {Qt::Key_Enter, Qt::Key_Down}) {
        h.press(key);
        EXPECT_EQ(tastatur(), nullptr) << key;
    }
    EXPECT_EQ(screen->keys, (QList<int>{Qt::Key_Enter, Qt::Key_Down})) << "left to the screen";
    EXPECT_EQ(f->text(), "abc");
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(TextFeld, TvConfirmedTextReplacesTheTextThenChangedThenSubmitted)
{
    AppSettings::instance().tvMode = true;
    TvTextField *f = feld({}, QStringLiteral("abc"));
    h.press(Qt::Key_Return);
    tippe(QStringLiteral("d"));
    tippe(QStringLiteral("ok"));
    EXPECT_EQ(f->text(), "abcd");
    EXPECT_EQ(calls, (QStringList{"changed abcd", "submitted abcd"}));

    calls.clear();
    // No setFocus() is needed: after the keyboard has closed the focus is back on the stop, and
    // Return opens it again with the confirmed text.
    h.press(Qt::Key_Return);
    tippe(QStringLiteral("ok"));
    EXPECT_EQ(calls, (QStringList{"changed abcd", "submitted abcd"})) << "unchanged text still counts as confirmed";

    calls.clear();
    h.press(Qt::Key_Return);
    tippe(QStringLiteral("e"));
    h.press(Qt::Key_Back);
    h.waitForFrames();
    EXPECT_EQ(f->text(), "abcd") << "a dismissed keyboard changes nothing";
    EXPECT_TRUE(calls.isEmpty());
}

// A television box takes a USB or Bluetooth keyboard: what it types at the field's stop opens the on-screen keyboard
// with the first character, the rest follows there, and the remote's arrows and OK still confirm it.
TEST_F(TextFeld, TvAKeyboardTypingAtTheStopLosesNoCharacter)
{
    AppSettings::instance().tvMode = true;
    TvTextField *f = feld();
    // The F opens the keyboard and is already typed into it. The blank comes when the keyboard is
    // open and is a character there, while Space at the stop would act as OK.
    desktopTippen(h, QStringLiteral("Film 42"));
    ASSERT_NE(tastatur(), nullptr);
    EXPECT_EQ(tastatur()->findChild<QLabel *>(QStringLiteral("tastatur-anzeige"))->text(), "Film 42");
    EXPECT_EQ(h.focusLabel(), "taste-q") << "the keyboard opens as OK opens it";
    EXPECT_EQ(f->text(), QString()) << "nothing reaches the field before the keyboard is confirmed";

    for (int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Right})
        h.press(key);
    ASSERT_EQ(h.focusLabel(), "taste-ok");
    h.press(Qt::Key_Select);
    h.waitForFrames();
    EXPECT_EQ(tastatur(), nullptr);
    EXPECT_EQ(f->text(), "Film 42");
    EXPECT_EQ(calls, (QStringList{"changed Film 42", "submitted Film 42"}));
}

TEST_F(TextFeld, KeyboardTextBypassesFilterAndLimitTypingDoesNot)
{
    TvTextField::Optionen o;
    o.inputFilter = QRegularExpression(QStringLiteral("^[0-9]$"));
    o.maxLength = 4;
    TvTextField *f = feld(std::move(o));

    h.press(Qt::Key_Return);
    EXPECT_EQ(h.focusLabel(), "tv-field-edit") << "pointer mode: the caret goes into the editor";
    for (const char *c : {"1", "a", "2", "3", "4", "5"})
        QTest::keyClicks(f->editor(), QString::fromLatin1(c));
    // The filter drops the a, the limit of 4 drops the 5.
    EXPECT_EQ(f->text(), "1234");

    // The mode is changed on an existing field and takes effect at the next key press. Five
    // letters from the keyboard then bring the text to nine characters, past both the limit and
    // the digits-only filter.
    AppSettings::instance().tvMode = true;
    f->focusStop()->setFocus();
    h.press(Qt::Key_Select);
    for (const char *c : {"e", "x", "t", "r", "a"})
        tippe(QString::fromLatin1(c));
    tippe(QStringLiteral("ok"));
    EXPECT_EQ(f->text(), "1234extra");
}

TEST_F(TextFeld, NextWithoutSubmitMovesDownAfterTheKeyboardCloses)
{
    AppSettings::instance().tvMode = true;
    TvTextField::Optionen o;
    o.textInputAction = TvTextField::TextInputAction::next;
    feld(std::move(o));
    h.press(Qt::Key_Space);
    tippe(QStringLiteral("x"));
    tippe(QStringLiteral("ok"));
    EXPECT_EQ(calls, QStringList{"changed x"});
    EXPECT_EQ(h.focusLabel(), "unten");
}

TEST_F(TextFeld, NextRetriesWhileTheFocusIsStillElsewhere)
{
    AppSettings::instance().tvMode = true;
    TvTextField::Optionen o;
    o.textInputAction = TvTextField::TextInputAction::next;
    // The focus comes back to the field some frames after the keyboard's answer.
    QPointer<TvTextField> feldZeiger;
    int frames = 0;
    // onChanged moves the focus away to "oben", and this function queues itself again through
    // afterFrame() four times before the fifth call hands the focus back. The field must wait for
    // that before it steps down. The lambda holds references to frames and to itself, so it must
    // have finished before the test returns; the count of 5 shows that it has.
    std::function<void()> spaeter = [&] {
        if (++frames < 5)
            afterFrame(screen, spaeter);
        else
            feldZeiger->focusStop()->setFocus();
    };
    o.onChanged = [&](const QString &) {
        screen->findChild<QWidget *>(QStringLiteral("oben"))->setFocus();
        afterFrame(screen, spaeter);
    };
    feldZeiger = feld(std::move(o));
    h.press(Qt::Key_Return);
    tippe(QStringLiteral("ok"));
    h.waitForFrames();
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(h.focusLabel(), "unten");
}

TEST_F(TextFeld, PointerEditingKeysStayInTheEditorArrowsAndEscapeLeave)
{
    TvTextField *f = feld();
    h.press(Qt::Key_Space);
    ASSERT_EQ(h.focusLabel(), "tv-field-edit");
    h.press(Qt::Key_Space);
    h.press(Qt::Key_A);
    EXPECT_EQ(f->text(), " a") << "Space types while editing, nothing reopens";
    // The Space that opened the editor is not typed. The second blank after "changed" is the typed
    // one, the first belongs to the recorded prefix.
    EXPECT_EQ(calls, (QStringList{"changed  ", "changed  a"}));

    calls.clear();
    h.press(Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{"submitted  a"});
    EXPECT_EQ(h.focusLabel(), "tv-field") << "submitting returns to the stop";

    const struct
    {
        int key;
        const char *ziel;
    } faelle[] = {{Qt::Key_Down, "unten"}, {Qt::Key_Up, "oben"}, {Qt::Key_Escape, "tv-field"}};
    for (const auto &fall : faelle) {
        f->focusStop()->setFocus();
        h.press(Qt::Key_Return);
        ASSERT_EQ(h.focusLabel(), "tv-field-edit");
        h.press(fall.key);
        EXPECT_EQ(h.focusLabel(), fall.ziel) << fall.key;
    }
    EXPECT_EQ(f->text(), " a");
}

// With a pointer, what is typed on the field's stop (where Tab puts the focus) goes into the field.
TEST_F(TextFeld, PointerTypingAfterTabLandsInTheField)
{
    TvTextField *f = feld();
    // The buttons came first, so the field follows "unten" in the Tab order.
    h.window()->findChild<QWidget *>(QStringLiteral("unten"))->setFocus();
    h.press(Qt::Key_Tab);
    ASSERT_EQ(h.focusLabel(), "tv-field");
    // The key that moves the focus into the editor must be typed there too, or the text would lack
    // its first letter.
    h.press(Qt::Key_A);
    EXPECT_EQ(h.focusLabel(), "tv-field-edit");
    h.press(Qt::Key_B, false, Qt::ShiftModifier);
    EXPECT_EQ(f->text(), "aB");
    // Tab leaves from the editor past the field's own stop and wraps to the first button; going
    // back from there lands on the stop, not in the editor.
    h.press(Qt::Key_Tab);
    EXPECT_EQ(h.focusLabel(), "oben");
    h.press(Qt::Key_Backtab, false, Qt::ShiftModifier);
    EXPECT_EQ(h.focusLabel(), "tv-field");
}

TEST_F(TextFeld, OutlineWhileEitherPartHasTheFocus)
{
    TvTextField::Optionen eigen;
    eigen.outlineRadius = 4;
    TvTextField *mitRand = feld(std::move(eigen));
    EXPECT_EQ(mitRand->focusOutlineRadius(), 4);
    TvTextField *f = feld();
    EXPECT_EQ(f->focusOutlineRadius(), 12);
    EXPECT_TRUE(f->isFocused());
    EXPECT_FALSE(mitRand->isFocused());
    h.press(Qt::Key_Return);
    // The stop has lost the focus to the editor here, so isFocused() has to look at both.
    EXPECT_TRUE(f->isFocused()) << "the caret in the editor";
    EXPECT_TRUE(f->editor()->styleSheet().contains(QStringLiteral("3px")));
    screen->findChild<QWidget *>(QStringLiteral("oben"))->setFocus();
    h.waitForFrames();
    EXPECT_FALSE(f->isFocused());
    EXPECT_FALSE(f->editor()->styleSheet().contains(QStringLiteral("3px")));
}

TEST_F(TextFeld, ACallersStopOutlivesTheFieldAndTheFieldItsKeyboard)
{
    auto *stop = new QWidget;
    stop->setObjectName(QStringLiteral("mein-feld"));
    const QPointer<QWidget> stopZeiger = stop;
    TvTextField::Optionen o;
    // The caller keeps ownership of a stop it brings: the field may use it while it lives, but
    // must leave it without a parent and without the editor when it goes. That is why the test
    // deletes the stop itself.
    o.focusNode = stop;
    QPointer<TvTextField> f = feld(std::move(o));
    EXPECT_EQ(h.focusLabel(), "mein-feld");
    AppSettings::instance().tvMode = true;
    h.press(Qt::Key_Return);
    ASSERT_NE(tastatur(), nullptr);

    delete f;
    h.waitForFrames();
    EXPECT_EQ(tastatur(), nullptr) << "the keyboard goes with its field";
    ASSERT_FALSE(stopZeiger.isNull());
    EXPECT_EQ(stop->parent(), nullptr);
    EXPECT_TRUE(stop->findChildren<QLineEdit *>().isEmpty());
    delete stop;
}

} // namespace
