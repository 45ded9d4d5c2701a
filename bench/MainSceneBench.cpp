#include "board/ClassSphere.h"
#include "board/Config.h"
#include "board/ObjectPool.h"
#include "board/Scene_Main.h"
#include "data/DataManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/StaticReset.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "panels/Panel_red_bag.h"
#include "platform/AnalyticsSdk.h"
#include "platform/AttributionSdk.h"
#include "platform/desktop/DesktopAnalyticsSdk.h"
#include "platform/desktop/DesktopAttributionSdk.h"
#include "start/Game.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"
#include "ui/SceneMgr.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>

namespace
{

/// The main scene as the game shows it, headless, with a full board: the UI root, the board
/// controller and the pool, Scene_Main switched in, and `count` spheres settled under the base.
/// `withPlatform` adds what a merge reaches in the game itself: the log file and the desktop
/// analytics and attribution reporters writing theirs. (The desktop ad network is left out: under a
/// stepped clock it waits for its thread every frame, which a game in a window does not.)
struct MainSceneWorld
{
    explicit MainSceneWorld(int count, bool withPlatform = false)
    {
        dataDir = std::filesystem::temp_directory_path() / ("morvessa-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dataDir);
        engine::Log::SetStderrEnabled(false);
        engine::AudioSystem::ForceDummyDriver(true);
        engine::EngineOptions options;
        options.assetRoot = MORVESSA_ASSET_DIR;
        options.dataDir = dataDir;
        options.logToFile = withPlatform;
        game = std::make_unique<Game>();
        eng = std::make_unique<engine::Engine>(options);
        if (withPlatform)
        {
            platform::AnalyticsSdk::Install(std::make_shared<platform::DesktopAnalyticsSdk>(dataDir));
            platform::AttributionSdk::Install(std::make_shared<platform::DesktopAttributionSdk>(dataDir));
        }
        eng->GetResources().Instantiate("Prefabs/Canvas");
        eng->GetResources().Instantiate("Prefabs/MainCamera");
        // Merges off: the pile stays the same from frame to frame, so every frame measures the same board.
        engine::Node::Create("Config").AddComponent<Config>().isMerga = false;
        engine::Node::Create("ObjectPool").AddComponent<ObjectPool>();
        eng->StepFrames(1);
        SceneMgr::GetInstance().SwitchingScene(SceneType::Scene_Main);
        eng->StepFrames(1);
        // The game-over line off, as during the seconds after a launch, so the full pile stays.
        if (engine::Node *line = Config::SphereParent->GetParent()->Find("BorderDeath/Borde"))
        {
            line->SetActive(false);
        }
        constexpr int columns = 8;
        for (int i = 0; i < count; ++i)
        {
            const float x = -420.0f + static_cast<float>((i % columns) * 120);
            const float y = 620.0f - static_cast<float>((i / columns) * 125);
            ClassSphere *s = Config::Instance()->CreateSphere(*Config::SphereParent, (i % 2) != 0 ? 4.0f : 2.0f, {x, y},
                                                              ClassSphere::Type::nomal);
            s->Rigidbody()->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
            s->Rigidbody()->SetGravityScale(1.0f);
        }
        eng->StepFrames(180);
    }
    ~MainSceneWorld()
    {
        eng.reset();
        game.reset();
        engine::StaticReset::ResetAll();
        std::filesystem::remove_all(dataDir);
        engine::Log::SetStderrEnabled(true);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Game> game;
    std::unique_ptr<engine::Engine> eng;
};

/// One headless frame of the main scene with the busiest board a game gets.
void BM_MainSceneFrame(benchmark::State &state)
{
    MainSceneWorld world(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        world.eng->StepFrames(1);
    }
    state.counters["spheres"] = static_cast<double>(Config::SphereParent->ChildCount());
}
BENCHMARK(BM_MainSceneFrame)->Arg(80)->Unit(benchmark::kMicrosecond);

/// The same frame with every sphere kept awake (a shot landing or a gravity sphere shoving the
/// pile): a hair's change of gravity each frame wakes every body, as a new gravity does.
void BM_MainSceneFrameAwake(benchmark::State &state)
{
    MainSceneWorld world(static_cast<int>(state.range(0)));
    engine::Scene &scene = world.eng->GetScene();
    const engine::Vec2 gravity = scene.GetGravity();
    bool nudge = false;
    for (auto _ : state)
    {
        nudge = !nudge;
        scene.SetGravity({gravity.x, gravity.y + (nudge ? 1e-4f : 0.0f)});
        world.eng->StepFrames(1);
    }
    state.counters["spheres"] = static_cast<double>(Config::SphereParent->ChildCount());
}
BENCHMARK(BM_MainSceneFrameAwake)->Arg(80)->Unit(benchmark::kMicrosecond);

/// A merge end to end in the main scene as the game runs it: the contact of two equal spheres, the
/// survivor doubling, its partner gone, the score and experience raised and the player record saved,
/// timed up to the end of the frame that did it. A settled board of 16 spheres that never merge
/// goes into every save.
void MeasureMerges(benchmark::State &state, MainSceneWorld &world)
{
    Config::Instance()->isMerga = true;
    for (int i = 0; i < 16; ++i)
    {
        const float x = -420.0f + static_cast<float>((i % 8) * 120);
        const float y = 620.0f - static_cast<float>((i / 8) * 125);
        ClassSphere *s = Config::Instance()->CreateSphere(*Config::SphereParent, std::ldexp(1.0, 3 + i), {x, y},
                                                          ClassSphere::Type::nomal);
        s->Rigidbody()->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        s->Rigidbody()->SetGravityScale(1.0f);
    }
    world.eng->StepFrames(180);
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        DataManager::getExp(0);    // no level-up dialog over the board
        world.eng->StepFrames(25); // the previous merge's effects end and the gate opens
        ClassSphere *older =
            Config::Instance()->CreateSphere(*Config::SphereParent, 2.0, {-300.0f, 200.0f}, ClassSphere::Type::nomal);
        ClassSphere *newer =
            Config::Instance()->CreateSphere(*Config::SphereParent, 2.0, {-300.0f, 90.0f}, ClassSphere::Type::nomal);
        for (ClassSphere *s : {older, newer})
        {
            s->Rigidbody()->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
            s->Rigidbody()->SetGravityScale(1.0f);
        }
        const engine::Ref<ClassSphere> survivor(newer);
        state.ResumeTiming();
        while (survivor && survivor->SphereNum() != 4.0f)
        {
            world.eng->StepFrames(1);
            ++frames;
        }
        state.PauseTiming();
        if (survivor)
        {
            engine::Destroy(survivor->GetNode());
        }
        world.eng->StepFrames(1);
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

void BM_MainSceneMerge(benchmark::State &state)
{
    MainSceneWorld world(0);
    MeasureMerges(state, world);
}
BENCHMARK(BM_MainSceneMerge)->Unit(benchmark::kMicrosecond);

/// The same merge with the log file and the desktop reporters writing theirs, as in the game.
void BM_MainSceneMergeWithPlatform(benchmark::State &state)
{
    MainSceneWorld world(0, true);
    MeasureMerges(state, world);
}
BENCHMARK(BM_MainSceneMergeWithPlatform)->Unit(benchmark::kMicrosecond);

/// The level-up dialog opened again after it was closed and a merge swept the resources: the call
/// and the frame that shows it. Argument: the resource memory budget in MiB (0: every asset nobody
/// holds is let go at the sweep, so the dialog's skin and art are loaded anew each time).
void BM_DialogReopen(benchmark::State &state)
{
    MainSceneWorld world(20);
    engine::Resources &resources = world.eng->GetResources();
    resources.SetMemoryBudget(static_cast<std::size_t>(state.range(0)) << 20);
    PanelMgr &panels = PanelMgr::GetInstance();
    for (auto _ : state)
    {
        state.PauseTiming();
        panels.DestroyPanel(PanelName::Panel_LevelUp);
        world.eng->StepFrames(2);
        resources.UnloadUnusedAssets(); // what a sphere leaving the board does
        state.ResumeTiming();
        panels.ShowPanel(PanelName::Panel_LevelUp);
        world.eng->StepFrames(1);
    }
    state.counters["assets"] = static_cast<double>(resources.LoadedCount());
}
BENCHMARK(BM_DialogReopen)->ArgName("budgetMiB")->Arg(0)->Arg(64)->Unit(benchmark::kMicrosecond);

/// A dialog opened for the first time in a run, drawn by the software rasteriser into a 540 × 960
/// picture kept between frames with textures scaled once and the art decoded ahead on a thread, as a window
/// under a virtual display draws it. Timed: the slowest of the frames from the call to the end of its
/// opening (what a player sees stutter). Counters: first_ms, the call and the frame that shows it;
/// first_cpu_ms and worst_cpu_ms, the main thread's CPU time in that frame and in the costliest one (the
/// figures a loaded machine leaves alone). Argument: the PanelName.
void BM_DialogFirstShownInAWindow(benchmark::State &state)
{
    const auto panel = static_cast<PanelName>(state.range(0));
    const auto threadCpu = []
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    double firstWall = 0.0;
    double firstCpu = 0.0;
    double worstCpu = 0.0;
    for (auto _ : state)
    {
        auto world = std::make_unique<MainSceneWorld>(0);
        auto &renderer = world->eng->GetService<engine::Renderer>();
        renderer.SetTarget(engine::OffscreenTarget::Create(540, 960));
        renderer.SetPrescaling(true);
        renderer.DecodeArtAhead(); // as a window does
        world->eng->StepFrames(120);
        renderer.WaitForArt(); // a dialog opens seconds after the start
        double worst = 0.0;
        for (int frame = 0; frame < 40; ++frame)
        {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpu();
            if (frame == 0)
            {
                PanelMgr::GetInstance().ShowPanel(
                    panel, panel == PanelName::Panel_red_bag ? ViewArgs{Panel_red_bag::INDEX_LOCK} : ViewArgs{});
            }
            world->eng->StepFrames(1);
            const double cpu = threadCpu() - cpuStart;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, seconds);
            worstCpu = std::max(worstCpu, cpu);
            if (frame == 0)
            {
                firstWall += seconds;
                firstCpu += cpu;
            }
        }
        state.SetIterationTime(worst);
        world.reset();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["first_ms"] = firstWall * 1000.0 / iterations;
    state.counters["first_cpu_ms"] = firstCpu * 1000.0 / iterations;
    state.counters["worst_cpu_ms"] = worstCpu * 1000.0;
}
BENCHMARK(BM_DialogFirstShownInAWindow)
    ->ArgName("panel")
    ->Arg(static_cast<int>(PanelName::Panel_red_bag))
    ->Arg(static_cast<int>(PanelName::Panel_LevelUp))
    ->Arg(static_cast<int>(PanelName::Panel_Phone))
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// Frames of the main scene at rest (an empty board; the withdraw button's coins and the hand guide
/// move), drawn by the software rasteriser into a 540 × 960 picture kept between frames, as the window
/// draws under a virtual display: arg 1 draws only what changed (textures scaled once), arg 0 draws the
/// whole frame every time with scaling on every copy, as every frame was drawn before.
void BM_MainSceneIdleDrawnAsInAWindow(benchmark::State &state)
{
    MainSceneWorld world(0);
    const bool onlyChanges = state.range(0) != 0;
    auto &renderer = world.eng->GetService<engine::Renderer>();
    renderer.SetTarget(engine::OffscreenTarget::Create(540, 960));
    renderer.SetPrescaling(onlyChanges);
    world.eng->StepFrames(120);
    const engine::RenderStats before = renderer.GetStats();
    for (auto _ : state)
    {
        if (!onlyChanges)
        {
            renderer.Invalidate();
        }
        world.eng->StepFrames(1);
    }
    const engine::RenderStats &after = renderer.GetStats();
    const auto frames = static_cast<double>(state.iterations());
    state.counters["drawn"] = static_cast<double>(after.framesDrawn - before.framesDrawn) / frames;
    state.counters["partial"] = static_cast<double>(after.framesPartial - before.framesPartial) / frames;
}
BENCHMARK(BM_MainSceneIdleDrawnAsInAWindow)->ArgName("onlyChanges")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
