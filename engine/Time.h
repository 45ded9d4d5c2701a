#pragma once

#include <cstdint>

namespace engine
{

/// The frame's clocks. Game time runs at the time scale; real time ignores it.
/// Inside a fixed update, DeltaTime is the fixed step.
class Time
{
  public:
    static constexpr float kFixedDeltaTime = 0.02f;
    /// A frame longer than this counts as this long, so a stall does not run away with the fixed steps.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    static float DeltaTime();
    static float UnscaledDeltaTime();
    /// Game seconds since the engine started (scaled).
    static double GameTime();
    /// Real seconds since the engine started (unscaled).
    static double RealTime();
    static float TimeScale();
    /// Clamped to 0 or more. A scale of 0 stops game time, fixed steps and game-time waits.
    static void SetTimeScale(float scale);
    static float FixedDeltaTime()
    {
        return kFixedDeltaTime;
    }
    static std::uint64_t FrameCount();
};

/// The state behind Time, owned by the engine.
struct TimeState
{
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double gameTime = 0.0;
    double realTime = 0.0;
    float timeScale = 1.0f;
    double fixedAccumulator = 0.0;
    bool inFixedStep = false;
    std::uint64_t frameCount = 0;
};

} // namespace engine
