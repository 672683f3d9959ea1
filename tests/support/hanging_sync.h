#pragma once

#include "core/sync/sync_service.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

namespace tolvek::test {

/// A sync whose check for newer data never ends; it counts the checks.
class HangingSync final : public SyncService
{
public:
    HangingSync() { m_nie.start(); }
    QCoro::Task<> holenWennNeuer() override
    {
        ++gefragt;
        const QFuture<void> nie = m_nie.future();
        co_await nie;
    }
    int gefragt = 0;

private:
    QPromise<void> m_nie;
};

} // namespace tolvek::test
