#include "LoadGenerator.h"

#include "base/Crypto.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <sstream>

namespace loadgen
{

namespace
{

using Clock = std::chrono::steady_clock;
using nlohmann::json;

/// One request of a player's script.
struct Call
{
    const char *name;
    const char *method;
    std::string path;
    /// The plain JSON body; empty for none.
    std::string body;
};

struct Player
{
    int index = 0;
    std::string deviceId;
    /// "host!127.0.x.y": the address this player connects from.
    std::string localAddress;
    std::string cookie;
    std::int64_t userId = 0;
    std::int64_t balanceCents = 0;
    int step = 0;
    int loops = 0;
    int sent = 0;
    bool answered = false;
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    std::string reply;
    std::string setCookie;
    std::string sentBody;
    Clock::time_point started;
    const char *callName = "";
};

std::string Yuan(std::int64_t cents)
{
    std::ostringstream text;
    text << cents / 100 << '.' << (cents % 100) / 10 << cents % 10;
    return text.str();
}

std::string SignInBody(const Player &p)
{
    return json{{"platform", 0}, {"openid", p.deviceId}, {"device_id", p.deviceId}}.dump();
}

std::string SyncBody(const Player &p)
{
    // A red packet's worth on top of what the server said: what the game sends after one.
    return json{{"coin", std::to_string(p.loops)},
                {"coin_today", "0"},
                {"money", Yuan(p.balanceCents + 30)},
                {"money_today", "0.3"},
                {"rv_count", p.loops}}
        .dump();
}

std::string LotteryBody(const Player &p)
{
    return json{{"lotteryNum", std::to_string(p.loops)},
                {"allDebrisNum", "0"},
                {"redmergaNum", std::to_string(p.loops)},
                {"redmergalotteryNum", "0"},
                {"showVideoNum", std::to_string(p.loops)},
                {"NextRedNum", 3},
                {"isOne", 0},
                {"aliShow", 0}}
        .dump();
}

std::string WithdrawBody(const Player &p)
{
    return json{{"code", 0},
                {"amount", "100"},
                {"wd_type", "1"},
                {"account", std::to_string(p.userId)},
                {"data", json::array()}}
        .dump();
}

/// The player's next request; advances its script.
Call NextCall(Player &p, LoadGenerator::Mix mix, const std::string &baseKey)
{
    const bool signedIn = !p.cookie.empty();
    if (mix == LoadGenerator::Mix::SignIn || !signedIn)
    {
        p.step = 0;
        return {"sign-in", "POST", "/lw/auth2", SignInBody(p)};
    }
    if (mix == LoadGenerator::Mix::Sync)
    {
        ++p.loops;
        return {"sync", "PUT", "/lw/user/info", SyncBody(p)};
    }
    // The chain that follows a sign-in, then the loop of play.
    static constexpr int kChain = 6;
    const int step = p.step++;
    switch (step)
    {
    case 0:
        return {"config", "GET", "/api/" + baseKey + "/config", ""};
    case 1:
        return {"time", "GET", "/lw/common/data", ""};
    case 2:
        return {"balance", "POST", "/lw/user/info", ""};
    case 3:
        return {"lottery", "POST", "/lw/client/data", ""};
    case 4:
        return {"days", "PUT", "/lw/user/active/days", json{{"days", 1}}.dump()};
    case 5:
        return {"withdrawals", "POST", "/lw/withdraw/cash", ""};
    default:
        break;
    }
    // Four requests a loop: a red packet (sync, then lottery counters), a wheel spin, and on every
    // tenth loop a withdrawal in place of the spin.
    const int inLoop = (step - kChain) % 3;
    if (inLoop == 0)
    {
        ++p.loops;
        return {"sync", "PUT", "/lw/user/info", SyncBody(p)};
    }
    if (inLoop == 1)
    {
        return {"red-packet", "PUT", "/lw/client/data", LotteryBody(p)};
    }
    if (p.loops % 10 == 0)
    {
        return {"withdraw", "PUT", "/lw/withdraw/cash", WithdrawBody(p)};
    }
    return {"spin", "PUT", "/lw/client/data", LotteryBody(p)};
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
        value = value.substr(0, value.find_first_of(";\r\n"));
        *static_cast<std::string *>(out) = std::string(value);
    }
    return size * count;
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
    std::vector<std::int64_t> micros;
};

LoadGenerator::PathFigures Figures(const std::string &path, Tally &tally, double seconds)
{
    LoadGenerator::PathFigures f;
    f.path = path;
    f.requests = static_cast<std::int64_t>(tally.micros.size());
    f.errors = tally.errors;
    f.perSecond = seconds > 0 ? static_cast<double>(f.requests) / seconds : 0;
    f.p50Ms = Percentile(tally.micros, 0.50);
    f.p99Ms = Percentile(tally.micros, 0.99);
    return f;
}

/// Connections held open beside the players; closed when it goes.
class HeldConnections
{
  public:
    HeldConnections(const std::string &root, int idle, int drip)
    {
        const auto scheme = root.find("://");
        std::string hostPort = root.substr(scheme == std::string::npos ? 0 : scheme + 3);
        hostPort = hostPort.substr(0, hostPort.find('/'));
        const auto colon = hostPort.rfind(':');
        const std::string host = hostPort.substr(0, colon);
        const std::string port =
            colon == std::string::npos ? (root.starts_with("https") ? "443" : "80") : hostPort.substr(colon + 1);
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        {
            return;
        }
        for (int i = 0; i < idle + drip; ++i)
        {
            const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 || connect(fd, found->ai_addr, found->ai_addrlen) != 0)
            {
                if (fd >= 0)
                {
                    close(fd);
                }
                continue;
            }
            (i < idle ? m_idle : m_drip).push_back(fd);
        }
        freeaddrinfo(found);
        static constexpr std::string_view kStart = "GET / HTTP/1.1\r\nX-Drip: ";
        for (int fd : m_drip)
        {
            [[maybe_unused]] const auto n = send(fd, kStart.data(), kStart.size(), MSG_NOSIGNAL);
        }
        m_nextDrip = Clock::now() + std::chrono::seconds(2);
    }
    ~HeldConnections()
    {
        for (int fd : m_idle)
        {
            close(fd);
        }
        for (int fd : m_drip)
        {
            close(fd);
        }
    }
    void Tick()
    {
        if (m_drip.empty() || Clock::now() < m_nextDrip)
        {
            return;
        }
        m_nextDrip = Clock::now() + std::chrono::seconds(2);
        for (int fd : m_drip)
        {
            [[maybe_unused]] const auto n = send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
    }
    std::size_t Count() const
    {
        return m_idle.size() + m_drip.size();
    }

  private:
    std::vector<int> m_idle;
    std::vector<int> m_drip;
    Clock::time_point m_nextDrip;
};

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

LoadGenerator::LoadGenerator(Options options) : m_options(std::move(options))
{
}

LoadGenerator::Result LoadGenerator::Run()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    HeldConnections held(m_options.roots.at(0), m_options.idleConnections, m_options.dripConnections);
    CURLM *multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(m_options.players * 2 + 8));
    std::mt19937 random(m_options.seed);
    std::uniform_int_distribution<int> think(0, 2 * std::max(0, m_options.thinkMs));

    std::vector<std::unique_ptr<Player>> players;
    using Wake = std::pair<Clock::time_point, int>;
    std::priority_queue<Wake, std::vector<Wake>, std::greater<>> waiting;
    const auto start = Clock::now();
    for (int i = 0; i < m_options.players; ++i)
    {
        auto p = std::make_unique<Player>();
        p->index = i;
        p->deviceId = m_options.devicePrefix + "-" + std::to_string(m_options.seed) + "-" + std::to_string(i);
        p->localAddress = "host!127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
        p->easy = curl_easy_init();
        players.push_back(std::move(p));
        // The players arrive spread over the first think time, not all in the same microsecond.
        waiting.emplace(start + std::chrono::milliseconds(m_options.thinkMs > 0 ? think(random) / 2 : 0), i);
    }

    std::map<std::string, Tally> tallies;
    Tally all;
    Result result;
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_options.seconds));
    int running = 0;

    const auto launch = [&](Player &p)
    {
        const Call call = NextCall(p, m_options.mix, m_options.baseKey);
        CURL *e = p.easy;
        curl_easy_reset(e);
        curl_slist_free_all(p.headers);
        p.headers = nullptr;
        p.reply.clear();
        p.setCookie.clear();
        p.callName = call.name;
        const std::string &root = m_options.roots[static_cast<std::size_t>(p.index) % m_options.roots.size()];
        curl_easy_setopt(e, CURLOPT_URL, (root + call.path).c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &p);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &p.reply);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, CollectCookie);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &p.setCookie);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 30000L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        if (m_options.ownAddresses && root.find("://127.") != std::string::npos)
        {
            curl_easy_setopt(e, CURLOPT_INTERFACE, p.localAddress.c_str());
        }
        if (!m_options.caFile.empty())
        {
            curl_easy_setopt(e, CURLOPT_CAINFO, m_options.caFile.c_str());
        }
        if (std::string_view(call.method) != "GET")
        {
            for (const std::string &h :
                 {std::string("lang: cn"), "iv: " + m_options.iv, "Pkg-Name: " + m_options.packageName,
                  std::string("Content-Type: application/json;charset=utf-8"), std::string("Expect:")})
            {
                p.headers = curl_slist_append(p.headers, h.c_str());
            }
            if (!p.cookie.empty())
            {
                p.headers = curl_slist_append(p.headers, ("Set-Cookie: " + p.cookie).c_str());
            }
            p.sentBody = call.body.empty()
                             ? std::string()
                             : base::Crypto::EncryptBody(call.body, m_options.key, m_options.iv).value_or("");
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, call.method);
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, p.sentBody.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(p.sentBody.size()));
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, p.headers);
        }
        p.started = Clock::now();
        curl_multi_add_handle(multi, e);
        ++running;
    };

    const auto finish = [&](Player &p, CURLcode code)
    {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - p.started).count();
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
            error = "HTTP " + std::to_string(status);
        }
        else
        {
            envelope = json::parse(p.reply, nullptr, false);
            if (envelope.is_discarded())
            {
                const auto text = base::Crypto::DecryptBody(p.reply, m_options.key, m_options.iv);
                envelope = text ? json::parse(*text, nullptr, false) : json();
            }
            const int envelopeCode =
                envelope.is_object() && envelope.contains("code") && envelope["code"].is_number_integer()
                    ? envelope["code"].get<int>()
                    : -1;
            if (envelopeCode != 200 && envelopeCode != 403)
            {
                error = std::string(p.callName) + " answered code " + std::to_string(envelopeCode);
            }
        }
        Tally &tally = tallies[p.callName];
        tally.micros.push_back(micros);
        all.micros.push_back(micros);
        if (!error.empty())
        {
            ++tally.errors;
            ++all.errors;
            if (result.firstError.empty())
            {
                result.firstError = error;
            }
            // Start again from a sign-in, as the game would after losing its session.
            p.cookie.clear();
            return;
        }
        p.answered = true;
        const json data = envelope.is_object() && envelope.contains("data") ? envelope["data"] : json();
        if (std::string_view(p.callName) == "sign-in")
        {
            p.cookie = p.setCookie;
            if (data.is_object() && data.contains("user_id") && data["user_id"].is_number_integer())
            {
                p.userId = data["user_id"].get<std::int64_t>();
            }
        }
        if (data.is_object() && data.contains("money") && data["money"].is_number())
        {
            p.balanceCents = std::llround(data["money"].get<double>() * 100);
        }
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
            if (m_options.requestsPerPlayer > 0 && ++p->sent >= m_options.requestsPerPlayer)
            {
                continue;
            }
            const int pause = m_options.thinkMs > 0 ? think(random) : 0;
            waiting.emplace(Clock::now() + std::chrono::milliseconds(pause), p->index);
        }
        held.Tick();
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
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto &[path, tally] : tallies)
    {
        result.paths.push_back(Figures(path, tally, result.seconds));
    }
    result.all = Figures("all", all, result.seconds);
    for (auto &p : players)
    {
        result.playersServed += p->answered ? 1 : 0;
        curl_easy_cleanup(p->easy);
        curl_slist_free_all(p->headers);
    }
    curl_multi_cleanup(multi);
    return result;
}

std::string LoadGenerator::Format(const Result &result)
{
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    const auto line = [&out](const PathFigures &f)
    {
        out << f.path << ": " << f.requests << " requests, " << f.perSecond << "/s, p50 " << f.p50Ms << " ms, p99 "
            << f.p99Ms << " ms, errors " << f.errors << "\n";
    };
    for (const auto &f : result.paths)
    {
        line(f);
    }
    line(result.all);
    out << "players served: " << result.playersServed << ", seconds: " << result.seconds << "\n";
    if (!result.firstError.empty())
    {
        out << "first error: " << result.firstError << "\n";
    }
    return out.str();
}

} // namespace loadgen
