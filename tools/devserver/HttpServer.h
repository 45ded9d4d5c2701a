#pragma once

#include "Wire.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace devserver
{

/// The server's HTTP/1.1 transport: one thread waits on every connection with epoll and reads
/// requests; a pool of workers answers whole requests from a bounded queue. An idle keep-alive
/// connection costs a descriptor, never a worker; a request must arrive whole within its deadline.
class HttpServer
{
  public:
    using Handler = std::function<Reply(const Request &)>;

    struct Limits
    {
        /// 0: twice the machine's hardware threads (the handlers wait on the disk and the database).
        int workers = 0;
        /// Requests read and waiting for a worker; beyond it a request is answered 503 at once.
        std::size_t queue = 4096;
        /// The kernel's queue of connections not yet accepted (clamped by net.core.somaxconn).
        int backlog = 4096;
        /// Open connections; one more is closed as soon as it is accepted.
        std::size_t connections = 16384;
        /// The request line and headers together.
        std::size_t headerBytes = 16 * 1024;
        std::size_t headerCount = 64;
        std::size_t bodyBytes = 1 << 20;
        /// From a request's first byte to its last.
        std::chrono::milliseconds requestDeadline{10'000};
        /// A keep-alive connection with no request under way is closed after this.
        std::chrono::milliseconds idleTimeout{60'000};
        /// Sending one reply.
        std::chrono::milliseconds writeTimeout{10'000};
        /// SO_REUSEPORT: several processes on one port, sharing its connections.
        bool reusePort = false;
    };

    HttpServer(Handler handler, Limits limits);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    /// Binds and listens; `port` 0 takes any free port. Returns the port, or -1 with `error` set
    /// (a port already in use says so).
    int Bind(const std::string &host, int port, std::string &error);
    /// Serves until Stop(); call after Bind().
    void Run();
    /// From any thread: Run() returns once the workers have finished what they were answering.
    void Stop();

    /// Connections open right now, for tests.
    std::size_t OpenConnections() const
    {
        return m_open.load();
    }

  private:
    struct Connection;
    struct Job;

    void Accept();
    void ReadFrom(Connection &connection);
    /// Takes every whole request already buffered; false when the connection was closed.
    bool TakeRequest(Connection &connection);
    void Resume();
    void Sweep();
    void Close(int fd);
    void Arm(Connection &connection);
    /// Writes a short error reply straight from the reading thread and closes the connection.
    void Refuse(Connection &connection, int status);
    void Work();
    bool Send(Connection &connection, const Reply &reply, bool keepAlive);

    Handler m_handler;
    Limits m_limits;
    int m_listen = -1;
    int m_epoll = -1;
    int m_wake = -1;
    /// A descriptor kept free so that a connection can still be accepted and closed at EMFILE.
    int m_reserve = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::size_t> m_open{0};
    std::unordered_map<int, std::unique_ptr<Connection>> m_connections;

    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::deque<Job> m_jobs;
    /// Connections the workers are done with, for the reading thread to take back.
    std::vector<std::pair<int, bool>> m_done;
    std::vector<std::thread> m_workers;
};

} // namespace devserver
