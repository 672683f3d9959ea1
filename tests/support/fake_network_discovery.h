#pragma once

#include "core/library/network_discovery.h"
#include "core/utils/scheduler.h"
#include "support/fake_scheduler.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <utility>

namespace tolvek::test {

// Interface addresses as strings only: nothing is ever sent to them.
struct FakeInterfaces final : InterfaceLister
{
    explicit FakeInterfaces(QStringList list) : list(std::move(list)) {}
    QStringList addresses() override { return list; }
    QStringList list;
};

// Answers from a table of open ports, after `delayMs` (or the host's own delay in `hostDelayMs`) on the test's
// scheduler or, for a port in `silent`, never; records every call.
struct FakeProber final : PortProber
{
    explicit FakeProber(FakeScheduler &scheduler) : scheduler(scheduler) {}
    QCoro::Task<bool> probe(QString ip, int port, qint64 timeoutMs) override
    {
        calls << std::make_pair(ip, port);
        timeouts.insert(port, timeoutMs);
        const bool open = table.value(ip).contains(port);
        // A silent port answers long after every test has ended.
        const qint64 wartenMs = silent.contains(port) ? qint64(1) << 40 : hostDelayMs.value(ip, delayMs);
        if (wartenMs > 0)
            co_await SchedulerPause{scheduler, wartenMs};
        co_return open;
    }
    FakeScheduler &scheduler;
    QHash<QString, QSet<int>> table;
    QHash<QString, qint64> hostDelayMs;
    QSet<int> silent;
    qint64 delayMs = 0;
    QList<std::pair<QString, int>> calls;
    QHash<int, qint64> timeouts;
};

struct FakeResolver final : ReverseResolver
{
    QCoro::Task<std::optional<QString>> lookup(QString ip, qint64) override
    {
        asked << ip;
        co_return names.contains(ip) ? std::optional(names.value(ip)) : std::nullopt;
    }
    QHash<QString, QString> names;
    QStringList asked;
};

} // namespace tolvek::test
