#include "core/utils/method_channel.h"

#include "host/channel_registry.h"
#include "host/method_codec.h"

#include <QFuture>
#include <QPromise>
#include <QCoro/QCoroFuture>

namespace tolvek {

namespace {

host::ChannelRegistry *&registry()
{
    static host::ChannelRegistry *instance = nullptr;
    return instance;
}

} // namespace

void MethodChannel::setRegistry(host::ChannelRegistry *r)
{
    registry() = r;
}

QCoro::Task<MethodCallResult> MethodChannel::invoke(QString method, QVariant arguments) const
{
    const QString channel = m_name;
    QByteArray envelope;
    if (host::ChannelRegistry *r = registry()) {
        auto promise = std::make_shared<QPromise<QByteArray>>();
        QFuture<QByteArray> future = promise->future();
        promise->start();
        r->send(channel, host::MethodCodec::encodeCall(method, arguments), [promise](const QByteArray &reply) {
            promise->addResult(reply);
            promise->finish();
        });
        envelope = co_await future;
    }
    MethodCallResult result;
    if (envelope.isEmpty()) {
        result.notImplemented = true;
        result.errorCode = QStringLiteral("MissingPluginException");
        result.errorMessage = QStringLiteral("MissingPluginException(No implementation found for method %1 on channel %2)")
                                  .arg(method, channel);
        co_return result;
    }
    const auto reply = host::MethodCodec::decodeReply(envelope);
    if (!reply) {
        result.errorCode = QStringLiteral("bad_reply");
        result.errorMessage = QStringLiteral("Antwort auf %1 nicht lesbar").arg(channel);
        co_return result;
    }
    result.ok = reply->ok;
    result.value = reply->ok ? reply->result : reply->errorDetails;
    result.errorCode = reply->errorCode;
    result.errorMessage = reply->errorMessage;
    co_return result;
}

} // namespace tolvek
