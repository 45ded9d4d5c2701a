/*
 * Sends signed reward confirmations to the game server over plain sockets, blocking the calling
 * thread meanwhile. Confirm signs a callback, appends it to m_pending and then drains that queue
 * from the front, so older callbacks go out before the new one. Post opens a fresh connection for
 * each attempt and reduces the exchange to one number: an HTTP status, or 0 for no usable answer.
 * That number decides whether the front entry is removed or kept for the next Confirm.
 */
#include "platform/desktop/DesktopRewardCallback.h"

#include "base/Crypto.h"
#include "base/JsonMapper.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace platform
{

namespace
{

// Limits a single wait, not the whole exchange: connecting, each round of sending and each round
// of receiving may take this long.
constexpr int kTimeoutMs = 3000;
constexpr int kAttempts = 3;
constexpr auto kRetryPause = std::chrono::milliseconds(200);
/// Callbacks kept for a server that does not answer; the oldest go first past this.
constexpr std::size_t kMaxPending = 256;

struct Address
{
    std::string host;
    std::string port = "80";
    std::string path = "/";
};

bool ParseHttpUrl(const std::string &url, Address &out)
{
    constexpr std::string_view scheme = "http://";
    if (!url.starts_with(scheme))
    {
        return false;
    }
    std::string rest = url.substr(scheme.size());
    const auto slash = rest.find('/');
    if (slash != std::string::npos)
    {
        out.path = rest.substr(slash);
        rest = rest.substr(0, slash);
    }
    const auto colon = rest.rfind(':');
    // A colon followed by a closing bracket belongs to an IPv6 address: "[::1]" has no port, while
    // "[::1]:8080" has one.
    if (colon != std::string::npos && rest.find(']', colon) == std::string::npos)
    {
        out.port = rest.substr(colon + 1);
        rest = rest.substr(0, colon);
    }
    if (rest.starts_with("[") && rest.ends_with("]"))
    {
        rest = rest.substr(1, rest.size() - 2);
    }
    out.host = rest;
    return !out.host.empty() && !out.port.empty();
}

// Turns 16 random bytes into 32 hex digits, or returns empty text when the random source fails.
std::string NewTransactionId()
{
    // Not from the network's seeded generator: one seed replayed must still give fresh transactions.
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
    {
        return {};
    }
    std::string out;
    char hex[3];
    for (unsigned char b : bytes)
    {
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out;
}

/// Waits until `fd` is ready for `events`; false on time-out or error.
bool WaitFor(int fd, short events)
{
    pollfd p{fd, events, 0};
    int rc = 0;
    do
    {
        rc = ::poll(&p, 1, kTimeoutMs);
    } while (rc < 0 && errno == EINTR);
    // A hang-up alone still counts as ready, so that a reply sent just before the server closed
    // can be read.
    return rc == 1 && (p.revents & (POLLERR | POLLNVAL)) == 0;
}

} // namespace

DesktopRewardCallback::DesktopRewardCallback(std::string url, std::string secret)
    : m_url(std::move(url)), m_secret(std::move(secret))
{
}

void DesktopRewardCallback::Confirm(const std::string &userId, const std::string &placement)
{
    if (!Enabled())
    {
        return;
    }
    base::RewardCallback callback;
    callback.userId = userId;
    callback.transactionId = NewTransactionId();
    callback.placement = placement;
    callback.time =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Signed once, after the other fields are set: a later resend carries the same transaction id,
    // time and signature.
    callback.signature = base::Crypto::HmacSha256Hex(m_secret, callback.Canonical());
    m_pending.push_back(std::move(callback));
    while (m_pending.size() > kMaxPending)
    {
        m_pending.pop_front();
    }
    while (!m_pending.empty())
    {
        int status = 0;
        // Ends at the first non-zero status; three silent attempts include two pauses, 400 ms in
        // all.
        for (int attempt = 0; attempt < kAttempts && status == 0; ++attempt)
        {
            if (attempt > 0)
            {
                std::this_thread::sleep_for(kRetryPause);
            }
            status = Post(m_pending.front());
        }
        if (status == 0)
        {
            engine::Log::Warning("ad network: the reward callback to " + m_url + " got no answer; kept for later (" +
                                 std::to_string(m_pending.size()) + " waiting)");
            // The unanswered callback stays at the front with the others behind it, so the next
            // Confirm starts with it.
            return;
        }
        if (status != 200)
        {
            // A refusal is the server's word on that video: sending it again would not change it.
            engine::Log::Warning("ad network: the game server refused the reward callback of transaction " +
                                 m_pending.front().transactionId + " (HTTP " + std::to_string(status) + ")");
        }
        m_pending.pop_front();
    }
}

int DesktopRewardCallback::Post(const base::RewardCallback &callback) const
{
    Address address;
    if (!ParseHttpUrl(m_url, address))
    {
        engine::Log::Warning("ad network: adnet.reward_callback_url is not an http address: " + m_url);
        return 0;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found) != 0 || found == nullptr)
    {
        return 0;
    }
    int fd = -1;
    // Tries the resolved addresses in turn until one connects; a failed socket is closed and fd
    // reset to -1 to keep the loop going.
    for (addrinfo *a = found; a != nullptr && fd < 0; a = a->ai_next)
    {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
        {
            continue;
        }
        const int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        int error = 0;
        socklen_t size = sizeof error;
        // A non-blocking connect usually reports EINPROGRESS. The socket turning writable only
        // means the attempt has ended; SO_ERROR tells whether it succeeded.
        const bool connected = rc == 0 || (errno == EINPROGRESS && WaitFor(fd, POLLOUT) &&
                                           ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0);
        if (!connected)
        {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0)
    {
        return 0;
    }
    base::JsonMapper::Json json = base::JsonMapper::Json::object();
    json["user_id"] = callback.userId;
    json["transaction_id"] = callback.transactionId;
    json["placement"] = callback.placement;
    json["time"] = callback.time;
    json["signature"] = callback.signature;
    const std::string body = base::JsonMapper::Dump(json);
    const std::string request = "POST " + address.path + " HTTP/1.1\r\nHost: " + address.host + ":" + address.port +
                                "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
    // One send may take only part of the request, so the offset advances by what was accepted and
    // the rest follows after another wait.
    for (std::size_t sent = 0; sent < request.size();)
    {
        if (!WaitFor(fd, POLLOUT))
        {
            ::close(fd);
            return 0;
        }
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0 && errno != EAGAIN && errno != EINTR)
        {
            ::close(fd);
            return 0;
        }
        sent += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // Only the status line matters.
    std::string reply;
    char buffer[512];
    // Stops at the first line end, at 4096 bytes, on a time-out or when the server closes.
    while (reply.find("\r\n") == std::string::npos && reply.size() < 4096 && WaitFor(fd, POLLIN))
    {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
        {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
            {
                continue;
            }
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    int status = 0;
    if (reply.starts_with("HTTP/1.") && reply.size() >= 12)
    {
        // In "HTTP/1.1 200 OK" the code starts at index 9 and ends at the twelfth character, hence
        // the length check; atoi stops at the space and gives 200.
        status = std::atoi(reply.c_str() + 9);
    }
    return status;
}

} // namespace platform
