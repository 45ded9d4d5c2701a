/*
 * Sends HTTP requests through libcurl's multi interface and hands each finished reply to its
 * callback from the engine's Web stage. Send checks the request, configures an easy handle and
 * appends a Transfer to the Impl's list. Perform moves bytes, reports progress and lets Finish
 * turn libcurl's result into a status, an error or a renamed download file. Poll drops cancelled
 * or ownerless transfers, performs, and then delivers those that are done and were sent in an
 * earlier frame. Cancellation only sets a flag, because user callbacks may run while the lists are
 * being walked. A transfer must leave the multi handle before it is destroyed, which Detach does.
 */
#include "engine/web/WebRequests.h"

#include "engine/Clock.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/web/CurlLibrary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace engine
{

namespace
{

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  // The casts are needed because std::tolower is
                                                  // undefined for negative values other than EOF, and
                                                  // a plain char above 0x7F may be negative.
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // The size test must come first: a text shorter than the prefix would otherwise be compared
    // through a shortened substring.
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool IsHttpUrl(std::string_view url)
{
    const bool scheme = StartsWithIgnoringCase(url, "http://") || StartsWithIgnoringCase(url, "https://");
    const bool plain = std::none_of(url.begin(), url.end(),
                                    [](char c)
                                    {
                                        const auto byte = static_cast<unsigned char>(c);
                                        return byte <= 0x20 || byte == 0x7F;
                                    });
    return scheme && plain;
}

// Accepts a header name of at least one character, made of letters, digits and the marks below. A
// colon, space or line break is refused, so a name cannot end its own field early or start another
// line.
bool IsToken(std::string_view name)
{
    static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](char c) {
                                            return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
                                                   kExtra.find(c) != std::string_view::npos;
                                        });
}

bool IsHeaderValue(std::string_view value)
{
    return std::none_of(value.begin(), value.end(),
                        [](char c)
                        {
                            const auto byte = static_cast<unsigned char>(c);
                            // Space (0x20) and bytes from 0x80 up pass; tab, CR and LF do not.
                            // Without the cast, a signed char such as 0xE9 would compare as
                            // negative and be refused.
                            return byte < 0x20 || byte == 0x7F;
                        });
}

/// A download target inside the data directory: relative, with a file name, never climbing out.
bool IsDataPath(const std::filesystem::path &path)
{
    if (path.empty() || path.is_absolute() || path.has_root_name() || !path.has_filename())
    {
        return false;
    }
    // A ".." part is refused wherever it stands, so "a/../b" fails although it would resolve to a
    // place inside the directory.
    return std::none_of(path.begin(), path.end(), [](const std::filesystem::path &part) { return part == ".."; });
}

/// A download target beside the data directory: the directory's own path followed directly by a suffix.
bool IsBesideDataDir(const std::filesystem::path &path, const std::filesystem::path &dataDir)
{
    std::error_code ec;
    // On failure std::filesystem::absolute returns an empty path, which the empty-dir test below
    // turns into a refusal.
    std::string dir = std::filesystem::absolute(dataDir, ec).lexically_normal().string();
    // Normalising keeps a trailing slash, and with it "/srv/data/" would not be a prefix of
    // "/srv/data.pkg". A lone "/" is kept and refused below.
    while (dir.size() > 1 && dir.back() == '/')
    {
        dir.pop_back();
    }
    const std::string text = path.string();
    if (dir.empty() || dir == "/" || !path.is_absolute() || !text.starts_with(dir) || text.size() == dir.size())
    {
        return false;
    }
    // Searches only behind the directory's own text. For "/srv/data", the path "/srv/data.pkg"
    // passes, while "/srv/data/x" and "/srv/data/../x" have a slash there and fail.
    return text.find('/', dir.size()) == std::string::npos;
}

std::string Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
    {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

// Walks backwards, so the field received last wins when a name repeats. The pointer refers into
// this reply's header list and lasts only as long as that entry.
const std::string *WebReply::Header(std::string_view name) const
{
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
    {
        if (EqualsIgnoringCase(it->first, name))
        {
            return &it->second;
        }
    }
    return nullptr;
}

// One request from Send until its callback has run or it is dropped. It owns the easy handle, the
// header list, the open file and the part file. libcurl keeps raw pointers to this object and its
// error buffer, so it stays at one heap address while the owning unique_ptr moves between lists.
struct WebRequests::Transfer
{
    WebRequestId id = 0;
    Ref<Object> owner;
    Callback callback;
    // The frame of the Send call; Poll delivers only when the current frame is later.
    std::uint64_t sentFrame = 0;
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    WebReply reply;
    // The outcome is settled, by Finish or by a refusal in Send, but the callback may still be
    // waiting for Poll.
    bool done = false;
    bool cancelled = false;
    // Counts header and body bytes over the whole chain of replies and is measured against the
    // cap; bodyBytes restarts with each reply.
    std::size_t received = 0;
    std::function<void(std::uint64_t, std::uint64_t)> onProgress;
    std::uint64_t bodyBytes = 0;
    std::uint64_t reportedBytes = 0;
    std::size_t cap = 0;
    bool overCap = false;
    std::FILE *file = nullptr;
    // While this is not empty, the destructor deletes the file it names.
    std::filesystem::path partPath;
    std::filesystem::path finalPath;
    char errorText[CURL_ERROR_SIZE] = {};
    long stallSeconds = 0; // a download's: the seconds without data after which it fails

    // The file is closed before it is removed, and the easy handle goes before the header list,
    // because libcurl refers to the list without copying it. The handle must already be detached
    // from the multi handle.
    ~Transfer()
    {
        CloseFile();
        if (!partPath.empty())
        {
            std::error_code ec;
            std::filesystem::remove(partPath, ec);
        }
        // A handle or header list exists only once the library was opened.
        if (easy != nullptr)
        {
            CurlLibrary::Get()->easy_cleanup(easy);
        }
        if (headers != nullptr)
        {
            CurlLibrary::Get()->slist_free_all(headers);
        }
    }

    void CloseFile()
    {
        if (file != nullptr)
        {
            std::fclose(file);
            file = nullptr;
        }
    }

    /// Counts `n` more reply bytes; false once the cap is passed.
    bool Take(std::size_t n)
    {
        // Compares with the room left instead of adding, so the sum cannot overflow and the
        // subtraction cannot wrap. With a cap of 100 and 90 received, 10 more bytes fit and 11 do
        // not.
        if (n > cap - std::min(cap, received))
        {
            overCap = true;
            return false;
        }
        received += n;
        return true;
    }

    // libcurl's write callback, with the Transfer as its user pointer. A return value other than
    // the byte count fails the transfer, so a short fwrite, on a full disk for example, ends the
    // download as well.
    static std::size_t OnBody(char *data, std::size_t size, std::size_t count, void *user)
    {
        auto &self = *static_cast<Transfer *>(user);
        const std::size_t n = size * count;
        if (!self.Take(n))
        {
            return 0; // aborts the transfer with a write error
        }
        self.bodyBytes += n;
        if (self.file != nullptr)
        {
            return std::fwrite(data, 1, n, self.file);
        }
        self.reply.body.append(data, n);
        return n;
    }

    // libcurl calls this once per header line, status line included. The blank line that closes
    // the block has no colon and is only counted.
    static std::size_t OnHeader(char *data, std::size_t size, std::size_t count, void *user)
    {
        auto &self = *static_cast<Transfer *>(user);
        const std::size_t n = size * count;
        if (!self.Take(n))
        {
            return 0;
        }
        const std::string_view line(data, n);
        if (StartsWithIgnoringCase(line, "HTTP/"))
        {
            // A new reply begins (after a redirect or an interim 100): only the last one is kept.
            self.reply.headers.clear();
            self.reply.body.clear();
            self.bodyBytes = 0;
            self.reportedBytes = 0;
        }
        else if (const auto colon = line.find(':'); colon != std::string_view::npos)
        {
            self.reply.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
        }
        return n;
    }
};

struct WebRequests::Impl
{
    // Null until Start succeeds in opening the library; code that uses it relies on a transfer
    // having reached the multi handle.
    const CurlLibrary *curl = nullptr;
    CURLM *multi = nullptr;                           // made with the first request that goes out
    std::vector<std::unique_ptr<Transfer>> transfers; // in the order sent
    // Points at Poll's local batch while callbacks run and is null otherwise, so that Cancel can
    // reach transfers already taken out of the main list.
    std::vector<std::unique_ptr<Transfer>> *delivering = nullptr;
    WebRequestId nextId = 1;

    // Does nothing for a transfer refused before it had a handle. A finished transfer that is
    // dropped later gets detached a second time, which libcurl accepts.
    void Detach(Transfer &transfer)
    {
        if (transfer.easy != nullptr)
        {
            curl->multi_remove_handle(multi, transfer.easy);
        }
    }

    /// Opens the transfer library and makes the multi handle on the first call; false when it cannot.
    bool Start()
    {
        // A failed attempt leaves multi null, so the next Send asks for the library again.
        if (multi == nullptr)
        {
            curl = CurlLibrary::Get();
            multi = curl != nullptr ? curl->multi_init() : nullptr;
        }
        return multi != nullptr;
    }

    // Does whatever work is possible without waiting. Callers that want to wait use multi_poll
    // between calls.
    void Perform()
    {
        if (multi == nullptr)
        {
            return; // nothing ever went out
        }
        int running = 0;
        curl->multi_perform(multi, &running);
        // Runs before the completion messages are read, so a transfer's last bytes are reported
        // before it is marked done. It also keeps user callbacks out of the loop below, which
        // walks the transfer list directly.
        ReportProgress();
        int left = 0;
        while (CURLMsg *message = curl->multi_info_read(multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
            {
                continue;
            }
            for (auto &transfer : transfers)
            {
                if (transfer->easy == message->easy_handle)
                {
                    transfer->done = true;
                    // The result is passed by value because Finish detaches the handle, after
                    // which libcurl no longer guarantees the message. The break that follows keeps
                    // it from being read again.
                    Finish(*transfer, message->data.result);
                    break;
                }
            }
        }
    }

    /// Calls the progress callbacks of the transfers that received more. A callback may send, cancel
    /// or destroy, so each transfer is looked up again by id.
    void ReportProgress()
    {
        // Ids are collected first because a callback that sends a request may reallocate the
        // transfer list.
        std::vector<WebRequestId> moved;
        for (const auto &transfer : transfers)
        {
            if (transfer->onProgress && !transfer->cancelled && transfer->bodyBytes != transfer->reportedBytes)
            {
                moved.push_back(transfer->id);
            }
        }
        for (const WebRequestId id : moved)
        {
            const auto it = std::find_if(transfers.begin(), transfers.end(),
                                         [id](const auto &transfer) { return transfer->id == id; });
            if (it == transfers.end())
            {
                continue;
            }
            Transfer &transfer = **it;
            const Object *owner = transfer.owner.Get();
            if (transfer.cancelled || owner == nullptr || owner->IsDestroyRequested())
            {
                continue;
            }
            curl_off_t length = -1;
            curl->easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            transfer.reportedBytes = transfer.bodyBytes;
            // `transfer` is not touched after this copy has been called.
            auto report = transfer.onProgress; // the callback may end the transfer
            // libcurl gives -1 for an unknown length, which is passed on as 0.
            report(transfer.bodyBytes, length > 0 ? static_cast<std::uint64_t>(length) : 0u);
        }
    }

    // Turns libcurl's result into the reply and, for a download, moves the part file into place.
    // An HTTP failure such as 404 is still a whole reply: error stays empty and Ok() is false
    // through the status alone.
    void Finish(Transfer &transfer, CURLcode result)
    {
        long status = 0;
        curl->easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        transfer.reply.status = static_cast<int>(status);
        if (transfer.overCap || result == CURLE_FILESIZE_EXCEEDED)
        {
            // Tested first because an abort by the byte counter reaches this point as a plain
            // write error, whose text would not mention the cap.
            transfer.reply.error = "reply larger than " + std::to_string(transfer.cap) + " bytes";
        }
        else if (result == CURLE_OPERATION_TIMEDOUT)
        {
            transfer.reply.error = transfer.stallSeconds > 0
                                       ? "stalled: nothing received for " + std::to_string(transfer.stallSeconds) + " s"
                                       : "timed out";
        }
        else if (result == CURLE_OK && status >= 300 && status < 400 && transfer.finalPath.empty())
        {
            // Redirects are not followed for ordinary requests, so libcurl reports a 3xx reply as
            // success and it is turned into an error here.
            const std::string *location = transfer.reply.Header("Location");
            transfer.reply.error = "redirect refused: HTTP " + std::to_string(status) +
                                   (location != nullptr ? " to " + *location : std::string());
        }
        else if (result != CURLE_OK)
        {
            transfer.reply.error = transfer.errorText[0] != '\0' ? transfer.errorText : curl->easy_strerror(result);
        }
        Detach(transfer);
        if (transfer.finalPath.empty())
        {
            return;
        }
        // CloseFile ignores the result of fclose, so buffered data is flushed first to make a late
        // write error visible.
        const bool flushed = transfer.file != nullptr && std::fflush(transfer.file) == 0;
        transfer.CloseFile();
        if (!transfer.reply.Ok())
        {
            return; // the part file goes with the transfer
        }
        std::error_code ec;
        if (flushed)
        {
            // The part file lies in the target's own directory, so the rename stays on one file
            // system and readers never see a half-written target.
            std::filesystem::rename(transfer.partPath, transfer.finalPath, ec);
        }
        if (!flushed || ec)
        {
            transfer.reply.error = "download not written: " + (ec ? ec.message() : std::string("write failed"));
            return;
        }
        // The part file has become the target; clearing the name leaves the destructor nothing to
        // remove.
        transfer.partPath.clear();
        transfer.reply.file = transfer.finalPath;
    }
};

WebRequests::WebRequests(Engine &engine) : m_engine(engine), m_impl(std::make_unique<Impl>())
{
    // The stage's function captures this object, so the destructor has to remove the stage.
    // libcurl is not opened here but by the first request that passes its checks.
    m_stage = m_engine.AddStage(Stage::Web, [this] { Poll(); });
}

// The stage goes first so that no Poll can start during teardown. Handles are then detached,
// transfers destroyed, and the multi handle is cleaned up last.
WebRequests::~WebRequests()
{
    m_engine.RemoveStage(m_stage);
    for (auto &transfer : m_impl->transfers)
    {
        m_impl->Detach(*transfer);
    }
    m_impl->transfers.clear();
    if (m_impl->multi != nullptr)
    {
        m_impl->curl->multi_cleanup(m_impl->multi);
    }
}

WebRequests &WebRequests::Get()
{
    return Engine::Get().GetService<WebRequests>();
}

// Affects later sends only: a transfer takes its cap and time limits when it is sent.
void WebRequests::SetLimits(const WebLimits &limits)
{
    m_limits = limits;
}

// Always returns an id, even for a refused request. The refusal is stored as a finished transfer
// and reaches the callback through Poll, like any other outcome.
WebRequestId WebRequests::Send(Object &owner, WebRequest request, Callback callback)
{
    auto transfer = std::make_unique<Transfer>();
    Transfer &t = *transfer;
    t.id = m_impl->nextId++;
    t.owner = Ref<Object>(owner);
    t.callback = std::move(callback);
    t.sentFrame = m_engine.GetTimeState().frameCount;
    t.onProgress = std::move(request.onProgress);
    const bool download = !request.downloadTo.empty();
    t.cap = download ? m_limits.maxDownloadBytes : m_limits.maxReplyBytes;
    // Appended before the checks so that a refusal is delivered too. `t` stays valid because only
    // the unique_ptr moves, not the Transfer.
    m_impl->transfers.push_back(std::move(transfer));

    auto refuse = [&t](std::string why)
    {
        t.reply.error = "refused: " + std::move(why);
        t.done = true;
        return t.id;
    };
    if (!IsHttpUrl(request.url))
    {
        return refuse("only http:// and https:// addresses");
    }
    for (const auto &[name, value] : request.headers)
    {
        if (!IsToken(name) || !IsHeaderValue(value))
        {
            return refuse("a header name or value with characters a header cannot carry");
        }
    }
    if (request.method == WebMethod::Get && request.body)
    {
        return refuse("a GET carries no body");
    }
    if (download)
    {
        if (!request.headers.empty())
        {
            return refuse("a download carries no headers of its own");
        }
        const std::filesystem::path &dataDir = m_engine.GetDataDir();
        if (dataDir.empty() || (!IsDataPath(request.downloadTo) && !IsBesideDataDir(request.downloadTo, dataDir)))
        {
            return refuse("a download goes to a file inside the data directory or beside it");
        }
        t.finalPath = IsDataPath(request.downloadTo) ? dataDir / request.downloadTo : request.downloadTo;
        std::error_code ec;
        // The error code is not examined: if the directory is missing, the fopen below fails and
        // refuses the request.
        std::filesystem::create_directories(t.finalPath.parent_path(), ec);
        t.partPath = t.finalPath;
        // The id keeps two downloads to one target apart: "maps.pkg" sent as request 7 is written
        // to "maps.pkg.part7".
        t.partPath += ".part" + std::to_string(t.id);
        t.file = std::fopen(t.partPath.c_str(), "wb");
        if (t.file == nullptr)
        {
            // No file was created, so the destructor must not try to remove one.
            t.partPath.clear();
            return refuse("cannot create the download file");
        }
    }

    // Comes after the checks, so a request they refuse never opens the library. A refusal from
    // here on leaves an open part file, which the Transfer's destructor closes and deletes.
    if (!m_impl->Start())
    {
        return refuse("the web transfer library cannot be opened: " + CurlLibrary::GetError());
    }
    const CurlLibrary &curl = *m_impl->curl;
    t.easy = curl.easy_init();
    CURL *easy = t.easy;
    // libcurl copies string options, so the request may go away when Send returns.
    curl.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    const auto timeoutMs = static_cast<long>(m_limits.timeoutSeconds * 1000.0);
    if (download)
    {
        // A package takes as long as the line needs; only a transfer that stops moving fails.
        curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                         StartsWithIgnoringCase(request.url, "https://") ? "https" : "http");
        curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl.easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(m_limits.maxRedirects));
        curl.easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // At least 1, because libcurl takes 0 as no stall check and Finish uses a positive value
        // to word the error. A limit of 0.4 rounds to 0 and becomes 1; 20.0 stays 20.
        t.stallSeconds = std::max(1L, std::lround(m_limits.stallSeconds));
        curl.easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, t.stallSeconds);
    }
    else
    {
        curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    }
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Lets libcurl fail early when the announced length is over the cap; Take catches replies that
    // announce none.
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.cap));
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process.
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (!m_limits.caFile.empty())
    {
        curl.easy_setopt(easy, CURLOPT_CAINFO, m_limits.caFile.c_str());
    }
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl.easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    if (request.sendOnce)
    {
        curl.easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl.easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    switch (request.method)
    {
    case WebMethod::Get:
        curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        break;
    case WebMethod::Post:
    case WebMethod::Put:
    {
        const std::string &body = request.body ? *request.body : std::string();
        curl.easy_setopt(easy, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise
        // libcurl would measure the body up to its first zero byte.
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl.easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        if (request.method == WebMethod::Put)
        {
            // A PUT is set up as a POST with only the method word replaced, so the body takes the
            // same path.
            curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        }
        break;
    }
    }
    bool expect = false;
    for (const auto &[name, value] : request.headers)
    {
        // "Name;" is how libcurl sends a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        t.headers = curl.slist_append(t.headers, line.c_str());
        expect = expect || EqualsIgnoringCase(name, "Expect");
    }
    if (!expect)
    {
        // No "Expect: 100-continue" wait before larger bodies.
        t.headers = curl.slist_append(t.headers, "Expect:");
    }
    // libcurl keeps only the pointer, so the list lives in the Transfer until the handle is
    // cleaned up.
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    if (curl.multi_add_handle(m_impl->multi, easy) != CURLM_OK)
    {
        curl.easy_cleanup(easy);
        // Cleared so that neither Detach nor the destructor uses the freed handle.
        t.easy = nullptr;
        return refuse("the transport did not take the request");
    }
    return t.id;
}

// Only marks the transfer; the next Poll detaches and erases it. Erasing here would break the
// loops when a callback cancels a request. The second list covers replies in the batch being
// delivered.
void WebRequests::Cancel(WebRequestId id)
{
    for (auto *list : {&m_impl->transfers, m_impl->delivering})
    {
        if (list == nullptr)
        {
            continue;
        }
        for (auto &transfer : *list)
        {
            if (transfer->id == id)
            {
                transfer->cancelled = true;
            }
        }
    }
}

std::size_t WebRequests::PendingCount() const
{
    // Finished transfers still waiting for delivery count as well; the batch Poll is delivering is
    // no longer in this list.
    return static_cast<std::size_t>(std::count_if(m_impl->transfers.begin(), m_impl->transfers.end(),
                                                  [](const auto &transfer) { return !transfer->cancelled; }));
}

// Waits once at most, so it can return false before the time is up when one transfer moves and
// others still run. Progress callbacks may run inside; reply callbacks do not.
bool WebRequests::AwaitReplies(double seconds)
{
    Impl &impl = *m_impl;
    const auto running = [&]
    {
        return std::any_of(impl.transfers.begin(), impl.transfers.end(),
                           [](const auto &transfer)
                           {
                               const Object *owner = transfer->owner.Get();
                               return !transfer->done && !transfer->cancelled && owner != nullptr &&
                                      !owner->IsDestroyRequested();
                           });
    };
    impl.Perform();
    if (!running())
    {
        return true;
    }
    // A running transfer exists only after Start succeeded, so curl and multi are set here. The
    // wait is held between 0 and 1 second: 0.25 gives 250 ms, 5.0 gives 1000 ms.
    impl.curl->multi_poll(impl.multi, nullptr, 0, static_cast<int>(std::clamp(seconds, 0.0, 1.0) * 1000.0), nullptr);
    impl.Perform();
    return !running();
}

void WebRequests::Poll()
{
    Impl &impl = *m_impl;
    const std::uint64_t frame = m_engine.GetTimeState().frameCount;
    auto dropped = [](const Transfer &transfer)
    {
        const Object *owner = transfer.owner.Get();
        return transfer.cancelled || owner == nullptr || owner->IsDestroyRequested();
    };
    std::erase_if(impl.transfers,
                  [&](const std::unique_ptr<Transfer> &transfer)
                  {
                      if (!dropped(*transfer))
                      {
                          return false;
                      }
                      // Must happen before the erase destroys the Transfer and cleans up its
                      // handle.
                      impl.Detach(*transfer);
                      return true;
                  });

    impl.Perform();
    if (dynamic_cast<const VirtualClock *>(&m_engine.GetClock()) != nullptr)
    {
        // Stepped clock: what was sent before this frame answers in this frame, however long the
        // server takes (each transfer's own time-out bounds the wait).
        auto waiting = [&]
        {
            // A request sent by a progress callback during this Poll carries the current frame
            // number and is not waited for.
            return std::any_of(impl.transfers.begin(), impl.transfers.end(),
                               [&](const auto &transfer) { return !transfer->done && transfer->sentFrame < frame; });
        };
        while (waiting())
        {
            // Returns early on network activity; 50 ms only bounds a single wait.
            impl.curl->multi_poll(impl.multi, nullptr, 0, 50, nullptr);
            impl.Perform();
        }
    }

    std::vector<std::unique_ptr<Transfer>> ready;
    std::vector<std::unique_ptr<Transfer>> rest;
    for (auto &transfer : impl.transfers)
    {
        // A request sent in frame 10 stays in the list during frame 10 even if it is already done,
        // and is delivered from frame 11 on. Splitting in list order keeps the order of sending.
        const bool due = transfer->done && transfer->sentFrame < frame;
        (due ? ready : rest).push_back(std::move(transfer));
    }
    // Restored before any callback runs, so a Send from a callback appends to the live list and
    // leaves the batch being walked untouched.
    impl.transfers = std::move(rest);
    impl.delivering = &ready;
    for (auto &transfer : ready)
    {
        // An earlier callback may have cancelled this one or destroyed its owner.
        if (!dropped(*transfer) && transfer->callback)
        {
            // The reply belongs to the Transfer, which is destroyed with the batch when Poll
            // returns.
            transfer->callback(transfer->reply);
        }
    }
    // The batch is a local of this function, so the pointer must not outlive the call.
    impl.delivering = nullptr;
}

} // namespace engine
