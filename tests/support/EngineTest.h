#pragma once

#include "engine/Engine.h"
#include "start/Game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace testing_support
{

/// Base of scenario tests: a fresh game around a real engine on a virtual clock, the packaged assets,
/// a fresh data directory, and the engine's and platform's static slots reset afterwards.
class EngineTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    engine::Engine &Eng()
    {
        return *m_engine;
    }
    const std::filesystem::path &DataDir() const
    {
        return m_dataDir;
    }
    /// Runs `frames` frames of `dt` real seconds each.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    /// Runs frames of `dt` until at least `seconds` of real time have passed.
    void Advance(double seconds, double dt = 1.0 / 60.0);
    /// Ends the engine and the game (as at the end of the test) and starts new ones on the same data
    /// directory: the game started again.
    void RestartEngine();

    /// Options for the engine; tests may change them before calling RestartEngine.
    engine::EngineOptions m_options;

  private:
    void EndRun();

    /// The scratch directory the data directory lies in: what the game puts beside its data directory
    /// (the update package) goes with it.
    std::filesystem::path m_scratch;
    std::filesystem::path m_dataDir;
    std::unique_ptr<Game> m_game;
    std::unique_ptr<engine::Engine> m_engine;
};

/// A fresh, empty directory under the system's temporary directory.
std::filesystem::path MakeTempDir(const std::string &prefix);

} // namespace testing_support
