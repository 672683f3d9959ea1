#pragma once

#include "plugin_registry.h"

namespace tolvek::runner {

/// Gives every plug-in a registrar on the runner's channel hub and main window.
class HostPluginRegistry final : public PluginRegistry
{
public:
    HostPluginRegistry(host::ChannelRegistry &channels, QWidget *window) : m_channels(channels), m_window(window) {}
    std::unique_ptr<Registrar> registrarFor(const QString &key) override
    {
        return std::make_unique<Registrar>(key, m_channels, m_window);
    }

private:
    host::ChannelRegistry &m_channels;
    QWidget *m_window;
};

} // namespace tolvek::runner
