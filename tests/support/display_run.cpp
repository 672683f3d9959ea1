/*
 * Starts this test binary a second time, filtered to the running test, and points the child's
 * windows at an X display. The parent then boils the child's merged gtest text and exit code down
 * to skipped, passed or failed. The display object lives to the end of the call, so it outlasts
 * the child.
 */
#include "support/display_run.h"

#include "support/private_display.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace tolvek::test {

DisplayRun runOnDisplay(const char *childMarker, const QProcessEnvironment &extra, QSize screen, bool windowManager)
{
    PrivateDisplay x;
    const std::optional<QString> display = windowManager ? x.openManaged(screen) : x.open(screen);
    if (!display)
        return {true, false,
                windowManager ? QStringLiteral("no Xvfb managed by openbox (are Xvfb, openbox and xprop installed?)")
                              : QStringLiteral("no X display and no Xvfb that starts"),
                std::nullopt};
    // There is a current test inside a running one alone, so call this from a test body.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(extra);
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    umgebung.insert(QStringLiteral("DISPLAY"), *display);
    umgebung.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
    QProcess kind;
    kind.setProcessEnvironment(umgebung);
    kind.setProcessChannelMode(QProcess::MergedChannels);
    kind.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=%1.%2")
                    .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    // A hang guard: the longest walk takes half a minute on a quiet machine and more than a minute on a busy one.
    const bool fertig = kind.waitForFinished(kDisplayRunHangMs);
    if (!fertig)
        kind.kill();
    // After a kill this collects the process; after a normal end it returns at once.
    kind.waitForFinished(5'000);
    DisplayRun lauf;
    lauf.output = QString::fromUtf8(kind.readAll());
    if (!fertig) {
        lauf.output.prepend(
            QStringLiteral("the test did not end on the display within %1 s\n").arg(kDisplayRunHangMs / 1000));
        return lauf;
    }
    // gtest also exits with 0 for a skipped test, so this comes before the exit code. The line
    // after "Skipped" is the reason.
    if (lauf.output.contains(QStringLiteral("[  SKIPPED ]"))) {
        lauf.skipped = true;
        lauf.output = lauf.output.section(QStringLiteral("Skipped\n"), 1).section(QLatin1Char('\n'), 0, 0);
        return lauf;
    }
    if (kind.exitStatus() == QProcess::NormalExit)
        lauf.exitCode = kind.exitCode();
    // The text is needed too: a filter that matches no test also exits with 0.
    lauf.passed = lauf.exitCode == 0 && lauf.output.contains(QStringLiteral("[  PASSED  ] 1 test"));
    return lauf;
}

} // namespace tolvek::test
