#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>

namespace tolvek::host {
class ChannelRegistry;
}

namespace tolvek {

/// The outcome of a call on a native channel.
struct MethodCallResult
{
    bool ok = false;
    /// Nobody answers this channel or method on this platform; the feature is then off.
    bool notImplemented = false;
    QVariant value;
    QString errorCode;
    QString errorMessage;
};

/// A named channel to one of the host's plug-ins. Arguments and results are encoded for the trip, so
/// each side works on its own copy. A call that no handler answers fails at once; one whose reply is dropped
/// unanswered fails with "no_reply"; arguments the codec cannot carry fail with "bad_arguments" unsent.
class MethodChannel
{
public:
    explicit MethodChannel(QString name) : m_name(std::move(name)) {}

    QCoro::Task<MethodCallResult> invoke(QString method, QVariant arguments = {}) const;

    /// Takes the calls that the host's side makes on this channel: each one's method and its decoded arguments go
    /// to `handler`, and the caller gets an empty answer. Nothing without a registry (no host, so no calls).
    void setMethodCallHandler(std::function<void(const QString &method, const QVariant &arguments)> handler) const;

    const QString &name() const { return m_name; }

    /// The host's channel registry; set once by the entry point (none in tests without a host).
    static void setRegistry(host::ChannelRegistry *registry);

private:
    QString m_name;
};

} // namespace tolvek
