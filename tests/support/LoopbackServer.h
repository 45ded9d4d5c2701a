#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support
{

/// A tiny HTTP/1.1 listener on 127.0.0.1 for transport faults that no well-behaved server shows:
/// silence, endless replies, dropped connections. Each connection is served on its own thread;
/// keep-alive is honoured until the handler asks to close.
class LoopbackServer
{
  public:
    struct Request
    {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers; // in the order sent
        std::string body;
        int connection = 0; // 1 for the first connection accepted, and so on

        /// The first value of header `name` (case-insensitive), or null.
        const std::string *Header(const std::string &name) const;
    };

    struct Reply
    {
        /// Raw bytes written as they are (status line, headers, body).
        std::string raw;
        /// Answer nothing and hold the connection open until the server stops.
        bool hang = false;
        /// After `raw`, this many zero bytes, until the client stops reading.
        std::size_t streamBytes = 0;
        /// Close the connection after this reply.
        bool close = false;
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit LoopbackServer(Handler handler);
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;
    ~LoopbackServer();

    /// "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string &path = "/") const;
    int Port() const
    {
        return m_port;
    }
    /// Every request read so far.
    std::vector<Request> Requests() const;
    int Connections() const
    {
        return m_connections.load();
    }
    /// Bytes of replies written so far.
    std::size_t BytesSent() const
    {
        return m_bytesSent.load();
    }

    /// A complete reply with `status`, a Content-Length and `body`.
    static Reply Answer(int status, const std::string &body, const std::string &extraHeaders = "");
    /// No answer at all: the connection stays open and silent.
    static Reply Silence()
    {
        Reply reply;
        reply.hang = true;
        return reply;
    }

  private:
    void AcceptLoop();
    void Serve(int fd, int connection);
    bool WriteAll(int fd, const char *data, std::size_t size);

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    int m_stopPipe[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::atomic<std::size_t> m_bytesSent{0};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_threads;
    std::vector<int> m_fds;
    std::thread m_acceptThread;
};

} // namespace testing_support
