/*
 * Provides loopback addresses for two failures: a server that hangs and one that is down.
 */
#include "support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support
{

namespace
{

/// A socket bound to a free loopback port; `port` gets the port.
int BindLoopback(int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // sin_port stays 0, so the system picks a free port, which getsockname then reads back.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

std::string Root(int port)
{
    return "http://127.0.0.1:" + std::to_string(port);
}

} // namespace

BlackHole::BlackHole()
{
    // Nothing calls accept: the kernel completes the handshake from the backlog, and the client
    // waits for a reply.
    m_fd = BindLoopback(m_port);
    ::listen(m_fd, 16);
}

BlackHole::~BlackHole()
{
    ::close(m_fd);
}

std::string BlackHole::BaseUrl() const
{
    return Root(m_port);
}

std::string ClosedPortUrl()
{
    int port = 0;
    ::close(BindLoopback(port));
    return Root(port);
}

} // namespace testing_support
