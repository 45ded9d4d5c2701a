// Whole launches of the game executable, wall time from start to exit: a headless run of one frame,
// and one frame rendered offscreen and written as a screenshot. MORVESSA_BENCH_BASELINE names another
// build's executable: it is then measured alone too, and both in turn ("sideBySide").

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace
{

std::filesystem::path TempDir(const char *prefix)
{
    auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    return dir;
}

/// Runs `program` with `args`, its output thrown away; false when it cannot start or fails.
bool Launch(const std::string &program, const std::vector<std::string> &args)
{
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &arg : args)
    {
        argv.push_back(const_cast<char *>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return error == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

enum class Run
{
    Headless,
    Screenshot
};

/// One kind of launch of one executable on its own scratch data directory.
class Launcher
{
  public:
    Launcher(std::string program, Run run, bool fresh)
        : m_program(std::move(program)), m_fresh(fresh), m_scratch(TempDir("morvessa-bench-start-"))
    {
        m_args = {"--frames", "1", "--data-dir", (m_scratch / "data").string()};
        if (run == Run::Headless)
        {
            m_args.insert(m_args.begin(), "--headless");
        }
        else
        {
            m_args.insert(m_args.begin(), {"--screenshot", (m_scratch / "shot.png").string()});
        }
        Launch(m_program, m_args); // the first launch makes the data directory
    }
    Launcher(const Launcher &) = delete;
    Launcher &operator=(const Launcher &) = delete;
    ~Launcher()
    {
        std::filesystem::remove_all(m_scratch);
    }

    /// Clears the data directory when every launch starts as a new player; not part of the launch.
    void Prepare() const
    {
        if (m_fresh)
        {
            std::filesystem::remove_all(m_scratch / "data");
        }
    }
    bool Start() const
    {
        return Launch(m_program, m_args);
    }
    const std::string &Program() const
    {
        return m_program;
    }

  private:
    std::string m_program;
    bool m_fresh;
    std::filesystem::path m_scratch;
    std::vector<std::string> m_args;
};

/// state.range(0): 1 starts every launch on a new data directory, as a new player does.
void LaunchGame(benchmark::State &state, const std::string &program, Run run)
{
    const Launcher launcher(program, run, state.range(0) != 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        launcher.Prepare();
        state.ResumeTiming();
        if (!launcher.Start())
        {
            state.SkipWithError(("cannot run " + program).c_str());
            break;
        }
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/// Both builds in turn within each iteration (which goes first alternates), so that both meet the same
/// load of a shared machine; counters this_ms and baseline_ms are the medians of each one's own launches
/// (the iteration's time is both launches together).
void LaunchSideBySide(benchmark::State &state, const std::string &program, const std::string &baseline, Run run)
{
    const bool fresh = state.range(0) != 0;
    const Launcher ours(program, run, fresh);
    const Launcher theirs(baseline, run, fresh);
    std::vector<double> oursMs;
    std::vector<double> theirsMs;
    bool oursFirst = true;
    for (auto _ : state)
    {
        for (const Launcher *launcher : oursFirst ? std::array{&ours, &theirs} : std::array{&theirs, &ours})
        {
            state.PauseTiming();
            launcher->Prepare();
            state.ResumeTiming();
            const auto begin = std::chrono::steady_clock::now();
            if (!launcher->Start())
            {
                state.SkipWithError(("cannot run " + launcher->Program()).c_str());
                return;
            }
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
            (launcher == &ours ? oursMs : theirsMs).push_back(took.count());
        }
        oursFirst = !oursFirst;
    }
    state.counters["this_ms"] = Median(oursMs);
    state.counters["baseline_ms"] = Median(theirsMs);
}

void Register(const std::string &label, const std::string &program)
{
    for (const auto &[name, run] : {std::pair{"Headless", Run::Headless}, std::pair{"Screenshot", Run::Screenshot}})
    {
        benchmark::RegisterBenchmark(("BM_Start" + std::string(name) + "OneFrame/" + label).c_str(),
                                     [program, run = run](benchmark::State &state) { LaunchGame(state, program, run); })
            ->ArgName("fresh")
            ->Arg(0)
            ->Arg(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

void RegisterSideBySide(const std::string &program, const std::string &baseline)
{
    for (const auto &[name, run] : {std::pair{"Headless", Run::Headless}, std::pair{"Screenshot", Run::Screenshot}})
    {
        benchmark::RegisterBenchmark(("BM_Start" + std::string(name) + "OneFrame/sideBySide").c_str(),
                                     [program, baseline, run = run](benchmark::State &state)
                                     { LaunchSideBySide(state, program, baseline, run); })
            ->ArgName("fresh")
            ->Arg(0)
            ->Arg(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

const bool s_registered = []
{
    Register("this", MORVESSA_APP);
    if (const char *baseline = std::getenv("MORVESSA_BENCH_BASELINE"); baseline != nullptr && *baseline != '\0')
    {
        Register("baseline", baseline);
        RegisterSideBySide(MORVESSA_APP, baseline);
    }
    return true;
}();

} // namespace
