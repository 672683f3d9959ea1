#include "channel_hub.h"

namespace tolvek::runner {

void ChannelHub::setHandler(const QString &channel, Handler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

void ChannelHub::send(const QString &channel, const QByteArray &message, ReplyFn reply)
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd()) {
        if (reply)
            reply({});
        return;
    }
    // A copy, so that a handler may replace itself while it runs.
    const Handler handler = it.value();
    handler(message, reply ? std::move(reply) : ReplyFn([](const QByteArray &) {}));
}

} // namespace tolvek::runner
