#pragma once

#include "RewardRules.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace base
{
class Settings;
}

namespace loadgen
{

/// Simulated players speaking the game's protocol to a game server (sealed bodies, the game's
/// headers, its session cookie) through libcurl's multi interface on one thread, each on its own
/// keep-alive connection, for a bounded time; what they measured per path.
class LoadGenerator
{
  public:
    enum class Mix
    {
        /// The sign-in chain once, then red packets (each but the free first one after a video the
        /// ad network confirms, then the sync and the lottery counters), wheel spins on the chances
        /// the player has, the active day once its red-packet quota is reached and a withdrawal when
        /// the game would allow one, with think time between requests. Every `readyEvery`-th player
        /// is made ready to withdraw before the run (see there), so that the mix has withdrawals.
        Game,
        /// Sign-ins again and again, each with the cookie (the device's secret) of the one before.
        SignIn,
        /// One sign-in, then red packets (confirmed video and sync) again and again.
        Sync,
    };

    struct Options
    {
        /// "http://host:port" or "https://host:port"; several: player i plays against root i mod n, as a
        /// balancer in front of n servers would spread them.
        std::vector<std::string> roots;
        std::string key;
        std::string iv;
        std::string baseKey;
        std::string packageName;
        /// The key the ad network signs its reward callbacks with ("adnet.reward_secret").
        std::string rewardSecret;
        /// The game's resource folders, searched for its reward table (File/number.json).
        std::vector<std::filesystem::path> assets;
        /// A CA bundle for https (empty: the system's).
        std::string caFile;
        /// The admin path's key ("admin.token") and the root it is reached at: a server's own loopback
        /// root, never a front proxy's (empty: the first of `roots`).
        std::string adminToken;
        std::string adminRoot;
        /// The game's WeChat app id ("sdk.wx_app_id") and secret ("wechat.secret"), and the root of the
        /// WeChat code exchange (empty: the player's server root and "/wx", where the reference server
        /// answers it as WeChat would).
        std::string wxAppId;
        std::string wechatSecret;
        std::string oauthRoot;
        /// In the game mix, every `readyEvery`-th player (0: none) is made ready to withdraw before the
        /// run, as an operator prepares accounts for a load test: it signs in, binds a WeChat account
        /// through the code exchange as the game does, and the admin path gives it the first
        /// withdrawal's balance and the active days that tier needs. Those balances are set, not earned
        /// in the run. In the run it withdraws when the game's own checks allow it, once a server day.
        int readyEvery = 10;
        int players = 10;
        double seconds = 5;
        /// Mean pause between one player's requests (0: none); drawn uniformly in [0, 2 × mean].
        int thinkMs = 0;
        Mix mix = Mix::Game;
        /// Requests each player sends before it stops (0: until the time is up); 1 with the sign-in
        /// mix is a burst of sign-ins at once.
        int requestsPerPlayer = 0;
        /// Held-open connections beside the players: idle ones, and ones that send one header
        /// byte every two seconds and never finish.
        int idleConnections = 0;
        int dripConnections = 0;
        /// Each player connects from its own loopback address (127.0.x.y), as players on the internet
        /// do; false: all from 127.0.0.1, as players behind one NAT.
        bool ownAddresses = true;
        /// The first player's loopback address is the `addressBase`-th (runs against one database keep
        /// apart the addresses the server counts new accounts by).
        int addressBase = 0;
        /// The server's cap on one account's red packets a day ("rules.red_packets_per_day"): a player
        /// that reached it leaves and a new player (a new device) takes its place, since the server
        /// refuses more and no person opens that many.
        int redPacketsPerDay = 400;
        /// Threads the players are spread over, each with its own connections and loop.
        int threads = 1;
        std::uint32_t seed = 1;
        /// Prefix of the players' device ids, so that runs against one database stay apart.
        std::string devicePrefix = "load";
    };

    struct PathFigures
    {
        std::string path;
        /// Requests that succeeded: only these count in the rate and the latencies.
        std::int64_t requests = 0;
        /// No reply in time, an HTTP status other than 200, or an envelope code other than 200 (a
        /// refusal, 403 or 429, is an error: an honest player meets none).
        std::int64_t errors = 0;
        double perSecond = 0;
        double p50Ms = 0;
        double p99Ms = 0;
        /// The first error on this path, for the log.
        std::string firstError;
    };

    struct Result
    {
        std::vector<PathFigures> paths;
        /// Every path together.
        PathFigures all;
        double seconds = 0;
        /// Players that got at least one successful answer.
        int playersServed = 0;
        /// Players that left at the day's red-packet cap for a new device.
        int playersRenewed = 0;
        /// The accounts made ready to withdraw before the run.
        std::vector<std::int64_t> readyUsers;
        /// The first error seen, for the log.
        std::string firstError;
        /// Held connections that connected, and those the server still held open at the end.
        int heldConnected = 0;
        int heldOpenAtEnd = 0;

        const PathFigures *Find(const std::string &path) const;
    };

    /// Options with what the game's settings file gives (cipher, base key, package name, the reward
    /// callbacks' secret, the WeChat app id and secret, the admin key) and the game's resource folders
    /// `assets`; the rest as declared.
    static Options GameOptions(const base::Settings &settings, std::vector<std::filesystem::path> assets);

    /// Throws std::runtime_error when the reward table cannot be read.
    explicit LoadGenerator(Options options);

    Result Run();

    /// One line per path: "path requests/s p50 p99 errors".
    static std::string Format(const Result &result);

    /// GET of a server's admin path `path` (loopback, the admin key); the reply's JSON, or a discarded
    /// value with `error` set.
    static nlohmann::json Admin(const std::string &root, const std::string &token, const std::string &path,
                                std::string &error);
    /// POST of `body` to a server's admin path `path`, as Admin does its GET.
    static nlohmann::json AdminPost(const std::string &root, const std::string &token, const std::string &path,
                                    const nlohmann::json &body, std::string &error);

  private:
    Options m_options;
    devserver::RewardRules m_rules;
};

} // namespace loadgen
