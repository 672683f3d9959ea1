/*
 * Makes a loopback port that stalls its clients by filling the queue of a listening socket that
 * never accepts. The constructor opens filler connections until one fails to complete, and only
 * then stores the port; until that point `m_port` stays 0, which `isReady` reports as false. The
 * sockets stay open until the destructor, because they keep the queue full.
 */
#include "support/stalled_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvek::test {

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// True when a non-blocking connect to `port` completes within a moment.
bool connects(int fd, quint16 port)
{
    const sockaddr_in address = loopback(port);
    // A non-blocking connect usually returns before the handshake is done, so the poll below gives
    // it 200 ms.
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return true;
    pollfd wait{fd, POLLOUT, 0};
    return ::poll(&wait, 1, 200) == 1 && (wait.revents & POLLOUT);
}

} // namespace

StalledListener::StalledListener()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 0) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    // Port 0 let the kernel choose; `getsockname` has put the real number into `address`.
    const quint16 port = ntohs(address.sin_port);
    // Connections that are never accepted fill the queue; the first one that does not complete shows it full.
    for (int i = 0; i < 8; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (filler < 0)
            return;
        // Stored before the attempt, so that the destructor also closes the filler that hangs.
        m_fillers.push_back(filler);
        if (!connects(filler, port)) {
            m_port = port;
            return;
        }
    }
}

StalledListener::~StalledListener()
{
    for (int fd : m_fillers)
        ::close(fd);
    if (m_listener >= 0)
        ::close(m_listener);
}

QString StalledListener::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

} // namespace tolvek::test
