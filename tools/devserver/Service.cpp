/*
 * Runs each request inside one store unit and hands it to the API class that answers it. Handle
 * opens the unit, Dispatch finds the handler, and the reply goes out only after the commit; a
 * conflict repeats the whole sequence, and any other standard exception becomes an error reply.
 * The remaining methods provide server time, logging, fraud signals, JSON files, package lookup
 * and random ids.
 */
#include "Service.h"

#include "AdminApi.h"
#include "GameApi.h"
#include "OutsideApi.h"
#include "PackageApi.h"
#include "PageApi.h"
#include "VideoCallbackApi.h"

#include <openssl/rand.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace devserver
{

Service::Service(Options options, Store &store) : m_options(std::move(options)), m_store(store)
{
}

Reply Service::Handle(const Request &request)
{
    // A request is one unit of work: one commit, its accounts locked until it ends. One that met
    // another transaction (a deadlock) was rolled back whole and runs again.
    constexpr int kAttempts = 4;
    for (int attempt = 1;; ++attempt)
    {
        try
        {
            // Lives inside the try block, so it is destroyed before a catch runs and each attempt
            // opens a fresh one.
            Store::Unit unit(m_store);
            Reply reply = Dispatch(request);
            unit.Commit();
            return reply;
        }
        catch (const Store::Conflict &e)
        {
            // Attempts 1 to 3 loop and a conflict on the 4th gives up. A handler may thus run
            // several times, and effects outside the store, such as log lines, repeat.
            if (attempt < kAttempts)
            {
                continue;
            }
            return ServerError(request, e);
        }
        catch (const std::exception &e)
        {
            return ServerError(request, e);
        }
    }
}

Reply Service::Dispatch(const Request &request)
{
    if (request.path.starts_with("/admin/"))
    {
        return AdminApi(*this).Handle(request);
    }
    // Order matters: the first handler to return a reply wins, and GameApi receives whatever the
    // others decline.
    if (auto reply = VideoCallbackApi(*this).Handle(request))
    {
        return *reply;
    }
    if (auto reply = OutsideApi(*this).Handle(request))
    {
        return *reply;
    }
    if (auto reply = PackageApi(*this).Handle(request))
    {
        return *reply;
    }
    if (auto reply = PageApi::Handle(request))
    {
        return *reply;
    }
    return GameApi(*this).Handle(request);
}

Reply Service::ServerError(const Request &request, const std::exception &e)
{
    // The exception's text goes to the log only; the client gets a fixed message.
    Log("500 " + request.method + " " + request.path + ": " + e.what());
    Reply reply;
    reply.body = base::JsonMapper::Dump(Json{{"msg", "server error"}, {"code", 500}, {"data", nullptr}});
    return reply;
}

std::int64_t Service::Now()
{
    return m_options.wallClock() + m_store.ClockOffset();
}

std::int64_t Service::DayOf(std::int64_t seconds)
{
    // Days turn over at midnight in UTC+8: second 57599 is still day 0, and 57600 starts day 1.
    const std::int64_t beijing = seconds + 8 * 3600;
    // Integer division truncates toward zero, so negative values are shifted first to round down:
    // -1 gives day -1, not 0.
    return beijing >= 0 ? beijing / 86400 : (beijing - 86399) / 86400;
}

std::int64_t Service::Day()
{
    return DayOf(Now());
}

void Service::Log(const std::string &line)
{
    if (m_options.log)
    {
        m_options.log(line);
    }
}

void Service::Signal(std::int64_t userId, const std::string &peer, const std::string &kind, const std::string &claimed,
                     const std::string &allowed)
{
    FraudSignal signal;
    signal.userId = userId;
    signal.peer = peer;
    signal.kind = kind;
    signal.claimed = claimed;
    signal.allowed = allowed;
    signal.time = Now();
    m_store.AddFraudSignal(signal);
    Log("fraud signal: " + kind + " account " + std::to_string(userId) + " from " + (peer.empty() ? "-" : peer) +
        " claimed " + claimed + ", allowed " + allowed);
}

std::optional<std::int64_t> Service::ActiveDayQuota()
{
    const auto config = ReadFile("config.json");
    if (!config)
    {
        return std::nullopt;
    }
    // The smaller of the two applies, and an absent key counts as 0. An unreadable file gives
    // nothing instead, so callers can tell the cases apart.
    return std::min(config->value("tixian_everyday_time_100", std::int64_t{0}),
                    config->value("tixian_everyday_time_200", std::int64_t{0}));
}

std::optional<Json> Service::ReadFile(const std::string &name)
{
    // Read from disk on every call, so an edited file takes effect at the next one.
    std::ifstream in(m_options.filesDir / name, std::ios::binary);
    if (!in)
    {
        Log("cannot read " + (m_options.filesDir / name).string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto json = field::Parse(text.str());
    if (!json || !json->is_object())
    {
        Log((m_options.filesDir / name).string() + " is not a JSON object");
        return std::nullopt;
    }
    return json;
}

std::optional<Service::Package> Service::FindPackage(std::string_view name) const
{
    std::lock_guard lock(m_stateMutex);
    const auto it = m_packages.find(name);
    // Returns a copy made under the lock, so the caller can use it after the lock is released.
    return it != m_packages.end() ? std::optional<Package>(it->second) : std::nullopt;
}

std::string Service::RandomHex()
{
    unsigned char bytes[16];
    // Throws rather than continue with a buffer that was never filled.
    if (RAND_bytes(bytes, sizeof bytes) != 1)
    {
        throw std::runtime_error("no random bytes");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes)
    {
        // High half first: 0xa7 becomes "a7", and 16 bytes give 32 characters.
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0f]);
    }
    return out;
}

} // namespace devserver
