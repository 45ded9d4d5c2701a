#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/StaticReset.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{

/// An engine with `count` nodes, each moving forever back and forth.
std::unique_ptr<engine::Engine> MakeTweeningEngine(int count)
{
    engine::EngineOptions options;
    options.assetRoot = MORVESSA_ASSET_DIR;
    options.logToFile = false; // no data directory: preferences stay in memory
    auto eng = std::make_unique<engine::Engine>(options);
    for (int i = 0; i < count; ++i)
    {
        engine::Node &node = engine::Node::Create("Sphere");
        engine::Tween::LocalMove(node, {100.0f, static_cast<float>(i), 0.0f}, 0.5f + 0.001f * static_cast<float>(i))
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    eng->StepFrames(1);
    return eng;
}

/// The tween stage alone.
void BM_TweenStep(benchmark::State &state)
{
    auto eng = MakeTweeningEngine(static_cast<int>(state.range(0)));
    auto &manager = eng->GetService<engine::TweenManager>();
    for (auto _ : state)
    {
        manager.Step();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    eng.reset();
    engine::StaticReset::ResetAll();
}
BENCHMARK(BM_TweenStep)->Arg(1000);

/// Whole frames of an engine whose only work is the tweens.
void BM_TweenFrame(benchmark::State &state)
{
    auto eng = MakeTweeningEngine(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        eng->StepFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    eng.reset();
    engine::StaticReset::ResetAll();
}
BENCHMARK(BM_TweenFrame)->Arg(1000);

} // namespace
