#include "board/AutoPlay.h"
#include "board/Config.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/StaticReset.h"
#include "engine/audio/AudioSystem.h"
#include "platform/DesktopPlatform.h"
#include "platform/Settings.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace
{

double ThreadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

/// The bot's headless game as `morvessa --headless --autoplay N --seed S` plays it: the start scene,
/// the desktop platform with the run's seed, a new player in a scratch data directory.
struct BotGame
{
    BotGame(int launches, std::uint32_t seed)
    {
        dataDir = std::filesystem::temp_directory_path() / ("morvessa-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dataDir);
        engine::Log::SetStderrEnabled(false);
        engine::AudioSystem::ForceDummyDriver(true);
        engine::EngineOptions options;
        options.appName = "morvessa";
        options.assetRoot = MORVESSA_ASSET_DIR;
        options.dataDir = dataDir;
        eng = std::make_unique<engine::Engine>(options);
        std::string error;
        auto settings = platform::Settings::Load({{}, dataDir, [](const char *) { return nullptr; }, {}}, error);
        platform::Settings::Install(std::move(*settings));
        platform::DesktopPlatform::Install(*eng, platform::Settings::Current(), {.readStdin = false, .seed = seed});
        Config::SetRandomSeed(seed);
        engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        eng->GetResources().Instantiate("Start");
        bot = &engine::Node::Create("AutoPlay").AddComponent<AutoPlay>();
        bot->Configure(launches, seed);
    }
    ~BotGame()
    {
        eng->Quit();
        eng.reset();
        engine::Device::ForceReachability(std::nullopt);
        engine::StaticReset::ResetAll();
        std::filesystem::remove_all(dataDir);
        engine::Log::SetStderrEnabled(true);
    }
    /// One frame; its main-thread CPU time in microseconds.
    double Frame()
    {
        const double start = ThreadCpuMicros();
        eng->StepFrames(1);
        return ThreadCpuMicros() - start;
    }
    bool Over()
    {
        return eng->IsQuitting() || bot->Done();
    }

    std::filesystem::path dataDir;
    std::unique_ptr<engine::Engine> eng;
    AutoPlay *bot = nullptr;
};

double Percentile(std::vector<double> sorted, double p)
{
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

/// A whole headless bot game of 500 launches (seed 1); the counters are the main-thread CPU time of
/// its frames: the busiest frames are what a player feels as a stutter.
void BM_BotGameFrames(benchmark::State &state)
{
    std::vector<double> frames;
    for (auto _ : state)
    {
        BotGame game(500, 1);
        frames.clear();
        while (!game.Over())
        {
            frames.push_back(game.Frame());
        }
        state.counters["merges"] = game.bot->Result().merges;
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["p50_us"] = Percentile(frames, 0.5);
    state.counters["p99_us"] = Percentile(frames, 0.99);
    state.counters["p999_us"] = Percentile(frames, 0.999);
    state.counters["max_us"] = *std::max_element(frames.begin(), frames.end());
}
BENCHMARK(BM_BotGameFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
