#include "support/screen_harness.h"

#include "core/config/app_settings.h"
#include "core/config/app_theme.h"
#include "core/diagnostics/crash_log.h"
#include "core/profiles/profile_manager.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_node.h"
#include "features/shared/ok_key_rule.h"
#include "features/shared/tv_focus_registry.h"
#include "features/shared/tv_scale.h"
#include "support/hover_sweep.h"
#include "support/test_artifacts.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace tolvek::test {

namespace {

// Bounds the event-loop turns of one wait, so a callback that keeps re-arming itself fails the test instead of
// hanging it.
constexpr int kMaxTurns = 10000;

// Where the pointer waits while no test moves it: outside every window, so that no control shows it in a picture.
constexpr QPoint kPointerAway{-10000, -10000};

void movePointerAway()
{
    QCursor::setPos(kPointerAway);
    QCoreApplication::processEvents();
}

// The text a keyboard gives with a printable key (digits for a remote's number keys, letters), so that text
// fields and number entry see what they would see.
QString textOf(int key, Qt::KeyboardModifiers modifiers)
{
    if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde || (modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return {};
    const QChar c(key);
    return modifiers & Qt::ShiftModifier ? QString(c) : QString(c.toLower());
}

} // namespace

ScreenHarness::ScreenHarness(QSize size) : m_savedFont(QApplication::font())
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    QApplication::setFont(font);

    TvFocusRegistry::setMelder([](const QString &text) { CrashLog::note(text); });
    TvFocusRegistry::setScheduler(&m_scheduler);
    OkKeyRule::install();

    new QVBoxLayout(m_window.get());
    m_window->layout()->setContentsMargins(0, 0, 0, 0);
    m_window->resize(size);
    // A pointer that an earlier test left somewhere would rest on a control of this one.
    movePointerAway();
}

ScreenHarness::ScreenHarness(Tv) : ScreenHarness(kTvWindow)
{
    m_tv = true;
    AppSettings::instance().tvMode = true;
    // The scale applies to windows made after it: windows of earlier tests still waiting for deletion go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TvScale::apply(TvScale::factorFor(kTvScreen.height()));
}

ScreenHarness::~ScreenHarness()
{
    // Hooks first: they may point into a test fixture that is already gone when the last frames run.
    TvFocusRegistry::setMelder({});
    TvFocusRegistry::setShowAndFocusRail({});
    TvFocusRegistry::setShowAndFocusRailTop({});
    waitForFrames();
    TvFocusRegistry::setScheduler(nullptr);
    activeSection().set(0);
    QApplication::setFont(m_savedFont);
    if (m_savedPalette) {
        qApp->setStyleSheet(m_savedStyleSheet);
        QApplication::setPalette(*m_savedPalette);
    }
    if (m_tv) {
        // The window goes before the scale does, so that no window sees the change.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TvScale::apply(1.0);
        AppSettings::instance().tvMode = false;
    }
}

void ScreenHarness::useAppTheme()
{
    if (!m_savedPalette) {
        m_savedPalette = QApplication::palette();
        m_savedStyleSheet = qApp->styleSheet();
    }
    const AppTheme theme = AppAccent::byName(ProfileManager::instance().effectiveAccent()).theme();
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}

QImage ScreenHarness::picture()
{
    waitForFrames();
    QPixmap bild = m_window->grab();
    QPainter painter(&bild);
    // Dialogs and menus are windows of their own over the window: each joins the picture where it lies, a window
    // opened over another one after it.
    for (QWidget *oben : m_window->findChildren<QWidget *>())
        if (oben->isWindow() && oben->isVisible())
            painter.drawPixmap(m_window->mapFromGlobal(oben->mapToGlobal(QPoint(0, 0))), oben->grab());
    painter.end();
    return bild.toImage();
}

QImage ScreenHarness::savePicture(const QString &name)
{
    const QImage bild = picture();
    if (!saveArtifact(bild, name + QStringLiteral(".png")))
        ADD_FAILURE() << "the picture " << name.toStdString() << " could not be written";
    return bild;
}

void ScreenHarness::show(QWidget *screen)
{
    if (screen)
        m_window->layout()->addWidget(screen);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    if (!QTest::qWaitForWindowActive(m_window.get()))
        ADD_FAILURE() << "the test window did not become active";
    waitForFrames();
}

void ScreenHarness::hoverSweep()
{
    test::hoverSweep(m_window.get(), [this] { waitForFrames(); });
    movePointerAway();
    waitForFrames();
}

void ScreenHarness::click(QWidget *widget, std::optional<QPoint> at)
{
    QWindow *fenster = widget->window()->windowHandle();
    if (!fenster) {
        ADD_FAILURE() << "a click on a widget that is not shown";
        return;
    }
    const QPoint wo = fenster->mapFromGlobal(widget->mapToGlobal(at.value_or(widget->rect().center())));
    if (!QRect(QPoint(0, 0), fenster->size()).contains(wo)) {
        ADD_FAILURE() << "a click outside the window, on " << widget->objectName().toStdString();
        return;
    }
    QTest::mouseMove(fenster, wo);
    waitForFrames();
    QTest::mousePress(fenster, Qt::LeftButton, Qt::NoModifier, wo);
    waitForFrames();
    QTest::mouseRelease(fenster, Qt::LeftButton, Qt::NoModifier, wo);
    waitForFrames();
}

void ScreenHarness::wheel(QWidget *widget, int angle)
{
    wheelNotch(widget, angle);
}

bool ScreenHarness::press(int key, bool repeat, Qt::KeyboardModifiers modifiers)
{
    return sendKey(QEvent::KeyPress, key, repeat, modifiers);
}

bool ScreenHarness::release(int key, bool repeat, Qt::KeyboardModifiers modifiers)
{
    return sendKey(QEvent::KeyRelease, key, repeat, modifiers);
}

bool ScreenHarness::sendKey(QEvent::Type type, int key, bool repeat, Qt::KeyboardModifiers modifiers)
{
    // An open popup (a menu) has the keyboard, as the window system gives it.
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = m_window.get();
    const QString text = textOf(key, modifiers);
    // As with real input, a shortcut of the window gets a press first unless the focused widget claims the key.
    if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text, repeat)) {
        waitForFrames();
        return true;
    }
    QKeyEvent event(type, key, modifiers, text, repeat);
    QApplication::sendEvent(target, &event);
    waitForFrames();
    return event.isAccepted();
}

void ScreenHarness::waitForFrames()
{
    int turns = 0;
    do {
        QCoreApplication::processEvents();
    } while (pendingAfterFrameCalls() > 0 && ++turns < kMaxTurns);
    if (turns >= kMaxTurns)
        ADD_FAILURE() << "after-frame callbacks keep coming";
}

void ScreenHarness::advanceMs(qint64 ms)
{
    waitForFrames();
    const qint64 until = m_scheduler.clock.monotonicMs() + ms;
    while (const std::optional<qint64> due = m_scheduler.nextDueMs()) {
        if (*due > until)
            break;
        m_scheduler.advanceMs(*due - m_scheduler.clock.monotonicMs());
        waitForFrames();
    }
    m_scheduler.advanceMs(until - m_scheduler.clock.monotonicMs());
}

QString ScreenHarness::focusLabel() const
{
    return focusedNode().label();
}

QStringList ScreenHarness::logLines()
{
    return m_notes.lines();
}

} // namespace tolvek::test
