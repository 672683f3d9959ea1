#pragma once

#include "core/support/support_service.h"

#include <QCoro/QCoroFuture>
#include <QFuture>

#include <optional>

namespace tolvek::test {

/// The support service as the notice and the badge meet it: a scripted conversation, and seen marks counted.
class FakeSupport final : public SupportService
{
public:
    QCoro::Task<ChatAbruf> fetch(qint64 since) override
    {
        sinces.append(since);
        if (halten)
            co_await *halten;
        ++fertig;
        co_return antwort;
    }
    QCoro::Task<> markSeen() override
    {
        ++gesehen;
        ungelesen().melden(0);
        co_return;
    }

    static ChatMessage nachricht(qint64 id, bool vomSupport, const QString &body)
    {
        ChatMessage m;
        m.id = id;
        m.fromSupporter = vomSupport;
        m.body = body;
        return m;
    }

    ChatAbruf antwort{QList<ChatMessage>{}, {}};
    QList<qint64> sinces;
    int fertig = 0;
    int gesehen = 0;
    /// Holds every fetch until the test finishes it.
    std::optional<QFuture<void>> halten;
};

} // namespace tolvek::test
