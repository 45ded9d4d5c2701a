// The game server under load: simulated players (the load generator, in process) against real server
// processes on loopback, each figure also as a ratio to the HTTP stack's ceiling measured in the same
// run (the server's transport answering a fixed reply). PostgreSQL configurations run when
// MORVESSA_PG_URL names a cluster: `scripts/with-postgres build/release/bench/morvessa_bench
// --benchmark_filter=Load`.
#include "LoadGenerator.h"
#include "base/Settings.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace
{

namespace fs = std::filesystem;

const fs::path kSettings = fs::path(MORVESSA_ASSET_DIR).parent_path() / "settings.example.json";

/// A server process on a free loopback port, stopped when it goes.
class ServerProcess
{
  public:
    ServerProcess(std::vector<std::string> args, const fs::path &dir, const std::string &name)
    {
        const fs::path portFile = dir / (name + ".port");
        fs::remove(portFile);
        args.push_back(portFile.string());
        std::vector<char *> argv;
        for (auto &arg : args)
        {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The refusals the players' withdrawals meet are logged; the log goes to a file, not the bench's output.
        posix_spawn_file_actions_addopen(&actions, 2, (dir / (name + ".log")).c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
        {
            throw std::runtime_error("cannot start " + args[0]);
        }
        for (int i = 0; i < 1000 && !fs::exists(portFile); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(portFile);
        if (!(in >> m_port))
        {
            throw std::runtime_error(name + " did not start; see " + (dir / (name + ".log")).string());
        }
    }
    ~ServerProcess()
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    std::string Root() const
    {
        return "http://127.0.0.1:" + std::to_string(m_port);
    }

  private:
    pid_t m_pid = -1;
    int m_port = 0;
};

std::vector<std::unique_ptr<ServerProcess>> StartDevServers(int count, const std::string &db, const fs::path &dir)
{
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < count; ++i)
    {
        servers.push_back(std::make_unique<ServerProcess>(std::vector<std::string>{MORVESSA_DEVSERVER_EXE, "--settings",
                                                                                   kSettings.string(), "--port", "0",
                                                                                   "--db", db, "--port-file"},
                                                          dir, "devserver" + std::to_string(i)));
    }
    return servers;
}

/// One configuration's figures, kept for the ratios of those measured after it.
struct Figures
{
    double signInsPerSecond = 0;
    double syncsPerSecond = 0;
};
std::map<std::string, Figures> &Measured()
{
    static std::map<std::string, Figures> measured;
    return measured;
}

loadgen::LoadGenerator::Result Play(const std::vector<std::string> &roots, loadgen::LoadGenerator::Mix mix, int players,
                                    double seconds, const std::string &prefix, int thinkMs = 0,
                                    int requestsPerPlayer = 0, int held = 0)
{
    static const auto settings = []
    {
        std::string error;
        auto loaded = base::Settings::Load({kSettings, {}, nullptr, {}}, error);
        if (!loaded)
        {
            throw std::runtime_error(error);
        }
        return *loaded;
    }();
    loadgen::LoadGenerator::Options o;
    o.roots = roots;
    o.key = settings.GetOr("cipher.key");
    o.iv = settings.GetOr("cipher.iv");
    o.baseKey = settings.GetOr("server.base_key");
    o.packageName = settings.GetOr("server.pkg_name");
    o.players = players;
    o.seconds = seconds;
    o.mix = mix;
    o.thinkMs = thinkMs;
    o.requestsPerPlayer = requestsPerPlayer;
    o.idleConnections = held / 2;
    o.dripConnections = held - held / 2;
    o.devicePrefix = prefix;
    return loadgen::LoadGenerator(o).Run();
}

/// `servers` 0: the ceiling. `db`: "sqlite" or "postgresql".
void BM_Load(benchmark::State &state, const std::string &name, const std::string &db, int servers)
{
    const char *pg = std::getenv("MORVESSA_PG_URL");
    if (db == "postgresql" && (pg == nullptr || *pg == '\0'))
    {
        state.SkipWithError("MORVESSA_PG_URL is not set: run under scripts/with-postgres");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("morvessa-load-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<std::unique_ptr<ServerProcess>> processes;
    if (servers == 0)
    {
        processes.push_back(std::make_unique<ServerProcess>(
            std::vector<std::string>{MORVESSA_CEILING_EXE, kSettings.string()}, dir, "ceiling"));
    }
    else
    {
        const std::string target = db == "sqlite" ? (dir / (name + ".sqlite3")).string() : std::string(pg);
        processes = StartDevServers(servers, target, dir);
    }
    std::vector<std::string> roots;
    for (const auto &p : processes)
    {
        roots.push_back(p->Root());
    }
    using Mix = loadgen::LoadGenerator::Mix;
    for (auto _ : state)
    {
        const auto one = Play(roots, Mix::Sync, 1, 2, name + "-one");
        const auto signIns = Play(roots, Mix::SignIn, 200, 3, name + "-signin");
        const auto syncs = Play(roots, Mix::Sync, 200, 3, name + "-sync");
        const auto thinking = Play(roots, Mix::Game, 200, 4, name + "-think", 500);
        const auto burst = Play(roots, Mix::SignIn, 1000, 30, name + "-burst", 0, 1);
        const auto held = Play(roots, Mix::SignIn, 20, 3, name + "-held", 100, 0, 2000);
        const auto *signIn = signIns.Find("sign-in");
        const auto *sync = syncs.Find("sync");
        const auto *oneSync = one.Find("sync");
        const auto *burstSignIn = burst.Find("sign-in");
        const auto *heldSignIn = held.Find("sign-in");
        if (signIn == nullptr || sync == nullptr || oneSync == nullptr || burstSignIn == nullptr ||
            heldSignIn == nullptr)
        {
            state.SkipWithError("a mix got no answers");
            break;
        }
        Measured()[name] = {signIn->perSecond, sync->perSecond};
        const Figures ceiling = Measured().count("ceiling") > 0 ? Measured()["ceiling"] : Figures{};
        state.counters["1client_p50_ms"] = oneSync->p50Ms;
        state.counters["signin_per_s"] = signIn->perSecond;
        state.counters["signin_p99_ms"] = signIn->p99Ms;
        state.counters["sync_per_s"] = sync->perSecond;
        state.counters["sync_p99_ms"] = sync->p99Ms;
        if (ceiling.signInsPerSecond > 0)
        {
            state.counters["signin_ratio"] = signIn->perSecond / ceiling.signInsPerSecond;
            state.counters["sync_ratio"] = sync->perSecond / ceiling.syncsPerSecond;
        }
        state.counters["think_served"] = thinking.playersServed;
        state.counters["burst1000_p99_ms"] = burstSignIn->p99Ms;
        state.counters["burst1000_errors"] = static_cast<double>(burstSignIn->errors);
        state.counters["held2000_signin_p99_ms"] = heldSignIn->p99Ms;
        state.counters["errors"] =
            static_cast<double>(signIns.all.errors + syncs.all.errors + thinking.all.errors + held.all.errors);
    }
    processes.clear();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// In this order: the ceiling first, so that the others have it for their ratios.
BENCHMARK_CAPTURE(BM_Load, ceiling, std::string("ceiling"), std::string("none"), 0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Load, sqlite_1, std::string("sqlite_1"), std::string("sqlite"), 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Load, postgresql_1, std::string("postgresql_1"), std::string("postgresql"), 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Load, postgresql_2, std::string("postgresql_2"), std::string("postgresql"), 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Load, postgresql_4, std::string("postgresql_4"), std::string("postgresql"), 4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
