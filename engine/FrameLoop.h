#pragma once

#include <atomic>
#include <functional>
#include <optional>

namespace engine
{

class Engine;
class FrameStats;

/// How a FrameLoop runs.
struct FrameLoopOptions
{
    /// Frames to run; none: until the engine quits or a stop is requested.
    std::optional<long> frames;
    /// Step the engine's virtual clock by 1/60 s per frame (one seed, one game), instead of reading its clock.
    bool stepClock = false;
    /// The cap on frames per real second; 0: as fast as the machine allows. Offscreen drivers ignore
    /// vsync, so the loop caps the rate itself; where the display has vsync, presenting waits for it too.
    double framesPerSecond = 0.0;
    /// Runs ahead of each frame: the window pumps its events there.
    std::function<void()> beforeFrame;
    /// With `stepClock`: the replies a stepped frame waits for are waited for between frames instead,
    /// a frame's period at a time, with `beforeFrame` run meanwhile (a bot in a window stays
    /// responsive while it plays the game it plays headless).
    bool awaitRepliesBetweenFrames = false;
    /// Records each frame's cost, when set.
    FrameStats *stats = nullptr;
};

/// Drives an engine frame after frame until it quits, a frame count runs out, or a stop is requested.
class FrameLoop
{
  public:
    static void Run(Engine &engine, const FrameLoopOptions &options);
    /// Asks the running loop to quit the engine at the next frame; safe from a signal handler.
    static void RequestStop();
    static void InstallSignalHandlers();

  private:
    static bool TakeStop(Engine &engine);
    static std::atomic<bool> s_stopRequested;
};

} // namespace engine
