#pragma once

#include "host/channel_registry.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;

namespace tolvek::runner {

/// Answers one method call of a plug-in channel; the first of the three calls answers, later ones do nothing.
/// A result dropped unanswered answers with an error, so that the caller never waits for good.
class MethodResult
{
public:
    explicit MethodResult(host::ChannelRegistry::ReplyFn reply) : m_reply(std::move(reply)) {}
    ~MethodResult();
    MethodResult(const MethodResult &) = delete;
    MethodResult &operator=(const MethodResult &) = delete;

    /// A value the codec cannot carry answers with the error "bad_result" instead.
    void success(const QVariant &value = {});
    void error(const QString &code, const QString &message, const QVariant &details = {});
    void notImplemented();

private:
    host::ChannelRegistry::ReplyFn m_reply;
};

using MethodHandler =
    std::function<void(const QString &method, const QVariant &arguments, std::shared_ptr<MethodResult> result)>;

/// What a plug-in receives at registration: its channels and the main window.
class Registrar
{
public:
    Registrar(QString key, host::ChannelRegistry &channels, QWidget *window)
        : m_key(std::move(key)), m_channels(channels), m_window(window)
    {}
    virtual ~Registrar() = default;

    const QString &key() const { return m_key; }
    QWidget *window() const { return m_window; }
    /// Answers method calls on `channel` with `handler`.
    virtual void addMethodChannel(const QString &channel, MethodHandler handler);

private:
    QString m_key;
    host::ChannelRegistry &m_channels;
    QWidget *m_window;
};

/// Hands out one registrar per plug-in key.
class PluginRegistry
{
public:
    virtual ~PluginRegistry() = default;
    virtual std::unique_ptr<Registrar> registrarFor(const QString &key) = 0;
};

/// Registers the runner's plug-ins in their fixed order.
void registerGeneratedPlugins(PluginRegistry &registry);

} // namespace tolvek::runner
