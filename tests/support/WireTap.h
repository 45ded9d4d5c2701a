#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support
{

/// A loopback relay in front of a server: every HTTP request that reaches it is recorded byte for
/// byte as the client sent it (head in order, body), then passed on to the server unchanged, and
/// the server's reply is passed back unchanged. It shows what goes over the wire without standing
/// in for the server.
class WireTap
{
  public:
    struct Request
    {
        std::string method;
        std::string target;
        /// In the order sent.
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        /// The value of the first header `name` (exact case), or null.
        const std::string *Header(const std::string &name) const;
    };

    explicit WireTap(int upstreamPort);
    ~WireTap();
    WireTap(const WireTap &) = delete;
    WireTap &operator=(const WireTap &) = delete;

    /// "http://127.0.0.1:PORT".
    std::string BaseUrl() const;
    std::vector<Request> Requests() const;
    void Clear();

  private:
    void AcceptLoop();
    void Relay(int client);

    int m_upstreamPort;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_relays;
    std::vector<Request> m_requests;
};

} // namespace testing_support
