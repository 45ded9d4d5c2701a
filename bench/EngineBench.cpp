// Frame cost of the engine core, the preference store's reads and writes, and a log line.
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Preferences.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace
{

class Spinner : public engine::Component
{
  public:
    float angle = 0.0f;

  protected:
    void Update() override
    {
        angle += 1.0f;
        GetNode().SetLocalEulerAngles({0.0f, 0.0f, angle});
    }
};

std::filesystem::path TempDir()
{
    auto dir = std::filesystem::temp_directory_path() / ("morvessa-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_FrameWithUpdatingNodes(benchmark::State &state)
{
    engine::Log::SetStderrEnabled(false);
    engine::EngineOptions options;
    options.logToFile = false;
    engine::Engine engine(options);
    engine::Node &root = engine::Node::Create("root");
    for (int i = 0; i < state.range(0); ++i)
    {
        engine::Node::Create("n" + std::to_string(i), &root).AddComponent<Spinner>();
    }
    engine.StepFrames(1);
    for (auto _ : state)
    {
        engine.StepFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_FrameWithUpdatingNodes)->Arg(1000);

void BM_PreferenceRead(benchmark::State &state)
{
    const auto dir = TempDir();
    {
        engine::Preferences prefs(dir / "p.sqlite3");
        for (int i = 0; i < 100; ++i)
        {
            prefs.SetInt("key_" + std::to_string(i), i);
        }
        int i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(prefs.GetInt("key_" + std::to_string(i++ % 100)));
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferenceRead);

void BM_PreferenceWrite(benchmark::State &state)
{
    const auto dir = TempDir();
    {
        engine::Preferences prefs(dir / "p.sqlite3");
        int i = 0;
        for (auto _ : state)
        {
            // A new value each time, and the end of its frame: the main thread's whole share of a durable write
            // (the store's thread commits it meanwhile).
            prefs.SetInt("key_current_score", i++);
            prefs.Commit();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferenceWrite)->Unit(benchmark::kMicrosecond);

// An info line as the game writes dozens per merge: to the log file, no stderr, no listener.
void BM_LogInfoLineToFile(benchmark::State &state)
{
    const auto dir = TempDir();
    engine::Log::SetStderrEnabled(false);
    engine::Log::OpenFile(dir / "morvessa.log");
    for (auto _ : state)
    {
        engine::Log::Info("ClassSphere>>>>merge 64 + 64 -> 128 at (120.5, -340.25)");
    }
    engine::Log::CloseFile();
    engine::Log::SetStderrEnabled(true);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogInfoLineToFile);

} // namespace
