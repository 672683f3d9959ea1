#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <optional>

namespace tolvek {

/// System notifications about the provider account's expiry and a waiting update. The desktop build shows
/// none: `init` leaves the service disabled, so asking for the permission and both show operations return at
/// once. Callers use it all the same, so that they need not know the platform.
class LocalNotifications
{
public:
    static LocalNotifications &instance();

    /// Sets the service up where the platform offers one; here it stays disabled.
    QCoro::Task<> init();
    /// Asks for the permission to notify, once per process, while enabled.
    QCoro::Task<> erlaubnisHolen();
    /// `days` until the provider account expires (below 0: expired), `date` the expiry date when known.
    QCoro::Task<> showExpiryWarning(int days, std::optional<QDate> date);
    /// Announces that the update to `version` may now be installed.
    QCoro::Task<> showUpdateTurn(QString version);

    bool enabled() const { return false; }

private:
    LocalNotifications() = default;
};

} // namespace tolvek
