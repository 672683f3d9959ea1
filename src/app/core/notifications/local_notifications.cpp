/*
 * Hands out one shared instance, built on first use, whose coroutines finish at once without
 * reading their arguments, so awaiting them changes nothing in whatever order.
 */
#include "core/notifications/local_notifications.h"

namespace tolvek {

LocalNotifications &LocalNotifications::instance()
{
    static LocalNotifications notifications;
    return notifications;
}

QCoro::Task<> LocalNotifications::init()
{
    co_return;
}

QCoro::Task<> LocalNotifications::erlaubnisHolen()
{
    co_return;
}

QCoro::Task<> LocalNotifications::showExpiryWarning(int, std::optional<QDate>)
{
    co_return;
}

QCoro::Task<> LocalNotifications::showUpdateTurn(QString)
{
    co_return;
}

} // namespace tolvek
