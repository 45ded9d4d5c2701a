// Simulated players against a game server: requests/s, p50, p99 and errors per path.
#include "LoadGenerator.h"
#include "base/Settings.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace
{

constexpr const char *kUsage = R"(usage: morvessa_loadgen --settings FILE --root URL [options]
  --settings FILE   the game's settings file (cipher key and IV, base key, package name, the ad
                    network's reward secret that signs the players' video callbacks, the WeChat
                    app id and secret, the admin key)
  --root URL        the server root, http://host:port or https://host:port; given again for each
                    further server, the players are spread over them
  --ca FILE         CA bundle that signs the server's certificate (https)
  --players N       simulated players, each on its own connection (default 10)
  --seconds S       how long they play (default 5)
  --think-ms MS     mean pause between one player's requests (default 0)
  --mix NAME        game (default), signin or sync
  --assets DIR      a resource folder of the game, searched in order for File/number.json, the
                    reward table the red packets pay by (repeatable; default: the game's assets)
  --ready-every N   in the game mix, every N-th player is made ready to withdraw before the run
                    (default 10; 0: none): it binds a WeChat account through the code exchange,
                    and the admin path sets the first withdrawal's balance and active days, so
                    that balance is set, not earned in the run; it then withdraws once a day
  --admin-root URL  a server's own loopback root for the admin path (default: the first --root;
                    give it when --root is a front proxy)
  --oauth-root URL  the WeChat code exchange's root (default: each player's root and /wx, the
                    reference server's fake exchange)
  --red-cap N       the server's red packets per account a day (default 400): a player that
                    reaches it is replaced by a new one
  --address-base N  the first player's loopback address is the N-th 127.0.x.y (default 0)
  --idle N          connections held open and idle beside the players
  --drip N          connections held open sending one header byte every 2 s
  --requests N      requests per player, then it stops (default: until the time is up)
  --one-address     every player from 127.0.0.1 (default: each from its own 127.0.x.y, on loopback)
  --threads N       threads the players are spread over, each with its own loop (default 1)
  --seed N          seed of the think times and the device ids (default 1); runs against one
                    database on one day take a new seed each, or they continue the same players
Every 403, 429, 5xx or time-out is an error; the exit status is 1 when there was any.
)";

} // namespace

int main(int argc, char **argv)
{
    loadgen::LoadGenerator::Options options;
    std::string settingsFile;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--one-address")
        {
            options.ownAddresses = false;
            continue;
        }
        if (i + 1 >= argc)
        {
            std::cerr << "loadgen: " << arg << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string value = argv[++i];
        const auto number = [&value] { return std::atoi(value.c_str()); };
        if (arg == "--settings")
            settingsFile = value;
        else if (arg == "--root")
            options.roots.push_back(value);
        else if (arg == "--ca")
            options.caFile = value;
        else if (arg == "--players")
            options.players = number();
        else if (arg == "--seconds")
            options.seconds = std::atof(value.c_str());
        else if (arg == "--think-ms")
            options.thinkMs = number();
        else if (arg == "--idle")
            options.idleConnections = number();
        else if (arg == "--drip")
            options.dripConnections = number();
        else if (arg == "--requests")
            options.requestsPerPlayer = number();
        else if (arg == "--assets")
            options.assets.push_back(value);
        else if (arg == "--ready-every")
            options.readyEvery = number();
        else if (arg == "--admin-root")
            options.adminRoot = value;
        else if (arg == "--oauth-root")
            options.oauthRoot = value;
        else if (arg == "--red-cap")
            options.redPacketsPerDay = number();
        else if (arg == "--address-base")
            options.addressBase = number();
        else if (arg == "--threads")
            options.threads = number();
        else if (arg == "--seed")
            options.seed = static_cast<std::uint32_t>(number());
        else if (arg == "--mix")
        {
            if (value == "game")
                options.mix = loadgen::LoadGenerator::Mix::Game;
            else if (value == "signin")
                options.mix = loadgen::LoadGenerator::Mix::SignIn;
            else if (value == "sync")
                options.mix = loadgen::LoadGenerator::Mix::Sync;
            else
            {
                std::cerr << "loadgen: --mix is game, signin or sync\n";
                return 2;
            }
        }
        else
        {
            std::cerr << "loadgen: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
    }
    std::string error;
    const auto settings = base::Settings::Load({settingsFile, {}, &std::getenv, {}}, error);
    if (settingsFile.empty() || options.roots.empty() || !settings)
    {
        std::cerr << "loadgen: " << (settings ? "--settings and --root are required" : error) << "\n" << kUsage;
        return 2;
    }
    if (options.assets.empty())
    {
        options.assets.push_back(MORVESSA_LOADGEN_ASSETS);
    }
    const auto game = loadgen::LoadGenerator::GameOptions(*settings, options.assets);
    options.key = game.key;
    options.iv = game.iv;
    options.baseKey = game.baseKey;
    options.packageName = game.packageName;
    options.rewardSecret = game.rewardSecret;
    options.adminToken = game.adminToken;
    options.wxAppId = game.wxAppId;
    options.wechatSecret = game.wechatSecret;
    std::optional<loadgen::LoadGenerator> generator;
    try
    {
        generator.emplace(options);
    }
    catch (const std::exception &e)
    {
        std::cerr << "loadgen: " << e.what() << "\n";
        return 2;
    }
    const auto result = generator->Run();
    std::cout << loadgen::LoadGenerator::Format(result);
    return result.all.errors == 0 ? 0 : 1;
}
