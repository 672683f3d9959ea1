#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

namespace tolvek {

/// Hands a stream to another player application. This system offers none, so `anzahl` answers 0 and the
/// button that would use it stays hidden.
class ExternerPlayer
{
public:
    /// How many external player applications the device offers; asked once per process.
    static QCoro::Task<int> anzahl();

    /// Hands the address (moved onto the server address in use) to an external application; true when the
    /// system accepted it. Failures are logged and answered with false.
    static QCoro::Task<bool> oeffnen(QString address, std::chrono::milliseconds position, QString reason);
};

} // namespace tolvek
