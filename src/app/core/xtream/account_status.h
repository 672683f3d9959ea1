#pragma once

#include "core/utils/observable.h"
#include "core/xtream/xtream_config.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tolvek {

class Clock;

/// Field by field; lets the account be an observable value.
bool operator==(const XtreamAccount &a, const XtreamAccount &b);

/// The provider account of the current access and how long it still runs.
class AccountStatus
{
public:
    explicit AccountStatus(Clock *clock = nullptr);
    AccountStatus(const AccountStatus &) = delete;
    AccountStatus &operator=(const AccountStatus &) = delete;

    static AccountStatus &instance();

    /// None until the first successful refresh.
    Observable<std::optional<XtreamAccount>> account;

    /// Asks the provider again; a failure keeps the previous account. Nothing happens without a host.
    QCoro::Task<void> refresh();

    /// Whole days until the expiry, truncated toward zero; none without an account or an expiry.
    std::optional<int> daysLeft() const;
    /// Whole days from `nowMicros` until `expiry`, truncated toward zero.
    static int daysUntil(const QDateTime &expiry, qint64 nowMicros);
    bool isExpiringSoon() const;

private:
    Clock *m_clock;
};

} // namespace tolvek
