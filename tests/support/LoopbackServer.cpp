#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace testing_support
{

namespace
{

bool EqualsIgnoringCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  // tolower is undefined for negative values, which a
                                                  // plain char can hold, hence the casts.
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

std::string Trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

const std::string *LoopbackServer::Request::Header(const std::string &name) const
{
    for (const auto &header : headers)
    {
        if (EqualsIgnoringCase(header.first, name))
        {
            return &header.second;
        }
    }
    return nullptr;
}

LoopbackServer::Reply LoopbackServer::Answer(int status, const std::string &body, const std::string &extraHeaders)
{
    Reply reply;
    // `extraHeaders` must end its lines with CRLF itself, because the blank line that ends the
    // head follows directly. A body of "ok" gives Content-Length: 2.
    reply.raw = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
                extraHeaders + "\r\n" + body;
    return reply;
}

LoopbackServer::LoopbackServer(Handler handler) : m_handler(std::move(handler))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        ::pipe2(m_stopPipe, O_CLOEXEC) != 0)
    {
        throw std::runtime_error("cannot listen on loopback");
    }
    m_port = ntohs(address.sin_port);
    // Started last, since the loop uses the listening socket and the pipe set up above.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer()
{
    // The flag is set before the byte is written, and the byte wakes a poll that has no timeout.
    m_stopping = true;
    (void)!::write(m_stopPipe[1], "x", 1);
    // Once this thread has ended, m_threads and m_fds can no longer grow.
    m_acceptThread.join();
    {
        std::lock_guard lock(m_mutex);
        // Shutting down makes a blocked recv or send return. Closing here instead could let the
        // descriptor number be reused while a thread still works with it.
        for (int fd : m_fds)
        {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    // Joined without the lock, because Serve takes m_mutex to record a request and would otherwise
    // deadlock with this loop.
    for (auto &thread : m_threads)
    {
        thread.join();
    }
    for (int fd : m_fds)
    {
        ::close(fd);
    }
    ::close(m_listen);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

std::string LoopbackServer::Url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackServer::AcceptLoop()
{
    for (;;)
    {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0)
        {
            return;
        }
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
        {
            continue;
        }
        const int connection = ++m_connections;
        std::lock_guard lock(m_mutex);
        m_fds.push_back(fd);
        m_threads.emplace_back([this, fd, connection] { Serve(fd, connection); });
    }
}

bool LoopbackServer::WriteAll(int fd, const char *data, std::size_t size)
{
    while (size > 0)
    {
        // send may take fewer bytes than asked, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; a SIGPIPE would end the test process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
        {
            return false;
        }
        m_bytesSent += static_cast<std::size_t>(n);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void LoopbackServer::Serve(int fd, int connection)
{
    std::string buffer;
    char chunk[4096];
    for (;;)
    {
        // Read one request: the head, then Content-Length bytes of body.
        std::size_t headEnd;
        // The buffer is searched before reading, since it may already hold the next request from
        // an earlier recv.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0 || m_stopping)
            {
                return;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        Request request;
        request.connection = connection;
        const std::string head = buffer.substr(0, headEnd);
        std::size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const auto space = requestLine.find(' ');
        request.method = requestLine.substr(0, space);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target starts at 4 and has 6 - 3
        // - 1 = 2 characters: "/a".
        request.target = requestLine.substr(space + 1, requestLine.rfind(' ') - space - 1);
        std::size_t contentLength = 0;
        while (lineEnd != std::string::npos && lineEnd < head.size())
        {
            // lineEnd stands on the CRLF before the header to be read. The last header has no CRLF
            // after it within head, so it takes the rest and ends the loop.
            const std::size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line =
                head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            if (const auto colon = line.find(':'); colon != std::string::npos)
            {
                request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
                if (EqualsIgnoringCase(request.headers.back().first, "Content-Length"))
                {
                    contentLength = std::strtoul(request.headers.back().second.c_str(), nullptr, 10);
                }
            }
            lineEnd = next;
        }
        buffer.erase(0, headEnd + 4);
        while (buffer.size() < contentLength)
        {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0 || m_stopping)
            {
                return;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        request.body = buffer.substr(0, contentLength);
        // Bytes past the body belong to the next request and stay in the buffer.
        buffer.erase(0, contentLength);
        {
            // Recorded before the handler runs, so a request that never gets an answer still shows
            // up in Requests().
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }

        const Reply reply = m_handler(request);
        if (reply.hang)
        {
            // Input is read and dropped until the client closes or the destructor shuts the socket
            // down.
            while (!m_stopping && ::recv(fd, chunk, sizeof chunk, 0) > 0)
            {
            }
            return;
        }
        if (!WriteAll(fd, reply.raw.data(), reply.raw.size()))
        {
            return;
        }
        const std::string zeros(64 * 1024, '\0');
        for (std::size_t left = reply.streamBytes; left > 0 && !m_stopping;)
        {
            const std::size_t n = std::min(left, zeros.size());
            if (!WriteAll(fd, zeros.data(), n))
            {
                return;
            }
            left -= n;
        }
        // A streamed reply ends the connection even when close is not set. The descriptor stays in
        // m_fds and is closed by the destructor.
        if (reply.close || reply.streamBytes > 0)
        {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

} // namespace testing_support
