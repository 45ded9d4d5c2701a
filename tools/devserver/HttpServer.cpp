/*
 * Serves HTTP/1.x on one event-loop thread and a pool of workers. The loop accepts sockets,
 * gathers bytes until a whole request is buffered, and queues it as a job; a worker runs the
 * handler, writes the reply to the socket itself, and reports the descriptor back through m_done
 * and the m_wake eventfd. The loop then closes the connection or looks for the next request on it.
 * Connections belong to the loop thread, while m_jobs and m_done are shared under m_mutex. Bind
 * must succeed before Run, and Run does the shutdown that Stop asks for.
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace devserver
{

namespace
{

using Clock = std::chrono::steady_clock;

const char *Reason(int status)
{
    switch (status)
    {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

// The size test must come first: std::equal reads as many characters from b as a has, so a shorter
// b would be read past its end.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Returns a view into the caller's storage, so the result lives no longer than the text passed in.
// Text made up of spaces and tabs gives an empty view.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    {
        text.remove_suffix(1);
    }
    return text;
}

// Returns 0 to 15, or -1 for a character that is not a hex digit. For 'c' the result is 'c' - 'a'
// + 10 = 12.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

/// Percent-decoding; `plusIsSpace` in a query. A "%" without two hex digits stays as it is.
std::string Decode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // Both digits must lie inside the text. In "a%2" the sign is at index 1 and 1 + 2 is not
        // below the size 3, so the "%" is copied unchanged.
        if (c == '%' && i + 2 < text.size())
        {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high >= 0 && low >= 0)
            {
                // For "%2F" this is 2 * 16 + 15 = 47, a slash. The result is not looked at again,
                // so decoding happens once: "%2541" becomes "%41", not "A".
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

// Splits on "&" and "=" before decoding, so an encoded separator stays part of its value.
// "a=1&&b&c=x%26y" gives a = "1", b = "" and c = "x&y"; the empty pair is skipped.
void ParseQuery(std::string_view text, Request &request)
{
    while (!text.empty())
    {
        const auto amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty())
        {
            continue;
        }
        // The first "=" divides the pair, so "k=a=b" has the key "k" and the value "a=b".
        const auto eq = pair.find('=');
        request.query.emplace(Decode(pair.substr(0, eq), true),
                              eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1), true));
    }
}

// Builds the head up to and including the blank line, for both Send and Refuse. The length passed
// in must match the body bytes that follow, because a client on a kept connection finds the next
// reply by it.
std::string StatusHead(int status, std::string_view contentType, std::size_t length, bool keepAlive,
                       const std::vector<std::pair<std::string, std::string>> &headers)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    if (!contentType.empty())
    {
        head.append("Content-Type: ").append(contentType).append("\r\n");
    }
    head.append("Content-Length: ").append(std::to_string(length)).append("\r\n");
    for (const auto &[key, value] : headers)
    {
        head.append(key).append(": ").append(value).append("\r\n");
    }
    head.append(keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n");
    return head;
}

// Gives the numeric address without the port. For a family other than IPv4 or IPv6 the text stays
// empty.
std::string PeerAddress(const sockaddr_storage &address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
    {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in &>(address).sin_addr, text, sizeof text);
    }
    else if (address.ss_family == AF_INET6)
    {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 &>(address).sin6_addr, text, sizeof text);
    }
    return text;
}

} // namespace

// One client socket and what has been read from it. The struct does not close its descriptor when
// destroyed; Close, Run and the destructor of the server do that.
struct HttpServer::Connection
{
    // The state decides which time limit Sweep applies: idleTimeout in Idle, requestDeadline in
    // Reading, none in Busy. While Busy, a worker holds a pointer to the connection, so the loop
    // neither arms nor closes it until Resume gets it back.
    enum class State
    {
        Idle,
        Reading,
        Busy
    };
    int fd = -1;
    std::string peer;
    // Bytes received and not yet consumed. It may hold part of a request, or a whole one followed
    // by the start of the next.
    std::string in;
    State state = State::Idle;
    // When the current request began: its first byte, or the moment the previous reply was done if
    // bytes were already waiting. Later reads do not move it, so sending slowly does not extend
    // the deadline.
    Clock::time_point started;
    Clock::time_point lastActive;
    // Keeps a second "100 Continue" from going out when TakeRequest parses the same incomplete
    // request again; cleared once that request is taken.
    bool continueSent = false;
};

// A parsed request on its way to a worker. The pointer stays valid because a Busy connection is
// not erased before its worker has reported it in m_done.
struct HttpServer::Job
{
    Connection *connection = nullptr;
    Request request;
    bool keepAlive = true;
};

HttpServer::HttpServer(Handler handler, Limits limits) : m_handler(std::move(handler)), m_limits(limits)
{
    // Zero or less asks for a default of two workers per hardware thread, so 8 threads give 16.
    // hardware_concurrency may return 0 when the number is unknown, and then the lower bound of 2
    // applies.
    if (m_limits.workers <= 0)
    {
        m_limits.workers = static_cast<int>(std::max(2u, 2 * std::thread::hardware_concurrency()));
    }
}

// Does not stop or join the workers, so Run must have returned first. After Run there are no
// connections left and m_listen is -1; the loops matter when Bind was called but Run was not.
HttpServer::~HttpServer()
{
    for (const auto &[fd, connection] : m_connections)
    {
        close(fd);
    }
    for (int fd : {m_listen, m_epoll, m_wake, m_reserve})
    {
        if (fd >= 0)
        {
            close(fd);
        }
    }
}

// Returns the port actually bound, or -1 with the reason in error. It uses the first address the
// resolver gives and does not try the others.
int HttpServer::Bind(const std::string &host, int port, std::string &error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
    {
        error = "cannot resolve " + host + ": " + gai_strerror(rc);
        return -1;
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    // The listener must not block: Accept keeps calling accept4 until it reports that no client is
    // waiting, and a blocking call would halt the whole loop there.
    const int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, found->ai_protocol);
    if (fd < 0)
    {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    // Stored before the steps that can fail, so the error returns below leave the descriptor for
    // the destructor to close.
    m_listen = fd;
    const int yes = 1;
    // Lets a restarted server take its port back from connections still in TIME_WAIT; on Linux it
    // never lets two listeners share a port. SO_REUSEPORT would, so it is only set when asked for.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (m_limits.reusePort)
    {
        setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    }
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0)
    {
        error = errno == EADDRINUSE ? "port " + service + " on " + host +
                                          " is already in use (another server is listening there); not starting"
                                    : "cannot bind " + host + ":" + service + ": " + std::strerror(errno);
        return -1;
    }
    if (listen(fd, m_limits.backlog) != 0)
    {
        error = std::string("listen: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks the kernel for the real port, since port 0 lets it choose a free one and the caller
    // could not know which.
    getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
    const int boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 &>(bound).sin6_port
                                                            : reinterpret_cast<sockaddr_in &>(bound).sin_port);

    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_reserve = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (m_epoll < 0 || m_wake < 0)
    {
        error = std::string("epoll: ") + std::strerror(errno);
        return -1;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = m_listen;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &event);
    event.data.fd = m_wake;
    epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event);
    return boundPort;
}

// Runs the loop on the calling thread and returns after Stop, once the workers have ended and the
// sockets are closed.
void HttpServer::Run()
{
    for (int i = 0; i < m_limits.workers; ++i)
    {
        m_workers.emplace_back([this] { Work(); });
    }
    std::vector<epoll_event> events(512);
    auto nextSweep = Clock::now();
    while (!m_stopping.load())
    {
        // The 100 ms limit lets Sweep run when there is no traffic. On an error such as an
        // interrupted wait, count is -1 and the loop over the events is skipped.
        const int count = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 100);
        for (int i = 0; i < count; ++i)
        {
            const int fd = events[i].data.fd;
            if (fd == m_listen)
            {
                Accept();
            }
            else if (fd == m_wake)
            {
                std::uint64_t ignored = 0;
                // One read resets the eventfd counter however many workers have written to it, so
                // Resume takes the whole list. Reading before Resume matters: a worker that
                // finishes after the list was taken makes the descriptor readable again and is not
                // missed.
                [[maybe_unused]] const auto n = read(m_wake, &ignored, sizeof ignored);
                Resume();
            }
            else if (const auto it = m_connections.find(fd); it != m_connections.end())
            {
                ReadFrom(*it->second);
            }
        }
        if (Clock::now() >= nextSweep)
        {
            Sweep();
            nextSweep = Clock::now() + std::chrono::milliseconds(100);
        }
    }
    close(m_listen);
    m_listen = -1;
    {
        std::lock_guard lock(m_mutex);
        m_jobReady.notify_all();
    }
    // The workers must end before the sockets close, because they still write to them through
    // Connection pointers. Work returns only when the queue is empty, so requests already queued
    // are answered first.
    for (auto &worker : m_workers)
    {
        worker.join();
    }
    m_workers.clear();
    for (const auto &[fd, connection] : m_connections)
    {
        close(fd);
    }
    m_connections.clear();
    m_open = 0;
}

// Asks for shutdown and returns without waiting for it. It locks a mutex, so it must not be called
// from a signal handler.
void HttpServer::Stop()
{
    m_stopping = true;
    {
        // A worker tests m_stopping while holding this mutex. Taking it here means the
        // notification cannot fall between that test and the start of the worker's wait, where it
        // would be lost.
        std::lock_guard lock(m_mutex);
        m_jobReady.notify_all();
    }
    const std::uint64_t one = 1;
    // Wakes epoll_wait at once instead of leaving the loop to notice at its next timeout.
    [[maybe_unused]] const auto n = write(m_wake, &one, sizeof one);
}

void HttpServer::Accept()
{
    while (true)
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = accept4(m_listen, reinterpret_cast<sockaddr *>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
            {
                continue;
            }
            if ((errno == EMFILE || errno == ENFILE) && m_reserve >= 0)
            {
                // Out of descriptors: take the one waiting connection and close it, rather than
                // leave the listener ready forever and spin on it.
                close(m_reserve);
                const int refused = accept(m_listen, nullptr, nullptr);
                if (refused >= 0)
                {
                    close(refused);
                }
                m_reserve = open("/dev/null", O_RDONLY | O_CLOEXEC);
                continue;
            }
            return;
        }
        // Over the limit, the client is accepted and closed at once, so it sees an end instead of
        // waiting in the backlog.
        if (m_connections.size() >= m_limits.connections)
        {
            close(fd);
            continue;
        }
        const int yes = 1;
        // A reply leaves in one write; without this its last segment waits out the client's
        // delayed acknowledgement.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->peer = PeerAddress(address);
        connection->lastActive = Clock::now();
        epoll_event event{};
        // One-shot: after one event the descriptor stays silent until Arm. That keeps the loop
        // from reading a connection while a worker is using it.
        event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
        event.data.fd = fd;
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0)
        {
            close(fd);
            continue;
        }
        m_connections.emplace(fd, std::move(connection));
        ++m_open;
    }
}

// Reads until the socket has no more to give, then tries to take a request. The connection may
// have been destroyed when this returns.
void HttpServer::ReadFrom(Connection &connection)
{
    char buffer[64 * 1024];
    while (true)
    {
        const ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
        if (n > 0)
        {
            if (connection.state == Connection::State::Idle)
            {
                connection.state = Connection::State::Reading;
                connection.started = Clock::now();
            }
            connection.in.append(buffer, static_cast<std::size_t>(n));
            // Enough for the largest request allowed; more waits until that one is answered.
            if (connection.in.size() > m_limits.headerBytes + m_limits.bodyBytes + 4)
            {
                break;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            break;
        }
        // Reached at end of stream, where recv returns 0, and on errors other than the two handled
        // above. Bytes still buffered are dropped with the connection.
        Close(connection.fd);
        return;
    }
    connection.lastActive = Clock::now();
    // The result must be tested first: false means the connection no longer exists, and reading
    // its state would touch freed memory. A Busy connection stays unarmed until Resume.
    if (TakeRequest(connection) && connection.state != Connection::State::Busy)
    {
        Arm(connection);
    }
}

// Takes at most one request from the buffer and queues it. False means the connection was refused
// and destroyed; true means it is still there, either Busy or waiting for more bytes. No parsing
// position is kept, so an incomplete request is parsed from its start again when more arrives.
bool HttpServer::TakeRequest(Connection &connection)
{
    if (connection.in.empty())
    {
        return true;
    }
    const std::string_view in = connection.in;
    // The window is the largest head plus the four bytes of the blank line, so headEnd cannot
    // exceed headerBytes and a long body is not searched.
    const auto headEnd = in.substr(0, m_limits.headerBytes + 4).find("\r\n\r\n");
    if (headEnd == std::string_view::npos)
    {
        if (in.size() > m_limits.headerBytes)
        {
            Refuse(connection, 431);
            return false;
        }
        return true;
    }
    const std::string_view head = in.substr(0, headEnd);
    const auto lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    const auto lastSpace = requestLine.rfind(' ');
    // Two different spaces are needed. In "GET / HTTP/1.1" they are at 3 and 5, which leaves a
    // target of 5 - 3 - 1 = 1 character, "/".
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
    {
        Refuse(connection, 400);
        return false;
    }
    const std::string_view version = requestLine.substr(lastSpace + 1);
    const std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    if ((version != "HTTP/1.1" && version != "HTTP/1.0") || target.empty() || target.front() != '/')
    {
        Refuse(connection, 400);
        return false;
    }

    Request request;
    request.method = std::string(requestLine.substr(0, firstSpace));
    request.peer = connection.peer;
    std::size_t contentLength = 0;
    bool haveLength = false;
    bool expectContinue = false;
    std::string_view connectionHeader;
    std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
    while (!rest.empty())
    {
        const auto end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        const auto colon = line.find(':');
        // Refuses a line without a name, and one that starts with a blank, which is the old way of
        // continuing the previous header. A colon was found by then, so the line is not empty and
        // front() is valid.
        if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t')
        {
            Refuse(connection, 400);
            return false;
        }
        if (request.headers.size() >= m_limits.headerCount)
        {
            Refuse(connection, 431);
            return false;
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Length"))
        {
            std::size_t length = 0;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            // The whole value must be digits that fit: "12x" stops early, "-1" does not parse for
            // an unsigned type, and a number too large gives an error. A repeated header passes
            // only with the same length, since two lengths would leave the end of the body in
            // doubt.
            if (ec != std::errc() || ptr != value.data() + value.size() || (haveLength && length != contentLength))
            {
                Refuse(connection, 400);
                return false;
            }
            contentLength = length;
            haveLength = true;
        }
        else if (EqualsNoCase(name, "Transfer-Encoding"))
        {
            // The game always sends a length; a chunked body is not taken.
            Refuse(connection, 501);
            return false;
        }
        else if (EqualsNoCase(name, "Expect"))
        {
            expectContinue = EqualsNoCase(value, "100-continue");
        }
        else if (EqualsNoCase(name, "Connection"))
        {
            connectionHeader = value;
        }
        request.headers.emplace_back(name, value);
    }
    // Checked before the sum below, so a huge announced length cannot wrap it around, and before
    // the body has to be buffered.
    if (contentLength > m_limits.bodyBytes)
    {
        Refuse(connection, 413);
        return false;
    }
    // Head, blank line and body: with headEnd at 96 and a length of 20 the request takes 96 + 4 +
    // 20 = 120 bytes.
    const std::size_t total = headEnd + 4 + contentLength;
    if (in.size() < total)
    {
        if (expectContinue && !connection.continueSent)
        {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            [[maybe_unused]] const auto n = send(connection.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
            connection.continueSent = true;
        }
        return true;
    }

    const auto question = target.find('?');
    // Split from the query before decoding, so an encoded "?" remains part of the path. A "+" in
    // the path also stays as it is.
    request.path = Decode(target.substr(0, question), false);
    if (question != std::string_view::npos)
    {
        ParseQuery(target.substr(question + 1), request);
    }
    request.body = std::string(in.substr(headEnd + 4, contentLength));
    // HTTP/1.1 keeps the connection unless told to close; HTTP/1.0 closes it unless asked to keep
    // it.
    const bool keepAlive =
        version == "HTTP/1.1" ? !EqualsNoCase(connectionHeader, "close") : EqualsNoCase(connectionHeader, "keep-alive");
    // The views into the buffer, version and connectionHeader among them, are invalid from here
    // on, so keepAlive is worked out first. Bytes after total belong to the next request and stay.
    connection.in.erase(0, total);
    connection.continueSent = false;
    // Set before the job is queued, so that the callers, who test it on return, do not arm a
    // connection that a worker may already hold.
    connection.state = Connection::State::Busy;
    {
        std::lock_guard lock(m_mutex);
        if (m_jobs.size() < m_limits.queue)
        {
            m_jobs.push_back({&connection, std::move(request), keepAlive});
            m_jobReady.notify_one();
            return true;
        }
    }
    // The queue is full. The refusal is sent after the lock is released, so workers do not wait
    // for this send.
    Refuse(connection, 503);
    return false;
}

// Takes back the connections whose replies are done. The list is swapped out under the lock and
// handled without it, because TakeRequest locks the same mutex again.
void HttpServer::Resume()
{
    std::vector<std::pair<int, bool>> done;
    {
        std::lock_guard lock(m_mutex);
        done.swap(m_done);
    }
    const auto now = Clock::now();
    for (const auto &[fd, keepAlive] : done)
    {
        const auto it = m_connections.find(fd);
        if (it == m_connections.end())
        {
            continue;
        }
        if (!keepAlive)
        {
            Close(fd);
            continue;
        }
        Connection &connection = *it->second;
        connection.lastActive = now;
        connection.state = connection.in.empty() ? Connection::State::Idle : Connection::State::Reading;
        connection.started = now;
        // Bytes already in the buffer have left the socket, so epoll would not report them. A
        // request that arrived along with the previous one must be looked for here.
        if (TakeRequest(connection) && connection.state != Connection::State::Busy)
        {
            Arm(connection);
        }
    }
}

void HttpServer::Sweep()
{
    const auto now = Clock::now();
    // Collected first and handled afterwards, because Refuse and Close erase from the map this
    // loop walks through.
    std::vector<int> late;
    std::vector<int> idle;
    for (const auto &[fd, connection] : m_connections)
    {
        if (connection->state == Connection::State::Reading && now - connection->started > m_limits.requestDeadline)
        {
            late.push_back(fd);
        }
        else if (connection->state == Connection::State::Idle && now - connection->lastActive > m_limits.idleTimeout)
        {
            idle.push_back(fd);
        }
    }
    for (int fd : late)
    {
        Refuse(*m_connections.at(fd), 408);
    }
    for (int fd : idle)
    {
        Close(fd);
    }
}

// The descriptor is passed by value because callers read it from the Connection that erase
// destroys. Closing the socket also takes it out of epoll.
void HttpServer::Close(int fd)
{
    if (m_connections.erase(fd) > 0)
    {
        // Counted first, so that whoever sees the connection end also sees it gone from the count.
        --m_open;
        close(fd);
    }
}

// Asks for one more event. Bytes that arrived while the connection was unarmed are reported
// straight away. On failure the connection is closed, so callers must not use it afterwards.
void HttpServer::Arm(Connection &connection)
{
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.fd = connection.fd;
    if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, connection.fd, &event) != 0)
    {
        Close(connection.fd);
    }
}

// Destroys the connection, so the caller's reference is dead on return.
void HttpServer::Refuse(Connection &connection, int status)
{
    // Best effort and never waiting: a client that does not read its refusal just loses it.
    const std::string reply = StatusHead(status, "", 0, false, {});
    [[maybe_unused]] const auto n = send(connection.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    Close(connection.fd);
}

// The loop of one worker. When stopping, it goes on until the queue is empty and then returns.
void HttpServer::Work()
{
    while (true)
    {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_jobReady.wait(lock, [this] { return m_stopping.load() || !m_jobs.empty(); });
            if (m_jobs.empty())
            {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Reply reply;
        try
        {
            reply = m_handler(job.request);
        }
        catch (const std::exception &)
        {
            // A handler that throws a std::exception costs the client a 500, not the server its
            // worker.
            reply = Reply{};
            reply.status = 500;
        }
        if (reply.holdSeconds > 0)
        {
            std::unique_lock lock(m_mutex);
            // Delays the reply by holdSeconds. Waiting on the condition instead of sleeping lets
            // Stop end the delay early; this worker takes no other job meanwhile.
            m_jobReady.wait_for(lock, std::chrono::seconds(reply.holdSeconds), [this] { return m_stopping.load(); });
        }
        // During shutdown the reply announces "Connection: close", even if the client asked to
        // keep the connection.
        const bool kept = Send(*job.connection, reply, job.keepAlive && !m_stopping.load()) && job.keepAlive;
        {
            std::lock_guard lock(m_mutex);
            // The worker must not use the connection after this entry is visible, since the loop
            // may close it at once. The entry comes before the write to m_wake, so the loop finds
            // it when it wakes.
            m_done.emplace_back(job.connection->fd, kept);
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = write(m_wake, &one, sizeof one);
    }
}

// Writes the reply from the worker's thread and returns false if it could not be written in full.
// The socket does not block, so a full send buffer is waited out with poll.
bool HttpServer::Send(Connection &connection, const Reply &reply, bool keepAlive)
{
    // One deadline for the whole reply, pauses between pieces included. It is looked at when the
    // socket cannot take more data.
    const auto deadline = Clock::now() + m_limits.writeTimeout;
    const auto write = [&](std::string_view data)
    {
        while (!data.empty())
        {
            const ssize_t n = send(connection.fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n > 0)
            {
                data.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
            {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                pollfd ready{connection.fd, POLLOUT, 0};
                if (left.count() > 0 && poll(&ready, 1, static_cast<int>(left.count())) > 0)
                {
                    continue;
                }
            }
            return false;
        }
        return true;
    };
    std::string out = StatusHead(reply.status, reply.contentType, reply.body.size(), keepAlive, reply.headers);
    if (reply.chunkBytes == 0 || reply.body.empty())
    {
        // Head and body in one write, so they leave in one segment when they fit.
        out += reply.body;
        return write(out);
    }
    // A package sent piece by piece, so a client can be cut off in the middle of it.
    if (!write(out))
    {
        return false;
    }
    const std::string_view body = reply.body;
    // With a body of 2500 bytes and chunkBytes of 1000 the pieces are 1000, 1000 and 500, with a
    // pause before the second and the third. The head has already announced the full 2500, so this
    // is not chunked transfer encoding.
    for (std::size_t offset = 0; offset < body.size(); offset += reply.chunkBytes)
    {
        if (offset > 0 && reply.chunkDelayMs > 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.chunkDelayMs));
        }
        if (!write(body.substr(offset, reply.chunkBytes)))
        {
            return false;
        }
    }
    return true;
}

} // namespace devserver
