#include "main_window.h"
#include "quit_on_signals.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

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

} // namespace
