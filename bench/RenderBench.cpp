// Frame cost of the widget gallery: headless (null renderer) and drawn by the software renderer offscreen.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/StaticReset.h"
#include "engine/render/DrawList.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{

// Holds one engine with the gallery prefab running, so the benchmark loops time later frames and
// not the loading. Log's stderr switch and the static state outlive the engine, so the constructor
// and destructor bracket its life with them.
class Gallery
{
  public:
    explicit Gallery(bool offscreen)
    {
        engine::Log::SetStderrEnabled(false);
        engine::EngineOptions options;
        options.assetRoot = MORVESSA_ASSET_DIR;
        options.extraAssetRoots = {MORVESSA_TEST_ASSET_DIR};
        options.logToFile = false;
        m_engine = std::make_unique<engine::Engine>(options);
        auto &renderer = m_engine->GetService<engine::Renderer>();
        if (offscreen)
        {
            // Set before the prefab exists, so the two warm-up frames below already run with this
            // target.
            renderer.SetTarget(engine::OffscreenTarget::Create(1080, 1920));
        }
        m_engine->GetResources().Instantiate("Prefabs/WidgetGallery");
        m_engine->StepFrames(2); // starts, first text renders
    }
    ~Gallery()
    {
        // The engine must go before the static state is reset, since it may still use that state
        // while shutting down; stderr comes back last, which keeps shutdown messages out of the
        // results.
        m_engine.reset();
        engine::StaticReset::ResetAll();
        engine::Log::SetStderrEnabled(true);
    }
    engine::Engine &Get()
    {
        return *m_engine;
    }

  private:
    std::unique_ptr<engine::Engine> m_engine;
};

void BM_GalleryFrameHeadless(benchmark::State &state)
{
    Gallery gallery(false);
    for (auto _ : state)
    {
        gallery.Get().StepFrames(1);
    }
}
BENCHMARK(BM_GalleryFrameHeadless)->Unit(benchmark::kMicrosecond);

// The renderer's walk of the scene alone: what every drawn frame pays before SDL does any work.
void BM_GalleryDrawList(benchmark::State &state)
{
    Gallery gallery(false);
    for (auto _ : state)
    {
        // Nothing reads the list, so DoNotOptimize keeps the compiler from dropping the work being
        // timed.
        benchmark::DoNotOptimize(engine::CollectDrawList(gallery.Get().GetScene()));
    }
}
BENCHMARK(BM_GalleryDrawList)->Unit(benchmark::kMicrosecond);

void BM_GalleryFrameSoftwareOffscreen(benchmark::State &state)
{
    Gallery gallery(true);
    for (auto _ : state)
    {
        gallery.Get().StepFrames(1);
    }
    // Read once after the loop: the counters show what the stats hold after the last frame, not an
    // average over the iterations.
    const auto &stats = gallery.Get().GetService<engine::Renderer>().GetStats();
    state.counters["items"] = static_cast<double>(stats.itemsDrawn);
    state.counters["textRenders"] = static_cast<double>(stats.textRenders);
}
BENCHMARK(BM_GalleryFrameSoftwareOffscreen)->Unit(benchmark::kMillisecond);

} // namespace
