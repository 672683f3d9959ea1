#pragma once

#include "host/host_api.h"

#include <QApplication>

namespace tolvek::runner {

/// The application object: an exception that escapes an event handler is caught here and handed to the
/// handler that App installed, instead of tearing down the event loop.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

    bool notify(QObject *receiver, QEvent *event) override;

    /// App writes its handler here (through TolvekHost::errorHandler).
    TolvekErrorHandler errorHandler = nullptr;

private:
    void report(const char *text);
};

} // namespace tolvek::runner
