#include "support/screen_harness.h"

#include "core/diagnostics/crash_log.h"
#include "features/shared/after_frame.h"
#include "features/shared/focus_node.h"
#include "features/shared/tv_focus_registry.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

namespace tolvek::test {

namespace {

// Bounds the event-loop turns of one wait, so a callback that keeps re-arming itself fails the test instead of
// hanging it.
constexpr int kMaxTurns = 10000;

QByteArray readFrom(const QString &path, qint64 offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.readAll();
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

    QCoro::waitFor(CrashLog::init());
    CrashLog::spuelen();
    m_logOffset = QFile(CrashLog::path()).size();
    TvFocusRegistry::setMelder([](const QString &text) { CrashLog::note(text); });
    TvFocusRegistry::setScheduler(&m_scheduler);

    new QVBoxLayout(&m_window);
    m_window.layout()->setContentsMargins(0, 0, 0, 0);
    m_window.resize(size);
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
}

void ScreenHarness::show(QWidget *screen)
{
    if (screen)
        m_window.layout()->addWidget(screen);
    m_window.show();
    QApplication::setActiveWindow(&m_window);
    if (!QTest::qWaitForWindowActive(&m_window))
        ADD_FAILURE() << "the test window did not become active";
    waitForFrames();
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
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = &m_window;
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
    CrashLog::spuelen();
    static const QString marke = QStringLiteral(" MARKE ");
    static const QString separator = QStringLiteral(" \u00B7 ");
    QStringList lines;
    for (const QString &line : QString::fromUtf8(readFrom(CrashLog::path(), m_logOffset)).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(marke);
        const qsizetype text = at < 0 ? -1 : line.indexOf(separator, at);
        if (text >= 0)
            lines.append(line.mid(text + separator.size()));
    }
    return lines;
}

} // namespace tolvek::test
