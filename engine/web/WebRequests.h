#pragma once

#include "engine/Engine.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{

class Object;

enum class WebMethod
{
    Get,
    Post,
    Put,
};

/// One web request. Checked when it is sent: anything but an http:// or https:// address, or a
/// header whose name is not a plain token or whose value holds a control character (CR, LF, tab,
/// ...), refuses the request without touching the network.
struct WebRequest
{
    WebMethod method = WebMethod::Get;
    std::string url;
    /// Sent in this order, after the transport's own (Host, Accept, Content-Length).
    std::vector<std::pair<std::string, std::string>> headers;
    /// The raw body of a POST or PUT; absent: none (an empty POST).
    std::optional<std::string> body;
    /// A request that must never be sent twice (a withdrawal): a fresh connection that is closed
    /// afterwards, so the transport has no dead pooled connection to silently resend it on.
    bool sendOnce = false;
    /// Set: the reply body goes to this file: a path relative to the data directory without "..", or
    /// one beside it (the data directory's absolute path followed directly by a suffix, no "/").
    /// It is written to a temporary file beside it and renamed over it only on status 200; on any
    /// other outcome the file is left as it was. The larger download cap applies, and the stall
    /// limit instead of the time-out. A download follows redirects to its own scheme and sends no
    /// headers of the caller's (they would go wherever a redirect points).
    std::filesystem::path downloadTo;
    /// Set: called on the main thread while the reply body arrives, with the body bytes so far and
    /// the length the reply announced (0 when it announced none); at most once per transfer step,
    /// and only when more has arrived. Not called once the request is dropped.
    std::function<void(std::uint64_t received, std::uint64_t total)> onProgress;
};

/// What came back. Transient: copy what you keep.
struct WebReply
{
    /// The final reply's HTTP status; 0 when no reply arrived.
    int status = 0;
    /// The final reply's headers in the order received (redirect replies are not kept).
    std::vector<std::pair<std::string, std::string>> headers;
    /// The body; empty for a download.
    std::string body;
    /// Empty when a whole reply arrived; otherwise why not: refused, connection failure, time-out,
    /// over the size cap, download file not written.
    std::string error;
    /// For a download that succeeded (status 200): the file, absolute.
    std::filesystem::path file;

    /// True when a whole reply arrived with status 200.
    bool Ok() const
    {
        return error.empty() && status == 200;
    }
    /// The last value of header `name` (case-insensitive), or null.
    const std::string *Header(std::string_view name) const;
};

/// Limits that hold for every request.
struct WebLimits
{
    /// A request that has not completed after this many seconds fails (downloads: see stallSeconds).
    double timeoutSeconds = 20.0;
    /// A download that has received nothing for this many seconds fails; it may take as long as it
    /// needs while bytes arrive.
    double stallSeconds = 20.0;
    /// Replies (headers and body) larger than this fail as soon as the cap is passed.
    std::size_t maxReplyBytes = 4u << 20;
    /// The cap for downloads (WebRequest::downloadTo).
    std::size_t maxDownloadBytes = 256u << 20;
    /// Redirects a download follows (to its own scheme only). Other requests follow none: a 3xx
    /// reply fails, so that a body or a session header never goes where the caller did not send it.
    int maxRedirects = 5;
    /// The CA bundle that https peers' certificates are verified against; empty: the system's.
    std::string caFile{};
};

using WebRequestId = std::uint64_t;

/// The engine's web requests over libcurl's multi interface, advanced once per frame at Stage::Web
/// on the main thread; every callback runs there, exactly once per request, in a frame after the
/// one that sent it, and never from inside Send.
///
/// Under a VirtualClock (headless, tests, bots) the Stage::Web step waits (at most the time-out)
/// until every request sent before that frame has completed, and calls back in the order they were
/// sent, so one seed plays one game against the same server. Under any other clock no frame waits:
/// requests call back in the first frame after they complete.
class WebRequests final : public EngineService
{
  public:
    using Callback = std::function<void(const WebReply &)>;

    explicit WebRequests(Engine &engine);
    WebRequests(const WebRequests &) = delete;
    WebRequests &operator=(const WebRequests &) = delete;
    /// Drops every request still running, without callbacks; half-written downloads are removed.
    ~WebRequests() override;

    /// The current engine's web requests.
    static WebRequests &Get();

    void SetLimits(const WebLimits &limits);
    const WebLimits &GetLimits() const
    {
        return m_limits;
    }

    /// Sends `request` for `owner` (a node or component). `callback` (may be null) runs once when it
    /// completes or fails; once `owner` is destroyed the request is dropped and never calls back.
    WebRequestId Send(Object &owner, WebRequest request, Callback callback);
    /// Drops a request: it never calls back. Unknown or finished ids are ignored.
    void Cancel(WebRequestId id);
    /// Requests sent and not yet called back or dropped.
    std::size_t PendingCount() const;

    /// Advances the transfers and calls back; the engine calls it once per frame at Stage::Web.
    void Poll();
    /// Waits at most `seconds` for the requests still running (those a stepped frame would wait
    /// for), without calling back; true once none is left. A window's loop waits here between
    /// frames, so that it keeps pumping its events while a reply is slow.
    bool AwaitReplies(double seconds);

  private:
    struct Transfer;
    struct Impl;

    Engine &m_engine;
    Engine::StageId m_stage = 0;
    WebLimits m_limits;
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
