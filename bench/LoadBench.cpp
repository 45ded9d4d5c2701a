// The game server under load: simulated players (the load generator, in process) against real server
// processes on loopback, each figure also as a ratio to the HTTP stack's ceiling measured in the same
// run (the server's transport answering a fixed reply). PostgreSQL configurations run when
// MORVESSA_PG_URL names a cluster: `scripts/with-postgres build/release/bench/morvessa_bench
// --benchmark_filter=BM_Load`.
//
// Every mix is honest: videos confirmed by signed reward callbacks before paid red packets, claims of
// exactly the game's next red packet, returning players signing in with their device's secret. A
// request counts in the rates and latencies only when it succeeded; any error (a refusal, 403 or 429,
// a 5xx, a time-out) in any mix, a fraud signal the servers raised, or a balance its ledger does not
// add up to, marks the configuration as failed (SkipWithError), so no figure here comes from refusals. Each mix's
// per-path figures go to standard error.
//
// The game mix with think time has withdrawals: one player in ten was made ready to withdraw before
// the mix, through the admin path (the first withdrawal's balance of 100 and the active days its tier
// needs; those balances are set by the operator, not earned in the run) and a WeChat account bound the
// game's way (the reference server's fake code exchange, then the WeChat sign-in). Each withdraws once,
// when the game's own checks allow it; the "withdraw" path's count, p50 and p99 are reported. The
// ceiling has no admin path, so its game mix has no withdrawals.
//
// The servers run with the shipped limits, with one exception: the sign-in throughput mix (200 players
// signing in again and again, each far above a person's rate) runs against servers started for it with
// --set rules.sign_ins_per_device_per_minute raised; the burst and the held-connection mixes sign in new
// players once each, within the shipped limits.
#include "LoadGenerator.h"
#include "base/Settings.h"
#include "support/FrontProxy.h"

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
#include <iostream>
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

const base::Settings &GameSettings()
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
    return settings;
}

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
        // What the servers log goes to a file, not the bench's output.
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
    int Port() const
    {
        return m_port;
    }
    std::string Root() const
    {
        return "http://127.0.0.1:" + std::to_string(m_port);
    }

  private:
    pid_t m_pid = -1;
    int m_port = 0;
};

using Servers = std::vector<std::unique_ptr<ServerProcess>>;

Servers StartDevServers(int count, const std::string &db, const fs::path &dir, const std::vector<std::string> &extra)
{
    Servers servers;
    for (int i = 0; i < count; ++i)
    {
        std::vector<std::string> args{
            MORVESSA_DEVSERVER_EXE, "--settings", kSettings.string(), "--port", "0", "--db", db};
        args.insert(args.end(), extra.begin(), extra.end());
        args.emplace_back("--port-file");
        servers.push_back(std::make_unique<ServerProcess>(args, dir, "devserver" + std::to_string(i)));
    }
    return servers;
}

std::vector<std::string> Roots(const Servers &servers)
{
    std::vector<std::string> roots;
    for (const auto &p : servers)
    {
        roots.push_back(p->Root());
    }
    return roots;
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

struct Mix
{
    loadgen::LoadGenerator::Mix mix = loadgen::LoadGenerator::Mix::Game;
    int players = 0;
    double seconds = 0;
    int thinkMs = 0;
    int requestsPerPlayer = 0;
    int held = 0;
};

/// The errors of a configuration's mixes, for one loud verdict at its end.
struct Verdict
{
    std::int64_t errors = 0;
    std::string first;
};

/// `adminRoot`: a server's own root for the admin path, where the game mix's players ready to withdraw
/// are prepared; empty (the ceiling has none): no player is.
loadgen::LoadGenerator::Result Play(const std::vector<std::string> &roots, const Mix &mix, const std::string &name,
                                    Verdict &verdict, const std::string &adminRoot, const std::string &caFile = "")
{
    // Every mix's players come from loopback addresses of their own, so that no address meets the
    // server's limit on new accounts an hour, however many mixes one run plays against one database.
    static int addresses = 0;
    auto o = loadgen::LoadGenerator::GameOptions(GameSettings(), {MORVESSA_ASSET_DIR});
    o.roots = roots;
    o.caFile = caFile;
    o.players = mix.players;
    o.seconds = mix.seconds;
    o.mix = mix.mix;
    o.thinkMs = mix.thinkMs;
    o.requestsPerPlayer = mix.requestsPerPlayer;
    o.idleConnections = mix.held / 2;
    o.dripConnections = mix.held - mix.held / 2;
    o.devicePrefix = name;
    o.adminRoot = adminRoot;
    o.readyEvery = adminRoot.empty() ? 0 : 10;
    o.addressBase = addresses;
    // One generator thread tops out below what the stack's ceiling answers; beyond two it no longer
    // moves the ceiling's figures.
    o.threads = 4;
    addresses += mix.players;
    const auto result = loadgen::LoadGenerator(o).Run();
    std::cerr << "--- " << name << "\n" << loadgen::LoadGenerator::Format(result);
    verdict.errors += result.all.errors;
    if (verdict.first.empty() && !result.firstError.empty())
    {
        verdict.first = name + ": " + result.firstError;
    }
    // Each player made ready withdraws once in the run: fewer means the mix lost its withdrawals.
    const auto *withdrawals = result.Find("withdraw");
    const std::int64_t withdrawn = withdrawals != nullptr ? withdrawals->requests : 0;
    if (withdrawn != static_cast<std::int64_t>(result.readyUsers.size()))
    {
        verdict.errors += 1;
        if (verdict.first.empty())
        {
            verdict.first = name + ": " + std::to_string(withdrawn) + " withdrawals of " +
                            std::to_string(result.readyUsers.size()) + " players ready";
        }
    }
    return result;
}

double P99(const loadgen::LoadGenerator::Result &result, const char *path)
{
    const auto *f = result.Find(path);
    return f != nullptr ? f->p99Ms : 0;
}
double PerSecond(const loadgen::LoadGenerator::Result &result, const char *path)
{
    const auto *f = result.Find(path);
    return f != nullptr ? f->perSecond : 0;
}

/// The game mix's withdrawals: how many were paid (of how many players were ready), their p50 and p99.
void WithdrawFigures(benchmark::State &state, const loadgen::LoadGenerator::Result &thinking)
{
    const auto *f = thinking.Find("withdraw");
    state.counters["withdraw_ready"] = static_cast<double>(thinking.readyUsers.size());
    state.counters["withdraw_count"] = f != nullptr ? static_cast<double>(f->requests) : 0;
    state.counters["withdraw_p50_ms"] = f != nullptr ? f->p50Ms : 0;
    state.counters["withdraw_p99_ms"] = f != nullptr ? f->p99Ms : 0;
}

/// The fraud signals the servers raised (they share one store): none after honest mixes.
std::int64_t FraudSignals(const Servers &servers, Verdict &verdict)
{
    std::string error;
    const auto list = loadgen::LoadGenerator::Admin(servers.at(0)->Root(), GameSettings().GetOr("admin.token"),
                                                    "/admin/fraud", error);
    if (!list.is_array())
    {
        verdict.first = verdict.first.empty() ? error : verdict.first;
        return -1;
    }
    if (!list.empty())
    {
        std::cerr << "fraud signals: " << list.size() << ", first: " << list[0].dump() << "\n";
    }
    return static_cast<std::int64_t>(list.size());
}

/// Every balance recomputed from its ledger (the withdrawals' debits and the admin path's balances
/// among its rows): the number of accounts whose ledger does not add up, -1 when it cannot be read.
std::int64_t LedgerMismatches(const Servers &servers, Verdict &verdict)
{
    std::string error;
    const auto check = loadgen::LoadGenerator::Admin(servers.at(0)->Root(), GameSettings().GetOr("admin.token"),
                                                     "/admin/ledger/check", error);
    if (!check.is_object() || !check.contains("mismatches") || !check["mismatches"].is_array())
    {
        verdict.first = verdict.first.empty() ? "ledger check: " + error : verdict.first;
        return -1;
    }
    if (!check["mismatches"].empty())
    {
        std::cerr << "ledger mismatches: " << check["mismatches"].size() << ", first: " << check["mismatches"][0]
                  << "\n";
    }
    return static_cast<std::int64_t>(check["mismatches"].size());
}

void Judge(benchmark::State &state, const Verdict &verdict, std::int64_t fraud, std::int64_t mismatches)
{
    state.counters["errors"] = static_cast<double>(verdict.errors);
    state.counters["fraud_signals"] = static_cast<double>(fraud);
    state.counters["ledger_mismatches"] = static_cast<double>(mismatches);
    if (verdict.errors != 0 || fraud != 0 || mismatches != 0)
    {
        state.SkipWithError(("honest mixes erred: " + std::to_string(verdict.errors) + " errors, " +
                             std::to_string(fraud) + " fraud signals, " + std::to_string(mismatches) +
                             " ledger mismatches; first: " + verdict.first)
                                .c_str());
    }
}

using LoadMix = loadgen::LoadGenerator::Mix;
// 2,000 held connections, half idle, half dripping a header byte every 2 s, beside 300 new players
// arriving over 3 s who each sign in once.
const Mix kHeld{LoadMix::SignIn, 300, 4, 3000, 1, 2000};
// 200 players with the game's whole mix and half a second's think time between steps.
const Mix kThinking{LoadMix::Game, 200, 4, 500};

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
    const std::string target =
        db == "sqlite" ? (dir / (name + ".sqlite3")).string() : std::string(pg != nullptr ? pg : "");
    const auto start = [&](const std::vector<std::string> &extra)
    {
        if (servers > 0)
        {
            return StartDevServers(servers, target, dir, extra);
        }
        Servers ceiling;
        ceiling.push_back(std::make_unique<ServerProcess>(
            std::vector<std::string>{MORVESSA_CEILING_EXE, kSettings.string()}, dir, "ceiling"));
        return ceiling;
    };
    for (auto _ : state)
    {
        Verdict verdict;
        loadgen::LoadGenerator::Result signIns;
        {
            const Servers raised = start({"--set", "rules.sign_ins_per_device_per_minute=1000000000"});
            signIns = Play(Roots(raised), {LoadMix::SignIn, 200, 3}, name + "-signin", verdict, "");
        }
        const Servers processes = start({});
        const auto roots = Roots(processes);
        const std::string admin = servers > 0 ? roots.at(0) : std::string();
        const auto one = Play(roots, {LoadMix::Sync, 1, 2}, name + "-one", verdict, admin);
        const auto syncs = Play(roots, {LoadMix::Sync, 200, 3}, name + "-sync", verdict, admin);
        const auto thinking = Play(roots, kThinking, name + "-think", verdict, admin);
        const auto burst = Play(roots, {LoadMix::SignIn, 1000, 30, 0, 1}, name + "-burst", verdict, admin);
        const auto held = Play(roots, kHeld, name + "-held", verdict, admin);
        const double signInsPerSecond = PerSecond(signIns, "sign-in");
        const double syncsPerSecond = PerSecond(syncs, "sync");
        Measured()[name] = {signInsPerSecond, syncsPerSecond};
        const Figures ceiling = Measured().count("ceiling") > 0 ? Measured()["ceiling"] : Figures{};
        const auto *oneSync = one.Find("sync");
        state.counters["1client_p50_ms"] = oneSync != nullptr ? oneSync->p50Ms : 0;
        state.counters["signin_per_s"] = signInsPerSecond;
        state.counters["signin_p99_ms"] = P99(signIns, "sign-in");
        state.counters["sync_per_s"] = syncsPerSecond;
        state.counters["sync_p99_ms"] = P99(syncs, "sync");
        if (ceiling.signInsPerSecond > 0 && ceiling.syncsPerSecond > 0)
        {
            state.counters["signin_ratio"] = signInsPerSecond / ceiling.signInsPerSecond;
            state.counters["sync_ratio"] = syncsPerSecond / ceiling.syncsPerSecond;
        }
        state.counters["think_served"] = thinking.playersServed;
        WithdrawFigures(state, thinking);
        state.counters["burst1000_p99_ms"] = P99(burst, "sign-in");
        state.counters["held2000_signin_p99_ms"] = P99(held, "sign-in");
        state.counters["held_open_at_end"] = held.heldOpenAtEnd;
        Judge(state, verdict, servers > 0 ? FraudSignals(processes, verdict) : 0,
              servers > 0 ? LedgerMismatches(processes, verdict) : 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

/// nginx with the shipped configuration and its production limits in front of `servers` PostgreSQL
/// servers: 2,000 connections held open to nginx from one address beside honest players, each from an
/// address of its own, over https verified with the run's own CA.
void BM_LoadThroughNginx(benchmark::State &state, const std::string &name, int servers)
{
    const char *pg = std::getenv("MORVESSA_PG_URL");
    if (pg == nullptr || *pg == '\0')
    {
        state.SkipWithError("MORVESSA_PG_URL is not set: run under scripts/with-postgres");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("morvessa-load-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (auto _ : state)
    {
        Verdict verdict;
        // The servers believe the players' addresses that nginx relays.
        const Servers processes = StartDevServers(servers, pg, dir, {"--trusted-proxy", "127.0.0.1"});
        std::vector<std::string> upstreams;
        for (const auto &p : processes)
        {
            upstreams.push_back("127.0.0.1:" + std::to_string(p->Port()));
        }
        const testing_support::FrontProxy proxy(upstreams, {});
        // The admin path is the servers' own: nginx does not pass it on.
        const std::string admin = processes.at(0)->Root();
        const auto thinking = Play({proxy.Root()}, kThinking, name + "-think", verdict, admin, proxy.CaFile());
        const auto held = Play({proxy.Root()}, kHeld, name + "-held", verdict, admin, proxy.CaFile());
        state.counters["think_served"] = thinking.playersServed;
        WithdrawFigures(state, thinking);
        state.counters["held2000_signin_p99_ms"] = P99(held, "sign-in");
        state.counters["held_connected"] = held.heldConnected;
        state.counters["held_open_at_end"] = held.heldOpenAtEnd;
        Judge(state, verdict, FraudSignals(processes, verdict), LedgerMismatches(processes, verdict));
    }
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
BENCHMARK_CAPTURE(BM_LoadThroughNginx, nginx_postgresql_2, std::string("nginx_postgresql_2"), 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
