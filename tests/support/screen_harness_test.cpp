/*
 * Checks the screen test harness itself: window size, font and scale, the pictures it takes, how
 * keys travel, the collected log lines and its hand-driven clock. The tests build a
 * `ScreenHarness` on the stack, give it a widget through `show` where they need one, and compare
 * what Qt and the harness then report. `KeyLog` refuses the keys it gets, which makes their way
 * from child to parent visible. The television test also makes a second harness after the first,
 * to see that scale and TV mode do not carry over.
 */
#include "core/config/app_settings.h"
#include "core/diagnostics/crash_log.h"
#include "features/shared/after_frame.h"
#include "features/shared/tv_focus_registry.h"
#include "support/screen_harness.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tolvek;
using namespace tolvek::test;
using ::testing::ElementsAre;

namespace {

// Notes the keys that reach it, with their repeat flag, and takes none.
class KeyLog : public QWidget
{
public:
    using QWidget::QWidget;
    QStringList seen;

protected:
    void keyPressEvent(QKeyEvent *e) override { note(QStringLiteral("press"), e); }
    void keyReleaseEvent(QKeyEvent *e) override { note(QStringLiteral("release"), e); }

private:
    void note(const QString &what, QKeyEvent *e)
    {
        // The key itself is not noted: an entry is "press", "press repeat", "release" or "release
        // repeat".
        seen << what + (e->isAutoRepeat() ? QStringLiteral(" repeat") : QString());
        // Qt offers an ignored key event to the parent widget next; accepting it would end its way
        // here.
        e->ignore();
    }
};

TEST(ScreenHarness, ShowsAnActiveTelevisionSizedWindowInAFixedFontAndScale)
{
    for (const QSize size : {ScreenHarness::k720p, ScreenHarness::k1080p}) {
        ScreenHarness h(size);
        auto *button = new QPushButton(QStringLiteral("OK"));
        // `focusLabel` is expected to answer with this object name, not with the button's text
        // "OK".
        button->setObjectName(QStringLiteral("ok"));
        h.show(button);
        EXPECT_EQ(h.window()->size(), size);
        EXPECT_EQ(QApplication::activeWindow(), h.window());
        EXPECT_EQ(QFontInfo(button->font()).family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(h.window()->devicePixelRatio(), 1.0);
        button->setFocus();
        EXPECT_EQ(h.focusLabel(), QStringLiteral("ok"));
    }
}

TEST(ScreenHarness, TheTelevisionIs960By540LogicalPixelsOnA1080pScreenInTvMode)
{
    {
        ScreenHarness h(ScreenHarness::kTv);
        auto *label = new QLabel(QStringLiteral("TV"));
        h.show(label);
        EXPECT_TRUE(h.isTv());
        EXPECT_TRUE(AppSettings::instance().tvMode);
        EXPECT_EQ(h.window()->size(), QSize(960, 540));
        EXPECT_EQ(h.window()->devicePixelRatio(), 2.0);
        // 960 x 540 logical pixels at a ratio of 2.0 make 1920 x 1080.
        EXPECT_EQ(h.picture().size(), QSize(1920, 1080)) << "pictures at device size";
        EXPECT_EQ(QFontInfo(label->font()).pixelSize(), QFontInfo(QApplication::font()).pixelSize())
            << "sizes stay logical: the scale draws them twice as large";
    }
    // The block above has ended the television harness, so this one starts after its clean-up.
    ScreenHarness h;
    h.show();
    EXPECT_EQ(h.window()->devicePixelRatio(), 1.0) << "the scale goes with the television";
    EXPECT_FALSE(AppSettings::instance().tvMode);
}

TEST(ScreenHarness, APictureShowsTheDialogsOpenOverTheWindow)
{
    ScreenHarness h;
    auto *screen = new QWidget;
    screen->setAutoFillBackground(true);
    QPalette blau = screen->palette();
    blau.setColor(QPalette::Window, Qt::blue);
    screen->setPalette(blau);
    h.show(screen);
    QDialog dialog(h.window(), Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setAutoFillBackground(true);
    QPalette rot = dialog.palette();
    rot.setColor(QPalette::Window, Qt::red);
    dialog.setPalette(rot);
    // A dialog is a window of its own and is placed in global coordinates, hence the mapping. It
    // covers x 100 to 299 and y 100 to 199 of the harness window.
    dialog.setGeometry(QRect(h.window()->mapToGlobal(QPoint(100, 100)), QSize(200, 100)));
    dialog.show();
    const QImage bild = h.picture();
    // (50, 50) lies outside the dialog and (200, 150) inside it, so one pixel each tells the two
    // apart.
    EXPECT_EQ(bild.pixelColor(50, 50), QColor(Qt::blue));
    EXPECT_EQ(bild.pixelColor(200, 150), QColor(Qt::red));
}

TEST(ScreenHarness, KeysGoToTheFocusAndTravelUpWithTheirRepeatFlag)
{
    ScreenHarness h;
    auto *parent = new KeyLog;
    auto *child = new KeyLog(parent);
    child->setFocusPolicy(Qt::StrongFocus);
    h.show(parent);
    child->setFocus();

    EXPECT_FALSE(h.press(Qt::Key_Down, true)) << "nobody took it";
    h.release(Qt::Key_Down, true);
    h.press(Qt::Key_Down);
    EXPECT_THAT(child->seen, ElementsAre("press repeat", "release repeat", "press"));
    // Equal lists show that each event reached the parent too, in the same order and with its
    // flag.
    EXPECT_EQ(parent->seen, child->seen);
}

TEST(ScreenHarness, KeysReachShortcutsAndTypeTheirTextLikeAKeyboard)
{
    ScreenHarness h;
    auto *screen = new QWidget;
    auto *edit = new QLineEdit(screen);
    auto *button = new QPushButton(screen);
    int back = 0;
    // A shortcut answers in the whole window of its parent by default, so it must fire although
    // the button has the focus when Escape comes.
    QObject::connect(new QShortcut(Qt::Key_Escape, screen), &QShortcut::activated, [&] { ++back; });
    h.show(screen);

    edit->setFocus();
    for (const int key : {Qt::Key_A, Qt::Key_7, Qt::Key_Space})
        EXPECT_TRUE(h.press(key));
    // Shift has to change the text as well as the modifier: "a7 " is followed by a capital B.
    h.press(Qt::Key_B, false, Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("a7 B"));

    button->setFocus();
    EXPECT_TRUE(h.press(Qt::Key_Escape));
    EXPECT_EQ(back, 1);
}

TEST(ScreenHarness, CollectsRegistryAndLogLinesInOrder)
{
    ScreenHarness h;
    CrashLog::note(QStringLiteral("ERSTE"));
    // This line comes from another source than its neighbours, and must still land between them.
    TvFocusRegistry::melder()(QStringLiteral("FOKUS: zweite"));
    CrashLog::note(QStringLiteral("DRITTE"));
    EXPECT_THAT(h.logLines(), ElementsAre("ERSTE", "FOKUS: zweite", "DRITTE"));
}

TEST(ScreenHarness, RunsTheFramesBetweenScheduledCallbacks)
{
    ScreenHarness h;
    QObject context;
    QList<qint64> ran;
    // A wait after a frame after a wait, as the focus requests do.
    h.scheduler().nachMs(120, &context, [&] {
        ran << h.scheduler().clock.monotonicMs();
        afterFrame(&context,
                   [&] { h.scheduler().nachMs(120, &context, [&] { ran << h.scheduler().clock.monotonicMs(); }); });
    });
    // The first wait ends at 120, and the frame after it starts a second one that is due at 120 +
    // 120 = 240. A single jump to 239 must therefore run the frame on the way but stop 1 ms short.
    // If the frame ran only at the end of the jump, the second wait would start at 239 and the
    // next step would not reach it.
    h.advanceMs(239);
    EXPECT_THAT(ran, ElementsAre(120));
    h.advanceMs(1);
    EXPECT_THAT(ran, ElementsAre(120, 240));
}

} // namespace
