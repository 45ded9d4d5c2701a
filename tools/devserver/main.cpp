// The reference game server: speaks the game's protocol on loopback for play and tests.
// See README.md beside this file for the options and the admin path.
#include "HttpServer.h"
#include "Service.h"
#include "Store.h"
#include "base/Settings.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

namespace
{

struct Options
{
    std::filesystem::path settings;
    std::vector<std::string> overrides;
    std::string host = "127.0.0.1";
    int port = -1;
    std::string db = "devserver.sqlite3";
    std::filesystem::path files = MORVESSA_DEVSERVER_FILES;
    std::filesystem::path portFile;
    /// The game's resource folders, searched in order for the reward and prize tables.
    std::vector<std::filesystem::path> assets;
    bool onlyLoopback = false;
    bool reusePort = false;
    /// Front proxies whose X-Real-IP header names the player's address.
    std::vector<std::string> trustedProxies;
};

constexpr const char *kUsage = R"(usage: morvessa_devserver --settings FILE [options]
  --settings FILE   the game's settings file (AES key and IV, ids and keys the fake services check)
  --set FIELD=VALUE override one setting, as the game does
  --host ADDR       address to listen on (default 127.0.0.1)
  --port N          port (default: the port of the server root in the settings; 0: any free port)
  --db FILE|URI     the store: an SQLite file (default devserver.sqlite3; created when missing) or a
                    PostgreSQL URI (postgresql://user@host:port/db); its schema is brought forward
                    at start
  --files DIR       where config.json and update.json are read from (default: the source folder)
  --port-file FILE  write the port to FILE once listening
  --assets DIR      a resource folder of the game, searched in order for File/number.json and
                    File/lottery.json (repeatable; default: the game's assets folder)
  --only-loopback   serve the port of the settings' server root when that root is on loopback;
                    otherwise exit at once (what ./run uses)
  --trusted-proxy A a front proxy at address A (given again for more): its requests' X-Real-IP is
                    taken as the player's address; from anyone else that header is ignored
  --reuse-port      let other processes listen on the same port and share its connections
                    (off: a second server on a port in use exits)
)";

bool ParseOptions(int argc, char **argv, Options &options, std::string &error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            std::cout << kUsage;
            std::exit(0);
        }
        if (arg == "--only-loopback")
        {
            options.onlyLoopback = true;
            continue;
        }
        if (arg == "--reuse-port")
        {
            options.reusePort = true;
            continue;
        }
        if (i + 1 >= argc)
        {
            error = arg + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--settings")
        {
            options.settings = value;
        }
        else if (arg == "--set")
        {
            options.overrides.push_back(value);
        }
        else if (arg == "--trusted-proxy")
        {
            options.trustedProxies.push_back(value);
        }
        else if (arg == "--host")
        {
            options.host = value;
        }
        else if (arg == "--port")
        {
            char *end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || port < 0 || port > 65535)
            {
                error = "--port needs a number from 0 to 65535";
                return false;
            }
            options.port = static_cast<int>(port);
        }
        else if (arg == "--db")
        {
            options.db = value;
        }
        else if (arg == "--files")
        {
            options.files = value;
        }
        else if (arg == "--port-file")
        {
            options.portFile = value;
        }
        else if (arg == "--assets")
        {
            options.assets.push_back(value);
        }
        else
        {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (options.settings.empty())
    {
        error = "--settings FILE is required";
        return false;
    }
    return true;
}

struct Root
{
    std::string host;
    // Stays at 80, the HTTP default, when the root names no port.
    int port = 80;
};

/// The host and port of an "http://host[:port]" root.
Root ParseRoot(const std::string &root)
{
    const auto scheme = root.find("://");
    std::string rest = root.substr(scheme == std::string::npos ? 0 : scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    Root out;
    const auto colon = rest.rfind(':');
    // In "[::1]" the last colon lies inside the brackets, so a "]" after it means there is no
    // port. In "[::1]:8080" the last colon follows the bracket and does start one.
    if (colon != std::string::npos && rest.find(']', colon) == std::string::npos)
    {
        out.port = std::atoi(rest.c_str() + colon + 1);
        rest = rest.substr(0, colon);
    }
    out.host = rest;
    return out;
}

// Compares the text without a name lookup. The IPv6 form has brackets because ParseRoot leaves
// them on.
bool IsLoopbackHost(const std::string &host)
{
    return host == "localhost" || host.starts_with("127.") || host == "[::1]";
}

/// Room for many held-open connections: the soft descriptor limit raised to the hard one.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max)
    {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    std::string error;
    std::optional<devserver::ServerSettings> loaded;
    if (!ParseOptions(argc, argv, options, error) ||
        !(loaded = devserver::ServerSettings::Load(options.settings, options.overrides, error)))
    {
        std::cerr << "devserver: " << error << "\n" << kUsage;
        return 2;
    }
    const devserver::ServerSettings &settings = *loaded;
    if (options.assets.empty())
    {
        options.assets.push_back(MORVESSA_DEVSERVER_ASSETS);
    }
    auto rules = devserver::RewardRules::Load(options.assets, error);
    if (!rules)
    {
        std::cerr << "devserver: " << error << "\n";
        return 2;
    }
    const Root root = ParseRoot(settings.root);
    if (options.onlyLoopback && !IsLoopbackHost(root.host))
    {
        std::cerr << "devserver: the server root " << (settings.root.empty() ? "(none)" : root.host)
                  << " is not on loopback; not starting\n";
        return 0;
    }
    const int port = options.onlyLoopback ? root.port : options.port >= 0 ? options.port : root.port;

    // SIGINT and SIGTERM are taken by one thread so the server stops cleanly (database closed).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try
    {
        devserver::Store store(options.db);
        devserver::Service service({settings, options.files,
                                    []
                                    {
                                        return std::chrono::duration_cast<std::chrono::seconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                            .count();
                                    },
                                    [](const std::string &line) { std::cerr << "devserver: " << line << std::endl; },
                                    std::move(*rules)},
                                   store);

        RaiseDescriptorLimit();
        devserver::HttpServer::Limits limits;
        limits.reusePort = options.reusePort;
        const auto &proxies = options.trustedProxies;
        devserver::HttpServer server(
            [&service, &proxies](const devserver::Request &request)
            {
                // Behind the proxy every peer is the proxy: the caps and the by-address look-ups need the
                // player's address, which only a proxy we run is believed about.
                if (std::find(proxies.begin(), proxies.end(), request.peer) != proxies.end())
                {
                    if (const auto real = request.Header("X-Real-IP"); real && !real->empty())
                    {
                        devserver::Request forwarded = request;
                        forwarded.peer = *real;
                        return service.Handle(forwarded);
                    }
                }
                return service.Handle(request);
            },
            limits);
        const int bound = server.Bind(options.host, port, error);
        if (bound <= 0)
        {
            std::cerr << "devserver: " << error << "\n";
            return 1;
        }
        if (!options.portFile.empty())
        {
            // Written whole under another name, then renamed, so a reader never sees half a number.
            const auto temp = options.portFile.string() + ".tmp";
            std::ofstream(temp) << bound << "\n";
            std::filesystem::rename(temp, options.portFile);
        }
        std::cerr << "devserver: listening on http://" << options.host << ":" << bound << " (database "
                  << store.Describe() << ")" << std::endl;
        std::thread stopper(
            [&server, &stopSignals]
            {
                int signal = 0;
                sigwait(&stopSignals, &signal);
                server.Stop();
            });
        server.Run();
        // Stopped some other way than a signal: wake the waiting thread.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    catch (const std::exception &e)
    {
        std::cerr << "devserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
