#include "LoadGenerator.h"

#include "Service.h"
#include "base/Crypto.h"
#include "base/RewardCallback.h"
#include "base/Settings.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace loadgen
{

namespace
{

using Clock = std::chrono::steady_clock;
using nlohmann::json;

/// What a player asks; each kind is one request of the game (or, for Video, of the ad network).
enum class Kind
{
    SignIn,
    Config,
    Lucky,
    Days,
    Withdrawals,
    Balance,
    Update,
    Time,
    Lottery,
    Video,
    Sync,
    Counters,
    Spin,
    PutDays,
    Withdraw,
};

struct Call
{
    const char *name;
    const char *method;
    std::string path;
};

Call CallOf(Kind kind, const std::string &baseKey)
{
    switch (kind)
    {
    case Kind::SignIn:
        return {"sign-in", "POST", "/lw/auth2"};
    case Kind::Config:
        return {"config", "GET", "/api/" + baseKey + "/config"};
    case Kind::Lucky:
        return {"lucky", "POST", "/lw/withdraw/lucky"};
    case Kind::Days:
        return {"days", "GET", "/lw/user/active/days"};
    case Kind::Withdrawals:
        return {"withdrawals", "POST", "/lw/withdraw/cash"};
    case Kind::Balance:
        return {"balance", "POST", "/lw/user/info"};
    case Kind::Update:
        // The version code of "1.0.19".
        return {"update", "GET", "/api/" + baseKey + "/update?app_version_code=20"};
    case Kind::Time:
        return {"time", "GET", "/lw/common/data"};
    case Kind::Lottery:
        return {"lottery", "POST", "/lw/client/data"};
    case Kind::Video:
        return {"video", "POST", "/adnet/reward"};
    case Kind::Sync:
        return {"sync", "PUT", "/lw/user/info"};
    case Kind::Counters:
        return {"red-packet", "PUT", "/lw/client/data"};
    case Kind::Spin:
        return {"spin", "PUT", "/lw/client/data"};
    case Kind::PutDays:
        return {"active-day", "PUT", "/lw/user/active/days"};
    case Kind::Withdraw:
        return {"withdraw", "PUT", "/lw/withdraw/cash"};
    }
    return {"?", "GET", "/"};
}

/// What the game knows of its account: the server's last word, and the day's counters it keeps.
struct Account
{
    std::int64_t userId = 0;
    std::int64_t balanceCents = 0;
    std::int32_t position = 0;
    bool withdrawn = false;
    bool freeRedUsed = false;
    bool wechatBound = false;
    std::int64_t activeDays = 0;
    std::int64_t activeDay = -1;
    std::int64_t withdrawDay = -1;
    /// The day the counters below belong to.
    std::int64_t day = -1;
    int redToday = 0;
    int videosToday = 0;
    int chancesFromRed = 0;
    std::int64_t creditTodayCents = 0;
    int lotteryChances = 0;
    double debris = 0;
    int videos = 0;
    /// From the configuration: the 100-yuan tier's daily red-packet quota and the tiers' active days.
    std::int64_t dayQuota = -1;
    std::int64_t days100 = -1;
    std::int64_t days200 = -1;
    /// Server time minus wall time, from the time reply.
    std::int64_t clockOffset = 0;
};

struct Player
{
    int index = 0;
    int generation = 0;
    std::string deviceId;
    /// "host!127.0.x.y": the address this player connects from.
    std::string localAddress;
    /// The whole "Set-Cookie" value the server last sent, replayed as the game does.
    std::string cookie;
    bool signedIn = false;
    Account account;
    std::deque<Kind> queue;
    /// The red packet of the sync in flight, in cents, and whether it is the free first one.
    std::int64_t claimedCents = 0;
    bool claimingFree = false;
    int sent = 0;
    bool answered = false;
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    std::string reply;
    std::string setCookie;
    std::string sentBody;
    Clock::time_point started;
    Kind kind = Kind::SignIn;
};

std::int64_t WallSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Yuan(std::int64_t cents)
{
    std::ostringstream text;
    text << cents / 100 << '.' << (cents % 100) / 10 << cents % 10;
    return text.str();
}

std::int64_t Cents(const json &value)
{
    if (value.is_number())
    {
        return std::llround(value.get<double>() * 100);
    }
    if (value.is_string())
    {
        return std::llround(std::atof(value.get<std::string>().c_str()) * 100);
    }
    return 0;
}

std::int64_t Integer(const json &object, const char *name, std::int64_t otherwise)
{
    if (!object.is_object() || !object.contains(name))
    {
        return otherwise;
    }
    const json &v = object[name];
    if (v.is_number_integer())
    {
        return v.get<std::int64_t>();
    }
    if (v.is_string())
    {
        return std::atoll(v.get<std::string>().c_str());
    }
    return otherwise;
}

/// The day's counters start again at each new server day, as the game's day-change rule does.
void StartDay(Account &a)
{
    const std::int64_t today = devserver::Service::DayOf(WallSeconds() + a.clockOffset);
    if (a.day != today)
    {
        a.day = today;
        a.redToday = 0;
        a.videosToday = 0;
        a.chancesFromRed = 0;
        a.creditTodayCents = 0;
    }
}

/// The first red packet at a balance of 0 comes without a video.
bool FreeRedPacket(const Account &a)
{
    return !a.withdrawn && a.balanceCents == 0 && !a.freeRedUsed;
}

/// The amount of the withdrawal the game would offer now, or 0 when its own checks allow none: a
/// balance that covers the tier, its active days, a WeChat-bound account, one a day.
std::int64_t WithdrawalCents(const Account &a)
{
    const std::int64_t amount = a.withdrawn ? 20000 : 10000;
    const bool laterTier = a.withdrawn || a.balanceCents >= 20000;
    const std::int64_t daysNeeded = laterTier ? a.days200 : a.days100;
    if (a.balanceCents < amount || daysNeeded < 0 || a.activeDays < daysNeeded || !a.wechatBound ||
        a.withdrawDay == a.day)
    {
        return 0;
    }
    return amount;
}

std::string Number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string SignInBody(const Player &p)
{
    return json{{"platform", 0}, {"openid", p.deviceId}, {"device_id", p.deviceId}}.dump();
}

std::string CountersBody(const Account &a)
{
    return json{{"lotteryNum", std::to_string(a.lotteryChances)},
                {"allDebrisNum", Number(a.debris)},
                {"redmergaNum", std::to_string(a.redToday)},
                {"redmergalotteryNum", std::to_string(a.chancesFromRed)},
                {"showVideoNum", std::to_string(a.videosToday)},
                {"NextRedNum", 10 - a.redToday % 10},
                {"isOne", 0},
                {"aliShow", 0}}
        .dump();
}

std::size_t Collect(char *data, std::size_t size, std::size_t count, void *out)
{
    static_cast<std::string *>(out)->append(data, size * count);
    return size * count;
}

std::size_t CollectCookie(char *data, std::size_t size, std::size_t count, void *out)
{
    const std::string_view line(data, size * count);
    constexpr std::string_view kName = "set-cookie:";
    if (line.size() > kName.size() &&
        std::equal(kName.begin(), kName.end(), line.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
    {
        std::string_view value = line.substr(kName.size());
        while (!value.empty() && value.front() == ' ')
        {
            value.remove_prefix(1);
        }
        // The whole value, device secret included, as the game keeps it.
        value = value.substr(0, value.find_first_of("\r\n"));
        *static_cast<std::string *>(out) = std::string(value);
    }
    return size * count;
}

std::string DeviceId(const LoadGenerator::Options &options, int index, int generation)
{
    std::string id = options.devicePrefix + "-" + std::to_string(options.seed) + "-" + std::to_string(index);
    return generation > 0 ? id + "-" + std::to_string(generation) : id;
}

/// "host!127.0.x.y": the loopback address player `index` connects from.
std::string LocalAddress(const LoadGenerator::Options &options, int index)
{
    const int address = options.addressBase + index;
    return "host!127." + std::to_string(address / 62500) + "." + std::to_string(1 + address / 250 % 250) + "." +
           std::to_string(1 + address % 250);
}

const std::string &RootOf(const LoadGenerator::Options &options, int index)
{
    return options.roots[static_cast<std::size_t>(index) % options.roots.size()];
}

/// What the game sends with every POST and PUT besides its cookie.
curl_slist *GameHeaders(const LoadGenerator::Options &options, curl_slist *headers)
{
    for (const std::string &h : {std::string("lang: cn"), "iv: " + options.iv, "Pkg-Name: " + options.packageName,
                                 std::string("Content-Type: application/json;charset=utf-8"), std::string("Expect:")})
    {
        headers = curl_slist_append(headers, h.c_str());
    }
    return headers;
}

/// A reply's envelope: plain JSON, or sealed with the game's cipher; discarded when it is neither.
json Envelope(const std::string &reply, const LoadGenerator::Options &options)
{
    json envelope = json::parse(reply, nullptr, false);
    if (envelope.is_discarded())
    {
        const auto text = base::Crypto::DecryptBody(reply, options.key, options.iv);
        envelope = text ? json::parse(*text, nullptr, false) : json(json::value_t::discarded);
    }
    return envelope;
}

/// One request from player `index`'s address, waited for: the game's POST of `plain` sealed with its
/// headers and `cookie` (a new cookie the server sets replaces it), or a plain GET when `plain` is empty.
/// The reply's envelope when it was answered with HTTP 200, else a discarded value with `error` set.
json CallOnce(const LoadGenerator::Options &options, int index, const std::string &url, const std::string &plain,
              std::string &cookie, std::string &error)
{
    CURL *e = curl_easy_init();
    std::string reply;
    std::string setCookie;
    curl_slist *headers = nullptr;
    std::string sealed;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, CollectCookie);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &setCookie);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    const std::string localAddress = LocalAddress(options, index);
    if (options.ownAddresses && url.find("://127.") != std::string::npos)
    {
        curl_easy_setopt(e, CURLOPT_INTERFACE, localAddress.c_str());
    }
    if (!options.caFile.empty())
    {
        curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
    }
    if (!plain.empty())
    {
        headers = GameHeaders(options, headers);
        if (!cookie.empty())
        {
            headers = curl_slist_append(headers, ("Set-Cookie: " + cookie).c_str());
        }
        sealed = base::Crypto::EncryptBody(plain, options.key, options.iv).value_or("");
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, sealed.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(sealed.size()));
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    }
    const CURLcode code = curl_easy_perform(e);
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(e);
    if (!setCookie.empty())
    {
        cookie = setCookie;
    }
    json envelope = Envelope(reply, options);
    if (code != CURLE_OK || status != 200 || envelope.is_discarded())
    {
        error = url.substr(0, url.find('?')) + ": " +
                (code != CURLE_OK ? curl_easy_strerror(code) : "HTTP " + std::to_string(status)) + " " +
                reply.substr(0, 200);
        return json(json::value_t::discarded);
    }
    return envelope;
}

/// What an operator does for a load test to player `index`'s account (its device and address as in
/// the run): it signs in, exchanges a WeChat code and binds the open id with its token as the game
/// does; then the admin path gives it the first withdrawal's balance and the `daysNeeded` active days.
/// Its user id, with `cookie` (its device secret) for the run; 0 with `error` set when a step failed.
std::int64_t PrepareToWithdraw(const LoadGenerator::Options &options, int index, std::int64_t daysNeeded,
                               std::string &cookie, std::string &error)
{
    const std::string deviceId = DeviceId(options, index, 0);
    const std::string &root = RootOf(options, index);
    const auto ok = [&error](const json &envelope, const char *step)
    {
        if (!envelope.is_discarded() && Integer(envelope, "code", -1) != 200)
        {
            error = std::string(step) + " answered " + envelope.dump().substr(0, 200);
        }
        return error.empty();
    };
    const json signIn =
        CallOnce(options, index, root + "/lw/auth2",
                 json{{"platform", 0}, {"openid", deviceId}, {"device_id", deviceId}}.dump(), cookie, error);
    if (!ok(signIn, "sign-in"))
    {
        return 0;
    }
    const std::int64_t userId = Integer(signIn.value("data", json()), "user_id", 0);
    std::string noCookie;
    const std::string oauth = (options.oauthRoot.empty() ? root + "/wx" : options.oauthRoot) +
                              "/sns/oauth2/access_token?appid=" + options.wxAppId + "&secret=" + options.wechatSecret +
                              "&code=wx-" + deviceId + "&grant_type=authorization_code";
    const json wx = CallOnce(options, index, oauth, "", noCookie, error);
    if (!error.empty())
    {
        return 0;
    }
    if (!wx.contains("openid") || !wx.contains("access_token"))
    {
        error = "the WeChat code exchange answered " + wx.dump().substr(0, 200);
        return 0;
    }
    const json bind = CallOnce(
        options, index, root + "/lw/auth2",
        json{{"platform", 1}, {"openid", wx["openid"]}, {"device_id", deviceId}, {"token", wx["access_token"]}}.dump(),
        cookie, error);
    if (!ok(bind, "the WeChat sign-in"))
    {
        return 0;
    }
    const json set = LoadGenerator::AdminPost(
        options.adminRoot.empty() ? options.roots.at(0) : options.adminRoot, options.adminToken, "/admin/account",
        json{{"device_id", deviceId}, {"balance_cents", 10000}, {"active_days", daysNeeded}}, error);
    if (!error.empty())
    {
        return 0;
    }
    if (set.value("balance_cents", std::int64_t{-1}) != 10000 || set.value("is_bind_wechat", false) != true)
    {
        error = "the prepared account is " + set.dump().substr(0, 300);
        return 0;
    }
    return userId;
}

double Percentile(std::vector<std::int64_t> &micros, double q)
{
    if (micros.empty())
    {
        return 0;
    }
    const auto at = static_cast<std::size_t>(std::ceil(q * static_cast<double>(micros.size()))) - 1;
    std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(at), micros.end());
    return static_cast<double>(micros[at]) / 1000.0;
}

struct Tally
{
    std::int64_t errors = 0;
    std::string firstError;
    /// Of the requests that succeeded.
    std::vector<std::int64_t> micros;
};

LoadGenerator::PathFigures Figures(const std::string &path, Tally &tally, double seconds)
{
    LoadGenerator::PathFigures f;
    f.path = path;
    f.requests = static_cast<std::int64_t>(tally.micros.size());
    f.errors = tally.errors;
    f.firstError = tally.firstError;
    f.perSecond = seconds > 0 ? static_cast<double>(f.requests) / seconds : 0;
    f.p50Ms = Percentile(tally.micros, 0.50);
    f.p99Ms = Percentile(tally.micros, 0.99);
    return f;
}

/// While it lives, a write to a connection the peer closed fails instead of raising SIGPIPE (OpenSSL
/// writes with write(), which has no MSG_NOSIGNAL), without changing the process's signal handling.
class NoBrokenPipeSignal
{
  public:
    NoBrokenPipeSignal()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~NoBrokenPipeSignal()
    {
        const timespec now{};
        while (sigtimedwait(&m_pipe, nullptr, &now) > 0)
        {
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    NoBrokenPipeSignal(const NoBrokenPipeSignal &) = delete;
    NoBrokenPipeSignal &operator=(const NoBrokenPipeSignal &) = delete;

  private:
    sigset_t m_pipe;
    sigset_t m_old;
};

/// Connections held open beside the players (from the machine's own address); closed when it goes.
/// Against an https root each first completes its TLS handshake (verified with `caFile`), so that what
/// it holds is a connection the front proxy has set up, not a stranger's bytes on its TLS port.
class HeldConnections
{
  public:
    HeldConnections(const std::string &root, const std::string &caFile, int idle, int drip)
    {
        const auto scheme = root.find("://");
        std::string hostPort = root.substr(scheme == std::string::npos ? 0 : scheme + 3);
        hostPort = hostPort.substr(0, hostPort.find('/'));
        const auto colon = hostPort.rfind(':');
        const std::string host = hostPort.substr(0, colon);
        const bool tls = root.starts_with("https");
        const std::string port = colon == std::string::npos ? (tls ? "443" : "80") : hostPort.substr(colon + 1);
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (idle + drip == 0 || getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        {
            return;
        }
        if (tls)
        {
            m_tls = SSL_CTX_new(TLS_client_method());
            SSL_CTX_set_verify(m_tls, SSL_VERIFY_PEER, nullptr);
            if (!caFile.empty())
            {
                SSL_CTX_load_verify_locations(m_tls, caFile.c_str(), nullptr);
            }
        }
        // Opened by a few threads at once: 2,000 TLS handshakes one after another would take longer
        // than the proxy lets an idle connection live.
        std::vector<Held> opened(static_cast<std::size_t>(idle + drip));
        std::vector<std::thread> openers;
        static constexpr int kOpeners = 8;
        for (int t = 0; t < kOpeners; ++t)
        {
            openers.emplace_back(
                [this, t, tls, found, &opened]
                {
                    for (std::size_t i = static_cast<std::size_t>(t); i < opened.size(); i += kOpeners)
                    {
                        opened[i] = Open(*found, tls);
                    }
                });
        }
        for (auto &opener : openers)
        {
            opener.join();
        }
        for (std::size_t i = 0; i < opened.size(); ++i)
        {
            if (opened[i].fd >= 0)
            {
                (static_cast<int>(i) < idle ? m_idle : m_drip).push_back(opened[i]);
            }
        }
        freeaddrinfo(found);
        static constexpr std::string_view kStart = "GET / HTTP/1.1\r\nX-Drip: ";
        for (const Held &held : m_drip)
        {
            Send(held, kStart);
        }
        m_nextDrip = Clock::now() + std::chrono::seconds(2);
    }
    ~HeldConnections()
    {
        for (auto *list : {&m_idle, &m_drip})
        {
            for (Held &held : *list)
            {
                Close(held);
            }
        }
        SSL_CTX_free(m_tls);
    }
    HeldConnections(const HeldConnections &) = delete;
    HeldConnections &operator=(const HeldConnections &) = delete;

    void Tick()
    {
        if (m_drip.empty() || Clock::now() < m_nextDrip)
        {
            return;
        }
        m_nextDrip = Clock::now() + std::chrono::seconds(2);
        for (const Held &held : m_drip)
        {
            Send(held, "a");
        }
    }
    int Connected() const
    {
        return static_cast<int>(m_idle.size() + m_drip.size());
    }
    /// Those the server has not closed (what it sent, such as TLS session tickets, does not count).
    int StillOpen() const
    {
        int open = 0;
        for (const auto *list : {&m_idle, &m_drip})
        {
            for (const Held &held : *list)
            {
                pollfd state{held.fd, POLLRDHUP, 0};
                open += poll(&state, 1, 0) == 0;
            }
        }
        return open;
    }

  private:
    struct Held
    {
        int fd = -1;
        SSL *tls = nullptr;
    };
    /// A connection, with its TLS handshake done when `tls`; fd -1 when either failed.
    Held Open(const addrinfo &address, bool tls) const
    {
        Held held{socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0), nullptr};
        if (held.fd < 0 || connect(held.fd, address.ai_addr, address.ai_addrlen) != 0)
        {
            Close(held);
            return held;
        }
        if (tls)
        {
            const NoBrokenPipeSignal guard;
            // A proxy that does not finish the handshake does not stop the run.
            const timeval limit{5, 0};
            setsockopt(held.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            setsockopt(held.fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            held.tls = SSL_new(m_tls);
            SSL_set_fd(held.tls, held.fd);
            if (SSL_connect(held.tls) != 1)
            {
                Close(held);
            }
        }
        return held;
    }
    static void Send(const Held &held, std::string_view bytes)
    {
        if (held.tls != nullptr)
        {
            const NoBrokenPipeSignal guard;
            SSL_write(held.tls, bytes.data(), static_cast<int>(bytes.size()));
            return;
        }
        [[maybe_unused]] const auto n = send(held.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    static void Close(Held &held)
    {
        SSL_free(held.tls);
        held.tls = nullptr;
        if (held.fd >= 0)
        {
            close(held.fd);
        }
        held.fd = -1;
    }

    SSL_CTX *m_tls = nullptr;
    std::vector<Held> m_idle;
    std::vector<Held> m_drip;
    Clock::time_point m_nextDrip;
};

/// What one thread's players measured.
struct Slice
{
    std::map<std::string, Tally> tallies;
    Tally all;
    int served = 0;
    int renewed = 0;
    std::string firstError;
};

void Merge(Tally &into, Tally &from)
{
    into.errors += from.errors;
    if (into.firstError.empty())
    {
        into.firstError = from.firstError;
    }
    into.micros.insert(into.micros.end(), from.micros.begin(), from.micros.end());
}

/// Players `first` to `first + count - 1` on this thread, from `start` on; `held` (if any) is dripped here.
/// The players in `ready` (by index) were made ready to withdraw and start with the cookie given.
Slice PlaySlice(const LoadGenerator::Options &options, const devserver::RewardRules &rules, int first, int count,
                Clock::time_point start, HeldConnections *held, const std::map<int, std::string> &ready)
{
    using Mix = LoadGenerator::Mix;
    CURLM *multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(count * 2 + 8));
    // The first thread's draws are those of a run on one thread.
    std::mt19937 random(options.seed + static_cast<std::uint32_t>(first));
    std::uniform_int_distribution<int> think(0, 2 * std::max(0, options.thinkMs));
    std::uint64_t transactions = 0;

    std::vector<std::unique_ptr<Player>> players;
    using Wake = std::pair<Clock::time_point, int>;
    std::priority_queue<Wake, std::vector<Wake>, std::greater<>> waiting;
    Slice slice;
    const auto newDevice = [&options, &ready](Player &p)
    {
        p.deviceId = DeviceId(options, p.index, p.generation);
        const auto prepared = ready.find(p.index);
        p.cookie = p.generation == 0 && prepared != ready.end() ? prepared->second : std::string();
        p.signedIn = false;
        p.account = Account{};
        p.queue.clear();
    };
    for (int i = 0; i < count; ++i)
    {
        auto p = std::make_unique<Player>();
        p->index = first + i;
        newDevice(*p);
        p->localAddress = LocalAddress(options, p->index);
        p->easy = curl_easy_init();
        players.push_back(std::move(p));
        // The players arrive spread over the first think time, not all in the same microsecond.
        waiting.emplace(start + std::chrono::milliseconds(options.thinkMs > 0 ? think(random) / 2 : 0), i);
    }

    std::map<std::string, Tally> &tallies = slice.tallies;
    Tally &all = slice.all;
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
    int running = 0;

    // What the player does next: the chain after a sign-in, then rounds of play.
    const auto plan = [&](Player &p)
    {
        if (!p.signedIn || options.mix == Mix::SignIn)
        {
            p.queue = {Kind::SignIn};
            if (options.mix == Mix::Game)
            {
                p.queue.insert(p.queue.end(), {Kind::Config, Kind::Lucky, Kind::Days, Kind::Withdrawals, Kind::Balance,
                                               Kind::Update, Kind::Time, Kind::Lottery});
            }
            return;
        }
        Account &a = p.account;
        StartDay(a);
        if (a.redToday >= options.redPacketsPerDay)
        {
            ++p.generation;
            ++slice.renewed;
            newDevice(p);
            p.queue = {Kind::SignIn};
            return;
        }
        if (!FreeRedPacket(a))
        {
            p.queue.push_back(Kind::Video);
        }
        p.queue.push_back(Kind::Sync);
        if (options.mix == Mix::Sync)
        {
            return;
        }
        // Every lottery change is uploaded, then read back, as the game chains them.
        p.queue.insert(p.queue.end(), {Kind::Counters, Kind::Lottery});
        if (a.lotteryChances > 0)
        {
            p.queue.insert(p.queue.end(), {Kind::Spin, Kind::Lottery});
        }
        if (a.dayQuota >= 0 && a.videosToday >= a.dayQuota && a.activeDay != a.day)
        {
            p.queue.push_back(Kind::PutDays);
        }
        if (WithdrawalCents(a) > 0)
        {
            p.queue.insert(p.queue.end(), {Kind::Withdraw, Kind::Balance});
        }
    };

    // The plain JSON body of a request, built from what the player knows when it goes.
    const auto body = [&](Player &p, Kind kind) -> std::string
    {
        Account &a = p.account;
        switch (kind)
        {
        case Kind::SignIn:
            return SignInBody(p);
        case Kind::Video:
        {
            base::RewardCallback callback;
            callback.userId = std::to_string(a.userId);
            callback.transactionId =
                p.deviceId + "-" + std::to_string(WallSeconds()) + "-" + std::to_string(++transactions);
            callback.placement = "red_packet";
            callback.time = WallSeconds();
            return json{{"user_id", callback.userId},
                        {"transaction_id", callback.transactionId},
                        {"placement", callback.placement},
                        {"time", callback.time},
                        {"signature", base::Crypto::HmacSha256Hex(options.rewardSecret, callback.Canonical())}}
                .dump();
        }
        case Kind::Sync:
        {
            // Exactly the next red packet of the game's own table, from the server's last word.
            const auto [cents, row] = rules.NextRedPacket(a.balanceCents, a.position, a.withdrawn);
            p.claimedCents = cents;
            p.claimingFree = FreeRedPacket(a);
            const std::int32_t position = a.withdrawn && row != 0 ? row : a.position;
            return json{{"coin", std::to_string(position)},
                        {"coin_today", "0"},
                        {"money", Yuan(a.balanceCents + cents)},
                        {"money_today", Yuan(a.creditTodayCents + cents)},
                        {"rv_count", a.videos}}
                .dump();
        }
        case Kind::Counters:
            return CountersBody(a);
        case Kind::Spin:
            a.lotteryChances -= 1;
            return CountersBody(a);
        case Kind::PutDays:
            return json{{"days", a.activeDays + 1}}.dump();
        case Kind::Withdraw:
            return json{{"code", 0},
                        {"amount", Yuan(WithdrawalCents(a))},
                        {"wd_type", "1"},
                        {"account", std::to_string(a.userId)},
                        {"data", json::array()}}
                .dump();
        default:
            return {};
        }
    };

    const auto launch = [&](Player &p)
    {
        if (p.queue.empty())
        {
            plan(p);
        }
        p.kind = p.queue.front();
        p.queue.pop_front();
        const Call call = CallOf(p.kind, options.baseKey);
        const std::string plain = body(p, p.kind);
        CURL *e = p.easy;
        curl_easy_reset(e);
        curl_slist_free_all(p.headers);
        p.headers = nullptr;
        p.reply.clear();
        p.setCookie.clear();
        const std::string &root = RootOf(options, p.index);
        curl_easy_setopt(e, CURLOPT_URL, (root + call.path).c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &p);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &p.reply);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, CollectCookie);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &p.setCookie);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 30000L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        if (options.ownAddresses && root.find("://127.") != std::string::npos)
        {
            curl_easy_setopt(e, CURLOPT_INTERFACE, p.localAddress.c_str());
        }
        if (!options.caFile.empty())
        {
            curl_easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
        }
        if (p.kind == Kind::Video)
        {
            // The ad network's server-to-server call: plain JSON, none of the game's headers.
            p.headers = curl_slist_append(p.headers, "Content-Type: application/json");
            p.headers = curl_slist_append(p.headers, "Expect:");
            p.sentBody = plain;
        }
        else if (std::string_view(call.method) != "GET")
        {
            p.headers = GameHeaders(options, p.headers);
            p.sentBody =
                plain.empty() ? std::string() : base::Crypto::EncryptBody(plain, options.key, options.iv).value_or("");
        }
        // The game replays its cookie on POST and PUT, and on the one GET whose answer is the session's.
        if (!p.cookie.empty() && p.kind != Kind::Video &&
            (std::string_view(call.method) != "GET" || p.kind == Kind::Days))
        {
            p.headers = curl_slist_append(p.headers, ("Set-Cookie: " + p.cookie).c_str());
        }
        if (std::string_view(call.method) != "GET")
        {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, call.method);
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, p.sentBody.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(p.sentBody.size()));
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, p.headers);
        p.started = Clock::now();
        curl_multi_add_handle(multi, e);
        ++running;
    };

    // What the player learns from a good answer, as the game stores it.
    const auto learn = [&](Player &p, const json &envelope)
    {
        Account &a = p.account;
        const json data = envelope.is_object() && envelope.contains("data") ? envelope["data"] : json();
        switch (p.kind)
        {
        case Kind::SignIn:
            p.signedIn = true;
            a.userId = Integer(data, "user_id", a.userId);
            a.position = static_cast<std::int32_t>(Integer(data, "coin", a.position));
            a.wechatBound = Integer(data, "is_bind_wechat", 0) != 0;
            a.withdrawn = a.withdrawn || Integer(data, "share_wd_total", 0) > 0;
            break;
        case Kind::Config:
            a.dayQuota = Integer(data, "tixian_everyday_time_100", -1);
            a.days100 = Integer(data, "tixian_ad_time_100", -1);
            a.days200 = Integer(data, "tixian_ad_time_200", -1);
            break;
        case Kind::Days:
        case Kind::PutDays:
            a.activeDays = Integer(data, "days", a.activeDays);
            if (p.kind == Kind::PutDays)
            {
                a.activeDay = a.day;
            }
            break;
        case Kind::Withdrawals:
            a.withdrawn = a.withdrawn || (data.is_array() && !data.empty());
            break;
        case Kind::Withdraw:
            a.withdrawn = true;
            a.withdrawDay = a.day;
            break;
        case Kind::Time:
            if (const auto ts = Integer(data, "timestamp", 0); ts > 0)
            {
                a.clockOffset = ts - WallSeconds();
            }
            break;
        case Kind::Lottery:
            a.lotteryChances = static_cast<int>(Integer(data, "lotteryNum", a.lotteryChances));
            if (data.is_object() && data.contains("allDebrisNum") && data["allDebrisNum"].is_string())
            {
                a.debris = std::atof(data["allDebrisNum"].get<std::string>().c_str());
            }
            break;
        case Kind::Video:
            StartDay(a);
            a.videos += 1;
            a.videosToday += 1;
            break;
        case Kind::Sync:
        {
            // The free red packet is opened once, whatever the answer; the day's counts go by the credit.
            a.freeRedUsed = a.freeRedUsed || p.claimingFree;
            const std::int64_t before = a.balanceCents;
            if (data.is_object() && data.contains("money") && Cents(data["money"]) == before + p.claimedCents)
            {
                StartDay(a);
                a.redToday += 1;
                a.creditTodayCents += p.claimedCents;
                // Every tenth red packet of a day earns a wheel chance, three a day at most.
                if (a.redToday % 10 == 0 && a.chancesFromRed < 3)
                {
                    a.chancesFromRed += 1;
                    a.lotteryChances += 1;
                }
            }
            break;
        }
        default:
            break;
        }
        if (data.is_object() && data.contains("money"))
        {
            a.balanceCents = Cents(data["money"]);
        }
        if (data.is_object() && data.contains("coin") && p.kind != Kind::SignIn)
        {
            a.position = static_cast<std::int32_t>(Integer(data, "coin", a.position));
        }
    };

    const auto finish = [&](Player &p, CURLcode code)
    {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - p.started).count();
        const char *name = CallOf(p.kind, options.baseKey).name;
        long status = 0;
        curl_easy_getinfo(p.easy, CURLINFO_RESPONSE_CODE, &status);
        std::string error;
        json envelope;
        if (code != CURLE_OK)
        {
            error = curl_easy_strerror(code);
        }
        else if (status != 200)
        {
            error = "HTTP " + std::to_string(status) + " " + p.reply.substr(0, 200);
        }
        else
        {
            envelope = Envelope(p.reply, options);
            if (p.kind == Kind::Video)
            {
                if (!envelope.is_object() || envelope.value("ok", false) != true)
                {
                    error = "callback answered " + p.reply.substr(0, 200);
                }
            }
            else if (const auto envelopeCode = Integer(envelope, "code", -1); envelopeCode != 200)
            {
                error = "code " + std::to_string(envelopeCode) + ": " +
                        (envelope.is_object() && envelope.contains("msg") ? envelope["msg"].dump()
                                                                          : p.reply.substr(0, 200));
            }
        }
        if (!p.setCookie.empty())
        {
            p.cookie = p.setCookie;
        }
        Tally &tally = tallies[name];
        if (!error.empty())
        {
            ++tally.errors;
            ++all.errors;
            if (tally.firstError.empty())
            {
                tally.firstError = error;
            }
            if (slice.firstError.empty())
            {
                slice.firstError = std::string(name) + ": " + error;
            }
            // Start again from a sign-in (with the cookie it has), as the game would after losing its session.
            p.signedIn = false;
            p.queue.clear();
            return;
        }
        tally.micros.push_back(micros);
        all.micros.push_back(micros);
        p.answered = true;
        learn(p, envelope);
    };

    while (true)
    {
        const auto now = Clock::now();
        const bool open = now < end;
        while (open && !waiting.empty() && waiting.top().first <= now)
        {
            const int index = waiting.top().second;
            waiting.pop();
            launch(*players[static_cast<std::size_t>(index)]);
        }
        if ((!open || waiting.empty()) && running == 0)
        {
            break;
        }
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(multi, &queued))
        {
            if (msg->msg != CURLMSG_DONE)
            {
                continue;
            }
            CURL *e = msg->easy_handle;
            const CURLcode code = msg->data.result;
            Player *p = nullptr;
            curl_easy_getinfo(e, CURLINFO_PRIVATE, &p);
            curl_multi_remove_handle(multi, e);
            --running;
            finish(*p, code);
            if (options.requestsPerPlayer > 0 && ++p->sent >= options.requestsPerPlayer)
            {
                continue;
            }
            // The calls of one step follow each other at once; the think time falls between steps.
            const int pause = options.thinkMs > 0 && p->queue.empty() ? think(random) : 0;
            waiting.emplace(Clock::now() + std::chrono::milliseconds(pause), p->index - first);
        }
        if (held != nullptr)
        {
            held->Tick();
        }
        int wait = 10;
        if (!waiting.empty())
        {
            const auto until =
                std::chrono::duration_cast<std::chrono::milliseconds>(waiting.top().first - Clock::now());
            wait = static_cast<int>(std::clamp<std::int64_t>(until.count(), 0, 10));
        }
        if (running > 0 || wait > 0)
        {
            curl_multi_poll(multi, nullptr, 0, wait, nullptr);
        }
    }
    for (auto &p : players)
    {
        slice.served += p->answered ? 1 : 0;
        curl_easy_cleanup(p->easy);
        curl_slist_free_all(p->headers);
    }
    curl_multi_cleanup(multi);
    return slice;
}

} // namespace

const LoadGenerator::PathFigures *LoadGenerator::Result::Find(const std::string &path) const
{
    for (const auto &p : paths)
    {
        if (p.path == path)
        {
            return &p;
        }
    }
    return nullptr;
}

LoadGenerator::Options LoadGenerator::GameOptions(const base::Settings &settings,
                                                  std::vector<std::filesystem::path> assets)
{
    Options o;
    o.key = settings.GetOr("cipher.key");
    o.iv = settings.GetOr("cipher.iv");
    o.baseKey = settings.GetOr("server.base_key");
    o.packageName = settings.GetOr("server.pkg_name", "morvessa");
    o.rewardSecret = settings.GetOr("adnet.reward_secret");
    o.adminToken = settings.GetOr("admin.token");
    o.wxAppId = settings.GetOr("sdk.wx_app_id");
    o.wechatSecret = settings.GetOr("wechat.secret");
    o.assets = std::move(assets);
    return o;
}

LoadGenerator::LoadGenerator(Options options) : m_options(std::move(options))
{
    std::string error;
    auto rules = devserver::RewardRules::Load(m_options.assets, error);
    if (!rules)
    {
        throw std::runtime_error(error);
    }
    m_rules = std::move(*rules);
}

LoadGenerator::Result LoadGenerator::Run()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Result result;
    // The players ready to withdraw are prepared before the clock starts: none of it is in the figures.
    std::map<int, std::string> ready;
    Tally preparing;
    if (m_options.mix == Mix::Game && m_options.readyEvery > 0 && m_options.players > 0)
    {
        std::string error;
        std::string noCookie;
        // The days the first withdrawal's tier needs, from the configuration the game reads.
        const json config = CallOnce(m_options, 0, m_options.roots.at(0) + "/api/" + m_options.baseKey + "/config", "",
                                     noCookie, error);
        const std::int64_t daysNeeded =
            error.empty() ? Integer(config.value("data", json()), "tixian_ad_time_100", -1) : -1;
        if (error.empty() && daysNeeded < 0)
        {
            error = "the configuration has no tixian_ad_time_100";
        }
        for (int i = 0; error.empty() && i < m_options.players; i += m_options.readyEvery)
        {
            std::string cookie;
            const std::int64_t user = PrepareToWithdraw(m_options, i, daysNeeded, cookie, error);
            if (user > 0)
            {
                ready[i] = cookie;
                result.readyUsers.push_back(user);
            }
        }
        if (!error.empty())
        {
            preparing.errors = 1;
            preparing.firstError = error;
            result.firstError = "prepare: " + error;
        }
    }
    HeldConnections held(m_options.roots.at(0), m_options.caFile, m_options.idleConnections, m_options.dripConnections);
    const auto start = Clock::now();
    // The players split over the threads in runs of consecutive indexes; each thread has its own
    // connections and its own loop, so that one thread of the generator does not bound the servers.
    const int threads = std::clamp(m_options.threads, 1, std::max(1, m_options.players));
    std::vector<Slice> slices(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        const int first = m_options.players * t / threads;
        const int count = m_options.players * (t + 1) / threads - first;
        workers.emplace_back(
            [this, t, first, count, start, &slices, &held, &ready]
            {
                slices[static_cast<std::size_t>(t)] =
                    PlaySlice(m_options, m_rules, first, count, start, t == 0 ? &held : nullptr, ready);
            });
    }
    for (auto &worker : workers)
    {
        worker.join();
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.heldConnected = held.Connected();
    result.heldOpenAtEnd = held.StillOpen();
    std::map<std::string, Tally> tallies;
    Tally all;
    if (preparing.errors > 0)
    {
        Merge(tallies["prepare"], preparing);
        Merge(all, preparing);
    }
    for (Slice &slice : slices)
    {
        for (auto &[path, tally] : slice.tallies)
        {
            Merge(tallies[path], tally);
        }
        Merge(all, slice.all);
        result.playersServed += slice.served;
        result.playersRenewed += slice.renewed;
        if (result.firstError.empty())
        {
            result.firstError = slice.firstError;
        }
    }
    for (auto &[path, tally] : tallies)
    {
        result.paths.push_back(Figures(path, tally, result.seconds));
    }
    result.all = Figures("all", all, result.seconds);
    return result;
}

std::string LoadGenerator::Format(const Result &result)
{
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    const auto line = [&out](const PathFigures &f)
    {
        out << f.path << ": " << f.requests << " succeeded, " << f.perSecond << "/s, p50 " << f.p50Ms << " ms, p99 "
            << f.p99Ms << " ms, errors " << f.errors;
        if (!f.firstError.empty())
        {
            out << " (first: " << f.firstError << ")";
        }
        out << "\n";
    };
    for (const auto &f : result.paths)
    {
        line(f);
    }
    PathFigures all = result.all;
    all.firstError.clear();
    line(all);
    out << "players served: " << result.playersServed
        << ", renewed at the day's red-packet cap: " << result.playersRenewed;
    if (!result.readyUsers.empty())
    {
        out << ", made ready to withdraw before the run: " << result.readyUsers.size();
    }
    out << ", seconds: " << result.seconds << "\n";
    if (result.heldConnected > 0)
    {
        out << "held connections: " << result.heldConnected << " connected, " << result.heldOpenAtEnd
            << " still held open by the server at the end\n";
    }
    return out.str();
}

namespace
{

json AdminCall(const std::string &root, const std::string &token, const std::string &path, const json *body,
               std::string &error)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL *e = curl_easy_init();
    std::string reply;
    curl_slist *headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
    const std::string sent = body != nullptr ? body->dump() : std::string();
    if (body != nullptr)
    {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, sent.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(sent.size()));
    }
    curl_easy_setopt(e, CURLOPT_URL, (root + path).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    const CURLcode code = curl_easy_perform(e);
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(e);
    json parsed = json::parse(reply, nullptr, false);
    if (code != CURLE_OK || status != 200 || parsed.is_discarded())
    {
        error = root + path + ": " + (code != CURLE_OK ? curl_easy_strerror(code) : "HTTP " + std::to_string(status)) +
                " " + reply.substr(0, 200);
        return json(json::value_t::discarded);
    }
    return parsed;
}

} // namespace

json LoadGenerator::Admin(const std::string &root, const std::string &token, const std::string &path,
                          std::string &error)
{
    return AdminCall(root, token, path, nullptr, error);
}

json LoadGenerator::AdminPost(const std::string &root, const std::string &token, const std::string &path,
                              const json &body, std::string &error)
{
    return AdminCall(root, token, path, &body, error);
}

} // namespace loadgen
