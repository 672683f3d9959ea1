/*
 * Carries method calls between the app and the host's plug-ins as encoded byte messages over one
 * shared registry. Outgoing calls are encoded, sent, and awaited through a future that the
 * registry's reply callback resolves; the envelope is then decoded into a `MethodCallResult`.
 * Incoming calls take the opposite way through a handler stored under the channel's name.
 * `setRegistry` has to run first: until then handlers are not registered and calls end as not
 * implemented.
 */
#include "core/utils/method_channel.h"

#include "host/channel_registry.h"
#include "host/method_codec.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <atomic>

namespace tolvek {

namespace {

host::ChannelRegistry *&registry()
{
    static host::ChannelRegistry *instance = nullptr;
    return instance;
}

// Resolves a call exactly once: with the reply, or with an error when the registry drops the reply unanswered.
class PendingReply
{
public:
    PendingReply() { m_promise.start(); }
    // Runs after a normal reply too, where `answer` ignores it; it counts only when the last copy
    // of the callback goes unanswered.
    ~PendingReply() { answer(host::MethodCodec::encodeDropped()); }
    PendingReply(const PendingReply &) = delete;
    PendingReply &operator=(const PendingReply &) = delete;

    QFuture<QByteArray> future() { return m_promise.future(); }

    void answer(const QByteArray &envelope)
    {
        // The atomic exchange lets just the first answer through, even if two arrive from
        // different threads.
        if (m_answered.exchange(true))
            return;
        m_promise.addResult(envelope);
        m_promise.finish();
    }

private:
    QPromise<QByteArray> m_promise;
    std::atomic_bool m_answered = false;
};

} // namespace

void MethodChannel::setRegistry(host::ChannelRegistry *r)
{
    registry() = r;
}

void MethodChannel::setMethodCallHandler(
    std::function<void(const QString &method, const QVariant &arguments)> handler) const
{
    host::ChannelRegistry *r = registry();
    if (!r)
        return;
    // An empty handler unregisters the channel; wrapped in the lambda below, it would throw on the
    // first call.
    if (!handler) {
        r->setHandler(m_name, {});
        return;
    }
    r->setHandler(
        m_name, [handler = std::move(handler)](const QByteArray &message, const host::ChannelRegistry::ReplyFn &reply) {
            const std::optional<host::MethodCodec::Call> call = host::MethodCodec::decodeCall(message);
            if (!call) {
                reply(host::MethodCodec::encodeError(QStringLiteral("bad_message"),
                                                     QStringLiteral("undecodable method call"))
                          .bytes);
                return;
            }
            handler(call->method, call->arguments);
            reply(host::MethodCodec::encodeSuccess({}).bytes);
        });
}

QCoro::Task<MethodCallResult> MethodChannel::invoke(QString method, QVariant arguments) const
{
    // Copied before the wait, so nothing after `co_await` reads this object, which may be gone by
    // then.
    const QString channel = m_name;
    MethodCallResult result;
    const host::MethodCodec::Encoded call = host::MethodCodec::encodeCall(method, arguments);
    if (!call.ok()) {
        result.errorCode = QStringLiteral("bad_arguments");
        result.errorMessage = QStringLiteral("Argumente fuer %1 nicht sendbar: %2").arg(channel, call.error);
        co_return result;
    }
    QByteArray envelope;
    if (host::ChannelRegistry *r = registry()) {
        // Shared because the promise cannot be copied, while the callback that holds it may need
        // to be.
        auto pending = std::make_shared<PendingReply>();
        QFuture<QByteArray> future = pending->future();
        // Only the reply holds the pending call, so a registry that drops the reply resolves it.
        r->send(channel, call.bytes,
                [pending = std::move(pending)](const QByteArray &reply) { pending->answer(reply); });
        envelope = co_await future;
    }
    // Empty either because there is no registry or because the reply itself was empty; both count
    // as not implemented, unlike a dropped reply, whose envelope is decoded below.
    if (envelope.isEmpty()) {
        result.notImplemented = true;
        result.errorCode = QStringLiteral("MissingPluginException");
        result.errorMessage =
            QStringLiteral("MissingPluginException(No implementation found for method %1 on channel %2)")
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
    // On failure `value` holds the error details, so callers must check `ok` before reading it as
    // a result.
    result.value = reply->ok ? reply->result : reply->errorDetails;
    result.errorCode = reply->errorCode;
    result.errorMessage = reply->errorMessage;
    co_return result;
}

} // namespace tolvek
