#pragma once

#include "host/channel_registry.h"

#include <QHash>

namespace tolvek::runner {

/// The runner's channel registry: one handler per channel name, called on the main thread.
class ChannelHub final : public host::ChannelRegistry
{
public:
    void setHandler(const QString &channel, Handler handler) override;
    void send(const QString &channel, const QByteArray &message, ReplyFn reply) override;
    bool hasHandler(const QString &channel) const { return m_handlers.contains(channel); }

private:
    QHash<QString, Handler> m_handlers;
};

} // namespace tolvek::runner
