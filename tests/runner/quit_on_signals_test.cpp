#include "main_window.h"
#include "quit_on_signals.h"
#include "support/build_paths.h"
#include "support/temp_app_root.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

using namespace tolvek;
using namespace tolvek::runner;

namespace {

// A logout or shutdown (SIGTERM), Ctrl+C in a terminal (SIGINT) and a closed terminal (SIGHUP) each close the window
// and end the event loop with 0, as closing the window by hand does. The same signal again (Ctrl+C pressed twice)
// finds the program ending and does not kill it, also once the handler's object is gone; without a signal the
// handling from before comes back when it goes.
TEST(RunnerSignals, EachEndsTheEventLoopAsClosingTheWindowDoesAndASecondOneDoesNotKill)
{
    for (const int signal : QuitOnSignals::kSignals) {
        SCOPED_TRACE(strsignal(signal));
        struct sigaction vorher = {};
        ASSERT_EQ(::sigaction(signal, nullptr, &vorher), 0);
        {
            QuitOnSignals ohneSignal;
        }
        struct sigaction nachher = {};
        ASSERT_EQ(::sigaction(signal, nullptr, &nachher), 0);
        EXPECT_EQ(nachher.sa_handler, vorher.sa_handler);

        {
            QuitOnSignals quit;
            ASSERT_TRUE(quit.installed());
            MainWindow window;
            window.show();
            ASSERT_EQ(::raise(signal), 0);
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
            guard.start(10'000);
            EXPECT_EQ(QCoreApplication::exec(), 0) << "the loop ended by the signal, not by the guard";
            EXPECT_FALSE(window.isVisible()) << "the window was closed";
            ASSERT_EQ(::raise(signal), 0);
        }
        ASSERT_EQ(::raise(signal), 0);
        ::sigaction(signal, &vorher, nullptr);
    }
}

// "nohup tolvek" ignores SIGHUP so that the program outlives its terminal: it stays ignored.
TEST(RunnerSignals, ASignalIgnoredAtTheStartStaysIgnored)
{
    struct sigaction ignoriert = {};
    ignoriert.sa_handler = SIG_IGN;
    struct sigaction vorher = {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignoriert, &vorher), 0);
    {
        QuitOnSignals quit;
        struct sigaction jetzt = {};
        ASSERT_EQ(::sigaction(SIGHUP, nullptr, &jetzt), 0);
        EXPECT_EQ(jetzt.sa_handler, SIG_IGN);
    }
    ::sigaction(SIGHUP, &vorher, nullptr);
}

// A message the start shows before the event loop runs (the program cannot write its folder, another start does not
// answer) goes with a shutdown's signal, and the start ends as failed: a quit asked before the loop ran was lost, and
// the box waited for a click that a service manager never gives.
TEST(RunnerSignals, AMessageOfAFailedStartGoesWithTheSignal)
{
    test::TempAppRoot root;
    // A folder where the program keeps its lock: it cannot claim its folder and says so.
    ASSERT_TRUE(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                              QStringLiteral("/Tolvek/tolvek.lock")));
    QProcess programm;
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    programm.setProcessEnvironment(umgebung);
    programm.start(test::programPath(), {});
    ASSERT_TRUE(programm.waitForStarted());
    // The message goes to the error output just before its box shows.
    QString ausgabe;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ausgabe += QString::fromUtf8(programm.readAllStandardError());
            return ausgabe.contains(QDir::toNativeSeparators(root.root()));
        },
        60'000))
        << ausgabe.toStdString();
    ASSERT_EQ(::kill(pid_t(programm.processId()), SIGTERM), 0);
    const bool beendet = programm.waitForFinished(20'000);
    if (!beendet) {
        programm.kill();
        programm.waitForFinished();
    }
    EXPECT_TRUE(beendet) << "the message box outlives the signal";
    EXPECT_EQ(programm.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programm.exitCode(), 2);
}

} // namespace
