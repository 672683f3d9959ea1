/*
 * Creates the process's QApplication on first need; a platform already set in the environment is
 * kept.
 */
#include "bench_app.h"

#include <QApplication>

namespace tolvek::bench {

void ensureApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps referring to argc and argv, so they are static to outlive this call.
    static int argc = 1;
    static char name[] = "tolvek_bench";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
}

} // namespace tolvek::bench
