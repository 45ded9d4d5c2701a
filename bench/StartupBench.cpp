// Whole launches of the game executable, wall time from start to exit: a headless run of one frame,
// and one frame rendered offscreen and written as a screenshot. MORVESSA_BENCH_BASELINE names another
// build's executable to launch side by side in the same run.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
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

/// state.range(0): 1 starts every launch on a new data directory, as a new player does.
void LaunchGame(benchmark::State &state, const std::string &program, Run run)
{
    const bool fresh = state.range(0) != 0;
    const auto scratch = TempDir("morvessa-bench-start-");
    std::vector<std::string> args{"--frames", "1", "--data-dir", (scratch / "data").string()};
    if (run == Run::Headless)
    {
        args.insert(args.begin(), "--headless");
    }
    else
    {
        args.insert(args.begin(), {"--screenshot", (scratch / "shot.png").string()});
    }
    Launch(program, args); // the first launch makes the data directory
    for (auto _ : state)
    {
        if (fresh)
        {
            state.PauseTiming();
            std::filesystem::remove_all(scratch / "data");
            state.ResumeTiming();
        }
        if (!Launch(program, args))
        {
            state.SkipWithError(("cannot run " + program).c_str());
            break;
        }
    }
    std::filesystem::remove_all(scratch);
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

const bool s_registered = []
{
    Register("this", MORVESSA_APP);
    if (const char *baseline = std::getenv("MORVESSA_BENCH_BASELINE"); baseline != nullptr && *baseline != '\0')
    {
        Register("baseline", baseline);
    }
    return true;
}();

} // namespace
