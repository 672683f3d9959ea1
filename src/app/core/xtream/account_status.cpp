/*
 * Fetches the provider account over the network and derives from its expiry how many days remain.
 * refresh fills the observable account, daysLeft combines it with the injected clock, and
 * isExpiringSoon builds on that, so both answer from the last successful fetch.
 */
#include "core/xtream/account_status.h"

#include "core/config/app_settings.h"
#include "core/utils/clock.h"
#include "core/xtream/xtream_client.h"

namespace tolvek {

bool operator==(const XtreamAccount &a, const XtreamAccount &b)
{
    return a.status == b.status && a.expiresAt == b.expiresAt && a.trial == b.trial &&
           a.activeConnections == b.activeConnections && a.maxConnections == b.maxConnections;
}

AccountStatus::AccountStatus(Clock *clock) : m_clock(clock ? clock : &Clock::system()) {}

AccountStatus &AccountStatus::instance()
{
    static AccountStatus status;
    return status;
}

QCoro::Task<void> AccountStatus::refresh()
{
    const AppSettings &settings = AppSettings::instance();
    if (settings.xtreamHost.isEmpty())
        co_return;
    const XtreamClient client(settings.xtreamConfig());
    const ProviderResult<XtreamAccount> result = co_await client.getAccountInfo();
    if (result.ok())
        account.set(result.value);
}

std::optional<int> AccountStatus::daysLeft() const
{
    const std::optional<XtreamAccount> &current = account.value();
    if (!current || !current->expiresAt)
        return std::nullopt;
    return daysUntil(*current->expiresAt, m_clock->nowMicros());
}

int AccountStatus::daysUntil(const QDateTime &expiry, qint64 nowMicros)
{
    // Milliseconds become microseconds to match the clock; 36 hours left gives 1, and 12 hours
    // past the expiry gives 0.
    const qint64 micros = expiry.toMSecsSinceEpoch() * 1000 - nowMicros;
    return static_cast<int>(micros / 86'400'000'000LL);
}

bool AccountStatus::isExpiringSoon() const
{
    const std::optional<int> days = daysLeft();
    // 7 days 23 hours still count as 7, and an expiry already passed also gives true.
    return days && *days <= 7;
}

} // namespace tolvek
