/*
 * Measures pointer input against a dense UI: first the bare raycast, then a full click carried
 * through the event system and the frame loop. Each benchmark builds its own Board, whose buttons
 * all raise one shared counter, and the click benchmark compares that counter with its iterations
 * at the end.
 */
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/StaticReset.h"
#include "engine/input/EventSystem.h"
#include "engine/input/UiRaycaster.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace
{

// 20 columns by 25 rows give the 500 images in the benchmark names; change those names along with
// either number.
constexpr int kColumns = 20;
constexpr int kRows = 25;

/// An engine whose canvas holds 500 raycast-target images in rows of 20, tiling the screen.
struct Board
{
    Board()
    {
        dataDir = std::filesystem::temp_directory_path() / "morvessa-input-bench";
        engine::EngineOptions options;
        options.assetRoot = MORVESSA_ASSET_DIR;
        options.dataDir = dataDir;
        options.logToFile = false;
        eng = std::make_unique<engine::Engine>(options);

        engine::Node &canvas = engine::Node::CreateUi("Canvas");
        canvas.SetSizeDelta({engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight});
        canvas.AddComponent<engine::Canvas>();
        const float w = engine::Screen::kReferenceWidth / kColumns;
        const float h = engine::Screen::kReferenceHeight / kRows;
        for (int r = 0; r < kRows; ++r)
        {
            engine::Node &row = engine::Node::CreateUi("Row", &canvas);
            row.SetSizeDelta({engine::Screen::kReferenceWidth, h});
            // Positions are centre offsets from the parent's middle: row 0 sits at 0.5h - 12.5h =
            // -12h and row 24 at +12h, so the rows fill the height exactly.
            row.SetAnchoredPosition({0, (static_cast<float>(r) + 0.5f) * h - engine::Screen::kReferenceHeight / 2});
            for (int c = 0; c < kColumns; ++c)
            {
                engine::Node &cell = engine::Node::CreateUi("Cell", &row);
                cell.SetSizeDelta({w, h});
                cell.SetAnchoredPosition({(static_cast<float>(c) + 0.5f) * w - engine::Screen::kReferenceWidth / 2, 0});
                cell.AddComponent<engine::Image>();
                // The handler captures this, so the Board must stay at one address while its
                // buttons can fire.
                cell.AddComponent<engine::Button>().onClick.Connect([this] { ++clicks; }).Release();
            }
        }
        eng->StepFrames(1);
    }
    ~Board()
    {
        // The engine goes before the static state is reset and its data directory deleted.
        eng.reset();
        engine::StaticReset::ResetAll();
        // The error code keeps a failed delete from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<engine::Engine> eng;
    long clicks = 0;
};

void BM_RaycastThrough500Images(benchmark::State &state)
{
    Board board;
    const engine::Vec2 point{10.0f, -30.0f};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(engine::UiRaycaster::RaycastTopmost(board.eng->GetScene(), point));
    }
}
BENCHMARK(BM_RaycastThrough500Images);

/// A whole click as the game sees it: press and release queued, then the frames that handle them.
void BM_ClickThrough500Images(benchmark::State &state)
{
    Board board;
    auto &events = engine::EventSystem::Get();
    const engine::Vec2 screenPoint{550.0f, 990.0f};
    for (auto _ : state)
    {
        // Press and release each get their own frame, so one iteration times two whole frames.
        events.InjectPointerDown(screenPoint);
        board.eng->StepFrames(1);
        events.InjectPointerUp(screenPoint);
        board.eng->StepFrames(1);
    }
    // One click is due per iteration; a mismatch marks the run as failed instead of reporting a
    // time for clicks that never arrived.
    if (board.clicks != static_cast<long>(state.iterations()))
    {
        state.SkipWithError("a click went missing");
    }
}
BENCHMARK(BM_ClickThrough500Images);

} // namespace
