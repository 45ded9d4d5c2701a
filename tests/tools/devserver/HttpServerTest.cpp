/*
 * Exercises the HTTP server through real loopback sockets, sending hand-written request bytes so
 * that split, malformed and unfinished requests can be made exactly. A fixture binds a free port
 * and runs the server on a second thread, and a small client collects what comes back and counts
 * replies by their Content-Length. The handler echoes the parsed request into the body, so a test
 * reads the server's parsing straight from the reply text. A fixture must be built before its
 * clients, because they need its port, and leaving the test's scope stops the server.
 */
#include "HttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using devserver::HttpServer;
using devserver::Reply;
using devserver::Request;

/// An HttpServer on a free loopback port, served by its own thread for the life of the fixture.
class RunningServer
{
  public:
    // Bind runs before the thread starts, so m_port is written before anything else can read it.
    // The check is an EXPECT because gtest's fatal ASSERT cannot be used in a constructor.
    RunningServer(HttpServer::Handler handler, HttpServer::Limits limits) : m_server(std::move(handler), limits)
    {
        std::string error;
        m_port = m_server.Bind("127.0.0.1", 0, error);
        EXPECT_GT(m_port, 0) << error;
        m_thread = std::thread([this] { m_server.Run(); });
    }
    // Stop has to precede join: Run returns only when told to, and join would otherwise block.
    // Without the join, destroying a running std::thread would end the whole test process.
    ~RunningServer()
    {
        m_server.Stop();
        m_thread.join();
    }
    int Port() const
    {
        return m_port;
    }
    HttpServer &Server()
    {
        return m_server;
    }

  private:
    HttpServer m_server;
    int m_port = 0;
    std::thread m_thread;
};

/// A raw client socket; every wait on it is capped so that a fault fails the test instead of hanging it.
class RawClient
{
  public:
    explicit RawClient(int port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    }
    ~RawClient()
    {
        close(m_fd);
    }
    /// False once the server has closed the connection.
    bool Send(std::string_view data)
    {
        // send may take only part of the data, so the loop drops what was taken and offers the
        // rest.
        while (!data.empty())
        {
            // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise
            // SIGPIPE and kill the test process instead of returning an error.
            const ssize_t n = send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0)
            {
                return false;
            }
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    /// Reads until `count` whole replies (head and Content-Length body) have come, the server closes,
    /// or 20 s pass; returns what came.
    std::string Replies(int count = 1)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The count covers the client's whole life, since m_in is never cleared: after one reply
        // has been read, Replies(1) returns at once with that same text.
        while (Complete() < count && std::chrono::steady_clock::now() < deadline)
        {
            pollfd ready{m_fd, POLLIN, 0};
            // Waiting in slices of 100 ms brings the loop back to its deadline check even when
            // nothing arrives.
            if (poll(&ready, 1, 100) <= 0)
            {
                continue;
            }
            char buffer[4096];
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative result is an error such as a reset; both
            // count as closed by the server.
            if (n <= 0)
            {
                m_closed = true;
                break;
            }
            m_in.append(buffer, static_cast<std::size_t>(n));
        }
        return m_in;
    }
    /// True when the server closes the connection within 20 s.
    bool ClosedByServer()
    {
        // No test comes near 1048576 replies, so this call ends only on a close or at the
        // deadline.
        Replies(1 << 20);
        return m_closed;
    }

  private:
    // Rescans m_in from the start on each call and steps from reply to reply. With a head whose
    // blank line starts at 60 and a Content-Length of 5, the next reply begins at 60 + 4 + 5 = 69.
    // A reply whose body is still short is not counted.
    int Complete() const
    {
        int replies = 0;
        std::size_t at = 0;
        while (true)
        {
            const auto end = m_in.find("\r\n\r\n", at);
            if (end == std::string::npos)
            {
                return replies;
            }
            const auto length = m_in.find("Content-Length: ", at);
            // The header name with its colon and space is 16 characters, and stoul stops at the
            // line end. A missing header gives npos, which is never below `end`, and a match in
            // the body or a later reply lies past `end`; both leave the body length at 0.
            const std::size_t body = length < end ? std::stoul(m_in.substr(length + 16)) : 0;
            if (m_in.size() < end + 4 + body)
            {
                return replies;
            }
            at = end + 4 + body;
            ++replies;
        }
    }

    int m_fd = -1;
    std::string m_in;
    bool m_closed = false;
};

// Writes "-" when q is absent, so a missing parameter can be told from an empty one.
Reply Echo(const Request &request)
{
    Reply reply;
    reply.contentType = "text/plain";
    const auto q = request.query.find("q");
    reply.body = request.method + " " + request.path + " q=" + (q != request.query.end() ? q->second : "-") +
                 " body=" + request.body;
    return reply;
}

// HTTP/1.1 without a Connection header means the connection stays open by default, which the
// pipelining and idle tests depend on.
std::string Get(const std::string &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n";
}

// Sets only the worker count; the other limits keep their defaults.
HttpServer::Limits Small()
{
    HttpServer::Limits limits;
    limits.workers = 2;
    return limits;
}

TEST(HttpServerTest, ServesPipelinedAndSplitRequestsInOrderOnOneConnection)
{
    RunningServer server(Echo, Small());
    RawClient client(server.Port());
    // Two requests in one write, then one whose body comes in two pieces.
    ASSERT_TRUE(client.Send(Get("/a%20b?q=x+y%21") + Get("/second")));
    ASSERT_TRUE(client.Send("POST /p HTTP/1.1\r\nContent-Length: 5\r\n\r\nab"));
    // The pause makes it likely that the server reads "ab" by itself and has to keep it until
    // "cde" completes the five bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(client.Send("cde"));
    const std::string replies = client.Replies(3);
    // The path's %20 comes back as a space; in the query, + becomes a space and %21 an exclamation
    // mark.
    const auto first = replies.find("GET /a b q=x y! body=");
    const auto second = replies.find("GET /second q=- body=");
    const auto third = replies.find("POST /p q=- body=abcde");
    ASSERT_NE(first, std::string::npos) << replies;
    ASSERT_NE(second, std::string::npos) << replies;
    ASSERT_NE(third, std::string::npos) << replies;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(replies.find("Connection: keep-alive"), std::string::npos);
}

TEST(HttpServerTest, RefusesMalformedAndOversizedRequestsAndCloses)
{
    struct Case
    {
        const char *name;
        std::string request;
        const char *status;
    };
    std::string manyHeaders = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 100; ++i)
    {
        manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
    }
    manyHeaders += "\r\n";
    // The "body too large" case sends no body, so its 413 must be decided from the head alone.
    // With two differing lengths the server must refuse rather than pick one.
    const std::vector<Case> cases = {
        {"no version", "GET /\r\n\r\n", "400"},
        {"not a path", "GET x HTTP/1.1\r\n\r\n", "400"},
        {"header without colon", "GET / HTTP/1.1\r\nBroken\r\n\r\n", "400"},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "400"},
        {"length not a number", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "400"},
        {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "501"},
        {"body too large", "POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n", "413"},
        {"too many headers", manyHeaders, "431"},
    };
    RunningServer server(Echo, Small());
    for (const Case &c : cases)
    {
        // A connection for each case, since the server is expected to close it after refusing.
        RawClient client(server.Port());
        // The result is ignored because the server may refuse and close before the whole request
        // is written.
        client.Send(c.request);
        const std::string reply = client.Replies();
        EXPECT_TRUE(reply.starts_with(std::string("HTTP/1.1 ") + c.status)) << c.name << ": " << reply;
        EXPECT_TRUE(client.ClosedByServer()) << c.name;
    }
}

TEST(HttpServerTest, EndlessHeadersAreCutOffEarlyNotBuffered)
{
    RunningServer server(Echo, Small());
    RawClient client(server.Port());
    // One line is 10 + 1000 + 2 = 1012 bytes. The chunk grows to just over 1 MiB and holds no
    // blank line, so the head never ends however often it is sent.
    const std::string line = "X-Filler: " + std::string(1000, 'a') + "\r\n";
    std::string chunk = "GET / HTTP/1.1\r\n";
    while (chunk.size() < 1 << 20)
    {
        chunk += line;
    }
    // 100 MiB offered: the server refuses once the header cap is passed and closes, so the
    // writes fail long before the end (the kernel's buffers hold a few MiB at most).
    std::size_t sent = 0;
    while (sent < (std::size_t{100} << 20) && client.Send(chunk))
    {
        sent += chunk.size();
    }
    EXPECT_LT(sent, std::size_t{100} << 20);
    EXPECT_TRUE(client.ClosedByServer());
    // Read after the client has seen the close, so the server must have dropped the connection
    // from its count by then.
    EXPECT_EQ(server.Server().OpenConnections(), 0u);
}

// The gaps between bytes are about 50 ms, far below the 300 ms limit, so a timer restarted by each
// byte would never fire. The test passes only if the deadline covers the request as a whole.
TEST(HttpServerTest, ARequestNotWholeByItsDeadlineIsClosedWhileOthersAreServed)
{
    HttpServer::Limits limits = Small();
    limits.requestDeadline = std::chrono::milliseconds(300);
    RunningServer server(Echo, limits);
    RawClient drip(server.Port());
    const std::string request = Get("/slow");
    bool cut = false;
    // One byte every 50 ms would take 1.5 s; the deadline ends it after about 0.3 s.
    for (char c : request)
    {
        if (!drip.Send(std::string(1, c)))
        {
            cut = true;
            break;
        }
        // A fresh connection after each byte shows that the unfinished request does not hold up
        // the others.
        RawClient honest(server.Port());
        honest.Send(Get("/fast"));
        EXPECT_NE(honest.Replies().find("GET /fast"), std::string::npos);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string reply = drip.Replies();
    // Either outcome is accepted: a byte written after the server's close can cause a reset that
    // discards the 408 before it is read.
    EXPECT_TRUE(cut || reply.starts_with("HTTP/1.1 408")) << reply;
    EXPECT_TRUE(drip.ClosedByServer());
}

TEST(HttpServerTest, IdleKeepAliveConnectionsDoNotHoldWorkers)
{
    RunningServer server(Echo, Small());
    // Far more idle keep-alive connections than workers, each after one answered request.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 50; ++i)
    {
        // Held by pointer because the vector may copy its elements as it grows, and destroying a
        // copied RawClient would close the socket still in use.
        idle.push_back(std::make_unique<RawClient>(server.Port()));
        idle.back()->Send(Get("/idle"));
        ASSERT_NE(idle.back()->Replies().find("GET /idle"), std::string::npos) << i;
    }
    RawClient next(server.Port());
    next.Send(Get("/next"));
    EXPECT_NE(next.Replies().find("GET /next"), std::string::npos);
    // The fifty idle connections plus `next`, which is still open here.
    EXPECT_EQ(server.Server().OpenConnections(), 51u);
}

TEST(HttpServerTest, AFullQueueAnswers503InsteadOfWaiting)
{
    // Declared before the server, so they outlive its thread and the handler that refers to them.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> entered{0};
    HttpServer::Limits limits;
    limits.workers = 1;
    limits.queue = 1;
    RunningServer server(
        [&](const Request &request)
        {
            ++entered;
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
            return Echo(request);
        },
        limits);
    RawClient busy(server.Port());
    busy.Send(Get("/busy"));
    // Waits up to about 10 s for the handler to be entered; from then on the only worker is
    // blocked, and a further request can only be queued or refused.
    for (int i = 0; i < 2000 && entered.load() == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(entered.load(), 1);
    RawClient queued(server.Port());
    queued.Send(Get("/queued"));
    // The queue's one place is taken once the server has read the request; poll until a third is refused.
    std::string refused;
    for (int i = 0; i < 200 && !refused.starts_with("HTTP/1.1 503"); ++i)
    {
        RawClient third(server.Port());
        third.Send(Get("/third"));
        refused = third.Replies();
    }
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 503")) << refused;
    {
        // Set under the mutex, so the handler cannot test the flag, miss the notification and then
        // sleep for good. The flag stays true, so later requests pass straight through.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    EXPECT_NE(busy.Replies().find("GET /busy"), std::string::npos);
    // The queued request is answered too: waiting in the queue delays it but does not lose it.
    EXPECT_NE(queued.Replies().find("GET /queued"), std::string::npos);
}

TEST(HttpServerTest, ASecondServerOnAPortInUseIsRefusedUnlessBothAskToShare)
{
    RunningServer first(Echo, Small());
    HttpServer second(Echo, Small());
    std::string error;
    // Bind alone decides whether the port can be had, so `second`, `a` and `b` are never run.
    EXPECT_EQ(second.Bind("127.0.0.1", first.Port(), error), -1);
    EXPECT_NE(error.find("already in use"), std::string::npos) << error;

    HttpServer::Limits sharing = Small();
    sharing.reusePort = true;
    HttpServer a(Echo, sharing);
    HttpServer b(Echo, sharing);
    // Port 0 asks for a free port; `b` then asks for that number explicitly.
    const int port = a.Bind("127.0.0.1", 0, error);
    ASSERT_GT(port, 0) << error;
    EXPECT_EQ(b.Bind("127.0.0.1", port, error), port) << error;
}

} // namespace
