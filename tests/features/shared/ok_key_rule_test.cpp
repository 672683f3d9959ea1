/*
 * Sends the keys that count as OK through a screen harness to real Qt widgets and counts the
 * clicks or activations that come out. One table of keys drives both the button test and the list
 * test, through a helper that presses and releases a key, so a new entry there widens both. The
 * dialog test sends its two keys itself and checks that the focus, not the default button, decides
 * what is pressed.
 */
#include "features/shared/fokus_knopf.h"
#include "support/screen_harness.h"

#include <QCheckBox>
#include <QDialog>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace tolvek;
using namespace tolvek::test;

namespace {

// A button of its own painting, as cards and rows of the kit are.
class EigenerKnopf : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an empty body is enough to create one;
    // the handling of keys and clicks is the inherited one.
    void paintEvent(QPaintEvent *) override {}
};

struct OkKey
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
};

constexpr OkKey kOkKeys[] = {
    {"Return", Qt::Key_Return, Qt::NoModifier},
    {"Numpad Enter", Qt::Key_Enter, Qt::KeypadModifier},
    {"Select", Qt::Key_Select, Qt::NoModifier},
    {"Space", Qt::Key_Space, Qt::NoModifier},
};

// With repeat set, both the press and the release are marked as auto-repeat, as they arrive while
// a key is held down.
void pressAndRelease(ScreenHarness &h, const OkKey &key, bool repeat = false)
{
    h.press(key.key, repeat, key.modifiers);
    h.release(key.key, repeat, key.modifiers);
}

TEST(OkKeyRule, EveryOkKeyPressesEveryKindOfFocusedButtonOnce)
{
    const QList<std::pair<const char *, std::function<QAbstractButton *(QWidget *)>>> kinds = {
        {"push button", [](QWidget *p) { return new QPushButton(QStringLiteral("Retry"), p); }},
        {"text button",
         [](QWidget *p) {
             auto *b = new QPushButton(QStringLiteral("Cancel"), p);
             b->setFlat(true);
             return b;
         }},
        {"main button of a dialog",
         [](QWidget *p) {
             return new FokusKnopf(
                 QStringLiteral("OK"), [] {}, p);
         }},
        {"tool button", [](QWidget *p) { return new QToolButton(p); }},
        {"check box", [](QWidget *p) { return new QCheckBox(QStringLiteral("On"), p); }},
        {"own painted button", [](QWidget *p) { return new EigenerKnopf(p); }},
    };
    ScreenHarness h;
    auto *screen = new QWidget;
    auto *spalte = new QVBoxLayout(screen);
    h.show(screen);
    for (const auto &[kind, make] : kinds) {
        QAbstractButton *button = make(screen);
        button->setFocusPolicy(Qt::StrongFocus);
        spalte->addWidget(button);
        button->show();
        int clicks = 0;
        // The handler writes to a counter local to this round, so the button is deleted before the
        // round ends.
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        for (const OkKey &key : kOkKeys) {
            button->setFocus();
            clicks = 0;
            pressAndRelease(h, key);
            EXPECT_EQ(clicks, 1) << kind << " / " << key.name;
            // The counter is not reset between the two calls, so a result of 1 means the repeated
            // press and release added nothing to the first click.
            pressAndRelease(h, key, true);
            EXPECT_EQ(clicks, 1) << kind << " / " << key.name << ": a held key presses once";
        }
        button->setEnabled(false);
        button->setFocus();
        pressAndRelease(h, kOkKeys[0]);
        // The 1 is left over from the last key of the loop above; a click on the disabled button
        // would make it 2.
        EXPECT_EQ(clicks, 1) << kind << ": a disabled button stays unpressed";
        delete button;
    }
}

TEST(OkKeyRule, OkActivatesTheCurrentRowOfAFocusedList)
{
    ScreenHarness h;
    QStringListModel model({QStringLiteral("a"), QStringLiteral("b")});
    auto *list = new QListView;
    list->setModel(&model);
    h.show(list);
    // The second row is made current, so an activation that fell back to the first row would show
    // up as "a".
    list->setCurrentIndex(model.index(1));
    list->setFocus();
    QStringList activated;
    QObject::connect(list, &QListView::activated,
                     [&activated](const QModelIndex &index) { activated << index.data().toString(); });
    for (const OkKey &key : kOkKeys)
        pressAndRelease(h, key);
    // Four keys give four entries: a key that activated twice, not at all or on another row would
    // change the list.
    EXPECT_EQ(activated, QStringList(4, QStringLiteral("b")));
}

// Qt sends Enter in a dialog to its default button; the remote's OK presses the button that has the focus.
TEST(OkKeyRule, InADialogOkPressesTheFocusedButtonNotTheDefaultOne)
{
    ScreenHarness h;
    h.show();
    QDialog dialog(h.window());
    auto *spalte = new QVBoxLayout(&dialog);
    auto *standard = new QPushButton(QStringLiteral("Default"));
    auto *anderer = new QPushButton(QStringLiteral("Other"));
    spalte->addWidget(standard);
    spalte->addWidget(anderer);
    standard->setDefault(true);
    QStringList gedrueckt;
    QObject::connect(standard, &QPushButton::clicked, [&gedrueckt] { gedrueckt << QStringLiteral("default"); });
    QObject::connect(anderer, &QPushButton::clicked, [&gedrueckt] { gedrueckt << QStringLiteral("other"); });
    dialog.open();
    h.waitForFrames();
    // The focus is set after the dialog has opened, so the focus given on showing cannot replace
    // it.
    anderer->setFocus();
    h.press(Qt::Key_Return);
    h.press(Qt::Key_Enter, false, Qt::KeypadModifier);
    EXPECT_EQ(gedrueckt, QStringList(2, QStringLiteral("other")));
}

} // namespace
