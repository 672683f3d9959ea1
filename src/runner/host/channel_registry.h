#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace tolvek::host {

/// The registry of named message channels between App and the runner's plug-ins. Messages are encoded
/// with MethodCodec; every side decodes its own copy.
class ChannelRegistry
{
public:
    /// Receives the reply envelope; an empty envelope means that nobody handles the channel or method.
    using ReplyFn = std::function<void(const QByteArray &envelope)>;
    using Handler = std::function<void(const QByteArray &message, ReplyFn reply)>;

    virtual ~ChannelRegistry() = default;

    /// Installs the handler of a channel; an empty handler removes it.
    virtual void setHandler(const QString &channel, Handler handler) = 0;
    /// Delivers a message. Without a handler the reply comes at once, empty.
    virtual void send(const QString &channel, const QByteArray &message, ReplyFn reply) = 0;
};

} // namespace tolvek::host
