#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
        /// The sign-in chain once, then red packets (sync and lottery), wheel spins and a daily
        /// withdrawal, with think time between requests.
        Game,
        /// Sign-ins again and again.
        SignIn,
        /// One sign-in, then balance syncs again and again.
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
        /// A CA bundle for https (empty: the system's).
        std::string caFile;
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
        std::uint32_t seed = 1;
        /// Prefix of the players' device ids, so that runs against one database stay apart.
        std::string devicePrefix = "load";
    };

    struct PathFigures
    {
        std::string path;
        std::int64_t requests = 0;
        /// No reply, an HTTP status other than 200, or an envelope saying the request was malformed,
        /// unauthorised or failed on the server (a rule's refusal, 403, is an answer, not an error).
        std::int64_t errors = 0;
        double perSecond = 0;
        double p50Ms = 0;
        double p99Ms = 0;
    };

    struct Result
    {
        std::vector<PathFigures> paths;
        /// Every path together.
        PathFigures all;
        double seconds = 0;
        /// Players that got at least one answer.
        int playersServed = 0;
        /// The first error seen, for the log.
        std::string firstError;

        const PathFigures *Find(const std::string &path) const;
    };

    explicit LoadGenerator(Options options);

    Result Run();

    /// One line per path: "path requests/s p50 p99 errors".
    static std::string Format(const Result &result);

  private:
    Options m_options;
};

} // namespace loadgen
