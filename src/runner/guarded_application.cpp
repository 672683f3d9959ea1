/*
 * Wraps event delivery in a catch-all and passes what it caught to App's handler or to standard
 * error.
 */
#include "guarded_application.h"

#include <cstdio>
#include <exception>

namespace tolvek::runner {

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report(e.what());
    } catch (...) {
        report("unbekannte Ausnahme");
    }
    // The event whose handler threw counts as not handled.
    return false;
}

void GuardedApplication::report(const char *text)
{
    if (errorHandler)
        errorHandler(text);
    else
        std::fprintf(stderr, "Unbehandelte Ausnahme: %s\n", text);
}

} // namespace tolvek::runner
