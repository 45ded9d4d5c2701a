/*
 * Relays HTTP between clients and a loopback server and records the requests on the way. One
 * thread accepts connections and starts a relay thread for each. A relay reads a whole request,
 * records it, sends it over a new upstream connection and passes the reply back before it reads
 * the next. `m_mutex` guards the recorded requests and additions to the relay list, and `m_stop`
 * ends the waiting loops so that the destructor can join the threads.
 */
#include "support/WireTap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <stdexcept>

namespace testing_support
{

namespace
{

/// Reads more bytes into `buffer`; false at the end of the stream, an error or `stop`.
bool ReadMore(int fd, std::string &buffer, const std::atomic<bool> &stop)
{
    while (!stop)
    {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 100 ms instead of blocking in recv, so a raised `stop` is noticed
        // even on a silent connection.
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0)
        {
            return false;
        }
        if (ready == 0)
        {
            continue;
        }
        char chunk[16384];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
        {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    return false;
}

bool WriteAll(int fd, const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer
        // an error result instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
        {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string Lower(std::string text)
{
    for (char &c : text)
    {
        // tolower is undefined for negative values, which a plain char can hold, so the character
        // goes through unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// `head` and `body` keep the received bytes for passing on, while `headers` and `firstLine` are
// parsed copies for the record.
struct Message
{
    std::string head; // up to and including the blank line
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string firstLine;
};

/// One HTTP message framed by Content-Length (no length: none for a request, to the end for a reply).
std::optional<Message> ReadMessage(int fd, std::string &buffer, bool isReply, const std::atomic<bool> &stop)
{
    std::size_t end;
    // Searches before it reads, because an earlier read may already have brought in this message.
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
    {
        if (!ReadMore(fd, buffer, stop))
        {
            return std::nullopt;
        }
    }
    Message message;
    message.head = buffer.substr(0, end + 4);
    buffer.erase(0, end + 4);
    std::optional<std::size_t> length;
    std::size_t lineStart = 0;
    // Stops at the blank line, where the line break sits at `lineStart` itself. In "GET /
    // HTTP/1.1\r\nA: b\r\n\r\n" the lines start at 0 and 16, and the blank one at 22 ends the
    // walk.
    for (std::size_t at; (at = message.head.find("\r\n", lineStart)) != std::string::npos && at > lineStart;
         lineStart = at + 2)
    {
        const std::string line = message.head.substr(lineStart, at - lineStart);
        if (lineStart == 0)
        {
            message.firstLine = line;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos)
        {
            continue;
        }
        std::string value = line.substr(colon + 1);
        // For an empty or all-blank value the search gives npos, and erasing that many characters
        // leaves an empty string.
        value.erase(0, value.find_first_not_of(' '));
        message.headers.emplace_back(line.substr(0, colon), value);
        if (Lower(line.substr(0, colon)) == "content-length")
        {
            length = std::stoul(value);
        }
    }
    if (length)
    {
        while (buffer.size() < *length)
        {
            if (!ReadMore(fd, buffer, stop))
            {
                return std::nullopt;
            }
        }
        message.body = buffer.substr(0, *length);
        // Bytes past the body stay in `buffer` as the start of the next message on this
        // connection.
        buffer.erase(0, *length);
    }
    else if (isReply)
    {
        // Reads until ReadMore gives up, which for a server that closes after its reply is the end
        // of the body.
        while (ReadMore(fd, buffer, stop))
        {
        }
        message.body = std::move(buffer);
        buffer.clear();
    }
    return message;
}

int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// The pointer leads into this Request's own headers. Requests() returns copies, so the caller must
// hold on to the copy while using it.
const std::string *WireTap::Request::Header(const std::string &name) const
{
    for (const auto &[key, value] : headers)
    {
        if (key == name)
        {
            return &value;
        }
    }
    return nullptr;
}

WireTap::WireTap(int upstreamPort) : m_upstreamPort(upstreamPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays 0, so the system picks a free one at bind, and getsockname then writes the
    // chosen port back into `address`.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(m_listen, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &size) != 0)
    {
        throw std::runtime_error("wire tap: cannot listen on loopback");
    }
    m_port = ntohs(address.sin_port);
    // Started last, as the new thread uses the listening socket at once.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

WireTap::~WireTap()
{
    // The acceptor is joined before the relays, so the list can no longer grow while it is walked.
    // The listening socket closes last because the acceptor polls it.
    m_stop = true;
    m_acceptor.join();
    for (std::thread &relay : m_relays)
    {
        relay.join();
    }
    ::close(m_listen);
}

std::string WireTap::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::vector<WireTap::Request> WireTap::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void WireTap::Clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void WireTap::AcceptLoop()
{
    while (!m_stop)
    {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
        {
            continue;
        }
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
        {
            continue;
        }
        std::lock_guard lock(m_mutex);
        m_relays.emplace_back([this, client] { Relay(client); });
    }
}

void WireTap::Relay(int client)
{
    std::string fromClient;
    while (auto request = ReadMessage(client, fromClient, false, m_stop))
    {
        Request seen;
        const auto space = request->firstLine.find(' ');
        seen.method = request->firstLine.substr(0, space);
        // In "PUT /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 10 - 3 - 1 = 6
        // characters from 4 on.
        seen.target = request->firstLine.substr(space + 1, request->firstLine.rfind(' ') - space - 1);
        seen.headers = request->headers;
        seen.body = request->body;
        {
            // Recorded before it is passed on, so a client that has its reply finds the request in
            // Requests(). The lock ends before the network calls, which can take long.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(std::move(seen));
        }
        // Each request on its own connection upstream, closed after the reply, so replies need no
        // framing beyond what the server sends.
        const int server = Connect(m_upstreamPort);
        if (server < 0 || !WriteAll(server, request->head + request->body))
        {
            if (server >= 0)
            {
                ::close(server);
            }
            break;
        }
        std::string fromServer;
        auto reply = ReadMessage(server, fromServer, true, m_stop);
        ::close(server);
        if (!reply || !WriteAll(client, reply->head + reply->body))
        {
            break;
        }
    }
    ::close(client);
}

} // namespace testing_support
