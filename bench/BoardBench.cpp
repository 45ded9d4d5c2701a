#include "board/ClassSphere.h"
#include "board/Config.h"
#include "board/ObjectPool.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/StaticReset.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "start/Game.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

namespace
{

/// The board test scene in a headless engine with its board nodes handed to Config.
struct BoardWorld
{
    BoardWorld()
    {
        dataDir = std::filesystem::temp_directory_path() / ("morvessa-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dataDir);
        engine::Log::SetStderrEnabled(false);
        engine::EngineOptions options;
        options.assetRoot = MORVESSA_ASSET_DIR;
        options.extraAssetRoots = {MORVESSA_TEST_ASSET_DIR};
        options.dataDir = dataDir;
        options.logToFile = false;
        game = std::make_unique<Game>();
        eng = std::make_unique<engine::Engine>(options);
        engine::Node *scene = eng->GetResources().Instantiate("Scene/BoardTest");
        Config::SphereParent = engine::Ref<engine::Node>(scene->Find("SphereParent"));
        Config::SphereCreateParent = engine::Ref<engine::Node>(scene->Find("Btn_DragArea"));
        Config::SphereResultParent = engine::Ref<engine::Node>(scene->Find("SphereResultParent"));
        eng->StepFrames(1);
    }
    ~BoardWorld()
    {
        eng.reset();
        game.reset();
        engine::StaticReset::ResetAll();
        std::filesystem::remove_all(dataDir);
        engine::Log::SetStderrEnabled(true);
    }
    ClassSphere &Place(float number, engine::Vec2 pos)
    {
        ClassSphere &s =
            *Config::Instance()->CreateSphere(*Config::SphereParent, number, pos, ClassSphere::Type::nomal);
        s.Rigidbody()->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        s.Rigidbody()->SetGravityScale(1.0f);
        return s;
    }
    /// `count` spheres of numbers that never meet an equal neighbour, settled into a pile. The field
    /// holds about 70 spheres; a larger pile widens the walls and the base so every sphere stays on it.
    void Pile(int count)
    {
        const int columns = count > 70 ? 7 * ((count + 69) / 70) : 7;
        if (columns > 7)
        {
            Widen(static_cast<float>(columns) * 140.0f + 100.0f);
        }
        const float left = -0.5f * static_cast<float>((columns - 1) * 140);
        for (int i = 0; i < count; ++i)
        {
            const float x = left + static_cast<float>((i % columns) * 140);
            const float y = 880.0f - static_cast<float>((i / columns) * 140);
            Place(static_cast<float>(1 << (1 + (i % 10))), {x, y});
            if (i % columns == columns - 1)
            {
                eng->StepFrames(2);
            }
        }
        eng->StepFrames(120);
    }
    void Widen(float width)
    {
        engine::Scene &scene = eng->GetScene();
        scene.Find("BorderLeft")->SetLocalPosition({-0.5f * width - 50.0f, 0.0f, 0.0f});
        scene.Find("BorderRight")->SetLocalPosition({0.5f * width + 50.0f, 0.0f, 0.0f});
        scene.Find("Base")->GetComponent<engine::BoxCollider2D>()->SetSize({width + 200.0f, 100.0f});
    }
    std::filesystem::path dataDir;
    std::unique_ptr<Game> game;
    std::unique_ptr<engine::Engine> eng;
};

/// From the contact of two equal spheres to the survivor's update, with the removal of the partner
/// and the release of unused resources.
void BM_MergeEndToEnd(benchmark::State &state)
{
    BoardWorld world;
    world.Pile(40);
    for (auto _ : state)
    {
        state.PauseTiming();
        world.eng->StepFrames(25); // let the previous merge effect end and the gate reopen
        ClassSphere &older = world.Place(2, {-480, -300});
        ClassSphere &newer = world.Place(2, {-480, -420});
        older.Rigidbody()->SetGravityScale(0.0f);
        newer.Rigidbody()->SetVelocity({0.0f, 3.0f});
        const engine::Ref<ClassSphere> survivor(newer);
        state.ResumeTiming();
        while (survivor && survivor->SphereNum() != 4.0f)
        {
            world.eng->StepFrames(1);
        }
        state.PauseTiming();
        engine::Destroy(survivor->GetNode());
        world.eng->StepFrames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeEndToEnd)->Unit(benchmark::kMicrosecond);

/// One fixed physics step (contacts delivered to the spheres included) with a settled board.
void BM_FixedStep(benchmark::State &state)
{
    BoardWorld world;
    world.Pile(static_cast<int>(state.range(0)));
    auto *physics = engine::PhysicsWorld::Find();
    for (auto _ : state)
    {
        physics->Step(engine::Time::kFixedDeltaTime);
    }
    state.counters["spheres"] = static_cast<double>(Config::SphereParent->ChildCount());
}
BENCHMARK(BM_FixedStep)->Arg(60)->Arg(150)->Unit(benchmark::kMicrosecond);

} // namespace
