#pragma once

#include <QString>

#include <vector>

namespace tolvek::test {

/// A loopback port on which connections are never completed: its listen queue is full, so the kernel drops
/// new connection attempts and a client waits in "connecting" until its own time-out.
class StalledListener
{
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener &) = delete;
    StalledListener &operator=(const StalledListener &) = delete;

    /// False when the port could not be set up.
    bool isReady() const { return m_port != 0; }
    /// "http://127.0.0.1:<port>"
    QString baseUrl() const;

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    quint16 m_port = 0;
};

} // namespace tolvek::test
