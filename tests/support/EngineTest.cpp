/*
 * Sets up and takes down the game and the engine for each scenario test. Start and restart both
 * create the game before the engine; EndRun destroys them in reverse and only then resets static
 * slots and settings. The scratch directory survives a restart and goes in TearDown.
 */
#include "support/EngineTest.h"

#include "base/Settings.h"
#include "engine/Log.h"
#include "engine/StaticReset.h"

#include <random>

namespace testing_support
{

std::filesystem::path MakeTempDir(const std::string &prefix)
{
    std::random_device random;
    for (;;)
    {
        auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        if (std::filesystem::create_directory(dir))
        {
            return dir;
        }
    }
}

void EngineTest::SetUp()
{
    m_scratch = MakeTempDir("morvessa-test-");
    m_dataDir = m_scratch / "morvessa";
    std::filesystem::create_directory(m_dataDir);
    // A test that chose its own assetRoot before SetUp keeps its extraAssetRoots as well.
    if (m_options.assetRoot.empty())
    {
        m_options.assetRoot = MORVESSA_ASSET_DIR;
        m_options.extraAssetRoots = {MORVESSA_TEST_ASSET_DIR};
    }
    m_options.dataDir = m_dataDir;
    m_options.logToFile = false;
    m_game = std::make_unique<Game>();
    m_engine = std::make_unique<engine::Engine>(m_options);
}

void EngineTest::EndRun()
{
    m_engine.reset();
    m_game.reset();
    engine::StaticReset::ResetAll();
    base::Settings::Install({});
}

void EngineTest::TearDown()
{
    EndRun();
    std::error_code ec;
    std::filesystem::remove_all(m_scratch, ec);
}

void EngineTest::RestartEngine()
{
    EndRun();
    m_options.clock.reset();
    m_game = std::make_unique<Game>();
    m_engine = std::make_unique<engine::Engine>(m_options);
}

void EngineTest::Step(int frames, double dt)
{
    m_engine->StepFrames(frames, dt);
}

void EngineTest::Advance(double seconds, double dt)
{
    // The 1e-9 absorbs rounding: one second at 1/60 stays at 60 frames even when their sum ends a
    // hair below 1.
    const double end = m_engine->GetTimeState().realTime + seconds - 1e-9;
    while (m_engine->GetTimeState().realTime < end)
    {
        m_engine->StepFrames(1, dt);
    }
}

} // namespace testing_support
